#pragma once
// Stock another branch sent through the cloud service (the entry editor's
// "Traspasos"): the transfers waiting for this branch (operation 14), a
// transfer's product lines (operation 15) read into the entry's staging lines,
// and products this branch lacks created on the way. The finish mark
// (operation 16) is sent by the entry save just before it commits, so a refused
// mark leaves no entry. Replies are "null" or one JSON array of objects read by
// member position; text values lose their double quotes. No widget header.

#include "core/money/Currency.h"
#include "inventory/outputs/OutputCloud.h"
#include "inventory/transfer/TransferXml.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TdmData;

namespace qv::inventory {

inline constexpr char CloudUnreachable[] = "No se pudo conectar al servidor de OrvalisTools";

struct WaitingTransfer {
    int id = 0, branch = 0, folio = 0;
    QString date, kind, notes, origin, destination;
};
// Operation 14. `failure` set on a transport failure.
CloudList<WaitingTransfer> waitingTransfers(TdmData &dm);

struct TransferLine {
    QString code, barcode, desc;
    double qty = 0;
    Currency cost; // unit cost with tax
    QString brand, category, group1, group2, unitKey, satKey;
    Currency publicPrice; // with tax
    int taxPercent = 0;
    QString taxKey;
    int hasLot = 0;
    QString expiryText;
    QDate expiry;
    QString lotNumber;
    int lotExpires = 0;
    Currency lotCost, lotSale;
};
// Operation 15 for a transfer of `branch`.
CloudList<TransferLine> transferLines(TdmData &dm, int transfer, int branch);

// buscar_producto_codigo: by trimmed code in any case, then by barcode; 0 when neither.
// A blank code or barcode matches nothing.
int buscar_producto_codigo(const QSqlDatabase &main, const QString &code, const QString &barcode);

// A product this branch lacks, with its "PRECIO PÚBLICO" row, in one
// transaction; its id, 0 when it could not be written.
int createTransferProduct(TdmData &dm, const TransferLine &line, bool costsIncludeTax, bool salePricesIncludeTax,
                          const std::function<void(const QString &)> &notify = {});

// The entry save's finish mark of a downloaded transfer (operation 16, true
// only when the service acknowledged it); empty when no transfer was downloaded.
std::function<bool()> transferFinishMark(TdmData &dm, int transfer, int branch);

struct TransferDownload {
    int added = 0;    // FcoutnRegTrans
    int missing = 0;  // FcountRegNotExist
    bool sizeCancelled = false;
};
// The lines into in_items; `notify` gets each missing product's message.
TransferDownload downloadTransferLines(TdmData &dm, const std::vector<TransferLine> &lines, const SizePicker &pickSize,
                                       const std::function<void(const QString &)> &notify);

} // namespace qv::inventory
