#pragma once
// The small cloud calls of the main thread: the branch key check, sales served
// from another branch's stock, status notices, and the backup upload; with the
// few data-module services only these calls and their callers use.

#include "cloud/sync/SyncContext.h"

#include <QString>

class TdmData;

namespace qv::cloud {

// Operation 12: true when the service accepts the key. A blank key is false without
// a request; a transport failure says so in an information box and is false.
bool validate_claveSucursal(TdmData &dm, const QString &key);

// Stages the cart's lines of other branches (local `parts` with id_sucursal > 0)
// after the note `folio` was saved: per branch one master row with its lines, in
// one script per branch. False when a script failed.
// Operation 11: whether the company has the invoice cancellation service. The
// company's RFC and key password must be on file first (each missing one is said
// and is false; the password itself is never sent). True on "SAVE"; any other
// reply, a blank branch key or a transport failure says the service is missing.
bool validate_cancel(TdmData &dm);

bool insert_tmpventaremota(TdmData &dm, const QString &clientName, int folio);
// Cart lines of other branches.
int count_ventasremota(TdmData &dm);
// Sends every staged sale (operation 3) with the lines of its folio and branch, and
// deletes that folio and branch's rows once the service saved them. False always,
// as its callers expect; failures leave the rows for the next try.
bool send_ventaremota(const SyncContext &ctx);
bool send_ventaremota(TdmData &dm);

// Operation 16 / 24; the key is sent unchecked. True on "SAVE".
bool updateestatusonline(TdmData &dm, int outputId, int branchId);
bool updateestatusonlineNotif(TdmData &dm, int recordId, int status, const QString &title);

// Id of the currency whose trimmed upper-case description equals the argument's; 0 when none.
int id_moneda(TdmData &dm, const QString &description);
// MIN_SINCRONIZAR of the logged company (TdmData::FIDCompany); 0 when no row.
int refresh_minutossincronizar(TdmData &dm);

} // namespace qv::cloud
