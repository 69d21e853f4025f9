// The floor plan's rules on a real main database: tile colours, the account
// list, opening, moving and cancelling accounts with their table states and
// audit rows, the account menu's switches and the table picker's states.

#include "cashier_fixture.h"
#include "kitchen_pdf.h"
#include "OtherTill.h"

#include "cashier/floor/FloorPlan.h"
#include "core/seams/UiPort.h"
#include "report.h"

#include <QDir>
#include <functional>

namespace fl = qv::plan;

namespace {

// Checks the floor plan's rules by calling the fl functions and then reading the rows they left in
// the database. Before each test the fixture logs in Ana (user 7), adds tables 1 to 3 in state 0
// and diverts printing to PDF files listed in prints, so a test can check both what was stored and
// what went to the kitchen. Most tests insert their accounts directly and add lines with line(),
// so that only the function under test goes through the plan's own code. Table states and audit
// codes are read back with SQL, independently of the plan's readers.
class FloorPlan : public qvtest::CashierFixture {
protected:
    void SetUp() override
    {
        // The base goes first: login, the inserts and the temporary folder used below all rest on
        // what it sets up.
        CashierFixture::SetUp();
        login(Ana, 1);
        // Id and table number are the same here, so tests can use 1, 2 and 3 for either. Tests
        // that count or index tables rely on exactly these three rows.
        for (int id : {1, 2, 3})
            main("insert into cat_mesas (id, no_mesa, name, estatus) values (?, ?, ?, 0)",
                 {id, id, QStringLiteral("Mesa %1").arg(id)});
        // Stands in for the printer. The file name takes the list's size before the new entry is
        // added, so the first print is t0.pdf, the second t1.pdf, and none overwrites another. The
        // entry is added before the PDF is written, so an attempted print counts even if writing
        // fails.
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &printer, int, QString *) {
            const QString path = QDir(folder->path()).filePath(QStringLiteral("t%1.pdf").arg(prints.size()));
            prints.push_back({printer, path});
            return r.printToPdf(path);
        };
    }
    void TearDown() override
    {
        // The callback holds this fixture's pointer; left installed, it could be called after the
        // fixture is gone. It is removed before the base tears down the rest.
        qv::uiPort().printReport = nullptr;
        CashierFixture::TearDown();
    }
    // Reads the stored state straight from the table, so a check doesn't depend on the plan's own
    // reading. In these tests 0 is free, 1 taken and 2 reserved.
    int state(int mesa) { return mainValue("select estatus from cat_mesas where id = ?", {mesa}).toInt(); }
    // Counts audit rows by code. The codes met in these tests are 3 for a cancelled account, 7 for
    // a changed table state and 8 for a move.
    int audits(int code) { return mainValue("select count(*) from bitacora where use_tipo = ?", {code}).toInt(); }
    // Adds one line of product 10, quantity 1, with kitchen status 0. The total travels as text,
    // so an amount such as 100.10 never passes through a double. The product's row need not exist
    // unless the test follows the line to a printer.
    void line(int espera, int seq, const char *desc, const char *total, int cat = 0)
    {
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, total, b_estatus_cocina, "
             "no_comanda) values (?, ?, 10, 1, ?, ?, 0, 1)",
             {espera, seq, QString::fromUtf8(desc), QString::fromLatin1(total)});
        (void)cat;
    }
    struct Print {
        QString printer, path;
    };
    // Prints in the order they were asked for, each with the printer's name and the PDF's path.
    std::vector<Print> prints;
};

// The states' colours come from Windows colour values; state 5 has no tile.
TEST_F(FloorPlan, TileColoursByState)
{
    // A default QColor() is an invalid colour, not black: state 1 expects a tile colour but no
    // text colour of its own, while state 9 expects real black for both.
    struct Case {
        int state;
        QColor tile, text;
    } cases[] = {
        {0, QColor(0, 225, 0), QColor(0, 82, 0)},       {1, QColor(255, 0, 0), QColor()},
        {2, QColor(172, 0, 172), QColor(255, 255, 255)}, {3, QColor(167, 118, 11), QColor(255, 255, 255)},
        {4, QColor(107, 165, 252), QColor(0, 0, 84)},   {9, QColor(0, 0, 0), QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        const auto col = fl::tileColours(c.state);
        // Stops before the optional is read; a state without a tile gives an empty one, as 5 does
        // below.
        ASSERT_TRUE(col);
        EXPECT_EQ(col->tile, c.tile);
        EXPECT_EQ(col->text, c.text);
    }
    EXPECT_FALSE(fl::tileColours(5));
    // The amount goes on a second line, with thousands separator and two decimals: 1234.5 becomes
    // $1,234.50. The break is \n followed by \r, in that order.
    EXPECT_EQ(fl::tileText("Terraza", qv::Currency::fromDouble(1234.5)), "Terraza\n\r$1,234.50");
    // The id is the number after the underscore; when that part is no number the answer is 0
    // rather than an error.
    EXPECT_EQ(fl::idFromName("mesa_12"), 12);
    EXPECT_EQ(fl::idFromName("mesa_x"), 0);
}

// A table's tile sums the lines of every account on it; hidden tables are left out.
TEST_F(FloorPlan, TilesSumEveryAccountOnTheTable)
{
    // A fourth table in state 5, so the size of 3 checked below proves that it was left out.
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (9, 9, 'Oculta', 5)");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (70, 'Mesa 2', 1, 2, 7)");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (71, 'Mesa 2 b', 1, 2, 7)");
    line(70, 1, "Tacos", "100.10");
    line(71, 1, "Agua", "20.25");
    const auto tables = fl::readTables(dmData->dbQXV2());
    ASSERT_EQ(tables.size(), 3u);
    // Index 1 is Mesa 2: 100.10 from account 70 plus 20.25 from account 71 gives 120.35. Mesa 1
    // has no account and must still give 0.00.
    EXPECT_EQ(tables[1].suma.toString(2), "120.35");
    EXPECT_EQ(tables[0].suma.toString(2), "0.00");
}

// Opening takes the table with the account's key from the insert; a move of
// the only account leaves the old table dirty, of one of two leaves it taken.
TEST_F(FloorPlan, OpenAndMoveAccounts)
{
    // The last value is the table the account is opened on. The returned id is the key that the
    // queries and moves below use.
    const int a = fl::saveAccount({0, "Mesa 1", 0, QString(), 1, 1}).id;
    ASSERT_GT(a, 0);
    EXPECT_EQ(state(1), fl::Ocupado);
    EXPECT_EQ(mainValue("select id_user_open from cat_mesas where id = 1").toInt(), Ana);
    EXPECT_EQ(mainValue("select id_mesa || ':' || tipo_oper || ':' || id_user from tbl_espera where id = ?", {a})
                  .toString(),
              "1:1:7");
    EXPECT_EQ(mainValue("select char_length(token) from tbl_espera where id = ?", {a}).toInt(), 6);

    // Account a was alone on table 1, so that table turns dirty. Table 2 becomes taken and the
    // account takes the new table's name.
    ASSERT_TRUE(fl::moveToTable(a, "Mesa 1", 2, "Mesa 2").saved());
    EXPECT_EQ(state(1), fl::Sucio);
    EXPECT_EQ(state(2), fl::Ocupado);
    EXPECT_EQ(mainValue("select name from tbl_espera where id = ?", {a}).toString(), "Mesa 2");
    // Read before the second move below, which is audited too: at this point there is just one row
    // with code 8.
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 8").toString(), "SE TRANFIRIO MESA Mesa 1 A MESA Mesa 2");

    // Table 2 now holds a and b. Moving b to table 3 leaves a behind, so table 2 must stay taken
    // instead of turning dirty.
    const int b = fl::saveAccount({0, "Mesa 2 b", 0, QString(), 1, 2}).id;
    ASSERT_TRUE(fl::moveToTable(b, "Mesa 2 b", 3, "Mesa 3").saved());
    EXPECT_EQ(state(2), fl::Ocupado);
    EXPECT_EQ(state(3), fl::Ocupado);

    // Table 1 was left dirty by the first move; setting it free by hand writes an audit row with
    // code 7 that names the new state.
    ASSERT_TRUE(fl::changeTableState(1, "Mesa 1", fl::Disponible).saved());
    EXPECT_EQ(state(1), fl::Disponible);
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 7").toString(),
              "SE CAMBIO EL ESTATUS DISPONIBLE DE LA MESA: Mesa 1");
}

// Cancelling the table's only account: its lines go to the kitchen marked
// "CANCELAR -> ", the account and its rows are gone, the table is dirty and
// the audit row names it with the reason.
TEST_F(FloorPlan, CancelSendsMarkedLinesToTheKitchen)
{
    // Turns on the printing of cancelled lines. The printer is then found from the line's product
    // 10 through its category 1 to print area 1, whose print_name is the one checked below; a
    // break in that chain would leave no print to examine.
    setConfig("b_print_cancelados_r", 1);
    main("insert into cat_print_area (id, name, print_name) values (1, 'Cocina', 'cocina')");
    main("insert into cat_cats (id, name, b_impresora, id_print_area) values (1, 'Platillos', 1, 1)");
    addProduct({10, "Pozole", 10, 0, 0, {}, 1});
    main("update cat_mesas set estatus = 1 where id = 1");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (80, 'Mesa 1', 1, 1, 7)");
    line(80, 1, "Pozole", "85.00");
    // A row hanging from the account, to show that cancelling clears this table along with the
    // lines.
    main("insert into tbl_espera_items_imp (id_parts, id_master) values (80, 1)");
    ASSERT_TRUE(fl::cancelOnPlan(80, 1, QStringLiteral("Se fue")).saved());
    EXPECT_EQ(state(1), fl::Sucio);
    for (const char *t : {"select count(*) from tbl_espera where id = 80",
                          "select count(*) from tbl_espera_items where id_espera = 80",
                          "select count(*) from tbl_espera_items_imp where id_parts = 80"})
        EXPECT_EQ(mainValue(QString::fromLatin1(t)).toInt(), 0) << t;
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 3").toString(),
              "SE ELIMINO CUENTA : Mesa 1\n\r MOTIVO : Se fue");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].printer, "cocina");
    // The mark is looked for on the printed page, since the line itself has been deleted by now.
    EXPECT_TRUE(qvtest::pdfText(prints[0].path).contains("CANCELAR -> Pozole"));
}

// A trigger refusing the deletion: nothing of the cancellation stays (no line
// marked, the table still taken), nothing reaches the kitchen, no audit row.
TEST_F(FloorPlan, RefusedDeletionLeavesEverything)
{
    setConfig("b_print_cancelados_r", 1);
    main("update cat_mesas set estatus = 1 where id = 1");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (81, 'Mesa 1', 1, 1, 7)");
    line(81, 1, "Pozole", "85.00");
    // Two scripts in this order, because the trigger names the exception, which must already
    // exist. From then on every delete on tbl_espera fails.
    for (const char *ddl : {"create exception E_NO_DEL 'no'",
                            "create trigger T_NO_DEL for tbl_espera before delete as begin exception E_NO_DEL; end"})
        ASSERT_TRUE(dmData->executeScript({{QString::fromLatin1(ddl), {}}})) << qPrintable(dmData->lastScriptError());
    EXPECT_FALSE(fl::cancelOnPlan(81, 1, std::nullopt).saved());
    EXPECT_EQ(state(1), fl::Ocupado);
    // The description without the "CANCELAR -> " mark shows that the marking was undone or never
    // stored.
    EXPECT_EQ(mainValue("select desc_short from tbl_espera_items where id_espera = 81").toString(), "Pozole");
    EXPECT_TRUE(prints.empty());
    EXPECT_EQ(audits(3), 0);
}

// A window of the plan read a table or an account, another till changed it,
// then the window writes: nothing is written and the outcome says another
// till changed it. Each write alone goes through (above).
TEST_F(FloorPlan, WritesOnWhatAnotherTillChangedMeanwhile)
{
    // Table 2 is taken by user 8 and account 90 sits on it; each case below starts from this
    // state.
    main("update cat_mesas set estatus = 1, id_user_open = 8 where id = 2");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user, notas_) values (90, 'Mesa 2', 1, 2, 8, "
         "'sin cebolla')");
    line(90, 1, "Pozole", "85.00");
    // One row that sums up the tables, accounts, lines and number of audit rows. The coalesce
    // calls matter: joining text with a null gives null, and list() skips nulls, so a table
    // without an opener would drop out of the comparison.
    const QString everything = QStringLiteral(
        "select (select list(id || ':' || estatus || ':' || coalesce(id_user_open, 0), ',') from cat_mesas), "
        "(select list(id || ':' || id_mesa || ':' || coalesce(notas_, '-'), ',') from tbl_espera), "
        "(select list(id_espera || ':' || seq || ':' || desc_short, ',') from tbl_espera_items), "
        "(select count(*) from bitacora) from rdb$database");
    const auto rows = [&] {
        QSqlQuery q(dmData->dbQXV2());
        q.exec(everything);
        q.next();
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()};
    };
    const auto db = [] { return dmData->dbQXV2(); };
    struct Case {
        const char *what;
        // What the window read, kept as a check to hand to the write. Checks can be joined with
        // add(): the move onto table 1 depends both on the account being unchanged and on the
        // table still being available.
        std::function<qv::ReadCheck()> read;
        const char *meanwhile;
        // One signature for all writes; the results of saveAccount and cancelOnPlan are converted
        // to CheckedSave so that they fit.
        std::function<qv::CheckedSave(const qv::ReadCheck &)> save;
    } cases[] = {
        {"table 1 marked reserved while another till took it", [&] { return fl::tableAsRead(db(), 1); },
         "update cat_mesas set estatus = 1, id_user_open = 8 where id = 1",
         [](const qv::ReadCheck &r) { return fl::changeTableState(1, "Mesa 1", fl::Reservado, r); }},
        {"an account opened on table 1 while another till reserved it", [] { return fl::tableAvailable(1); },
         "update cat_mesas set estatus = 2 where id = 1",
         [](const qv::ReadCheck &r) { return qv::CheckedSave(fl::saveAccount({0, "Mesa 1", 0, {}, 1, 1}, r)); }},
        {"the account moved onto table 1 while another till took table 1",
         [&] { return fl::accountAsRead(db(), 90).add(fl::tableAvailable(1)); },
         "update cat_mesas set estatus = 1, id_user_open = 8 where id = 1",
         [](const qv::ReadCheck &r) { return fl::moveToTable(90, "Mesa 2", 1, "Mesa 1", r); }},
        {"the account moved while another till moved it to table 3", [&] { return fl::accountAsRead(db(), 90); },
         "update tbl_espera set id_mesa = 3 where id = 90",
         [](const qv::ReadCheck &r) { return fl::moveToTable(90, "Mesa 2", 1, "Mesa 1", r); }},
        {"the account cancelled while another till added a round", [&] { return fl::accountAsRead(db(), 90); },
         "insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (90, 2, 1, 'Agua', 20)",
         [](const qv::ReadCheck &r) { return qv::CheckedSave(fl::cancelOnPlan(90, 2, std::nullopt, r)); }},
        {"the account cancelled while another till opened it to charge", [&] { return fl::accountAsRead(db(), 90); },
         "update tbl_espera set b_edit_mode = 1 where id = 90",
         [](const qv::ReadCheck &r) { return qv::CheckedSave(fl::cancelOnPlan(90, 2, std::nullopt, r)); }},
        {"the comment written while another till wrote one", [&] { return fl::notesAsRead(db(), 90, nullptr); },
         "update tbl_espera set notas_ = 'sin chile' where id = 90",
         [&](const qv::ReadCheck &r) { return fl::setAccountNotes(db(), 90, "para llevar", r); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The order is the test: read first, then the other till's change, then the save with the
        // earlier read.
        const qv::ReadCheck read = c.read();
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        // Taken after the other till's change, so the comparison below shows only what this till's
        // refused save might have written.
        const QStringList before = rows();
        const qv::CheckedSave r = c.save(read);
        EXPECT_TRUE(r.changedMeanwhile()) << qPrintable(r.error);
        EXPECT_EQ(rows(), before);
        EXPECT_TRUE(prints.empty());
        // Back as the case found it, for the next one.
        main("update cat_mesas set estatus = case id when 2 then 1 else 0 end, id_user_open = case id when 2 then 8 "
             "else null end");
        // Undoes the cases that move account 90, open it to charge or rewrite its comment.
        main("update tbl_espera set id_mesa = 2, b_edit_mode = 0, notas_ = 'sin cebolla' where id = 90");
        main("delete from tbl_espera_items where id_espera = 90 and seq > 1");
    }
    // Nothing changed meanwhile: the same reads let the writes through.
    EXPECT_TRUE(fl::setAccountNotes(db(), 90, "para llevar", fl::notesAsRead(db(), 90, nullptr)).saved());
    // The account is read again here, after the comment was saved, so the check matches the row as
    // it now stands. The move takes the only account off table 2, which turns dirty.
    EXPECT_TRUE(
        fl::moveToTable(90, "Mesa 2", 1, "Mesa 1", fl::accountAsRead(db(), 90).add(fl::tableAvailable(1))).saved());
    EXPECT_EQ(state(2), fl::Sucio);
    // The move put the account on table 1, so that table is passed here and a fresh read is taken
    // once more.
    EXPECT_TRUE(fl::cancelOnPlan(90, 1, std::nullopt, fl::accountAsRead(db(), 90)).saved());
    EXPECT_EQ(state(1), fl::Sucio);
}

// The list holds only accounts off the tables and unpaid, of the users and
// kinds asked for, with their totals, kind names and pending lines.
TEST_F(FloorPlan, AccountListOffTheTables)
{
    // An id_mesa of 0 means off the tables. Accounts 90 and 91 qualify; 92 sits on table 1 and 93
    // is paid, so both must be missing from the list.
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user, notas_) values (90, 'Barra', 1, 0, 7, 'sin sal')");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (91, 'Sr. Gómez', 2, 0, 8)");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (92, 'Mesa 1', 1, 1, 7)");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user, b_pagado) values (93, 'Pagada', 1, 0, 7, 1)");
    line(90, 1, "Tacos", "50.00");
    line(90, 2, "Agua", "15.50");
    // Status 3 no longer counts as pending, so of the two lines only the first, with status 0, is
    // counted below.
    main("update tbl_espera_items set b_estatus_cocina = 3 where id_espera = 90 and seq = 2");
    // Users and kinds are given as ranges, from and to: 0 to 10000000 takes in every user of the
    // test, while Luis to Luis further down narrows the list to one.
    const auto all = fl::openAccounts(dmData->dbQXV2(), 0, 10000000, 0, 1000);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].total.toString(2), "65.50");
    EXPECT_EQ(all[0].cuenta, "Comedor");
    EXPECT_EQ(all[0].notas, "sin sal");
    EXPECT_EQ(all[0].usuario, "ANA");
    EXPECT_EQ(all[0].pendientes, 1);
    EXPECT_EQ(all[1].cuenta, "Domicilio");
    // An account without lines is still listed, with a total of 0.00.
    EXPECT_EQ(all[1].total.toString(2), "0.00");
    const auto own = fl::openAccounts(dmData->dbQXV2(), Luis, Luis, 0, 1000);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].id, 91);
}

// The menu's buttons follow the employee's switches, bit 22 and the table.
TEST_F(FloorPlan, AccountMenuSwitches)
{
    fl::EmployeeSwitches none;
    none.found = true;
    fl::EmployeeSwitches all = none;
    all.transfer = all.dividir = all.unir = all.cobrar = true;
    // The cases differ in more than the switches. The second passes bit 22 and table 4 and expects
    // all but the last flag; the third has no employee row, yet privilege 1 alone gives seven of
    // the nine.
    struct Case {
        const char *what;
        fl::EmployeeSwitches s;
        bool mayCancel;
        int privileges, mesa;
        fl::MenuState expected;
    } cases[] = {
        {"switches off", none, false, 0, 0, {false, false, false, false, false, false, false, false, false}},
        {"switches on, table", all, true, 1 << 22, 4, {true, true, true, true, true, true, true, true, false}},
        {"administrator, no employee row", {}, false, 1, 0, {false, false, true, true, true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fl::MenuState m = fl::menuState(c.s, c.mayCancel, c.privileges, c.mesa);
        const fl::MenuState &e = c.expected;
        EXPECT_EQ(m.renameVisible, e.renameVisible);
        EXPECT_EQ(m.cancelEnabled, e.cancelEnabled);
        EXPECT_EQ(m.cancelProductVisible, e.cancelProductVisible);
        EXPECT_EQ(m.editAccountVisible, e.editAccountVisible);
        EXPECT_EQ(m.transferEnabled, e.transferEnabled);
        EXPECT_EQ(m.divideEnabled, e.divideEnabled);
        EXPECT_EQ(m.mergeEnabled, e.mergeEnabled);
        EXPECT_EQ(m.payEnabled, e.payEnabled);
        EXPECT_EQ(m.reprintVisible, e.reprintVisible);
    }
    // Only two columns are set, so the checks show that each reaches its own switch and that
    // others stay off. An unknown employee, 999, gives found as false.
    main("update cat_employees set b_transfer_comanda = 1, b_comandero_caja = 1 where id = 7");
    const fl::EmployeeSwitches ana = fl::employeeSwitches(dmData->dbQXV2(), Ana);
    EXPECT_TRUE(ana.found && ana.transfer && ana.caja);
    EXPECT_FALSE(ana.dividir || ana.corte);
    EXPECT_FALSE(fl::employeeSwitches(dmData->dbQXV2(), 999).found);
}

// The picker's Tag: 2 never lists an occupied table, 1 lists 0 and 1, others every state to 10.
TEST_F(FloorPlan, PickerStatesByTag)
{
    // Leaves table 1 free, 2 taken and 3 in state 5, one for each limit the tags draw.
    main("update cat_mesas set estatus = 1 where id = 2");
    main("update cat_mesas set estatus = 5 where id = 3");
    const auto ids = [&](int tag) {
        QList<int> out;
        for (const auto &t : fl::pickerTables(dmData->dbQXV2(), tag))
            out << t.id;
        return out;
    };
    EXPECT_EQ(ids(2), QList<int>({1}));
    EXPECT_EQ(ids(1), QList<int>({1, 2}));
    // Table 3 appears here although state 5 is left out of the plan's tiles: with tag 0 the picker
    // does list it.
    EXPECT_EQ(ids(0), QList<int>({1, 2, 3}));
}

} // namespace
