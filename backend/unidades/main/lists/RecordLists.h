#pragma once
// The client, supplier, vehicle and user lists of the main window, said without
// widgets: the query each grid shows and the delete of each kind with the rules
// that block it. Each delete asks its confirmation, runs in one transaction and
// shows its success message only after the commit; a refused or failed delete
// says why and changes nothing.
//
// - A client the system needs (b_main 1) or that a document names is not deleted;
//   a published client (b_online 1 or 2) with the cloud module on is deleted in
//   the cloud first and stays when the service does not acknowledge.
// - A supplier goes with its price lists.
// - A vehicle that a document names stays.
// - The logged user and the last administrator (bit 0 of UPRIVS) stay: deleting
//   either would leave nobody able to manage the users.

#include <QString>

#include <functional>

class QSqlDatabase;
class TdmData;

namespace qv {
class MemoryTable;
}

namespace qv::mainwin {

// The grids' queries: clients (tblClients), suppliers (qryQProvs), vehicles
// (sqlVehiculos) and users (tblEmps). Refills `into`; false when it could not be read.
enum class RecordList { Clients, Suppliers, Vehicles, Users };
bool loadRecordList(TdmData &dm, RecordList list, qv::MemoryTable &into);

// The cloud as the client delete and edit see it.
struct ClientCloud {
    bool moduleOn = false;
    std::function<bool(int id)> deleteClient; // kind 2; true only when acknowledged
};
ClientCloud clientCloud(TdmData &dm);

// Each returns true when the record was deleted.
bool deleteClient(TdmData &dm, int clientId, const ClientCloud &cloud);
bool deleteSupplierRecord(TdmData &dm, int supplierId);
bool deleteVehicle(TdmData &dm, int vehicleId);
bool deleteUser(TdmData &dm, int userId);

// After an edit of a client that had been uploaded (b_send 1): the client is
// deleted in the cloud and marked to be uploaded again; false when the cloud did
// not acknowledge (the client keeps its upload state).
bool resendEditedClient(TdmData &dm, int clientId, const ClientCloud &cloud);

} // namespace qv::mainwin
