// The sale services against the plain SQL they run: adding one product with two
// cascaded taxes to a working copy of 500 lines, and finding a product by its
// barcode among 100,000 (service and plain statement in turns, medians kept).
// After the runs each service's time is printed in milliseconds and as a ratio
// of its plain counterpart's, with the share of the
// add spent on the terminal's file; an add should take at most 2 ms (the
// terminal's file commits without a forced write, see core/db/TerminalFile.h,
// and the services read the main database in read-only transactions, see
// core/db/CommittedReads.h). The plain add is also run with its tax reads
// read-only, the same work as the services'.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/db/CommittedReads.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int Product = 1;
const int Lines = qvbench::sized(500, 50);
const int Catalogue = qvbench::sized(100000, 1000);

using qvbench::means;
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
        mustRun(q, "insert into cat_taxes (id, clave, perc, valor_tasa, factor, tipo, b_exento) "
                   "values (901, '002', 16, '0.160000', 'Tasa', 0, 0)");
        mustRun(q, "insert into cat_taxes (id, clave, perc, valor_tasa, factor, tipo, b_exento) "
                   "values (902, '003', 8, '0.080000', 'Tasa', 1, 0)");
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin "
                                  "while (i < %1) do begin "
                                  "insert into products (id, code, barcode, desc_short, inv_qty, b_activate) "
                                  "values (:i + 1, 'C' || (:i + 1), 'BC' || lpad(cast(:i + 1 as varchar(10)), 8, '0'), "
                                  "'PRODUCTO ' || (:i + 1), 1000, 1); "
                                  "i = i + 1; end end")
                       .arg(Catalogue));
        mustRun(q, "insert into products_impuestos (id_producto, id_tax) values (?, 901)", {Product});
        mustRun(q, "insert into products_impuestos (id_producto, id_tax) values (?, 902)", {Product});
        db.commit();

        QSqlDatabase local = dmData->dbLocal();
        local.transaction();
        QSqlQuery l(local);
        for (int seq = 1; seq <= Lines; ++seq) {
            mustRun(l, "insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
                       "values (?, ?, ?, 1, 'linea', 100, 25.28, 125.28)",
                    {seq, seq, 2 + seq % 50});
            if (seq % 10 == 0)
                mustRun(l, "insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) values (?, ?, 2, 0, 'parte', ?)",
                        {seq, seq, Product});
        }
        local.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_AddProductThroughServices(benchmark::State &state)
{
    fixture();
    timed(state, "add/service", [&] {
        const int seq = dmDatalocal->seq_partslocal();
        const int id = dmDatalocal->id_partslocal();
        const double used = dmDatalocal->suma_productos_parts(Product) + dmDatalocal->suma_partes_producto(Product);
        benchmark::DoNotOptimize(used);
        const double tax = dmDatalocal->sum_impuestos(Product, qv::Currency::fromUnits(100));
        dmData->executeScriptLocal({{"insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
                                     "values (?, ?, ?, 1, 'nuevo', 100, ?, ?)",
                                     {seq, id, Product, tax, 100 + tax}}});
        dmDatalocal->save_localimpuestos(id, Product, 1, 100);
        dmDatalocal->delete_tmpdatos(seq);
    });
}
BENCHMARK(BM_AddProductThroughServices)->Unit(benchmark::kMicrosecond);

// The raw add's first statements on the terminal's file: the new line's seq and
// id, and the quantities of the product the working copy already holds.
std::pair<int, int> newLineKeys(QSqlQuery &l)
{
    mustRun(l, "select coalesce(max(seq),0) + 1 from parts");
    l.next();
    const int seq = l.value(0).toInt();
    mustRun(l, "select coalesce(max(id),0) + 1 from parts");
    l.next();
    const int id = l.value(0).toInt();
    mustRun(l, "select coalesce(sum(qty),0) from parts where id_prod = ?", {Product});
    mustRun(l, "select coalesce(sum(pp.qty * p.qty),0) from parts_parts pp join parts p on p.seq = pp.seq "
               "where pp.id_producto = ?",
            {Product});
    return {seq, id};
}

// A tax row of the product as the plain adds write it.
struct Tax {
    QVariant clave, valorTasa, factor, tipo;
    double perc;
};

// The plain add's writes on the terminal's file: the line, its tax rows
// cascaded from a base of 100, then the line taken out again.
void writeAndRemoveLine(QSqlQuery &l, int seq, int id, double tax, const std::vector<Tax> &taxes)
{
    mustRun(l, "insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
               "values (?, ?, ?, 1, 'nuevo', 100, ?, ?)",
            {seq, id, Product, tax, 100 + tax});
    mustRun(l, "delete from parts_impuestos where id_parts = ?", {id});
    double b = 100;
    int rowId = 1;
    for (const Tax &t : taxes) {
        const double amount = qv::RoundTo(t.perc / 100 * b, -6);
        mustRun(l, "insert into parts_impuestos(id,id_parts,importe,tasaocuota,tipofactor,impuesto,base,"
                   "importe_individual,order_) values (?,?,?,?,?,?,?,?,?)",
                {rowId++, id, amount, t.valorTasa, t.factor, t.clave, b, amount, t.tipo});
        b += amount;
    }
    mustRun(l, "delete from parts_impuestos where id_parts = ?", {id});
    mustRun(l, "delete from parts where seq = ?", {seq});
    mustRun(l, "delete from parts_parts where seq = ?", {seq});
}

void BM_AddProductPlainSql(benchmark::State &state)
{
    fixture();
    QSqlDatabase local = dmData->dbLocal();
    QSqlDatabase main = dmData->dbQXV2();
    timed(state, "add/plain", [&] {
        QSqlQuery l(local);
        const auto [seq, id] = newLineKeys(l);
        QSqlQuery m(main);
        mustRun(m, "select t.perc from PRODUCTS_IMPUESTOS I left join cat_taxes T on t.id = i.id_tax "
                   "where i.id_producto = ? and t.b_exento = 0 order by t.tipo desc",
                {Product});
        double b = 100, tax = 0;
        while (m.next()) {
            const double t = b * m.value(0).toDouble() / 100;
            tax += t;
            b += t;
        }
        mustRun(l, "insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
                   "values (?, ?, ?, 1, 'nuevo', 100, ?, ?)",
                {seq, id, Product, tax, 100 + tax});
        mustRun(l, "delete from parts_impuestos where id_parts = ?", {id});
        mustRun(m, "select t.id,t.clave,t.perc,t.valor_tasa,t.factor,t.tipo from PRODUCTS_IMPUESTOS I "
                   "left join cat_taxes T on t.id = i.id_tax where i.id_producto = ? order by t.tipo desc",
                {Product});
        b = 100;
        int rowId = 1;
        while (m.next()) {
            const double amount = qv::RoundTo(m.value(2).toDouble() / 100 * b, -6);
            mustRun(l, "insert into parts_impuestos(id,id_parts,importe,tasaocuota,tipofactor,impuesto,base,"
                       "importe_individual,order_) values (?,?,?,?,?,?,?,?,?)",
                    {rowId++, id, amount, m.value(3), m.value(4), m.value(1), b, amount, m.value(5)});
            b += amount;
        }
        mustRun(l, "delete from parts_impuestos where id_parts = ?", {id});
        mustRun(l, "delete from parts where seq = ?", {seq});
        mustRun(l, "delete from parts_parts where seq = ?", {seq});
    });
}
BENCHMARK(BM_AddProductPlainSql)->Unit(benchmark::kMicrosecond);

// The plain add with the product's taxes read in a read-only transaction, as the
// services read them: the same work on both sides, with no forced writes.
void BM_AddProductPlainSqlReadOnly(benchmark::State &state)
{
    fixture();
    QSqlDatabase local = dmData->dbLocal();
    QSqlDatabase main = dmData->dbQXV2();
    timed(state, "add/plain read-only", [&] {
        QSqlQuery l(local);
        const auto [seq, id] = newLineKeys(l);
        double b = 100, tax = 0;
        {
            qv::CommittedReads reads(main);
            for (const QVariantList &r : reads.rows("select t.perc from PRODUCTS_IMPUESTOS I left join cat_taxes T on "
                                                    "t.id = i.id_tax where i.id_producto = ? and t.b_exento = 0 "
                                                    "order by t.tipo desc",
                                                    {Product})) {
                const double t = b * r[0].toDouble() / 100;
                tax += t;
                b += t;
            }
        }
        std::vector<Tax> taxes;
        qv::CommittedReads reads(main);
        for (const QVariantList &r : reads.rows("select t.id,t.clave,t.perc,t.valor_tasa,t.factor,t.tipo from "
                                                "PRODUCTS_IMPUESTOS I left join cat_taxes T on t.id = i.id_tax "
                                                "where i.id_producto = ? order by t.tipo desc",
                                                {Product}))
            taxes.push_back({r[1], r[3], r[4], r[5], r[2].toDouble()});
        writeAndRemoveLine(l, seq, id, tax, taxes);
    });
}
BENCHMARK(BM_AddProductPlainSqlReadOnly)->Unit(benchmark::kMicrosecond);

// The plain add's statements on the terminal's file alone: the product's tax rows
// are read from the main database once, before the runs. What the add costs
// beyond this is the main database's look-ups, whose commits are forced writes.
void BM_AddProductTerminalFileAlone(benchmark::State &state)
{
    fixture();
    QSqlDatabase local = dmData->dbLocal();
    std::vector<Tax> taxes;
    {
        QSqlQuery m(dmData->dbQXV2());
        mustRun(m, "select t.clave, t.perc, t.valor_tasa, t.factor, t.tipo from PRODUCTS_IMPUESTOS I "
                   "left join cat_taxes T on t.id = i.id_tax where i.id_producto = ? and t.b_exento = 0 "
                   "order by t.tipo desc",
                {Product});
        while (m.next())
            taxes.push_back({m.value(0), m.value(2), m.value(3), m.value(4), m.value(1).toDouble()});
    }
    timed(state, "add/terminal file", [&] {
        QSqlQuery l(local);
        const auto [seq, id] = newLineKeys(l);
        double b = 100, tax = 0;
        for (const Tax &t : taxes) {
            const double amount = b * t.perc / 100;
            tax += amount;
            b += amount;
        }
        writeAndRemoveLine(l, seq, id, tax, taxes);
    });
}
BENCHMARK(BM_AddProductTerminalFileAlone)->Unit(benchmark::kMicrosecond);

// Product 54,321 of the full catalogue, one past its middle in the small one.
const int Sought = Catalogue / 2 + 4321 % (Catalogue / 2);
const QString kBarcode = QStringLiteral(" bc%1 ").arg(Sought, 8, 10, QLatin1Char('0'));

// The service's look-up and the plain statement in turns, medians kept.
void BM_BarcodeLookupBesidePlainSql(benchmark::State &state)
{
    fixture();
    QSqlDatabase main = dmData->dbQXV2();
    const auto service = [] {
        if (dmData->function_id_producto(kBarcode, 0) != Sought)
            qFatal("wrong product");
    };
    const auto plain = [&] {
        QSqlQuery q(main);
        q.setForwardOnly(true);
        mustRun(q, "select first 2 p.id from products p left join cat_cats c on c.id = p.id_cat "
                   "where coalesce(c.b_notventa,0) <> 1 and upper(trim(p.barcode)) = ?",
                {kBarcode.trimmed().toUpper()});
        int found = 0, id = 0;
        while (q.next()) {
            id = q.value(0).toInt();
            ++found;
        }
        if (found != 1 || id != Sought)
            qFatal("wrong product");
    };
    qvbench::inTurns(state, "barcode/service", service, "barcode/plain", plain);
}
BENCHMARK(BM_BarcodeLookupBesidePlainSql)->Unit(benchmark::kMicrosecond)->Iterations(qvbench::runs(2001));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    for (const char *op : {"add", "barcode"}) {
        const auto &m = means();
        const auto s = m.find(std::string(op) + "/service");
        const auto p = m.find(std::string(op) + "/plain");
        if (s != m.end() && p != m.end() && p->second > 0)
            std::printf("%-8s service / plain SQL = %.2f  (%.3f ms / %.3f ms)\n", op, s->second / p->second,
                        s->second / 1000, p->second / 1000);
    }
    const auto add = means().find("add/service");
    const auto readOnly = means().find("add/plain read-only");
    if (add != means().end() && readOnly != means().end() && readOnly->second > 0)
        std::printf("add      service / plain SQL reading the taxes read-only = %.2f  (%.3f ms / %.3f ms)\n",
                    add->second / readOnly->second, add->second / 1000, readOnly->second / 1000);
    const auto file = means().find("add/terminal file");
    if (file != means().end())
        std::printf("add      the terminal file's statements alone: %.3f ms\n", file->second / 1000);
    if (add != means().end())
        std::printf("add      goal: at most 2 ms an add to a %d-line working copy: %s\n", Lines,
                    add->second <= 2000 ? "met" : "NOT MET");
    return qvbench::exitCode();
}
