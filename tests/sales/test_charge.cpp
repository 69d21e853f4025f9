// The charge rules: the change, the refusals of the finish, the cash applied to
// the sale, and the one-amount dialog's check.

#include "core/money/MoneyText.h"
#include "sales_money.h"
#include "sales/charge/Charge.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;
using qvtest::money;
using namespace qv::sales;

Tenders tenders(const char *cash, const char *credit = "0", const char *transfer = "0")
{
    Tenders t;
    t.amount[TenderCash] = money(cash);
    t.amount[TenderCreditCard] = money(credit);
    t.amount[TenderTransfer] = money(transfer);
    return t;
}

// Each row: a sale of 100 paid with cash, card and transfer, a tip; what the finish leaves.
TEST(ChargeRules, SettlesOrRefusesTheTenders)
{
    const QString notPaid = QStringLiteral("No se ha saldado por completo el total de la venta.");
    const QString overPaid = QStringLiteral("El monto pagado es mayor al total de la venta.");
    const QString tipNotCovered = QStringLiteral("La propina en efectivo no está cubierta por el monto pagado.");
    struct Case {
        const char *name;
        Tenders paid;
        ChargeTip tip;
        QString refusal;
        const char *recibed, *efectivo, *change;
    } cases[] = {
        {"cash with change", tenders("150"), {}, {}, "150", "100", "50"},
        {"card and cash", tenders("40", "60"), {}, {}, "40", "40", "0"},
        {"card, transfer and cash", tenders("50", "30", "30"), {}, {}, "50", "40", "10"},
        {"no cash", tenders("0", "100"), {}, {}, "0", "0", "0"},
        {"card above the sale", tenders("0", "120"), {}, overPaid},
        {"a cent short", tenders("99.99"), {}, notPaid},
        {"cash tip covered", tenders("110"), {TenderCash, money("10")}, {}, "110", "100", "0"},
        {"cash tip not covered", tenders("100"), {TenderCash, money("10")}, tipNotCovered},
        {"card tip on the card gives no change", tenders("0", "110"), {TenderCreditCard, money("10")}, {}, "0", "0",
         "0"},
        // the card pays the sale; every peso of cash is change and none pays the sale
        {"card pays all, cash is change", tenders("20", "110"), {TenderCreditCard, money("10")}, {}, "20", "0", "20"},
    };
    for (const Case &c : cases) {
        const ChargeSettlement s = settleCharge(c.paid, money("100"), c.tip);
        EXPECT_EQ(s.message, c.refusal) << c.name;
        EXPECT_EQ(s.accepted, c.refusal.isEmpty()) << c.name;
        if (!s.accepted)
            continue;
        EXPECT_EQ(s.recibed, money(c.recibed)) << c.name;
        EXPECT_EQ(s.efectivo, money(c.efectivo)) << c.name;
        EXPECT_EQ(s.change, money(c.change)) << c.name;
        EXPECT_GE(s.efectivo, Currency()) << c.name;
    }
}

// While something is still owed the change reads 0, never a negative amount.
TEST(ChargeRules, ChangeIsNeverNegative)
{
    EXPECT_EQ(chargeChange(tenders("30"), money("100"), {}), Currency());
    EXPECT_EQ(chargeChange(tenders("105"), money("100"), {TenderCash, money("10")}), Currency());
    EXPECT_EQ(chargeChange(tenders("115"), money("100"), {TenderCash, money("10")}), money("5"));
}

TEST(ChargeRules, AmountDialogRefusesZeroAndBelow)
{
    for (const char *amount : {"0", "-5"})
        EXPECT_EQ(amountRefusal(money(amount)), QStringLiteral("No se ha capturado el monto")) << amount;
    EXPECT_TRUE(amountRefusal(money("0.01")).isEmpty());
}

// The labels' money format: a 0 before the point, grouped thousands.
TEST(ChargeRules, LabelMoneyFormat)
{
    EXPECT_EQ(qv::formatMoney(money("0")), "$0.00");
    EXPECT_EQ(qv::formatMoney(money("0.5")), "$0.50");
    EXPECT_EQ(qv::formatMoney(money("1234.5")), "$1,234.50");
    EXPECT_EQ(qv::formatMoney(money("-10")), "-$10.00");
}

} // namespace
