// Returns of a sale: the lines moved in the working tables, and the one
// transaction that reduces the sale, writes the return document, its balance
// row and the goods back in stock, with the return folio advanced inside it.

#include "ServerDb.h"
#include "accounts/returns/ReturnSave.h"
#include "core/session/FolioLock.h"
#include "test_working_copy_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <set>

using namespace qv::acct;
using qv::Currency;

namespace {

// Drives returns of a sale from the working tables through to the saved documents. A test writes
// note 100 and its lines to the main database, loads them into the local working tables with
// Load_parts, moves quantities to the returned rows, and then builds a ReturnInput that saveReturn
// posts in the main database. The input is built after the moves because it is read from the
// working tables. Stock and the return folio counter carry over between the cases of one test, so
// their expected values add up. The server tests run the same steps in separate till processes
// that compete for the folio and for the sale.
class Returns : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        prepare();
    }
    // Kept apart from SetUp so that the server fixture, which makes its main connection in another
    // way, can seed the same company and products.
    void prepare()
    {
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockMaxWaitMs = 2000;
        // The counter holds the next folio to hand out: the first return takes 40 and leaves 41.
        main(QStringLiteral("update cat_company set id_return = 40 where id = 1"));
        for (int id : {1, 2, 3})
            addProduct({id, QStringLiteral("Producto %1").arg(id), 10});
    }
    // A note of class 0 whose balance and payment are given.
    void sale(int status, double saldo, double payment, double total = 116)
    {
        // The subtotal and tax are derived from the total at 16 percent, so 116 splits into 100
        // and 16. Balance and payment are stored as given, and callers keep them adding up to the
        // total.
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "amount, amount_sub, amount_tax, amount_total, amount_saldo, amount_payment) "
                            "values (100, 1, 0, 1, ?, 7, current_date, ?, ?, ?, ?, ?, ?)"),
             {status, total / 1.16, total / 1.16, total - total / 1.16, total, saldo, payment});
    }
    // Price and tax are per unit, so the defaults make a unit worth 50 + 8 = 58, the figure behind
    // most totals below. lot and rental act as marks, while size is the id of a size row, with 0
    // meaning none.
    struct Line {
        int seq, product;
        double qty;
        double price = 50, tax = 8;
        int lot = 0, size = 0, rental = 0;
    };
    void line(const Line &l)
    {
        // Row ids are 1000 + seq, so a seq can be used once per test run of the table. With the
        // defaults, 2 units give a total of (50 + 8) * 2 = 116 and a net amount of 50 * 2 = 100.
        // Without a lot, the lot number and expiry are bound as typed nulls, not as empty values.
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_real, price, tax, total, "
                            "unitario_neto, importe_neto, desc_short, id_status, b_lote, no_lote, dt_caducidad, "
                            "b_talla, id_talla, b_renta_activa) values (?, 100, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, "
                            "?, ?, ?, ?)"),
             {1000 + l.seq, l.seq, l.product, l.qty, l.qty, l.price, l.tax, (l.price + l.tax) * l.qty, l.price,
              l.price * l.qty, QStringLiteral("Producto %1").arg(l.product), l.lot ? 1 : 0,
              l.lot ? QVariant(QStringLiteral("L-7")) : QVariant(QMetaType(QMetaType::QString)),
              l.lot ? QVariant(QDate(2027, 1, 31)) : QVariant(QMetaType(QMetaType::QDate)),
              l.size ? 1 : 0, l.size, l.rental});
    }
    // Reads the working tables anew on each call. A copy taken before a move still holds the old
    // quantities, so the tests call this again after moving something.
    SaleLine lineOf(int seq)
    {
        for (const SaleLine &l : saleLines(dmData->dbLocal()))
            if (l.seq == seq)
                return l;
        // A fatal assertion cannot be used in a function that returns a value, so a missing line
        // is recorded as a failure and an empty line is handed back.
        ADD_FAILURE() << "no line " << seq;
        return {};
    }
    // Call this after the lines have been moved, since returnInput works out the amounts from the
    // working tables. The kind and tender are then set by hand, standing for the user's choice.
    ReturnInput input(int kind, int tender = 0)
    {
        const auto s = returnSale(dmData->dbQXV2(), 100);
        EXPECT_TRUE(s.has_value());
        ReturnInput in = returnInput(dmData->dbQXV2(), dmData->dbLocal(), *s, 1, 1);
        in.kind = kind;
        in.tender = tender;
        // Written in lower case on purpose: the saved document is expected to hold it in capitals,
        // accent included.
        in.note = QStringLiteral("cliente devolvió");
        return in;
    }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
    Currency money(const QString &sql, const QVariantList &v = {}) { return Currency::fromVariant(mainValue(sql, v)); }
    int count(const QString &sql, const QVariantList &v = {}) { return mainValue(sql, v).toInt(); }
};

// The three kinds of a return on one note of two units of 50 + 8: what the
// sale keeps, what the return document and its balance row say, and the folio
// taken and advanced by one.
TEST_F(Returns, EachKindSettlesTheSaleAsItsBalanceRowSays)
{
    struct Case {
        const char *name;
        int status;
        double saldo, payment;
        double units;         // units returned of line 1
        int kind;             // what the options dialog gave (-1 when none is due)
        int saleStatus;
        // The amounts are four-decimal text because they are compared with Currency::toString,
        // which keeps floating point out of the comparison.
        const char *saleTotal, *saleSaldo, *salePayment;
        const char *given;    // d: amount_devolver and the SALDOS amount
        int applied;          // SALDOS.f_aplicate
        int lines;            // lines the sale keeps
        double sfavor;        // QTY_SFAVOR of line 1
    };
    // Each unit is worth 58. In the first case the returned 58 comes off a debt of 116, so 58 is
    // still owed and no money moves. In the second, both paid units go back, which empties the
    // sale, sets it to status 3 and gives 116. In the third, the sale keeps its total and its
    // line, the unit is noted in qty_sfavor, and the 58 stays in the balance row with f_aplicate
    // 0.
    const Case cases[] = {
        {"owing sale, nothing to give back", 0, 116, 0, 1, NothingBack, 0, "58.0000", "58.0000", "0.0000", "0.0000", 1,
         1, 0},
        {"paid sale wholly for cash", 1, 0, 116, 2, MoneyBack, 3, "0.0000", "0.0000", "0.0000", "116.0000", 1, 0, 0},
        {"paid sale as balance in favour", 1, 0, 116, 1, BalanceInFavour, 1, "116.0000", "0.0000", "116.0000",
         "58.0000", 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse note 100 and line id 1001, so the earlier rows have to go first. Stock
        // and the folio counter are left to run on.
        main(QStringLiteral("delete from documents_parts"));
        main(QStringLiteral("delete from documents"));
        main(QStringLiteral("delete from saldos"));
        main(QStringLiteral("delete from documents_devueltos"));
        sale(c.status, c.saldo, c.payment);
        line({1, 1, 2});
        dmData->Load_parts(100);
        // Starts the case with no returned rows, so that nothing moved in the case before can
        // count in this one's totals.
        clearReturned(dmData->dbLocal());
        moveToReturn(dmData->dbLocal(), lineOf(1), c.units, true);
        // Read before saving, because the counter has moved on with each earlier case and the
        // return must take exactly this value.
        const int folio = count(QStringLiteral("select id_return from cat_company where id = 1"));
        ReturnInput in = input(NothingBack);
        // Money is due back only when the returned value exceeds what the sale still owes: 58
        // against a debt of 116 gives nothing, while 58 against a paid sale gives 58. The kind
        // does not matter yet, so the input starts as NothingBack and gets the case's kind
        // afterwards.
        EXPECT_EQ(in.money.d > Currency(), c.kind != NothingBack);
        in.kind = c.kind;
        const ReturnResult r = saveReturn(*dmData, in);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        EXPECT_EQ(r.folio, folio);
        EXPECT_EQ(count(QStringLiteral("select id_return from cat_company where id = 1")), folio + 1);
        EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 100")), c.saleStatus);
        EXPECT_EQ(money(QStringLiteral("select amount_total from documents where id = 100")).toString(), c.saleTotal);
        EXPECT_EQ(money(QStringLiteral("select amount_saldo from documents where id = 100")).toString(), c.saleSaldo);
        EXPECT_EQ(money(QStringLiteral("select amount_payment from documents where id = 100")).toString(),
                  c.salePayment);
        EXPECT_EQ(count(QStringLiteral("select b_online from documents where id = 100")), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where id_doc = 100")), c.lines);
        // A sale returned whole keeps no line, so there is no qty_sfavor to read.
        if (c.lines) {
            EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty_sfavor from documents_parts where id_doc = 100"))
                                 .toDouble(),
                             c.sfavor);
        }
        // The return document.
        QSqlQuery d = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select doc_no, id_class, id_status, amount_total, amount_payment, "
                                             "amount_devolver, id_rel_return, b_devsaldof, notas_ from documents "
                                             "where id = ?"),
                              {r.id});
        ASSERT_TRUE(d.next());
        EXPECT_EQ(d.value(0).toInt(), folio);
        EXPECT_EQ(d.value(1).toInt(), 6);
        EXPECT_EQ(d.value(2).toInt(), 3);
        // The document's total is the full value of the returned goods whatever is handed back: in
        // the first case it is 58 while the payment and amount_devolver are 0.
        EXPECT_EQ(Currency::fromVariant(d.value(3)).toString(), Currency::fromDouble(58 * c.units).toString());
        EXPECT_EQ(Currency::fromVariant(d.value(4)).toString(), c.given);
        EXPECT_EQ(Currency::fromVariant(d.value(5)).toString(), c.given);
        // The return document points back to the sale it came from.
        EXPECT_EQ(d.value(6).toInt(), 100);
        EXPECT_EQ(d.value(7).toInt(), c.kind == BalanceInFavour ? 1 : 0);
        EXPECT_EQ(qv::dbText(d.value(8)), QStringLiteral("CLIENTE DEVOLVIÓ"));
        // Its balance row, its returned goods against the sale and its entry.
        QSqlQuery s = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id_tipo, monto, f_aplicate, id_cliente from saldos "
                                             "where id_doc_generate = ?"),
                              {r.id});
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.value(0).toInt(), c.kind);
        EXPECT_EQ(Currency::fromVariant(s.value(1)).toString(), c.given);
        EXPECT_EQ(s.value(2).toInt(), c.applied);
        // Exactly one balance row is written per return, even when its amount is 0.
        EXPECT_FALSE(s.next());
        EXPECT_EQ(count(QStringLiteral("select count(*) from documents_devueltos where id_doc = 100 and b_tipo = 0 "
                                       "and qty = ?"),
                        {c.units}),
                  1);
        // The stock entry is found by the id in the result and carries the folio in its bill
        // number, for example DEVOLUCIÓN_40 for the first case.
        EXPECT_EQ(qv::dbText(mainValue(QStringLiteral("select bill_no from depot_in where id = ? and "
                                                      "b_devolucion = 1"),
                                       {r.entryId})),
                  QStringLiteral("DEVOLUCIÓN_%1").arg(folio));
    }
    // The 10 units at the start plus those returned by the three cases: 1, 2 and 1.
    EXPECT_DOUBLE_EQ(stock(1), 10 + 1 + 2 + 1);
    // The folio lock must be free again once the saves are over, or the next till would have to
    // wait for it.
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// Kit parts, lots, sizes and rental lines go back to stock as their row says;
// a rental line adds nothing to the returned total and its return line is at 0.
TEST_F(Returns, GoodsGoBackToStockByKind)
{
    addProduct({20, QStringLiteral("Kit"), 0, 1});
    addProduct({21, QStringLiteral("Parte"), 5});
    addProduct({22, QStringLiteral("Servicio"), 0, 0, 1});
    // One kit holds 2 of product 21, 1 of the service and 1 of product 3 as an ingredient.
    // Returning 2 kits must therefore add 2 * 2 = 4 to product 21 and nothing to the other two or
    // to the kit itself.
    addKitPart(20, 21, 2);
    addKitPart(20, 22, 1);
    addKitPart(20, 3, 1, 1); // an ingredient (kind 1) is not restocked
    // Product 2 keeps its stock by size as well; size row 5 starts at 4 and must go up together
    // with the product's own figure.
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, existencia) values (5, 2, 4)"));
    // The total matches the five lines below: 116 + 58 + 58 + 116 + 116 = 464.
    sale(1, 0, 464, 464);
    line({1, 20, 2});
    line({2, 1, 1, 50, 8, 1});
    line({3, 2, 1, 50, 8, 0, 5});
    line({4, 3, 1, 100, 16, 0, 0, 1});
    line({5, 3, 2});
    dmData->Load_parts(100);
    for (int seq : {1, 2, 3, 4})
        moveToReturn(dmData->dbLocal(), lineOf(seq), lineOf(seq).qty, true);
    moveToReturn(dmData->dbLocal(), lineOf(5), 1, false);
    ReturnInput in = input(MoneyBack);
    EXPECT_EQ(in.ret.total.toString(), QStringLiteral("290.0000")); // 116 + 58 + 58 + 58, the rental line not counted
    const ReturnResult r = saveReturn(*dmData, in);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    // A kit has no stock of its own to raise; its parts take the units instead.
    EXPECT_DOUBLE_EQ(stock(20), 0);
    EXPECT_DOUBLE_EQ(stock(21), 5 + 4);
    EXPECT_DOUBLE_EQ(stock(22), 0);
    EXPECT_DOUBLE_EQ(stock(1), 11);
    EXPECT_DOUBLE_EQ(stock(2), 11);
    EXPECT_DOUBLE_EQ(stock(3), 11); // the rental unit, not the line kept out of stock
    // One unit of the size comes back, 4 + 1.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select existencia from products_tallascolores where id = 5")).toDouble(),
                     5);
    QSqlQuery lot = qv::run(dmData->dbQXV2(),
                            QStringLiteral("select qty, no_lote, dt_caducidad, id_in from products_lote"));
    ASSERT_TRUE(lot.next());
    EXPECT_DOUBLE_EQ(lot.value(0).toDouble(), 1);
    EXPECT_EQ(qv::dbText(lot.value(1)), QStringLiteral("L-7"));
    EXPECT_EQ(lot.value(2).toDate(), QDate(2027, 1, 31));
    // The lot row is tied to the stock entry of this same return, and it keeps the number and
    // expiry of the line sold.
    EXPECT_EQ(lot.value(3).toInt(), r.entryId);
    EXPECT_EQ(count(QStringLiteral("select count(*) from depot_in_items where id_in = ?"), {r.entryId}), 4);
    EXPECT_EQ(count(QStringLiteral("select items_count from depot_in where id = ?"), {r.entryId}), 5);
    EXPECT_EQ(money(QStringLiteral("select total from documents_parts where id_doc = ? and id_prod = 3 and qty = 1 "
                                   "and seq = 4"),
                    {r.id})
                  .toString(),
              QStringLiteral("0.0000"));
    EXPECT_EQ(money(QStringLiteral("select amount_total from documents where id = ?"), {r.id}).toString(),
              QStringLiteral("290.0000"));
}

// Moving part of a line back keeps the returned row with the rest; "move all"
// answered No for a line leaves that line in the sale untouched.
TEST_F(Returns, MovesKeepEveryLineAddingUp)
{
    sale(1, 0, 464, 464);
    line({1, 1, 5});
    line({2, 2, 2});
    dmData->Load_parts(100);
    clearReturned(dmData->dbLocal());
    // Three of the five units are moved and one is brought back, so 2 stay returned (2 * 58 = 116)
    // and 3 stay in the sale (3 * 58 = 174). qty and qtyReturn must go on adding up to qtyReal,
    // here 3 + 2 = 5.
    moveToReturn(dmData->dbLocal(), lineOf(1), 3, true);
    moveBack(dmData->dbLocal(), returnedRows(dmData->dbLocal()).front(), 1);
    std::vector<ReturnedRow> rows = returnedRows(dmData->dbLocal());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].qty, 2);
    EXPECT_EQ(rows[0].total.toString(), QStringLiteral("116.0000"));
    EXPECT_EQ(rows[0].idOper, 1);
    SaleLine l = lineOf(1);
    EXPECT_DOUBLE_EQ(l.qty, 3);
    EXPECT_DOUBLE_EQ(l.qtyReturn, 2);
    EXPECT_DOUBLE_EQ(l.qtyReal, 5);
    EXPECT_EQ(l.total.toString(), QStringLiteral("174.0000"));
    // Too many is refused before anything moves.
    EXPECT_FALSE(quantityRefusal(4, l.qty).isEmpty());

    std::vector<int> asked;
    moveAllToReturn(dmData->dbLocal(), [&](const SaleLine &s) {
        asked.push_back(s.seq);
        return false;
    });
    EXPECT_EQ(asked, std::vector<int>{2}); // line 1 already has its returned row
    l = lineOf(1);
    EXPECT_DOUBLE_EQ(l.qty, 0);
    EXPECT_DOUBLE_EQ(l.qtyReturn, 5);
    // A line with nothing left in the sale drops to status 0, and moving it again is refused
    // further down.
    EXPECT_EQ(l.idStatus, 0);
    const SaleLine untouched = lineOf(2);
    EXPECT_DOUBLE_EQ(untouched.qty, 2);
    EXPECT_EQ(untouched.idStatus, 1);
    EXPECT_EQ(returnedRows(dmData->dbLocal()).size(), 1u);
    EXPECT_FALSE(moveRefusal(&l).isEmpty());

    // Bringing everything back must restore the line fully: quantity 5, status 1 and a total of 5
    // * 58 = 290.
    moveAllBack(dmData->dbLocal());
    EXPECT_TRUE(returnedRows(dmData->dbLocal()).empty());
    l = lineOf(1);
    EXPECT_DOUBLE_EQ(l.qty, 5);
    EXPECT_DOUBLE_EQ(l.qtyReturn, 0);
    EXPECT_EQ(l.idStatus, 1);
    EXPECT_EQ(l.total.toString(), QStringLiteral("290.0000"));
}

// A failure at the last statement (the lot of the goods back) leaves the sale,
// its lines, the stock, the balances and the return folio as they were.
TEST_F(Returns, FailureInTheStockReentryUndoesTheWholeReturn)
{
    unprepared(QStringLiteral("create exception no_lote 'lote rechazado'"));
    // Firebird fires triggers of the same event in order of position, so position 9 lets those
    // with lower numbers do their work before this one raises.
    unprepared(QStringLiteral("create trigger products_lote_no for products_lote active before insert position 9 "
                              "as begin exception no_lote; end"));
    sale(1, 0, 116);
    // The line carries a lot because only goods with a lot cause the insert that the trigger
    // rejects.
    line({1, 1, 2, 50, 8, 1});
    dmData->Load_parts(100);
    moveToReturn(dmData->dbLocal(), lineOf(1), 2, true);
    const ReturnResult r = saveReturn(*dmData, input(MoneyBack));
    EXPECT_FALSE(r.ok());
    // The database's own message has to reach the result, so the user can see why the save failed.
    EXPECT_TRUE(r.error.contains(QStringLiteral("lote rechazado"))) << qPrintable(r.error);
    // The one document left is the sale; the return document written earlier in the transaction is
    // gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents")), 1);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 100")), 1);
    EXPECT_EQ(money(QStringLiteral("select amount_total from documents where id = 100")).toString(),
              QStringLiteral("116.0000"));
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from documents_parts where id_doc = 100")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(stock(1), 10);
    EXPECT_EQ(count(QStringLiteral("select count(*) from saldos")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from depot_in")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_devueltos")), 0);
    // The counter is advanced inside the same transaction, so the rollback gives folio 40 back and
    // leaves no gap in the numbering.
    EXPECT_EQ(count(QStringLiteral("select id_return from cat_company where id = 1")), 40);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
    // The working tables keep the return as it was, to try again.
    EXPECT_EQ(returnedRows(dmData->dbLocal()).size(), 1u);
}

// Runs the return tests that need several processes on one database. Its SetUp calls
// CoreTest::SetUp directly instead of the one in SaleFixture, so the main connection is opened
// here, after the server database has been chosen.
class ReturnsServer : public Returns {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // An empty text means the database is ready. A fatal failure here ends SetUp before
        // connecting, and GoogleTest then does not run the test body.
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("RETURNS_TWO.FDB")), QString());
        connectMain();
        // Needs the main connection, as it writes the company's folio and the products.
        prepare();
    }
};

// Both tills wait for the file GO, then each returns every unit of its sale
// for cash; what each printed, in till order.
QStringList race(const QString &folder, const std::vector<int> &sales)
{
    const QString go = folder + QStringLiteral("GO");
    std::vector<std::unique_ptr<QProcess>> tills;
    // Each till is started and must print ready before the next one starts. With both known to be
    // waiting, the GO file releases them at nearly the same moment; without this step the first
    // could finish before the second had begun.
    for (int sale : sales) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder);
        p->start(QStringLiteral(QV_RETURN_TILL), {go, QString::number(sale)});
        EXPECT_TRUE(p->waitForReadyRead(60000)) << p->readAllStandardError().constData();
        EXPECT_EQ(p->readLine().trimmed(), QByteArray("ready")) << p->readAllStandardError().constData();
        tills.push_back(std::move(p));
    }
    // Creating the file is the whole signal. The temporary QFile closes it at the end of the
    // statement.
    QFile(go).open(QIODevice::WriteOnly);
    QStringList out;
    // Results are collected in the order of the sales passed in, not in the order in which the
    // tills finish.
    for (auto &p : tills) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        out << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    // Left in place, the file would release the tills of a later race in the same folder at once.
    QFile::remove(go);
    return out;
}

// Two tills with the same paid note open return all of it for cash: one gives
// the money back and restocks, the other is refused and writes nothing.
TEST_F(ReturnsServer, TwoTillsReturningOneSaleGiveItBackOnce)
{
    sale(1, 0, 116);
    line({1, 1, 2});
    const QStringList out = race(folder->path(), {100, 100});
    // Which till wins is not fixed, so the answers are counted by their first word and not by
    // position.
    const int saved = int(out.filter(QRegularExpression(QStringLiteral("^saved "))).size());
    ASSERT_EQ(saved, 1) << qPrintable(out.join(QLatin1Char('|')));
    // The losing till must report that the sale was already returned, with the exact text of
    // ReturnTaken, and not some database error.
    EXPECT_EQ(out.filter(QRegularExpression(QStringLiteral("^taken "))),
              QStringList{QStringLiteral("taken ") + QString::fromUtf8(ReturnTaken)});
    // 10 + 2 units. A second restocking would show 14.
    EXPECT_DOUBLE_EQ(stock(1), 12);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id_class = 6")), 1);
    EXPECT_EQ(money(QStringLiteral("select sum(amount_devolver) from documents where id_class = 6")).toString(),
              QStringLiteral("116.0000"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from saldos")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_devueltos")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from depot_in")), 1);
    // Just one folio is used up: the refused till leaves the counter at 41, not 42.
    EXPECT_EQ(count(QStringLiteral("select id_return from cat_company where id = 1")), 41);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 100")), 3);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// Two tills returning two sales at once each take a folio of their own under
// the lock; the counter moves by two.
TEST_F(ReturnsServer, TwoTillsReturnWithTheirOwnFolios)
{
    sale(1, 0, 116);
    line({1, 1, 2});
    // Copies note 100 as a second paid sale with id 200 and number 8, so the tills compete for the
    // folio counter but not for the same sale.
    main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, amount, "
                        "amount_sub, amount_tax, amount_total, amount_saldo, amount_payment) select 200, id_company, "
                        "id_class, id_client, id_status, 8, doc_date, amount, amount_sub, amount_tax, amount_total, "
                        "amount_saldo, amount_payment from documents where id = 100"));
    // The copied line needs an id of its own; 2001 keeps clear of the 1000 + seq ids that line()
    // gives.
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_real, price, tax, total, "
                        "unitario_neto, importe_neto, desc_short, id_status) select 2001, 200, seq, id_prod, qty, "
                        "qty_real, price, tax, total, unitario_neto, importe_neto, desc_short, id_status "
                        "from documents_parts where id_doc = 100"));
    const QStringList out = race(folder->path(), {100, 200});
    std::set<int> folios;
    for (const QString &o : out) {
        ASSERT_TRUE(o.startsWith(QLatin1String("saved "))) << qPrintable(o);
        // The folio is the third word of what a till prints after a save.
        folios.insert(o.section(QLatin1Char(' '), 2, 2).toInt());
    }
    // A set is used because either till may come first. If both had taken the same folio, the set
    // would hold a single value and the check would fail.
    EXPECT_EQ(folios, (std::set<int>{40, 41}));
    EXPECT_EQ(count(QStringLiteral("select id_return from cat_company where id = 1")), 42);
    EXPECT_EQ(count(QStringLiteral("select count(distinct doc_no) from documents where id_class = 6")), 2);
    // Both sales put their 2 units back: 10 + 2 + 2.
    EXPECT_DOUBLE_EQ(stock(1), 14);
}

// An editor left open while the sale is returned elsewhere: its save is refused
// with the reason, and the sale, the stock and the folio stay as the first
// return left them.
TEST_F(Returns, AReturnOfALineReturnedMeanwhileIsRefused)
{
    sale(1, 0, 116);
    line({1, 1, 2});
    dmData->Load_parts(100);
    moveToReturn(dmData->dbLocal(), lineOf(1), 2, true);
    // The input is fixed before the first save and used for both, as an editor left open would do.
    // The second save therefore has to notice the change from the database, since its own figures
    // still look valid.
    const ReturnInput stale = input(MoneyBack);
    ASSERT_TRUE(saveReturn(*dmData, stale).ok());
    const ReturnResult again = saveReturn(*dmData, stale);
    EXPECT_FALSE(again.ok());
    // taken sets this refusal apart from other failures, so a caller need not compare texts.
    EXPECT_TRUE(again.taken);
    EXPECT_EQ(again.error, QString::fromUtf8(ReturnTaken));
    EXPECT_DOUBLE_EQ(stock(1), 12);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id_class = 6")), 1);
    // The refused save uses no folio: 40 went to the first return and the counter stays at 41.
    EXPECT_EQ(count(QStringLiteral("select id_return from cat_company where id = 1")), 41);
}

// A return on a note with an instalment plan takes what it takes off the
// balance from the pending instalments, oldest first: one left owing nothing is
// cancelled, one still owing a late charge stays pending and keeps the note
// open, and a note returned whole has nothing left pending.
TEST_F(Returns, APlannedNoteLosesItsReturnFromItsPendingInstalments)
{
    // As the cases use it, estatus 0 is pending, 1 paid and 2 cancelled. monto is the part of the
    // plan still to pay and penalty the late charge on top of it.
    struct Instalment {
        const char *monto, *penalty;
        int estatus;
    };
    struct Case {
        const char *name;
        double saldo;
        double units; // of the note's two units of 58
        int kind;
        std::vector<Instalment> before, after;
        int saleStatus;
    };
    // Converts through text to keep the amounts exact. The optional is opened without a check, so
    // the texts in the table must be valid numbers.
    const auto amount = [](const char *text) { return *Currency::fromString(QString::fromLatin1(text)); };
    // A unit is worth 58. In the second case 40 clears the first instalment and the other 18 comes
    // off the second, 76 - 18 = 58. In the third, 116 is returned against a debt of 58, so 58
    // cancels the pending instalment and the other 58 goes back as money. In the fourth, the late
    // charge of 30 is not reduced and keeps the note at 0. In the last, the same charge is
    // cancelled with its amount kept, because no goods remain.
    const Case cases[] = {
        {"a unit off two instalments of 58 cancels the first", 116, 1, NothingBack,
         {{"58", "0", 0}, {"58", "0", 0}}, {{"0", "0", 2}, {"58", "0", 0}}, 0},
        {"a unit off instalments of 40 and 76 reaches the second", 116, 1, NothingBack,
         {{"40", "0", 0}, {"76", "0", 0}}, {{"0", "0", 2}, {"58", "0", 0}}, 0},
        {"a paid instalment is left alone and the money beyond the debt goes back", 58, 2, MoneyBack,
         {{"58", "0", 1}, {"58", "0", 0}}, {{"58", "0", 1}, {"0", "0", 2}}, 3},
        {"a late charge still owed keeps the note pending", 0, 1, MoneyBack,
         {{"58", "0", 1}, {"0", "30", 0}}, {{"58", "0", 1}, {"0", "30", 0}}, 0},
        {"a note returned whole leaves no late charge pending", 0, 2, MoneyBack,
         {{"58", "0", 1}, {"0", "30", 0}}, {{"58", "0", 1}, {"0", "30", 2}}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *t : {"documents_corrida", "documents_parts", "documents", "saldos", "documents_devueltos"})
            main(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The sale starts at status 0 in every case, even with no balance left, since its plan may
        // still hold a pending late charge.
        sale(0, c.saldo, 116 - c.saldo);
        line({1, 1, 2});
        int seq = 0;
        for (const Instalment &i : c.before) {
            ++seq;
            // The id equals seq, which lets the check below find each row again. The dates run 30
            // days apart from 30 days ago: the first instalment is overdue and the second falls
            // today, which gives oldest first a clear meaning.
            main(QStringLiteral("insert into documents_corrida (id, id_doc, seq, date_corrida, monto, "
                                "monto_penalizacion, recargo, total_cobrar, tipo_cobro, estatus) values (?, 100, ?, ?, "
                                "?, ?, 0, ?, 1, ?)"),
                 {seq, seq, QDate::currentDate().addDays(seq * 30 - 60), amount(i.monto).toSql(),
                  amount(i.penalty).toSql(), amount(i.monto).toSql(), i.estatus});
        }
        dmData->Load_parts(100);
        clearReturned(dmData->dbLocal());
        moveToReturn(dmData->dbLocal(), lineOf(1), c.units, true);
        ReturnInput in = input(c.kind);
        const ReturnResult r = saveReturn(*dmData, in);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        seq = 0;
        // The expected rows stand in the same order as those inserted. A cancelled instalment is
        // still looked up, because it stays in the table with estatus 2 instead of being deleted.
        for (const Instalment &i : c.after) {
            ++seq;
            QSqlQuery q = qv::run(dmData->dbQXV2(),
                                  QStringLiteral("select monto, monto_penalizacion, estatus from documents_corrida "
                                                 "where id = ?"),
                                  {seq});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(Currency::fromVariant(q.value(0)), amount(i.monto)) << seq;
            EXPECT_EQ(Currency::fromVariant(q.value(1)), amount(i.penalty)) << seq;
            EXPECT_EQ(q.value(2).toInt(), i.estatus) << seq;
        }
        EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 100")), c.saleStatus);
    }
}

} // namespace
