#pragma once
// Goods of an entry that arrive after it was captured (TfrmEditorEntradapendiente)
// and the quantities pending per supplier of one product (TfrmSelectInPendientes).
//
// Receiving takes the lines marked "Seleccionar", each by its own DEPOT_IN_ITEMS
// row (an entry may hold two lines of one product), with 1 up to the line's
// pending quantity, and raises the product's stock by what was received, all in
// one transaction. A line whose pending quantity another till took first fails
// the whole reception. A variant's or lot's stock is not raised: the entry line
// keeps neither. No widget header.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::inventory {

inline constexpr char NothingToReceive[] = "No se encontró información para procesar.";
inline constexpr char NothingSelectedToReceive[] = "No se ha seleccionado ningún producto para dar entrada.";
inline constexpr char ReceiveFailed[] = "No se pudo dar entrada a los productos, intente de nuevo.";
inline constexpr char PendingBelowWanted[] =
    "La cantidad solicitada es menor a la que existe \n\rsolo se puede procesar la cantidad existente \n\r¿Está "
    "seguro de continuar?";

struct PendingHeader
{
    QString billNo;
    QDate date;
    QString supplier;
};
std::optional<PendingHeader> pendingHeader(const QSqlDatabase &main, int entry);

// One row of memInfo.
struct PendingLine
{
    int item = 0; // DEPOT_IN_ITEMS.ID
    int product = 0;
    int entry = 0;
    double pending = 0; // QTY_PENDIENTE_IN when listed
    double qty = 0;     // "Entrada": what arrives now
    QString desc;
    bool selected = false; // "Seleccionar"
};
// The lines not yet received or with a quantity still pending; "Entrada" starts at the pending quantity.
std::vector<PendingLine> pendingLines(const QSqlDatabase &main, int entry);

// "Entrada" is kept between 1 and the pending quantity; a pending fraction of a
// unit (weighed goods) is received whole, or it would stay pending for ever.
struct ReceivableBounds {
    double min = 0, max = 0;
};
ReceivableBounds receivableBounds(const PendingLine &line);
double receivableQty(const PendingLine &line, double typed);

struct ReceiveResult
{
    bool received = false;
    QString message; // the user's message when nothing was received
};
ReceiveResult receivePendingGoods(TdmData &dm, const std::vector<PendingLine> &lines);

// One row of TfrmSelectInPendientes: what a supplier still has to deliver of the product.
struct PendingSupply
{
    int supplier = 0;
    QString supplierName;
    int product = 0;
    QString desc;
    double qty = 0;
};
std::vector<PendingSupply> pendingBySupplier(const QSqlDatabase &main, int product);

} // namespace qv::inventory
