/*
 * Rebuilds sale prices from costs. recalcular_precios checks the permission, asks for confirmation
 * before a full run, and holds the script lock while recalculatePrices works. That function reads
 * the taxes, the products and the general price list first, then queues each product's statements,
 * priced by recalcBase and recalcPrice, and hands them to runBatch whenever enough have gathered.
 * The first failed batch stops the loop, and its product and error travel back in RecalcResult to
 * be logged and shown.
 */
#include "core/modules/PriceRecalc.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"

#include <QSqlError>
#include <QMutexLocker>
#include <QSqlQuery>
#include <map>
#include <vector>

namespace qv::prices {

namespace {

Currency cur(double v) { return Currency::fromDouble(v); }

struct ListRow {
    int id = 0;
    QString name;
    double percent = 0;
    int isMain = 0;
    int autocreate = 0;
};

// A supplier above 0 reads that supplier's own list, anything else the general definitions. Both
// selects return the same five columns in the same order, so one loop reads either.
std::vector<ListRow> listRows(const QSqlDatabase &main, int supplier)
{
    std::vector<ListRow> rows;
    QSqlQuery q = supplier > 0
        ? qv::run(main, QStringLiteral("select id, name, percent, is_main, f_autocreate from price_forproveedor "
                                       "where id_provedor = ? order by id"),
                  {supplier})
        : qv::run(main, QStringLiteral("select id, name, percent, is_main, f_autocreate from price_definitions order by id"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), q.value(2).toDouble(), q.value(3).toInt(),
                        q.value(4).toInt()});
    return rows;
}

// The product travels with its statement so that a failure can be reported by product id.
struct Queued {
    qv::SqlStatement st;
    int product = 0;
};

// One batch in a transaction of its own; the product of the failing statement, 0 when all went in.
int runBatch(QSqlDatabase &main, std::vector<Queued> &queue, QString &error)
{
    // The caller reads 0 as success, so queued statements must carry a product id other than 0.
    if (queue.empty())
        return 0;
    if (main.isOpen() && !main.transaction()) {
        // A transaction still open on the connection is committed first.
        main.commit();
        main.transaction();
    }
    for (const Queued &q : queue) {
        try {
            qv::run(main, q.st.sql, q.st.values);
        } catch (const qv::DbError &e) {
            main.rollback();
            error = QString::fromUtf8(e.what());
            // q refers to an element of the queue, so the id is copied before clear destroys it.
            const int product = q.product;
            queue.clear();
            return product;
        }
    }
    main.commit();
    queue.clear();
    return 0;
}

} // namespace

// With a cost of 116 and a tax of 16, costs including tax and percentages not applied with tax,
// the base is 116 / 1.16 = 100. With any other settings the cost is used as it is.
Currency recalcBase(Currency cost, double taxPercent, const RecalcSettings &s)
{
    if (s.costIncludesTax && !s.percentWithTax)
        return cost / cur(1 + taxPercent / 100.0);
    return cost;
}

// A base of 100 with 30 percent gives 130. If sale prices include tax and percentages are not
// applied with tax, a tax of 16 then adds 20.80, giving 150.80.
Currency recalcPrice(Currency base, double taxPercent, double percent, const RecalcSettings &s)
{
    Currency price = base + base * cur(percent) / cur(100);
    if (!s.percentWithTax && s.saleIncludesTax)
        price = price + price * cur(taxPercent) / cur(100);
    return price;
}

RecalcResult recalculatePrices(QSqlDatabase &main, bool onlyChanged, const RecalcSettings &settings,
                               const RecalcProgress &progress, int batchSize)
{
    RecalcResult result;
    std::map<int, double> taxes;
    {
        QSqlQuery t = qv::run(main, QStringLiteral("select id, perc from cat_taxes"));
        while (t.next())
            taxes[t.value(0).toInt()] = t.value(1).toDouble();
    }
    struct Product {
        int id, custom, volatilePrice, idTax, idProv;
        Currency cost;
    };
    // The products are read to the end before anything is written, so this query is closed when
    // the batches begin and commit their transactions, and the progress window gets its maximum.
    std::vector<Product> products;
    {
        QSqlQuery q = qv::run(main, QStringLiteral("select id, f_custom_prices, f_price_volatile, price_cost, id_tax, id_prov "
                                                   "from products where coalesce(b_price_venta_fijo,0) = 0")
                                        + (onlyChanged ? QStringLiteral(" and f_update_prices = 1") : QString())
                                        + QStringLiteral(" order by id"));
        // The order differs from the select's: price_cost is column 3 but the last member.
        while (q.next())
            products.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(4).toInt(),
                                q.value(5).toInt(), Currency::fromVariant(q.value(3))});
    }
    if (progress.start)
        progress.start(int(products.size()));
    // Each supplier's list is read once, at its first product, and kept for the rest of the run.
    std::map<int, std::vector<ListRow>> supplierLists;
    const std::vector<ListRow> general = listRows(main, 0);
    std::vector<Queued> queue;
    // After a failure this does nothing, so the call behind the loop cannot write past the batch
    // that stopped the run.
    const auto flush = [&] {
        if (result.failed)
            return;
        if (const int bad = runBatch(main, queue, result.error)) {
            result.failed = true;
            result.failedProduct = bad;
        }
    };
    for (const Product &p : products) {
        // A tax id missing from cat_taxes counts as 0 percent; the count test keeps the lookup
        // from adding an entry for it.
        const double t = taxes.count(p.idTax) ? taxes[p.idTax] : 0;
        auto it = supplierLists.find(p.idProv);
        // Products without a supplier get an empty list and no query. An empty list, whether for
        // that reason or because the supplier has no rows, falls back to the general one.
        if (it == supplierLists.end())
            it = supplierLists.emplace(p.idProv, p.idProv > 0 ? listRows(main, p.idProv) : std::vector<ListRow>{}).first;
        const bool bySupplier = !it->second.empty();
        const std::vector<ListRow> &lists = bySupplier ? it->second : general;
        const Currency base = recalcBase(p.cost, t, settings);
        // Custom products keep their own rows and percentages, and just the price is recomputed. A
        // product with a single row also gets it marked as main.
        if (p.custom == 1) {
            QSqlQuery rows = qv::run(main, QStringLiteral("select id_pdef, percent from products_prices where id_product = ?"),
                                     {p.id});
            std::vector<std::pair<int, double>> own;
            while (rows.next())
                own.emplace_back(rows.value(0).toInt(), rows.value(1).toDouble());
            for (const auto &[pdef, percent] : own)
                queue.push_back({{own.size() == 1
                                      ? QStringLiteral("update products_prices set price = ?, is_main = 1 "
                                                       "where id_product = ? and id_pdef = ?")
                                      : QStringLiteral("update products_prices set price = ? where id_product = ? "
                                                       "and id_pdef = ?"),
                                  {recalcPrice(base, t, percent, settings).toString(6), p.id, pdef}},
                                 p.id});
        } else if (p.custom == 0 && p.volatilePrice != 1) {
            // Automatic rows are rebuilt, not updated: the delete must come before the inserts,
            // which take only the definitions marked autocreate.
            queue.push_back({{QStringLiteral("delete from products_prices where id_product = ?"), {p.id}}, p.id});
            for (const ListRow &l : lists)
                if (l.autocreate == 1)
                    queue.push_back({{QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, "
                                                     "percent, price, is_main, b_proveedor) values (?,?,?,?,?,?,?)"),
                                      {p.id, l.id, l.name, l.percent, recalcPrice(base, t, l.percent, settings).toString(6),
                                       l.isMain, bySupplier ? 1 : 0}},
                                     p.id});
        }
        // The mark goes with the product's own prices: a batch that fails keeps it,
        // and so does a cost another till changed after it was read here.
        if (onlyChanged)
            queue.push_back({{QStringLiteral("update products set f_update_prices = 0, b_sendonline = "
                                             "case when b_sendonline = 1 then 2 else b_sendonline end where id = ? "
                                             "and coalesce(price_cost, 0) = ?"),
                              {p.id, p.cost.toSql()}},
                             p.id});
        // Checked between products, so one product's statements never split over two batches and
        // its delete cannot be committed without its inserts. A batch may therefore exceed the
        // size: 299 queued plus 5 more go in as 304.
        if (int(queue.size()) >= batchSize)
            flush();
        if (result.failed)
            break;
        // The upload mark is written directly, outside the queue, and an error in it does not stop
        // the price run.
        try {
            qv::SqlScript mark{{QStringLiteral("update products set b_sendonline = 2 where id = ?"), {p.id}}};
            qv::runScript(main, mark, {});
        } catch (const qv::DbError &) {
        }
        ++result.processed;
        if (progress.step)
            progress.step(result.processed);
    }
    // Writes the last batch, which is usually short of batchSize.
    flush();
    // Price rows whose product no longer exists are removed. This runs after a failed batch too.
    qv::SqlScript tail{{QStringLiteral("delete from products_prices pp where not exists "
                                       "(select 1 from products p where p.id = pp.id_product)"),
                        {}}};
    if (onlyChanged) // fixed sale prices have nothing to recalculate
        tail << qv::SqlStatement{QStringLiteral("update products set f_update_prices = 0, b_sendonline = "
                                                "case when b_sendonline = 1 then 2 else b_sendonline end "
                                                "where f_update_prices = 1 and coalesce(b_price_venta_fijo,0) = 1"),
                                 {}};
    qv::runScript(main, tail, {});
    if (progress.finish)
        progress.finish();
    return result;
}

} // namespace qv::prices


// Returns the number of products gone through, or 0 when the user may not see costs or declines
// the confirmation.
int TdmdataPermisos::recalcular_precios(bool bSoloCambios, bool bShowProgress, const qv::prices::RecalcProgress &bar)
{
    if (!dmData->FViewDataCosto)
        return 0;
    if (!bSoloCambios
        && TSpanishDialog::MessageDlg(
               QStringLiteral("Es altamente recomendable que detenga las operaciones de los puntos de venta\r\n"
                              "mientras recalcula precios. El proceso de recalculado de precios puede demorar algunos\r\n"
                              "minutos.\r\n\r\n¿Está seguro de continuar?"),
               mtConfirmation, mbYes | mbNo)
            != mrYes)
        return 0;
    // Positional: cost includes tax, sale price includes tax, percentage applies with tax.
    // Swapping two would compile and change prices.
    const qv::prices::RecalcSettings settings{Config::TaxIncludedCosto(), Config::TaxIncluded(), Config::PercTGInclude()};
    QSqlDatabase db = dmData->dbQXV2();
    qv::prices::RecalcResult r;
    {
        // The price batches and the document saves share the script lock.
        QMutexLocker lock(&dmData->scriptLock());
        // Without progress an empty set of callbacks is passed; recalculatePrices tests each one
        // before calling it.
        r = qv::prices::recalculatePrices(db, bSoloCambios, settings, bShowProgress ? bar : qv::prices::RecalcProgress{});
    }
    // The lock is released by now, so a message waiting for the user does not hold up document
    // saves.
    if (r.failed) {
        TdmData::Bitacora(QStringLiteral("Recalculado de precios: ") + r.error);
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudieron recalcular los precios del producto con id ")
                                       + QString::number(r.failedProduct)
                                       + QStringLiteral(". Los precios anteriores a él quedaron guardados.\r\n\r\n")
                                       + r.error,
                                   mtError, mbOK);
    }
    if (!bSoloCambios)
        TSpanishDialog::MessageDlg(QStringLiteral("Se recalcularon un total de ") + QString::number(r.processed)
                                       + QStringLiteral(" precios."),
                                   mtInformation, mbOK);
    return r.processed;
}
