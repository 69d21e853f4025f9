#pragma once
// The entry history (TfrmInHist) and the output history (TfrmOutHist): the
// entries under their filters with each entry's lines, and every output.
//
// The filter's dates, supplier and state are bound values. The lines are read
// for the listed entries, between the first and the last id listed, as the
// window shows them under their entry. No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>
#include <vector>

class QSqlDatabase;

namespace qv::inventory {

inline constexpr char DatesRequired[] = "Las fechas son datos obligatorios.";
inline constexpr char SupplierRequired[] = "El proveedor es obligatorio.";
inline constexpr char NoEntries[] = "No hay entradas registradas en la base de datos.";
inline constexpr char NoOutputs[] = "No hay salidas registradas en la base de datos.";
inline constexpr char NoListRows[] = "No se encontró información en la lista.";

struct EntryFilter
{
    QDate from, to;            // both required, even with the date filter off
    bool byDate = false;       // "Seleccionar fecha"
    bool byCaptureDate = true; // "Tipo de fecha": "Captura" (true) or "Entrada"
    bool bySupplier = false;   // "Seleccionar proveedor"
    int supplier = 0;
    bool byState = false; // "Seleccionar estatus"
    int state = 0;        // 0 "Todos", 1 "Pagado", 2 "Pendiente"
};

enum class FilterField { None, StartDate, Supplier };
struct FilterCheck
{
    QString message;
    FilterField field = FilterField::None;
};
// "Filtrar registros" steps 1 and 2.
FilterCheck checkEntryFilter(const EntryFilter &filter);

struct EntryRow
{
    int id = 0;
    QString supplier, reason; // PROVEEDOR, TIPO
    int supplierId = 0;
    QString billNo;
    QDate movement, created;
    QString user;
    Currency total, paid, balance;
    QString state; // "NO APLICA", "PAGADO", "PENDIENTE"
    QString limit; // dd/mm/yyyy when pending, else "NO APLICA"
    QDate limitDate;
    int stateId = 0;
    bool pending = false; // a line still waits for its goods
};
std::vector<EntryRow> entryHistory(const QSqlDatabase &main, const EntryFilter &filter);

struct EntryLineRow
{
    int id = 0, entry = 0, product = 0;
    QString desc;
    double qty = 0;
    Currency price, priceOrig;
    double discount = 0;
    QString code, codeEx, barcode, claveSat;
    double stock = 0, before = 0, after = 0;
    bool pending = false;
    double pendingQty = 0;
};
// The lines of the entries with ids between first and last, by entry.
std::vector<EntryLineRow> entryHistoryLines(const QSqlDatabase &main, int first, int last);

struct OutputRow
{
    int id = 0;
    QString reason;
    QDate movement;
    double items = 0;
    QString notes, user;
    QDate created;
    int from = 0, to = 0;
    Currency totalPrice;
};
std::vector<OutputRow> outputHistory(const QSqlDatabase &main);

} // namespace qv::inventory
