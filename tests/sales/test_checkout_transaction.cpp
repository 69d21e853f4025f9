// The document transaction on a real Firebird file: the rows of a whole sale,
// all-or-nothing against a failure at each statement, the parked record it
// consumes, and the payment split.

#include "OtherTill.h"
#include "checkout_fixture.h"
#include "core/money/AmountInWords.h"
#include "core/session/FolioLock.h"

#include <QSqlQuery>

namespace {

using namespace qvtest;

class CheckoutTransaction : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        layOutCheckoutProducts([this](const QString &sql, const QVariantList &v) { main(sql, v); });
    }
    int count(const QString &table) { return mainValue(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
    int noteCounter() { return mainValue(QStringLiteral("select id_note from cat_company where id = 1")).toInt(); }
    QVariant row(const QString &sql, const QVariantList &v = {}) { return mainValue(sql, v); }
};

// A note of a plain line, a kit, a lot line, a sized line and an IEPS line paid
// with three tenders: every table gets its rows, stock, lot and size go down,
// the counter moves by one and each payment splits by the sale's own taxes.
TEST_F(CheckoutTransaction, MixedNoteWritesEveryRow)
{
    const int folioBefore = noteCounter();
    const DocumentInput in = mixedNote();
    const DocumentResult r = writeDocument(*dmData, in);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.folio, folioBefore);
    EXPECT_EQ(noteCounter(), folioBefore + 1);

    QSqlQuery h = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_class, id_status, amount, amount_sub, amount_tax, amount_total, "
                                         "amount_saldo, amount_payment, doc_no, doc_date, doc_payment, doc_time, "
                                         "amount_words, b_descontado, b_trazabilidad, id_turno, notas_, doc_noid, "
                                         "t_folio, id_terminal, b_recoger, date_recoger from documents where id = ?"),
                          {r.id});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 0);
    EXPECT_EQ(h.value(1).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(h.value(2)), money("508.08"));
    EXPECT_EQ(Currency::fromVariant(h.value(3)), money("430"));
    EXPECT_EQ(Currency::fromVariant(h.value(4)), money("78.08"));
    EXPECT_EQ(Currency::fromVariant(h.value(5)), money("508.08"));
    EXPECT_EQ(Currency::fromVariant(h.value(6)), Currency());
    EXPECT_EQ(Currency::fromVariant(h.value(7)), money("508.08"));
    EXPECT_EQ(h.value(8).toInt(), folioBefore);
    EXPECT_EQ(h.value(9).toDate(), QDate::currentDate()); // no capture date: the server's date
    EXPECT_EQ(h.value(10).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(h.value(11).toTime(), QTime(10, 30, 0));
    EXPECT_EQ(qv::dbText(h.value(12)), AmountInWords(1, 508.08));
    EXPECT_EQ(h.value(13).toInt(), 1);
    EXPECT_EQ(h.value(14).toInt(), 1);
    EXPECT_EQ(h.value(15).toInt(), 7);
    EXPECT_EQ(qv::dbText(h.value(16)), QStringLiteral("entregar, por la tarde"));
    EXPECT_EQ(qv::dbText(h.value(17)), QString());
    EXPECT_EQ(h.value(18).toInt(), 0);
    EXPECT_EQ(h.value(19).toInt(), 1);
    EXPECT_EQ(h.value(20).toInt(), 0);
    EXPECT_TRUE(h.value(21).isNull());

    // Lines: one per cart line; the expiry only on the lot line; paid quantities.
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_parts where id_doc = ?"), {r.id}).toInt(), 5);
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_parts where id_doc = ? and dt_caducidad is not null"),
                  {r.id})
                  .toInt(),
              1);
    EXPECT_EQ(row(QStringLiteral("select dt_caducidad from documents_parts where id_doc = ? and seq = 3"), {r.id})
                  .toDate(),
              QDate(2027, 6, 30));
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_parts where id_doc = ? and qty_pagado = qty and "
                                 "qty_real = 0 and id_status = 1 and id_turno = 7 and comision_unitario = 0.5"),
                  {r.id})
                  .toInt(),
              5);
    EXPECT_EQ(Currency::fromVariant(
                  row(QStringLiteral("select total from documents_parts where id_doc = ? and seq = 5"), {r.id})),
              money("125.28"));

    // Kit rows: every component and the ingredient of no product, quantities times the line's.
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_kit where id_doc = ? and seq = 2"), {r.id}).toInt(),
              3);
    EXPECT_DOUBLE_EQ(
        row(QStringLiteral("select qty from documents_kit where id_doc = ? and id_producto = 21"), {r.id}).toDouble(), 2);
    EXPECT_EQ(row(QStringLiteral("select ntipo from documents_kit where id_doc = ? and id_producto = 0"), {r.id}).toInt(),
              1);

    // Line taxes of the IEPS line, against its own DOCUMENTS_PARTS row, highest place first.
    const int iepsLine =
        row(QStringLiteral("select id from documents_parts where id_doc = ? and seq = 5"), {r.id}).toInt();
    QSqlQuery t = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select impuesto, importe, base, order_ from documents_parts_imp "
                                         "where id_doc = ? and id_parts = ? order by id"),
                          {r.id, iepsLine});
    ASSERT_TRUE(t.next());
    EXPECT_EQ(qv::dbText(t.value(0)), QStringLiteral("003"));
    EXPECT_EQ(Currency::fromVariant(t.value(1)), money("8"));
    ASSERT_TRUE(t.next());
    EXPECT_EQ(qv::dbText(t.value(0)), QStringLiteral("002"));
    EXPECT_EQ(Currency::fromVariant(t.value(2)), money("108"));
    EXPECT_FALSE(t.next());

    // Stock: plain, kit parts, lot and size go down; the kit itself and the ingredient move nothing.
    EXPECT_DOUBLE_EQ(stock(10), 48);
    EXPECT_DOUBLE_EQ(stock(20), 0);
    EXPECT_DOUBLE_EQ(stock(21), 38);
    EXPECT_DOUBLE_EQ(stock(22), 39);
    EXPECT_DOUBLE_EQ(stock(30), 28);
    EXPECT_DOUBLE_EQ(stock(40), 17);
    EXPECT_DOUBLE_EQ(stock(50), 9);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty from products_lote where id = 300")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select existencia from products_tallascolores where id = 400")).toDouble(), 7);
    EXPECT_EQ(row(QStringLiteral("select count(*) from products where b_sendonline = 2")).toInt(), 6);
    EXPECT_EQ(r.stockProducts, (std::vector<int>{10, 21, 22, 30, 40, 50}));

    // Payments: one per tender used, split by the sale's own ratio to the cent.
    struct Pay {
        int code;
        const char *monto, *subtotal, *iva;
    };
    const Pay pays[] = {{0, "300", "253.8970", "46.1030"}, {1, "100", "84.6323", "15.3677"},
                        {5, "108.08", "91.4706", "16.6094"}};
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_cred_payment where id_doc = ?"), {r.id}).toInt(), 3);
    for (const Pay &p : pays) {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select monto, subtotal, iva, recibido, cambio, status, b_online, "
                                             "id_turno, st_pago from documents_cred_payment where id_doc = ? and "
                                             "id_formapago = ?"),
                              {r.id, p.code});
        ASSERT_TRUE(q.next()) << p.code;
        EXPECT_EQ(Currency::fromVariant(q.value(0)), money(p.monto));
        EXPECT_EQ(Currency::fromVariant(q.value(1)), money(p.subtotal)) << p.code;
        EXPECT_EQ(Currency::fromVariant(q.value(2)), money(p.iva)) << p.code;
        EXPECT_EQ(Currency::fromVariant(q.value(3)), money("350"));
        EXPECT_EQ(Currency::fromVariant(q.value(4)), money("50"));
        EXPECT_EQ(q.value(5).toInt(), 1);
        EXPECT_EQ(q.value(6).toInt(), 0);
        EXPECT_EQ(q.value(7).toInt(), 7);
        EXPECT_EQ(q.value(8).toInt(), 0);
    }
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_total_imp where id_doc = ?"), {r.id}).toInt(), 2);
    EXPECT_EQ(qv::dbText(row(QStringLiteral("select motivo from bitacora where use_tipo = 26"))),
              QStringLiteral("Se guardo la nota de venta con folio %1 Cliente : PUBLICO").arg(folioBefore));
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// The Part's own figures: cash 100 and card 50 of an all-16 % note; a sale with
// IEPS or exempt lines splits by its real tax.
TEST(CheckoutPaymentSplit, BySaleTaxes)
{
    struct Case {
        const char *amount, *sub, *tax;
        bool vat16;
        const char *subtotal, *iva;
    };
    const Case cases[] = {
        {"100", "129.3103", "20.6897", true, "86.2069", "13.7931"},
        {"50", "129.3103", "20.6897", true, "43.1034", "6.8966"},
        {"100", "100", "0", false, "100", "0"},            // exempt: no tax in the payment
        {"125.28", "100", "25.28", false, "100", "25.28"}, // IEPS under VAT: the sale's real tax
        {"0.01", "100", "25.28", false, "0.0080", "0.0020"},
    };
    for (const Case &c : cases) {
        const PaymentSplit s = splitPayment(money(c.amount), money(c.sub), money(c.tax), c.vat16);
        EXPECT_EQ(s.subtotal, money(c.subtotal)) << c.amount;
        EXPECT_EQ(s.iva, money(c.iva)) << c.amount;
    }
    DocumentLine vat = saleLine(1, 1, QStringLiteral("A"), 1, "100", "16");
    DocumentLine ieps = vat;
    ieps.taxes = {{money("8"), money("100"), QStringLiteral("0.080000"), QStringLiteral("Tasa"), QStringLiteral("003"), 1}};
    EXPECT_TRUE(allVat16({vat, vat}));
    EXPECT_FALSE(allVat16({vat, ieps}));
}

// A failure at any statement of the save leaves no row of the sale, the
// counter, stock and parked record as they were, and the folio lock free.
TEST_F(CheckoutTransaction, FailureAtEachStatementLeavesNothing)
{
    unprepared(QStringLiteral("create exception E_FORZADO 'falla forzada'"));
    main(QStringLiteral("insert into tbl_espera (id, tipo_oper, name) values (77, 1, 'mesa 4')"));
    main(QStringLiteral("insert into saldos (id, id_cliente, monto, f_aplicate, id_doc_generate) values (5, 1, 10, 0, 3)"));
    struct Case {
        const char *name, *table, *event, *condition;
    };
    const Case cases[] = {
        {"header", "DOCUMENTS", "before insert", "1 = 1"},
        {"third line", "DOCUMENTS_PARTS", "before insert", "new.seq = 3"},
        {"kit row", "DOCUMENTS_KIT", "before insert", "new.id_producto = 22"},
        {"line tax", "DOCUMENTS_PARTS_IMP", "before insert", "1 = 1"},
        {"kit part stock", "PRODUCTS", "before update", "new.id = 22 and new.inv_qty <> old.inv_qty"},
        {"size", "PRODUCTS_TALLASCOLORES", "before update", "1 = 1"},
        {"lot", "PRODUCTS_LOTE", "before update", "1 = 1"},
        {"second payment", "DOCUMENTS_CRED_PAYMENT", "before insert", "new.id_formapago = 1"},
        {"balance", "SALDOS", "before update", "1 = 1"},
        {"tip", "DOCUMENTS_PROPINAS", "before insert", "1 = 1"},
        {"tax totals", "DOCUMENTS_TOTAL_IMP", "before insert", "1 = 1"},
        {"counter", "CAT_COMPANY", "before update", "new.id_note <> old.id_note"},
        {"parked record", "TBL_ESPERA", "before delete", "1 = 1"},
        {"audit", "BITACORA", "before insert", "1 = 1"},
    };
    DocumentInput in = mixedNote();
    in.parkedId = 77;
    in.parkedAuditReason = QStringLiteral("Se cobro la cuenta : mesa 4");
    in.balanceAmount = money("10");
    in.balances = {{5, 3, money("10")}};
    in.tipAmount = money("20");
    const int counter = noteCounter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unprepared(QStringLiteral("create trigger T_FORZADO for %1 active %2 position 10 as begin if (%3) then "
                                  "exception E_FORZADO; end")
                       .arg(QLatin1String(c.table), QLatin1String(c.event), QLatin1String(c.condition)));
        const DocumentResult r = writeDocument(*dmData, in);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QStringLiteral("falla forzada"))) << qPrintable(r.error);
        unprepared(QStringLiteral("drop trigger T_FORZADO"));
        for (const char *table : {"documents", "documents_parts", "documents_kit", "documents_parts_imp",
                                  "documents_cred_payment", "documents_propinas", "documents_total_imp", "bitacora"})
            EXPECT_EQ(count(QLatin1String(table)), 0) << table;
        EXPECT_EQ(noteCounter(), counter);
        EXPECT_DOUBLE_EQ(stock(10), 50);
        EXPECT_DOUBLE_EQ(stock(22), 40);
        EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty from products_lote where id = 300")).toDouble(), 5);
        EXPECT_EQ(row(QStringLiteral("select f_aplicate from saldos where id = 5")).toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("tbl_espera")), 1);
        EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
    }
    // With nothing forced the same input saves whole.
    const DocumentResult r = writeDocument(*dmData, in);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(count(QStringLiteral("tbl_espera")), 0);
    EXPECT_EQ(row(QStringLiteral("select id_doc_aplicate from saldos where id = 5")).toInt(), r.id);
    EXPECT_EQ(r.balanceDocs, QStringLiteral("3"));
    EXPECT_EQ(row(QStringLiteral("select id_espera from bitacora where use_tipo = 9")).toInt(), 77);
    EXPECT_EQ(row(QStringLiteral("select count(*) from documents_cred_payment where id_formapago = 1000 and "
                                 "subtotal = 0 and recibido = 0"))
                  .toInt(),
              1);
}

// A parked account is charged once: a second save of the same record, or of
// a balance already applied, writes nothing and keeps the counter.
TEST_F(CheckoutTransaction, ParkedRecordAndBalanceUsedOnce)
{
    main(QStringLiteral("insert into tbl_espera (id, tipo_oper, name) values (78, 1, 'mesa 5')"));
    main(QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty) values (78, 1, 10, 2)"));
    main(QStringLiteral("insert into saldos (id, id_cliente, monto, f_aplicate) values (6, 1, 10, 0)"));
    DocumentInput in = mixedNote();
    in.parkedId = 78;
    const DocumentResult first = writeDocument(*dmData, in);
    ASSERT_TRUE(first.ok()) << qPrintable(first.error);
    EXPECT_EQ(count(QStringLiteral("tbl_espera_items")), 0);
    const int counter = noteCounter();
    EXPECT_FALSE(writeDocument(*dmData, in).ok());
    in.parkedId = 0;
    in.balances = {{6, 0, money("10")}};
    ASSERT_TRUE(writeDocument(*dmData, in).ok());
    EXPECT_FALSE(writeDocument(*dmData, in).ok());
    EXPECT_EQ(count(QStringLiteral("documents")), 2);
    EXPECT_EQ(noteCounter(), counter + 1);
}

// A sale pays with the ticked balances as the list showed them: when another
// till split, applied or cancelled one since, the sale is refused whole and says
// why, and the balance keeps what the other till left.
TEST_F(CheckoutTransaction, SaleRefusedWhenATickedBalanceChangedMeanwhile)
{
    const char *changes[] = {"update saldos set monto = 4 where id = ?", "update saldos set f_aplicate = 1 where id = ?",
                             "update saldos set f_aplicate = 2 where id = ?"};
    int id = 10;
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        ++id;
        main(QStringLiteral("insert into saldos (id, id_cliente, monto, f_aplicate) values (?, 1, 10, 0)"), {id});
        DocumentInput in = mixedNote();
        in.balanceAmount = money("10");
        in.balances = {{id, 0, money("10")}};
        otherTill(QString::fromLatin1(change), {id});
        const QString balance = mainValue(QStringLiteral("select monto || '/' || f_aplicate from saldos where id = ?"),
                                          {id}).toString();
        const int counter = noteCounter();
        const DocumentResult r = writeDocument(*dmData, in);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.changedMeanwhile) << qPrintable(r.error);
        EXPECT_EQ(count(QStringLiteral("documents")), 0);
        EXPECT_EQ(noteCounter(), counter);
        EXPECT_EQ(mainValue(QStringLiteral("select monto || '/' || f_aplicate from saldos where id = ?"), {id}).toString(),
                  balance);
        EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
    }
}

// An order whose lines a sale took over is marked processed with the sale, in
// its transaction; when another till's sale took it, or it was cancelled, since
// it was loaded, the sale is refused whole and the order keeps what it has.
TEST_F(CheckoutTransaction, TakenOverOrderMarkedWithTheSaleOnlyAsLoaded)
{
    const auto order = [&](int id) {
        main(QStringLiteral("insert into documents (id, id_class, id_status, id_client, amount_total, doc_no, "
                            "b_orderprocess, id_docrelacion) values (?, 2, 0, 1, 116, ?, 0, 0)"),
             {id, -id});
    };
    const auto mark = [&](int id) {
        return mainValue(QStringLiteral("select b_orderprocess || '/' || id_docrelacion || '/' || id_status from "
                                        "documents where id = ?"),
                         {id})
            .toString();
    };
    const char *changes[] = {"update documents set b_orderprocess = 1, id_docrelacion = 999 where id = ?",
                             "update documents set id_status = 2 where id = ?"};
    int id = 900;
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        order(++id);
        DocumentInput in = mixedNote();
        in.takenOrders = {id};
        in.takenAsLoaded = takenAsLoaded(dmData->dbQXV2(), id);
        otherTill(QString::fromLatin1(change), {id});
        const QString left = mark(id);
        const int documents = count(QStringLiteral("documents"));
        const DocumentResult r = writeDocument(*dmData, in);
        EXPECT_TRUE(r.changedMeanwhile) << qPrintable(r.error);
        EXPECT_EQ(count(QStringLiteral("documents")), documents);
        EXPECT_EQ(mark(id), left);
    }
    order(++id);
    DocumentInput in = mixedNote();
    in.takenOrders = {id};
    in.takenAsLoaded = takenAsLoaded(dmData->dbQXV2(), id);
    const DocumentResult r = writeDocument(*dmData, in);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(mark(id), QStringLiteral("1/%1/0").arg(r.id));
    // The same order loaded before that sale cannot be sold a second time.
    EXPECT_TRUE(writeDocument(*dmData, in).changedMeanwhile);
}

// Kinds and switches: a quotation writes its lines only; a note without stock
// marks serials but moves nothing; a layaway keeps qty_real; an order on credit
// leaves no payment; a delivery order follows the server switch.
TEST_F(CheckoutTransaction, KindsAndStockSwitches)
{
    DocumentLine serial = saleLine(6, 60, QStringLiteral("CON SERIE"), 2, "10", "1.6");
    serial.serial = true;
    serial.serials = QStringLiteral("S-1|S-2");
    struct Case {
        const char *name;
        int kind, status, method;
        bool noStock, ordenEntrega, stockByOrder;
        int serialsUsed, payments, kitRows;
        double stock10, qtyReal;
        int counterColumnMoves; // the kind's counter advanced
    };
    const Case cases[] = {
        {"quotation", 3, 4, 1, false, false, false, 0, 0, 0, 50, 0, 1},
        {"order", 2, 4, 1, false, false, false, 0, 0, 0, 50, 0, 1},
        {"no stock", 0, 1, 1, true, false, false, 2, 3, 0, 50, 0, 1},
        {"credit note", 0, 0, 2, false, false, false, 2, 0, 3, 48, 0, 1},
        {"layaway", 5, 0, 2, false, false, false, 2, 0, 3, 48, 2, 1},
        {"delivery order", 0, 1, 1, false, true, false, 2, 3, 0, 50, 0, 1},
        {"delivery order moving stock", 0, 1, 1, false, true, true, 2, 3, 3, 48, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main(QStringLiteral("update products set inv_qty = 50 where id = 10"));
        main(QStringLiteral("update products_serials set f_used = 0, id_doc = 0"));
        DocumentInput in = mixedNote();
        in.lines.push_back(serial);
        in.kind = c.kind;
        in.status = c.status;
        in.paymentMethod = c.method;
        in.noStock = c.noStock;
        in.ordenEntrega = c.ordenEntrega;
        in.stockByOrder = c.stockByOrder;
        const char *column = qv::folio::counterColumn(c.kind);
        const QString counterSql = QStringLiteral("select %1 from cat_company where id = 1").arg(QLatin1String(column));
        const int counter = mainValue(counterSql).toInt();
        const DocumentResult r = writeDocument(*dmData, in);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        EXPECT_EQ(mainValue(counterSql).toInt(), counter + c.counterColumnMoves);
        EXPECT_EQ(row(QStringLiteral("select count(*) from documents_parts where id_doc = ?"), {r.id}).toInt(), 6);
        EXPECT_EQ(row(QStringLiteral("select count(*) from products_serials where f_used = 1 and id_doc = ?"), {r.id})
                      .toInt(),
                  c.serialsUsed);
        EXPECT_EQ(row(QStringLiteral("select count(*) from documents_cred_payment where id_doc = ?"), {r.id}).toInt(),
                  c.payments);
        EXPECT_EQ(row(QStringLiteral("select count(*) from documents_kit where id_doc = ?"), {r.id}).toInt(),
                  c.kitRows);
        EXPECT_DOUBLE_EQ(stock(10), c.stock10);
        EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty_real from documents_parts where id_doc = ? and seq = 1"),
                             {r.id})
                             .toDouble(),
                         c.qtyReal);
        EXPECT_EQ(row(QStringLiteral("select max(b_no_descontado) from documents_parts where id_doc = ?"), {r.id})
                      .toInt(),
                  c.noStock ? 1 : 0);
        const Currency owed = Currency::fromVariant(
            row(QStringLiteral("select amount_saldo from documents where id = ?"), {r.id}));
        EXPECT_EQ(owed, c.method == 1 ? Currency() : in.total);
        EXPECT_EQ(row(QStringLiteral("select b_descontado from documents where id = ?"), {r.id}).toInt(),
                  c.ordenEntrega && !c.stockByOrder ? 0 : 1);
    }
}

// A save never joins a transaction another caller holds on the connection:
// it refuses and leaves that caller's work alone, also when that transaction
// has only read so far.
TEST_F(CheckoutTransaction, RefusesAnOpenTransaction)
{
    {
        ScriptTransaction outer(*dmData);
        ASSERT_TRUE(outer.exec({QStringLiteral("update products set inv_qty = 1 where id = 10"), {}}));
        const DocumentResult r = writeDocument(*dmData, mixedNote());
        EXPECT_FALSE(r.ok());
        EXPECT_DOUBLE_EQ(
            qv::scalar(dmData->dbQXV2(), QStringLiteral("select inv_qty from products where id = 10")).toDouble(), 1);
    }
    {
        QSqlDatabase db = dmData->dbQXV2();
        ASSERT_TRUE(db.transaction());
        EXPECT_DOUBLE_EQ(qv::scalar(db, QStringLiteral("select inv_qty from products where id = 10")).toDouble(), 50);
        EXPECT_FALSE(writeDocument(*dmData, mixedNote()).ok());
        EXPECT_TRUE(db.commit());
    }
    EXPECT_EQ(count(QStringLiteral("documents")), 0);
    EXPECT_DOUBLE_EQ(stock(10), 50);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// A kit whose part is sold by lot: the part's lots give what the kit takes, the
// one expiring first first, so the lots still add up to the part's stock.
TEST_F(CheckoutTransaction, KitPartSoldByLotLeavesItsLots)
{
    main(QStringLiteral("update products set b_lote = 1, inv_qty = 16 where id = 22"));
    main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty, dt_caducidad) values (310, 22, 6, "
                        "'2027-03-01')"));
    main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty, dt_caducidad) values (311, 22, 10, "
                        "'2027-01-15')"));
    const auto lots = [this] { return row(QStringLiteral("select sum(qty) from products_lote where id_producto = 22")).toDouble(); };
    struct Case {
        double kits, lot310, lot311;
    } cases[] = {{7, 6, 3}, {5, 4, 0}};
    for (const Case &c : cases) {
        DocumentInput in = mixedNote();
        in.lines[1].qty = c.kits; // one of part B per kit
        ASSERT_TRUE(writeDocument(*dmData, in).ok());
        EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty from products_lote where id = 310")).toDouble(), c.lot310);
        EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty from products_lote where id = 311")).toDouble(), c.lot311);
        EXPECT_DOUBLE_EQ(lots(), stock(22));
    }
}

// After the sale: lots it emptied stay at 0 while a document line refers to
// them, lots at 0 that nothing refers to go, and the client bought today.
TEST_F(CheckoutTransaction, EmptiedLotsReferencedStay)
{
    main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty) values (301, 30, 0)"));
    DocumentInput in = mixedNote();
    in.lines[2].qty = 5;
    ASSERT_TRUE(writeDocument(*dmData, in).ok());
    EXPECT_TRUE(cleanUpAfterSale(*dmData, 1));
    EXPECT_EQ(row(QStringLiteral("select date_lastcompra from cat_clients where id = 1")).toDate(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(row(QStringLiteral("select qty from products_lote where id = 300")).toDouble(), 0);
    EXPECT_FALSE(row(QStringLiteral("select id from products_lote where id = 301")).isValid());
}

} // namespace
