/*
 * Holds the SQL behind the product list's small windows. Reads run at once on the connection
 * passed in, while the delete and activation functions only build a script that the caller has to
 * execute.
 */
#include "products/list/ListTools.h"

#include "core/db/DbValues.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"

namespace qv::products {

// Left joins keep products that lack a brand, category, group or supplier. With a minimum of 5, a
// stock of 4 or -1 is listed and 5 is not; a minimum of 0 keeps the product out even at stock 0.
bool loadOutOfStock(const QSqlDatabase &main, qv::MemoryTable &into)
{
    try {
        QSqlQuery q = qv::run(main, QStringLiteral(
            "select p.id, cp.name provider, p.code, p.code_ex, p.barcode, p.desc_short, b.name brand, cc.name category, "
            "cg1.name group1, cg2.name group2, p.inv_min, p.inv_max, p.inv_qty, p.f_virtual, p.f_is_kit "
            "from products p left join cat_cats cc on cc.id = p.id_cat left join cat_brands b on b.id = p.id_brand "
            "left join cat_group1 cg1 on cg1.id = p.id_group1 left join cat_group2 cg2 on cg2.id = p.id_group2 "
            "left join cat_provs cp on cp.id = p.id_prov "
            "where p.f_virtual = 0 and (p.inv_qty < p.inv_min or p.inv_qty <= 0) and p.b_activate = 1 "
            "and p.inv_min > 0 order by p.desc_short"));
        into.copyFrom(q);
        return true;
    } catch (const qv::DbError &) {
        // A failed query empties the table, so rows from an earlier load are not mistaken for the
        // current answer.
        into.clear();
        return false;
    }
}

// The checks run in order and the first refusal is returned. The SAT key is looked up only when
// its box is checked, and both sides are trimmed, so padding in the column or in the typed text
// does not matter.
QString editFullRefusal(const QSqlDatabase &main, bool anyChecked, bool satChecked, const QString &satKey)
{
    if (!anyChecked)
        return QStringLiteral("No ha seleccionado una opción de modificación.");
    if (satChecked
        && qv::scalarInt(main, QStringLiteral("select count(id) from sat_cat_clvprod where trim(str_clave) = trim(?)"),
                         {satKey})
               == 0)
        return QStringLiteral("No se encontró la clave SAT ") + satKey + QStringLiteral(".");
    return {};
}

std::vector<std::pair<int, QString>> lookUpRows(const QSqlDatabase &main, LookUp list)
{
    // Indexed by the LookUp value, so the names must stay in the order of the enum: LookUp::Brands
    // is 2 and gives cat_brands. A new list needs its table at the same position.
    static const char *const tables[] = {"cat_provs", "cat_cats", "cat_brands", "cat_group1",
                                         "cat_group2", "cat_units", "cat_taxes", "cat_stmoneda"};
    std::vector<std::pair<int, QString>> rows;
    const QString name = list == LookUp::Currencies ? QStringLiteral("desc_") : QStringLiteral("name");
    // Table and column names can't be bound as values; both come from the fixed names above. The 2
    // in the order clause is the second selected column, the name.
    QSqlQuery q = qv::run(main, QStringLiteral("select id, %1 from %2 order by 2").arg(name, QLatin1String(tables[int(list)])));
    while (q.next())
        rows.emplace_back(q.value(0).toInt(), qv::dbText(q.value(1)));
    return rows;
}

qv::SqlScript deleteProductScript(int productId)
{
    qv::SqlScript script;
    // The rows that refer to the product are deleted before the product itself, which must remain
    // last. All six statements bind the same id.
    for (const char *sql : {"delete from PRODUCT_IDS_RELATION where ID_P_M = ?",
                            "delete from PRODUCTS_PRICES_MODS where ID_P = ?",
                            "delete from PRODUCTS_TALLASCOLORES where ID_PRODUCTO = ?",
                            "delete from products_prices where ID_PRODUCT = ?",
                            "delete from products_kits where ID_PRODMAIN = ?", "delete from products where id = ?"})
        script.append({QLatin1String(sql), {productId}});
    return script;
}

// Adds one update per id, in list order; an empty list gives an empty script.
qv::SqlScript activationScript(const QList<int> &productIds, int value)
{
    qv::SqlScript script;
    for (int id : productIds)
        script.append({QStringLiteral("update products set b_activate = ? where id = ?"), {value, id}});
    return script;
}

} // namespace qv::products
