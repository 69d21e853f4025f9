/*
 * Two dialogs for following up what customers owe. One lists documents by pending state and date
 * range; from it the user adds a payment or opens the other, which shows a single document's
 * payments and returns and lets the user add, cancel, substitute, stamp or print them. The history
 * dialog needs FID set before it is shown, since its first show loads everything by that id. Both
 * dialogs reach further windows through replaceable function members and reload their list after a
 * change. Row pointers lead into the table model, so handlers copy what they need before
 * reloading.
 */
#include "accounts/payments/frm_consultabonos.h"

#include "core/db/EngineError.h"
#include "core/db/ReadCheck.h"
#include "accounts/payments/frm_credpayment.h"
#include "cancel/Cancelacion.h"
#include "cancel/frm_cancelacion.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/ui/FormWidgets.h"
#include "mail/CorreoCfdi.h"
#include "records/ElectronicRecords.h"
#include "ssl/CertificadoEmpresa.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pay = qv::acct::pay;
using pay::ui::currentRow;
using pay::ui::grid;
using pay::ui::say;

namespace {

const auto Right = Qt::AlignRight | Qt::AlignVCenter;

// An invalid date gives an empty string in Qt, so a missing date shows as a blank cell.
QString day(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Builds the window without reading data; the queries wait for showEvent, because FID is assigned
// only after construction.
Tfrmconsultabonos::Tfrmconsultabonos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconsultabonos"));
    setWindowTitle(QStringLiteral("Consultar abonos"));
    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbCliente = named(new QLabel, "lbCliente");
    lbFecha = named(new QLabel, "lbFecha");
    lbVence = named(new QLabel, "lbVence");
    lbUID = named(new QLabel, "lbUID");
    head->addWidget(new QLabel(QStringLiteral("Folio :")), 0, 0);
    head->addWidget(lbFolio, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Cliente :")), 0, 2);
    head->addWidget(lbCliente, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Fecha :")), 1, 0);
    head->addWidget(lbFecha, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Vence :")), 1, 2);
    head->addWidget(lbVence, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("UID :")), 2, 0);
    head->addWidget(lbUID, 2, 1, 1, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    root->addLayout(head);

    using PR = pay::PaymentRow;
    // The position of each entry is its column number. showEvent hides columns by casting Column
    // values to int, so this list and that enum must keep the same order; an entry added to only
    // one of them would hide the wrong column.
    m_payments = new qv::ui::RowTableModel<PR, Column>(
        {{{QStringLiteral("Forma pago"), [](const PR &r) { return r.FORMA_PAGO; }},
          {QStringLiteral("Estatus"), [](const PR &r) { return r.ESTATUS; }},
          {QStringLiteral("Fecha"), [](const PR &r) { return day(r.FECHA); }},
          {QStringLiteral("Monto"), [](const PR &r) { return qv::formatMaskMoney(r.MONTO); }, Right},
          {QStringLiteral("Saldo anterior"), [](const PR &r) { return qv::formatMaskMoney(r.SALDO_ANTERIOR); }, Right},
          {QStringLiteral("Saldo insoluto"), [](const PR &r) { return qv::formatMaskMoney(r.SALDO_INSOLUTO); }, Right},
          {QStringLiteral("Facturado"), [](const PR &r) { return r.B_FACTURADO == 1 ? QStringLiteral("Sí") : QStringLiteral("No"); }},
          {QStringLiteral("UUID Complemento"), [](const PR &r) { return r.UID; }},
          {QStringLiteral("Sustituido"), [](const PR &r) { return r.ST_SUSTITUIDO == 1 ? QStringLiteral("Sí") : QStringLiteral("No"); }},
          {QStringLiteral("UUID Sustituto"), [](const PR &r) { return r.UUIDSUSTITUTO; }},
          {QStringLiteral("No. Letra"), [](const PR &r) { return r.LETRA; }},
          {QStringLiteral("Clv. Cancelado"), [](const PR &r) { return r.STR_CLAVE_CANCEL; }},
          {QStringLiteral("Msg. Cancelado"), [](const PR &r) { return r.STR_MSG_CANCEL; }}}},
        this);
    using RR = pay::ReturnRow;
    // Filled once, on the first show. Its row count then decides whether the returns tab appears
    // at all.
    m_returns = new qv::ui::RowTableModel<RR, ReturnColumn>(
        {{{QStringLiteral("Folio"), [](const RR &r) { return r.folio; }},
          {QStringLiteral("Fecha"), [](const RR &r) { return day(r.date); }},
          {QStringLiteral("Hora"), [](const RR &r) { return r.time.toString(QStringLiteral("HH:mm:ss")); }},
          {QStringLiteral("No."), [](const RR &r) { return r.line; }, Right},
          {QStringLiteral("Cantidad"), [](const RR &r) { return r.qty; }, Right},
          {QStringLiteral("Descripción"), [](const RR &r) { return r.desc; }},
          {QStringLiteral("P. Unitario"), [](const RR &r) { return qv::formatMaskMoney(r.unit); }, Right},
          {QStringLiteral("Total"), [](const RR &r) { return qv::formatMaskMoney(r.total); }, Right},
          {QStringLiteral("Saldo a favor"), [](const RR &r) { return r.B_DEVSALDOF == 1 ? QStringLiteral("Sí") : QStringLiteral("No"); }}}},
        this);
    pcMain = named(new QTabWidget, "pcMain");
    tsPagos = named(new QWidget, "tsPagos");
    (new QVBoxLayout(tsPagos))->addWidget(tvPagos = grid("tvPagos", m_payments));
    tsDevoluciones = named(new QWidget, "tsDevoluciones");
    (new QVBoxLayout(tsDevoluciones))->addWidget(tvDevoluciones = grid("tvDevoluciones", m_returns));
    pcMain->addTab(tsPagos, QStringLiteral("Historial de pagos"));
    pcMain->addTab(tsDevoluciones, QStringLiteral("Historial devoluciones"));
    root->addWidget(pcMain, 1);

    auto *buttons = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar pago"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    cmdEstatus = button("cmdEstatus", QStringLiteral("Estatus"));
    cmdRefresh = button("cmdRefresh", QStringLiteral("Sustituir"));
    cmdTimbrar = button("cmdTimbrar", QStringLiteral("&Timbrar"));
    cmdPrint = button("cmdPrint", QStringLiteral("Imprimir"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    for (QPushButton *b : {cmdAdd, cmdCancel, cmdEstatus, cmdRefresh, cmdTimbrar, cmdPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    root->addLayout(buttons);
    // Hidden by default. The opener can show it before exec, and reverse shows it after a
    // successful cancellation; showEvent leaves it alone so that the opener's choice holds.
    cmdRefresh->setVisible(false);

    // The default opener hands the request to a modal payment window. It returns true only when
    // that window is accepted, and the callers reload the list only then. The fields must be
    // assigned before exec, which shows the window.
    openPayment = [this](const PaymentRequest &r) {
        TfrmCredpayment w(this);
        w.FID = r.idDoc;
        w.Tag = r.tag;
        w.FIDComplementoPrevio = r.idComplementoPrevio;
        w.FSTRUUIDPrevio = r.uuidPrevio;
        w.FNoLetraPrevio = r.noLetraPrevio;
        w.FBTibrado = r.stamped;
        return w.exec() == QDialog::Accepted;
    };
    // The result gates the reversal: cmdCancelClick reverses the stored payments only when this
    // returns true. The amount goes out as text with two decimals.
    cancelComplement = [this](const pay::PaymentRow &r) {
        return qv::cfdi::ui::cancelarFactura(this, r.UID, r.ID_COMPLEMENTO, r.EMAIL, 1, r.RFC, r.MONTO.toString(2));
    };
    // Like cancelComplement, a true result makes the caller reverse the payments, so a replacement
    // must return true only for a complement that is really cancelled.
    complementStatus = [](const pay::PaymentRow &r) {
        return qv::cfdi::ConsultarEstatusFactura(*dmData, r.UID, r.EMAIL, r.RFC, QStringLiteral("0"), 1,
                                                 r.ID_COMPLEMENTO);
    };
    connect(cmdAdd, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdAddClick);
    connect(cmdCancel, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdCancelClick);
    connect(cmdEstatus, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdEstatusClick);
    connect(cmdRefresh, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdRefreshClick);
    connect(cmdTimbrar, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdTimbrarClick);
    connect(cmdPrint, &QPushButton::clicked, this, &Tfrmconsultabonos::cmdPrintClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(980, 560);
}

void Tfrmconsultabonos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again, so the flag keeps the header and
    // returns from being loaded twice and the user's selection from being reset.
    if (m_shown)
        return;
    m_shown = true;
    // The header is assigned before the returns are read, so an error in the second query still
    // leaves the header usable. An error in the first leaves it empty, and the window opens with
    // blank labels.
    try {
        m_header = pay::historyHeader(dmData->dbQXV2(), FID);
        m_returns->load(pay::documentReturns(dmData->dbQXV2(), FID));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("Tfrmconsultabonos::showEvent")), mtError);
    }
    if (m_header) {
        lbFolio->setText(m_header->folio);
        lbCliente->setText(m_header->client);
        lbFecha->setText(day(m_header->date));
        lbVence->setText(day(m_header->expiry));
        lbUID->setText(m_header->uid);
        FIDCliente = m_header->idClient;
    }
    // Without a header or with an empty UID the document counts as not invoiced: the stamp button
    // and both cancellation columns are hidden.
    const bool invoiced = m_header && !m_header->uid.isEmpty();
    cmdTimbrar->setVisible(invoiced);
    tvPagos->setColumnHidden(int(Column::ClaveCancel), !invoiced);
    tvPagos->setColumnHidden(int(Column::MsgCancel), !invoiced);
    // Depends on the returns loaded above; with no rows the tab is hidden and only the payments
    // remain.
    pcMain->setTabVisible(pcMain->indexOf(tsDevoluciones), m_returns->rowCount() > 0);
    reload();
}

// Reads the payments again and puts the selection back on idPago. If the query fails, the rows
// already on screen stay, with their selection.
void Tfrmconsultabonos::reload(int idPago)
{
    try {
        m_payments->load(pay::documentPayments(dmData->dbQXV2(), FID));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("Tfrmconsultabonos::reload")), mtError);
        return;
    }
    // Starts at the first row, or -1 for an empty list, and moves only if idPago is found. With
    // payments 7, 8 and 9, asking for 8 selects index 1, while asking for 12 selects index 0.
    int at = m_payments->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_payments->rowCount(); ++i)
        if (m_payments->row(i).ID_PAGO == idPago)
            at = i;
    if (at >= 0)
        tvPagos->setCurrentIndex(m_payments->index(at, 0));
}

// Returns null when no row is selected. The pointer leads into the model's rows, so it must not be
// used after reload; handlers that go on afterwards copy the row or its id first.
const pay::PaymentRow *Tfrmconsultabonos::current() const
{
    const int r = currentRow(tvPagos);
    return r >= 0 && r < m_payments->rowCount() ? &m_payments->row(r) : nullptr;
}

void Tfrmconsultabonos::cmdAddClick()
{
    PaymentRequest r;
    r.idDoc = FID;
    r.stamped = m_header && m_header->bTimbrado == 1;
    if (openPayment && openPayment(r))
        reload();
}

// Undoes the stored payment, passing its complement id as well, and turns the result into a
// message. Callers must already know that a complement is cancelled, because nothing here checks
// it.
void Tfrmconsultabonos::reverse(const pay::PaymentRow &row)
{
    const int n = pay::reversePayments(*dmData, row.ID_PAGO, row.ID_COMPLEMENTO);
    // The named refusals are compared first, each with its own text. Any other negative result is
    // a failure, and its detail comes from the last script error.
    if (n == pay::ReversalGivenBack)
        return say(QString::fromUtf8(pay::GivenBackRefusal));
    if (n == pay::ReversalPaidLater)
        return say(QString::fromUtf8(pay::PaidLaterRefusal));
    if (n == pay::ReversalReturnedWhole)
        return say(QString::fromUtf8(pay::ReturnedWholeRefusal));
    if (n < 0)
        say(QStringLiteral("No se pudo cancelar el pago.\r\n") + dmData->lastScriptError(), mtError);
    // Another terminal cancelled it since the list was read: nothing was left to reverse.
    if (n == 0)
        say(qv::ChangedMeanwhileMessage, mtWarning);
    // The opener may have hidden both buttons for a document that was no longer pending. A
    // reversed payment can leave a balance again, so adding and substituting are offered.
    if (n > 0) {
        cmdRefresh->setVisible(true);
        cmdAdd->setVisible(true);
    }
}

void Tfrmconsultabonos::cmdCancelClick()
{
    const pay::PaymentRow *row = current();
    // Stays 0 when there is no selection or no complement, so the refusal check receives a defined
    // count in each case.
    int tickets = 0;
    if (row && row->ID_COMPLEMENTO > 0)
        tickets = qv::cfdi::no_ticketsEnComplemento(dmData->dbQXV2(), row->ID_COMPLEMENTO);
    // cancelRefusal must return a text for a null row, since the row is dereferenced further down
    // with no other check. The same holds for the status, substitute and stamp refusals in the
    // handlers below.
    if (const QString refusal = pay::cancelRefusal(row, tickets); !refusal.isEmpty())
        return say(refusal);
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    // Copied by value: dialogs run and the list is reloaded before the last use, and a pointer
    // into the model could be stale by then.
    const pay::PaymentRow chosen = *row;
    // A complement's payments are reversed only once the service says it is cancelled;
    // one still waiting for the receiver shows so until "Estatus" completes it.
    if (!chosen.hasComplement() || (cancelComplement && cancelComplement(chosen)))
        reverse(chosen);
    // Runs whether or not the cancellation went through, so a complement still waiting shows its
    // new state.
    reload(chosen.ID_PAGO);
}

void Tfrmconsultabonos::cmdEstatusClick()
{
    const pay::PaymentRow *row = current();
    if (const QString refusal = pay::statusRefusal(row); !refusal.isEmpty())
        return say(refusal);
    const pay::PaymentRow chosen = *row;
    // Completes a cancellation that was still waiting when it was requested: once complementStatus
    // returns true, the payments are reversed. A payment without a complement passes straight to
    // the reload.
    if (chosen.hasComplement() && complementStatus && complementStatus(chosen))
        reverse(chosen);
    reload(chosen.ID_PAGO);
}

void Tfrmconsultabonos::cmdRefreshClick()
{
    const pay::PaymentRow *row = current();
    if (const QString refusal = pay::substituteRefusal(row); !refusal.isEmpty())
        return say(refusal);
    // Opens the payment window to replace the selected payment. tag 1 sets this request apart from
    // the one cmdAddClick builds, and the previous complement, UUID and instalment number tell the
    // window what is being replaced.
    PaymentRequest r;
    r.idDoc = row->ID_DOC;
    r.tag = 1;
    r.idComplementoPrevio = row->ID_COMPLEMENTO;
    // A payment without complement replaces none: no UUID is related.
    r.uuidPrevio = row->hasComplement() ? row->UID : QString();
    r.noLetraPrevio = row->NO_LETRA;
    // Derived from the UUID and not from the header: a payment with no complement, or with a blank
    // UUID, is not opened as stamped.
    r.stamped = !r.uuidPrevio.trimmed().isEmpty();
    if (openPayment && openPayment(r))
        reload();
}

void Tfrmconsultabonos::cmdTimbrarClick()
{
    const pay::PaymentRow *row = current();
    if (const QString refusal = pay::stampRefusal(row); !refusal.isEmpty())
        return say(refusal);
    // Kept as a number because reload replaces the rows that the pointer leads to, and the id is
    // needed to select the payment again.
    const int id = row->ID_PAGO;
    FTotal = m_header ? dmData->roundMoney(m_header->total) : Currency();
    // The certificate is loaded before anything is sent, so a certificate that can't be read stops
    // the operation with the payment unchanged.
    qv::cfdi::CertificadoEmpresa cert;
    if (!qv::cfdi::cargarCertificado(*dmData, cert))
        return say(QStringLiteral("No se pudo generar la información del certificado."));
    const qv::cfdi::PagoTimbrado t = pay::stampStoredPayment(*dmData, id, cert);
    // Called whatever the outcome, as is the reload; only the printing depends on a complement id
    // having been stored.
    dmData->ClearTempParts();
    reload(id);
    if (t.idComplemento > 0)
        qv::cfdi::billPrint(t.files.value(QStringLiteral("rutaPDF")));
}

void Tfrmconsultabonos::cmdPrintClick()
{
    const pay::PaymentRow *row = current();
    if (!row)
        return say(QStringLiteral("No hay documentos en la vista actual. Por favor intente con otro \r\ncriterio de "
                                  "búsqueda."),
                   mtError);
    // Both conditions are needed to print the stored PDF. A payment with B_FACTURADO 1 but no
    // complement goes to the local receipt, as does one that was not invoiced.
    if (row->B_FACTURADO == 1 && row->hasComplement())
        qv::cfdi::billPrint(row->RUTA_PDF);
    else
        dmDatalocal->printPagos(row->ID_PAGO, 1010);
}

// ---- TfrmlistBillComplementos -------------------------------------------------------------

TfrmlistBillComplementos::TfrmlistBillComplementos(QWidget *parent) : QDialog(parent)
{
    // Starts with pending documents only and with the date range switched off; the list itself is
    // filled on the first show.
    setObjectName(QStringLiteral("frmlistBillComplementos"));
    setWindowTitle(QStringLiteral("Lista de facturas para complemento"));
    auto *root = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    chPendientes = named(new QCheckBox(QStringLiteral(" Pendientes  ")), "chPendientes");
    chPendientes->setChecked(true);
    chDel = named(new QCheckBox(QStringLiteral(" Del  ")), "chDel");
    dtDate1 = pay::ui::dateBox("dtDate1");
    dtDate2 = pay::ui::dateBox("dtDate2");
    dtDate1->setEnabled(false);
    dtDate2->setEnabled(false);
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar"));
    filter->addWidget(chPendientes);
    filter->addWidget(chDel);
    filter->addWidget(dtDate1);
    filter->addWidget(new QLabel(QStringLiteral("al")));
    filter->addWidget(dtDate2);
    filter->addWidget(cmdFiltrar);
    filter->addStretch();
    root->addLayout(filter);

    using BD = pay::BillDocument;
    // Builds a column reader from a pointer to a Currency member, so the five money columns share
    // one format. Returning QVariant explicitly gives the inner function the cell type.
    const auto money = [](Currency BD::*m) {
        return [m](const BD &r) { return QVariant(qv::formatMaskMoney(r.*m)); };
    };
    // As in the history window, the order must match the Column enum, because the Uid and TipoXml
    // columns are hidden by their number.
    m_model = new qv::ui::RowTableModel<BD, Column>(
        {{{QStringLiteral("Identificador"), [](const BD &r) { return r.id; }, Right},
          {QStringLiteral("UID"), [](const BD &r) { return r.uid; }},
          {QStringLiteral("Folio"), [](const BD &r) { return r.folio; }},
          {QStringLiteral("RFC"), [](const BD &r) { return r.rfc; }},
          {QStringLiteral("Cliente"), [](const BD &r) { return r.client; }},
          {QStringLiteral("Emisión"), [](const BD &r) { return day(r.date); }},
          {QStringLiteral("Hora"), [](const BD &r) { return r.time.toString(QStringLiteral("HH:mm:ss")); }},
          {QStringLiteral("F. Pago"), [](const BD &r) { return day(r.payDate); }},
          {QStringLiteral("Subtotal"), money(&BD::sub), Right},
          {QStringLiteral("IVA"), money(&BD::tax), Right},
          {QStringLiteral("Total"), money(&BD::total), Right},
          {QStringLiteral("Pagado"), money(&BD::paid), Right},
          {QStringLiteral("Saldo"), money(&BD::saldo), Right},
          {QStringLiteral("Usuario"), [](const BD &r) { return r.user; }},
          {QStringLiteral("Correo"), [](const BD &r) { return r.email; }},
          {QStringLiteral("Tipo XML"), [](const BD &r) { return r.tipoXml; }}}},
        this);
    tvDocs = grid("tvDocs", m_model);
    root->addWidget(tvDocs, 1);
    auto *buttons = new QHBoxLayout;
    cmdAddPago = button("cmdAddPago", QStringLiteral("Agregar pago"));
    cmdConsultar = button("cmdConsultar", QStringLiteral("Consultar"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    buttons->addWidget(cmdAddPago);
    buttons->addWidget(cmdConsultar);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    root->addLayout(buttons);

    openPayment = [this](int idDoc, bool stamped) {
        TfrmCredpayment w(this);
        w.FID = idDoc;
        w.FBTibrado = stamped;
        return w.exec() == QDialog::Accepted;
    };
    // Substituting and adding are offered only for a pending document. Both visibilities are set
    // before exec, and the history window's own showEvent does not override them.
    openHistory = [this](int idDoc, bool pending) {
        Tfrmconsultabonos w(this);
        w.FID = idDoc;
        w.cmdRefresh->setVisible(pending);
        w.cmdAdd->setVisible(pending);
        w.exec();
    };
    // The date boxes can be edited only while the range is switched on, though they hold a date in
    // either case.
    connect(chDel, &QCheckBox::toggled, this, [this](bool on) {
        dtDate1->setEnabled(on);
        dtDate2->setEnabled(on);
    });
    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmlistBillComplementos::cmdFiltrarClick);
    connect(cmdAddPago, &QPushButton::clicked, this, &TfrmlistBillComplementos::cmdAddPagoClick);
    connect(cmdConsultar, &QPushButton::clicked, this, &TfrmlistBillComplementos::cmdConsultarClick);
    // A double click does the same as the add button, acting on the current row.
    connect(tvDocs, &QTableView::doubleClicked, this, &TfrmlistBillComplementos::cmdAddPagoClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 600);
}

void TfrmlistBillComplementos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Without electronic invoicing the UID and XML type columns are hidden.
    tvDocs->setColumnHidden(int(Column::Uid), !dmData->FBElectronicBills);
    tvDocs->setColumnHidden(int(Column::TipoXml), !dmData->FBElectronicBills);
    // The dates are set before the first filter runs, so switching the range on without editing
    // them covers today alone.
    dtDate1->setDate(QDate::currentDate());
    dtDate2->setDate(QDate::currentDate());
    cmdFiltrarClick();
}

void TfrmlistBillComplementos::cmdFiltrarClick()
{
    // An invalid date ends the call without a message and leaves the list as it was, even when the
    // range is switched off.
    if (!dtDate1->date().isValid() || !dtDate2->date().isValid())
        return;
    // The query runs before load is called, so an error shows its message and keeps the rows
    // already on screen.
    try {
        m_model->load(pay::billDocuments(dmData->dbQXV2(), chPendientes->isChecked(), chDel->isChecked(),
                                         dtDate1->date(), dtDate2->date()));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmlistBillComplementos::cmdFiltrarClick")), mtError);
    }
}

// Null when nothing is selected. The pointer follows the same rule as in the history window: it
// must not be used after the list is filtered again.
const pay::BillDocument *TfrmlistBillComplementos::current() const
{
    const int r = currentRow(tvDocs);
    return r >= 0 && r < m_model->rowCount() ? &m_model->row(r) : nullptr;
}

// Does nothing when the id is absent, which can happen after a reload: a document just paid in
// full may no longer pass the pending filter.
void TfrmlistBillComplementos::selectDocument(int id)
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->row(i).id == id)
            tvDocs->setCurrentIndex(m_model->index(i, 0));
}

static const QString EmptyList = QStringLiteral("La vista actual no contiene documentos. Por favor aplique un criterio "
                                                "\r\ndistinto para filtrarlos e intente de nuevo. ");

void TfrmlistBillComplementos::cmdAddPagoClick()
{
    const pay::BillDocument *row = current();
    if (!row)
        return say(EmptyList);
    // Copied before the window opens, because filtering again replaces the rows and the document
    // must still be found afterwards. A cancelled payment window leaves list and selection
    // untouched.
    const int id = row->id;
    if (openPayment && openPayment(id, row->b_timbrado == 1)) {
        cmdFiltrarClick();
        selectDocument(id);
    }
}

void TfrmlistBillComplementos::cmdConsultarClick()
{
    const pay::BillDocument *row = current();
    if (!row)
        return say(EmptyList);
    // Only classes 0 and 1 have a payment history here; other rows can be listed but are refused
    // with a message.
    if (row->id_class != 0 && row->id_class != 1)
        return say(QStringLiteral("El registro seleccionado no es documento de venta."));
    const int id = row->id;
    // An id_status of 0 counts as pending and enables adding and substituting. Saving a payment
    // that settles the document sets it to 1, after which the history opens without those buttons.
    if (openHistory)
        openHistory(id, row->id_status == 0);
    // Filters again unconditionally, because the history window reports no result and payments may
    // have been added or cancelled in it.
    cmdFiltrarClick();
    selectDocument(id);
}
