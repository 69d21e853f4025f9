// Report 100 (the product list) over 100,000 products: the report's query
// alone, read into its pipeline, beside the whole report laid out and written
// as a PDF, timed in turns. The median of each and their ratio are printed
// after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "main/reports/ReportSql.h"
#include "report.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

const int Products = qvbench::sized(100000, 500);
using qvbench::mustRun;

// The statement is built once and kept, so both timed sides use the same SQL and values. dir is
// declared before modules and therefore outlives them.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    qv::SqlStatement statement;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // Each product gets exactly one price row, under the same id.
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, desc_short, inv_qty, price_cost, b_activate) values "
                                  "(:i + 1, 'C' || (:i + 1), 'PRODUCTO ' || (:i + 1), 10, 10, 1); "
                                  "insert into products_prices (id_product, id_pdef, price_name, price, is_main) values "
                                  "(:i + 1, 1, 'PUBLICO', 15, 1); i = i + 1; end end")
                       .arg(Products));
        db.commit();
        statement = qv::reports::productListSql({});
    }
    // Makes a new pipeline on each call, so no run reuses the one of an earlier run.
    QvReport::Pipeline pipeline() const
    {
        return qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("ProductsReport"), statement.sql, statement.values);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ProductReportPdfBesideQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    // Each run writes to this same path, inside the temporary folder that goes away with the
    // fixture.
    const QString pdf = f.dir.path() + QStringLiteral("/productos.pdf");
    const auto query = [&] {
        // The statement has to give one row per product; more or fewer stops the program, so a
        // partial read is never timed as a full one.
        if (f.pipeline().rowCount() != Products)
            qFatal("rows missing");
    };
    const auto report = [&] {
        // The report gets its own fresh pipeline, so its time includes the query that the other
        // side measures alone. The ratio therefore tells how much layout and writing add.
        QvReport::Report *report = dmData->prepareTemplate({100, false, QString(), true, {f.pipeline()}});
        if (!report || !report->printToPdf(pdf))
            qFatal("report not written");
    };
    qvbench::inTurns(state, "pdf", report, "query", query);
}
BENCHMARK(BM_ProductReportPdfBesideQuery)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(5));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    const auto p = m.find("pdf");
    const auto q = m.find("query");
    // Either entry may be absent, and a zero query time cannot be divided by, so nothing is
    // printed in those cases. Dividing by 1000 turns the stored microseconds into milliseconds:
    // 250000 prints as 250 ms.
    if (p != m.end() && q != m.end() && q->second > 0)
        std::printf("report 100 over %d products: pdf / query = %.2f  (%.0f ms / %.0f ms)\n", Products,
                    p->second / q->second, p->second / 1000, q->second / 1000);
    return qvbench::exitCode();
}
