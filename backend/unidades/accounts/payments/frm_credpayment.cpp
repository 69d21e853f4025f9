/*
 * Runs the dialog that takes one payment on a credit sale: it loads the document and the payment
 * methods, keeps amount, balance and taxes in step while the user edits, and hands the result to
 * the pay functions to be stored. The caller fills the public fields first, because loading
 * happens at the first show and not in the constructor. From then on FSaldo is the balance every
 * step works from, while amount() decides what is being paid. Picked product lines travel through
 * the shared memDetalles table, which is emptied on loading and again after a successful save.
 * Accepting checks the input, saves, delivers the payment and only then closes the window.
 */
#include "accounts/payments/frm_credpayment.h"

#include "core/db/EngineError.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/selection/Selection.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "ssl/CertificadoEmpresa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pay = qv::acct::pay;
using pay::ui::say;

namespace {

// The label comes back without a parent, so the caller has to put it in a layout that ends up in
// the dialog. The bold flag is set on a copy of the font, which has no effect until setFont hands
// it back.
QLabel *valueLabel(const char *name)
{
    auto *l = named(new QLabel, name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}


} // namespace

TfrmCredpayment::TfrmCredpayment(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCredpayment"));
    setWindowTitle(QStringLiteral("Pago a crédito"));
    auto *root = new QVBoxLayout(this);

    // This grid has no parent yet. Its labels become children of the dialog, and are freed with
    // it, once root takes the grid in addLayout below.
    auto *head = new QGridLayout;
    lbFolio = valueLabel("lbFolio");
    lbCliente = valueLabel("lbCliente");
    lbFecha = valueLabel("lbFecha");
    lbVence = valueLabel("lbVence");
    lbTotal = valueLabel("lbTotal");
    lbSaldo = valueLabel("lbSaldo");
    lbPendiente = valueLabel("lbPendiente");
    head->addWidget(new QLabel(QStringLiteral("Folio :")), 0, 0);
    head->addWidget(lbFolio, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Cliente :")), 0, 2);
    head->addWidget(lbCliente, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Fecha :")), 1, 0);
    head->addWidget(lbFecha, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Vence :")), 1, 2);
    head->addWidget(lbVence, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Total :")), 2, 0);
    head->addWidget(lbTotal, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Saldo :")), 2, 2);
    head->addWidget(lbSaldo, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Pendiente :")), 3, 2);
    head->addWidget(lbPendiente, 3, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    root->addLayout(head);

    pcMain = named(new QTabWidget, "pcMain");
    auto *tsPago = named(new QWidget, "tsPago");
    auto *form = new QFormLayout(tsPago);
    lucbFormaPago = named(new QComboBox, "lucbFormaPago");
    form->addRow(QStringLiteral("Forma de pago"), lucbFormaPago);
    edCuenta = named(new QLineEdit, "edCuenta");
    edCuenta->setMaxLength(250);
    form->addRow(QStringLiteral("No. cuenta"), edCuenta);
    edMonto = pay::ui::moneyBox("edMonto");
    chSaldar = named(new QCheckBox(QStringLiteral("Saldar")), "chSaldar");
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(edMonto, 1);
    amountRow->addWidget(chSaldar);
    form->addRow(QStringLiteral("Monto"), amountRow);
    cmdPayment = button("cmdPayment", QStringLiteral("Calcular apartir de producto."));
    form->addRow(QString(), cmdPayment);
    dtFecha = pay::ui::dateBox("dtFecha");
    tmHora = pay::ui::timeBox("tmHora");
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Hora"), tmHora);
    pcMain->addTab(tsPago, QStringLiteral("Pago"));

    tsFacturacion = named(new QWidget, "tsFacturacion");
    auto *bill = new QFormLayout(tsFacturacion);
    chFacturar = named(new QCheckBox(QStringLiteral("Facturar abono")), "chFacturar");
    bill->addRow(chFacturar);
    lbUUID = named(new QLabel(QStringLiteral("Sustituir UUID")), "lbUUID");
    edUUID = named(new QLineEdit, "edUUID");
    edUUID->setReadOnly(true);
    bill->addRow(lbUUID, edUUID);
    edRfcOrdenante = named(new QLineEdit, "edRfcOrdenante");
    edCuentaOrdenante = named(new QLineEdit, "edCuentaOrdenante");
    edRfcBeneficiario = named(new QLineEdit, "edRfcBeneficiario");
    edCuentaBeneficiario = named(new QLineEdit, "edCuentaBeneficiario");
    bill->addRow(QStringLiteral("RFC banco ordenante"), edRfcOrdenante);
    bill->addRow(QStringLiteral("Cuenta ordenante"), edCuentaOrdenante);
    bill->addRow(QStringLiteral("RFC banco beneficiario"), edRfcBeneficiario);
    bill->addRow(QStringLiteral("Cuenta beneficiario"), edCuentaBeneficiario);
    pcMain->addTab(tsFacturacion, QStringLiteral("Facturación electrónica"));

    tsImpuestos = named(new QWidget, "tsImpuestos");
    auto *taxes = new QVBoxLayout(tsImpuestos);
    tvImpuestos = named(new QTableView, "tvImpuestos");
    m_taxes = new pay::ui::TaxModel(pay::ui::taxColumns(), this);
    tvImpuestos->setModel(m_taxes);
    tvImpuestos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvImpuestos->horizontalHeader()->setStretchLastSection(true);
    taxes->addWidget(tvImpuestos);
    pcMain->addTab(tsImpuestos, QStringLiteral("Impuestos"));
    root->addWidget(pcMain, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Aceptar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // Default line picker, kept in a std::function so that a caller can replace it. On anything
    // but Accepted it returns false and leaves total untouched; the dialog lives only for the
    // length of the call.
    selectLines = [this](int document, Currency balance, Currency &total) {
        TfrmSelectdetailDocs w(this);
        w.FID = document;
        w.FTotalSaldo = balance.toDouble();
        if (w.exec() != QDialog::Accepted)
            return false;
        total = qv::selection::chosenTotal(w.lines);
        return true;
    };
    // The signals are connected once all widgets exist, since the slots use several of them.
    // chSaldar is bound to clicked, which setChecked does not emit, so code that ticks it must
    // call chSaldarClick itself when it wants the effect. edMonto is bound to valueChanged, which
    // setValue does emit whenever the value really changes.
    connect(cmdOk, &QPushButton::clicked, this, &TfrmCredpayment::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmCredpayment::cmdCancelClick);
    connect(cmdPayment, &QPushButton::clicked, this, &TfrmCredpayment::cmdPaymentClick);
    connect(chSaldar, &QCheckBox::clicked, this, &TfrmCredpayment::chSaldarClick);
    connect(edMonto, &QDoubleSpinBox::valueChanged, this, &TfrmCredpayment::edMontoChange);
    connect(lucbFormaPago, &QComboBox::currentIndexChanged, this, &TfrmCredpayment::lucbFormaPagoChange);
    resize(640, 520);
}

TfrmCredpayment::~TfrmCredpayment() = default;

// With no item selected the combo's data is an invalid QVariant, which toInt turns into 0, so an
// empty list reads the same as tender 0.
int TfrmCredpayment::tender() const { return lucbFormaPago->currentData().toInt(); }

// A fixed amount (a pay run's total, a plan's down payment) is taken as given:
// the box shows it only to the cent.
Currency TfrmCredpayment::amount() const
{
    return FbEnganche ? FAmountEnganche : Currency::fromDouble(edMonto->value());
}

// Loads everything at the first show only; a later show event returns early and keeps what the
// user has typed. The order matters: document figures first, then the overrides from the caller's
// fields, then a single refresh of labels and taxes.
void TfrmCredpayment::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // While this is set edMontoChange does nothing, so the setValue calls below do not recompute
    // labels and taxes from half-loaded figures.
    FBShow = true;
    if (FBAbonoOnline)
        setWindowTitle(windowTitle() + QStringLiteral(" [El abono se realizó usando la nube]"));
    // If the document read throws, m_doc stays empty: the window still opens, but refreshTaxes
    // skips its work and cmdOkClick stores nothing.
    try {
        m_tenders = pay::creditTenders(dmData->dbQXV2());
        m_doc = pay::readCreditDocument(dmData->dbQXV2(), FID);
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmCredpayment::showEvent")), mtError, mbOK);
    }
    pay::ui::fillTenders(lucbFormaPago, m_tenders);
    // Preselects tender 0. When findData does not find it the result is -1, which max turns into
    // the first row.
    lucbFormaPago->setCurrentIndex(std::max(0, lucbFormaPago->findData(0)));
    pcMain->setTabVisible(pcMain->indexOf(tsFacturacion), dmData->FBElectronicBills && FBTibrado);
    lbUUID->setVisible(Tag == 1);
    edUUID->setVisible(Tag == 1);
    if (Tag == 1) {
        edUUID->setText(FSTRUUIDPrevio);
        if (!FSTRUUIDPrevio.trimmed().isEmpty())
            chFacturar->setChecked(true);
    }
    if (m_doc) {
        lbFolio->setText(m_doc->docNo);
        lbCliente->setText(m_doc->clientName);
        lbFecha->setText(m_doc->docDate.toString(QStringLiteral("dd/MM/yyyy")));
        lbVence->setText(m_doc->docExpired.toString(QStringLiteral("dd/MM/yyyy")));
        // The balance is rounded from the exact difference, not from the two rounded figures, so
        // it can differ slightly from FTotal minus FPaymente. If rounding is to cents, 10.006 and
        // 5.004 give 10.01 and 5.00, yet a balance of 5.00 and not 5.01.
        FTotal = dmData->roundMoney(m_doc->total);
        FPaymente = dmData->roundMoney(m_doc->payment);
        FSaldo = dmData->roundMoney(m_doc->total - m_doc->payment);
        FIDCliente = m_doc->idClient;
        FIDRelationBill = m_doc->idBill;
        FTipoCliente = m_doc->bTipo;
        FCuenta = m_doc->noCuenta;
        FDTDate = m_doc->fechaMain;
        FTipoXML = m_doc->bTipoXml;
    }
    lbTotal->setText(qv::formatMaskMoney(FTotal));
    edMonto->setValue(FTotal.toDouble());
    // Both stores are shared through the data modules. Rows left in memDetalles by an earlier
    // window would otherwise be sent as lines paid with this payment.
    dmData->ClearTempParts();
    dmDatalocal->clearmemDetalles();
    // Comes after the replacement case above, so a nonzero FTipoXML unticks the box even when a
    // previous UUID had ticked it.
    if (FTipoXML != 0)
        chFacturar->setChecked(false);
    FPendiente = Currency();
    // Must run before chSaldarClick below, which copies FSaldo into the amount box. With a total
    // of 1000, 400 paid and a run of 650, the balance becomes 650 instead of 600 and the box shows
    // 650.
    if (FAmountCorrida > Currency())
        FSaldo = FAmountCorrida;
    if (FbEnganche) {
        chSaldar->setChecked(false);
        chSaldar->setEnabled(false);
        edMonto->setValue(FAmountEnganche.toDouble());
        edMonto->setEnabled(false);
    } else {
        chSaldar->setChecked(true);
        chSaldarClick();
    }
    // Runs after the branch above, so the cloud's amount replaces whatever that put in the box. A
    // read-only box still accepts setValue; the flag only stops the user's typing.
    if (FBAbonoOnline) {
        chSaldar->setChecked(FTotal.toDouble() <= FCAbonoOnline);
        edMonto->setReadOnly(chSaldar->isChecked());
        edMonto->setValue(FCAbonoOnline);
    }
    FBShow = false;
    // Filling the combo may already have triggered this slot, but before FCuenta was loaded.
    // Calling it again puts the client's account in the box.
    lucbFormaPagoChange();
    dtFecha->setDate(QDate::currentDate());
    tmHora->setTime(QTime::currentTime());
    refreshLabels();
    refreshTaxes();
}

// Goes through amount() and not the box, so a fixed down payment is subtracted at its exact value.
void TfrmCredpayment::refreshLabels()
{
    FPendiente = pay::pendingAfter(FSaldo, amount());
    lbSaldo->setText(qv::formatMaskMoney(FSaldo));
    lbPendiente->setText(qv::formatMaskMoney(FPendiente));
}

// The taxes for the amount being paid are worked out into the local database and then read back
// into the grid. A document whose total is not above zero skips the calculation and just shows
// what is staged. Any standard exception empties the grid, so a tax failure does not stop the user
// from going on.
void TfrmCredpayment::refreshTaxes()
{
    if (!m_doc)
        return;
    try {
        if (m_doc->total > Currency())
            qv::cfdi::refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), FID, amount(), m_doc->total, 0);
        m_taxes->load(pay::stagedTaxes(dmData->dbLocal(), 0));
    } catch (const std::exception &) {
        m_taxes->load({});
    }
}

void TfrmCredpayment::edMontoChange()
{
    if (FBShow)
        return;
    refreshLabels();
    refreshTaxes();
}

// Ticking copies the balance into the box, and the resulting valueChanged refreshes labels and
// taxes. Unticking keeps the amount and only unlocks the box.
void TfrmCredpayment::chSaldarClick()
{
    if (chSaldar->isChecked())
        edMonto->setValue(FSaldo.toDouble());
    edMonto->setReadOnly(chSaldar->isChecked());
}

// Each change of tender resets the account box to the document's FCuenta or to empty, dropping
// anything typed there. The four complement fields are cleared only for tender 0; between other
// tenders they keep their text.
void TfrmCredpayment::lucbFormaPagoChange()
{
    const int t = tender();
    edCuenta->setEnabled(pay::accountBoxEnabled(t));
    edCuenta->setText(pay::accountBoxEnabled(t) ? FCuenta : QString());
    for (QLineEdit *e : {edRfcOrdenante, edCuentaOrdenante, edRfcBeneficiario, edCuentaBeneficiario}) {
        e->setEnabled(pay::complementAccountsEnabled(t));
        if (t == 0)
            e->clear();
    }
}

// Takes the amount from chosen product lines. The box is unlocked and zeroed first, so cancelling
// the picker leaves 0 and an editable amount.
void TfrmCredpayment::cmdPaymentClick()
{
    chSaldar->setChecked(false);
    chSaldar->setEnabled(true);
    edMonto->setReadOnly(false);
    edMonto->setValue(0);
    Currency total;
    if (!selectLines || !selectLines(FID, FSaldo, total))
        return;
    edMonto->setValue(total.toDouble());
    // The amount now has to match the lines picked, so both box and tick are locked; pressing the
    // button again unlocks them. With a balance of 600, lines worth 600 tick chSaldar and lines
    // worth 250 leave it clear.
    edMonto->setReadOnly(true);
    chSaldar->setChecked(total == FSaldo);
    chSaldar->setEnabled(false);
}

void TfrmCredpayment::cmdCancelClick()
{
    dmData->ClearTempParts();
    reject();
}

// Each early return leaves the window open with the input in place, so the user can correct it and
// press again. Nothing is stored before saveCreditPayment.
void TfrmCredpayment::cmdOkClick()
{
    if (!m_doc || !qv::ui::numbersAccepted(this))
        return;
    dmData->ClearTempParts();
    pay::CreditPaymentCheck check;
    check.online = FBAbonoOnline;
    check.onlineAmount = Currency::fromDouble(FCAbonoOnline);
    check.date = dtFecha->date();
    check.start = FDTDate;
    check.amount = amount();
    check.saldo = FSaldo;
    if (const QString refusal = pay::creditPaymentRefusal(check); !refusal.isEmpty()) {
        say(refusal);
        edMonto->setFocus();
        return;
    }
    // The tab's visibility was settled in showEvent, so the question appears only where invoicing
    // is on offer.
    const bool billing = pcMain->isTabVisible(pcMain->indexOf(tsFacturacion));
    if (billing && !chFacturar->isChecked() &&
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado facturar abono ¿Esta seguro de continuar?"),
                                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;

    pay::CreditPaymentInput in;
    in.doc = *m_doc;
    in.saldo = FSaldo;
    in.amount = check.amount;
    in.tender = tender();
    in.tenderKey = pay::tenderKey(m_tenders, in.tender);
    in.date = dtFecha->date();
    in.time = tmHora->time();
    in.cuenta = edCuenta->text();
    in.facturar = chFacturar->isChecked();
    in.replaces = Tag == 1;
    in.idComplementoPrevio = FIDComplementoPrevio;
    in.uuidPrevio = in.replaces ? edUUID->text().trimmed() : QString();
    in.noLetraPrevio = FNoLetraPrevio;
    in.cuentas = {edRfcOrdenante->text(), edCuentaOrdenante->text(), edRfcBeneficiario->text(),
                  edCuentaBeneficiario->text()};
    in.extra = FExtraStatements;
    in.onlinePayment = FOnlinePayment;
    in.balanceTake = FBalanceTake;
    const qv::MemoryTable &lines = dmDatalocal->memDetalles;
    // The columns are looked up first because the table may not have them when no lines were
    // picked; linesPaid then stays empty.
    const int partCol = lines.fieldIndex(QStringLiteral("id_parts"));
    const int qtyCol = lines.fieldIndex(QStringLiteral("qty_x_pagar"));
    if (partCol >= 0 && qtyCol >= 0)
        for (int r = 0; r < lines.rowCount(); ++r)
            in.linesPaid.push_back({lines.value(r, QStringLiteral("id_parts")).toInt(),
                                    lines.value(r, QStringLiteral("qty_x_pagar")).toDouble()});

    // A certificate that does not load still stores the payment, without complement.
    qv::cfdi::CertificadoEmpresa cert;
    // in.cert points at the local cert, so it is valid only until this method returns and must not
    // be kept beyond the save.
    if (in.facturar && qv::cfdi::cargarCertificado(*dmData, cert))
        in.cert = &cert;
    // Disabled during the save so that a second click cannot start another one, and enabled again
    // before the result is examined so that a failed save can be retried.
    cmdOk->setEnabled(false);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
    cmdOk->setEnabled(true);
    // An empty error closes nothing and shows nothing. memDetalles is not cleared on this path, so
    // the picked lines are still there for another try.
    if (!r.saved()) {
        if (!r.error.isEmpty())
            say(qv::shownText(r.error, QStringLiteral("Guardar pago")));
        return;
    }
    // Relies on saved() meaning at least one payment id. It is set before accept() because the
    // caller reads it once exec() returns.
    FIDCredito = r.paymentIds.front();
    pay::deliverPayment(*dmData, FID, FIDCliente, r);
    dmDatalocal->clearmemDetalles();
    dmData->ClearTempParts();
    accept();
}
