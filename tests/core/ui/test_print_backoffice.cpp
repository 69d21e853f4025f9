// Back-office prints of the local data module: workshop sheets, payment
// receipts, delivery work orders and the price list's profits.

#include "core/session/Config.h"
#include "core/modules/dm_datalocal.h"
#include "report_format.h"
#include "report_pipeline.h"
#include "test_print_fixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Fixture for the tests below: rows go straight into the main database through the insert helpers,
// and the tests read them back through the data modules' queries and the printed previews.
// AppConfig is a global that outlives a test, so it is put back to its defaults both before and
// after.
class BackOfficePrints : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        AppConfig = TConfig();
        AppConfig.FBPrnTickets = 1;
    }
    void TearDown() override
    {
        AppConfig = TConfig();
        qvtest::CoreTest::TearDown();
    }
    QVariant insert(const QString &sql, const QVariantList &values, const QString &key = "ID")
    {
        return dmData->insertReturning(sql, values, key);
    }
    // The values bind in the order of the question marks. ASSERT_TRUE needs a void function and
    // leaves just this helper on a failure, so the calling test goes on with its next line.
    void exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q = dmData->mainQuery();
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    }
    int workshopOrder(int estatus)
    {
        return insert("insert into DOCUMENTS_IN_TALLER (ID_CLIENTE, ID_VEHICULO, KM_, GASOLINA_, SERVICIO, DATE_,"
                      " TIME_, ESTATUS) values (1, 0, '84000', '1/2', 'Afinación mayor', ?, ?, ?)",
                      {QDate(2024, 5, 17), QTime(9, 0), estatus})
            .toInt();
    }
    // insertNote writes one payment for a note, so the first row found is the note's payment. When
    // none is found the expectation fails and the invalid value turns into id 0.
    int paymentOf(int idDoc)
    {
        QSqlQuery q = dmData->mainQuery();
        q.prepare("select ID from DOCUMENTS_CRED_PAYMENT where ID_DOC = ?");
        q.addBindValue(idDoc);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toInt();
    }
    // A null value comes out as an empty string here, so a test that must tell null from empty
    // asks the pipeline itself.
    static QString field(const QvReport::Pipeline &p, int row, const char *name)
    {
        return p.value(row, QString::fromLatin1(name)).toString();
    }
};

} // namespace

// The entry sheet names the month through the database procedure and says
// whether the vehicle is still in the workshop.
TEST_F(BackOfficePrints, WorkshopEntrySheetShowsMonthAndState)
{
    struct Case {
        int estatus;
        const char *state;
    };
    for (const Case c : {Case{0, "En el taller"}, Case{1, "Salió de taller"}}) {
        SCOPED_TRACE(c.estatus);
        const int id = workshopOrder(c.estatus);
        // The catcher must exist before the print call: the preview is modal and holds that call
        // until the catcher's timer has read and closed it.
        printtest::PreviewCatcher preview;
        dmDatalocal->printHoja_de_endrada(id);
        ASSERT_TRUE(preview.opened()) << qPrintable(messages->last());
        EXPECT_TRUE(preview.text().contains("HOJA DE ENTRADA A TALLER"));
        EXPECT_TRUE(preview.text().contains("17 de Mayo de 2024")) << qPrintable(preview.text());
        EXPECT_TRUE(preview.text().contains(QString::fromUtf8(c.state)));
        EXPECT_TRUE(preview.text().contains("Afinación mayor"));
    }
}

// The technical sheet lists the lines of the order's live notes and invoices,
// not those of a cancelled note.
TEST_F(BackOfficePrints, TechnicalSheetListsLiveNotesOfTheOrder)
{
    const int order = workshopOrder(0);
    const int live = printtest::insertNote(801, {{"ACE-01", "Aceite sintético 5W30", 4, "46.0000", "184.0000"}});
    const int cancelled = printtest::insertNote(802, {{"FIL-01", "Filtro cancelado", 1, "90.0000", "90.0000"}});
    // Both notes are tied to the same order and start with status 1 from insertNote, so the status
    // 2 given next is what keeps the second one off the sheet.
    exec("update DOCUMENTS set ID_ORDER_IN_T = ? where ID in (?, ?)", {order, live, cancelled});
    exec("update DOCUMENTS set ID_STATUS = 2 where ID = ?", {cancelled});
    const QvReport::Pipeline lines = dmDatalocal->sqlOrdServprod(order);
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(field(lines, 0, "TIPO"), "Nota simple");
    printtest::PreviewCatcher preview;
    dmDatalocal->printFicha_tecnica(order);
    ASSERT_TRUE(preview.opened());
    EXPECT_TRUE(preview.text().contains("Aceite sintético 5W30"));
    EXPECT_FALSE(preview.text().contains("Filtro cancelado"));
}

// A station copy of the receipt prints only when it is the station's own
// format (type_print 1); with 0 the business's receipt prints.
TEST_F(BackOfficePrints, PaymentReceiptUsesStationCopyOnlyWithItsOwnFormat)
{
    const int payment = paymentOf(printtest::insertNote(903, {{"A", "Abono", 1, "184.0000", "184.0000"}}));
    QSqlQuery q = dmData->localQuery();
    // The station's copy sits in the local database while the payment is in the main one. The
    // query is prepared once and run for both cases; after an exec, addBindValue starts again at
    // the first question mark.
    q.prepare("update tbl_report set type_print = ?, report = ? where id_internal = 1010");
    const QByteArray copy = "<report name=\"Recibo propio\"><page roll=\"58\" margins=\"1 1 1 1\"/>"
                            "<title height=\"4\"><text x=\"0\" y=\"0\" w=\"56\" h=\"4\">RECIBO DE ESTA CAJA</text></title>"
                            "</report>";
    struct Case {
        int typePrint;
        const char *expected;
    };
    // Both cases store the same copy and change just type_print, so with 0 the copy is present and
    // still has to be passed over.
    for (const Case c : {Case{0, "RECIBO DE PAGO"}, Case{1, "RECIBO DE ESTA CAJA"}}) {
        SCOPED_TRACE(c.typePrint);
        q.addBindValue(c.typePrint);
        q.addBindValue(copy);
        ASSERT_TRUE(q.exec());
        printtest::PreviewCatcher preview;
        dmDatalocal->printPagos(payment, 1010);
        ASSERT_TRUE(preview.opened());
        EXPECT_TRUE(preview.text().contains(QString::fromUtf8(c.expected))) << qPrintable(preview.text());
    }
}

// A payment receipt of the business's template shows the state the balance
// left and the balances.
TEST_F(BackOfficePrints, PaymentRowsCarryStateAndBalances)
{
    const int doc = printtest::insertNote(904, {{"A", "Abono", 1, "184.0000", "184.0000"}});
    const int payment = paymentOf(doc);
    // The figures fit the payment of 184 that insertNote wrote: 300 - 184 = 116. A balance above
    // zero is what the query words as pending.
    exec("update DOCUMENTS_CRED_PAYMENT set SALDO_ANTERIOR = '300.0000', SALDO_INSOLUTO = '116.0000' where ID = ?",
         {payment});
    const QvReport::Pipeline p = dmDatalocal->sqlPagos(payment);
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(field(p, 0, "FOLIO"), "904");
    EXPECT_EQ(field(p, 0, "ESTATUS"), "Con saldo pendiente");
    EXPECT_EQ(field(p, 0, "FORMA_PAGO"), "EFECTIVO");
    EXPECT_EQ(field(p, 0, "SALDO_ACTUAL"), "116");
}

// The global receipt lists the payments of the global payment that are not
// cancelled, with the global amount.
TEST_F(BackOfficePrints, GlobalReceiptSkipsCancelledPayments)
{
    // 368 is the sum of the two payments of 184 that stay live once the third is cancelled.
    const int global = insert("insert into TBL_PAGOS_GLOBALES (DATE_, TIME_, ID_CLIENTE, AMOUNT) values (?, ?, 1, '368.0000')",
                              {QDate(2024, 5, 17), QTime(10, 0)})
                           .toInt();
    const int a = paymentOf(printtest::insertNote(905, {{"A", "Uno", 1, "184.0000", "184.0000"}}));
    const int b = paymentOf(printtest::insertNote(906, {{"B", "Dos", 1, "184.0000", "184.0000"}}));
    const int c = paymentOf(printtest::insertNote(907, {{"C", "Tres", 1, "184.0000", "184.0000"}}));
    // The three payments are linked first and the third is cancelled afterwards, so it still
    // carries the global id and has to be dropped for its STATUS.
    exec("update DOCUMENTS_CRED_PAYMENT set ID_PAGO_GLOBAL = ? where ID in (?, ?, ?)", {global, a, b, c});
    exec("update DOCUMENTS_CRED_PAYMENT set STATUS = 2 where ID = ?", {c});
    const QvReport::Pipeline p = dmDatalocal->sqlPagosG(global);
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(field(p, 0, "MONTO_GLOBAL"), "368");
    printtest::PreviewCatcher preview;
    dmDatalocal->printPagosGenerales(global);
    ASSERT_TRUE(preview.opened());
    EXPECT_TRUE(preview.text().contains("RECIBO DE PAGO GLOBAL"));
    EXPECT_TRUE(preview.text().contains("905"));
    EXPECT_FALSE(preview.text().contains("907"));
}

// The delivery work order is always previewed; a delivery without a truck
// says "S/D", and each line weighs its unit weight times its quantity.
TEST_F(BackOfficePrints, DeliveryWorkOrderWeighsLinesAndMarksMissingTruck)
{
    // Overrides the 1 from SetUp; the preview has to open all the same.
    AppConfig.FBPrnTickets = 0;
    const int note = printtest::insertNote(908, {{"CEM-50", "Cemento gris 50 kg", 4, "46.0000", "184.0000"}});
    // The unit weight of 50 is in the product row, and the delivery line below points to it
    // through the same product id, 9001.
    exec("insert into PRODUCTS (ID, CODE, DESC_SHORT, C_PESO_INDIVIDUAL) values (9001, 'CEM-50', 'Cemento gris 50 kg', '50.0000')",
         {});
    const int delivery = insert("insert into DOCUMENTS_ENTREGA (ID_DOC, ID_CLIENTE, DATE_DOC, TIME_DOC, ID_EMPRESA, ID_USER)"
                                " values (?, 1, ?, ?, 1, 1)",
                                {note, QDate(2024, 5, 18), QTime(8, 15)})
                             .toInt();
    exec("insert into DOCUMENTS_ENTREGA_ITEMS (ID_DOC_OUT, ID_PROD, CODE, QTY, DESC_SHORT, UNIDAD)"
         " values (?, 9001, 'CEM-50', 4, 'Cemento gris 50 kg', 'BULTO')",
         {delivery});
    const QvReport::Pipeline order = dmDatalocal->sqlMainOrden(delivery);
    ASSERT_EQ(order.rowCount(), 1);
    EXPECT_EQ(field(order, 0, "PLACAS"), "S/D");
    EXPECT_EQ(field(order, 0, "CHOFER"), "S/D");
    printtest::PreviewCatcher preview;
    dmDatalocal->print_ordentrabajo(delivery);
    ASSERT_TRUE(preview.opened());
    EXPECT_TRUE(preview.text().contains("ORDEN DE ENTREGA"));
    // The line's 4 units at 50 each make 200.
    EXPECT_TRUE(preview.text().contains("200 kg")) << qPrintable(preview.text());
}

// Each profit is its price less the cost; a price of 0 leaves it empty. Prices
// carry the tax when sale prices do not include it, rounded to cents.
TEST_F(BackOfficePrints, PriceListProfitsPerPrice)
{
    exec("insert into CAT_TAXES (ID, NAME, PERC) values (901, 'IVA 16', 16)", {});
    exec("insert into PRODUCTS (ID, CODE, DESC_SHORT, PRICE_COST, ID_TAX, B_ACTIVATE) values (9101, 'P1', 'Pala', '50.0000', 901, 1)",
         {});
    exec("insert into PRODUCTS (ID, CODE, DESC_SHORT, PRICE_COST, B_ACTIVATE) values (9102, 'P2', 'Pico inactivo', '1', 0)", {});
    // The columns are ID_PDEF, IS_MAIN and PRICE. Row 1 feeds the public price and rows 2 to 4 the
    // prices of the same number; the last is 0 to get the empty profit.
    const char *prices[][3] = {{"1", "1", "120"}, {"2", "0", "90"}, {"3", "0", "80"}, {"4", "0", "0"}};
    for (const auto &p : prices)
        exec("insert into PRODUCTS_PRICES (ID, ID_PRODUCT, ID_PDEF, IS_MAIN, PRICE) values (gen_id(GEN_PRODUCTS_PRICES_ID, 1), 9101, ?, ?, ?)",
             {p[0], p[1], p[2]});

    printtest::setConfigInt("TAX_INCLUDED", 1);
    QvReport::Pipeline list = dmDatalocal->sqlPricesVenta1();
    // The list may hold other products too, so P1 is found by its code and not by its position.
    int row = -1;
    for (int r = 0; r < list.rowCount(); ++r) {
        EXPECT_NE(field(list, r, "CODE"), "P2");
        if (field(list, r, "CODE") == "P1")
            row = r;
    }
    ASSERT_GE(row, 0);
    // With the tax already included the prices are used as stored: 120 - 50 = 70, then 90 - 50 =
    // 40 and 80 - 50 = 30.
    EXPECT_EQ(field(list, row, "u_precio_publico"), "70.0000");
    EXPECT_EQ(field(list, row, "u_precio2"), "40.0000");
    EXPECT_EQ(field(list, row, "u_precio3"), "30.0000");
    // Asked of the pipeline directly because field would turn the null into an empty string.
    // Without the rule for a price of 0 this would be 0 - 50 = -50.
    EXPECT_TRUE(list.value(row, "u_precio4").isNull());

    // The same rows now get the tax on the price but not on the cost: 80 x 1.16 = 92.80, and 92.80
    // - 50 = 42.80. The list is queried again because the first one was built under the other
    // setting.
    printtest::setConfigInt("TAX_INCLUDED", 0);
    list = dmDatalocal->sqlPricesVenta1();
    for (int r = 0; r < list.rowCount(); ++r)
        if (field(list, r, "CODE") == "P1") {
            EXPECT_EQ(field(list, r, "PRECIO3"), "92.8000");
            EXPECT_EQ(field(list, r, "u_precio3"), "42.8000");
        }
}

// The expense receipt prints its amount and its words from the same rounded value: 10.125 is
// "$10.12" beside "12/100", never "$10.13" beside "12/100".
TEST_F(BackOfficePrints, ExpenseReceiptFigureAndWordsAgree)
{
    // 10.125 lies halfway between two cents, the point where two separate roundings could part. It
    // is bound as text, so the test itself brings in no double.
    const int id = insert("insert into DOCUMENTS_OUT (AMNT_TOTAL, DOC_DATE) values (?, ?)",
                          {QStringLiteral("10.125"), QDate(2024, 5, 17)}).toInt();
    const QvReport::Pipeline receipt = dmData->sqlReciboEgreso(id);
    ASSERT_EQ(receipt.rowCount(), 1);
    EXPECT_EQ(QvReport::formatValue(receipt.value(0, "MONTO"), "$#,##0.00"), "$10.12");
    EXPECT_TRUE(field(receipt, 0, "MONTO_LETRA").endsWith(" PESOS 12/100 M.N.")) << qPrintable(field(receipt, 0, "MONTO_LETRA"));
    EXPECT_EQ(field(receipt, 0, "MONTO_LETRA"), field(receipt, 0, "MONTO_LETRA").simplified()) << "printed with single blanks";
}

// An output's line total is quantity times price, not the stored column.
TEST_F(BackOfficePrints, OutputLinesTotalIsQuantityTimesPrice)
{
    const int out = insert("insert into DEPOT_OUT (DATE_CREATE, TIME_CREATE) values (?, ?)", {QDate(2024, 5, 17), QTime(9, 0)}).toInt();
    // The stored total of 99 does not match 3 x 2.5 = 7.5, so a total taken from the column would
    // show.
    exec("insert into DEPOT_OUT_ITEMS (ID_OUT, QTY, PRICE, TOTAL, DESC_) values (?, ?, ?, ?, ?)",
         {out, QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("99"), QStringLiteral("Tornillo")});
    // Here the stored total is null and the product has more decimals: 0.333 x 3 = 0.999, shown
    // with four places as 0.9990 and not rounded to cents.
    exec("insert into DEPOT_OUT_ITEMS (ID_OUT, QTY, PRICE, TOTAL, DESC_) values (?, ?, ?, ?, ?)",
         {out, QStringLiteral("0.333"), QStringLiteral("3"), QVariant(), QStringLiteral("Cable")});
    const QvReport::Pipeline items = dmData->qryOutItems(out);
    ASSERT_EQ(items.rowCount(), 2);
    EXPECT_EQ(field(items, 0, "TOTAL"), "7.5000");
    EXPECT_EQ(field(items, 1, "TOTAL"), "0.9990");
}
