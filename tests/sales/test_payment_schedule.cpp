// The instalment plan of a credit sale: the split by the client's factor, the
// due dates by period, the late rules for instalments already due, and the plan
// written to the terminal's scratch table and read back.

#include "sales/checkout/PaymentSchedule.h"
#include "test_working_copy_fixture.h"

using qv::Currency;
namespace co = qv::checkout;

namespace {

// Checks the credit plan from arithmetic to storage: the split by factor, the due dates, the late
// charges and a round trip through the scratch table. The first tests are pure calculations with
// fixed dates passed in as today, so the results don't depend on the clock. The last one reads its
// settings from the database, builds a plan with them, writes it and compares what comes back.
// Amounts go through a helper that dereferences the parsed value, so its text must be a valid
// amount.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

TEST(PaymentSchedule, SplitByFactor)
{
    const auto four = co::splitByFactor(money("1000"), 4);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->downPayment, money("250"));
    EXPECT_EQ(four->balance, money("750"));
    // The factor is used twice: 1000 / 4 is paid down, and the remaining 750 is again divided by
    // 4, giving 187.5.
    EXPECT_EQ(four->instalment, money("187.5"));
    const auto three = co::splitByFactor(money("100"), 3);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->downPayment, money("33.3333"));
    // The balance is what is left after the rounded down payment, so 33.3333 + 66.6667 is exactly
    // 100.
    EXPECT_EQ(three->balance, money("66.6667"));
    EXPECT_EQ(three->instalment, money("22.2222"));
    // A factor of 0 yields an empty result instead of a division by zero.
    EXPECT_FALSE(co::splitByFactor(money("100"), 0));
    EXPECT_FALSE(co::instalmentOf(money("100"), 0));
    EXPECT_EQ(*co::instalmentOf(money("100"), 3), money("33.3333"));
}

TEST(PaymentSchedule, DueDates)
{
    struct Case {
        int period;
        QDate first;
        std::vector<QDate> expected;
    };
    const Case cases[] = {
        {co::Weeks, {2026, 3, 2}, {{2026, 3, 2}, {2026, 3, 9}, {2026, 3, 16}, {2026, 3, 23}}},
        {co::Fortnights, {2026, 3, 2}, {{2026, 3, 2}, {2026, 3, 16}, {2026, 3, 30}}},
        // A day the month lacks falls on its last day; the next month has it again.
        {co::Months, {2026, 1, 31}, {{2026, 1, 31}, {2026, 2, 28}, {2026, 3, 31}, {2026, 4, 30}}},
    };
    // Instalments count from 1 and number 1 falls on the first date itself, hence the i - 1 into
    // the expected dates.
    for (const Case &c : cases)
        for (int i = 1; i <= int(c.expected.size()); ++i)
            EXPECT_EQ(co::dueDate(c.first, c.period, i), c.expected[i - 1]) << c.period << " #" << i;
    EXPECT_EQ(co::paymentDayText(co::Weeks, {2026, 3, 2}), "Lunes");
    EXPECT_EQ(co::paymentDayText(co::Months, {2026, 3, 2}), "CADA MES");
}

// Four weekly instalments of 100 from three weeks ago: three are overdue.
TEST(PaymentSchedule, LateRules)
{
    // The due dates are 2, 9, 16 and 23 March, so the fourth falls exactly on today and marks the
    // edge between due and overdue.
    const QDate today(2026, 3, 23);
    struct Case {
        const char *what;
        int limit;
        Currency penalty, recargo; // of each overdue instalment
        int percent;
    };
    // With three overdue, a limit of 4 charges the fixed 25, making 125 each; a limit of 3 charges
    // 10 percent of 100 instead, making 110.
    const Case cases[] = {
        {"fewer overdue than the limit: the fixed penalty", 4, money("25"), Currency(), 0},
        {"as many as the limit: the late rate, no penalty", 3, Currency(), money("10"), 10},
        {"a limit of 0: always the rate", 0, Currency(), money("10"), 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        co::CreditSettings s;
        s.period = co::Weeks;
        s.lateRate = 10;
        s.overdueLimit = c.limit;
        s.penalty = money("25");
        const auto rows = co::buildPlan(money("50"), money("100"), 4, {2026, 3, 2}, today, s);
        // The down payment takes row 0, with seq -1, so instalment i sits at index i.
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0].seq, -1);
        EXPECT_EQ(rows[0].tipoCobro, 0);
        EXPECT_EQ(rows[0].date, today);
        EXPECT_EQ(rows[0].totalCobrar, money("50"));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(rows[i].penalizacion, c.penalty) << i;
            EXPECT_EQ(rows[i].recargo, c.recargo) << i;
            EXPECT_EQ(rows[i].percMoratorio, c.percent) << i;
            EXPECT_EQ(rows[i].totalCobrar, money("100") + c.penalty + c.recargo) << i;
        }
        // Due today: not late.
        EXPECT_EQ(rows[4].totalCobrar, money("100"));
        EXPECT_EQ(rows[4].penalizacion, Currency());
    }
    // No down payment, no down-payment row.
    EXPECT_EQ(co::buildPlan(Currency(), money("100"), 2, today, today, {}).size(), 2u);
}

class PaymentScheduleDb : public qvtest::SaleFixture {};

TEST_F(PaymentScheduleDb, ScratchPlanAndSettings)
{
    main("update config_credito set periodicidad_pagos = 2, perc_moratorio = 3.5, limite_adeudos = 2, "
         "mont_penalizacion = 40 where id = 1");
    main("insert into cat_clients (id, name, factor_enganche) values (77, 'O''Brien', 4)");
    const co::CreditSettings s = co::creditSettings();
    EXPECT_EQ(s.period, co::Months);
    EXPECT_DOUBLE_EQ(s.lateRate, 3.5);
    EXPECT_EQ(s.overdueLimit, 2);
    EXPECT_EQ(s.penalty, money("40"));
    EXPECT_EQ(co::clientFactor(77), 4);
    EXPECT_FALSE(co::hasStoredDownPayment(900));

    // The first due date equals today, so nothing is late and the penalty and rate loaded above
    // leave the amounts alone.
    const auto rows = co::buildPlan(money("250"), money("187.5"), 4, {2026, 3, 2}, {2026, 3, 2}, s);
    ASSERT_TRUE(co::writeScratchPlan(rows));
    ASSERT_TRUE(co::writeScratchPlan(rows)); // written again, not added to
    const auto back = co::scratchPlan();
    // One down payment and four instalments; a second write that appended would give 10 rows.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0].seq, -1);
    EXPECT_EQ(back[1].date, QDate(2026, 3, 2));
    EXPECT_EQ(back[4].date, QDate(2026, 6, 2));
    Currency sum;
    for (const auto &r : back)
        sum += r.totalCobrar;
    // 250 + 4 x 187.5 comes back to the full 1000 of the sale.
    EXPECT_EQ(sum, money("1000"));
}

} // namespace
