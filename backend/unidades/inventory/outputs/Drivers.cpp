/*
 * Reads the main database for two small answers: the driver rows in id order as id and name, and
 * whether the count of documents naming a vehicle is above zero.
 */
#include "inventory/outputs/Drivers.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::inventory {

std::vector<Driver> driverList(const QSqlDatabase &main)
{
    std::vector<Driver> rows;
    QSqlQuery q = run(main, QStringLiteral("select id, name from CAT_CHOFERES order by id"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return rows;
}

bool vehiculo_con_documentos(const QSqlDatabase &main, int vehicle)
{
    return scalarInt(main, QStringLiteral("select count(d.id) numero from documents d where d.id_vehiculo = ?"),
                     {vehicle}) > 0;
}

} // namespace qv::inventory
