#pragma once
// Online orders: orders placed through the cloud service become waiting records
// (TBL_ESPERA with its lines, kit components and line taxes), priced from the
// local catalogue, and the download is confirmed to the service.
//
// - Every value from the service is bound: integers validated, the date parsed,
//   numbers as numbers. A new record's key comes from INSERT ... RETURNING.
// - Restaurant mode: an order naming an open account replaces that account's
//   lines, kit and tax rows in one transaction, and only once the service's
//   lines arrived, parsed and with at least one line of a known product.
// - When the lines cannot be written or the confirmation does not count, only
//   what the download wrote is undone: a record it created goes whole, an
//   account that was there gets back the lines, kit and tax rows it had before
//   (unless it was changed since; then it is left as it is and the fact logged).
//   The order stays offered by the service and comes again.

#include "cloud/sync/SyncContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qv::cloud {

// The worker's second step; false when the order list did not parse (the run ends).
bool loadinfopedidos(const SyncContext &ctx);

// Whether a waiting record with that online id exists and has lines; one that exists
// without lines is deleted (record, lines and kit rows in one script) and gives false.
bool existe_id_online_in_local(const SyncContext &ctx, int onlineId);
// doc_no of the first document made from the online order; 0 when none or id < 1.
int folio_nota(const QSqlDatabase &main, int onlineId);
// cat_pmtmtd.name of the payment method; empty when none.
QString nombre_formadepago(const QSqlDatabase &main, int id);

// One row of the list of online orders of a date range (service 6).
struct OnlineOrderRow {
    int id = 0;
    int folioNota = 0;
    QString fecha, hora, cliente, usuario, tipo, formaPago, estatus;
};
// The list for the dates; empty on a blank key, "null", an unreadable reply or a failure.
std::vector<OnlineOrderRow> onlineOrders(TdmData &dm, const QDate &from, const QDate &to);
// Offers the order again (service 7, valor 0); true when the service saved it.
bool reofferOrder(TdmData &dm, int onlineId);

// One line of an online order (service 8).
struct OnlineOrderLine {
    int seq = 0;
    QString code, description, notes;
    double qty = 0, unitario = 0, total = 0;
};
std::vector<OnlineOrderLine> onlineOrderLines(TdmData &dm, int onlineId);

} // namespace qv::cloud
