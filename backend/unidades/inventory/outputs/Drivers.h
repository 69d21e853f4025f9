#pragma once
// The drivers a delivery may leave with (TfrmselectChofer's list) and the
// vehicle-in-use check the main window asks before deleting a vehicle. No
// widget header.

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::inventory {

struct Driver {
    int id = 0;
    QString name;
};

// sqlchofer: every CAT_CHOFERES row in id order.
std::vector<Driver> driverList(const QSqlDatabase &main);

// vehiculo_con_documentos: any document, cancelled ones included, names the vehicle.
bool vehiculo_con_documentos(const QSqlDatabase &main, int vehicle);

} // namespace qv::inventory
