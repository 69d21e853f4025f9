/*
 * Gives two payment dialogs their widgets and event handling, while the payment rules stay in the
 * pay:: functions they call. Each window loads its lists on first show, copies its widgets into an
 * input struct and hands that to a save function; the returned SaveResult decides whether the
 * window closes or stays open. In the batch window a change of ticks or of client ends in
 * totals(), which sums the ticked rows, stages their taxes in the local database and refreshes the
 * tax grid. In the notes window FIDBILL has to be set before showing, because the invoice is read
 * by it at that moment.
 */
#include "accounts/payments/frm_pagoslote.h"

#include "core/db/EngineError.h"
#include "core/ui/NumberBoxes.h"
#include "accounts/ui/AccountsWindows.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/ui/FormWidgets.h"
#include "cloud/upload/RunTimeUpload.h"
#include "mail/CorreoCfdi.h"
#include "records/ElectronicRecords.h"
#include "ssl/CertificadoEmpresa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pay = qv::acct::pay;
using pay::ui::dateBox;
using pay::ui::fillTenders;
using pay::ui::grid;
using pay::ui::moneyBox;
using pay::ui::say;
using pay::ui::timeBox;

namespace {

const auto Right = Qt::AlignRight | Qt::AlignVCenter;

// A template because each dialog declares its own Column enum. The entries must stay in the order
// of that enum, since its values are used as column indexes into the model.
template <typename Column>
typename qv::ui::RowTableModel<pay::OpenDocument, Column>::Columns documentColumns(
    std::function<bool(pay::OpenDocument &, const QVariant &)> tick)
{
    using OD = pay::OpenDocument;
    // The check column shows no text: its state comes from b_marcar being 1, and a change goes to
    // the tick callback, which the notes window leaves empty.
    return {{{QStringLiteral("Seleccionar"), [](const OD &) { return QVariant(); }, Qt::AlignCenter, tick,
              [](const OD &r) { return r.b_marcar == 1; }},
             {QStringLiteral("Folio"), [](const OD &r) { return r.folio; }, Right},
             {QStringLiteral("Total"), [](const OD &r) { return qv::formatMaskMoney(r.total); }, Right},
             {QStringLiteral("Pagado"), [](const OD &r) { return qv::formatMaskMoney(r.payment); }, Right},
             {QStringLiteral("Saldo"), [](const OD &r) { return qv::formatMaskMoney(r.saldo); }, Right}}};
}

} // namespace

// Only builds and connects widgets. Nothing is read from the database here; that waits for
// showEvent() and loadClient().
Tfrmpagoslote::Tfrmpagoslote(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpagoslote"));
    setWindowTitle(QStringLiteral("Filtro de pagos"));
    auto *root = new QVBoxLayout(this);
    lbCliente = button("lbCliente", QString());
    lbCliente->setToolTip(QStringLiteral("De click para seleccionar al cliente"));
    lbCliente->setFlat(true);
    auto *client = new QHBoxLayout;
    client->addWidget(new QLabel(QStringLiteral("Cliente :")));
    client->addWidget(lbCliente, 1);
    root->addLayout(client);

    auto *options = new QHBoxLayout;
    chSelectAll = named(new QCheckBox(QStringLiteral("Seleccionar todos los registros")), "chSelectAll");
    chFacturar = named(new QCheckBox(QStringLiteral("Facturar monto")), "chFacturar");
    chSustituir = named(new QCheckBox(QStringLiteral("Sustituir")), "chSustituir");
    edUUID = named(new QLineEdit, "edUUID");
    edUUID->setReadOnly(true);
    cmdFactura = button("cmdFactura", QStringLiteral("&Factura"));
    cmdFactura->setEnabled(false);
    // The list type is spelled out because the pointers are of different widget classes, from
    // which no common type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{chSelectAll, chFacturar, chSustituir, edUUID, cmdFactura})
        options->addWidget(w);
    root->addLayout(options);

    m_model = new qv::ui::RowTableModel<pay::OpenDocument, Column>(
        documentColumns<Column>([this](pay::OpenDocument &r, const QVariant &v) {
            r.b_marcar = v.toBool() ? 1 : 0;
            // Queued, so totals() runs from the event loop once the model has finished the edit,
            // not in the middle of it. With this window as the context object, a call still
            // pending when the window is destroyed is dropped.
            QMetaObject::invokeMethod(this, [this] { totals(); }, Qt::QueuedConnection);
            return true;
        }),
        this);
    tvDocs = grid("tvDocs", m_model);
    m_taxes = new pay::ui::TaxModel(pay::ui::taxColumns(), this);
    tvImpuestos = grid("tvImpuestos", m_taxes);
    tvImpuestos->setMaximumHeight(140);
    root->addWidget(tvDocs, 1);
    root->addWidget(tvImpuestos);

    auto *form = new QFormLayout;
    lucbFormaPago = named(new QComboBox, "lucbFormaPago");
    dtFecha = dateBox("dtFecha");
    tmHora = timeBox("tmHora");
    lbTotal = named(new QLabel, "lbTotal");
    form->addRow(QStringLiteral("Forma de pago"), lucbFormaPago);
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Hora"), tmHora);
    form->addRow(QStringLiteral("Total"), lbTotal);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Aceptar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // The pickers are replaceable members: these are the defaults, and a caller can put its own
    // functions in their place after construction.
    pickClient = [this](int &id, QString &name) { return qv::acct::pickClient(this, id, name); };
    pickUuid = [this](QString &uuid) { return pay::ui::pickReplacedUuid(this, uuid); };
    connect(lbCliente, &QPushButton::clicked, this, &Tfrmpagoslote::lbClienteClick);
    // clicked fires for the user's clicks but not for setChecked(), so code that sets this box or
    // chFacturar has to call the handler itself.
    connect(chSelectAll, &QCheckBox::clicked, this, &Tfrmpagoslote::chSelectAllClick);
    connect(chFacturar, &QCheckBox::clicked, this, &Tfrmpagoslote::chFacturarClick);
    // toggled also fires when code changes the box, so the UUID and its id are dropped together
    // however the box gets unticked.
    connect(chSustituir, &QCheckBox::toggled, this, [this](bool on) {
        cmdFactura->setEnabled(on);
        if (!on) {
            edUUID->clear();
            FIDSustituido = 0;
        }
    });
    connect(cmdFactura, &QPushButton::clicked, this, &Tfrmpagoslote::cmdFacturaClick);
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmpagoslote::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must come after grid(), because setting the model on a view gives it a new selection model
    // and a connection to the old one would be lost.
    connect(tvDocs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showTaxes(); });
    resize(760, 640);
}

// Loads once per window. Qt sends a show event again after a hide, and a second pass would add the
// tenders twice and reset the date and time.
void Tfrmpagoslote::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Set before the loading, so a load that fails is reported once and not repeated at a later
    // show.
    m_shown = true;
    chFacturar->setVisible(dmData->FBElectronicBills);
    dmData->ClearTempParts();
    // Tenders come first: if reading them throws, the payment concept is not staged and the window
    // still opens, with an empty tender list.
    try {
        m_tenders = pay::creditTenders(dmData->dbQXV2());
        qv::cfdi::stageConceptoPago(*dmData, Currency(), Currency(), Currency());
    } catch (const std::exception &err) {
        say(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Tfrmpagoslote::showEvent")), mtError);
    }
    fillTenders(lucbFormaPago, m_tenders);
    // Prefers the tender with id 0. With ids 3, 0, 5 findData() gives 1; with ids 3, 5 it gives
    // -1, which max() turns into 0, the first entry.
    lucbFormaPago->setCurrentIndex(std::max(0, lucbFormaPago->findData(0)));
    dtFecha->setDate(QDate::currentDate());
    tmHora->setTime(QTime::currentTime());
    // Also covers documents that a caller loaded through loadClient() before showing the window.
    totals();
}

void Tfrmpagoslote::lbClienteClick()
{
    // The picker fills locals, so cancelling it leaves the current client and its documents as
    // they were.
    int id = 0;
    QString name;
    if (pickClient && pickClient(id, name))
        loadClient(id, name);
}

// The client is taken over before its documents are read. A database error therefore leaves the
// new client with an empty grid, not with the documents of the previous one.
void Tfrmpagoslote::loadClient(int client, const QString &name)
{
    FIDCliente = client;
    FstrName = name;
    lbCliente->setText(name);
    try {
        m_model->load(pay::batchDocuments(dmData->dbQXV2(), client));
    } catch (const qv::DbError &err) {
        m_model->load({});
        say(qv::engineMessage(err, QStringLiteral("Tfrmpagoslote::loadClient")), mtError);
    }
    totals();
}

// Goes through the model so that the tick callback runs as for a click. The direct totals() makes
// total() right on return, without waiting for the call the callback queued.
void Tfrmpagoslote::setTicked(int row, bool on)
{
    m_model->setData(m_model->index(row, int(Column::Seleccionar)), on ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole);
    totals();
}

// Works on a copy of the rows. The sum is stored before the taxes are staged, so the total is
// right even when the staging throws.
void Tfrmpagoslote::totals()
{
    std::vector<pay::OpenDocument> rows = m_model->rows();
    m_total = pay::tickedTotal(rows);
    try {
        pay::stageBatchTaxes(*dmData, rows);
    } catch (const std::exception &) {
        // A document without tax totals shows no tax lines.
    }
    lbTotal->setText(qv::formatMaskMoney(m_total));
    // Finds the last ticked row and makes it current, so the tax grid follows it: with rows 0 and
    // 2 ticked, row 2 is chosen. With nothing ticked the current row stays.
    int last = -1;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[std::size_t(i)].b_marcar == 1)
            last = i;
    if (last >= 0)
        tvDocs->setCurrentIndex(m_model->index(last, int(Column::Folio)));
    // Called even though a change of row already triggers it: when the current row stays the same
    // no signal comes, yet its staged taxes may have changed.
    showTaxes();
}

// Reads back from the local database the lines staged for the current document, by its id. No
// current row, or one beyond the loaded rows, empties the grid.
void Tfrmpagoslote::showTaxes()
{
    const QModelIndex i = tvDocs->currentIndex();
    if (!i.isValid() || i.row() >= m_model->rowCount())
        return m_taxes->load({});
    m_taxes->load(pay::stagedTaxes(dmData->dbLocal(), m_model->row(i.row()).id));
}

// rows() is read-only, so the ticks are changed on a copy and loaded back into the model, which
// makes the grid show them.
void Tfrmpagoslote::chSelectAllClick()
{
    std::vector<pay::OpenDocument> rows = m_model->rows();
    // A hidden "Facturar monto" counts as unticked. isVisible() is also false while the dialog
    // itself is not on screen, so a call before showing acts as if the box were off.
    pay::selectAll(rows, chSelectAll->isChecked(), chFacturar->isVisible() && chFacturar->isChecked());
    m_model->load(rows);
    totals();
}

void Tfrmpagoslote::chFacturarClick()
{
    std::vector<pay::OpenDocument> rows = m_model->rows();
    // Takes the same two flags as selectAll() but in the opposite order, and both are bool, so a
    // swap would compile without notice.
    pay::facturarChanged(rows, chFacturar->isVisible() && chFacturar->isChecked(), chSelectAll->isChecked());
    m_model->load(rows);
    totals();
}

void Tfrmpagoslote::cmdFacturaClick()
{
    QString uuid;
    // Without a picker, or when it is cancelled, an earlier chosen UUID and its id stay in place.
    if (!pickUuid || !pickUuid(uuid))
        return;
    edUUID->setText(uuid);
    FIDSustituido = qv::cfdi::IDComplemento(dmData->dbQXV2(), uuid);
}

// Checks, collects, saves and then delivers. The window closes only after a successful save; a
// refusal or an error leaves it open with its ticks.
void Tfrmpagoslote::cmdOkClick()
{
    // The button text stands for the choice of client: it is empty until loadClient() puts the
    // name there.
    if (const QString refusal = pay::batchRefusal(lbCliente->text(), m_model->rows()); !refusal.isEmpty())
        return say(refusal);
    pay::BatchInput in;
    in.client = FIDCliente;
    in.clientName = FstrName;
    // An empty tender list has no current data, which toInt() turns into 0.
    in.tender = lucbFormaPago->currentData().toInt();
    in.tenderKey = pay::tenderKey(m_tenders, in.tender);
    in.date = dtFecha->date();
    in.time = tmHora->time();
    // The UUID and its id travel as a pair: cmdFacturaClick() sets both, and unticking "Sustituir"
    // clears both.
    in.uuidSustituido = edUUID->text().trimmed();
    in.idSustituido = FIDSustituido;
    in.rows = m_model->rows();
    const bool facturar = chFacturar->isVisible() && chFacturar->isChecked();
    // A certificate that does not load pays the batch without complement.
    qv::cfdi::CertificadoEmpresa cert;
    // The certificate is loaded only when billing is asked for. The input holds just its address,
    // so cert has to stay in scope until saveBatch() returns.
    if (facturar && qv::cfdi::cargarCertificado(*dmData, cert))
        in.cert = &cert;
    // Disabled for the length of the save and enabled again before the result is examined, so a
    // failed batch can be tried again from the same window.
    cmdOk->setEnabled(false);
    const pay::SaveResult r = pay::saveBatch(*dmData, in);
    cmdOk->setEnabled(true);
    // A result that is neither saved nor carries an error text ends quietly, with no message.
    if (!r.saved()) {
        if (!r.error.isEmpty())
            say(qv::shownText(r.error, QStringLiteral("Pago en lote")));
        return;
    }
    say(QStringLiteral("Finalizado."));
    qv::cloud::pushSale(*dmData, dmData->FBNubeOrvalisTools, 0, {});
    // A batch with a complement prints the PDF of that complement; any other prints the general
    // receipt, found by the global payment id.
    if (r.idComplemento > 0)
        qv::cfdi::billPrint(r.files.value(QStringLiteral("rutaPDF")));
    else
        dmDatalocal->printPagosGenerales(r.idGlobal);
    // Reached only after a save, so a failed attempt keeps what was staged.
    dmData->ClearTempParts();
    accept();
}

// ---- TfrmAddpaymentFacturaToNotas -------------------------------------------------------------

TfrmAddpaymentFacturaToNotas::TfrmAddpaymentFacturaToNotas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddpaymentFacturaToNotas"));
    setWindowTitle(QStringLiteral("Saldar varias notas"));
    auto *root = new QVBoxLayout(this);
    // No tick callback: the notes are paid together, so there is nothing to choose. The select
    // column is hidden, not left out, which keeps the other column indexes valid.
    m_model = new qv::ui::RowTableModel<pay::OpenDocument, Column>(documentColumns<Column>({}), this);
    tvNotas = grid("tvNotas", m_model);
    tvNotas->setColumnHidden(int(Column::Seleccionar), true);
    root->addWidget(tvNotas, 1);

    auto *form = new QFormLayout;
    spnLetra = named(new QSpinBox, "spnLetra");
    spnLetra->setRange(1, 9999);
    spnFolio = named(new QSpinBox, "spnFolio");
    // QSpinBox stops at 99 by default and setValue() clamps to the range, so without this line
    // folio 1250 would show as 99.
    spnFolio->setRange(0, 999999999);
    spnFolio->setReadOnly(true);
    edSaldoA = moneyBox("edSaldoA");
    edSaldoA->setReadOnly(true);
    edMonto = moneyBox("edMonto");
    // Read-only stops typing, not setValue(), so showEvent() can still fill the box.
    edMonto->setReadOnly(true);
    chModificar = named(new QCheckBox(QStringLiteral("Modificar")), "chModificar");
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(edMonto, 1);
    amountRow->addWidget(chModificar);
    eduuid = named(new QLineEdit, "eduuid");
    eduuid->setReadOnly(true);
    edTotal = moneyBox("edTotal");
    edTotal->setReadOnly(true);
    lucbFormaPago = named(new QComboBox, "lucbFormaPago");
    dtFecha = dateBox("dtFecha");
    tmHora = timeBox("tmHora");
    form->addRow(QStringLiteral("No. letra"), spnLetra);
    form->addRow(QStringLiteral("Saldo anterior"), edSaldoA);
    form->addRow(QStringLiteral("Aportación"), amountRow);
    form->addRow(QStringLiteral("Folio interno"), spnFolio);
    form->addRow(QStringLiteral("UUID"), eduuid);
    form->addRow(QStringLiteral(" Total : "), edTotal);
    form->addRow(QStringLiteral("Forma de pago"), lucbFormaPago);
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Hora"), tmHora);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    cmdPrevio = button("cmdPrevio", QStringLiteral("Previo"));
    cmdAplicar = button("cmdAplicar", QStringLiteral("Aplicar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdPrevio);
    buttons->addStretch();
    buttons->addWidget(cmdAplicar);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);
    // Unticking locks the box again but keeps the amount typed in it.
    connect(chModificar, &QCheckBox::toggled, this, [this](bool on) { edMonto->setReadOnly(!on); });
    connect(cmdAplicar, &QPushButton::clicked, this, &TfrmAddpaymentFacturaToNotas::cmdAplicarClick);
    connect(cmdPrevio, &QPushButton::clicked, this, &TfrmAddpaymentFacturaToNotas::cmdPrevioClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(700, 620);
}

// The refusal check, the split, the preview and the save all take their amount from here, so they
// work on the same Currency figure.
Currency TfrmAddpaymentFacturaToNotas::amount() const { return Currency::fromDouble(edMonto->value()); }

// Needs a loaded invoice, because m_invoice is dereferenced unchecked; both callers test it first.
// The certificate is not set here, so a caller that saves has to add it.
pay::InvoiceNotesInput TfrmAddpaymentFacturaToNotas::input() const
{
    pay::InvoiceNotesInput in;
    in.invoice = *m_invoice;
    in.amount = amount();
    in.saldoAnterior = Currency::fromDouble(edSaldoA->value());
    in.letra = spnLetra->value();
    in.tender = lucbFormaPago->currentData().toInt();
    in.tenderKey = pay::tenderKey(m_tenders, in.tender);
    in.date = dtFecha->date();
    in.time = tmHora->time();
    return in;
}

void TfrmAddpaymentFacturaToNotas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // The order matters on failure. If the tenders cannot be read, the invoice is not read either;
    // if only the clearing of staged taxes fails, the invoice is already held and the window still
    // fills.
    try {
        m_tenders = pay::complementTenders(dmData->dbQXV2());
        m_invoice = pay::readInvoiceOfNotes(dmData->dbQXV2(), FIDBILL);
        qv::cfdi::clearImpuestospagos(dmData->dbLocal());
    } catch (const std::exception &err) {
        say(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("TfrmAddpaymentFacturaToNotas::showEvent")),
            mtError);
    }
    fillTenders(lucbFormaPago, m_tenders);
    dmData->ClearTempParts();
    // Without an invoice the fields stay unfilled, and "Aplicar" and "Previo" return early on the
    // same test.
    if (!m_invoice)
        return;
    if (!m_invoice->refusal.isEmpty())
        say(m_invoice->refusal, mtError);
    FFileXML = m_invoice->file;
    FIDCliente = m_invoice->client;
    FMetodoPago = m_invoice->metodoPago;
    FTotalFactura = m_invoice->total.toDouble();
    FcBaseTotal = m_invoice->sub.toDouble();
    FcBasetax = m_invoice->tax.toDouble();
    m_model->load(m_invoice->notes);
    spnLetra->setValue(m_invoice->letra);
    spnFolio->setValue(m_invoice->folio);
    eduuid->setText(m_invoice->uid);
    // All three boxes start from the same figure, so the full amount is proposed: 1160.00 shows as
    // total, previous balance and contribution. Only the contribution can be changed afterwards,
    // through "Modificar".
    for (QDoubleSpinBox *b : {edTotal, edSaldoA, edMonto})
        b->setValue(m_invoice->amount.toDouble());
}

// The split is kept in a public member for the caller and is empty without an invoice. input()
// does not carry it, so the save works from the invoice and the amount.
void TfrmAddpaymentFacturaToNotas::recalcular_pagar()
{
    fstrfolio = m_invoice ? pay::spreadOverNotes(m_invoice->notes, amount()) : std::vector<pay::NoteShare>();
}

void TfrmAddpaymentFacturaToNotas::cmdAplicarClick()
{
    // Comes before any box is read, so an amount that is not accepted gets no further.
    if (!qv::ui::numbersAccepted(this))
        return;
    if (!m_invoice)
        return;
    // Both sides are compared as Currency, the contribution against the balance shown as "Saldo
    // anterior".
    if (const QString refusal = pay::applyRefusal(amount(), Currency::fromDouble(edSaldoA->value())); !refusal.isEmpty())
        return void(TSpanishDialog::MessageDlg(refusal, mtCustom, mbOK));
    recalcular_pagar();
    qv::cfdi::CertificadoEmpresa cert;
    // Unlike the batch window, this one does not pay without a certificate: the payment stops here
    // before anything is saved.
    if (!qv::cfdi::cargarCertificado(*dmData, cert))
        return;
    pay::InvoiceNotesInput in = input();
    in.cert = &cert;
    cmdAplicar->setEnabled(false);
    const pay::SaveResult r = pay::saveInvoiceNotes(*dmData, in);
    cmdAplicar->setEnabled(true);
    if (!r.saved()) {
        if (!r.error.isEmpty())
            say(qv::shownText(r.error, QStringLiteral("Pago en lote")));
        return;
    }
    // Set before accept(), so the caller can read it once the dialog has closed. An invoice
    // without notes gives 0.
    FIDFocus = m_invoice->notes.empty() ? 0 : m_invoice->notes.front().id;
    pay::deliverPayment(*dmData, 0, FIDCliente, r);
    dmData->ClearTempParts();
    accept();
}

// Follows the path of "Aplicar" up to the certificate, then stages and shows the complement
// instead of saving a payment. The window stays open.
void TfrmAddpaymentFacturaToNotas::cmdPrevioClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    if (!m_invoice)
        return;
    recalcular_pagar();
    qv::cfdi::CertificadoEmpresa cert;
    if (!qv::cfdi::cargarCertificado(*dmData, cert))
        return;
    // A staging error ends the handler, so no preview is made from half-staged data.
    try {
        pay::stageInvoiceOfNotes(*dmData, *m_invoice, amount());
    } catch (const std::exception &err) {
        return say(qv::shownText(QString::fromUtf8(err.what()),
                                 QStringLiteral("TfrmAddpaymentFacturaToNotas::cmdPrevioClick")),
                   mtError);
    }
    qv::cfdi::previoComplemento(*dmData, cert, pay::invoiceNotesComplement(input()));
}
