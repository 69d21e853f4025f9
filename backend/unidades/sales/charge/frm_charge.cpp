/*
 * Runs the charge window: it turns six amount boxes and a tip into the fields the caller reads
 * after acceptance. Showing the dialog resets it and proposes the total in the box chosen by
 * FTIPO; from then on each edit goes through Recalculate, which fills the fields with the amounts
 * as typed and shows the change. Finish has settleCharge judge the same amounts and then replaces
 * the cash fields with the settled ones. FBFinish marks that point and keeps later recalculations
 * from undoing it. The caller's settings must be in place before the dialog is shown.
 */
#include "sales/charge/frm_charge.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "sales/charge/frm_sale_widgets.h"
#include "sales/tip/frm_editopropina.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::Currency;
using namespace qv::sales;

namespace {
constexpr const char *kEditNames[TenderCount] = {"edEfectivo", "edTarjetaC", "edTarjetaD",
                                                 "edCheque",   "edVales",    "edTransferencia"};
constexpr const char *kEditCaptions[TenderCount] = {"Efectivo", "Tarjeta de crédito", "Tarjeta de débito",
                                                    "Cheque",   "Vales",              "Transferencia"};

QLabel *moneyLabel(const char *name)
{
    auto *l = qv::ui::named(new QLabel(QStringLiteral("$0.0")), name);
    QFont f = l->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TfrmCharge::TfrmCharge(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCharge"));
    setWindowTitle(QStringLiteral("Pantalla de Cobro"));
    setWindowFlag(Qt::FramelessWindowHint);
    // The default editor works on its own copy and writes the tip back only when accepted, so a
    // cancelled edit leaves the caller's tip as it was.
    editTip = [](QWidget *parent, qv::Currency saleTotal, qv::sales::ChargeTip &tip) {
        TfrmEditopropina dlg(parent);
        dlg.FTotalVenta = saleTotal;
        dlg.FIDPagPropina = tip.tender;
        dlg.FTotalPropina = tip.amount;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        tip = {dlg.FIDPagPropina, dlg.FTotalPropina};
        return true;
    };
    auto *l = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Cobrar"));
    QFont hf = caption->font();
    hf.setPointSize(hf.pointSize() * 2);
    caption->setFont(hf);
    head->addWidget(caption);
    head->addStretch();
    m_spnKey = qv::ui::button("spnKey", QStringLiteral("Teclado"));
    auto *close = qv::ui::button("cmdClose", QStringLiteral("X"));
    head->addWidget(m_spnKey);
    head->addWidget(close);
    l->addLayout(head);

    auto *grid = new QGridLayout;
    for (int t = 0; t < TenderCount; ++t) {
        m_edits[std::size_t(t)] = qv::ui::amountEdit(kEditNames[t]);
        // Captions and boxes take alternate rows, three tenders across: tender 4 has its caption
        // in row 2 and its box in row 3, both in column 1.
        const int row = (t / 3) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(kEditCaptions[t])), row, t % 3);
        grid->addWidget(m_edits[std::size_t(t)], row + 1, t % 3);
    }
    l->addLayout(grid);

    auto *totals = new QGridLayout;
    m_lblTotal = moneyLabel("lblTotal");
    m_lbPorPagar = moneyLabel("lbPorPagar");
    totals->addWidget(new QLabel(QStringLiteral("Total")), 0, 0);
    totals->addWidget(m_lblTotal, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("Cambio")), 1, 0);
    totals->addWidget(m_lbPorPagar, 1, 1);
    l->addLayout(totals);

    m_pnPropina = qv::ui::named(new QWidget, "pnPropina");
    auto *tipRow = new QHBoxLayout(m_pnPropina);
    m_tip = qv::ui::button("SpeedButton1", QStringLiteral("Propina"));
    m_lbPropina = qv::ui::named(new QLabel(QStringLiteral("$0.0")), "lbPropina");
    m_lbCuenta = qv::ui::named(new QLabel(QStringLiteral("$0.0")), "lbCuenta");
    tipRow->addWidget(m_tip);
    tipRow->addWidget(m_lbPropina);
    tipRow->addWidget(new QLabel(QStringLiteral(" Cuenta")));
    tipRow->addWidget(m_lbCuenta);
    tipRow->addStretch();
    l->addWidget(m_pnPropina);

    auto *buttons = new QHBoxLayout;
    auto *onlySave = qv::ui::button("cmdOnlysave", QStringLiteral("Solo guardar (F6)"));
    auto *charge = qv::ui::button("cmdCharge", QStringLiteral("Guardar y imprimir (F7)"));
    auto *cancel = qv::ui::button("cmdCancel", QStringLiteral("Cancelar (F8)"));
    buttons->addStretch();
    buttons->addWidget(onlySave);
    buttons->addWidget(charge);
    buttons->addWidget(cancel);
    l->addLayout(buttons);

    // Every change of text refreshes the change shown. Enter in any box presses the button that
    // saves and prints, not the one that only saves.
    for (QLineEdit *e : m_edits) {
        connect(e, &QLineEdit::textChanged, this, &TfrmCharge::Recalculate);
        connect(e, &QLineEdit::editingFinished, this, &TfrmCharge::Recalculate);
        connect(e, &QLineEdit::returnPressed, charge, &QPushButton::click);
    }
    connect(onlySave, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(charge, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cancel, &QPushButton::clicked, this, &TfrmCharge::reject);
    connect(close, &QPushButton::clicked, this, &TfrmCharge::reject);
    connect(m_tip, &QPushButton::clicked, this, &TfrmCharge::SpeedButton1Click);
    connect(m_spnKey, &QPushButton::clicked, this, [] { dmDatalocal->OpenKeyVirtual(); });
    qv::ui::bindKey(this, Qt::Key_F6, onlySave);
    qv::ui::bindKey(this, Qt::Key_F7, charge);
    qv::ui::bindKey(this, Qt::Key_F8, cancel);
}

// Prepares the window for a new charge each time it is shown. FTotal, FTIPO and bFactura are read
// here, so setting them later does not bring the proposed amount up to date. A tip set by the
// caller beforehand is zeroed.
void TfrmCharge::showEvent(QShowEvent *event)
{
    m_spnKey->setVisible(dmData->virtual_key_active());
    m_pnPropina->setVisible(dmData->print_prod_x_categoria());
    m_tip->setEnabled(bool(editTip));
    if (!editTip)
        m_tip->setToolTip(QStringLiteral("El editor de propinas no está disponible."));
    // While this is true ShowTotal writes the total into the box of FTIPO. It is cleared below so
    // that a later call, after a tip is edited, leaves the amounts the cashier typed alone.
    FBFirst = true;
    // Has to be cleared before the boxes are filled: their textChanged signals call Recalculate,
    // which does nothing while FBFinish is set.
    FBFinish = false;
    FTotalcuenta = FTotal;
    m_lblTotal->setText(QStringLiteral("$0.0"));
    for (QLineEdit *e : m_edits)
        qv::ui::setAmount(e, Currency());
    ShowTotal();
    Recalculate();
    FTipoProp = 0;
    FAmountProp = Currency();
    m_lbPropina->setText(qv::formatMoney(FAmountProp));
    m_lbCuenta->setText(qv::formatMoney(FTotalcuenta));
    FBFirst = false;
    QDialog::showEvent(event);
    if (FTIPO >= 0 && FTIPO < TenderCount) {
        // The proposed amount is selected: what the cashier types replaces it.
        m_edits[std::size_t(FTIPO)]->setFocus();
        m_edits[std::size_t(FTIPO)]->selectAll();
    }
}

Tenders TfrmCharge::typedTenders() const
{
    Tenders t;
    for (int i = 0; i < TenderCount; ++i)
        t.amount[std::size_t(i)] = qv::ui::amountOf(m_edits[std::size_t(i)]);
    return t;
}

void TfrmCharge::Recalculate()
{
    // After Finish, FEfectivo holds the cash applied to the sale. A box losing focus as the window
    // closes still emits editingFinished, and without this return the typed cash would overwrite
    // it: 50 instead of 30 when a card already paid 70 of 100.
    if (FBFinish)
        return;
    const Tenders t = typedTenders();
    FEfectivo = t.amount[TenderCash];
    FTarjetaC = t.amount[TenderCreditCard];
    FTarjetaD = t.amount[TenderDebitCard];
    FCheque = t.amount[TenderCheque];
    FVales = t.amount[TenderVouchers];
    FTranferencia = t.amount[TenderTransfer];
    FSumNotEfectivo = t.nonCash();
    FTotalPayment = t.total();
    FChange = chargeChange(t, FTotal, {FTipoProp, FAmountProp});
    m_lbPorPagar->setText(qv::formatMoney(FChange));
}

void TfrmCharge::ShowTotal()
{
    m_lblTotal->setText(qv::formatMoney(FTotalcuenta + FAmountProp));
    const bool known = FTIPO >= 0 && FTIPO < TenderCount;
    if (FBFirst && known)
        qv::ui::setAmount(m_edits[std::size_t(FTIPO)], FTotal);
    // With bFactura only the box of FTIPO stays open for typing, so the payment keeps the one
    // tender chosen by the caller.
    if (bFactura) {
        for (int t = 0; t < TenderCount; ++t)
            m_edits[std::size_t(t)]->setEnabled(t == FTIPO);
    }
}

void TfrmCharge::Finish(bool print)
{
    if (FBFinish || !qv::ui::numbersAccepted(this))
        return;
    // Brings the fields that the settlement does not return, such as the card amounts and
    // FTotalPayment, in line with the boxes before they are handed back.
    Recalculate();
    const ChargeSettlement s = settleCharge(typedTenders(), FTotal, {FTipoProp, FAmountProp});
    if (!s.accepted) {
        TSpanishDialog::MessageDlg(s.message, mtError, mbOK);
        return;
    }
    // Set before the settled values are stored, so that no signal raised from here on can replace
    // them. It also makes a second press of a save button do nothing.
    FBFinish = true;
    FRecibed = s.recibed;
    FEfectivo = s.efectivo;
    FChange = s.change;
    FPrint = print;
    accept();
}

// Edits a copy of the tip and takes it over only when the editor reports that it was saved. The
// typed tenders stay: with 200 in cash for a sale of 150, a cash tip of 20 lowers the change from
// 50 to 30, while a card tip leaves it at 50.
void TfrmCharge::SpeedButton1Click()
{
    if (!editTip)
        return;
    ChargeTip tip{FTipoProp, FAmountProp};
    if (!editTip(this, FTotal, tip))
        return;
    FTipoProp = tip.tender;
    FAmountProp = tip.amount;
    m_lbPropina->setText(qv::formatMoney(FAmountProp));
    ShowTotal();
    Recalculate();
}

// Clears the tip so that a caller who reads it after a cancelled charge finds none. Escape ends
// here too, since QDialog passes it to reject.
void TfrmCharge::reject()
{
    FTipoProp = 0;
    FAmountProp = Currency();
    QDialog::reject();
}
