// The movement report of a product with 10,000 movements in one year (entries,
// outputs, sale lines, kit parts, returned goods and direct adjustments),
// rebuilt into the terminal's table and read back, beside the six main-database
// queries alone read to their end. The mean of each and their ratio are printed.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "inventory/kardex/Kardex.h"

#include <QSqlQuery>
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

using qvbench::timed;

void BM_MovementReport(benchmark::State &state)
{
    fixture();
    timed(state, "report", [&] {
        if (!qv::inventory::rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), Product, From, To).done)
            qFatal("report not rebuilt");
        if (qv::inventory::readKardex(dmData->dbLocal()).size() != 10000)
            qFatal("report rows");
    });
}
BENCHMARK(BM_MovementReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SixQueriesRaw(benchmark::State &state)
{
    fixture();
    const char *const sources[] = {
        "select i.bill_no, i.date_create, i.time_create, ii.qty, ii.desc_, (ii.price + ii.tax), ii.total, u.name, "
        "p.name "
        "from depot_in_items ii join depot_in i on i.id = ii.id_in left join cat_provs p on p.id = i.id_prov "
        "left join cat_employees u on u.id = i.id_user where ii.id_product = ? and i.B_DEVOLUCION <> 1 "
        "and i.date_movement between ? and ?",
        "select o.id, o.date_create, o.time_create, oi.qty, oi.desc_, (oi.price + oi.tax), oi.total, u.name, o.notes "
        "from depot_out_items oi join depot_out o on o.id = oi.id_out left join cat_employees u on u.id = o.id_user "
        "where oi.id_product = ? and o.date_movement between ? and ?",
        "select d.doc_no, d.doc_date, d.doc_time, r.date_, r.time_, r.b_tipo, d.id_class, cl.name, st.name, r.qty, "
        "r.desc_short, r.unitario, r.total, u.name, c.name from documents_devueltos r "
        "left join documents d on d.id = r.id_doc left join cat_doc_classes cl on cl.id = d.id_class "
        "left join cat_doc_status st on st.id = d.id_status left join cat_employees u on u.id = d.id_user "
        "left join cat_clients c on c.id = d.id_client where r.id_producto = ? and d.doc_date between ? and ?",
        "select d.doc_no, d.doc_date, d.doc_time, d.id_class, cl.name, st.name, d.id_status, dp.b_devuelto, dp.qty, "
        "dp.desc_short, (dp.price + dp.tax), dp.total, u.name, c.name from documents_parts dp "
        "left join documents d on d.id = dp.id_doc left join cat_doc_classes cl on cl.id = d.id_class "
        "left join cat_doc_status st on st.id = d.id_status left join cat_employees u on u.id = d.id_user "
        "left join cat_clients c on c.id = d.id_client where dp.id_prod = ? and d.id_class in (0, 1, 6) "
        "and d.doc_date between ? and ?",
        "select d.doc_no, d.doc_date, d.doc_time, d.id_class, cl.name, st.name, d.id_status, dp.b_devuelto, k.qty, "
        "k.desc_, (dp.price + dp.tax), dp.total, u.name, c.name from documents_kit k "
        "join documents_parts dp on dp.id_doc = k.id_doc and dp.seq = k.seq left join documents d on d.id = k.id_doc "
        "left join cat_doc_classes cl on cl.id = d.id_class left join cat_doc_status st on st.id = d.id_status "
        "left join cat_employees u on u.id = d.id_user left join cat_clients c on c.id = d.id_client "
        "where k.id_producto = ? and d.id_class in (0, 1, 6) and d.doc_date between ? and ? order by dp.seq",
        "select a.date_, a.time_, a.qty, p.desc_short, p.price_cost, u.name, a.str_phone from in_inventori_app a "
        "left join products p on p.id = a.id_producto left join cat_employees u on u.id = a.id_user "
        "where a.id_producto = ? and a.date_ between ? and ?",
    };
    timed(state, "raw", [&] {
        int rows = 0;
        for (const char *sql : sources) {
            QSqlQuery q(dmData->dbQXV2());
            q.setForwardOnly(true);
            mustRun(q, sql, {Product, From, To});
            while (q.next())
                ++rows;
        }
        if (rows != 10000)
            qFatal("raw rows %d", rows);
    });
}
BENCHMARK(BM_SixQueriesRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    const auto s = m.find("report");
    const auto r = m.find("raw");
    if (s != m.end() && r != m.end() && r->second > 0)
        std::printf("movement report of 10000 movements: report / six queries = %.2f  (%.1f ms / %.1f ms)\n",
                    s->second / r->second, s->second / 1000, r->second / 1000);
    return 0;
}
