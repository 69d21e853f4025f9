// Opening and searching the main window's product list over 100,000 products, beside
// the list's own statements run raw and read row by row, the two in turns. The
// medians and their ratios are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/ProductListSql.h"
#include "core/modules/dm_data.h"
#include "main/lists/ProductList.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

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
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, barcode, desc_short, inv_qty, inv_min, price_cost, "
                                  "b_activate) values (:i + 1, 'C' || (:i + 1), '75' || (:i + 1), 'PRODUCTO ' || (:i + 1), "
                                  "mod(:i, 20), 5, 10, 1); i = i + 1; end end")
                       .arg(Products));
        db.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The list's own statements run raw, each value read row by row: the count of open
// layaways, then the list's select.
void raw(const qv::mainwin::ProductListQuery &list)
{
    QSqlDatabase db = dmData->dbQXV2();
    QSqlQuery count(db);
    count.setForwardOnly(true);
    mustRun(count, qv::openLayawaysSql());
    const bool layaways = count.next() && count.value(0).toInt() > 0;
    const qv::SqlStatement st = qv::productListSql(list.active, list.idProv, list.idCat, list.desc, list.notes,
                                                   list.code, list.barcode, list.panel, dmData->activate_mesas(),
                                                   layaways);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    mustRun(q, st.sql, st.values);
    // The column count is read once: the driver describes the record on every record() call.
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
}

// The list and the raw work in turns, medians kept.
void BM_OpenBesideRaw(benchmark::State &state)
{
    fixture();
    const qv::mainwin::ProductListQuery list;
    qvbench::inTurns(state, "open", [&] { list.open(*dmData); }, "open raw", [&] { raw(list); });
}
BENCHMARK(BM_OpenBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(7));

void BM_SearchBesideRaw(benchmark::State &state)
{
    fixture();
    const auto list = qv::mainwin::ProductListQuery::search(true, QStringLiteral("o 123"));
    qvbench::inTurns(state, "search", [&] { list.open(*dmData); }, "search raw", [&] { raw(list); });
}
BENCHMARK(BM_SearchBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(9));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    for (const char *what : {"open", "search"})
        qvbench::printRatio(std::string(what) + " over " + std::to_string(Products) + " products", what,
                            (std::string(what) + " raw").c_str(), "list", "raw");
    return qvbench::exitCode();
}
