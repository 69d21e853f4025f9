/*
 * Lets the user choose which instalments of one document to pay, then hands the total to the
 * payment window. The first show computes the pending instalments from the main plan and puts them
 * in the local scratch table; each choice, release or removed charge is written there, and reload
 * reads the table back into grid and totals. OK works from the rows in the grid and gives the
 * payment window a function that builds the plan's statements once the payment id is known. The
 * caller must set FIDDoc before showing the dialog.
 */
#include "accounts/payrun/frm_pagarCorrida.h"
#include "core/db/EngineError.h"

#include "accounts/payments/frm_credpayment.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "accounts/payrun/frm_savepagol.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"
#include "sales/checkout/InstalmentPlan.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace payrun = qv::acct::payrun;
namespace pay = qv::acct::pay;
using payrun::Instalment;

namespace {

const auto Right = Qt::AlignRight | Qt::AlignVCenter;

// The entries stand in the order of the Column enum that the model is typed on, so a column added
// or moved must change in both places.
TfrmPagarcorrida::Model::Columns columns()
{
    return {{{QStringLiteral("Letra"), [](const Instalment &i) { return i.plan.seq; }, Right},
             {QStringLiteral("Fecha de cobro"),
              [](const Instalment &i) { return i.plan.date.toString(QStringLiteral("dd/MM/yyyy")); }},
             {QStringLiteral("Monto"), [](const Instalment &i) { return qv::formatMaskMoney(i.plan.monto); }, Right},
             {QStringLiteral("Penalización"),
              [](const Instalment &i) { return qv::formatMaskMoney(i.plan.penalizacion); }, Right},
             {QStringLiteral("% Moratorio"), [](const Instalment &i) { return i.plan.percMoratorio; }, Right},
             {QStringLiteral("Recargo"), [](const Instalment &i) { return qv::formatMaskMoney(i.plan.recargo); }, Right},
             {QStringLiteral("Cobrar"), [](const Instalment &i) { return qv::formatMaskMoney(i.plan.totalCobrar); },
              Right, {}, [](const Instalment &i) { return i.selected; }},
             {QStringLiteral("Estatus"), [](const Instalment &i) {
                  // Any status other than 1 or 2 reads as pending.
                  return i.estatus == 1 ? QStringLiteral("PAGADO")
                                        : i.estatus == 2 ? QStringLiteral("CANCELADO") : QStringLiteral("PENDIENTE");
              }}}};
}

} // namespace

TfrmPagarcorrida::TfrmPagarcorrida(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPagarcorrida"));
    setWindowTitle(QStringLiteral("Pagar"));
    auto *root = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    cmdQuitarPenalizacion = button("cmdQuitarPenalizacion", QStringLiteral("Quitar penalización"));
    cmdQuitarRecargo = button("cmdQuitarRecargo", QStringLiteral("Quitar Recargo"));
    cmdImprimir = button("cmdImprimir", QStringLiteral("Imprimir corrida"));
    for (QPushButton *b : {cmdQuitarPenalizacion, cmdQuitarRecargo, cmdImprimir})
        tools->addWidget(b);
    tools->addStretch();
    root->addLayout(tools);
    m_model = new Model(columns(), this);
    tvCorrida = pay::ui::grid("tvCorrida", m_model);
    root->addWidget(tvCorrida, 1);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Total deuda :")));
    edTotalDeuda = named(new QLabel, "edTotalDeuda");
    totals->addWidget(edTotalDeuda);
    totals->addStretch();
    lbTotalPagar = named(new QLabel, "lbTotalPagar");
    lbTotalPagar->setMinimumWidth(240);
    lbTotalPagar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(lbTotalPagar);
    root->addLayout(totals);
    cmdOk = qv::ui::okCancelRow(this, root);
    // Found by object name, since okCancelRow returns only the OK button.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    // askAmount and takePayment are replaceable members; these defaults open the real windows. The
    // amount is written only when the window is accepted, so on false the caller must not use it.
    askAmount = [this](const Instalment &i, Currency &amount) {
        Tfrmsavepagol w(this);
        w.FID = i.id;
        w.FMontoL = i.plan.monto;
        w.FMontoR = i.plan.recargo;
        w.FMontoP = i.plan.penalizacion;
        w.FMontoCob = i.plan.totalCobrar;
        if (w.exec() != QDialog::Accepted)
            return false;
        amount = w.amount();
        return true;
    };
    // The window arrives already filled in by cmdOkClick; only its result matters here.
    takePayment = [](TfrmCredpayment &w) { return w.exec(); };
    connect(tvCorrida, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { toggleRow(i.row()); });
    connect(cmdQuitarPenalizacion, &QPushButton::clicked, this, &TfrmPagarcorrida::cmdQuitarPenalizacionClick);
    connect(cmdQuitarRecargo, &QPushButton::clicked, this, &TfrmPagarcorrida::cmdQuitarRecargoClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmPagarcorrida::cmdImprimirClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmPagarcorrida::cmdOkClick);
    resize(860, 520);
}

// Runs its loading once, because a second pass would rewrite the scratch table and lose the user's
// choices.
void TfrmPagarcorrida::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    try {
        // The settings come first because the late rules in pendingInstalments need the configured
        // penalty and rate.
        const qv::checkout::CreditSettings settings = qv::checkout::creditSettings();
        FPercMoratorio = settings.lateRate;
        Flimiteadeudos = settings.overdueLimit;
        payrun::writeScratch(*dmData,
                             payrun::pendingInstalments(dmData->dbQXV2(), FIDDoc, QDate::currentDate(), settings));
    } catch (const std::exception &ex) {
        pay::ui::say(qv::shownText(QString::fromUtf8(ex.what()), QStringLiteral("TfrmPagarcorrida::showEvent")),
                     mtError);
    }
    reload(0);
}

// Grid and both totals are taken from one read of the scratch table, so they agree with each
// other. Call it after every scratch edit, since the edits do not touch the model.
void TfrmPagarcorrida::reload(int row)
{
    std::vector<Instalment> rows;
    try {
        rows = payrun::scratchInstalments(dmData->dbLocal());
    } catch (const std::exception &) {
    }
    edTotalDeuda->setText(qv::formatMaskMoney(payrun::totalDebt(rows)));
    lbTotalPagar->setText(QStringLiteral("Total a pagar : ") + qv::formatMaskMoney(payrun::totalToPay(rows)));
    // The rows are moved into the model, so the totals above have to be computed before this line.
    m_model->load(std::move(rows));
    // An empty plan, or a row number past the end, leaves the selection alone.
    if (row >= 0 && row < m_model->rowCount())
        tvCorrida->selectRow(row);
}

// A chosen row is released; any other row asks for an amount and is then chosen. Rows outside the
// model are ignored.
void TfrmPagarcorrida::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because reload replaces the model's rows.
    const Instalment i = m_model->row(row);
    if (i.selected) {
        payrun::release(*dmData, i);
    } else {
        Currency amount;
        // A cancelled amount window, or an askAmount left empty, changes nothing in the scratch
        // table.
        if (!askAmount || !askAmount(i, amount))
            return;
        payrun::choose(*dmData, i, amount);
    }
    // Reading back shows what was really stored, which can differ from what was typed: a row owing
    // 110 and chosen with 150 collects 110.
    reload(row);
}

// Shared by both "Quitar" buttons and does nothing without a current row. Only the scratch table
// is edited here, so the main plan is untouched until a payment is taken.
void TfrmPagarcorrida::removeCharge(bool penalty)
{
    const int row = pay::ui::currentRow(tvCorrida);
    if (row < 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de realizar la operación?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    const Instalment i = m_model->row(row);
    if (penalty)
        payrun::removePenalty(*dmData, i);
    else
        payrun::removeSurcharge(*dmData, i);
    reload(row);
}

void TfrmPagarcorrida::cmdQuitarPenalizacionClick() { removeCharge(true); }

void TfrmPagarcorrida::cmdQuitarRecargoClick() { removeCharge(false); }

void TfrmPagarcorrida::cmdImprimirClick() { qv::checkout::print_corrida(FIDDoc); }

void TfrmPagarcorrida::cmdOkClick()
{
    // One copy of the rows feeds the totals, the balance and the statements, so all of them
    // describe the same choices.
    const std::vector<Instalment> rows = m_model->rows();
    const Currency toPay = payrun::totalToPay(rows);
    // Chosen rows whose amounts add up to zero are refused just like no choice at all.
    if (std::none_of(rows.begin(), rows.end(), [](const Instalment &i) { return i.selected; }) || toPay <= Currency()) {
        pay::ui::say(QStringLiteral("No ha seleccionado pagos."));
        return;
    }
    TfrmCredpayment w(this);
    w.FID = FIDDoc;
    w.Tag = 0;
    // The stamped flag is passed on only when there is also a non-blank FstrUiid.
    w.FBTibrado = FBTibrado && !FstrUiid.trimmed().isEmpty();
    w.FAmountCorrida = payrun::totalDebt(rows);
    w.FbEnganche = true;
    // What is collected and what the balance loses can differ: an instalment of 100 with a penalty
    // of 10, chosen for 110, gives 110 here and 100 in FBalanceTake.
    w.FAmountEnganche = toPay;
    // The document's balance loses only the instalments' own amounts, never more than it owes.
    w.FBalanceTake = payrun::balancePaid(rows);
    // The rows are captured by value, so the statements are built from the instalments as the user
    // saw them, and those loaded values are what guards each update.
    w.FExtraStatements = [rows](int paymentId) { return payrun::planStatements(rows, paymentId); };
    // Without an accepted payment this dialog stays open, with the choices still in the grid and
    // in the scratch table.
    if (takePayment(w) != QDialog::Accepted)
        return;
    accept();
}
