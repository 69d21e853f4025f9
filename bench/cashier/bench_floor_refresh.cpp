// The floor plan's refresh of 80 tables, each with two open accounts of ten
// lines: the tables read through plan::readTables with every tile's text and
// colours worked out, beside the same query read raw. The mean of each and
// their ratio are printed after the runs, and beside the query run in a
// read-only transaction as readTables runs it.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "cashier/floor/FloorPlan.h"
#include "core/db/CommittedReads.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Also the count that each benchmark checks its result against, so a run that reads too few tables
// stops instead of looking fast.
constexpr int Tables = 80;
constexpr int Runs = 50;

namespace fl = qv::plan;

// The folder is declared before the modules, so they are destroyed first and the databases are
// closed when it is removed.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlQuery q(dmData->dbQXV2());
        // Table m gets accounts m * 10 and m * 10 + 1, so ids never collide: table 7 has 70 and
        // 71. Ten lines of 58.5 make 585 an account and 1170 a table, over 1,600 lines in all.
        const QString block = QStringLiteral(
                                  "execute block as declare m integer = 1; declare a integer; declare s integer; begin "
                                  "while (m <= %1) do begin insert into cat_mesas (id, no_mesa, name, estatus) values "
                                  "(:m, :m, 'Mesa ' || :m, 1); a = 0; while (a < 2) do begin insert into tbl_espera "
                                  "(id, name, tipo_oper, id_mesa) values (:m * 10 + :a, 'Cuenta', 1, :m); s = 1; "
                                  "while (s <= 10) do begin insert into tbl_espera_items (id_espera, seq, qty, total) "
                                  "values (:m * 10 + :a, :s, 1, 58.5); s = s + 1; end a = a + 1; end m = m + 1; end end")
                                  .arg(Tables);
        // The text is executed directly, not prepared, so :m, :a and :s remain variables of the
        // block and are not taken for placeholders.
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
    }
};

// One database serves the three benchmarks, which only read it, so their order does not matter.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

using qvbench::timed;

// Counting the tiles uses the text and colours of each table, so that work cannot be optimised
// away. Every table is stored with status 1, and all 80 must yield both.
void BM_RefreshTiles(benchmark::State &state)
{
    fixture();
    timed(state, "refresh", [] {
        int shown = 0;
        for (const fl::Table &t : fl::readTables(dmData->dbQXV2())) {
            const QString text = fl::tileText(t.name, t.suma);
            if (fl::tileColours(t.estatus) && !text.isEmpty())
                ++shown;
        }
        if (shown != Tables)
            qFatal("tiles: %d", shown);
    });
}
BENCHMARK(BM_RefreshTiles)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(Runs));

// The sum is worked out per table by a subquery, with 0 for a table without lines. No transaction
// is opened here, unlike in the read-only variant below.
void BM_RawQuery(benchmark::State &state)
{
    fixture();
    timed(state, "raw", [] {
        QSqlQuery q(dmData->dbQXV2());
        // Set before the query runs, so the driver need not keep rows already passed.
        q.setForwardOnly(true);
        qvbench::mustRun(q, "select m.id, m.no_mesa, m.name, m.estatus, coalesce((select sum(i.total) from "
                            "tbl_espera_items i join tbl_espera t on t.id = i.id_espera where t.id_mesa = m.id), 0) "
                            "from cat_mesas m where m.estatus <> 5 order by m.id");
        int rows = 0;
        while (q.next()) {
            // Converts the sum as a reader would and keeps the compiler from dropping the unused
            // value.
            benchmark::DoNotOptimize(q.value(4).toDouble());
            ++rows;
        }
        if (rows != Tables)
            qFatal("rows: %d", rows);
    });
}
BENCHMARK(BM_RawQuery)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(Runs));

// The same query in a read-only transaction, as readTables runs it: what the
// refresh costs beyond the query itself, with no forced writes on either side.
void BM_RawQueryReadOnly(benchmark::State &state)
{
    // The fixture is made outside the timed part. The reads object is created inside it, so
    // setting it up and ending it count in each run.
    fixture();
    timed(state, "raw read-only", [] {
        qv::CommittedReads reads(dmData->dbQXV2());
        int rows = 0;
        for (const QVariantList &r : reads.rows(
                 "select m.id, m.no_mesa, m.name, m.estatus, coalesce((select sum(i.total) from tbl_espera_items i "
                 "join tbl_espera t on t.id = i.id_espera where t.id_mesa = m.id), 0) from cat_mesas m "
                 "where m.estatus <> 5 order by m.id")) {
            benchmark::DoNotOptimize(r[4].toDouble());
            ++rows;
        }
        if (rows != Tables)
            qFatal("rows: %d", rows);
    });
}
BENCHMARK(BM_RawQueryReadOnly)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(Runs));

} // namespace

// The means are found by the labels given to timed, so these must match. A benchmark left out by a
// filter has no entry, and its ratio is skipped.
int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    const auto s = m.find("refresh");
    const auto r = m.find("raw");
    // The mean of the raw query is the divisor and must be above zero. Means are in microseconds,
    // hence the division by 1000: 3000 against 2000 prints 1.50 (3.00 ms / 2.00 ms).
    if (s != m.end() && r != m.end() && r->second > 0)
        std::printf("refresh of %d tables: readTables / raw = %.2f  (%.2f ms / %.2f ms)\n", Tables,
                    s->second / r->second, s->second / 1000, r->second / 1000);
    // The same refresh mean is set against the second baseline, so the two ratios differ just by
    // the cost of the raw side.
    const auto ro = m.find("raw read-only");
    if (s != m.end() && ro != m.end() && ro->second > 0)
        std::printf("refresh of %d tables: readTables / raw in a read-only transaction = %.2f  (%.2f ms / %.2f ms)\n",
                    Tables, s->second / ro->second, s->second / 1000, ro->second / 1000);
    return qvbench::exitCode();
}
