/*
 * Reads products and prices for a lookup list and saves quick changes to cost, prices and stock.
 * lookupPage turns the statement from lookupSql into one page of rows. For a change, readQuickEdit
 * takes a snapshot that the caller hands back to saveQuickEdit with the new values; quickEditCheck
 * turns it into the values the save relies on, and executeChecked receives them together with the
 * update script.
 */
#include "products/lookup/PriceLookup.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::products {

// Blank text lists all active products; otherwise the text may appear anywhere in five fields.
// lookupPage reads the columns by position and cuts off the leading "select", so both the column
// order and that first word must stay.
SqlStatement lookupSql(const QString &text)
{
    QString sql = QStringLiteral("select p.id,p.code,p.barcode,p.desc_short,p.desc_long,p.price_cost,p.f_virtual,"
                                 "p.f_is_kit,p.inv_qty,ct.name Categoria,cb.name Proveedor from PRODUCTS p "
                                 "left join cat_provs cb on cb.id = p.id_prov left join CAT_CATS ct on ct.id = p.id_cat "
                                 "where p.b_activate = 1");
    QVariantList values;
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ((upper(trim(p.desc_short)) like upper(trim(?))) or (upper(trim(p.code)) like "
                              "upper(trim(?))) or (upper(trim(p.CODE_EX)) like upper(trim(?))) or "
                              "(upper(trim(p.BARCODE)) like upper(trim(?))) or (upper(p.desc_long) like upper(trim(?))))");
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        // One value for each of the five marks above: "cola" is bound five times as "%cola%". A
        // field added to the condition needs one more.
        for (int i = 0; i < 5; ++i)
            values << pattern;
    }
    return {sql + QStringLiteral(" order by p.desc_short"), values};
}

// skip is a number of rows, not of pages: with 50 rows a page, the third page has skip 100.
std::vector<PriceLookupRow> lookupPage(const QSqlDatabase &main, const QString &text, int skip, int count)
{
    const SqlStatement st = lookupSql(text);
    // Marks are filled by position, and first and skip stand ahead of the search marks, so their
    // values must come first.
    QVariantList values{count, skip};
    values += st.values;
    // mid(6) drops the six letters of "select", giving "select first ? skip ? p.id,...".
    QSqlQuery q = run(main, QStringLiteral("select first ? skip ?") + st.sql.mid(6), values);
    std::vector<PriceLookupRow> rows;
    rows.reserve(size_t(count));
    // Only the first line of the long description is kept: "Rojo\nGrande" gives "Rojo". The
    // supplier (column 10) goes in before the category (column 9).
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
                        dbText(q.value(4)).section(QLatin1Char('\n'), 0, 0), dbText(q.value(10)), dbText(q.value(9)),
                        q.value(7).toInt() == 1});
    return rows;
}

SqlStatement lookupProductSql(int product)
{
    return {QStringLiteral("select p.inv_qty,p.price_cost,p.f_virtual,p.f_is_kit from products p where p.id = ?"),
            {product}};
}

// precio_final is the price as stored when the configuration says tax is included; otherwise the
// tax is added: 100 at 16 percent gives 116.00. A product without a tax row counts as 0 percent,
// and the cast keeps 16/100 from becoming 0 in integer division.
SqlStatement lookupPricesSql(int product)
{
    return {QStringLiteral("select p.id_product,p.id_pdef,p.price_name,p.percent porcentaje,p.price,p.is_main,"
                           "p.is_wholesale,p.id_cat,iif((select first 1 c.tax_included from config c) = 1,"
                           "round(coalesce(p.price,0),2),round(p.price + (p.price * (cast(coalesce(t.perc,0) as "
                           "float)/100)),2)) precio_final from PRODUCTS_PRICES p left join products pr on pr.id = "
                           "p.id_product left join cat_taxes t on t.id = pr.id_tax where p.id_product = ? "
                           "order by p.id_pdef"),
            {product}};
}

// The right alone is not enough: services and kits refuse a typed stock for everyone.
bool stockEditable(bool mayEditQuantities, bool service, bool kit) { return mayEditQuantities && !service && !kit; }

// Keeps the raw database values beside the converted ones, for quickEditCheck to state later. For
// an unknown product found stays false and product stays empty.
QuickEditRead readQuickEdit(const QSqlDatabase &main, int product)
{
    QuickEditRead read;
    QSqlQuery q = run(main,
                      QStringLiteral("select p.inv_qty,p.price_cost,p.f_virtual,p.f_is_kit,p.b_price_venta_fijo,"
                                     "p.f_custom_prices from products p where p.id = ?"),
                      {product});
    if (q.next()) {
        read.found = true;
        read.stock = q.value(0).toDouble();
        read.cost = Currency::fromVariant(q.value(1));
        read.service = q.value(2).toInt() == 1;
        read.kit = q.value(3).toInt() == 1;
        const QSqlRecord r = q.record();
        // Names are put in lower case because quickEditCheck looks them up that way, whatever case
        // the driver reports.
        for (int i = 0; i < r.count(); ++i)
            read.product.emplace_back(r.fieldName(i).toLower(), q.value(i));
    }
    QSqlQuery p = run(main,
                      QStringLiteral("select p.id,p.id_pdef,p.price_name,p.price from products_prices p "
                                     "where p.id_product = ? order by p.id_pdef, p.id"),
                      {product});
    while (p.next())
        read.prices.push_back({p.value(0).toInt(), p.value(1).toInt(), dbText(p.value(2)),
                               Currency::fromVariant(p.value(3)), p.value(3)});
    return read;
}

// A product that was not found has no values to state, so the check consists of the missing row
// alone.
ReadCheck quickEditCheck(const QuickEditRead &read, const QuickEdit &edit)
{
    ReadCheck check;
    if (!read.found)
        return check.rowMissing(QStringLiteral("products"), edit.product);
    // The stock is not stated: a typed one is a count and a kept one is not written.
    QStringList stated{QStringLiteral("price_cost"), QStringLiteral("b_price_venta_fijo"),
                       QStringLiteral("f_custom_prices")};
    // A typed stock also depends on the product being neither service nor kit, so those two flags
    // are stated as well.
    if (edit.stock)
        stated << QStringLiteral("f_virtual") << QStringLiteral("f_is_kit");
    ReadCheck::Columns columns;
    for (const auto &c : read.product)
        if (stated.contains(c.first))
            columns.push_back(c);
    check.row(QStringLiteral("products"), edit.product, columns);
    // Each price is stated by its own row id, with the raw stored value rather than the converted
    // one.
    for (const QuickEditRead::Price &p : read.prices)
        check.row(QStringLiteral("products_prices"), p.row,
                  {{QStringLiteral("id_product"), edit.product}, {QStringLiteral("id_pdef"), p.pdef},
                   {QStringLiteral("price"), p.stored}});
    return check;
}

// Collects the updates in a script and writes nothing until executeChecked gets it with the check.
// Without a typed stock inv_qty is left out, so the stored quantity is not overwritten by the one
// read earlier.
CheckedSave saveQuickEdit(TdmData &dm, const QuickEditRead &read, const QuickEdit &edit)
{
    SqlScript script;
    if (edit.stock)
        script.append({QStringLiteral("update PRODUCTS set inv_qty = ? where id = ?"), {*edit.stock, edit.product}});
    // A B_SENDONLINE of 1 becomes 2; other values, null included, stay as they are.
    script.append({QStringLiteral("update PRODUCTS set price_cost = ?, B_PRICE_VENTA_FIJO = 1, F_CUSTOM_PRICES = 1, "
                                  "B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) where id = ?"),
                   {edit.cost.toSql(), edit.product}});
    for (const QuickPrice &p : edit.prices)
        script.append({QStringLiteral("update PRODUCTS_PRICES set PRICE = ? where ID_PRODUCT = ? and ID_PDEF = ?"),
                       {p.price.toSql(), edit.product, p.pdef}});
    return executeChecked(dm, quickEditCheck(read, edit), script);
}

} // namespace qv::products
