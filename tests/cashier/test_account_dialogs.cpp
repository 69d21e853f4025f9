// The rules under the open-account dialogs: print areas per user (which
// printer NO_PRINTER names, one area per user, a failed save), the deletion
// reasons and the kitchen state of an account's lines.

#include "OtherTill.h"
#include "test_working_copy_fixture.h"

#include "cashier/accounts/AccountDialogs.h"
#include "cashier/accounts/PrintAreas.h"
#include "cashier/accounts/PriceEdit.h"
#include "core/db/ReadCheck.h"

namespace {

using namespace qv::accounts;

class AccountDialogs : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        main("insert into cat_employees (id, name, username) values (7, 'ANA', 'ana')");
        main("insert into cat_employees (id, name, username) values (8, 'LUIS', 'luis')");
        main("insert into cat_print_area (id, name, print_name, print_name2) values (1, 'Cocina', 'cocina', "
             "'cocina2')");
        main("insert into cat_print_area (id, name, print_name, print_name2) values (2, 'Barra', '  ', 'barra2')");
    }
    int count(const QString &sql, const QVariantList &v = {}) { return mainValue(sql, v).toInt(); }
};

// The choice offers only named printers, each carrying its own number: an
// area with only its second printer stores 1, and the list shows that printer.
TEST_F(AccountDialogs, NoPrinterNamesThePrinterItself)
{
    const std::vector<AreaPrinter> both = areaPrinters(dmData->dbQXV2(), 1);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].name, "cocina2");
    EXPECT_EQ(both[1].noPrinter, 1);
    const std::vector<AreaPrinter> second = areaPrinters(dmData->dbQXV2(), 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].name, "barra2");
    ASSERT_EQ(saveAssignment(*dmData, 0, {2, 7, second[0].noPrinter}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("select no_printer from tbl_app_pinteruser where id_area = 2 and id_user = 7"), 1);
    const std::vector<PrintAssignment> list = printAssignments(dmData->dbQXV2(), 7);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].printerApp, "barra2");
    EXPECT_TRUE(areaPrinters(dmData->dbQXV2(), 99).empty());
}

// One row per user and area: a second one is refused (also by editing another
// row onto it), a row edited onto itself is allowed, a user sees only his rows,
// and a failing save reports the database's error.
TEST_F(AccountDialogs, OneAreaPerUser)
{
    ASSERT_EQ(saveAssignment(*dmData, 0, {1, 7, 0}).outcome, SaveOutcome::Saved);
    ASSERT_EQ(saveAssignment(*dmData, 0, {2, 7, 1}).outcome, SaveOutcome::Saved);
    ASSERT_EQ(saveAssignment(*dmData, 0, {1, 8, 1}).outcome, SaveOutcome::Saved);
    const int first = count("select id from tbl_app_pinteruser where id_area = 1 and id_user = 7");
    const int second = count("select id from tbl_app_pinteruser where id_area = 2 and id_user = 7");
    const AssignmentSave again = saveAssignment(*dmData, 0, {1, 7, 1});
    EXPECT_EQ(again.outcome, SaveOutcome::Duplicate);
    EXPECT_EQ(again.message, QString::fromUtf8(AreaRepetida));
    EXPECT_EQ(saveAssignment(*dmData, second, {1, 7, 0}).outcome, SaveOutcome::Duplicate);
    EXPECT_EQ(saveAssignment(*dmData, first, {1, 7, 1}, readAssignment(dmData->dbQXV2(), first)).outcome,
              SaveOutcome::Saved);
    EXPECT_EQ(readAssignment(dmData->dbQXV2(), first).noPrinter, 1);
    EXPECT_EQ(printAssignments(dmData->dbQXV2(), 7).size(), 2u);
    EXPECT_EQ(printAssignments(dmData->dbQXV2(), 0).size(), 3u);

    unprepared("create exception E_FORZADO 'falla forzada'");
    unprepared("create trigger T_FORZADO for tbl_app_pinteruser active before insert as begin exception E_FORZADO; "
               "end");
    const AssignmentSave failed = saveAssignment(*dmData, 0, {2, 8, 1});
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(failed.message.contains("falla forzada")) << qPrintable(failed.message);
    EXPECT_TRUE(deleteAssignment(*dmData, first));
    EXPECT_EQ(count("select count(*) from tbl_app_pinteruser"), 2);
}

// The editor read a row, or opened for a new one, and another till changed or
// deleted it, or took the same area for the user, meanwhile: the save writes
// nothing. Another user's row changed meanwhile does not stop it.
TEST_F(AccountDialogs, AnAssignmentAnotherTillChangedIsNotSavedOver)
{
    ASSERT_EQ(saveAssignment(*dmData, 0, {1, 7, 0}).outcome, SaveOutcome::Saved);
    ASSERT_EQ(saveAssignment(*dmData, 0, {1, 8, 0}).outcome, SaveOutcome::Saved);
    const int ana = count("select id from tbl_app_pinteruser where id_user = 7");
    const int luis = count("select id from tbl_app_pinteruser where id_user = 8");
    struct Case {
        const char *meanwhile;
        int id; // 0: a new row for area 2
        SaveOutcome outcome;
    };
    for (const Case &c : {Case{"update tbl_app_pinteruser set no_printer = 1 where id_user = 7", ana,
                               SaveOutcome::ChangedMeanwhile},
                          Case{"delete from tbl_app_pinteruser where id_user = 7", ana, SaveOutcome::ChangedMeanwhile},
                          Case{"insert into tbl_app_pinteruser (id_area, id_user, no_printer) values (2, 7, 1)", 0,
                               SaveOutcome::Duplicate},
                          Case{"update tbl_app_pinteruser set no_printer = 1 where id_user = 8", ana,
                               SaveOutcome::Saved}}) {
        SCOPED_TRACE(c.meanwhile);
        const AssignmentRow loaded = c.id > 0 ? readAssignment(dmData->dbQXV2(), c.id) : AssignmentRow{};
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString left = mainValue("select list(x, ' ') from (select id_area || ':' || id_user || ':' || no_printer "
                                       "as x from tbl_app_pinteruser order by id)")
                                 .toString();
        const AssignmentSave r = saveAssignment(*dmData, c.id, {2, 7, 1}, loaded);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome != SaveOutcome::Saved) {
            EXPECT_EQ(r.message, c.outcome == SaveOutcome::Duplicate ? QString::fromUtf8(AreaRepetida)
                                                                     : qv::ChangedMeanwhileMessage);
            EXPECT_EQ(mainValue("select list(x, ' ') from (select id_area || ':' || id_user || ':' || no_printer "
                                "as x from tbl_app_pinteruser order by id)")
                          .toString(),
                      left);
        }
        main("delete from tbl_app_pinteruser where id not in (?, ?)", {ana, luis});
        main("update or insert into tbl_app_pinteruser (id, id_area, id_user, no_printer) values (?, 1, 7, 0) matching (id)",
             {ana});
        main("update tbl_app_pinteruser set no_printer = 0 where id = ?", {luis});
    }
}

// Reasons in catalogue order; lines with their category and state (null: no
// state, no colour); a delivered line is refused, any other takes any state.
TEST_F(AccountDialogs, ReasonsAndKitchenStates)
{
    main("insert into cat_motivo_del_reg_tmp (id, name) values (2, 'Se tardó')");
    main("insert into cat_motivo_del_reg_tmp (id, name) values (1, 'Error del mesero')");
    EXPECT_EQ(deletionReasons(dmData->dbQXV2()), (QStringList{"Error del mesero", "Se tardó"}));
    EXPECT_EQ(parkDescriptionError("   "), QString::fromUtf8(DescripcionObligatoria));
    EXPECT_TRUE(parkDescriptionError(" MESA 1 ").isEmpty());

    main("insert into cat_cats (id, name) values (1, 'Platillos')");
    addProduct({10, "Tacos", 10, 0, 0, {}, 1});
    park(5, 1, 1, 10, 2);
    park(5, 1, 2, 10, 1);
    main("update tbl_espera_items set b_estatus_cocina = null where id_espera = 5 and seq = 1");
    main("update tbl_espera_items set b_estatus_cocina = 3 where id_espera = 5 and seq = 2");
    std::vector<KitchenLine> lines = kitchenLines(dmData->dbQXV2(), 5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].categoria, "Platillos");
    EXPECT_EQ(lines[0].state, NoState);
    EXPECT_EQ(kitchenState(lines[0].state), nullptr);
    EXPECT_TRUE(kitchenStateRefusal(lines[0].state).isEmpty());
    EXPECT_EQ(kitchenStateRefusal(lines[1].state), QString::fromUtf8(YaEntregado));
    for (int state : {2, 0}) {
        ASSERT_TRUE(setKitchenState(*dmData, 5, 1, state).saved());
        EXPECT_EQ(kitchenLines(dmData->dbQXV2(), 5)[0].state, state);
    }
    EXPECT_EQ(kitchenLines(dmData->dbQXV2(), 5)[1].state, 3);
}

// The price edit: 116.00 typed with its tax at 16 % on a line with 10 %
// discount, as one tax and as several taxes (the same 16 % through the
// callbacks); a price without tax, and a tax-free line with a discount.
TEST(PriceEdit, EnteredPriceGivesTheLineAmounts)
{
    const auto money = [](const char *t) { return *qv::Currency::fromString(QString::fromLatin1(t)); };
    PriceEditInput several;
    several.baseOf = [&](qv::Currency gross) { return gross / money("1.16"); };
    several.taxOf = [&](qv::Currency base) { return base * money("0.16"); };
    struct Case {
        const char *name;
        PriceEditInput in;
        const char *precioReal, *unitarioNeto, *importeNeto, *price, *tax, *total, *descIndividual, *montoDesc;
    };
    const auto with = [](PriceEditInput in, const char *entered, bool included, double qty, double perc, double rate) {
        in.entered = *qv::Currency::fromString(QString::fromLatin1(entered));
        in.taxIncluded = included;
        in.qty = qty;
        in.percDesc = perc;
        in.rate = rate;
        return in;
    };
    const Case cases[] = {
        {"one tax", with({}, "116", true, 3, 10, 0.16), "116", "100", "300", "90", "14.4", "313.2", "10", "30"},
        {"several taxes", with(several, "116", true, 3, 10, 0), "116", "100", "300", "90", "14.4", "313.2", "10", "30"},
        {"price without tax", with({}, "50", false, 2, 0, 0.16), "58", "50", "100", "50", "8", "116", "0", "0"},
        {"tax free with discount", with({}, "80", true, 1, 25, 0), "80", "80", "80", "60", "0", "60", "20", "20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PricedLine l = editLinePrice(c.in);
        EXPECT_EQ(l.precioReal, money(c.precioReal));
        EXPECT_EQ(l.unitarioNeto, money(c.unitarioNeto));
        EXPECT_EQ(l.importeNeto, money(c.importeNeto));
        EXPECT_EQ(l.price, money(c.price));
        EXPECT_EQ(l.tax, money(c.tax));
        EXPECT_EQ(l.total, money(c.total));
        EXPECT_EQ(l.descIndividual, money(c.descIndividual));
        EXPECT_EQ(l.montoDesc, money(c.montoDesc));
    }
}

} // namespace
