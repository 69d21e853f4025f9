/*
 * Builds the product administrator's list query, with its values in the order of the placeholders,
 * and decodes the privilege bits for its buttons. Nothing is run here.
 */
#include "products/list/ProductAdmin.h"

#include "core/modules/ProductStockSql.h"

namespace qv::products {

qv::SqlStatement productAdminQuery(bool active, const QString &text, bool netStock)
{
    // The stock expression is SQL text and goes in through %1, before the search condition is
    // added. It changes qty_real only: exedente still uses p.inv_qty, so a stock of 12 with a
    // maximum of 10 gives 2.
    const QString stock = netStock ? QStringLiteral("(p.inv_qty - %1)").arg(qv::parkedQtySql(QStringLiteral("p.id"), false))
                                   : QStringLiteral("p.inv_qty");
    QString sql = QStringLiteral(
        "select p.id, p.code, p.barcode, p.code_ex, p.desc_short, p.desc_long, %1 qty_real, cc.name clase, "
        "cb.name marca, ct.name categoria, cg1.name grupo1, cg2.name grupo2, u.name unidad, p.price_cost, p.f_virtual, "
        "p.f_is_weighted, p.f_is_kit, p.b_activate, iif(p.inv_qty > p.inv_max, p.inv_qty - p.inv_max, 0) exedente, "
        "tx.name iva, p.clv_productosat "
        "from PRODUCTS p left join CAT_CLASSES cc on cc.id = p.id_class left join CAT_BRANDS cb on cb.id = p.id_brand "
        "left join CAT_CATS ct on ct.id = p.id_cat left join CAT_GROUP1 cg1 on cg1.id = p.id_group1 "
        "left join CAT_GROUP2 cg2 on cg2.id = p.id_group2 left join CAT_UNITS u on u.id = p.id_unit "
        "left join cat_taxes tx on tx.id = p.id_tax where p.b_activate = ?")
                      .arg(stock);
    QVariantList values{active ? 1 : 0};
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (upper(trim(p.code)) like cast(? as varchar(8191)) or upper(trim(p.code_ex)) like cast(? as varchar(8191)) or "
                              "upper(trim(p.barcode)) like cast(? as varchar(8191)) or upper(trim(p.desc_short)) like cast(? as varchar(8191)))");
        // The text \"ab1\" becomes %AB1%, upper case like the columns it is compared with. It is
        // added four times, once for each placeholder above, after the active flag that fills the
        // first one.
        const QString pattern = QStringLiteral("%") + text.trimmed().toUpper() + QStringLiteral("%");
        values << pattern << pattern << pattern << pattern;
    }
    return {sql + QStringLiteral(" order by p.desc_short"), values};
}

AdminRights adminRights(int privileges)
{
    // Bit 0 grants every right; otherwise the button's own bit decides. 256 is bit 8 and gives
    // edit alone, 384 is bits 7 and 8 and gives add and edit, and 1 gives all three.
    const auto has = [privileges](int bit) { return (privileges & 1) != 0 || (privileges & (1 << bit)) != 0; };
    return {has(7), has(8), has(9)};
}

} // namespace qv::products
