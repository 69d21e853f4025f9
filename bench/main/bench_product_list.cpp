// Opening and searching the main window's product list over 100,000 products, beside
// the raw query of the same rows read into memory. The means and their ratios are
// printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "main/lists/ProductList.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr int Products = 100000;
using qvbench::mustRun;
using qvbench::timed;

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

// The raw query reads the same columns' rows into a list, as the list does.
void raw(const QString &where, const QVariantList &values)
{
    QSqlQuery q(dmData->dbQXV2());
    q.setForwardOnly(true);
    mustRun(q, QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.price_cost, p.inv_min, p.inv_max, "
                              "p.inv_qty from products p where p.b_activate = 1 %1 order by p.desc_short")
                   .arg(where),
            values);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int c = 0; c < 9; ++c)
            r << q.value(c);
        rows << r;
    }
    benchmark::DoNotOptimize(rows);
}

void BM_OpenList(benchmark::State &state)
{
    fixture();
    timed(state, "open", [] { qv::mainwin::ProductListQuery{}.open(*dmData); });
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenRaw(benchmark::State &state)
{
    fixture();
    timed(state, "open raw", [] { raw({}, {}); });
}
BENCHMARK(BM_OpenRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchList(benchmark::State &state)
{
    fixture();
    timed(state, "search", [] { qv::mainwin::ProductListQuery::search(true, QStringLiteral("o 123")).open(*dmData); });
}
BENCHMARK(BM_SearchList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchRaw(benchmark::State &state)
{
    fixture();
    timed(state, "search raw", [] {
        raw(QStringLiteral("and (upper(p.desc_short) like ? or upper(p.barcode) like ? or upper(p.code) like ?)"),
            {QStringLiteral("%O 123%"), QStringLiteral("%O 123%"), QStringLiteral("%O 123%")});
    });
}
BENCHMARK(BM_SearchRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    for (auto [list, rawName] : {std::pair{"open", "open raw"}, std::pair{"search", "search raw"}}) {
        const auto a = m.find(list), b = m.find(rawName);
        if (a != m.end() && b != m.end() && b->second > 0)
            std::printf("%s over %d products: list / raw = %.2f  (%.1f ms / %.1f ms)\n", list, Products,
                        a->second / b->second, a->second / 1000, b->second / 1000);
    }
    return 0;
}
