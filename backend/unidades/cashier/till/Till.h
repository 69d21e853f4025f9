#pragma once
// Rules of TfrmModuloCaja, "Módulo de caja": the cashier's sale screen over
// the terminal's working copy, and the exchange of its cart with the waiting
// orders (park as a new order, load an order by the list or by its ticket code).
//
// - A ticket code "ID#TOKEN" names an order only when TOKEN is the one stored
//   with that order (sales/parking/ParkedRecords.h). Anything else is a
//   product code; a quantity written after "*" is read with a point or a comma
//   and only when it is above 0.
// - A load takes the order's edit lock before anything is copied. A lock held
//   elsewhere is taken over only after the user said yes; otherwise the cart
//   is left as it was.
// - A load copies the order's lines, their tax rows and their kit rows; a line
//   whose seq is taken in the cart gets the next number from 100000 on, and
//   its tax and kit rows follow it.
// - A park is one transaction (orders::saveOrder): header with its key from
//   RETURNING, lines as kitchen round 1, tax rows, kit rows and the advance.
//   A failure writes nothing and the cart stays. After a park the order the
//   cart was loaded from is released and stays as it was.
//
// Runs on the main thread over the main data modules. Every value is bound.

#include "cashier/orders/OrderCapture.h"
#include "sales/workingcopy/KeptSale.h"
#include "core/money/Currency.h"
#include "core/money/TypedNumber.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace qv::till {

inline constexpr char SinCodigo[] = "No se ha capturado el código del producto";
inline constexpr char NoEncontrado[] = "No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.";
inline constexpr char SinExistencias[] = "El producto no tiene existencias suficientes.";
inline constexpr char SinConceptosNota[] = "La nota no contiene conceptos.";
inline constexpr char SinConceptosDoc[] = "El documento no contiene conceptos.";
inline constexpr char SinProductosPedido[] = "No se tienen productos en la lista.";
inline constexpr char PreguntaCancelar[] = "¿Está seguro de eliminar la lista de productos de la ventana activa?";
inline constexpr char PreguntaPedidos[] =
    "Se encontró datos en la lista de ventas para continuar es\n\rnecesario eliminar esos datos ¿Quiere continuar?";
inline constexpr char OtraTerminal[] = "Otra términal esta trabajando con el registro ¿desea editarlo?";
inline constexpr char UnMonitor[] = "Solo cuenta con un monitor activo";
inline constexpr char ConMesas[] =
    "Cobre, guarde o cancele la venta en curso antes de abrir las mesas: comparten la lista de productos.";
inline constexpr char VentaCancelada[] = "SE CANCELÓ LA VENTA ANTES DE FINALIZARLA. ";

// ---- The code field ------------------------------------------------------------------------

struct Capture {
    int order = 0;             // above 0: the text is that order's ticket code
    QString code;              // otherwise the product code to look up
    std::optional<double> qty; // a quantity written after "*" (setting on)
    QString qtyRefusal;        // why the text after "*" is no quantity the till takes
};
// What Enter in the code field asks for. `orderOf` answers the order an
// "ID#TOKEN" text names, 0 for none; `qtyInCode` is CONFIG.B_QTY_CODE_BAR.
Capture parseCapture(const QString &text, bool qtyInCode, const std::function<int(const QString &code)> &orderOf);
// The till's quantity: three decimals, above 0, nine whole digits; its box has the same range.
NumberBounds captureQuantityBounds();
// The quantity of "code*qty" read within captureQuantityBounds.
TypedNumber quantityText(const QString &text);

// ---- Waiting orders --------------------------------------------------------------------------

enum class OrderLock { Taken, Refused, Missing };
// Takes order `id`'s edit lock; held by another terminal, `askTakeOver`
// decides (unset: refused).
OrderLock takeOrderLock(int id, const std::function<bool()> &askTakeOver);
// Lets go of an order this terminal holds (nothing for 0).
void releaseOrder(int id);

struct LoadedOrder {
    bool found = false;
    int client = 0, mesa = 0, user = 0;
    int lines = 0; // lines copied into the cart
};
// cargar_informacion_pedido without the lock: the order's lines, tax rows and
// kit rows appended to the cart. A line that cannot be copied is skipped.
LoadedOrder loadOrder(int id);

struct ParkInput {
    orders::OrderHeader header; // the client, user and today are the screen's
    int copies = 1;             // of the account ticket
};
// The copies of the account ticket's template (REPORTS, number 1020): what the
// park dialog proposes. 1 when the template is missing or unreadable.
int parkTicketCopies();
// "PEDIDO F5" after its dialog: the cart written as a new order in one
// transaction (orders::saveWorkingOrder, with its audit row); then the release
// of `loadedOrder`, the account ticket in `copies` copies and the emptied cart.
// On failure only the error.
orders::SavedOrder parkCart(const ParkInput &in, int loadedOrder);

// "CANCELAR F7" after its questions: the audit row with the cart's lines and
// `clientName`, the emptied cart and the release of `loadedOrder`.
void cancelSale(int loadedOrder, const QString &clientName);

// After a charge: the order the cart came from removed (again) and, when that
// succeeded, the audit row of the charge with `detail`, the order's lines read
// before the charge.
void recordCharge(int loadedOrder, const QString &clientName, const QString &detail);

// ---- A sale left on the screen ---------------------------------------------------------------

using qv::sales::KeptSale;
using qv::sales::cartFingerprint;
using qv::sales::keepSale;
using qv::sales::takeKeptSale;

// ---- Screen ------------------------------------------------------------------------------------

// The lettering size of the right column, written where Size_font_cajero
// reads it (local config row 1). False after the local runner's message.
bool saveLetteringSize(int size);

// rezise_button: the right column's width and its eight button panels, top to bottom.
struct ColumnLayout {
    int width = 0;
    std::vector<QRect> panels;
};
ColumnLayout rightColumnLayout(int formWidth, int columnHeight);

// The display button's frame colour after a tick of the reminder (0xRRGGBB).
inline constexpr unsigned BlinkSteady = 0x0481BD, BlinkOn = 0xFF5151;
unsigned nextBlink(unsigned current, bool displayOpen);

} // namespace qv::till
