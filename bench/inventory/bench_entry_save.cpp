// Saving a 500-line inventory entry (kits, lots and variants among plain
// lines) through save_inventory_entry, beside the same statements prepared
// once and run raw in one transaction. The mean of each and their ratio are
// printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "inventory/entries/EntrySave.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

using qv::inventory::InItem;
// These constants are set before main runs. That works because smoke() reads the environment on
// its first call and needs no application object.
const int Lines = qvbench::sized(500, 20);
const int Products = qvbench::sized(600, 30);
// The first id after the plain products: 601 in the full run, 31 in the smoke run.
const int Kit = Products + 1;

using qvbench::mustRun;

// Builds the stock and the entry lines once, outside the timed runs. Both benchmarks save these
// same lines and raise the same products' stock, so quantities keep growing from run to run.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    std::vector<InItem> lines;
    qv::inventory::EntryHeader header;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // One block makes the engine insert the products itself instead of taking a statement for
        // each. A product's size row gets the product's own id, which is why the lines below can
        // use `id_prod` as `id_talla`.
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, desc_short, inv_qty, price_cost) values "
                                  "(:i + 1, 'C' || (:i + 1), 'PRODUCTO ' || (:i + 1), 10, 10); "
                                  "insert into products_tallascolores (id, id_producto, existencia) values (:i + 1, :i + 1, 1); "
                                  "i = i + 1; end end")
                       .arg(Products));
        mustRun(q, "insert into products (id, code, desc_short, f_is_kit) values (?, 'KIT', 'KIT', 1)", {Kit});
        // One kit holds 2 of product 1 and 1 of product 2, so a kit line with qty 2 adds 4 and 2
        // to their stocks.
        mustRun(q, "insert into products_kits (id_prodmain, id_prod, qty, ntipo) values (?, 1, 2, 0)", {Kit});
        mustRun(q, "insert into products_kits (id_prodmain, id_prod, qty, ntipo) values (?, 2, 1, 0)", {Kit});
        db.commit();

        for (int i = 1; i <= Lines; ++i) {
            InItem l;
            l.id = i;
            l.id_prod = i % 10 == 0 ? Kit : 1 + i % Products;
            l.is_kit = i % 10 == 0 ? 1 : 0;
            l.qty = 2;
            l.price = qv::Currency::fromUnits(12);
            l.tax = qv::Currency::fromRaw(19200);
            l.price_orig = l.price + l.tax;
            // The factor 2 is the line's `qty`; change both together.
            l.total = l.price_orig * qv::Currency::fromUnits(2);
            l.precio_costo = l.price_orig;
            l.desc_short = QStringLiteral("LINEA %1").arg(i);
            l.B_RECIBIDO = 1;
            if (i % 7 == 0) {
                l.b_caducidad = 1;
                l.b_fechacad = 1;
                l.dt_caducidad = QDate(2027, 1, 1);
                l.NO_LOTE = QStringLiteral("L%1").arg(i);
            }
            if (i % 5 == 0 && !l.is_kit) {
                l.b_talla = 1;
                l.id_talla = l.id_prod;
            }
            lines.push_back(l);
        }
        // The raw run takes only `date` from this header and writes its other values as literals
        // in the SQL, so a change here does not reach it.
        header.motiveId = 1;
        header.date = QDate(2026, 3, 2);
        header.userId = 1;
        header.status = 1;
        header.tender = 1;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using qvbench::timed;

void BM_SaveEntryThroughService(benchmark::State &state)
{
    Fixture &f = fixture();
    timed(state, "service", [&] {
        if (qv::inventory::saveInventoryEntry(*dmData, f.header, f.lines).id == 0)
            qFatal("entry not saved");
    });
}
// Both benchmarks have a fixed, equal number of runs, so each adds the same number of entries to
// the tables.
BENCHMARK(BM_SaveEntryThroughService)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(8));

void BM_SaveEntryRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    QSqlDatabase db = dmData->dbQXV2();
    timed(state, "raw", [&] {
        db.transaction();
        // Separate queries keep several statements prepared side by side. `parts` must not be
        // shared with `kit`, because its rows are still being read while `kit` runs.
        QSqlQuery head(db), pay(db), item(db), stock(db), kit(db), size(db), lot(db), audit(db), parts(db);
        mustRun(head, "insert into DEPOT_IN (id_prov, id_type, bill_no, date_movement, items_count, id_user, DATE_CREATE, "
                      "DATE_LIMITEPAGO, AMOUNT_TOTAL, AMOUNT_PAGADO, AMOUNT_SALDO, ID_ESTATUS, B_COMPRA) values "
                      "(0, 1, '', ?, ?, 1, current_date, current_date, 0, 0, 0, 1, 0) returning ID",
                {f.header.date, Lines});
        // `returning ID` hands the new key back as a result row, so next() has to come before
        // value().
        head.next();
        const int id = head.value(0).toInt();
        mustRun(pay, "insert into DEPOT_IN_PAGOS (date_, time_, amount, id_pago, id_out, id_proveedor, id_user, "
                     "DATE_CAPTURA) values (current_date, current_time, 0, 1, ?, 0, 1, current_date)",
                {id});
        // The two sub-selects note the stock before and after the line, 10 and 12 for a product
        // holding 10 and a qty of 2. They read the current `inv_qty`, so this insert must run
        // before the line's stock update.
        item.prepare("insert into DEPOT_IN_ITEMS (id_in, id_product, qty, price, price_orig, discount, qty_previo, "
                     "qty_last, desc_, b_recibido, QTY_PENDIENTE_IN, ID_PROVEEDOR, obs_, TAX, TOTAL) values (?, ?, ?, ?, "
                     "?, 0, (select coalesce(p.inv_qty,0) from products p where p.id = ?), (select coalesce(p.inv_qty,0) "
                     "+ cast(? as double precision) from products p where p.id = ?), ?, 1, 0, 0, '', ?, ?)");
        // Marks a B_SENDONLINE of 1 as 2 and leaves other values alone. For a kit or virtual
        // product the condition matches no row, which is not an error.
        stock.prepare("update products set B_SENDONLINE = iif(B_SENDONLINE = 1,2,B_SENDONLINE), B_ACTIVATE = 1, "
                      "price_cost = cast(? as numeric(18,4)), inv_qty = inv_qty + cast(? as double precision) "
                      "where id = ? and F_IS_KIT = 0 and F_VIRTUAL = 0");
        kit.prepare("update products set inv_qty = inv_qty + cast(? as double precision) where id = ? and F_IS_KIT = 0 "
                    "and F_VIRTUAL = 0");
        size.prepare("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA + cast(? as double precision) where id = ?");
        lot.prepare("insert into products_lote (id_in, date_in, qty, id_producto, time_captura, date_captura, costo_neto, "
                    "id_user, B_CADUCIDAD, dt_caducidad, no_lote, B_PRECIO, ID_PROVEEDOR, PRECIO_COSTO, PRECIO_VENTA) "
                    "values (?, ?, ?, ?, current_time, current_date, ?, 1, 1, ?, ?, 0, 0, ?, 0)");
        // Binds by position to a statement already prepared, overwriting the last line's values.
        // The list must therefore follow the order of the question marks; `item`, for one, needs
        // the product id three times and the quantity twice.
        const auto exec = [](QSqlQuery &s, const QVariantList &values) {
            for (int i = 0; i < values.size(); ++i)
                s.bindValue(i, values[i]);
            if (!s.exec())
                qFatal("%s", qPrintable(s.lastError().text()));
        };
        for (const InItem &l : f.lines) {
            exec(item, {id, l.id_prod, l.qty, l.price.toSql(), l.price_orig.toSql(), l.id_prod, l.qty, l.id_prod,
                        l.desc_short, l.tax.toSql(), l.total.toSql()});
            if (l.is_kit) {
                // Unlike the prepared statements, this look-up goes through mustRun and is
                // prepared again for each kit line. Virtual components are filtered out here.
                mustRun(parts, "select k.id_prod, k.qty from products_kits k join products p on p.id = k.id_prod "
                               "where k.id_prodmain = ? and k.ntipo = 0 and p.f_virtual = 0",
                        {l.id_prod});
                while (parts.next())
                    exec(kit, {l.qty * parts.value(1).toDouble(), parts.value(0).toInt()});
            } else {
                exec(stock, {l.price.toSql(), l.qty, l.id_prod});
                if (l.b_talla)
                    exec(size, {l.qty, l.id_talla});
            }
            // Stands outside the kit branch, so kit lines with an expiry get their lot row as
            // well.
            if (l.b_caducidad)
                exec(lot, {id, f.header.date, l.qty, l.id_prod, l.price_orig.toSql(), l.dt_caducidad, l.NO_LOTE,
                           l.precio_costo.toSql()});
        }
        mustRun(audit, "insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) values "
                       "(CURRENT_TIMESTAMP, 1, 'ENTRADA', 23, '', 0)");
        // The header, payment, items, stock changes, lots and audit row all share this one commit,
        // which is inside the timed part.
        db.commit();
    });
}
BENCHMARK(BM_SaveEntryRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(8));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    const auto s = m.find("service");
    const auto r = m.find("raw");
    // Above 1, the service is slower than the raw statements. Nothing is printed when the filter
    // left either one out.
    if (s != m.end() && r != m.end() && r->second > 0)
        std::printf("entry of %d lines: service / raw = %.2f  (%.1f ms / %.1f ms)\n", Lines, s->second / r->second,
                    s->second / 1000, r->second / 1000);
    return qvbench::exitCode();
}
