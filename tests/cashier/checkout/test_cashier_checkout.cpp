// The cashier's checkout on a real Firebird file: the cart of the working copy
// written as one note with every row, a credit sale, balances paying the whole
// sale, a failure at each statement leaving nothing, and the cart's checks.

#include "cart_fixture.h"
#include "forced_failure.h"

#include "core/db/Query.h"
#include "sales/checkout/WorkingCopyDocument.h"
#include "core/session/FolioLock.h"

#include <QSqlQuery>

namespace {

using namespace qvtest;
namespace cs = qv::cashier;

// Adds nothing to the cart fixture but a suite name; SetUp runs again for each test, and a test
// that wants the standard cart calls fillCart itself.
class CashierCheckout : public CartFixture {};

// Every column of a cart line lands in its own field of the document line, and
// the kit and tax rows of one line never follow the next line read.
TEST_F(CashierCheckout, EveryCartColumnReachesItsLine)
{
    // The ids, texts and amounts differ from one another, so a field filled from a neighbouring
    // column shows up as a wrong value. The amounts still agree among themselves: 10.5 + 1.68 is
    // 12.18, and 3 of those are 36.54. The line's seq 7 and id 31 differ on purpose here, unlike
    // in cartLine, where both are the same number.
    local(QStringLiteral(
              "insert into parts (seq, id, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, qty, "
              "price, total, tax, desc_short, desc_long, com_perc, marca, unitario_neto, importe_neto, precio_real, "
              "precio_comparativo, monto_desc, cDescIndividual, perc_desc, price_ex, id_moneda, cambio, clv_iva, "
              "tasa_cuota_iva, factor_iva, b_talla, id_talla, obs_, id_type_inv, is_serial, no_serial, impuestos, "
              "B_PRESTAMO_P, id_tax, NO_LOTE, b_caducidad, strdt_caducidad, dt_caducidad, id_lote, id_proveedor, "
              "id_precio, str_precio, AREA_ENTREGA, B_TARIFARENTA, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, f_virtual) "
              "values (7, 31, 11, 'c', 'cx', 'bc', 'H87', '01010101', 'PZA', 3, 10.5, 36.54, 1.68, 'corta', "
              "'larga', 2.5, 'marca', 10.25, 30.75, 12.18, 13, 0.75, 0.25, 5, 9.5, 2, 17.5, '002', '0.160000', "
              "'Tasa', 1, 13, 'nota', 37, 1, 'S1|S2', 'imp', 0, 17, 'L-9', 1, '30/06/2027', '2027-06-30', 19, 23, "
              "29, 'MAYOREO', 'BARRA', 1, 0, 'P-5', 1)"));
    local(QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short) values (8, 32, 12, 1, 'sola')"));
    // A kit row belongs to its line by seq, here 7.
    local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) "
                         "values (1, 7, 3, 0, 'PARTE', 21)"));
    // A tax row belongs to its line by id, here 31 and not the seq 7; a reader that joined on seq
    // would find no tax.
    local(QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
                         "order_) values (1, 31, 4.92, '0.160000', 'Tasa', '002', 30.75, 0)"));

    const std::vector<qv::checkout::DocumentLine> lines = qv::checkout::readWorkingCopy(dmData->dbLocal(), true);
    // Stops the test on a wrong count, since lines[0] and lines[1] below would otherwise read past
    // the end.
    ASSERT_EQ(lines.size(), 2u);
    const qv::checkout::DocumentLine &l = lines[0];
    EXPECT_EQ(l.seq, 7);
    EXPECT_EQ(l.idProd, 11);
    const std::pair<QString, const char *> texts[] = {
        {l.code, "c"},           {l.codeEx, "cx"},         {l.barcode, "bc"},         {l.claveUnidad, "H87"},
        {l.claveProducto, "01010101"}, {l.unid, "PZA"},    {l.descShort, "corta"},    {l.descLong, "larga"},
        {l.marca, "marca"},      {l.claveIva, "002"},      {l.tasaCuotaIva, "0.160000"}, {l.factorIva, "Tasa"},
        {l.obs, "nota"},         {l.serials, "S1|S2"},     {l.impuestos, "imp"},      {l.noLote, "L-9"},
        {l.strPrecio, "MAYOREO"}, {l.areaEntrega, "BARRA"}, {l.noCuentaPredial, "P-5"},
    };
    for (const auto &[got, want] : texts)
        EXPECT_EQ(got, QString::fromLatin1(want));
    // Compared as Currency and not as text, so 10.5 matches however many decimals the column
    // returns.
    const std::pair<Currency, const char *> amounts[] = {
        {l.price, "10.5"},          {l.total, "36.54"},     {l.tax, "1.68"},           {l.unitarioNeto, "10.25"},
        {l.importeNeto, "30.75"},   {l.precioReal, "12.18"}, {l.precioComparativo, "13"}, {l.montoDesc, "0.75"},
        {l.descIndividual, "0.25"}, {l.priceEx, "9.5"},     {l.cambio, "17.5"},
    };
    for (const auto &[got, want] : amounts)
        EXPECT_EQ(got, money(want)) << want;
    EXPECT_DOUBLE_EQ(l.qty, 3);
    EXPECT_DOUBLE_EQ(l.comPerc, 2.5);
    EXPECT_DOUBLE_EQ(l.percDesc, 5);
    EXPECT_EQ(l.idMoneda, 2);
    EXPECT_EQ(l.idTalla, 13);
    EXPECT_EQ(l.idTypeInv, 37);
    EXPECT_EQ(l.idTax, 17);
    EXPECT_EQ(l.idLote, 19);
    EXPECT_EQ(l.idProveedor, 23);
    EXPECT_EQ(l.idPrecio, 29);
    EXPECT_TRUE(l.talla && l.serial && l.lote && l.rentaActiva && l.isVirtual);
    // The flag for the predial account is 0 although its number is P-5: the flag comes from its
    // own column and is not inferred from the text.
    EXPECT_FALSE(l.prestamo || l.cuentaPredial);
    ASSERT_TRUE(l.caducidad.has_value());
    EXPECT_EQ(*l.caducidad, QDate(2027, 6, 30));
    ASSERT_EQ(l.kit.size(), 1u);
    EXPECT_EQ(l.kit[0].idProducto, 21);
    // The quantity stays that of one kit. The line sells 3, so a reader that multiplied here would
    // give 9; the multiplied figure belongs to the saved documents_kit row, checked in the next
    // test.
    EXPECT_DOUBLE_EQ(l.kit[0].qty, 3);
    ASSERT_EQ(l.taxes.size(), 1u);
    EXPECT_EQ(l.taxes[0].importe, money("4.92"));
    EXPECT_EQ(l.taxes[0].base, money("30.75"));

    // Lines come back by seq, so 8 follows 7. Empty kit, taxes and expiry here mean that each line
    // starts from a clean record.
    const qv::checkout::DocumentLine &plain = lines[1];
    EXPECT_EQ(plain.seq, 8);
    EXPECT_EQ(plain.descShort, QStringLiteral("sola"));
    EXPECT_TRUE(plain.kit.empty());
    EXPECT_TRUE(plain.taxes.empty());
    EXPECT_FALSE(plain.caducidad.has_value());
}

// Kit, lot, size and IEPS lines paid with three tenders: every row, the split
// of each tender by the sale's own taxes, stock, the counter, the order gone.
TEST_F(CashierCheckout, CartBecomesOneWholeNote)
{
    fillCart();
    // Read before the save, because the note takes the counter's present value and the save then
    // moves the counter on by one.
    const int folio = noteCounter();
    const cs::CheckoutResult r = cs::writeCashierSale(*dmData, sale(), threeTenders());
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.folio, folio);
    EXPECT_EQ(noteCounter(), folio + 1);
    // Only the first cart line has a precio_comparativo: 2 at 120 make 240, and the lines without
    // one add nothing.
    EXPECT_EQ(r.totalComparativo, money("240"));

    // The row is looked up by the id the save returned, and the values below follow the order of
    // this select list.
    QSqlQuery h = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_status, id_pmtmtd, id_metodopago, amount_sub, amount_tax, "
                                         "amount_total, amount_saldo, amount_payment, doc_no, total_comparativo, "
                                         "id_mesa, id_user_comanda, id_turno, b_descontado, id_client, doc_date "
                                         "from documents where id = ?"),
                          {r.id});
    ASSERT_TRUE(h.next());
    // A note paid in full has status 1 and id_metodopago 1, where the credit sale in the next test
    // gets 0 and 2.
    EXPECT_EQ(h.value(0).toInt(), 1);
    // With several tenders the header still holds a single code, here 0, the one the cash row
    // below also carries.
    EXPECT_EQ(h.value(1).toInt(), 0);
    EXPECT_EQ(h.value(2).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(h.value(3)), money("480"));
    EXPECT_EQ(Currency::fromVariant(h.value(4)), money("86.08"));
    EXPECT_EQ(Currency::fromVariant(h.value(5)), money("566.08"));
    // Nothing is left owing and the payment equals the total: the 350 handed over does not count,
    // only the 566.08 that pays the sale.
    EXPECT_EQ(Currency::fromVariant(h.value(6)), Currency());
    EXPECT_EQ(Currency::fromVariant(h.value(7)), money("566.08"));
    EXPECT_EQ(h.value(8).toInt(), folio);
    EXPECT_EQ(Currency::fromVariant(h.value(9)), money("240"));
    // Table 4 and user 9 come from the sale passed in, the 7 from the shift set on dmData in
    // SetUp.
    EXPECT_EQ(h.value(10).toInt(), 4);
    EXPECT_EQ(h.value(11).toInt(), 9);
    EXPECT_EQ(h.value(12).toInt(), 7);
    EXPECT_EQ(h.value(13).toInt(), 1);
    EXPECT_EQ(h.value(14).toInt(), 1);
    EXPECT_EQ(h.value(15).toDate(), QDate::currentDate());

    // One row for each of the five cart lines; the kit's part is not a line of its own but goes to
    // documents_kit.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_parts where id_doc = ? and id_status = 1 "
                                       "and qty_real = 0 and id_turno = 7"),
                        {r.id})
                  .toInt(),
              5);
    // The expiry only where the cart carries one; the lot named on its line.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_parts where id_doc = ? and dt_caducidad is not "
                                       "null"),
                        {r.id})
                  .toInt(),
              1);
    // The lot is part of the condition, so a line saved with another lot or without its flag finds
    // no row and the date comparison fails.
    EXPECT_EQ(mainValue(QStringLiteral("select dt_caducidad from documents_parts where id_doc = ? and seq = 3 and "
                                       "id_lote = 300 and b_lote = 1 and no_lote = 'L-1'"),
                        {r.id})
                  .toDate(),
              QDate(2027, 6, 30));
    // Two kits of a part of 3: the part goes down by 6, the kit itself not at all.
    EXPECT_DOUBLE_EQ(
        mainValue(QStringLiteral("select qty from documents_kit where id_doc = ? and seq = 2 and id_producto = 21"),
                  {r.id})
            .toDouble(),
        6);
    // The part starts at 40 and loses 2 kits of 3 each, leaving 34.
    EXPECT_DOUBLE_EQ(stock(21), 34);
    EXPECT_DOUBLE_EQ(stock(20), 0);
    // Each other product loses its line's quantity: 50 - 2, 30 - 2, 20 - 3 and 10 - 1.
    EXPECT_DOUBLE_EQ(stock(10), 48);
    EXPECT_DOUBLE_EQ(stock(30), 28);
    EXPECT_DOUBLE_EQ(stock(40), 17);
    EXPECT_DOUBLE_EQ(stock(50), 9);
    // A size line is taken off twice, from the product (20 to 17) and from its own size row (10 to
    // 7); a lot line does the same with its lot.
    EXPECT_DOUBLE_EQ(
        mainValue(QStringLiteral("select existencia from products_tallascolores where id = 400")).toDouble(), 7);
    // The sold lot is at 0 and stays (its line names it); the other emptied lot is gone.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where id = 300")).toDouble(), 0);
    EXPECT_FALSE(mainValue(QStringLiteral("select id from products_lote where id = 301")).isValid());
    // The IEPS line's two taxes on its own row, highest place first.
    QSqlQuery t = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select t.impuesto, t.importe from documents_parts_imp t join documents_parts "
                                         "p on p.id = t.id_parts where t.id_doc = ? and p.seq = 5 order by t.id"),
                          {r.id});
    // In the cart tax 003 has order_ 1 and tax 002 has order_ 0, so writing from the highest place
    // down gives 003 the lower id and it is read first.
    ASSERT_TRUE(t.next());
    EXPECT_EQ(qv::dbText(t.value(0)), QStringLiteral("003"));
    ASSERT_TRUE(t.next());
    EXPECT_EQ(qv::dbText(t.value(0)), QStringLiteral("002"));
    EXPECT_FALSE(t.next());

    // One row per tender, split by 480 / 566.08 to the ten-thousandth; the
    // whole payment's cash received and change on each.
    struct Pay {
        int code;
        const char *monto, *subtotal, *iva;
    };
    // For the cash row, 300 x 480 / 566.08 is 254.3810, and the remaining 45.6190 is tax. Over the
    // three rows the subtotals add up to exactly 480 and the taxes to 86.08, so rounding to four
    // decimals loses nothing of the sale.
    for (const Pay &p : {Pay{0, "300", "254.3810", "45.6190"}, Pay{1, "100", "84.7937", "15.2063"},
                         Pay{5, "166.08", "140.8253", "25.2547"}}) {
        SCOPED_TRACE(p.code);
        QSqlQuery c = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select monto, subtotal, iva, recibido, cambio, id_turno, st_pago from "
                                             "documents_cred_payment where id_doc = ? and id_formapago = ?"),
                              {r.id, p.code});
        ASSERT_TRUE(c.next());
        EXPECT_EQ(Currency::fromVariant(c.value(0)), money(p.monto));
        EXPECT_EQ(Currency::fromVariant(c.value(1)), money(p.subtotal));
        EXPECT_EQ(Currency::fromVariant(c.value(2)), money(p.iva));
        EXPECT_EQ(Currency::fromVariant(c.value(3)), money("350"));
        EXPECT_EQ(Currency::fromVariant(c.value(4)), money("50"));
        EXPECT_EQ(c.value(5).toInt(), 7);
        EXPECT_EQ(c.value(6).toInt(), 0);
        // A second row under the same code would mean the tender was written twice; the count of 3
        // after the loop rules out rows under other codes.
        EXPECT_FALSE(c.next());
    }
    EXPECT_EQ(count(QStringLiteral("documents_cred_payment")), 3);
    // The waiting order is deleted together with its items, which is also what stops it from being
    // charged a second time.
    EXPECT_EQ(count(QStringLiteral("tbl_espera")), 0);
    EXPECT_EQ(count(QStringLiteral("tbl_espera_items")), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select date_lastcompra from cat_clients where id = 1")).toDate(),
              QDate::currentDate());
    // The lock that guards the folio must be free again after a save, or the next sale could not
    // take its number.
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// On credit: pending, deferred, the whole total owed, no payment row. Paid by
// balances in favour: only the balance row, and the balance marked used.
TEST_F(CashierCheckout, CreditAndBalancesCoveringTheSale)
{
    fillCart();
    cs::CheckoutPayment credit;
    credit.credit = true;
    credit.paymentCode = 4; // ignored on credit
    const cs::CheckoutResult c = cs::writeCashierSale(*dmData, sale(), credit);
    ASSERT_TRUE(c.ok()) << qPrintable(c.error);
    QSqlQuery h = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_status, id_metodopago, id_pmtmtd, amount_saldo, amount_payment "
                                         "from documents where id = ?"),
                          {c.id});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 0);
    EXPECT_EQ(h.value(1).toInt(), 2);
    EXPECT_EQ(h.value(2).toInt(), 0);
    // Nothing is paid yet, so the balance owed is the full total and the payment is zero.
    EXPECT_EQ(Currency::fromVariant(h.value(3)), money("566.08"));
    EXPECT_EQ(Currency::fromVariant(h.value(4)), Currency());
    EXPECT_EQ(count(QStringLiteral("documents_cred_payment")), 0);

    // The credit sale has already removed order 77, and a sale whose order is gone is refused, so
    // the second sale needs a waiting order of its own.
    main(QStringLiteral("insert into tbl_espera (id, tipo_oper, name) values (78, 1, 'mesa 5')"));
    main(QStringLiteral("insert into saldos (id, id_cliente, monto, f_aplicate, id_doc_generate) "
                        "values (5, 1, 600, 0, 3)"));
    cs::CheckoutSale s = sale();
    s.espera = 78;
    cs::CheckoutPayment balances;
    balances.paymentCode = 2;
    balances.balanceApplied = money("566.08");
    // The entry repeats the saldos row above: id 5, generated by document 3, amount 600. The
    // balance is worth more than the sale, so the amount applied, 566.08, is given separately.
    balances.balances = {{5, 3, money("600")}};
    const cs::CheckoutResult b = cs::writeCashierSale(*dmData, s, balances);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    // Without credit the paymentCode does reach the header, here 2, while the payment row below
    // has the code 1000 kept for balances.
    EXPECT_EQ(mainValue(QStringLiteral("select id_pmtmtd from documents where id = ?"), {b.id}).toInt(), 2);
    QSqlQuery p = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_formapago, monto, subtotal, iva, recibido, cambio from "
                                         "documents_cred_payment where id_doc = ?"),
                          {b.id});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toInt(), 1000);
    // The row shows the 566.08 applied, not the 600 the balance was worth.
    EXPECT_EQ(Currency::fromVariant(p.value(1)), money("566.08"));
    // Columns 2 to 5 are subtotal, tax, cash received and change; a balance row has no tax split
    // and no cash, so all four are zero.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(Currency::fromVariant(p.value(i)), Currency()) << i;
    EXPECT_FALSE(p.next());
    // The query asks for f_aplicate = 1, so a balance left unmarked finds no row and gives 0
    // instead of the note's id.
    EXPECT_EQ(mainValue(QStringLiteral("select id_doc_aplicate from saldos where id = 5 and f_aplicate = 1")).toInt(),
              b.id);
}

// A trigger failing each statement of the checkout in turn: no row of the
// sale, the counter, stock, lots, balance, client and order as they were, the
// cart kept and the folio lock free; the runner's error comes back.
TEST_F(CashierCheckout, FailureAtEachStatementLeavesNothing)
{
    fillCart();
    main(QStringLiteral("insert into saldos (id, id_cliente, monto, f_aplicate, id_doc_generate) "
                        "values (5, 1, 10, 0, 3)"));
    cs::CheckoutPayment p = threeTenders();
    // Cash drops by the 10 the balance covers, so 290 + 100 + 166.08 + 10 is still 566.08 and the
    // save reaches the balance statements as well as the tender ones.
    p.cash = money("290");
    p.balanceApplied = money("10");
    p.balances = {{5, 3, money("10")}};
    const int counter = noteCounter();
    // Several conditions let part of the work through first: new.seq = 3 fails only after other
    // lines may have been written, which gives the rollback something to undo. The counter case
    // compares old and new id_note so that other updates of CAT_COMPANY pass. The emptied-lots
    // case relies on lot 301, which is at 0 from the start.
    eachForcedFailure(
        {
            {"header", "DOCUMENTS", "before insert", "1 = 1"},
            {"lot line", "DOCUMENTS_PARTS", "before insert", "new.seq = 3"},
            {"kit row", "DOCUMENTS_KIT", "before insert", "1 = 1"},
            {"line tax", "DOCUMENTS_PARTS_IMP", "before insert", "new.impuesto = '002'"},
            {"kit part stock", "PRODUCTS", "before update", "new.id = 21"},
            {"last line's stock", "PRODUCTS", "before update", "new.id = 50"},
            {"size", "PRODUCTS_TALLASCOLORES", "before update", "1 = 1"},
            {"lot", "PRODUCTS_LOTE", "before update", "1 = 1"},
            {"balance row", "DOCUMENTS_CRED_PAYMENT", "before insert", "new.id_formapago = 1000"},
            {"transfer row", "DOCUMENTS_CRED_PAYMENT", "before insert", "new.id_formapago = 5"},
            {"balance mark", "SALDOS", "before update", "1 = 1"},
            {"counter", "CAT_COMPANY", "before update", "new.id_note <> old.id_note"},
            {"emptied lots", "PRODUCTS_LOTE", "before delete", "1 = 1"},
            {"client's last purchase", "CAT_CLIENTS", "before update", "1 = 1"},
            {"waiting order", "TBL_ESPERA", "before delete", "1 = 1"},
        },
        [&] {
            // Each case saves the same cart, order and payment again. That works only because the
            // failure before it left everything in place; a lost order 77 would bring a different
            // refusal.
            const cs::CheckoutResult r = cs::writeCashierSale(*dmData, sale(), p);
            EXPECT_FALSE(r.ok());
            // The trigger's own text shows that the save got as far as the intended statement and
            // did not stop earlier for another reason.
            EXPECT_TRUE(r.error.contains(QStringLiteral("falla forzada"))) << qPrintable(r.error);
            for (const char *table : {"documents", "documents_parts", "documents_kit", "documents_parts_imp",
                                      "documents_cred_payment"})
                EXPECT_EQ(count(QLatin1String(table)), 0) << table;
            EXPECT_EQ(noteCounter(), counter);
            EXPECT_DOUBLE_EQ(stock(10), 50);
            EXPECT_DOUBLE_EQ(stock(21), 40);
            EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where id = 300")).toDouble(), 2);
            // Both lots are still there, the one that was empty from the start included, so the
            // removal of emptied lots is undone too.
            EXPECT_EQ(count(QStringLiteral("products_lote")), 2);
            EXPECT_EQ(mainValue(QStringLiteral("select f_aplicate from saldos where id = 5")).toInt(), 0);
            // The client has no earlier purchase, so the date must be null again and not today's.
            EXPECT_TRUE(mainValue(QStringLiteral("select date_lastcompra from cat_clients where id = 1")).isNull());
            EXPECT_EQ(count(QStringLiteral("tbl_espera")), 1);
            // The working copy is a separate database from the one rolled back, so the cart is
            // checked on its own: five lines and one kit part, ready for another try.
            EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 5);
            EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts_parts")).toInt(), 1);
            EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
        });
    // Nothing forced: the same cart saves.
    const cs::CheckoutResult r = cs::writeCashierSale(*dmData, sale(), p);
    // The counter moves by one from its value before all the failures, so no failed attempt used
    // up a folio.
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(noteCounter(), counter + 1);
}

// An order charged on one terminal cannot be charged again from a stale cart.
TEST_F(CashierCheckout, OrderIsChargedOnce)
{
    fillCart();
    ASSERT_TRUE(cs::writeCashierSale(*dmData, sale(), threeTenders()).ok());
    // Read after the first charge, so an unchanged value means that the refused attempt took no
    // folio.
    const int counter = noteCounter();
    // The same sale still names order 77, which the first charge deleted; the missing order is
    // what makes the save refuse.
    const cs::CheckoutResult again = cs::writeCashierSale(*dmData, sale(), threeTenders());
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(noteCounter(), counter);
    EXPECT_EQ(count(QStringLiteral("documents")), 1);
}

// The cart's checks before the payment, each stopping at its first failure.
TEST_F(CashierCheckout, CartChecks)
{
    struct Case {
        const char *name;
        std::function<void()> cart;
        bool ok;
        const char *message; // the refusal; "" when a size check told the user itself
    };
    // Prices are 1 with no tax because only quantities matter here. The in-stock case sells 50 of
    // 50, so a quantity equal to the stock passes.
    const Case cases[] = {
        {"empty", [] {}, false, "No se tiene productos en la lista de venta."},
        {"in stock", [this] { cartLine({1, 10, 50, "1", "0"}); }, true, ""},
        {"two lines summed past the stock",
         [this] {
             // 30 and 21 would each fit the stock of 50, but together they are 51; the check has
             // to add up the lines of one product.
             cartLine({1, 10, 30, "1", "0", "SENCILLO"});
             cartLine({2, 10, 21, "1", "0", "SENCILLO"});
         },
         false, "El producto SENCILLO\r\nno cuenta con productos suficientes."},
        {"lot product without lot",
         [this] {
             // One unit of 30 is in stock and only the lot id is missing, so the refusal names the
             // lot and not the quantity.
             cartLine({1, 30, 1, "1", "0", "CON LOTE"});
             local(QStringLiteral("update parts set b_caducidad = 1 where seq = 1"));
         },
         false, "El producto CON LOTE no tiene un lote asociado."},
        {"lot short though the product has stock",
         [this] {
             // Lot 300 holds 2, so 3 is refused although the product itself has 30.
             cartLine({1, 30, 3, "1", "0", "CON LOTE"});
             local(QStringLiteral("update parts set b_caducidad = 1, id_lote = 300 where seq = 1"));
         },
         false, "El producto CON LOTE\r\nno cuenta con productos suficientes."},
        {"size short though the product has stock",
         [this] {
             // The size has 10 and the product 20: 11 fits the product but not the size.
             cartLine({1, 40, 11, "1", "0", "CON TALLA"});
             local(QStringLiteral("update parts set b_talla = 1, id_talla = 400 where seq = 1"));
         },
         false, ""},
        {"size in stock beside an ordinary line short",
         [this] {
             // The size line takes all 10 and passes, while the ordinary line asks for 11 of 10; a
             // good size must not end the check before the other lines are seen.
             cartLine({1, 40, 10, "1", "0", "CON TALLA"});
             local(QStringLiteral("update parts set b_talla = 1, id_talla = 400 where seq = 1"));
             cartLine({2, 50, 11, "1", "0", "CON IEPS"});
         },
         false, "El producto CON IEPS\r\nno cuenta con productos suficientes."},
        {"a service moves no stock",
         [this] {
             // 99 is far above the stock of 10, so it is the f_virtual flag alone that lets the
             // line pass.
             cartLine({1, 50, 99, "1", "0", "SERVICIO"});
             local(QStringLiteral("update parts set f_virtual = 1 where seq = 1"));
         },
         true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the lines of the previous cart are removed first; no
        // case adds kit or tax rows that would need the same.
        local(QStringLiteral("delete from parts"));
        c.cart();
        // Set again on each pass, because the end of the previous one left it true.
        dmData->FBDescCNEG = false;
        const cs::CartCheck r = cs::checkCart(*dmData);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // Stock allowed below zero: only the empty cart is refused.
        dmData->FBDescCNEG = true;
        // With negative stock allowed even the lot product without a lot passes. The name is
        // wrapped in std::string so that the text is compared and not the pointers.
        EXPECT_EQ(cs::checkCart(*dmData).ok, std::string(c.name) != "empty");
    }
}

} // namespace
