#include "products/lookup/PriceLookup.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::products {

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
        for (int i = 0; i < 5; ++i)
            values << pattern;
    }
    return {sql + QStringLiteral(" order by p.desc_short"), values};
}

std::vector<PriceLookupRow> lookupPage(const QSqlDatabase &main, const QString &text, int skip, int count)
{
    const SqlStatement st = lookupSql(text);
    QVariantList values{count, skip};
    values += st.values;
    QSqlQuery q = run(main, QStringLiteral("select first ? skip ?") + st.sql.mid(6), values);
    std::vector<PriceLookupRow> rows;
    rows.reserve(size_t(count));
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

bool stockEditable(bool mayEditQuantities, bool service, bool kit) { return mayEditQuantities && !service && !kit; }

bool saveQuickEdit(TdmData &dm, const QuickEdit &edit, QString *error)
{
    ScriptTransaction tx(dm);
    SqlScript script;
    if (edit.stock)
        script.append({QStringLiteral("update PRODUCTS set inv_qty = ? where id = ?"), {*edit.stock, edit.product}});
    script.append({QStringLiteral("update PRODUCTS set price_cost = ?, B_PRICE_VENTA_FIJO = 1, F_CUSTOM_PRICES = 1, "
                                  "B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) where id = ?"),
                   {edit.cost.toSql(), edit.product}});
    for (const QuickPrice &p : edit.prices)
        script.append({QStringLiteral("update PRODUCTS_PRICES set PRICE = ? where ID_PRODUCT = ? and ID_PDEF = ?"),
                       {p.price.toSql(), edit.product, p.pdef}});
    if (!tx.active() || !tx.exec(script) || !tx.commit()) {
        if (error)
            *error = tx.error();
        tx.rollback();
        return false;
    }
    return true;
}

} // namespace qv::products
