// The cash cut over a real main database: the per-tender summary to the cent
// with either cancellation rule, who a cut covers, the client and hour filters,
// the ordering of the payments detail, the report datasets and the template.

#include "cashier_fixture.h"

#include "cashier/cashcut/CashCut.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/TemplatePrint.h"
#include "OtherTill.h"

#include <QProcess>
#include <map>

namespace {

using qv::Currency;
using namespace qv::cashcut;

Currency money(const char *text)
{
    return *Currency::fromString(QString::fromLatin1(text));
}

struct Expected
{
    int tender;
    const char *fondo, *salida, *suma, *abono, *propinas, *cancelar, *resta, *devolucion, *resultado, *ingreso;
};

class CashCut : public qvtest::CashierFixture
{
protected:
    std::map<int, std::map<QString, Currency>> summary() const
    {
        std::map<int, std::map<QString, Currency>> rows;
        const qv::MemoryTable &m = dmData->memResumen;
        for (int r = 0; r < m.rowCount(); ++r)
            for (const QString &f : resumenFields())
                if (f != QLatin1String("id_tipo") && f != QLatin1String("forma_pago"))
                    rows[m.value(r, QStringLiteral("id_tipo")).toInt()][f] = Currency::fromVariant(m.value(r, f));
        return rows;
    }
    void expectSummary(const std::vector<Expected> &expected) const
    {
        const auto rows = summary();
        ASSERT_EQ(rows.size(), expected.size());
        for (const Expected &e : expected) {
            ASSERT_TRUE(rows.count(e.tender)) << "tender " << e.tender;
            const auto &r = rows.at(e.tender);
            const std::pair<const char *, const char *> cols[] = {
                {"fondo_caja", e.fondo},    {"salida_caja", e.salida}, {"suma", e.suma},   {"abono", e.abono},
                {"propinas", e.propinas},   {"cancelar", e.cancelar},  {"resta", e.resta}, {"devolucion", e.devolucion},
                {"resultado", e.resultado}, {"r_ingreso", e.ingreso}};
            for (const auto &[col, amount] : cols)
                EXPECT_EQ(r.at(QString::fromLatin1(col)), money(amount))
                    << "tender " << e.tender << " " << col << " = "
                    << qPrintable(r.at(QString::fromLatin1(col)).toString());
        }
    }
    static QVariant field(const QvReport::Pipeline &p, int row, const char *name)
    {
        return p.value(row, QString::fromLatin1(name));
    }
};

// Every column of every tender to the cent; a cancelled payment counts in its
// sale and again against it, or, with the simple switch, the cancelled
// document's total goes to the document's own tender.
TEST_F(CashCut, SummaryOfTheDayToTheCentWithEitherCancellationRule)
{
    layOutDay();
    login(Ana, 0x1);
    dmData->load_resumen(at(0), at(0), 0, false, 0, {});
    expectSummary({
        {0, "500", "120.50", "277", "250.25", "0", "0", "116", "45", "745.75", "745.75"},
        {1, "0", "0", "180.10", "0", "15", "80.10", "0", "0", "115", "115"},
        {3, "50", "0", "0", "0", "0", "0", "0", "0", "50", "50"},
        {1000, "10", "0", "0", "0", "0", "0", "0", "0", "10", "0"},
    });

    setConfig(QStringLiteral("b_simple_r_ventas"), 1);
    dmData->load_resumen(at(0), at(0), 0, false, 0, {});
    expectSummary({
        {0, "500", "120.50", "277", "250.25", "0", "0", "116", "45", "745.75", "745.75"},
        {1, "0", "0", "180.10", "0", "15", "0", "0", "0", "195.10", "195.10"},
        {2, "0", "0", "0", "0", "0", "80.10", "0", "0", "-80.10", "-80.10"},
        {3, "50", "0", "0", "0", "0", "0", "0", "0", "50", "50"},
        {1000, "10", "0", "0", "0", "0", "0", "0", "0", "10", "0"},
    });
}

// A period without movements leaves the summary and every dataset empty.
TEST_F(CashCut, AnEmptyPeriodLeavesEverythingEmpty)
{
    layOutDay();
    login(Ana, 0x1);
    dmData->load_resumen(at(0).addDays(1), at(0).addDays(1), 0, false, 0, {});
    EXPECT_EQ(dmData->memResumen.rowCount(), 0);
    for (const QvReport::Pipeline &p : dmdataPermisos->cashCutDatasets())
        EXPECT_EQ(p.rowCount(), 0) << qPrintable(p.name());
}

// The user, client and hour filters of the summary, as a table of cases.
TEST_F(CashCut, FiltersNarrowTheSummary)
{
    layOutDay();
    login(Ana, 0x1);
    main("delete from cat_clients where rfc containing 'XAXX'");
    EXPECT_TRUE(genericPublicClients(dmData->dbQXV2()).isEmpty());
    main("insert into cat_clients (id, name, rfc) values (40, 'PUBLICO', ' XAXX010101000 ')");
    main("update documents set id_client = 40 where id = 5");
    const QString generic = genericPublicClients(dmData->dbQXV2());
    EXPECT_EQ(generic, QStringLiteral("40"));
    struct Case
    {
        const char *name;
        QDateTime start, end;
        bool byTime;
        int user, kind;
        QString list;
        const char *cashSales; // suma of tender 0
        bool cardRow;
    };
    const Case cases[] = {
        {"Luis alone", at(0), at(0), false, Luis, 0, {}, "77", false},
        {"generic public only", at(0), at(0), false, 0, 1, generic, "77", false},
        {"all but generic public", at(0), at(0), false, 0, 2, generic, "200", true},
        // No client carries the generic RFC: kind 1 keeps no sales, kind 2 keeps them all.
        {"generic public, none known", at(0), at(0), false, 0, 1, {}, "0", false},
        {"all but generic public, none known", at(0), at(0), false, 0, 2, {}, "277", true},
        {"from half past nine", at(9, 30), at(23, 59), true, 0, 0, {}, "200", true},
    };
    for (const Case &c : cases) {
        dmData->load_resumen(c.start, c.end, c.user, c.byTime, c.kind, c.list);
        const auto rows = summary();
        const Currency sales = rows.count(0) ? rows.at(0).at(QStringLiteral("suma")) : Currency();
        EXPECT_EQ(sales, money(c.cashSales)) << c.name;
        EXPECT_EQ(rows.count(1) == 1 && rows.at(1).at(QStringLiteral("suma")) > Currency(), c.cardRow) << c.name;
    }
    // The cash movements carry no client: the client filter leaves them in.
    dmData->load_resumen(at(0), at(0), 0, false, 1, {});
    EXPECT_EQ(summary().at(0).at(QStringLiteral("fondo_caja")), money("500"));
}

// A list entry that is not a client id never reaches the statement.
TEST_F(CashCut, AClientListThatIsNotIdsIsRefused)
{
    login(Ana, 0x1);
    EXPECT_THROW(dmData->load_resumen(at(0), at(0), 0, false, 3, QStringLiteral("1) or (1=1")), qv::DbError);
}

// The report datasets: per-tender sales and credit payments, totals per user
// with their calculated fields, taxes, cash movements, categories and returns.
TEST_F(CashCut, DatasetsCarryThePartsOfTheCut)
{
    layOutDay();
    main("update cat_employees set b_ver_utilidades = 1 where id = 7");
    login(Ana, 0x1);
    dmData->load_resumen(at(0), at(0), 0, false, 0, {});
    TdmdataPermisos &p = *dmdataPermisos;

    ASSERT_GE(p.sqlRepResumenxFormaPago.rowCount(), 1);
    EXPECT_EQ(field(p.sqlRepResumenxFormaPago, 0, "id_formapago").toInt(), 0);
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRepResumenxFormaPago, 0, "suma_")), money("527.25"));

    ASSERT_EQ(p.sqlRepTotalxUsuario.rowCount(), 2);
    int ana = field(p.sqlRepTotalxUsuario, 0, "usuario").toString() == QLatin1String("ANA") ? 0 : 1;
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRepTotalxUsuario, ana, "ventas")), money("380.10"));
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRepTotalxUsuario, ana, "ingreso_real")), money("300"));
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRepTotalxUsuario, ana, "total_general")), money("550.25"));
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRepTotalxUsuario, ana, "total_ventas_creditos_")), money("1300"));

    ASSERT_EQ(p.sqlResumenInoutMoney.rowCount(), 4);
    EXPECT_EQ(field(p.sqlResumenInoutMoney, 0, "tipo").toString(), QStringLiteral("Entrada"));
    EXPECT_EQ(field(p.sqlResumenInoutMoney, 3, "tipo").toString(), QStringLiteral("Salida"));

    ASSERT_EQ(p.sqlRDevoluciones.rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(field(p.sqlRDevoluciones, 0, "monto")), money("45"));

    EXPECT_EQ(dmData->sqlPropinas.rowCount(), 1);

    // Sections of the lines by method, status and client: the profit shows only with the right.
    main("insert into cat_cats (id, name) values (3, 'BEBIDAS')");
    addProduct({9, QStringLiteral("JUGO"), 0, 0, 0, {}, 3});
    main("insert into documents_parts (id_doc, seq, qty, total, price_ex, desc_short) values (1, 1, 2, 200, 50, "
         "'CAFE')");
    main("insert into documents_parts (id_doc, seq, qty, total, price_ex, desc_short, id_prod) "
         "values (1, 2, 1, 100, 100, 'JUGO', 9)");
    main("insert into documents_parts (id_doc, seq, qty, total, price_ex, desc_short) values (2, 1, 1, 1000, 0, "
         "'MESA')");
    dmData->load_resumen(at(0), at(0), 0, false, 0, {});
    ASSERT_EQ(p.sqlProdsGroupCliente.rowCount(), 2);
    EXPECT_EQ(field(p.sqlProdsGroupCliente, 0, "nombre_seccion").toString(),
              QStringLiteral("PAGO EN UNA SOLA EXHIBICIÓN"));
    EXPECT_EQ(Currency::fromVariant(field(p.sqlProdsGroupCliente, 0, "monto")), money("300"));
    EXPECT_EQ(Currency::fromVariant(field(p.sqlProdsGroupCliente, 0, "utilidad")), money("100"));
    EXPECT_EQ(field(p.sqlProdsGroupCliente, 1, "nombre_seccion").toString(), QStringLiteral("VENTA A CRÉDITO"));
    // Shares of the cash and credit totals, largest first within each method.
    ASSERT_EQ(p.sqlProdsGroupsCats.rowCount(), 3);
    const std::tuple<const char *, const char *, const char *> cats[] = {{"CONTADO", "SIN CATEGORIA", "66.6667"},
                                                                         {"CONTADO", "BEBIDAS", "33.3333"},
                                                                         {"CRÉDITO", "SIN CATEGORIA", "100"}};
    for (int r = 0; r < 3; ++r) {
        const auto &[tipo, categoria, share] = cats[r];
        EXPECT_EQ(field(p.sqlProdsGroupsCats, r, "tipo_venta").toString(), QString::fromUtf8(tipo));
        EXPECT_EQ(field(p.sqlProdsGroupsCats, r, "categoria").toString(), QString::fromUtf8(categoria));
        EXPECT_EQ(Currency::fromVariant(field(p.sqlProdsGroupsCats, r, "porcentaje")), money(share)) << r;
    }
    EXPECT_EQ(p.sqlListaProductos.rowCount(), 3);

    main("update cat_employees set b_ver_utilidades = 0 where id = 7");
    dmData->load_resumen(at(0), at(0), 0, false, 0, {});
    EXPECT_EQ(Currency::fromVariant(field(p.sqlProdsGroupCliente, 0, "utilidad")), Currency());
}

// Who a cut covers: without privilege 24 the logged user whatever the box
// shows; with it the chosen employee, or every user.
TEST_F(CashCut, TheUserOfACut)
{
    struct Case
    {
        bool general, enabled;
        int chosen;
        int user;
        bool userChosen;
    };
    const Case cases[] = {{false, true, Luis, Ana, false},
                          {false, false, 0, Ana, false},
                          {true, true, Luis, Luis, true},
                          {true, true, 0, 0, false},
                          {true, false, Luis, 0, false}};
    for (const Case &c : cases) {
        const CutUser u = cutUser(c.general, Ana, c.enabled, c.chosen);
        EXPECT_EQ(u.userId, c.user);
        EXPECT_EQ(u.userChosen, c.userChosen);
    }
    EXPECT_EQ(expenseUser(false, Ana, 0, false), Ana);
    EXPECT_EQ(expenseUser(true, Ana, Luis, true), Luis);
    EXPECT_EQ(expenseUser(true, Ana, Luis, false), 0);
}

// The whole sequence for a cashier without privilege 24: only their own till,
// even with another employee in the box; the template gets every dataset.
TEST_F(CashCut, ACashierWithoutTheGeneralRightGetsTheirOwnCut)
{
    layOutDay();
    login(Luis, 0);
    CutRequest r;
    r.dStart = r.dEnd = day;
    r.employeeEnabled = true;
    r.chosenEmployee = Ana;
    ASSERT_TRUE(runCashCut(r));
    const auto rows = summary();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0).at(QStringLiteral("suma")), money("77"));
    EXPECT_EQ(dmData->sqlCuts.rowCount(), 1);
    EXPECT_EQ(dmData->sqlEgresos.rowCount(), 0);
    ASSERT_EQ(previewed.size(), 1u);
    for (const char *name :
         {"Cortecaja", "Resumen", "Egresos", "Devolucion", "RepPropina", "ListaproductosCorte", "ReporteCortesia",
          "ResumenSaldoFavor", "DesgloseImps", "ResumenDevoluciones", "ResumenxFormaPago", "RepTotalxUsuario",
          "ResumenInoutMoney", "ppProdsGroupCliente", "RepProdsGroupsCats", "DataEmpresa"})
        EXPECT_TRUE(previewed[0].contains(QString::fromLatin1(name), Qt::CaseInsensitive)) << name;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), previewPdf(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("CORTE DE CAJA"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("EFECTIVO"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("77.00"))) << qPrintable(printed);
    // A cut of whole days reads as dates, not as the end day's first minute; the last column is on the page.
    EXPECT_TRUE(printed.contains(QStringLiteral("Del 05/03/2026 al 05/03/2026"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Ingreso"))) << qPrintable(printed);
}

// A business without template 10 is told so and nothing is read or shown.
TEST_F(CashCut, WithoutTheTemplateTheCutSaysSo)
{
    layOutDay();
    login(Ana, 0x1);
    main("delete from reports where id_internal = 10");
    CutRequest r;
    r.dStart = r.dEnd = day;
    EXPECT_FALSE(runCashCut(r));
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontró el formato de impresión.")));
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(dmData->sqlCuts.rowCount(), 0);
}

// The payments detail follows the active groupings; "d.fecha" becomes the
// time stamp with the hour filter, and a text that is no column of the detail
// is left out.
TEST_F(CashCut, TheDetailIsOrderedByTheActiveGroupings)
{
    layOutDay();
    login(Ana, 0x1);
    Filter f = periodOf(day, day, true, QTime(0, 0), QTime(23, 59));
    QStringList skipped;
    const qv::SqlStatement st = cutsSql(
        f, {QStringLiteral(" D.Fecha "), QStringLiteral("emp.name"), QStringLiteral("1; delete from documents")},
        &skipped);
    EXPECT_TRUE(st.sql.endsWith(QStringLiteral("order by d.dt_time_doc,emp.name"))) << qPrintable(st.sql);
    EXPECT_EQ(skipped, QStringList{QStringLiteral("1; delete from documents")});
    QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
    QList<QTime> hours;
    while (q.next())
        hours << q.value(5).toTime();
    EXPECT_EQ(hours.size(), 5);
    EXPECT_TRUE(std::is_sorted(hours.begin(), hours.end()));

    f.byTime = false;
    EXPECT_TRUE(cutsSql(f, {QStringLiteral("d.fecha")}).sql.endsWith(QStringLiteral("order by d.fecha")));
    EXPECT_EQ(activeGroupings(dmData->dbQXV2()), (QStringList{QStringLiteral("d.fecha"), QStringLiteral("d.hora")}));
}

// Expense lines of invoices carry their tax inside; receipts carry none.
TEST_F(CashCut, ExpensesSplitTheTaxOfInvoices)
{
    layOutDay();
    main(
        "insert into documents_out (id, id_status, id_pmtmtd, id_user, doc_date, id_tipodoc) values (2, 1, 0, 8, ?, 0)",
        {day});
    main("insert into documents_out_detail (id_doc, amount) values (2, 30)");
    login(Ana, 0x1000000);
    dmData->select_egresos(0, 0, at(0), at(0), 0, false, false);
    ASSERT_EQ(dmData->sqlEgresos.rowCount(), 2);
    EXPECT_EQ(field(dmData->sqlEgresos, 0, "documento").toString(), QStringLiteral("RECIBO"));
    EXPECT_EQ(Currency::fromVariant(field(dmData->sqlEgresos, 0, "iva")), Currency());
    EXPECT_EQ(Currency::fromVariant(field(dmData->sqlEgresos, 1, "iva")), money("16"));
    EXPECT_EQ(Currency::fromVariant(field(dmData->sqlEgresos, 1, "subtotal")), money("100"));
    login(Ana, 0);
    dmData->select_egresos(0, 0, at(0), at(0), Luis, true, false);
    EXPECT_EQ(dmData->sqlEgresos.rowCount(), 1);
}

// Returns: each line with its balance and how it was refunded.
TEST_F(CashCut, ReturnsShowHowTheyWereRefunded)
{
    layOutDay();
    main("insert into documents_parts (id_doc, seq, qty, total, desc_short) values (4, 1, 1, 45, 'VASO')");
    login(Ana, 0x1);
    dmData->select_devoluciones(at(0), at(0), 0, false, false, 0, {});
    ASSERT_EQ(dmDatalocal->sqlDevolucion.rowCount(), 1);
    EXPECT_EQ(field(dmDatalocal->sqlDevolucion, 0, "tipo_devolucion").toString(), QStringLiteral("Efectivo Aplicado"));
    EXPECT_EQ(Currency::fromVariant(field(dmDatalocal->sqlDevolucion, 0, "monto_devolucion")), money("45"));
}

// The start hour the dialog proposes, and the cut mark it stores.
TEST_F(CashCut, TheProposedStartHourIsTheLastCutMark)
{
    EXPECT_EQ(proposedStartHour(dmData->dbQXV2(), day, Ana), QTime(8, 0));
    ASSERT_TRUE(dmData->executeScript(cutMarkScript(day, QTime(15, 30, 5), Ana)));
    EXPECT_EQ(proposedStartHour(dmData->dbQXV2(), day, Ana), QTime(15, 30, 5));
    EXPECT_EQ(proposedStartHour(dmData->dbQXV2(), day, Luis), QTime(8, 0));
}

// While the cut reads, another till takes a payment and puts cash in: the cut
// read in one snapshot still agrees with itself to the cent, detail and summary
// alike, and the next cut counts both.
TEST_F(CashCut, TheCutReadsOneMomentWhileAnotherTillSells)
{
    layOutDay();
    login(Ana, 0x1);
    Filter f = periodOf(day, day, false, {}, {});
    const auto cashOf = [](const std::vector<ResumenRow> &rows) {
        Currency cash;
        for (const ResumenRow &r : rows)
            if (r.idTipo == 0)
                cash = r.resultado();
        return cash;
    };
    const auto detailRows = [&] {
        const qv::SqlStatement cuts = cutsSql(f, {});
        return qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("Cortecaja"), cuts.sql, cuts.values).rowCount();
    };
    {
        const CutSnapshot snapshot(*dmData);
        ASSERT_TRUE(snapshot.active());
        const int detail = detailRows();
        const Currency cash = cashOf(resumenRows(dmData->dbQXV2(), f, false));
        EXPECT_EQ(cash, money("745.75"));
        qvtest::otherTill(QStringLiteral("insert into documents (id, id_class, id_status, id_metodopago, id_pmtmtd, "
                                         "amount_total, id_user, doc_date, doc_no) values (90, 0, 1, 1, 0, 40, ?, ?, 190)"),
                          {Ana, day});
        qvtest::otherTill(QStringLiteral("insert into documents_cred_payment (id_doc, monto, fecha, hora, id_user, "
                                         "id_formapago, st_pago, status) values (90, 40, ?, '15:00:00', ?, 0, 0, 1)"),
                          {day, Ana});
        qvtest::otherTill(QStringLiteral("insert into tbl_fondocaja (id_user, id_payment, amount, b_tipo, date_, time_) "
                                         "values (?, 0, 5, 0, ?, '15:01:00')"),
                          {Ana, day});
        EXPECT_EQ(detailRows(), detail);
        EXPECT_EQ(cashOf(resumenRows(dmData->dbQXV2(), f, false)), cash);
    }
    EXPECT_EQ(cashOf(resumenRows(dmData->dbQXV2(), f, false)), money("790.75"));
}

// The cut mark is stored while the user's marks of the day are as the proposed
// start hour read them: a mark another till stored for the same user meanwhile
// refuses it; one of another user does not.
TEST_F(CashCut, ACutMarkAnotherTillOvertookIsNotStored)
{
    const auto marks = [&](int user) {
        return qvtest::mainValue(QStringLiteral("select count(*) from tbl_cutcash where id_user = ?"), {user}).toInt();
    };
    qv::ReadCheck read = cutMarksRead(dmData->dbQXV2(), day, Ana);
    qvtest::otherTill(QStringLiteral("insert into tbl_cutcash (date_, last_cut, id_user) values (?, '12:00:00', ?)"),
                      {day, Luis});
    EXPECT_TRUE(storeCutMark(*dmData, read, day, QTime(13, 0), Ana).saved());
    EXPECT_EQ(marks(Ana), 1);

    read = cutMarksRead(dmData->dbQXV2(), day, Ana);
    qvtest::otherTill(QStringLiteral("insert into tbl_cutcash (date_, last_cut, id_user) values (?, '14:00:00', ?)"),
                      {day, Ana});
    EXPECT_TRUE(storeCutMark(*dmData, read, day, QTime(15, 0), Ana).changedMeanwhile());
    EXPECT_EQ(marks(Ana), 2);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from tbl_cutcash where last_cut = '15:00:00'")).toInt(), 0);
}

} // namespace
