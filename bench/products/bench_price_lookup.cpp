// The price look-up over 100,000 active products: opening the window (its first
// page of products and the focused product's stock and prices), beside the same
// three statements run raw and read row by row, the two in turns. The medians
// and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "products/lookup/frm_consulta_precios.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {

const int Products = qvbench::sized(100000, 500);

using qvbench::mustRun;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // Run as it stands: its ":i" variables are no placeholders.
        const QString block =
            QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                           "insert into products (id, code, barcode, code_ex, desc_short, desc_long, price_cost, "
                           "inv_qty, b_activate) values (:i, 'C' || :i, '75' || :i, 'P' || :i, 'PRODUCTO ' || "
                           "lpad(:i, 6, '0'), 'Descripcion ' || :i, 10, 5, 1); i = i + 1; end end")
                .arg(Products);
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
        db.commit();
        dmData->SetLoginData(1, 0xE);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Opening the window: its first page, the focused product's stock and prices, and its close.
void openLookup()
{
    TfrmConsultaPrecios w;
    w.show();
    if (w.products()->rowCount() != TfrmConsultaPrecios::PageSize || w.focusedProduct() == 0)
        qFatal("first page has %d rows", w.products()->rowCount());
    w.close();
}

// The window's statements, read raw: one page, then the first product's stock and prices.
void rawPage()
{
    const qv::SqlStatement st = qv::products::lookupSql(QString());
    // The column count is read once: the driver describes the record on every record() call.
    const auto readAll = [](QSqlQuery &q) {
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
    };
    QSqlQuery page(dmData->dbQXV2());
    page.setForwardOnly(true);
    QVariantList values{TfrmConsultaPrecios::PageSize, 0};
    values += st.values;
    mustRun(page, QStringLiteral("select first ? skip ?") + st.sql.mid(6), values);
    int first = 0;
    const int columns = page.record().count();
    while (page.next()) {
        if (first == 0)
            first = page.value(0).toInt();
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(page.value(c));
    }
    for (const qv::SqlStatement &s : {qv::products::lookupProductSql(first), qv::products::lookupPricesSql(first)}) {
        QSqlQuery q(dmData->dbQXV2());
        q.setForwardOnly(true);
        mustRun(q, s.sql, s.values);
        readAll(q);
    }
}

// The two in turns, medians kept.
void BM_LookupBesideRawPage(benchmark::State &state)
{
    fixture();
    qvbench::inTurns(state, "lookup", openLookup, "raw", rawPage);
}
BENCHMARK(BM_LookupBesideRawPage)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(30));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("price look-up over " + std::to_string(Products) + " products", "lookup", "raw", "window",
                        "raw page");
    return qvbench::exitCode();
}
