/*
 * Builds the text and bound values of the product list and runs nothing itself. productListSql
 * first chooses the stock and layaway expressions, puts them into the select, then appends the
 * conditions. Each condition adds its placeholder and its value in the same step, because binding
 * goes by position. The count from openLayawaysSql lets a caller decide whether to ask for the
 * layaway quantity.
 */
#include "core/modules/ProductListSql.h"

#include "core/modules/ProductStockSql.h"

#include <QStringList>
#include <utility>

namespace qv {

QString openLayawaysSql()
{
    return QStringLiteral("select count(*) from documents where id_class = 5 and id_status <> 5");
}

SqlStatement productListSql(bool active, int idProv, int idCat, const QString &desc, const QString &notes,
                            const QString &code, const QString &barcode, bool panel, bool netStock, bool layaways)
{
    // The expression is pasted in several places of the select, so it must contain no placeholder
    // of its own, or the positions of the bound values would shift.
    const QString stock = netStock ? qv::netStockSql() : QStringLiteral("p.inv_qty");
    // Units already delivered are no longer held: a line of 5 with 2 delivered adds 3. Statuses 2
    // and 5 add nothing.
    const QString apartados = layaways
        ? QStringLiteral("(select coalesce(sum(dp.qty - coalesce(dp.qty_entregado,0)),0) from documents_parts dp "
                         "join documents d on d.id = dp.id_doc where d.id_class = 5 and d.id_status not in (2,5) "
                         "and dp.id_prod = p.id)")
        : QStringLiteral("0");
    // minimo is 0 below the minimum, 1 exactly at it and 2 above it or for a virtual product: with
    // inv_min 10, stock 4 gives 0, 10 gives 1 and 12 gives 2. With inv_max 100, stock 120 gives an
    // exedente of 20, and stock 4 a Compra_sugerida of 96 unless the product is virtual.
    QString sql = QStringLiteral(
        "select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.desc_long, p.id_class, u.name unidad, "
        "b.name marca, c.name categoria, g1.name grupo1, g2.name grupo2, p.id_prov, pr.name proveedor, "
        "p.id_cat, p.id_brand, p.id_group1, p.id_group2, p.id_prom, '' promo, p.price_cost, p.price_avg, "
        "p.inv_min, p.inv_max, %1 existencia, p.f_virtual, p.f_is_kit, p.expiration, "
        "iif(%1 > p.inv_max, %1 - p.inv_max, 0) exedente, "
        "iif(p.f_virtual = 1, 2, iif(coalesce(%1,0) < coalesce(p.inv_min,0), 0, "
        "iif(coalesce(%1,0) = coalesce(p.inv_min,0), 1, 2))) minimo, "
        "%2 apartados, p.id_unit, p.id_moneda, t.name impuesto, p.clv_productosat ClaveSAT, "
        "p.b_online, p.b_sendonline, "
        "iif(p.inv_max > %1 and p.inv_max > 0 and coalesce(p.f_virtual,0) <> 1, p.inv_max - %1, 0) Compra_sugerida, "
        "iif(p.b_lote = 1, (select max(l.dt_caducidad) from products_lote l where l.id_producto = p.id), null) caducidad, "
        "current_date hoy, p.b_lote "
        "from products p "
        "left join cat_units u on u.id = p.id_unit "
        "left join cat_brands b on b.id = p.id_brand "
        "left join cat_cats c on c.id = p.id_cat "
        "left join cat_group1 g1 on g1.id = p.id_group1 "
        "left join cat_group2 g2 on g2.id = p.id_group2 "
        "left join cat_provs pr on pr.id = p.id_prov "
        "left join cat_taxes t on t.id = p.id_tax "
        "where p.b_activate = ?")
                      .arg(stock, apartados);
    // The active flag comes first because its placeholder stands before those appended below.
    QVariantList values{active ? 1 : 0};
    // Upper case here matches upper() in the SQL, so " tornillo " becomes "%TORNILLO%" and finds
    // any case.
    auto contains = [](const QString &text) { return QStringLiteral("%") + text.trimmed().toUpper() + QStringLiteral("%"); };
    if (panel) {
        // A blank text would match every product and turn the search into the whole list.
        QStringList any;
        const std::pair<const char *, const QString *> boxes[] = {
            {"upper(coalesce(p.desc_short,'')) like cast(? as varchar(8191))", &desc},
            {"upper(coalesce(p.barcode,'')) like cast(? as varchar(8191))", &barcode},
            {"upper(coalesce(p.code,'')) like cast(? as varchar(8191))", &code}};
        for (const auto &[test, text] : boxes) {
            if (text->trimmed().isEmpty())
                continue;
            any << QString::fromLatin1(test);
            values << contains(*text);
        }
        // The parentheses keep the or-ed tests under the b_activate condition. With all boxes
        // blank nothing is added, and the list holds every product in the chosen active state.
        if (!any.isEmpty())
            sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QStringLiteral(")");
    } else {
        // An id of 0 or less means no filter. The supplier, category and notes filters count only
        // in this branch.
        if (idProv > 0) {
            sql += QStringLiteral(" and p.id_prov = ?");
            values << idProv;
        }
        if (idCat > 0) {
            sql += QStringLiteral(" and p.id_cat = ?");
            values << idCat;
        }
        if (!desc.trimmed().isEmpty()) {
            sql += QStringLiteral(" and upper(p.desc_short) like cast(? as varchar(8191))");
            values << contains(desc);
        }
        if (!notes.trimmed().isEmpty()) {
            sql += QStringLiteral(" and upper(p.desc_long) like cast(? as varchar(8191))");
            values << contains(notes);
        }
        // Here code and barcode must match whole, apart from case and outer blanks, while the
        // search box accepts a part of them.
        if (!code.trimmed().isEmpty()) {
            sql += QStringLiteral(" and upper(trim(p.code)) = ?");
            values << code.trimmed().toUpper();
        }
        if (!barcode.trimmed().isEmpty()) {
            sql += QStringLiteral(" and upper(trim(p.barcode)) = ?");
            values << barcode.trimmed().toUpper();
        }
    }
    sql += QStringLiteral(" order by p.desc_short");
    return {sql, values};
}

} // namespace qv
