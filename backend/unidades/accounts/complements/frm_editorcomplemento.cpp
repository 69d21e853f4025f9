/*
 * Lets the user put together a payment complement from several invoices, preview it and stamp it.
 * The smaller dialog yields one invoice with its letra and amounts; the main one turns that into a
 * table row and stages the row's taxes in the local database. Table rows and staged tax lines are
 * linked by id_doc, so adding and removing must change both. The preview and the final save read
 * the window through the same input() snapshot. The first showing prepares the staging and the
 * payment methods, and has to happen before rows are added.
 */
#include "accounts/complements/frm_editorcomplemento.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountsWindows.h"
#include "cfdi/ComplementoPago.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/ui/FormWidgets.h"
#include "dialogs/SeleccionCfdi.h"
#include "dialogs/frm_lista_bills.h"
#include "mail/CorreoCfdi.h"
#include "pagos/TimbradoPago.h"
#include "records/ElectronicRecords.h"
#include "ssl/CertificadoEmpresa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pay = qv::acct::pay;
namespace cpl = qv::acct::complements;
using pay::ui::moneyBox;
using pay::ui::say;

namespace {

const auto Right = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

// ---- Tfrmeditormanualcomplx -----------------------------------------------------------------

Tfrmeditormanualcomplx::Tfrmeditormanualcomplx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditormanualcomplx"));
    setWindowTitle(QStringLiteral("Datos del complemento"));
    auto *root = new QVBoxLayout(this);
    auto *pick = new QHBoxLayout;
    cmdLista = button("cmdLista", QStringLiteral("Lista de facturas"));
    cmdXml = button("cmdXml", QStringLiteral("Cargar CFDI XML"));
    pick->addWidget(cmdLista);
    pick->addWidget(cmdXml);
    root->addLayout(pick);
    auto *form = new QFormLayout;
    eduuid = named(new QLineEdit, "eduuid");
    // Read-only because the UUID belongs to the loaded choice: typing another would not change the
    // invoice behind it.
    eduuid->setReadOnly(true);
    spnLetra = named(new QSpinBox, "spnLetra");
    // A spin box clamps what it is given, so a letra of 10000 would show as 9999, and the main
    // editor reads the number back from this box.
    spnLetra->setRange(0, 9999);
    spnFolio = named(new QSpinBox, "spnFolio");
    spnFolio->setRange(0, 999999999);
    edSaldoA = moneyBox("edSaldoA");
    edMonto = moneyBox("edMonto");
    edTotal = moneyBox("edTotal");
    edTotal->setReadOnly(true);
    form->addRow(QStringLiteral("UUID"), eduuid);
    form->addRow(QStringLiteral("No. letra"), spnLetra);
    form->addRow(QStringLiteral("Saldo anterior"), edSaldoA);
    form->addRow(QStringLiteral("Aportación"), edMonto);
    form->addRow(QStringLiteral("Folio interno"), spnFolio);
    form->addRow(QStringLiteral("Total"), edTotal);
    root->addLayout(form);
    cmdOk = qv::ui::okCancelRow(this, root);
    // okCancelRow hands back the OK button alone, so the cancel button is looked up by its object
    // name.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdLista, &QPushButton::clicked, this, &Tfrmeditormanualcomplx::cmdListaClick);
    connect(cmdXml, &QPushButton::clicked, this, &Tfrmeditormanualcomplx::cmdXmlClick);
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmeditormanualcomplx::cmdOkClick);
    resize(520, 320);
}

// Copies a choice into the public fields and the boxes. A refused choice is taken as well: its
// blank path and UUID replace those of the earlier invoice, so the old one cannot be accepted by
// mistake after the message.
void Tfrmeditormanualcomplx::take(const cpl::InvoiceChoice &c)
{
    choice = c;
    FIDDoc = c.FIDDoc;
    FIDBill = c.FIDBill;
    FTotal = c.FTotal;
    Ftipo = c.Ftipo;
    FRuta = c.FRuta;
    FIDTipo = c.FIDTipo;
    FMetodoPago = c.FMetodoPago;
    eduuid->setText(c.uuid);
    spnFolio->setValue(c.folio);
    spnLetra->setValue(c.letra);
    // The boxes work in double; the amounts become Currency again when the main editor reads them.
    edSaldoA->setValue(c.saldoAnterior.toDouble());
    edMonto->setValue(c.monto.toDouble());
    edTotal->setValue(c.FTotal.toDouble());
    if (!c.refusal.isEmpty())
        say(c.refusal);
}

void Tfrmeditormanualcomplx::cmdListaClick()
{
    TfrmListaBills list(this);
    // Cancelling the list leaves the earlier choice and its boxes untouched.
    if (list.exec() != QDialog::Accepted)
        return;
    try {
        take(cpl::invoiceFromList(dmData->dbQXV2(), list.FstrUuid, list.FIDBill, list.FRuta));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("Tfrmeditormanualcomplx::cmdListaClick")), mtError);
    }
}

void Tfrmeditormanualcomplx::cmdXmlClick()
{
    const QString path = qv::cfdi::pedirXmlCfdi();
    // An empty path means no file was picked, so the current choice stays.
    if (path.isEmpty())
        return;
    try {
        take(cpl::invoiceFromXml(dmData->dbQXV2(), path));
    } catch (const qv::DbError &err) {
        eduuid->clear();
        say(qv::engineMessage(err, QStringLiteral("Tfrmeditormanualcomplx::cmdXmlClick")), mtError);
    }
}

void Tfrmeditormanualcomplx::cmdOkClick()
{
    // The public FRuta decides, not the copy inside the choice. After a refusal it is blank, so
    // choiceRefusal keeps the dialog open until another invoice is picked.
    choice.FRuta = FRuta;
    if (const QString refusal = cpl::choiceRefusal(choice); !refusal.isEmpty())
        return say(refusal);
    accept();
}

// ---- Tfrmeditorcomplemento -----------------------------------------------------------------

Tfrmeditorcomplemento::Tfrmeditorcomplemento(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorcomplemento"));
    setWindowTitle(QStringLiteral("Editor de complementos"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    lbCliente = button("lbCliente", QStringLiteral("Cliente"));
    lbCliente->setToolTip(QStringLiteral("De click para seleccionar al cliente"));
    top->addRow(QStringLiteral("Cliente"), lbCliente);
    lucbFormaPago = named(new QComboBox, "lucbFormaPago");
    top->addRow(QStringLiteral("Forma de pago"), lucbFormaPago);
    auto *when = new QHBoxLayout;
    dtFecha = pay::ui::dateBox("dtFecha");
    tmHora = pay::ui::timeBox("tmHora");
    when->addWidget(dtFecha);
    when->addWidget(tmHora);
    top->addRow(QStringLiteral("Fecha de pago"), when);
    auto *replace = new QHBoxLayout;
    chSustituir = named(new QCheckBox(QStringLiteral("Sustituir")), "chSustituir");
    edUUID = named(new QLineEdit, "edUUID");
    edUUID->setReadOnly(true);
    cmdFactura = button("cmdFactura", QStringLiteral("&Factura"));
    // Matches the checkbox, which starts unchecked; from then on its toggled handler keeps the two
    // in step.
    cmdFactura->setEnabled(false);
    replace->addWidget(chSustituir);
    replace->addWidget(edUUID, 1);
    replace->addWidget(cmdFactura);
    top->addRow(replace);
    root->addLayout(top);

    pcMain = named(new QTabWidget, "pcMain");
    auto *tsFacturas = named(new QWidget, "tsFacturas");
    auto *rel = new QVBoxLayout(tsFacturas);
    using DP = qv::cfdi::DocumentoPagado;
    // Each column pairs a caption with a function that works out the cell from the row. The rows
    // keep their Currency amounts and only the shown text is formatted, so sums and checks use the
    // unformatted values.
    m_model = new qv::ui::RowTableModel<DP, Column>(
        {{{QStringLiteral("UUID"), [](const DP &r) { return r.uid; }},
          {QStringLiteral("Folio"), [](const DP &r) { return r.folio; }},
          {QStringLiteral("Moneda"), [](const DP &r) { return r.moneda; }},
          {QStringLiteral("Método de pago"), [](const DP &r) { return r.metodopago; }},
          {QStringLiteral("No. Parcialidad"), [](const DP &r) { return r.NumParcialidad; }, Right},
          {QStringLiteral("Saldo anterior"), [](const DP &r) { return qv::formatMaskMoney(r.ImpSaldoAnt); }, Right},
          {QStringLiteral("Importe pagado"), [](const DP &r) { return qv::formatMaskMoney(r.ImpPagado); }, Right},
          {QStringLiteral("Saldo insoluto"), [](const DP &r) { return qv::formatMaskMoney(r.ImpSaldoInsoluto); },
           Right}}},
        this);
    tvRelacion = pay::ui::grid("tvRelacion", m_model);
    rel->addWidget(tvRelacion, 1);
    lbSuma = named(new QLabel, "lbSuma");
    lbSuma->setAlignment(Right);
    rel->addWidget(lbSuma);
    auto *rowButtons = new QHBoxLayout;
    cmdFacturas = button("cmdFacturas", QStringLiteral("&Facturas"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("&Eliminar"));
    rowButtons->addWidget(cmdFacturas);
    rowButtons->addWidget(cmdEliminar);
    rowButtons->addStretch();
    rel->addLayout(rowButtons);
    pcMain->addTab(tsFacturas, QStringLiteral("Facturas"));
    tsCuentas = named(new QWidget, "tsCuentas");
    auto *accounts = new QFormLayout(tsCuentas);
    edRfcOrdenante = named(new QLineEdit, "edRfcOrdenante");
    edCuentaOrdenante = named(new QLineEdit, "edCuentaOrdenante");
    edRfcBeneficiario = named(new QLineEdit, "edRfcBeneficiario");
    edCuentaBeneficiario = named(new QLineEdit, "edCuentaBeneficiario");
    accounts->addRow(QStringLiteral("RFC banco ordenante"), edRfcOrdenante);
    accounts->addRow(QStringLiteral("Cuenta ordenante"), edCuentaOrdenante);
    accounts->addRow(QStringLiteral("RFC banco beneficiario"), edRfcBeneficiario);
    accounts->addRow(QStringLiteral("Cuenta beneficiario"), edCuentaBeneficiario);
    pcMain->addTab(tsCuentas, QStringLiteral("&Información de cuentas"));
    root->addWidget(pcMain, 1);

    auto *buttons = new QHBoxLayout;
    cmdPrevio = button("cmdPrevio", QStringLiteral("Previo"));
    cmdOk = button("cmdOk", QStringLiteral("&Aceptar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdPrevio);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // The three pickers are replaceable functions, and the click handlers test them before
    // calling. The name found here is dropped because loadClient reads it again from the database
    // by id.
    pickClient = [this](int &id) {
        QString name;
        return qv::acct::pickClient(this, id, name);
    };
    pickUuid = [this](QString &uuid) { return pay::ui::pickReplacedUuid(this, uuid); };
    chooseInvoice = [this](Choice &c) {
        Tfrmeditormanualcomplx w(this);
        if (w.exec() != QDialog::Accepted)
            return false;
        // Everything needed is copied out before the local dialog is destroyed.
        c.invoice = w.choice;
        // Letra and amounts come from the boxes, not from the choice, since the user may have
        // changed them: with a balance of 1000 and 400 typed, the row pays 400.
        c.letra = w.spnLetra->value();
        c.saldoAnterior = Currency::fromDouble(w.edSaldoA->value());
        c.monto = Currency::fromDouble(w.edMonto->value());
        return true;
    };
    connect(lbCliente, &QPushButton::clicked, this, &Tfrmeditorcomplemento::lbClienteClick);
    // Unchecking drops the UUID and its id together, so checking again requires a new pick.
    connect(chSustituir, &QCheckBox::toggled, this, [this](bool on) {
        cmdFactura->setEnabled(on);
        if (!on) {
            edUUID->clear();
            FIDSustituido = 0;
        }
    });
    connect(cmdFactura, &QPushButton::clicked, this, &Tfrmeditorcomplemento::cmdFacturaClick);
    connect(cmdFacturas, &QPushButton::clicked, this, &Tfrmeditorcomplemento::cmdFacturasClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &Tfrmeditorcomplemento::cmdEliminarClick);
    connect(cmdPrevio, &QPushButton::clicked, this, &Tfrmeditorcomplemento::cmdPrevioClick);
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmeditorcomplemento::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The bank account tab shows only for a payment method with an id above 0; with nothing
    // selected the data converts to 0 and the tab is hidden.
    connect(lucbFormaPago, &QComboBox::currentIndexChanged, this, [this] {
        pcMain->setTabVisible(pcMain->indexOf(tsCuentas), lucbFormaPago->currentData().toInt() > 0);
    });
    resize(900, 600);
}

void Tfrmeditorcomplemento::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A window can receive more than one show event, for instance when it is hidden and shown
    // again. The flag keeps those from resetting the date and emptying the rows.
    if (m_shown)
        return;
    m_shown = true;
    dtFecha->setDate(QDate::currentDate());
    tmHora->setTime(QTime::currentTime());
    // Prepares the local staging before the user can add a row, because cmdFacturasClick writes
    // tax lines there. An error is shown but the window still opens; if the methods could not be
    // read, the list is empty and no method is selected.
    try {
        m_tenders = pay::complementTenders(dmData->dbQXV2());
        qv::cfdi::stageConceptoPago(*dmData, Currency(), Currency(), Currency());
        qv::cfdi::clearImpuestospagos(dmData->dbLocal());
    } catch (const std::exception &err) {
        say(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Tfrmeditorcomplemento::showEvent")), mtError);
    }
    pay::ui::fillTenders(lucbFormaPago, m_tenders);
    lucbFormaPago->setCurrentIndex(m_tenders.empty() ? -1 : 0);
    // Repeated here because the combo box emits no signal when its index stays the same, as with
    // an empty list at -1.
    pcMain->setTabVisible(pcMain->indexOf(tsCuentas), lucbFormaPago->currentData().toInt() > 0);
    m_model->load({});
    refreshSum();
}

void Tfrmeditorcomplemento::loadClient(int id)
{
    // Cleared before the query, so an unknown client or a failed read leaves id 0, which
    // stampRefusal rejects, instead of the previous client.
    FIDCliente = 0;
    m_clientName.clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id, name, no_cuenta, b_tipo, rfc from cat_clients where id = ?"), {id});
        if (q.next()) {
            FIDCliente = q.value(0).toInt();
            m_clientName = qv::dbText(q.value(1)).trimmed();
        }
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("Tfrmeditorcomplemento::loadClient")), mtError);
    }
    // Without a name the button goes back to its starting caption, which shows that no client is
    // chosen.
    lbCliente->setText(m_clientName.isEmpty() ? QStringLiteral("Cliente") : m_clientName);
}

void Tfrmeditorcomplemento::lbClienteClick()
{
    int id = 0;
    if (pickClient && pickClient(id))
        loadClient(id);
}

void Tfrmeditorcomplemento::cmdFacturaClick()
{
    QString uuid;
    if (!pickUuid || !pickUuid(uuid))
        return;
    edUUID->setText(uuid.trimmed());
    // The id is looked up from the same trimmed UUID that the box shows, so the two describe one
    // complement.
    FIDSustituido = qv::cfdi::IDComplemento(dmData->dbQXV2(), uuid.trimmed());
}

// Adds up the rows afresh instead of adjusting a running total, so it must be called after each
// change to the table. Rows of 300 and 200.50 give 500.50.
void Tfrmeditorcomplemento::refreshSum()
{
    Currency sum;
    for (const qv::cfdi::DocumentoPagado &r : m_model->rows())
        sum += r.ImpPagado;
    lbSuma->setText(qv::formatMaskMoney(sum));
}

void Tfrmeditorcomplemento::cmdFacturasClick()
{
    Choice c;
    if (!chooseInvoice || !chooseInvoice(c))
        return;
    // Checked before anything is staged, so a repeated invoice does not touch the tax lines of the
    // row already listed.
    if (const QString refusal = cpl::addRefusal(m_model->rows(), c.invoice.uuid); !refusal.isEmpty())
        return say(refusal, mtError);
    // Built before the append, because rowFor numbers the row from the current count: with two
    // rows listed it becomes 3.
    const qv::cfdi::DocumentoPagado row = cpl::rowFor(m_model->rows(), c.invoice, c.letra, c.saldoAnterior, c.monto);
    try {
        // Taxes are staged first and the row appended after. If staging throws, the handler
        // returns and the table does not gain a row whose taxes failed.
        cpl::stageRowTaxes(*dmData, c.invoice, row);
    } catch (const std::exception &err) {
        return say(
            qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Tfrmeditorcomplemento::cmdFacturasClick")),
            mtError);
    }
    m_model->append(row);
    refreshSum();
}

void Tfrmeditorcomplemento::cmdEliminarClick()
{
    const QModelIndex i = tvRelacion->currentIndex();
    if (!i.isValid())
        return;
    // The key is read before the row is removed; afterwards the same index would point at the
    // following row or at none.
    const int relation = m_model->row(i.row()).id_doc;
    // The staged taxes go together with the row, so they do not stay behind for an invoice that is
    // no longer listed.
    dmData->executeScriptLocal({{QStringLiteral("delete from tblxmlpagosImpuestos where id_relation = ?"), {relation}}});
    m_model->removeAt(i.row());
    refreshSum();
}

// Takes a copy of the window's values, so later changes on screen do not alter it. The certificate
// is left null; cmdOkClick sets it in its own copy.
cpl::ComplementInput Tfrmeditorcomplemento::input() const
{
    cpl::ComplementInput in;
    in.client = FIDCliente;
    in.clientName = m_clientName;
    in.tender = lucbFormaPago->currentData().toInt();
    // The key is found by id in the methods loaded at the first showing, without another query.
    in.tenderKey = pay::tenderKey(m_tenders, in.tender);
    in.date = dtFecha->date();
    in.time = tmHora->time();
    in.cuentas = {edRfcOrdenante->text(), edCuentaOrdenante->text(), edRfcBeneficiario->text(),
                  edCuentaBeneficiario->text()};
    // Unchecked means a blank UUID, and saveComplement then turns the id into 0, so the id can be
    // passed on below without a test.
    in.uuidSustituido = chSustituir->isChecked() ? edUUID->text().trimmed() : QString();
    in.idSustituido = FIDSustituido;
    in.rows = m_model->rows();
    return in;
}

void Tfrmeditorcomplemento::cmdPrevioClick()
{
    qv::cfdi::CertificadoEmpresa cert;
    // Without a loaded certificate there is nothing to build the preview with, so the method ends
    // here.
    if (!qv::cfdi::cargarCertificado(*dmData, cert))
        return;
    // OK is disabled while the preview runs, so a stamp cannot be started from that button in the
    // middle of it.
    cmdOk->setEnabled(false);
    qv::cfdi::previoComplemento(*dmData, cert, cpl::complementArguments(input()));
    cmdOk->setEnabled(true);
}

// Checks the input, loads the certificate, saves, and only then delivers and closes. The checks
// come first, so a missing client or a wrong amount is reported before the certificate is loaded.
void Tfrmeditorcomplemento::cmdOkClick()
{
    const cpl::ComplementInput base = input();
    if (const QString refusal = cpl::stampRefusal(base.client, base.rows); !refusal.isEmpty())
        return say(refusal);
    qv::cfdi::CertificadoEmpresa cert;
    if (!qv::cfdi::cargarCertificado(*dmData, cert))
        return;
    cpl::ComplementInput in = base;
    // Points at the local certificate above, which therefore has to outlive the saveComplement
    // call.
    in.cert = &cert;
    // Disabled during the save so that a second click cannot start another stamp for the same
    // rows.
    cmdOk->setEnabled(false);
    stored = cpl::saveComplement(*dmData, in);
    cmdOk->setEnabled(true);
    // Without a save the window stays open with its rows, and the user can correct and try again.
    // An empty error text ends quietly, without a message.
    if (!stored.saved()) {
        if (!stored.error.isEmpty())
            say(qv::shownText(stored.error, QStringLiteral("Guardar complemento")));
        return;
    }
    // Reached only with a stored payment. The result also stays in the stored member, where the
    // caller can read it after the dialog closes.
    pay::deliverPayment(*dmData, 0, FIDCliente, stored);
    dmData->ClearTempParts();
    accept();
}
