/*
 * Lets the user draw up the payment plan of a credit sale and confirm it. Showing the dialog reads
 * the credit settings and derives down payment, balance and instalment from the total; edits to
 * the factor or the number of payments then recompute them. The preview button builds the rows,
 * writes them to the scratch table and loads the grid from that table, and saving is refused while
 * the grid is empty. The m_loading flag keeps values set by code from being handled as user edits.
 */
#include "sales/checkout/frm_corridapagos.h"

#include "core/db/EngineError.h"
#include "core/db/SqlScript.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::named;
namespace co = qv::checkout;

namespace {

// The grid gets amounts as already formatted text, not as numbers.
QVariant money(Currency c) { return qv::formatMaskMoney(c); }
using qv::ui::RightAligned;

} // namespace

// Builds the widgets first and connects the signals last, so no handler can run while a member it
// uses is still unset. The amounts are filled in later, by showEvent.
TfrmCorridapagos::TfrmCorridapagos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCorridapagos"));
    setWindowTitle(QStringLiteral("Corrida de pagos"));
    using R = co::PlanRow;
    // The columns stand in the same order as the header's Column enum, so a change to one needs
    // the same change to the other. A negative seq marks the down payment, which shows a word in
    // place of a number.
    m_model = new Model({{{QStringLiteral("Letra"),
                           [](const R &r) { return r.seq < 0 ? QVariant(QStringLiteral("ENGANCHE")) : QVariant(r.seq); }},
                          {QStringLiteral("Fecha de cobro"),
                           [](const R &r) { return QVariant(r.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
                          {QStringLiteral("Monto"), [](const R &r) { return money(r.monto); }, RightAligned},
                          {QStringLiteral("Penalización"), [](const R &r) { return money(r.penalizacion); }, RightAligned},
                          {QStringLiteral("% Moratorio"), [](const R &r) { return QVariant(r.percMoratorio); }, RightAligned},
                          {QStringLiteral("Recargo"), [](const R &r) { return money(r.recargo); }, RightAligned},
                          {QStringLiteral("Cobrar"), [](const R &r) { return money(r.totalCobrar); }, RightAligned}}},
                        this);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    gbEnganche = named(new QGroupBox(QStringLiteral("Datos de enganche")), "gbEnganche");
    auto *el = new QFormLayout(gbEnganche);
    el->addRow(QStringLiteral("Total "), edTotal = named(new QLabel, "edTotal"));
    el->addRow(QStringLiteral("Factor"), spnFactor = named(new QSpinBox, "spnFactor"));
    el->addRow(QStringLiteral("Enganche sugerido"), edEngancheSuge = named(new QLabel, "edEngancheSuge"));
    // Zero can be entered here and in the payments box, which is why the preview checks for it
    // before building a plan.
    spnFactor->setRange(0, 999);
    top->addWidget(gbEnganche);

    auto *pagos = named(new QGroupBox(QStringLiteral("Saldo y pagos parciales ")), "gbPagos");
    auto *pl = new QFormLayout(pagos);
    pl->addRow(QStringLiteral("Saldo"), edSaldo = named(new QLabel, "edSaldo"));
    auto *count = new QHBoxLayout;
    count->addWidget(spnPagos = named(new QSpinBox, "spnPagos"));
    count->addWidget(lbPeriodo = named(new QLabel, "lbPeriodo"), 1);
    spnPagos->setRange(0, 999);
    pl->addRow(QStringLiteral("# Pagos"), count);
    pl->addRow(QStringLiteral("Parcialidades"), edParcialidades = named(new QLabel, "edParcialidades"));
    auto *first = new QHBoxLayout;
    first->addWidget(dtInicio = named(new QDateEdit, "dtInicio"));
    dtInicio->setCalendarPopup(true);
    dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    first->addWidget(new QLabel(QStringLiteral("Días de pago")));
    first->addWidget(lbPago = named(new QLabel, "lbPago"), 1);
    pl->addRow(QStringLiteral("Primer pago"), first);
    top->addWidget(pagos, 1);
    root->addLayout(top);

    auto *preview = qv::ui::button("cmdPreview", QStringLiteral("Calendario"));
    auto *previewRow = new QHBoxLayout;
    previewRow->addStretch();
    previewRow->addWidget(preview);
    root->addLayout(previewRow);
    m_grid = qv::selection::ui::gridView(m_model, "tvCorrida");
    root->addWidget(m_grid, 1);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));

    connect(preview, &QPushButton::clicked, this, &TfrmCorridapagos::cmdPreviewClick);
    connect(ok, &QPushButton::clicked, this, &TfrmCorridapagos::cmdOkClick);
    connect(spnFactor, &QSpinBox::valueChanged, this, &TfrmCorridapagos::factorChanged);
    connect(spnPagos, &QSpinBox::valueChanged, this, &TfrmCorridapagos::pagosChanged);
    connect(dtInicio, &QDateEdit::dateChanged, this, &TfrmCorridapagos::inicioChanged);
    resize(760, 520);
}

// Resets the dialog for the sale being shown. FIDCliente, FIDDoc and FTotal must be set before
// this runs, because the amounts are derived from them here.
void TfrmCorridapagos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The setValue calls below emit valueChanged at once; with the flag set, the handlers leave
    // the amounts worked out here alone.
    m_loading = true;
    edTotal->setText(qv::formatMaskMoney(FTotal));
    try {
        const co::CreditSettings s = co::creditSettings();
        FIDPeriodo = s.period;
        FPercMoratorio = s.lateRate;
        Flimiteadeudos = s.overdueLimit;
        FMontopenal = s.penalty;
        lbPeriodo->setText(co::periodName(FIDPeriodo));
        // A sale without a document yet has FIDDoc 0 and skips the query.
        const bool stored = FIDDoc > 0 && co::hasStoredDownPayment(FIDDoc);
        const int factor = stored ? 1 : co::clientFactor(FIDCliente);
        // The enabled state also serves as a flag: factorChanged and the preview check ignore the
        // factor while the group is disabled.
        gbEnganche->setEnabled(!stored);
        spnFactor->setValue(factor);
        spnPagos->setValue(factor);
        if (stored) {
            // The down payment was taken already: the whole amount is financed.
            m_down = Currency();
            m_balance = FTotal;
            m_instalment = co::instalmentOf(m_balance, spnPagos->value()).value_or(Currency());
        } else if (const auto split = co::splitByFactor(FTotal, factor)) {
            // A total of 900 with factor 3 gives 300 down, a balance of 600 and instalments of
            // 200.
            m_down = split->downPayment;
            m_balance = split->balance;
            m_instalment = split->instalment;
        } else {
            // With a factor below 1 there is no split: nothing down, no instalment, and the whole
            // total as balance.
            m_down = m_instalment = Currency();
            m_balance = FTotal;
        }
        // Drops rows left by an earlier plan, so the scratch table starts as empty as the grid.
        co::clearScratchPlan();
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmCorridapagos::showEvent")), mtError,
                                   mbOK);
    }
    dtInicio->setDate(QDate::currentDate());
    m_loading = false;
    // Called by hand because the date change above was ignored while loading, and gives no signal
    // at all if the date was already today.
    inicioChanged();
    showAmounts();
    // The empty grid makes cmdOkClick refuse until a plan has been previewed in this showing.
    m_model->load({});
}

void TfrmCorridapagos::showAmounts()
{
    edEngancheSuge->setText(qv::formatMaskMoney(m_down));
    edSaldo->setText(qv::formatMaskMoney(m_balance));
    edParcialidades->setText(qv::formatMaskMoney(m_instalment));
}

// A new factor recomputes all three amounts and also resets the number of payments to the factor,
// replacing any number typed there.
void TfrmCorridapagos::factorChanged()
{
    if (m_loading || !gbEnganche->isEnabled())
        return;
    const int factor = spnFactor->value();
    const auto split = co::splitByFactor(FTotal, factor);
    m_down = split ? split->downPayment : Currency();
    m_balance = split ? split->balance : FTotal;
    m_instalment = split ? split->instalment : Currency();
    // Keeps pagosChanged from recomputing the instalment just taken from the split.
    m_loading = true;
    spnPagos->setValue(factor);
    m_loading = false;
    showAmounts();
}

// Changes only the instalment; down payment and balance stay. A balance of 600 over 4 payments
// gives 150, and a count below 1 gives zero.
void TfrmCorridapagos::pagosChanged()
{
    if (m_loading)
        return;
    m_instalment = co::instalmentOf(m_balance, spnPagos->value()).value_or(Currency());
    showAmounts();
}

void TfrmCorridapagos::inicioChanged()
{
    if (!m_loading)
        lbPago->setText(co::paymentDayText(FIDPeriodo, dtInicio->date()));
}

// Builds the plan from the amounts on screen and the settings read when the dialog was shown. A
// rejected input returns before the scratch table or the grid is touched.
void TfrmCorridapagos::cmdPreviewClick()
{
    // A factor or a number of payments below 1 leaves nothing to divide by.
    if (spnPagos->value() < 1 || (gbEnganche->isEnabled() && spnFactor->value() < 1)) {
        TSpanishDialog::MessageDlg(QStringLiteral("El factor y el número de pagos deben ser mayores a cero."), mtError,
                                   mbOK);
        return;
    }
    co::CreditSettings s;
    s.period = FIDPeriodo;
    s.lateRate = FPercMoratorio;
    s.overdueLimit = Flimiteadeudos;
    s.penalty = FMontopenal;
    // The current date decides which instalments count as overdue. With 300 down and 3 payments of
    // 200 the plan has four rows, the down payment first.
    const auto rows = co::buildPlan(m_down, m_instalment, spnPagos->value(), dtInicio->date(), QDate::currentDate(), s);
    co::writeScratchPlan(rows);
    try {
        // Loaded from the table rather than from rows, so the grid shows what the caller will
        // store after acceptance.
        m_model->load(co::scratchPlan());
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmCorridapagos::cmdPreviewClick")), mtError,
                                   mbOK);
    }
}

void TfrmCorridapagos::cmdOkClick()
{
    if (m_model->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(co::NoPlanMessage), mtError, mbOK);
        return;
    }
    // Any answer but yes leaves the dialog open with the plan intact.
    if (TSpanishDialog::MessageDlg(QStringLiteral("Se recomienda verificar la lista de pagos\n"
                                                  "¿Está seguro de guardar la lista generada?"),
                                   mtConfirmation, mbYes | mbNo)
        == mrYes)
        accept();
}
