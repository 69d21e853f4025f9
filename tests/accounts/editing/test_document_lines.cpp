// A stored document's lines changed in the working copy and written back in one
// transaction: a layaway's stock follows the difference only, loaded lines keep
// their stored currency and rate, a pending document's balance follows its
// total, and a failed save leaves the document as it was.

#include "../layaway/layaway_fixture.h"
#include "accounts/editing/DocumentLines.h"

using namespace qv::acct::editing;
using qv::Currency;

namespace {

class DocumentLines : public qvtest::LayawayFixture {
protected:
    Ledger ledger;
    qv::sales::LineDialogs dialogs;

    void load(int doc) { loadLines(*dmData, doc, ledger); }
    WorkLine lineOf(int product)
    {
        for (const WorkLine &l : workLines(dmData->dbLocal()))
            if (l.idProd == product)
                return l;
        return {};
    }
    AddOutcome add(int doc, int kind, int product, double qty)
    {
        return qv::acct::editing::addProduct(*dmData, {doc, kind, QString::number(product), false, qty}, ledger, dialogs);
    }
    SaveResult save(int doc, int kind) { return saveDocument(*dmData, {doc, kind, 7, QStringLiteral("nota")}, ledger); }
};

// Each row edits a layaway of product 1 (5 ordered, 2 delivered; 10 in stock)
// and says what stock and lines the save leaves.
TEST_F(DocumentLines, LayawayStockFollowsTheDifference)
{
    struct Case {
        const char *name;
        double remove;     // from the stored line
        double addBefore;  // of the same product, before removing
        bool refused;      // more than ordered less delivered
        double stockAfter;
        double qtyAfter;
    } cases[] = {
        {"removing 4 of 3 removable is refused", 4, 0, true, 10, 5},
        {"removing 3 puts 3 back", 3, 0, false, 13, 2},
        {"adding 2 then removing 2 moves nothing", 2, 2, false, 10, 5},
        {"adding 2 takes 2 out", 0, 2, false, 8, 7},
    };
    int doc = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++doc;
        main(QStringLiteral("update products set inv_qty = 10 where id = 1"));
        document(doc, Layaway, 0, 580);
        line({doc * 10, doc, 1, 5, 2});
        ledger = {};
        load(doc);
        if (c.addBefore > 0)
            ASSERT_TRUE(add(doc, Layaway, 1, c.addBefore).added());
        if (c.remove > 0) {
            const WorkLine l = lineOf(1);
            if (c.remove > removable(l)) {
                EXPECT_TRUE(c.refused);
            } else {
                EXPECT_FALSE(c.refused);
                removeQuantity(dmData->dbLocal(), l, c.remove, ledger);
            }
        }
        ASSERT_TRUE(save(doc, Layaway).saved);
        EXPECT_DOUBLE_EQ(stock(1), c.stockAfter);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty) from documents_parts where id_doc = ?"), {doc}),
                         c.qtyAfter);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty_entregado) from documents_parts where id_doc = ?"), {doc}),
                         2);
    }
}

// A note checks stock, a quotation and an order do not; a note's edit moves no stock.
TEST_F(DocumentLines, StockRulesByKind)
{
    stocked(4, 0, 58);
    struct Case {
        int kind;
        bool added;
    } cases[] = {{Note, false}, {Quotation, true}, {Order, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        dmData->ClearTempParts();
        const AddOutcome o = add(600 + c.kind, c.kind, 4, 1);
        EXPECT_EQ(o.added(), c.added);
        if (!c.added)
            EXPECT_EQ(o.message, QStringLiteral("El producto no tiene existencias."));
    }
    document(700, Note, 1, 116, 116);
    line({7000, 700, 1, 1});
    load(700);
    ASSERT_TRUE(add(700, Note, 2, 3).added());
    ASSERT_TRUE(save(700, Note).saved);
    EXPECT_DOUBLE_EQ(stock(2), 10);
}

// A product added twice grows its line at the first price; the new line's
// price splits the tax out of the sale price.
TEST_F(DocumentLines, AddedProductSplitsItsPriceAndGrowsItsLine)
{
    document(710, Quotation, 0, 0);
    ASSERT_TRUE(add(710, Quotation, 2, 1).added());
    main(QStringLiteral("update products_prices set price = 232 where id_product = 2"));
    ASSERT_TRUE(add(710, Quotation, 2, 2).added());
    const WorkLine l = lineOf(2);
    EXPECT_DOUBLE_EQ(l.qty, 3);
    EXPECT_EQ(l.price, Currency::fromUnits(100));
    EXPECT_EQ(l.tax, Currency::fromUnits(16));
    EXPECT_EQ(l.total, Currency::fromUnits(348));
    EXPECT_EQ(l.isNew, 1);
    EXPECT_EQ(workLines(dmData->dbLocal()).size(), 1u);
}

// A dollar line keeps its currency and rate through the edit, and its tax is
// charged once on its stored price; the line keeps its key.
TEST_F(DocumentLines, ForeignLineKeepsItsRate)
{
    document(720, Order, 0, 116);
    line({7200, 720, 3, 1, 0, 10, 1.6, 2, 17.25});
    load(720);
    const WorkLine l = lineOf(3);
    EXPECT_EQ(l.price, Currency::fromUnits(10));
    EXPECT_EQ(l.tax, *Currency::fromString(u"1.6"));
    ASSERT_TRUE(save(720, Order).saved);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where id = 7200 and id_doc = 720")), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select id_moneda from documents_parts where id_doc = 720")).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select cambio from documents_parts where id_doc = 720"))),
              *Currency::fromString(u"17.25"));
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_total from documents where id = 720"))),
              *Currency::fromString(u"11.6"));
}

// A pending document's balance is its new total less what was paid, never
// below 0; a paid one keeps its balance.
TEST_F(DocumentLines, PendingBalanceFollowsTheTotal)
{
    struct Case {
        int status;
        double payment, saldo;
        double remove;
        double saldoAfter;
    } cases[] = {
        {0, 100, 248, 1, 132},  // 2 x 116 - 100
        {0, 300, 48, 1, 0},     // paid beyond the new total
        {1, 348, 0, 1, 0},      // paid: kept
    };
    int doc = 800;
    for (const Case &c : cases) {
        SCOPED_TRACE(doc);
        ++doc;
        document(doc, Note, c.status, 348, c.payment, c.saldo);
        line({doc * 10, doc, 1, 3});
        ledger = {};
        load(doc);
        // A note's line is removed whole and put back with what remains.
        WorkLine l = lineOf(1);
        l.qty -= c.remove;
        recomputeAmounts(l, dmData->FNO_DIGITS);
        updateWorkLine(dmData->dbLocal(), l);
        ASSERT_TRUE(save(doc, Note).saved);
        EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_total from documents where id = ?"), {doc})),
                  Currency::fromUnits(232));
        EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_saldo from documents where id = ?"), {doc})),
                  Currency::fromDouble(c.saldoAfter));
        EXPECT_EQ(mainValue(QStringLiteral("select b_online from documents where id = ?"), {doc}).toInt(), 2);
    }
}

// A line the database refuses on the reinsert rolls the whole save back: the
// stored lines, the header and the stock stay as they were.
TEST_F(DocumentLines, FailedReinsertKeepsTheDocument)
{
    document(900, Layaway, 0, 580);
    line({9000, 900, 1, 5, 2});
    load(900);
    removeQuantity(dmData->dbLocal(), lineOf(1), 3, ledger);
    unprepared(QStringLiteral("create exception e_no_line 'linea rechazada'"));
    unprepared(QStringLiteral("create trigger t_no_line for documents_parts before insert as begin "
                              "if (new.id_doc = 900) then exception e_no_line; end"));
    const SaveResult r = save(900, Layaway);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.contains(QStringLiteral("linea rechazada"))) << qPrintable(r.error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where id = 9000")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty from documents_parts where id = 9000")), 5);
    EXPECT_DOUBLE_EQ(stock(1), 10);
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_total from documents where id = 900"))),
              Currency::fromUnits(580));
    // The working copy still holds the edit for another try.
    EXPECT_DOUBLE_EQ(lineOf(1).qty, 2);
}

// "Editar": an entered price with tax is split; a whole-number discount applies to the gross price.
TEST_F(DocumentLines, RepriceSplitsAndDiscounts)
{
    struct Case {
        const char *entered;
        bool taxBox;
        double discount;
        const char *price, *tax, *total;
    } cases[] = {
        {"232", true, 0, "200", "32", "464"},
        {"200", false, 0, "200", "32", "464"},
        {"232", true, 10, "180", "28.8", "417.6"},
        {"232", true, 9.5, "180", "28.8", "417.6"}, // 9.5 rounds to the even 10
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entered);
        WorkLine l;
        l.qty = 2;
        l.percDesc = c.discount;
        reprice(l, *Currency::fromString(QString::fromLatin1(c.entered)), c.taxBox, 16, -2);
        EXPECT_EQ(l.price, *Currency::fromString(QString::fromLatin1(c.price)));
        EXPECT_EQ(l.tax, *Currency::fromString(QString::fromLatin1(c.tax)));
        EXPECT_EQ(l.total, *Currency::fromString(QString::fromLatin1(c.total)));
        EXPECT_EQ(l.unitarioNeto, Currency::fromUnits(200));
    }
}

} // namespace

// An editor open on a paid note while another till returns from it, pays or
// cancels a payment of it: its save is refused in the program's words and the
// other till's change stands. Each change is written on a connection of its own,
// as that till writes it.
TEST_F(DocumentLines, SaveRefusedWhenAnotherTillChangedTheDocument)
{
    struct Case {
        const char *name;
        const char *change[2];
    } cases[] = {
        {"a unit returned for cash",
         {"update documents_parts set qty = qty - 1, qty_return = 1, total = total - 116 where id_doc = ?",
          "update documents set amount_total = amount_total - 116 where id = ?"}},
        {"a payment cancelled",
         {"update documents_cred_payment set status = 2 where id_doc = ?",
          "update documents set amount_payment = 0, amount_saldo = amount_total, id_status = 0 where id = ?"}},
        {"a return document made", {"insert into documents (id_class, id_rel_return, id_status) values (6, ?, 3)", ""}},
        {"nothing", {"", ""}},
    };
    int doc = 700;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++doc;
        document(doc, Note, 1, 232, 232, 0);
        line({doc * 10, doc, 1, 2});
        main(QStringLiteral("insert into documents_cred_payment (id_doc, monto, status) values (?, 232, 1)"), {doc});
        main(QStringLiteral("update documents_parts set qty_pagado = qty where id_doc = ?"), {doc});
        ledger = {};
        load(doc);
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), "qv_other_till");
            ASSERT_TRUE(other.open());
            for (const char *sql : c.change)
                if (*sql)
                    qvtest::exec(other, QString::fromUtf8(sql), {doc});
            other.close();
        }
        QSqlDatabase::removeDatabase("qv_other_till");
        const double qtyAfterOther = number(QStringLiteral("select sum(qty) from documents_parts where id_doc = ?"), {doc});
        const SaveResult r = save(doc, Note);
        if (std::string(c.name) == "nothing") {
            EXPECT_TRUE(r.saved) << qPrintable(r.error);
            EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_pagado from documents_parts where id_doc = ?"), {doc}), 2)
                << "the paid note's line is still paid after its edit";
            continue;
        }
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.error, QString::fromUtf8(ChangedMeanwhile));
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty) from documents_parts where id_doc = ?"), {doc}),
                         qtyAfterOther);
    }
}

