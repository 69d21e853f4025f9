/*
 * Reads products for the picker windows one page at a time and supplies the small calculations
 * that go with them. Both page queries work alike: they start after the last id already shown, add
 * their filters and the text search to the SQL, and sort by id. Placeholders are positional, so
 * each piece of SQL with a "?" must add its value at the same moment and in the same order.
 * virtualMarkScript only builds statements from rows read earlier; running them is left to the
 * caller.
 */
#include "sales/pickers/ProductPicker.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/ProductStockSql.h"

#include <QSqlQuery>
#include <QStringList>
#include <initializer_list>

namespace qv::sales {

namespace {

// " and (col1 like ? or ...)" over the given column expressions, each bound to
// "%text%" in upper case; nothing for a blank text.
void appendSearch(QString &sql, QVariantList &values, std::initializer_list<const char *> columns, const QString &text)
{
    // A blank text adds neither SQL nor values, so the query lists everything its other conditions
    // allow.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // The text is put in upper case because the callers pass their columns wrapped in upper();
    // together they make the search ignore case.
    const QString pattern = QLatin1Char('%') + t.toUpper() + QLatin1Char('%');
    QStringList terms;
    for (const char *column : columns) {
        // Without the cast, Firebird would give the parameter the type of the column it is
        // compared with, and a text longer than a short code column could fail instead of simply
        // not matching.
        terms << QStringLiteral("(%1 like cast(? as varchar(8191)))").arg(QLatin1String(column));
        // One copy of the pattern for each placeholder: five columns need five values.
        values << pattern;
    }
    // The outer parentheses keep the "or" terms together; without them a match on a later column
    // would bypass the conditions before it.
    sql += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace

std::vector<SaleProductRow> saleProductPage(const QSqlDatabase &db, const SaleProductSearch &search, int afterId,
                                            int pageSize)
{
    // This expression is placed in the select list below, so whatever it is must be valid with
    // products under the alias p.
    const QString stock = search.netStock ? netStockSql() : QStringLiteral("p.inv_qty");
    // The left joins keep products that lack a brand, group, unit or provider. The test for a null
    // b_notventa does the same for products without a category, which the comparison with 1 alone
    // would drop.
    QString sql = QStringLiteral(
                      "select first (?) p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.desc_long, %1 as qty_real, "
                      "cl.name as clase, b.name as marca, ct.name as categoria, g1.name as grupo1, g2.name as grupo2, "
                      "u.name as unidad, p.price_cost, p.f_virtual, p.f_is_weighted, p.f_is_kit, t.name as iva, "
                      "p.clv_productosat, pv.name as proveedor, m.desc_ as moneda, p.b_online, p.b_sendonline "
                      "from products p "
                      "left join cat_cats ct on ct.id = p.id_cat "
                      "left join cat_classes cl on cl.id = p.id_class "
                      "left join cat_brands b on b.id = p.id_brand "
                      "left join cat_group1 g1 on g1.id = p.id_group1 "
                      "left join cat_group2 g2 on g2.id = p.id_group2 "
                      "left join cat_units u on u.id = p.id_unit "
                      "left join cat_stmoneda m on m.id = p.id_moneda "
                      "left join cat_taxes t on t.id = p.id_tax "
                      "left join cat_provs pv on pv.id = p.id_prov "
                      "where (p.b_activate = 1) and ((ct.b_notventa <> 1) or (ct.b_notventa is null)) and p.id > ?")
                      .arg(stock);
    // The order follows the placeholders: the page size for "first (?)", then the id the page
    // starts after, then the search patterns.
    QVariantList values{pageSize, afterId};
    appendSearch(sql, values,
                 {"upper(trim(p.desc_short))", "upper(trim(p.code))", "upper(trim(p.code_ex))",
                  "upper(trim(p.barcode))", "upper(p.desc_long)"},
                 search.text);
    // Paging depends on this order. If a page ends at id 120, the next call passes 120 as afterId,
    // and no row is repeated or skipped even if products were added or removed in between.
    sql += QStringLiteral(" order by p.id");

    QSqlQuery q = run(db, sql, values);
    const NamedColumns c(q);
    std::vector<SaleProductRow> rows;
    while (q.next()) {
        SaleProductRow r;
        r.id = c.integer("id");
        r.code = c.text("code");
        r.codeEx = c.text("code_ex");
        r.barcode = c.text("barcode");
        r.descShort = c.text("desc_short");
        r.descLong = c.text("desc_long");
        r.qtyReal = c.number("qty_real");
        r.clase = c.text("clase");
        r.marca = c.text("marca");
        r.categoria = c.text("categoria");
        r.grupo1 = c.text("grupo1");
        r.grupo2 = c.text("grupo2");
        r.unidad = c.text("unidad");
        r.priceCost = c.money("price_cost");
        r.fVirtual = c.integer("f_virtual");
        r.fWeighted = c.integer("f_is_weighted");
        r.fKit = c.integer("f_is_kit");
        r.iva = c.text("iva");
        r.claveSat = c.text("clv_productosat");
        r.proveedor = c.text("proveedor");
        r.moneda = c.text("moneda");
        r.bOnline = c.integer("b_online");
        r.bSendOnline = c.integer("b_sendonline");
        rows.push_back(std::move(r));
    }
    return rows;
}

// Gives the product's main price rounded to two decimals, or zero when it has none. With
// taxIncluded the stored price is returned as it is; otherwise the product's tax percentage is
// added.
Currency saleDisplayPrice(const QSqlDatabase &db, int productId, bool taxIncluded)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select first 1 p.price, t.perc from products_prices p "
                                     "join products pr on pr.id = p.id_product "
                                     "left join cat_taxes t on t.id = pr.id_tax "
                                     "where p.id_product = ? and p.is_main = 1"),
                      {productId});
    if (!q.next())
        return Currency();
    const Currency price = Currency::fromVariant(q.value(0));
    if (taxIncluded)
        return price.roundTo(-2);
    // A price of 50 with 16 percent becomes 50 * 116 / 100 = 58. A product without a tax row reads
    // as 0 percent, so the factor is 100 and the price stays the same.
    const Currency factor = Currency::fromDouble(100.0 + q.value(1).toDouble());
    return (price * factor / Currency::fromUnits(100)).roundTo(-2);
}

// Builds one update per row, in the order given. The online mark depends on the values the rows
// held when they were read, so stale rows give stale marks.
SqlScript virtualMarkScript(const std::vector<SaleProductRow> &rows, int value)
{
    SqlScript script;
    for (const SaleProductRow &r : rows) {
        QString sql = QStringLiteral("update products set F_VIRTUAL = ?");
        QVariantList values{value};
        // Only online products touch B_SENDONLINE: 0 stays 0, 1 becomes 2, and other values are
        // left alone.
        if (r.bOnline == 1) {
            if (r.bSendOnline == 0)
                sql += QStringLiteral(", B_SENDONLINE = 0");
            else if (r.bSendOnline == 1)
                sql += QStringLiteral(", B_SENDONLINE = 2");
        }
        sql += QStringLiteral(" where id = ?");
        // The id is added last because its placeholder closes the statement, after the part that
        // may or may not be there.
        values << r.id;
        script.push_back({sql, values});
    }
    return script;
}

// Writes three decimals without the zero before the point: 0.5 gives ".500", -0.25 gives "-.250",
// and 12 gives "12.000".
QString stockText(double qty)
{
    QString s = QString::number(qty, 'f', 3);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    // Only a zero standing alone before the point was removed, so 10.5 remains "10.500".
    return s;
}

std::vector<StockProductRow> stockProductPage(const QSqlDatabase &db, const StockProductFilter &filter, int afterId,
                                              int pageSize)
{
    // The source name can't be a bound parameter, so it is chosen between two fixed names and put
    // into the text.
    QString sql = QStringLiteral("select first (?) b.id, b.code, b.code_ex, b.barcode, b.desc_short, b.class, b.brand, "
                                 "b.category, b.group1, b.group2, b.price_cost, b.price_avg, b.inv_min, b.inv_max, "
                                 "b.inv_qty, b.f_virtual, b.f_is_kit, b.id_unit from %1 b where b.id > 0 and b.id > ?")
                      .arg(filter.allProducts ? QStringLiteral("PRODUCTS_BE_ALL") : QStringLiteral("PRODUCTS_BE"));
    QVariantList values{pageSize, afterId};
    // Tag 5 lists products that aren't virtual, plus kits, and is the only tag for which the
    // provider filter counts. Any tag other than 5 or 10 adds no condition.
    if (filter.tag == 5) {
        sql += QStringLiteral(" and (b.F_VIRTUAL = 0 or b.F_IS_KIT = 1)");
        if (filter.byProvider) {
            sql += QStringLiteral(" and (b.id_prov = ?)");
            values << filter.providerId;
        }
    } else if (filter.tag == 10) {
        // Kits pass whatever their own quantity says; other products need stock above zero and
        // must not be virtual.
        sql += QStringLiteral(" and ((b.INV_QTY > 0 and b.F_VIRTUAL = 0) or (b.F_IS_KIT = 1))");
    }
    appendSearch(sql, values,
                 {"upper(trim(b.code))", "upper(trim(b.code_ex))", "upper(trim(b.barcode))",
                  "upper(trim(b.desc_short))"},
                 filter.text);
    sql += QStringLiteral(" order by b.id");

    QSqlQuery q = run(db, sql, values);
    const NamedColumns c(q);
    std::vector<StockProductRow> rows;
    while (q.next()) {
        StockProductRow r;
        r.id = c.integer("id");
        r.code = c.text("code");
        r.codeEx = c.text("code_ex");
        r.barcode = c.text("barcode");
        r.desc = c.text("desc_short");
        r.clase = c.text("class");
        r.marca = c.text("brand");
        r.categoria = c.text("category");
        r.grupo1 = c.text("group1");
        r.grupo2 = c.text("group2");
        r.priceCost = c.money("price_cost");
        r.priceAvg = c.money("price_avg");
        r.invMin = c.number("inv_min");
        r.invMax = c.number("inv_max");
        r.invQty = c.number("inv_qty");
        r.fVirtual = c.integer("f_virtual");
        r.fKit = c.integer("f_is_kit");
        r.idUnit = c.integer("id_unit");
        rows.push_back(std::move(r));
    }
    return rows;
}

// A zero average counts as not known and gives the cost alone: 10 and 0 give 10, while 10 and 12
// give 11.
Currency averageCost(Currency cost, Currency avg)
{
    if (avg.isZero())
        return cost;
    return (cost + avg) / Currency::fromUnits(2);
}

std::vector<UnitRow> unitList(const QSqlDatabase &db)
{
    QSqlQuery q = run(db, QStringLiteral("select id, name, factor from cat_units order by id"));
    std::vector<UnitRow> rows;
    // Columns are read by position, so the select list must keep the order id, name, factor. A
    // null factor reads as 0.
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDouble()});
    return rows;
}

} // namespace qv::sales
