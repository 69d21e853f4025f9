// The movement report of a product with 10,000 movements in one year (entries,
// outputs, sale lines, kit parts, returned goods and direct adjustments),
// rebuilt into the terminal's table and read back, beside the six main-database
// statements alone read to their end, the two in turns. The medians and their
// ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "inventory/kardex/Kardex.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

using qvbench::mustRun;
constexpr int Product = 40;
const QDate From(2026, 1, 1), To(2026, 12, 31);

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        mustRun(
            q,
            "insert into products (id, code, desc_short, inv_qty, price_cost) values (40, 'C40', 'MARTILLO', 0, 10)");
        mustRun(q, "insert into products (id, code, desc_short, f_is_kit) values (41, 'K41', 'KIT', 1)");
        mustRun(q, "insert into cat_employees (id, name) values (5, 'LUPITA')");
        mustRun(q, "insert into cat_clients (id, name) values (8, 'JUAN')");
        // 3,000 entry lines, 2,000 output lines, 2,500 sale lines, 1,000 kit parts,
        // 500 returned rows and 1,000 adjustments, spread over the year.
        mustRun(q,
                "execute block as declare i integer = 0; declare d date; begin "
                "while (i < 3000) do begin d = dateadd(mod(i, 365) day to date '2026-01-01'); "
                "insert into depot_in (id, id_prov, bill_no, date_movement, date_create, time_create, id_user, "
                "b_devolucion) values (:i + 1, 1, 'F' || :i, :d, :d, '08:00:00', 5, 0); "
                "insert into depot_in_items (id_in, id_product, qty, price, tax, total, desc_) "
                "values (:i + 1, 40, 5, 100, 16, 580, 'MARTILLO'); i = i + 1; end "
                "i = 0; while (i < 2000) do begin d = dateadd(mod(i, 365) day to date '2026-01-01'); "
                "insert into depot_out (id, date_movement, date_create, time_create, id_user, notes) "
                "values (:i + 1, :d, :d, '09:00:00', 5, 'SALIDA'); "
                "insert into depot_out_items (id_out, id_product, qty, price, tax, total, desc_) "
                "values (:i + 1, 40, 2, 100, 16, 232, 'MARTILLO'); i = i + 1; end "
                "i = 0; while (i < 3500) do begin d = dateadd(mod(i, 365) day to date '2026-01-01'); "
                "insert into documents (id, id_class, id_status, doc_no, doc_date, doc_time, id_user, id_client) "
                "values (:i + 1, 0, 1, :i + 1, :d, '10:00:00', 5, 8); "
                "if (i < 2500) then insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, "
                "desc_short, b_devuelto) values (:i + 1, :i + 1, 1, 40, 1, 100, 16, 116, 'MARTILLO', 0); "
                "else begin insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, "
                "desc_short, b_devuelto) values (:i + 1, :i + 1, 1, 41, 1, 200, 32, 232, 'KIT', 0); "
                "insert into documents_kit (id_doc, id_producto, qty, seq, desc_) values (:i + 1, 40, 2, 1, 'PARTE'); "
                "end "
                "if (i < 500) then insert into documents_devueltos (id_producto, qty, unitario, total, desc_short, "
                "id_doc, id_user, b_tipo, date_, time_) values (40, 1, 116, 116, 'MARTILLO', :i + 1, 5, 1, :d, "
                "'16:00:00'); i = i + 1; end "
                "i = 0; while (i < 1000) do begin d = dateadd(mod(i, 365) day to date '2026-01-01'); "
                "insert into in_inventori_app (id_producto, qty, id_user, date_, time_, str_phone) "
                "values (40, 1, 5, :d, '19:00:00', 'APP'); i = i + 1; end end");
        db.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The report as the window runs it: the table rebuilt from the six sources, and the rows the grid shows.
void report()
{
    qv::inventory::KardexLoad load =
        qv::inventory::rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), Product, From, To);
    if (!load.done)
        qFatal("report not rebuilt");
    if (qv::inventory::shownKardex(load, dmData->dbLocal()).size() != 10000)
        qFatal("report rows");
}

// The raw work the report cannot do without: the six source statements, every
// value of every row read.
void raw()
{
    int rows = 0;
    for (int source = 0; source < int(qv::inventory::KardexSource::Count); ++source) {
        QSqlQuery q(dmData->dbQXV2());
        q.setForwardOnly(true);
        mustRun(q, qv::inventory::kardexSourceSql(qv::inventory::KardexSource(source)), {Product, From, To});
        // The column count is read once: the driver describes the record on every record() call.
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    if (rows != 10000)
        qFatal("raw rows %d", rows);
}

// The two in turns, medians kept.
void BM_MovementReportBesideRaw(benchmark::State &state)
{
    fixture();
    qvbench::inTurns(state, "report", report, "raw", raw);
}
BENCHMARK(BM_MovementReportBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(11));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    qvbench::printRatio("movement report of 10000 movements: report / six queries", "report", "raw");
    return qvbench::exitCode();
}
