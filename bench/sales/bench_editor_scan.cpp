// Scanning 500 products into one sale in the document editor, per scan, beside
// the plain statements a scan runs. The editor's add resolves the barcode,
// reads the product with its price, unit, tax and net stock, reads the
// settings it depends on, checks the stock against the working copy and
// writes the line. A sale through each is timed in turns; after the runs the
// medians are printed with their ratio.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "sales/editor/DocEditor.h"
#include "sales/workingcopy/SaleLine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const int Products = qvbench::sized(500, 20);

using qvbench::mustRun;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        dmdataPermisos = new TdmdataPermisos;
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        mustRun(q, "insert into cat_taxes (id, clave, perc, valor_tasa, factor, tipo, b_exento) "
                   "values (1, '002', 16, '0.160000', 'Tasa', 0, 0)");
        for (int id = 1; id <= Products; ++id) {
            mustRun(q, "insert into products (id, code, barcode, desc_short, inv_qty, b_activate, id_unit, id_tax, "
                       "clv_productosat) values (?, ?, ?, ?, 1000, 1, 1, 1, '01010101')",
                    {id, QStringLiteral("C%1").arg(id), QStringLiteral("75%1").arg(id, 8, 10, QLatin1Char('0')),
                     QStringLiteral("PRODUCTO %1").arg(id)});
            mustRun(q, "insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                       "values (?, 1, 'Publico', ?, 1)",
                    {id, 10 + id % 90});
        }
        db.commit();
    }
    ~Fixture()
    {
        delete dmdataPermisos;
        dmdataPermisos = nullptr;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QString barcode(int i) { return QStringLiteral("75%1").arg(i, 8, 10, QLatin1Char('0')); }

// One product scanned through the editor.
void scanThroughTheEditor(int i)
{
    qv::editor::AddContext ctx;
    ctx.qty = 1;
    if (qv::editor::agregarProducto(ctx, false, barcode(i)) != qv::editor::AddResult::Added)
        qFatal("scan %d not added", i);
}

// The statements of one scan, run straight on the two connections.
void scanThroughPlainStatements(int i)
{
    QSqlQuery m(dmData->dbQXV2());
    QSqlQuery l(dmData->dbLocal());
    mustRun(m, "select first 2 p.id from products p left join cat_cats c on c.id = p.id_cat "
               "where coalesce(c.b_notventa,0) <> 1 and upper(trim(p.barcode)) = ?",
            {barcode(i)});
    m.next();
    const int id = m.value(0).toInt();
    mustRun(m, qv::sales::saleProductSql(false), {id});
    m.next();
    const double price = m.value(28).toDouble();
    mustRun(m, "select b_reg_1_x_1, B_DESSC_NEG, b_prod_price_0 from config where id = 1");
    m.next();
    mustRun(m, "select perc from cat_taxes where id = 1");
    m.next();
    const double rate = m.value(0).toDouble() / 100;
    mustRun(l, "select coalesce(sum(qty),0) from parts where id_prod = ?", {id});
    mustRun(l, "select coalesce(sum(pp.qty * p.qty),0) from parts_parts pp join parts p on p.seq = pp.seq "
               "where pp.id_producto = ?",
            {id});
    mustRun(l, "select seq from parts where id_prod = ? and coalesce(id_type_inv,0) = 0 order by seq limit 1", {id});
    mustRun(l, "select coalesce(max(seq),0) + 1 from parts");
    l.next();
    const int seq = l.value(0).toInt();
    const double net = price / (1 + rate);
    mustRun(l, "insert into parts (id, seq, id_prod, qty, desc_short, price, tax, total, unitario_neto, importe_neto, "
               "precio_real) values (?, ?, ?, 1, 'p', ?, ?, ?, ?, ?, ?)",
            {seq, seq, id, net, net * rate, price, net, net, price});
}

// The 500 products scanned into one empty sale; the emptying is timed on both sides alike.
template <typename Scan>
auto sale(Scan scan)
{
    return [scan] {
        dmData->ClearTempParts();
        for (int i = 1; i <= Products; ++i)
            scan(i);
    };
}

// A sale through the editor and one through the plain statements in turns, medians kept.
void BM_ScanBesidePlainStatements(benchmark::State &state)
{
    fixture();
    qvbench::inTurns(state, "editor", sale(scanThroughTheEditor), "plain", sale(scanThroughPlainStatements));
}
BENCHMARK(BM_ScanBesidePlainStatements)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(5));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    qvbench::printRatio("a sale of " + std::to_string(Products) + " scans", "editor", "plain", "editor",
                        "plain statements");
    return qvbench::exitCode();
}
