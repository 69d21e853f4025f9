/*
 * Recalculates the costs and sale prices of a filtered set of products and writes them in a single
 * transaction. massPriceChange reads the products, their price rows and the tax rates into memory
 * first, then works out each new cost with changedAmount and passes it to derivedPrice for each
 * price row. Failures inside the try block are thrown, so that one handler rolls back and builds
 * the message. The zero and filter checks are separate functions that massPriceChange does not
 * call; its caller has to run them first.
 */
#include "products/price/MassPriceChange.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/CashCutFilter.h"
#include "core/modules/dm_data.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace qv::products {

namespace {

const Currency Hundred = Currency::fromUnits(100);

Currency round4(Currency v) { return v.roundTo(-4); }

Currency percentOf(Currency amount, double percent)
{
    return round4(round4(amount * Currency::fromDouble(percent)) / Hundred);
}

// The conditions use the alias p, so a query that takes them must name PRODUCTS that way. An unset
// filter adds nothing.
qv::cashcut::Where filterOf(const MassChange &c)
{
    qv::cashcut::Where w;
    const std::pair<const std::optional<int> *, const char *> filters[] = {
        {&c.prov, "p.id_prov = ?"},   {&c.cat, "p.id_cat = ?"},        {&c.brand, "p.id_brand = ?"},
        {&c.group1, "p.id_group1 = ?"}, {&c.group2, "p.id_group2 = ?"}};
    for (const auto &[value, condition] : filters)
        if (*value)
            w.add(QLatin1String(condition), {**value});
    // Without coalesce, a product whose switch is NULL would drop out, because comparing NULL with
    // 1 is not true in SQL.
    if (!c.fixedPrices)
        w.add(QStringLiteral("coalesce(p.B_PRICE_VENTA_FIJO,0) <> 1"));
    return w;
}

struct MassPriceRow
{
    int pdef = 0;
    double percent = 0;
    Currency price;
};

struct MassProductRow
{
    int id = 0;
    // The id of a row in cat_taxes, not a rate.
    int tax = 0;
    Currency cost;
    bool fixed = false;
    std::vector<MassPriceRow> prices;
};

// Binds by position, so the values must follow the order of the question marks. Throwing on
// failure is what takes massPriceChange to its rollback.
void execPrepared(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
}

} // namespace

QString zeroChangeError(const MassChange &c)
{
    // Checks just the mode in use; a zero left in the other field does not matter. An empty result
    // means no error.
    if (c.byPercent && c.percent == 0)
        return QStringLiteral("El porcentaje de aumento no puede ser cero; por favor introduzca\nuna cantidad mayor o "
                              "menor que cero para poder continuar.");
    if (!c.byPercent && c.amount.isZero())
        return QStringLiteral("El monto fijo de aumento no puede ser cero; por favor introduzca\nuna cantidad mayor "
                              "que cero para poder continuar.");
    return {};
}

QString filterRefusal(const MassChange &c)
{
    for (const std::optional<int> *f : {&c.prov, &c.cat, &c.brand, &c.group1, &c.group2})
        if (*f && **f <= 0)
            return QStringLiteral("Seleccione un valor para cada filtro marcado.");
    return {};
}

// 80 changed by 5 percent gives a step of 4, so 84 going up and 76 going down.
Currency changedAmount(Currency amount, const MassChange &c)
{
    const Currency step = c.byPercent ? percentOf(amount, c.percent) : c.amount;
    return round4(c.increase ? amount + step : amount - step);
}

Currency derivedPrice(Currency newCost, double rowPercent, Currency oldPrice, bool fixed, double taxPercent,
                      const MassChange &c, const PriceSettings &s)
{
    // A fixed price ignores the new cost and its row percentage and moves from its own old value.
    if (fixed)
        return changedAmount(oldPrice, c);
    Currency base = newCost;
    // Takes the tax out of the cost before the margin is applied. With a cost of 116, 16 percent
    // tax and a row percentage of 30, the base is 100 and the price 130; adding the tax below
    // makes it 150.80.
    if (s.costIncludesTax)
        base = round4(base / withPercent(Currency::fromUnits(1), taxPercent));
    Currency price = withPercent(base, rowPercent);
    if (!s.percentOnTyped && s.saleIncludesTax)
        price = withPercent(price, taxPercent);
    return price;
}

MassChangeOutcome massPriceChange(TdmData &dm, const MassChange &c, const PriceSettings &s)
{
    MassChangeOutcome out;
    const QSqlDatabase db = dm.dbQXV2();
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        out.message = QStringLiteral("No se modificaron los precios: ") + tx.error();
        return out;
    }
    try {
        const qv::cashcut::Where w = filterOf(c);
        std::vector<MassProductRow> products;
        // Maps a product id to its position in the vector. Positions stay valid while the vector
        // grows, pointers to its elements would not.
        QHash<int, size_t> index;
        QSqlQuery q = run(db,
                          QStringLiteral("select p.id, coalesce(p.id_tax,0), p.price_cost, coalesce(p.B_PRICE_VENTA_FIJO,0) "
                                         "from PRODUCTS p where ") + w.sql() + QStringLiteral(" order by p.id"),
                          w.values());
        while (q.next()) {
            index.insert(q.value(0).toInt(), products.size());
            products.push_back({q.value(0).toInt(), q.value(1).toInt(), Currency::fromVariant(q.value(2)),
                                q.value(3).toInt() == 1, {}});
        }
        QSqlQuery rows = run(db,
                             QStringLiteral("select pp.id_product, pp.id_pdef, coalesce(pp.percent,0), pp.price "
                                            "from products_prices pp join PRODUCTS p on p.id = pp.id_product where ") +
                                 w.sql() + QStringLiteral(" order by pp.id_product, pp.id_pdef"),
                             w.values());
        while (rows.next()) {
            const auto it = index.constFind(rows.value(0).toInt());
            // A price row whose product was not in the first read is skipped.
            if (it != index.cend())
                products[it.value()].prices.push_back(
                    {rows.value(1).toInt(), rows.value(2).toDouble(), Currency::fromVariant(rows.value(3))});
        }
        QHash<int, double> taxes;
        QSqlQuery t = run(db, QStringLiteral("select id, coalesce(perc,0) from cat_taxes"));
        while (t.next())
            taxes.insert(t.value(0).toInt(), t.value(1).toDouble());

        QSqlQuery cost(db), price(db);
        if (!cost.prepare(QStringLiteral("update products set B_SENDONLINE = 2, price_cost = ? where id = ?")) ||
            !price.prepare(QStringLiteral("update products_prices set price = ? where id_product = ? and id_pdef = ?")))
            throw DbError(cost.lastError().text().toStdString() + price.lastError().text().toStdString());
        // The cost goes first because the prices are derived from the new one. A tax id without a
        // row in cat_taxes counts as 0 percent. With no matching product the loop does nothing and
        // the outcome is still ok, with 0 products.
        for (const MassProductRow &p : products) {
            const Currency newCost = changedAmount(p.cost, c);
            execPrepared(cost, {newCost.toSql(), p.id});
            for (const MassPriceRow &r : p.prices)
                execPrepared(price, {derivedPrice(newCost, r.percent, r.price, p.fixed, taxes.value(p.tax), c, s).toSql(),
                                     p.id, r.pdef});
        }
        if (!tx.commit())
            throw DbError(tx.error().toStdString());
        // Set only after the commit has succeeded, so ok never stands for changes that were rolled
        // back.
        out.ok = true;
        out.products = int(products.size());
        out.message = QStringLiteral("Se modificaron %1 productos.").arg(out.products);
    } catch (const std::exception &e) {
        tx.rollback();
        out.message = QStringLiteral("No se modificaron los precios: ") + QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace qv::products
