#pragma once
// Rules of TfrmAddTmpPedidos, "Captura de pedidos": an order on hold built in
// the terminal's working copy (parts, parts_parts, parts_impuestos) and saved
// as a new parked record.
//
// - The product search binds its text: active products of categories not
//   barred from sale whose description, code, barcode, alternate code or long
//   description holds it, any case; an empty text lists them all.
// - Orders take lines beyond the stock on hand: nothing here checks stock.
// - A quantity change keeps the line's unit price and tax; with several taxes
//   per product its tax rows are rebuilt from net amount less discount, always
//   with the product's taxes (a sized line's size id names no taxes).
// - The save is one transaction: the header (key from INSERT ... RETURNING),
//   every line as kitchen round 1 stamped with the server's date and time, its
//   tax rows (ID_PARTS = order, ID_MASTER = seq), its kit rows and the advance
//   as a pending balance in favour (saldos, kind 2). A failure writes nothing
//   and leaves the working copy as it was.
//
// Money is four-decimal Currency; totals and weights are rounded to
// TdmData::FNO_DIGITS. Every value is bound.

#include "cashier/accounts/AccountCharge.h"
#include "core/money/Currency.h"
#include "sales/parking/ParkedRecords.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

namespace qv::orders {

struct OrderProduct
{
    int id = 0;
    QString code, barcode, desc, categoria, marca, grupo1, grupo2, unidad, proveedor, descLong;
    int idTax = 0;
    Currency precioVenta; // the main price
    double invQty = 0;
    bool isVirtual = false, weighted = false, lot = false;
};
// The product list of a search. Throws qv::DbError.
std::vector<OrderProduct> searchProducts(const QSqlDatabase &main, const QString &text);

// ---- Lines of the working copy (main data modules, main thread) ---------------------------

struct CaptureLine
{
    int id = 0, seq = 0, product = 0;
    double qty = 0;
    QString desc, obs;
    Currency precioReal, price, tax, total;
    bool weighed = false, expiry = false;
    int lot = 0;
};
// The working copy's lines by seq. Throws qv::DbError.
std::vector<CaptureLine> captureLines(const QSqlDatabase &local);

// Sets line `seq` to quantity `qty` with its notes; false when there is no such
// line, the quantity is not above 0, or the line could not be written.
bool setQuantity(int seq, double qty, const QString &obs, bool multiTax);
// The quantity buttons: one more or one less; a line never goes to 0 or below.
bool stepQuantity(int seq, int delta, bool multiTax);

// The lot chosen for a line with expiry.
bool setLineLot(int seq, int lotId, const QString &noLote, const QDate &expiry);

// ---- Saving ---------------------------------------------------------------------------------

struct OrderHeader
{
    int client = 0, user = 0;
    QString name, notes;
    int tipoOper = 0; // 0 "Temporal", 1 "Para Comedor"
    QDate promised;
    QTime promisedTime;
    bool advance = false;
    Currency advanceAmount;
    int advanceForm = -1;
    QDate today;
};
struct SavedOrder
{
    int id = 0; // 0 when nothing was written
    QString error;
};
// Writes the order in one transaction on `db` (which must have none open),
// its lines as kitchen round 1 at `roundAt`.
SavedOrder saveOrder(QSqlDatabase db, const OrderHeader &header, parking::WorkingCopy wc, const QDateTime &roundAt);

// The same on the main data modules: the working copy as read now, under the
// script lock, as kitchen round 1 at the server's time; then the audit row of
// the new order (code 4). On failure the error goes to the text log as well.
SavedOrder saveWorkingOrder(const OrderHeader &header);

// The client a capture window shows: `id`, or the main client for 0; id 0 and
// no name when there is none or it cannot be read (the reason in the text log).
accounts::ChargeClient captureClient(int id);

inline constexpr char NoGuardado[] = "El pedido no se pudo guardar; los productos siguen en la lista.";
inline constexpr char SinProductos[] = "No se tienen productos en la lista.";
inline constexpr char SinConceptosNota[] = "La nota no contiene conceptos.";
inline constexpr char SinConceptosDoc[] = "El documento no contiene conceptos.";
inline constexpr char SinPermiso[] = "No cuenta con el permiso.";
inline constexpr char PreguntaLote[] = "No se cuenta con un lote asociado o existente \r\n¿Desea asignar un lote?";

// Privilege bit 22: edit prices at sale.
inline constexpr int EditPricesMask = 0x400000;

} // namespace qv::orders
