// Cash movements over a real main database: who a movement belongs to, what the
// list shows to whom, deleting, and when one goes to the cloud at once.

#include "cashier_fixture.h"

#include "cashier/cash/CashMoves.h"
#include "cashier/cashcut/CashCut.h"

namespace {

using qv::Currency;
using namespace qv::cash;

class CashMoves : public qvtest::CashierFixture
{
};

// The refusals before anything is stored, in the order the window checks them.
TEST_F(CashMoves, AMovementNeedsAnEmployeeAndAPositiveAmount)
{
    const Currency ten = Currency::fromUnits(10);
    EXPECT_EQ(moveRefusal(0, ten), QStringLiteral("Debe de seleccionar el nombre del empleado."));
    EXPECT_EQ(moveRefusal(0, Currency()), QStringLiteral("Debe de seleccionar el nombre del empleado."));
    EXPECT_EQ(moveRefusal(Ana, Currency()), QStringLiteral("Debe capturar el valor de la entrada."));
    EXPECT_EQ(moveRefusal(Ana, -ten), QStringLiteral("Debe capturar el valor de la entrada."));
    EXPECT_TRUE(moveRefusal(Ana, Currency::fromRaw(1)).isEmpty());
}

// A movement recorded for another employee belongs to that till and names who
// captured it; the cut counts it in the other employee's summary, a cash out
// with the same positive amount against it.
TEST_F(CashMoves, AMovementForAnotherEmployeeCountsInTheirTill)
{
    login(Ana, 0x1);
    const int in =
        recordMove(*dmData, {Luis, Ana, *Currency::fromString(u"150.35"), QStringLiteral("cambio 'inicial'"), MoveIn});
    const int out = recordMove(*dmData, {Luis, Ana, *Currency::fromString(u"20.10"), QString(), MoveOut});
    ASSERT_GT(in, 0);
    ASSERT_GT(out, in);
    EXPECT_EQ(mainValue("select id_user from tbl_fondocaja where id = ?", {in}).toInt(), Luis);
    EXPECT_EQ(mainValue("select id_user_change from tbl_fondocaja where id = ?", {in}).toInt(), Ana);
    EXPECT_EQ(qv::dbText(mainValue("select comment_ from tbl_fondocaja where id = ?", {in})),
              QStringLiteral("cambio 'inicial'"));
    EXPECT_EQ(mainValue("select b_online from tbl_fondocaja where id = ?", {in}).toInt(), 0);
    EXPECT_EQ(Currency::fromVariant(mainValue("select amount from tbl_fondocaja where id = ?", {out})),
              *Currency::fromString(u"20.10"));

    const QDate today = mainValue("select current_date from rdb$database").toDate();
    const QDateTime start(today, QTime(0, 0));
    dmData->load_resumen(start, start, Luis, false, 0, {});
    ASSERT_EQ(dmData->memResumen.rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(dmData->memResumen.value(0, QStringLiteral("resultado"))),
              *Currency::fromString(u"130.25"));
    dmData->load_resumen(start, start, Ana, false, 0, {});
    EXPECT_EQ(dmData->memResumen.rowCount(), 0);
}

// A failed insert stores nothing and answers 0.
TEST_F(CashMoves, AFailedInsertStoresNothing)
{
    login(Ana, 0x1);
    main("alter table tbl_fondocaja add constraint ck_fondocaja_test check (amount < 1000)");
    EXPECT_EQ(recordMove(*dmData, {Ana, Ana, Currency::fromUnits(5000), QString(), MoveIn}), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_fondocaja").toInt(), 0);
}

// Who the list shows: administrators everyone on opening, privilege 24
// everyone after "Filtrar", anyone else only their own movements.
TEST_F(CashMoves, TheListShowsEachUserWhatTheyMaySee)
{
    layOutDay();
    cashMove(Luis, 0, "33.00", 0, QTime(9, 0));
    EXPECT_EQ(listUserOnOpen(true, Ana), 0);
    EXPECT_EQ(listUserOnOpen(false, Ana), Ana);
    EXPECT_EQ(listUserOnFilter(true, Ana), 0);
    EXPECT_EQ(listUserOnFilter(false, Luis), Luis);

    const auto all = listMoves(dmData->dbQXV2(), 0, day, day);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front().usuario, QStringLiteral("ANA"));
    EXPECT_EQ(all.front().operacion, QStringLiteral("Entrada en caja"));
    EXPECT_EQ(all.front().tipo, QStringLiteral("EFECTIVO"));
    const auto own = listMoves(dmData->dbQXV2(), Luis, day, day);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].monto, Currency::fromUnits(33));
    EXPECT_TRUE(listMoves(dmData->dbQXV2(), 0, day.addDays(1), day.addDays(2)).empty());

    login(Ana, 0x1);
    EXPECT_TRUE(deleteMove(*dmData, own[0].id));
    EXPECT_TRUE(listMoves(dmData->dbQXV2(), Luis, day, day).empty());
    EXPECT_EQ(listMoves(dmData->dbQXV2(), 0, day, day).size(), 4u);
}

// The upload at once needs every switch.
TEST_F(CashMoves, TheUploadAtOnceNeedsEverySwitch)
{
    EXPECT_TRUE(uploadAtOnce({true, true, true, true}));
    for (int off = 0; off < 4; ++off) {
        UploadSwitches s{true, true, true, true};
        bool *fields[] = {&s.cloudModule, &s.sendRuntime, &s.hasBranchKey, &s.reachable};
        *fields[off] = false;
        EXPECT_FALSE(uploadAtOnce(s)) << off;
    }
}

} // namespace
