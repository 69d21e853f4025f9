// The statements of the "Reportes" tab and its analytics, run on a real
// Firebird file: what each builder binds and leaves out, the sales statistics
// written into the terminal's file, the summary's two modes, the monthly
// comparison, the chart axes, the mail file name and the export view.

#include "reports_fixture.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/print/TemplatePrint.h"
#include "main/reports/Analytics.h"
#include "main/reports/ExportView.h"
#include "main/reports/ReportData.h"
#include "main/reports/ReportSql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

using namespace qv::reports;
using reportstest::ReportsTest;

namespace {

int rowsOf(const qv::SqlStatement &st)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

QStringList column(const qv::SqlStatement &st, int c = 0)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
    QStringList v;
    while (q.next())
        v << qv::dbText(q.value(c));
    return v;
}

const QDate kDay(2026, 3, 10);

} // namespace

// The product list agrees with the stock and cost the ledger holds, with sizes
// or without: each size row counts its own stock at the product's cost, and a
// product without sizes shows its stock, price and value in the sizes mode too.
TEST_F(ReportsTest, ProductListAgreesWithTheLedger)
{
    product(1, QStringLiteral("Pan"), 5, 0, "20");    // cost 5
    product(2, QStringLiteral("Playera"), 7, 0, "90"); // two sizes, 3 and 4
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, precio_venta, existencia) values "
                        "(21, 2, 100, 3)"));
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, precio_venta, existencia) values "
                        "(22, 2, 110, 4)"));
    for (const bool boutique : {false, true}) {
        SCOPED_TRACE(boutique ? "sizes mode" : "plain mode");
        ProductListChoice c;
        c.boutique = boutique;
        c.order = 0;
        const qv::SqlStatement st = productListSql(c);
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
        double stock = 0, costValue = 0, saleValue = 0;
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QSqlRecord r = q.record();
            stock += r.value("inv_qty").toDouble();
            costValue += r.value("precio_final").toDouble();
            saleValue += r.value("total_price_venta").toDouble();
            if (r.value("desc_short").toString() == "Pan") {
                EXPECT_DOUBLE_EQ(r.value("inv_qty").toDouble(), 5);
                EXPECT_DOUBLE_EQ(r.value("price").toDouble(), 20);
            }
        }
        EXPECT_EQ(rows, boutique ? 3 : 2);
        EXPECT_DOUBLE_EQ(stock, 12);
        EXPECT_DOUBLE_EQ(costValue, 12 * 5);
        EXPECT_DOUBLE_EQ(saleValue, boutique ? 5 * 20 + 3 * 100 + 4 * 110 : 5 * 20 + 7 * 90);
    }
}

// The builders' text and values as a table; each statement runs on Firebird and
// a description with an apostrophe travels as a value.
TEST_F(ReportsTest, BuildersBindTheirChoices)
{
    product(1, QStringLiteral("Pan d'Oro"), 4, 0);
    product(2, QStringLiteral("Leche"), 0, 7);
    product(3, QStringLiteral("Queso"), 2, 7);
    main(QStringLiteral("insert into cat_group2 (id, name) values (7, 'LACTEOS')"));
    client(10, QStringLiteral("Ana"));
    for (int d = 0; d < 8; ++d)
        sale(100 + d, kDay, 10, 1 + d % 3, d + 1, "10");

    ProductListChoice none;
    const qv::SqlStatement plain = productListSql(none);
    EXPECT_TRUE(plain.sql.contains(QStringLiteral("\nWHERE P.b_activate = 1\nORDER BY p.code")));
    EXPECT_FALSE(plain.sql.contains(QLatin1Char('"')));
    EXPECT_TRUE(plain.values.isEmpty());
    EXPECT_EQ(column(plain, 4), (QStringList{QStringLiteral("Pan d'Oro"), QStringLiteral("Leche"), QStringLiteral("Queso")}));

    ProductListChoice limits;
    limits.byStock = true;
    limits.stockFilter = 1;
    EXPECT_FALSE(productListSql(limits).sql.contains(QStringLiteral("inv_qty >=")));
    EXPECT_FALSE(productListSql(limits).sql.contains(QStringLiteral("inv_qty <=")));
    EXPECT_EQ(rowsOf(productListSql(limits)), 3);

    ProductListChoice group2;
    group2.by.group2 = {true, 7};
    group2.by.group1 = {false, 99}; // an unticked box keeps its value and adds nothing
    const qv::SqlStatement g2 = productListSql(group2);
    EXPECT_EQ(g2.values, QVariantList{7});
    EXPECT_EQ(column(g2, 4), (QStringList{QStringLiteral("Leche"), QStringLiteral("Queso")}));

    SalesChoice top;
    top.start = top.end = kDay;
    top.bySales = true;
    top.bySalesQty = QStringLiteral("5");
    const qv::SqlStatement best = salesSql(top, 0);
    EXPECT_TRUE(best.sql.contains(QStringLiteral("ORDER BY totalq desc,d.doc_date\nROWS ?")));
    EXPECT_EQ(best.values.last(), 5);
    EXPECT_LE(rowsOf(best), 5);
    top.bySalesQty = QStringLiteral("cinco");
    EXPECT_EQ(salesSql(top, 0).values.last(), 10);
    EXPECT_FALSE(salesSql(top, 2).sql.contains(QStringLiteral("ROWS"))); // by folio ignores "Por ventas"
    EXPECT_EQ(rowsOf(salesSql(top, 2)), 8);
    EXPECT_EQ(rowsOf(salesSql(top, 1)), 3);

    SalesChoice picked;
    picked.start = picked.end = kDay;
    picked.byProduct = true;
    EXPECT_FALSE(salesSql(picked, 0).sql.contains(QStringLiteral("id_prod in"))); // ticked, nothing picked
    picked.productIds = QStringLiteral("1,3");
    const qv::SqlStatement two = salesSql(picked, 1);
    EXPECT_TRUE(two.sql.contains(QStringLiteral("AND dp.id_prod in (?,?)")));
    EXPECT_EQ(rowsOf(two), 2);

    const struct
    {
        QDate start, end;
        bool refused;
    } dates[] = {{kDay, kDay, false}, {kDay.addDays(1), kDay, true}, {QDate(), kDay, true}};
    for (const auto &d : dates)
        EXPECT_EQ(!salesDatesError(d.start, d.end).isEmpty(), d.refused) << d.start.toString().toStdString();

    EXPECT_EQ(rowsOf(sizesSql({})), 3); // no box: every product with its size rows
    EXPECT_TRUE(sizesSql({}).sql.endsWith(QStringLiteral("ORDER BY p.code")));
}

// Every statement of the tab prepares and runs on Firebird.
TEST_F(ReportsTest, EveryStatementRuns)
{
    product(1, QStringLiteral("Pan"));
    client(10, QStringLiteral("Ana"));
    sale(1, kDay, 10, 1, 2, "20");
    qv::cashcut::Filter f;
    f.start = QDateTime(kDay, QTime(0, 0));
    f.end = QDateTime(kDay, QTime(23, 59));
    f.clientKind = 1;
    f.clientList = QStringLiteral("10,11");
    qv::cashcut::Filter timed = f;
    timed.byTime = true;
    StatisticsChoice stats;
    stats.start = stats.end = kDay;
    stats.limit = 2;
    stats.client = 0;
    PeriodicityChoice perDay;
    perDay.from = perDay.to = kDay;
    PeriodicityChoice perMonth = perDay;
    perMonth.byMonth = true;
    perMonth.year = 2026;
    const std::vector<qv::SqlStatement> all = {
        warehouseSql({}), commissionsSql(kDay, kDay, 0), commissionsSql(kDay, kDay, 3), cutDetailSql(f),
        statisticsTotalSql(stats), statisticsSql(stats, 0), pricesVentaSql({}), pricesVenta4Sql({}),
        ventasContadoSql(f, false), ventasContadoSql(timed, true), ventasCreditoSql(f, true),
        ventasCreditoSql(timed, false), abonosSql(f), abonosSql(timed), egresosRepSql(f), egresosRepSql(timed),
        adeudosSql(), cutDaysSql(kDay, kDay), cutMonthsSql(2026, 2026, 3, 5), cutYearsSql(2025, 2026),
        clientPaymentsSql(kDay, kDay, 10), clientDebtsSql(10), clientDataSql(10), costChangesSql(kDay, kDay),
        entriesSql(kDay, kDay), outputsSql(kDay, kDay), productDataSql(1), productLinesSql(1, kDay, kDay),
        productChartSql(1, kDay, kDay, false), productChartSql(1, kDay, kDay, true), clientProductsSql(10, 2026, {}),
        clientProductsSql(10, 2026, {3, 4}), clientIncomeSql(10, 2026, {}), clientProductChartSql(10, 1, 2026, {3}),
        clientFoliosSql(10, 1, std::make_pair(kDay, kDay)), clientFoliosSql(10, 2, std::nullopt),
        documentHeaderSql(1), documentLinesSql(1), adjustmentsSql(kDay, kDay), reprintListSql(kDay, kDay),
        comparisonSalesSql({true, 2026, 0, 0}, 3), subGroupsSql(1)};
    for (const qv::SqlStatement &st : all)
        EXPECT_NO_THROW(rowsOf(st)) << st.sql.toStdString();
    for (int grouping = 0; grouping < 3; ++grouping) {
        perDay.grouping = perMonth.grouping = grouping;
        EXPECT_EQ(rowsOf(periodicityListSql(perDay)), 1) << grouping;
        EXPECT_EQ(rowsOf(periodicityListSql(perMonth)), 1) << grouping; // no month ticked: no month condition
    }
    EXPECT_EQ(column(periodicityListSql(perDay)).value(0), QStringLiteral("Marzo/2026"));
    EXPECT_EQ(rowsOf(periodicityChartSql(perDay)), 1);
    EXPECT_EQ(rowsOf(periodicityChartSql(perMonth)), 1);
    EXPECT_EQ(column(productChartSql(1, kDay, kDay, false)).value(0), QStringLiteral("10/03/2026"));
    EXPECT_EQ(column(productChartSql(1, kDay, kDay, true)).value(0), QStringLiteral("Marzo-2026"));
}

// Report 1007: the index is each product's share of the period, accumulated in
// the chosen order, written into the terminal's file; a period summing 0 gives
// index 0 instead of a refused query, and a period without sales writes nothing.
TEST_F(ReportsTest, SalesStatisticsIndexAndAccumulation)
{
    product(1, QStringLiteral("Uno"));
    product(2, QStringLiteral("Dos"));
    product(3, QStringLiteral("Tres"));
    sale(1, kDay, 0, 1, 1, "10");
    sale(2, kDay, 0, 2, 1, "30");
    sale(3, kDay, 0, 3, 1, "60");
    StatisticsChoice c;
    c.start = c.end = kDay;
    c.dato = 1;
    c.heading = statisticsHeading(QStringLiteral("10/03/2026"), QStringLiteral("10/03/2026"), QStringLiteral("Monto"));
    ReportData data;
    ASSERT_EQ(data.ventasEstadistico(dmData->dbQXV2(), dmData->dbLocal(), c), 3);
    const QvReport::Pipeline &p = data.pipeline(QStringLiteral("VentasEstadistico"));
    ASSERT_EQ(p.rowCount(), 3);
    const double index[] = {60, 30, 10}, accumulated[] = {60, 90, 100};
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(p.value(r, QStringLiteral("INDICE_VENTAS")).toDouble(), index[r], 1e-9);
        EXPECT_NEAR(p.value(r, QStringLiteral("ACOMULADO")).toDouble(), accumulated[r], 1e-9);
        EXPECT_EQ(p.value(r, QStringLiteral("SEQ")).toInt(), r + 1);
    }
    EXPECT_EQ(p.value(0, QStringLiteral("PERIODO")).toString(),
              QStringLiteral("Del 10/03/2026 Al 10/03/2026 Ordenado por Monto"));

    c.limit = 2; // the first two of the order, still shares of the whole period
    ASSERT_EQ(data.ventasEstadistico(dmData->dbQXV2(), dmData->dbLocal(), c), 2);
    EXPECT_NEAR(data.pipeline(QStringLiteral("VentasEstadistico")).value(1, QStringLiteral("INDICE_VENTAS")).toDouble(),
                30, 1e-9);

    main(QStringLiteral("update documents_parts set total = 0"));
    c.limit = 0;
    ASSERT_EQ(data.ventasEstadistico(dmData->dbQXV2(), dmData->dbLocal(), c), 3);
    EXPECT_EQ(data.pipeline(QStringLiteral("VentasEstadistico")).value(0, QStringLiteral("INDICE_VENTAS")).toDouble(), 0);

    c.start = c.end = kDay.addDays(1);
    EXPECT_EQ(data.ventasEstadistico(dmData->dbQXV2(), dmData->dbLocal(), c), 0);
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select count(*) from tbl_reporteIndiceventas")).toInt(), 3);
}

// Report 1023: the simple switch off counts only sale payments taken with the
// sale, paid and below tender 1000; on, every payment of a paid cash sale.
TEST_F(ReportsTest, SummaryCashSalesFollowTheSimpleSwitch)
{
    client(10, QStringLiteral("Ana"));
    main(QStringLiteral("insert into documents (id, id_class, id_status, id_metodopago, id_client, doc_date, doc_no) "
                        "values (1, 0, 1, 1, 10, ?, 1)"),
         {kDay});
    const struct
    {
        const char *amount;
        int stPago, status, tender;
    } payments[] = {{"10", 0, 1, 1}, {"20", 1, 1, 1}, {"40", 0, 1, 1000}, {"80", 0, 0, 1}};
    for (const auto &p : payments)
        main(QStringLiteral("insert into documents_cred_payment (id_doc, monto, fecha, st_pago, status, id_formapago) "
                            "values (1, ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(p.amount), kDay, p.stPago, p.status, p.tender});
    qv::cashcut::Filter f;
    f.start = f.end = QDateTime(kDay, QTime(0, 0));
    const auto sum = [](const qv::SqlStatement &st) {
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
        qv::Currency total;
        while (q.next())
            total += qv::Currency::fromVariant(q.value(6));
        return total;
    };
    EXPECT_EQ(sum(ventasContadoSql(f, false)), qv::Currency::fromDouble(10));
    EXPECT_EQ(sum(ventasContadoSql(f, true)), qv::Currency::fromDouble(150));
}

// The comparison sums purchases per day, so two equal purchases of one day both
// count; the five totals over two months.
TEST_F(ReportsTest, ComparisonTotalsOverTwoMonths)
{
    product(1, QStringLiteral("Pan"));
    client(10, QStringLiteral("Ana"));
    client(11, QStringLiteral("Beto"));
    sale(1, QDate(2026, 3, 2), 10, 1, 2, "100", 1, "30");
    sale(2, QDate(2026, 3, 9), 11, 1, 1, "50", 0, "30");
    sale(3, QDate(2026, 4, 1), 10, 1, 1, "200", 1, "120");
    purchase(QDate(2026, 3, 5), "25");
    purchase(QDate(2026, 3, 5), "25");
    expense(QDate(2026, 4, 3), "15");
    ComparisonChoice c;
    c.year = 2026;
    ComparisonTotals t;
    const ComparisonMonth march = comparisonMonth(dmData->dbQXV2(), c, 3, t);
    const ComparisonMonth april = comparisonMonth(dmData->dbQXV2(), c, 4, t);
    EXPECT_EQ(march.caption, QStringLiteral("Clientes (Marzo)"));
    ASSERT_EQ(march.rows.size(), 3u);
    EXPECT_EQ(march.rows[0].name, QStringLiteral("Ana"));
    EXPECT_EQ(march.rows[2].name, QStringLiteral("COMPRAS AL : 05/03/2026"));
    EXPECT_EQ(march.footer(), qv::Currency::fromDouble(100));
    EXPECT_EQ(april.footer(), qv::Currency::fromDouble(185));
    EXPECT_EQ(t.ventas, qv::Currency::fromDouble(350));
    EXPECT_EQ(t.utilidad, qv::Currency::fromDouble(140));
    EXPECT_EQ(t.gastos, qv::Currency::fromDouble(65));
    EXPECT_EQ(t.gananciaNeta(), qv::Currency::fromDouble(75));
    EXPECT_EQ(t.costoRecuperado(), qv::Currency::fromDouble(285));

    ComparisonTotals none;
    c.clientClass = 0; // "Giro comercial" ticked with no class chosen filters on class 0
    main(QStringLiteral("update cat_clients set id_class = 4"));
    EXPECT_TRUE(comparisonMonth(dmData->dbQXV2(), c, 3, none).caption == QStringLiteral("Clientes ()"));
    EXPECT_EQ(none.ventas, qv::Currency());
}

// A month whose quantities sum to 0 shows no average price instead of failing.
TEST_F(ReportsTest, ClientHistoryAverageOfAZeroQuantity)
{
    product(1, QStringLiteral("Pan"));
    client(10, QStringLiteral("Ana"));
    sale(1, kDay, 10, 1, 0, "0");
    QSqlQuery q = qv::run(dmData->dbQXV2(), clientProductsSql(10, 2026, {3}).sql, clientProductsSql(10, 2026, {3}).values);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(7).isNull());
}

TEST(ReportRules, AxesZoomAndMailName)
{
    EXPECT_EQ(runningAxisTop({100, 120, 140}), 171);
    EXPECT_EQ(runningAxisTop({}), 1);
    EXPECT_EQ(quantityAxisTop({2.5, 7.9, 3}), 8);
    EXPECT_EQ(zoomOut(10), 0);
    EXPECT_EQ(zoomOut(0), 0);
    EXPECT_EQ(zoomIn(400), 410);
    const struct
    {
        const char *typed, *file;
    } names[] = {{"../x", "x"}, {"ventas marzo", "ventas marzo"}, {"..\\..\\y", "y"}, {"  ", ""},
                 {"..", ""},    {"/", ""},                        {"a/b/", ""},        {"./.", ""}};
    for (const auto &n : names)
        EXPECT_EQ(mailFileName(QString::fromUtf8(n.typed)), QString::fromUtf8(n.file)) << n.typed;
}

// Declared fields become columns in the declaration's order with their kind's
// look; an empty result keeps the columns; a local dataset exports every field.
TEST(ReportExport, ColumnsFollowTheDeclarations)
{
    QvReport::Pipeline p(QStringLiteral("x"));
    for (const char *f : {"HIDDEN", "AMOUNT", "NAME"})
        p.addField(QLatin1String(f));
    p.appendRow({{QStringLiteral("HIDDEN"), 1}, {QStringLiteral("AMOUNT"), QStringLiteral("1234.5")},
                 {QStringLiteral("NAME"), QStringLiteral("Pan")}});
    QStandardItemModel view;
    fillExportView(view, p, {{QStringLiteral("AMOUNT"), ExportKind::Money}, {QStringLiteral("NAME"), ExportKind::Text}});
    ASSERT_EQ(view.columnCount(), 2);
    // Under the field's display name, not the field.
    EXPECT_EQ(view.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Importe"));
    EXPECT_EQ(view.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(view.index(0, 0).data().toString(), QStringLiteral("$1,234.50"));
    EXPECT_EQ(view.index(0, 1).data().toString(), QStringLiteral("Pan"));
    EXPECT_EQ(exportColumnWidth(view, 0), 115);
    EXPECT_EQ(exportColumnWidth(view, 1), 110);
    EXPECT_EQ(exportText(QStringLiteral("7.6"), ExportKind::Whole), QStringLiteral("8"));

    QvReport::Pipeline empty(QStringLiteral("y"));
    empty.addField(QStringLiteral("NAME"));
    fillExportView(view, empty, {{QStringLiteral("NAME"), ExportKind::Text}});
    EXPECT_EQ(view.columnCount(), 1);
    EXPECT_EQ(view.rowCount(), 0);

    fillExportViewLocal(view, p, {{QStringLiteral("NAME"), ExportKind::Whole}});
    ASSERT_EQ(view.columnCount(), 3);
    // A field with no display name of its own reads as words.
    EXPECT_EQ(view.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Hidden"));
    EXPECT_EQ(exportColumnWidth(view, 2), 545);
    EXPECT_EQ(exportColumnWidth(view, 0), 75);
    EXPECT_EQ(view.rowCount(), 1);
}

// A user barred from costs gets the report's columns without costs and the
// profits that give them away; every other column stays, in order.
TEST(ReportExport, CostsLeaveTheDeclarationsOfAUserBarredFromThem)
{
    for (const char *report : {"salesreport", "cutdays", "reportwh", "pricesventa", "updateinv"}) {
        SCOPED_TRACE(report);
        const QList<ExportColumn> all = exportColumns(QLatin1String(report));
        const QList<ExportColumn> kept = withoutCosts(QLatin1String(report), all);
        ASSERT_LT(kept.size(), all.size());
        QStringList left;
        for (const ExportColumn &c : kept) {
            left << c.field;
            EXPECT_FALSE(exportCaption(c.field).contains(QStringLiteral("Costo")) ||
                         exportCaption(c.field).startsWith(QStringLiteral("Utilidad")))
                << qPrintable(c.field);
        }
        QStringList expected;
        for (const ExportColumn &c : all)
            if (left.contains(c.field))
                expected << c.field;
        EXPECT_EQ(left, expected);
    }
}
