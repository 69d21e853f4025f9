// The payment form's rules as one table: the cashier's steps, then what the
// caller reads on OK or the refusal.

#include "cashier/checkout/PaymentForm.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

namespace {

using qv::Currency;
namespace cs = qv::cashier;

// The result of fromString is dereferenced without a check, so pass only text that parses as a
// number.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

// One cashier action. Which members count depends on kind: Type reads tender and amount, Choose
// and Focus read tender alone, and Mixed reads on alone.
struct Step {
    enum Kind { Type, Choose, Mixed, Focus } kind;
    int tender = 0;
    const char *amount = "0";
    bool on = false;
};
Step type(int t, const char *a) { return {Step::Type, t, a}; }
Step choose(int t) { return {Step::Choose, t}; }
// The 0 and "0" are unused fillers, needed because on is the last member of the aggregate.
Step mixed(bool on) { return {Step::Mixed, 0, "0", on}; }
Step focus(int t) { return {Step::Focus, t}; }

// A row with a refusal leaves out as {}, six null pointers, so out may be read only when the sale
// is accepted.
struct Case {
    const char *name;
    const char *total;
    std::vector<Step> steps;
    bool print;
    const char *refusal; // empty: accepted
    // On OK: FRecibed, FEfectivo, FTarjetaC, FTarjetaD, FTranferencia, FChange.
    std::array<const char *, 6> out;
};

TEST(CashierPaymentForm, Cases)
{
    using enum cs::PayTender;
    // In the mixed row, 60 on debit leaves 40 of the 100 for cash, so 50 received gives FEfectivo
    // 40 and FChange 10. In the row that chooses debit three times, cash of 30 leaves 70: the
    // first choice fills in 70, the second empties it and the third fills in 70 again.
    const Case cases[] = {
        {"100 paid with 500 in cash", "100", {type(PayCash, "500")}, true, "", {"500", "100", "0", "0", "0", "400"}},
        {"exact cash as it opens", "100", {}, false, "", {"100", "100", "0", "0", "0", "0"}},
        {"mixed: 60 debit and 50 cash", "100",
         {mixed(true), choose(PayDebit), type(PayDebit, "60"), type(PayCash, "50")}, true, "",
         {"50", "40", "0", "60", "0", "10"}},
        {"120 on a credit card", "100", {mixed(true), choose(PayCredit), type(PayCredit, "120"), type(PayCash, "0")},
         true, "El monto pagado es mayor al total de la venta.", {}},
        {"90 in cash", "100", {type(PayCash, "90")}, true, "No se ha saldado por completo el total de la venta.", {}},
        {"card as single payment carries the amount", "100", {choose(PayCredit)}, true, "",
         {"0", "0", "100", "0", "0", "0"}},
        {"transfer as single payment", "250.75", {choose(PayTransfer)}, false, "",
         {"0", "0", "0", "0", "250.75", "0"}},
        {"nothing to collect", "0", {}, true, "", {"0", "0", "0", "0", "0", "0"}},
        {"cards cover the total while cash was typed", "100",
         {mixed(true), type(PayCash, "0"), choose(PayCredit), type(PayCash, "20")}, true, "",
         {"20", "0", "100", "0", "0", "20"}},
        {"a tender chosen twice is emptied, thrice refilled", "100",
         {mixed(true), type(PayCash, "30"), choose(PayDebit), choose(PayDebit), choose(PayDebit)}, true, "",
         {"30", "30", "0", "70", "0", "0"}},
        {"mixed off after typing in the credit card", "100",
         {mixed(true), choose(PayCredit), focus(PayCredit), type(PayCredit, "40"), mixed(false)}, true, "",
         {"0", "0", "100", "0", "0", "0"}},
        {"cents", "99.99", {type(PayCash, "100")}, true, "", {"100", "99.99", "0", "0", "0", "0.01"}},
    };
    for (const Case &c : cases) {
        // EXPECT failures don't stop the loop, so the trace tells which row each one belongs to.
        SCOPED_TRACE(c.name);
        cs::CashierPaymentForm f;
        f.open(money(c.total), cs::PayCash);
        // Order matters: choosing a tender fills in what is still uncovered at that moment, so a
        // cash amount typed earlier changes the result.
        for (const Step &s : c.steps) {
            switch (s.kind) {
            case Step::Type:
                f.typed(s.tender, money(s.amount));
                break;
            case Step::Choose:
                f.choose(s.tender);
                break;
            case Step::Mixed:
                f.setMixed(s.on);
                break;
            case Step::Focus:
                f.focused(s.tender);
                break;
            }
        }
        // The form's result members are compared only after this call.
        const cs::CashierPaymentForm::Finish r = f.finish(c.print);
        // Accepted rows have an empty refusal, so this also checks that success carries no
        // message.
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(r.accepted, *c.refusal == 0);
        EXPECT_EQ(f.FBFinish, r.accepted);
        // Goes on to the next row before the null entries of out could reach money().
        if (!r.accepted)
            continue;
        EXPECT_EQ(f.FPrint, c.print);
        // Must keep the order of Case::out, because the two are compared by index.
        const std::array<Currency, 6> got{f.FRecibed, f.FEfectivo, f.FTarjetaC, f.FTarjetaD, f.FTranferencia, f.FChange};
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], money(c.out[i])) << i << ": " << qPrintable(got[i].toString());
    }
}

// What the window shows: the single tender's field alone enabled, a card's
// read-only, the change negative while short; nothing follows a finish.
TEST(CashierPaymentForm, FieldsFollowTheTender)
{
    cs::CashierPaymentForm f;
    f.open(money("100"), cs::PayCash);
    EXPECT_TRUE(f.field(cs::PayCash).enabled);
    EXPECT_FALSE(f.field(cs::PayCash).readOnly);
    EXPECT_FALSE(f.field(cs::PayDebit).enabled);
    EXPECT_EQ(f.focusTarget(), cs::PayCash);
    // 40 received against 100 leaves the change at 40 - 100 = -60.
    f.typed(cs::PayCash, money("40"));
    EXPECT_EQ(f.FChange, money("-60"));

    // Without mixed payment the choice moves the whole 100 to debit and empties cash. With the
    // only enabled field read-only, focusTarget() gives -1.
    f.choose(cs::PayDebit);
    EXPECT_FALSE(f.field(cs::PayCash).enabled);
    EXPECT_EQ(f.field(cs::PayCash).value, Currency());
    EXPECT_TRUE(f.field(cs::PayDebit).enabled);
    EXPECT_TRUE(f.field(cs::PayDebit).readOnly);
    EXPECT_EQ(f.field(cs::PayDebit).value, money("100"));
    EXPECT_EQ(f.focusTarget(), -1);

    // Mixed: the card's field becomes editable and is switched off and on.
    f.setMixed(true);
    // Debit is still chosen after the switch to mixed, so choosing it again turns it off; the next
    // choice turns it back on, now editable.
    f.choose(cs::PayDebit);
    EXPECT_FALSE(f.field(cs::PayDebit).enabled);
    EXPECT_EQ(f.field(cs::PayDebit).value, Currency());
    f.choose(cs::PayDebit);
    EXPECT_FALSE(f.field(cs::PayDebit).readOnly);
    EXPECT_EQ(f.focusTarget(), cs::PayDebit);

    // Debit holds the full 100 again, so this is accepted. The later typing, choice and second
    // finish must leave FTarjetaD at 100 and FPrint true, as set here.
    ASSERT_TRUE(f.finish(true).accepted);
    f.typed(cs::PayDebit, money("1"));
    f.choose(cs::PayCash);
    EXPECT_EQ(f.FTarjetaD, money("100"));
    EXPECT_FALSE(f.finish(false).accepted);
    EXPECT_TRUE(f.FPrint);
}

// Expected codes are literals, so a change in the mapping fails here. They are not consecutive:
// transfer is 5, not 3.
TEST(CashierPaymentForm, PaymentCodes)
{
    EXPECT_EQ(cs::paymentCodeOf(cs::PayCash), 0);
    EXPECT_EQ(cs::paymentCodeOf(cs::PayCredit), 1);
    EXPECT_EQ(cs::paymentCodeOf(cs::PayDebit), 2);
    EXPECT_EQ(cs::paymentCodeOf(cs::PayTransfer), 5);
}

} // namespace
