#pragma once
// The upload operations: each selects the rows still to be sent from one table,
// posts each row (with its detail rows) in the cloud's request form and marks it
// as sent when the service answers "SAVE".
//
// A mark is written only after "SAVE", in one script per row, and only where the
// row's mark still holds the value read before sending (`... and b_online = ?`):
// a record saved again meanwhile keeps its new mark and goes with the next run.
// A refused row, a transport failure or a failed marking script leaves the row
// pending. Transport failures go to the text log with the operation's text.
//
// Each returns the number of rows accepted; `onlyId` limits it to one record (the
// single-record variants run on the main thread right after a save).

#include "cloud/sync/SyncContext.h"

#include <optional>

namespace qv::cloud {

int sendmesasonline(const SyncContext &ctx);
int insertProductos(const SyncContext &ctx, std::optional<int> onlyId = {}, bool withLot = true);
// Clients, then client classes (the latter with no progress ticks).
int insertClientes(const SyncContext &ctx);
int insertfondocaja(const SyncContext &ctx, std::optional<int> onlyId = {});
int insertIngresos(const SyncContext &ctx, std::optional<int> onlyId = {});
int insertEgresos(const SyncContext &ctx);
int insertEntradas(const SyncContext &ctx);
int insertSalidas(const SyncContext &ctx);

// The single-record variants of TdmDatalocal: the record when it is still pending
// (a sale together with every sale marked changed).
bool insertProductos_online(TdmData &dm, int productId);
bool insertfondocaja(TdmData &dm, int movementId);
bool insertIngresos(TdmData &dm, int documentId);
// CAT_COMPANY.B_SEND_ONLINE_RUNTIME of row 1 is 1. Throws qv::DbError.
bool SendOnlineRunTime(TdmData &dm);

// Pending counters of Tdmdataremote; "today" is the terminal's date. Throw qv::DbError.
int count_clientessubir(const QSqlDatabase &main);
int count_productossubir(const QSqlDatabase &main);
int count_ingresossubir(const QSqlDatabase &main, const QDate &today = QDate::currentDate());
int count_egresossubir(const QSqlDatabase &main, const QDate &today = QDate::currentDate());
int count_entradassubir(const QSqlDatabase &main, const QDate &today = QDate::currentDate());
int count_salidassubir(const QSqlDatabase &main, const QDate &today = QDate::currentDate());
int count_ventasOnline(const QSqlDatabase &main);

} // namespace qv::cloud
