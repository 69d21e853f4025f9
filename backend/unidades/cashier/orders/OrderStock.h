#pragma once
// Rules of the three dialogs that act on one line of an order on hold while it
// is prepared (TfrmasistenteInstalacion, the stock assistant;
// Tfrmajustarcompra, the purchase adjustment; TfrmAddSustitucionPedido, the
// substitution), and of the lines the board appends to an order.
//
// - A line's stock state (B_ESTATUS_EXISTENCIA): 0 unchecked, 1 complete,
//   2 to buy (QTY_COMPRA), 3 substitute.
// - Cutting a line to n re-prices it with one function (repriceScript): the
//   price edit of an account line at quantity n from the stored unit price
//   and tax, the line's tax rows rebuilt for the new amounts. The assistant
//   offers the cut only while the stock lies above 0 and below the ordered
//   quantity, so a line never grows and no uncovered quantity is negative.
// - Lines appended to an order (a substitute, the board's "Agregar") take the
//   order's next seq and next kitchen round under the order's edit lock, the
//   server's date and time, their tax and kit rows; a substitution writes the
//   new line and cuts the replaced one in the same transaction.
// Every value is bound.

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class TdmData;

namespace qv::orders {

// The server's date and time; the terminal's when the server cannot be read.
QDateTime serverNow(const QSqlDatabase &main);

enum StockState { SinVerificar = 0, Completo = 1, Compra = 2, Sustituto = 3 };
QString stockStateText(int state);

// ---- Stock assistant ------------------------------------------------------------------------

enum class StockNotice { Virtual = 0, Enough = 1, Short = 2 };
struct StockCheck
{
    StockNotice notice = StockNotice::Short;
    QString text;
    int colour = 0; // the notice's colour value
    double toBuy = 0;
    bool cutOffered = false; // "Ajustar pedido solo con lo encontrado en inventario"
};
StockCheck stockCheck(bool isVirtual, double stock, double ordered);

struct OrderLine
{
    int idEspera = 0, seq = 0, product = 0;
    QString desc;
    double qty = 0, qtyCompra = 0, qtySustituido = 0;
    QString descSustituido;
    Currency price, tax;
    double percDesc = 0, pesoIndividual = 0;
    int stockState = 0, kitchenState = 0;
};
// The line, nothing when it is gone. Throws qv::DbError.
std::optional<OrderLine> orderLine(const QSqlDatabase &main, int idEspera, int seq);
struct ProductStock
{
    bool isVirtual = false;
    double stock = 0;
};
ProductStock productStock(const QSqlDatabase &main, int product);

// ---- Re-pricing -------------------------------------------------------------------------------

// The statements that cut `line` to quantity n as complete (state 1) with
// `uncovered` not covered: the line's amounts re-priced and its tax rows
// rebuilt. `taxIncluded`: sale prices hold their taxes; `multiTax`: several
// taxes per product. Uses the main data modules (taxes, rounding digit).
SqlScript repriceScript(const OrderLine &line, double n, double uncovered, bool taxIncluded, bool multiTax);

// ---- Actions (scripts on the main data module) ------------------------------------------------

bool markComplete(TdmData &dm, int idEspera, int seq);
bool markToBuy(TdmData &dm, int idEspera, int seq, double qty);
// The line's stock state set to complete, the order's state left alone.
bool completeLine(TdmData &dm, int idEspera, int seq);

// The purchase adjustment's buttons by the bought quantity c against the quantity to buy k.
struct AdjustButtons
{
    bool ajustar = false, ajustarComprar = false, completo = false;
};
AdjustButtons adjustButtons(double bought, double toBuy);

// ---- Appending lines --------------------------------------------------------------------------

// The working copy appended to the order as its next lines and kitchen
// round (parking::appendRound), each line carrying `substitutedDesc`,
// `substitutedQty` and stock state `stockState`, then `extra` in the same
// transaction.
parking::Round appendLines(QSqlDatabase db, int idEspera, parking::WorkingCopy wc, const QDateTime &when,
                           const QString &substitutedDesc, double substitutedQty, int stockState,
                           const SqlScript &extra = {});

inline constexpr char SinExistencias[] = "El producto no tiene existencias para completar el pedido.";
inline constexpr char CantidadCero[] = "La cantidad no puede ser menor o igual a cero.";
inline constexpr char SustitucionOk[] = "La sustitución se realizó de forma correcta.";
inline constexpr char SustitucionMal[] = "La sustitución no se realizó de forma correcta.";

} // namespace qv::orders
