/*
 * Builds expressions for the stock held by parked records, to be placed inside a larger select.
 */
#include "core/modules/ProductStockSql.h"

namespace qv {

QString parkedQtySql(const QString &productColumn, bool skipKind4)
{
    if (skipKind4) {
        // A null tipo_oper counts as 0, so such records still hold stock.
        return QStringLiteral(
                   "((select coalesce(sum(ei.qty),0) from tbl_espera_items ei "
                   "join tbl_espera e on e.id = ei.id_espera "
                   "where ei.id_prod = %1 and coalesce(e.tipo_oper,0) <> 4) + "
                   "(select coalesce(sum(k.qty * ki.qty),0) from tbl_espera_items_kit k "
                   "join tbl_espera_items ki on ki.id_espera = k.id_espera and ki.seq = k.seq "
                   "join tbl_espera ek on ek.id = k.id_espera "
                   "where k.id_producto = %1 and coalesce(ek.tipo_oper,0) <> 4))")
            .arg(productColumn);
    }
    // A kit row of 2 on a line of 3 holds 6. The kind is not tested, so tbl_espera needs no join.
    return QStringLiteral(
               "((select coalesce(sum(ei.qty),0) from tbl_espera_items ei where ei.id_prod = %1) + "
               "(select coalesce(sum(k.qty * ki.qty),0) from tbl_espera_items_kit k "
               "join tbl_espera_items ki on ki.id_espera = k.id_espera and ki.seq = k.seq "
               "where k.id_producto = %1))")
        .arg(productColumn);
}

QString netStockSql()
{
    // The enclosing select must alias products as p.
    return QStringLiteral("(p.inv_qty - ") + parkedQtySql(QStringLiteral("p.id"), true) + QStringLiteral(")");
}

} // namespace qv
