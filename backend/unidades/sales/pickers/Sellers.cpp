/*
 * Reads the whole seller catalogue in one query, ordered by id, and turns each record into a plain
 * row with its commission as Currency.
 */
#include "sales/pickers/Sellers.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::sales {

std::vector<SellerRow> sellerList(const QSqlDatabase &db)
{
    QSqlQuery q = run(db, QStringLiteral("select id, nombre, amount_comision from cat_seller order by id"));
    std::vector<SellerRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), Currency::fromVariant(q.value(2))});
    return rows;
}

} // namespace qv::sales
