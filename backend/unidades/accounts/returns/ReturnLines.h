#pragma once
// TfrmEditorReturn's working tables and their rules, without widgets.
//
// While the return editor is open its whole state lives in two tables of the
// terminal's file: `parts` holds the sale's lines (what stays sold) and
// `in_items` one row per returned sale line, keyed by the line's `seq`. Moving
// units between them keeps, per line, qty + qty_Return = qty_Real and
// total = (price + tax) x qty; a line whose active quantity reaches 0 is
// inactive (id_status 0). A returned row remembers whether its goods go back
// to stock (id_oper 1) from the moment it is created.
//
// Amounts are Currency (four decimals); the totals add the rows' stored
// totals, so a sale and its return always add up to the cent.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace qv::acct {

// The sale as the editor's header shows it (sqlDatas).
struct ReturnSale {
    int id = 0, idClient = 0, idStatus = 0, idClass = 0, docNo = 0;
    int idFactura = 0, bTimbrado = 0, bTipoXml = 0;
    QString uidFactura, cliente;
    Currency saldo, sub, tax, total, payment;
    QDate date;
    QTime time;
};
// Throws qv::DbError; nullopt when there is no such document.
std::optional<ReturnSale> returnSale(const QSqlDatabase &main, int id);

// A row of `parts`.
struct SaleLine {
    int seq = 0, idProd = 0;
    QString desc, code, codeEx, barcode, unid;
    double qty = 0, qtyReturn = 0, qtyReal = 0, qtySfavor = 0;
    Currency price, tax, total;
    int idStatus = 1, bProm = 0, isKit = 0, fVirtual = 0;
    int bTalla = 0, idTalla = 0, bCaducidad = 0;
    QDate dtCaducidad;
    QString noLote;
    int idLote = 0, tarifaRenta = 0;
};

// A row of `in_items`.
struct ReturnedRow {
    int id = 0, seq = 0, idProd = 0;
    double qty = 0;
    Currency price, tax, total;
    int idOper = 0; // 1: the goods go back to stock
    QString desc, code, codeEx, barcode, unidad;
    int bTalla = 0, idTalla = 0, bCaducidad = 0;
    QDate dtCaducidad;
    QString noLote;
    int idLote = 0, tarifaRenta = 0, isKit = 0;
};

// Both tables in `seq` order. Throw qv::DbError.
std::vector<SaleLine> saleLines(const QSqlDatabase &local);
std::vector<ReturnedRow> returnedRows(const QSqlDatabase &local);

// qty_devuelta: the returned quantity of line `seq`, 0 when none.
double qty_devuelta(const std::vector<ReturnedRow> &rows, int seq);
// existen_partidas: some sale line still has an active quantity.
bool existen_partidas(const std::vector<SaleLine> &lines);

// Why a line cannot be moved to the returned list; empty when it can.
QString moveRefusal(const SaleLine *line);
// The quantity dialog's refusal of n out of `limit`; empty when allowed.
QString quantityRefusal(double n, double limit);
// A virtual product that is not a kit never goes back to stock.
bool mayRestock(const SaleLine &line);

// n units of `line` to the returned list (cmdSelectClick, after the checks);
// a new returned row takes `toStock`, an existing one keeps its own mark.
void moveToReturn(QSqlDatabase local, const SaleLine &line, double n, bool toStock);
// cmdSelectallClick: every active, non-promotion line with units left goes
// whole. A new row of a kit goes back to stock; any other product that is not
// virtual is offered through `restore` (No drops that line from the return).
void moveAllToReturn(QSqlDatabase local, const std::function<bool(const SaleLine &)> &restore);
// n units of a returned row back to its sale line (cmdDeleteClick).
void moveBack(QSqlDatabase local, const ReturnedRow &row, double n);
// cmdDeleteallClick: every returned row back, then the list emptied.
void moveAllBack(QSqlDatabase local);
// limpiar_devueltos.
void clearReturned(QSqlDatabase local);

struct SaleTotals {
    Currency sub, tax, total;
};
// calcular_venta: the active lines with units left whose product still exists.
SaleTotals calcular_venta(const std::vector<SaleLine> &lines, const std::function<bool(int)> &productExists);
struct ReturnTotals {
    Currency total, price, tax; // FTReturn, FTReturnPrice, FTReturnTax
};
// calcular_devolucion: rental-tariff rows are returned at no value.
ReturnTotals calcular_devolucion(const std::vector<ReturnedRow> &rows);

// What the return settles, from the sale's balance S, its payment P and the
// returned total R: d given back, e still owed, f the new amount paid.
struct Settlement {
    Currency d, e, f;
};
Settlement settle(Currency saldo, Currency payment, Currency returned);

// Return kinds (SALDOS.ID_TIPO of the row written).
enum ReturnKind { NothingBack = -1, MoneyBack = 0, BalanceInFavour = 1 };

} // namespace qv::acct
