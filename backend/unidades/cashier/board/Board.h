#pragma once
// Rules of Tfrmcalendar, "Selector de fechas": the board on which orders on
// hold are followed by promised date (Tag 0), one order's lines checked
// against stock (Tag 100) or adjusted after a purchase (Tag 200).
//
// - An order is PENDIENTE while a line is below kitchen state 2. Changing a
//   kitchen state and, when no line below 2 remains, finishing the order
//   (B_FINALIZADO = 1) are one transaction; the board never clears the mark.
// - "Apply to all" changes only lines below kitchen state 3: a delivered line
//   can no longer change.
// - The group prints cover the lines still in kitchen state 0 of the orders
//   promised in the range: 1035 by date and product, 1036 by date, client and
//   product.
// Every value is bound.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"
#include "report_pipeline.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::board {

enum Mode { Calendar = 0, StockCheck = 100, PurchaseAdjustment = 200 };

// Promised dates of orders (kinds 0, 1 and 5). Throws qv::DbError.
std::vector<QDate> orderDates(const QSqlDatabase &main);

struct BoardOrder
{
    int id = 0;
    QString name;
    QDate date, dateE;
    QTime timeE;
    int pagado = 0, finalizado = 0, tipoOper = 0, idMesa = 0;
    QString estatus; // PENDIENTE or FINALIZADO
};
std::vector<BoardOrder> boardOrders(const QSqlDatabase &main, const QDate &from, const QDate &to);

struct BoardLine
{
    int seq = 0;
    QString estatus; // the kitchen state's text
    double qty = 0;
    QString desc, categoria;
    int kitchen = 0, stock = 0;
    QString existencia; // the stock state's text
    double qtyCompra = 0, qtySustituido = 0;
    int product = 0;
    Currency precioReal;
};
// The order's lines whose stock state lies between the two, by seq.
std::vector<BoardLine> boardLines(const QSqlDatabase &main, int idEspera, int stockFrom, int stockTo);

// The kitchen state of line `seq` (or of every line not delivered, with
// `all`), and the order finished when no line below 2 remains, in one
// transaction on `db`, while `read` (qv::accounts::kitchenAsShown) holds.
// Nothing changes unless saved.
CheckedSave setKitchenState(QSqlDatabase db, int idEspera, int seq, int state, bool all, const ReadCheck &read = {});
// Any line below kitchen state 2.
bool hasUnfinishedLines(const QSqlDatabase &main, int idEspera);
bool finishOrder(TdmData &dm, int idEspera);
// Every unchecked line marked complete.
bool markAllAvailable(TdmData &dm, int idEspera);
// The line with its kit rows and tax rows.
bool removeLine(TdmData &dm, int idEspera, int seq);

// The group prints' data: "PedidosGenerales" (DATE_E, DESC_SHORT, QTY) and
// "PedidosClientes" (ID, FOLIO_PAGO, PAGADO, DATE_E, CLIENTE, DESC_SHORT, QTY).
QvReport::Pipeline pedidosGenerales(const QSqlDatabase &main, const QDate &from, const QDate &to);
QvReport::Pipeline pedidosClientes(const QSqlDatabase &main, const QDate &from, const QDate &to);

inline constexpr char YaEntregado[] = "No se puede realizar la operación por que ya se tiene estatus de entregado.";
inline constexpr char SinVerificacion[] = "Para editar un producto se requiere estar sin verifición.";
inline constexpr char NoFinalizados[] = "Algunos productos no se han finalizado.";

} // namespace qv::board
