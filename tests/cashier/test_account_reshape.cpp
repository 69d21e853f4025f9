// Splitting, merging and transferring open accounts: every case of the windows
// as one table over the same accounts, the draft of a split by product, and a
// failure in the middle that leaves every account as it was.

#include "OtherTill.h"
#include "test_working_copy_fixture.h"

#include "cashier/accounts/AccountReshape.h"
#include "sales/parking/ParkedRecords.h"

#include <functional>

namespace acc = qv::accounts;
namespace pk = qv::parking;

namespace {

// Checks reshaping against a real main database by writing two small accounts with known amounts,
// running one operation and reading the stored rows back as text. The readers turn lines, tax rows
// and kit rows into strings, so an expectation compares a whole row at once, money included. Each
// test gets the accounts fresh from SetUp, but inside the first test the cases share one database
// and each starts from what the previous one left. The edit flag b_edit_mode is checked
// throughout, because an operation has to let go of both accounts whether it succeeds, is refused
// or fails.
class AccountReshape : public qvtest::SaleFixture {
protected:
    static constexpr int A = 50, B = 51; // A alone on table 7, B on table 8
    void SetUp() override
    {
        // The base fixture comes first: the inserts below need the database it prepares.
        SaleFixture::SetUp();
        main("insert into cat_mesas (id, name, estatus) values (7, 'Mesa 7', 1)");
        main("insert into cat_mesas (id, name, estatus) values (8, 'Mesa 8', 1)");
        // Accounts go in before their lines. Both tables start with estatus 1, taken, so a later 3
        // can only come from the operation under test.
        account(A, "Mesa 7", 7);
        account(B, "Mesa 8", 8);
        // A: line 1, 3 tacos at 10 + 1.60 tax with a kit part and a tax row;
        // line 2, 3 units of a discounted line with two taxes (IEPS 8 % then IVA 16 %).
        line(A, 1, 10, "Tacos", 3, "10", "1.6", "11.6", "10", "0", 0.5);
        main("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo, notas_) "
             "values (?, 1, 1, 'Salsa', 0, 1, 'aparte')",
             {A});
        // 3 units x 1.60 tax = 4.80 on a base of 3 x 10 = 30. Moving 2 of the 3 units should
        // therefore carry 3.20 on 20 and leave 1.60 on 10.
        taxRow(A, 1, 4.8, 30, "002", 1);
        line(A, 2, 11, "Vino", 3, "90", "22.752", "116", "100", "10", 0);
        // The first tax is 8 % of 270 = 21.6; the second is 16 % of 270 + 21.6 = 291.6, which
        // gives 46.656. Together they are 68.256, or 22.752 per unit, the tax passed for the line
        // above. The order column keeps the two in sequence.
        taxRow(A, 2, 21.6, 270, "003", 1);
        taxRow(A, 2, 46.656, 291.6, "002", 2);
        // B's only line has seq 4 rather than 1, so the cases can tell a moved line that was
        // renumbered after it (5) from one that kept its own number. It has no tax rows, so any
        // found on B later came with a moved line.
        line(B, 4, 12, "Agua", 1, "10", "1.6", "11.6", "10", "0", 0);
    }
    // A mesa of 0 stands for an account without a table, as the last reshaping case uses it. The
    // id is given explicitly, so an id can be used again once its account is gone.
    void account(int id, const char *name, int mesa)
    {
        main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user, id_cliente) values (?, ?, 1, ?, 1, 3)",
             {id, QString::fromLatin1(name), mesa});
    }
    // Takes unit amounts and lets the database work out the line amounts: total = qty x (price +
    // tax), importe_neto = qty x neto, monto_desc = qty x desc1. For the wine that is 3 x 112.752
    // = 338.256, 300 and 30. The price passed is already net of the discount, so the discount is
    // not subtracted again.
    void line(int espera, int seq, int product, const char *desc, double qty, const char *price, const char *tax,
              const char *real, const char *neto, const char *desc1, double peso)
    {
        // The casts give the bound parameters a type, which a product of bare parameters lacks,
        // and passing amounts as text keeps binary rounding out of them. The values must follow
        // the order of the question marks, which is why qty, price, tax, neto and desc1 are
        // repeated in the list.
        main("insert into tbl_espera_items (id_espera, seq, id_prod, desc_short, qty, qty_real, price, tax, precio_real, "
             "unitario_neto, cdescindividual, perc_desc, total, importe_neto, monto_desc, peso_individual, "
             "peso_total, no_comanda) values (?,?,?,?,?,?,?,?,?,?,?,?, "
             "cast(? as numeric(18,4)) * (cast(? as numeric(18,4)) + cast(? as numeric(18,4))), "
             "cast(? as numeric(18,4)) * cast(? as numeric(18,4)), cast(? as numeric(18,4)) * cast(? as numeric(18,4)), "
             "?, ?, 1)",
             {espera, seq, product, QString::fromLatin1(desc), qty, qty, QString::fromLatin1(price),
              QString::fromLatin1(tax), QString::fromLatin1(real), QString::fromLatin1(neto), QString::fromLatin1(desc1),
              QString::fromLatin1(desc1).toDouble() > 0 ? 10 : 0, qty, QString::fromLatin1(price),
              QString::fromLatin1(tax), qty, QString::fromLatin1(neto), qty, QString::fromLatin1(desc1), peso,
              qty * peso});
    }
    // In this table id_master holds the line's seq and id_parts the account, hence the order of
    // the bound values. The amount per unit is importe / 3, so the helper only suits lines of 3
    // units.
    void taxRow(int espera, int seq, double importe, double base, const char *impuesto, int order)
    {
        main("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
             "importe_individual, order_) values (?, ?, ?, '0.160000', 'Tasa', ?, ?, ?, ?)",
             {seq, espera, importe, QString::fromLatin1(impuesto), base, importe / 3, order});
    }
    // "seq qty desc total importe_neto monto_desc" of each line of an account.
    QStringList lines(int espera)
    {
        QStringList out;
        QSqlQuery q = dmData->mainQuery();
        // Two more columns than the comment above names close each string: price and precio_real.
        // They are unit values, so they must stay the same however the quantity is divided.
        q.prepare("select seq, qty, desc_short, total, importe_neto, monto_desc, price, precio_real from "
                  "tbl_espera_items where id_espera = ? order by seq");
        q.addBindValue(espera);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(qv::dbText(q.value(2)))
                       .arg(qv::Currency::fromVariant(q.value(3)).toString(), qv::Currency::fromVariant(q.value(4)).toString(),
                            qv::Currency::fromVariant(q.value(5)).toString(), qv::Currency::fromVariant(q.value(6)).toString(),
                            qv::Currency::fromVariant(q.value(7)).toString());
        return out;
    }
    // "seq impuesto importe base" of its tax rows, and "seq desc notas" of its kit rows.
    QStringList taxes(int espera)
    {
        QStringList out;
        QSqlQuery q = dmData->mainQuery();
        // Ordering by order_ within the line makes the two taxes of the wine come out in a fixed
        // sequence, 003 before 002.
        q.prepare("select id_master, impuesto, importe, base from tbl_espera_items_imp where id_parts = ? "
                  "order by id_master, order_");
        q.addBindValue(espera);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(QString::number(q.value(2).toDouble(), 'f', 3), QString::number(q.value(3).toDouble(), 'f', 2));
        return out;
    }
    QStringList kits(int espera)
    {
        QStringList out;
        QSqlQuery q = dmData->mainQuery();
        // The quantity is read as well and ends each string; it shows that a kit row is copied
        // with its own quantity and not divided with the line.
        q.prepare("select seq, desc_, notas_, qty from tbl_espera_items_kit where id_espera = ? order by seq");
        q.addBindValue(espera);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString()).arg(q.value(3).toDouble());
        return out;
    }
    int value(const QString &sql, const QVariantList &values) { return mainValue(sql, values).toInt(); }
    QSqlDatabase db() { return dmData->dbQXV2(); }
};

// Every reshaping case: what the touched accounts hold afterwards, to the cent.
TEST_F(AccountReshape, SplitsMergesAndTransfers)
{
    // run performs the operation and returns its result, check inspects the database afterwards. A
    // failed ASSERT inside check leaves only that lambda, so the following cases still run, on
    // whatever state they find.
    struct Case {
        const char *name;
        std::function<acc::Reshape()> run;
        std::function<void(const acc::Reshape &)> check;
    };
    // The order of the entries matters: later cases rely on the accounts, line numbers and table
    // states produced by earlier ones, so inserting, removing or moving one changes what the rest
    // should expect.
    const Case cases[] = {
        {"3 tacos, 2 moved to a sub-account",
         [&] { return acc::splitByProduct(db(), A, {{"Mesa 7 SubCuenta - 1", {{1, 2}}}}, -2); },
         [&](const acc::Reshape &r) {
             ASSERT_EQ(r.created.size(), 1u);
             const int sub = r.created[0];
             // 1 of 3 tacos stays: 1 x 11.60. The 2 moved make 23.20, and weigh 2 x 0.5 = 1.0.
             EXPECT_EQ(lines(A).value(0), "1 1 Tacos 11.6000 10.0000 0.0000 10.0000 11.6000");
             EXPECT_EQ(lines(sub), QStringList({"1 2 Tacos 23.2000 20.0000 0.0000 10.0000 11.6000"}));
             EXPECT_EQ(mainValue("select name from tbl_espera where id = ?", {sub}).toString(), "Mesa 7 SubCuenta - 1");
             EXPECT_EQ(value("select cuenta_origen from tbl_espera where id = ?", {sub}), A);
             EXPECT_EQ(value("select no_sub_cuenta from tbl_espera where id = ?", {sub}), 1);
             EXPECT_EQ(value("select id_mesa from tbl_espera where id = ?", {sub}), 7);
             EXPECT_EQ(mainValue("select peso_total from tbl_espera_items where id_espera = ? and seq = 1", {sub})
                           .toDouble(),
                       1.0);
             // The line now exists in both accounts, so each needs its own kit row.
             EXPECT_EQ(kits(sub), QStringList({"1 Salsa aparte 1"}));
             EXPECT_EQ(kits(A), QStringList({"1 Salsa aparte 1"}));
             EXPECT_EQ(taxes(sub).value(0), "1 002 3.200 20.00");
             EXPECT_EQ(taxes(A).value(0), "1 002 1.600 10.00");
         }},
        {"the next sub-account of the same origin is number 2; a line moved whole leaves the account",
         [&] { return acc::splitByProduct(db(), A, {{"Mesa 7 SubCuenta - 2", {{1, 1}}}}, -2); },
         [&](const acc::Reshape &r) {
             ASSERT_EQ(r.created.size(), 1u);
             EXPECT_EQ(value("select no_sub_cuenta from tbl_espera where id = ?", {r.created[0]}), 2);
             EXPECT_EQ(lines(A).size(), 1);
             EXPECT_EQ(kits(A), QStringList());
             EXPECT_EQ(taxes(A).size(), 2);
         }},
        {"moving more than a line holds is refused",
         [&] { return acc::splitByProduct(db(), A, {{"x", {{2, 4}}}}, -2); },
         [&](const acc::Reshape &r) {
             EXPECT_FALSE(r.ok);
             EXPECT_TRUE(r.created.empty());
             EXPECT_EQ(lines(A).size(), 1);
         }},
        {"3 of a discounted line with two taxes into 2 equal accounts",
         [&] { return acc::splitEqually(db(), A, 2, "Mesa 7", -2); },
         [&](const acc::Reshape &r) {
             // Two equal parts create only one account, because the original keeps one share
             // itself.
             ASSERT_EQ(r.created.size(), 1u);
             const int other = r.created[0];
             // 1.5 x (90 + 22.752) = 169.128: the unit fields stay, the discount counts once.
             const QStringList half{"2 1.5 Vino 169.1300 150.0000 15.0000 90.0000 116.0000"};
             EXPECT_EQ(lines(A), half);
             EXPECT_EQ(lines(other), half);
             EXPECT_EQ(mainValue("select name from tbl_espera where id = ?", {other}).toString(), "Mesa 7 Sub-1");
             const QStringList halfTaxes{"2 003 10.800 135.00", "2 002 23.328 145.80"};
             EXPECT_EQ(taxes(A), halfTaxes);
             EXPECT_EQ(taxes(other), halfTaxes);
         }},
        {"merging one of two accounts of a table keeps the table taken",
         [&] {
             const int other = value("select max(id) from tbl_espera where name = 'Mesa 7 Sub-1'", {});
             return acc::moveLines(db(), other, A);
         },
         [&](const acc::Reshape &r) {
             EXPECT_TRUE(r.ok);
             // The moved line also had seq 2, which A already uses, so it becomes 3; its two tax
             // rows must follow the new number.
             EXPECT_EQ(lines(A), QStringList({"2 1.5 Vino 169.1300 150.0000 15.0000 90.0000 116.0000",
                                              "3 1.5 Vino 169.1300 150.0000 15.0000 90.0000 116.0000"}));
             EXPECT_EQ(taxes(A).size(), 4);
             EXPECT_EQ(value("select estatus from cat_mesas where id = 7", {}), 1);
         }},
        {"transferring some lines leaves the source",
         [&] { return acc::moveLines(db(), A, B, {3}); },
         [&](const acc::Reshape &r) {
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(lines(B).value(1), "5 1.5 Vino 169.1300 150.0000 15.0000 90.0000 116.0000");
             EXPECT_EQ(taxes(B), QStringList({"5 003 10.800 135.00", "5 002 23.328 145.80"}));
             EXPECT_EQ(value("select count(*) from tbl_espera where id = ?", {A}), 1);
         }},
        {"moving lines into the account itself is refused",
         [&] { return acc::moveLines(db(), A, A); },
         [&](const acc::Reshape &r) { EXPECT_FALSE(r.ok); }},
        {"transferring every line deletes the source and frees nothing else",
         [&] { return acc::moveLines(db(), B, A, {4, 5}); },
         [&](const acc::Reshape &r) {
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(value("select count(*) from tbl_espera where id = ?", {B}), 0);
             EXPECT_EQ(value("select estatus from cat_mesas where id = 8", {}), 3);
             QStringList seqs;
             for (const QString &l : lines(A))
                 seqs << l.section(' ', 0, 0) + ' ' + l.section(' ', 2, 2);
             EXPECT_EQ(seqs, QStringList({"2 Vino", "3 Agua", "4 Vino"}));
         }},
        {"merging a table's only account makes the table dirty",
         [&] {
             // The sub-accounts of table 7 go first into A, then A into a counter account.
             for (int sub : {value("select min(id) from tbl_espera where cuenta_origen = ?", {A}),
                             value("select max(id) from tbl_espera where cuenta_origen = ?", {A})})
                 EXPECT_TRUE(acc::moveLines(db(), sub, A).ok);
             // B was deleted by the previous transfer, so its id is free for this account. The
             // five lines expected in it are wine, water and wine from A plus the tacos of the two
             // sub-accounts, which stay separate lines.
             account(B, "Barra", 0);
             return acc::moveLines(db(), A, B);
         },
         [&](const acc::Reshape &r) {
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(value("select count(*) from tbl_espera where id_mesa = 7", {}), 0);
             EXPECT_EQ(value("select estatus from cat_mesas where id = 7", {}), 3);
             EXPECT_EQ(lines(B).size(), 5);
             EXPECT_EQ(kits(B).size(), 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const acc::Reshape r = c.run();
        c.check(r);
        EXPECT_EQ(value("select count(*) from tbl_espera where b_edit_mode = 1", {}), 0);
    }
}

// An account another terminal holds refuses the operation; a statement failing
// in the middle of a split or a merge leaves both accounts as they were.
TEST_F(AccountReshape, RefusedOrFailedLeavesEveryAccountAsItWas)
{
    // Read before anything is attempted, as the state that every failure below has to leave
    // behind.
    const QStringList a = lines(A), b = lines(B), ta = taxes(A);
    ASSERT_EQ(pk::takeEditLock(db(), B), pk::Lock::Won);
    const acc::Reshape busy = acc::moveLines(db(), A, B);
    EXPECT_TRUE(busy.busy);
    // B's refusal must not leave A held, or no terminal could open A afterwards.
    EXPECT_EQ(value("select b_edit_mode from tbl_espera where id = ?", {A}), 0);
    pk::releaseEditLock(db(), B);

    unprepared("create exception E_FORZADO 'falla forzada'");
    // The trigger fires when tax rows are written, so each operation gets past the locks and fails
    // partway. It is created after SetUp, whose own tax rows it would otherwise reject.
    unprepared("create trigger T_FORZADO for TBL_ESPERA_ITEMS_IMP active before update or insert as begin "
               "exception E_FORZADO; end");
    const acc::Reshape merge = acc::moveLines(db(), A, B);
    EXPECT_FALSE(merge.ok);
    EXPECT_TRUE(merge.error.contains("falla forzada")) << qPrintable(merge.error);
    const acc::Reshape split = acc::splitByProduct(db(), A, {{"x", {{1, 1}}}}, -2);
    EXPECT_FALSE(split.ok);
    const acc::Reshape equal = acc::splitEqually(db(), A, 3, "Mesa 7", -2);
    EXPECT_FALSE(equal.ok);
    EXPECT_EQ(lines(A), a);
    EXPECT_EQ(lines(B), b);
    EXPECT_EQ(taxes(A), ta);
    EXPECT_EQ(value("select count(*) from tbl_espera", {}), 2);
    EXPECT_EQ(value("select estatus from cat_mesas where id = 7", {}), 1);
    EXPECT_EQ(value("select count(*) from tbl_espera where b_edit_mode = 1", {}), 0);
}

// A split or a transfer decided on the lines its window showed, while another
// till cancelled some of a line or added a round: nothing changes, the
// accounts stay unheld and the outcome says so.
TEST_F(AccountReshape, LinesChangedMeanwhileChangeNothing)
{
    const char *changes[] = {"update tbl_espera_items set qty = 1, total = 11.6 where id_espera = 50 and seq = 1",
                             "insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (50, 3, 1, "
                             "'Agua', 11.6)"};
    const std::function<acc::Reshape(const qv::ReadCheck &)> operations[] = {
        [&](const qv::ReadCheck &r) { return acc::splitByProduct(db(), A, {{"x", {{1, 2}}}}, -2, r); },
        [&](const qv::ReadCheck &r) { return acc::splitEqually(db(), A, 2, "Mesa 7", -2, r); },
        [&](const qv::ReadCheck &r) { return acc::moveLines(db(), A, B, {1}, r); },
    };
    for (const char *change : changes)
        for (size_t op = 0; op < std::size(operations); ++op) {
            SCOPED_TRACE(std::string(change) + " / operation " + std::to_string(op));
            main("delete from tbl_espera_items where id_espera = ? and seq = 3", {A});
            main("update tbl_espera_items set qty = 3, total = 34.8 where id_espera = ? and seq = 1", {A});
            const qv::ReadCheck shown = acc::linesAsRead(db(), A);
            qvtest::otherTill(QString::fromLatin1(change));
            // Read after the other till's change, so the comparison below expects that change to
            // survive and nothing else to be added.
            const QStringList a = lines(A), b = lines(B);
            const acc::Reshape r = operations[op](shown);
            EXPECT_TRUE(r.changedMeanwhile) << qPrintable(r.error);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(lines(A), a);
            EXPECT_EQ(lines(B), b);
            EXPECT_EQ(value("select count(*) from tbl_espera", {}), 2);
            EXPECT_EQ(value("select count(*) from tbl_espera where b_edit_mode = 1", {}), 0);
        }
    // As shown, the transfer goes through.
    EXPECT_TRUE(acc::moveLines(db(), A, B, {1}, acc::linesAsRead(db(), A)).ok);
}

// The split's draft in the scratch tables: a quantity between 1 and what is
// left, a line taken back whole, a sub-account deleted only once empty.
TEST_F(AccountReshape, SplitDraft)
{
    const QSqlDatabase local = dmData->dbLocal();
    acc::draft::start(local, db(), A);
    EXPECT_EQ(acc::draft::nextSubAccount(local), 1);
    acc::draft::addSubAccount(local, 1, "Mesa 7 SubCuenta - 1", "Mesa 7");
    EXPECT_FALSE(acc::draft::place(local, 1, 1, 0.5));
    EXPECT_FALSE(acc::draft::place(local, 1, 1, 4));
    EXPECT_TRUE(acc::draft::place(local, 1, 1, 2));
    EXPECT_TRUE(acc::draft::place(local, 1, 1, 1)); // the line is now all placed, in two rows
    EXPECT_EQ(acc::draft::lines(local).size(), 1u);
    EXPECT_EQ(acc::draft::deleteSubAccount(local, 1), acc::TransfieraAntes);
    const std::vector<acc::SubAccountPlan> plan = acc::draft::plan(local);
    ASSERT_EQ(plan.size(), 1u);
    ASSERT_EQ(plan[0].lines.size(), 2u);
    EXPECT_EQ(plan[0].lines[1].qty, 1.0);
    // The last row goes back first, so index 0 still names the other one when the list is read
    // again.
    acc::draft::takeBack(local, acc::draft::placed(local, 1)[1].key);
    acc::draft::takeBack(local, acc::draft::placed(local, 1)[0].key);
    EXPECT_EQ(acc::draft::lines(local).front().qty, 3.0);
    EXPECT_EQ(acc::draft::lines(local).front().total.toString(), "34.8000");
    EXPECT_TRUE(acc::draft::subAccounts(local).empty()); // emptied, it went
    EXPECT_EQ(acc::draft::deleteSubAccount(local, 1), acc::SinCuentasEliminar);
    EXPECT_EQ(acc::equalShare(qv::Currency::fromDouble(100), 3).toString(), "33.3333");
}

} // namespace
