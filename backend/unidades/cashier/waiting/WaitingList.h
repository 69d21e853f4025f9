#pragma once
// Rules of TfrmListaEspera, "Lista de espera": every parked record (open
// accounts, orders on hold, parked sales) of every user and kind, or with
// Tag 1000 only the finished ones; the name each is listed under; the ticket
// code scanned at the cashier; and the deletion of a record under its edit
// lock. Every value is bound.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace qv::waiting {

// The window's Tag: who opened it.
enum Caller { FromEditor = 0, Finished = 1000, FromCashier = 5000 };

struct Row {
    int id = 0, idCliente = 0, idUser = 0;
    QString name; // as listed
    QDate fecha, dateE;
    QString usuario, tipo;
    int estatus = 0; // lines not yet delivered
    bool pagado = false;
};
// The name, "(Subcuenta origin.number)" for a sub-account, and " (notes)"
// when the trimmed notes are not empty.
QString listedName(const QString &name, int noSubCuenta, int cuentaOrigen, const QString &notas);
// By id. Throws qv::DbError.
std::vector<Row> waitingRows(const QSqlDatabase &db, bool finishedOnly);
// The id of a scanned ticket code ("25#X" or "25"); nullopt when it is not a
// whole number.
std::optional<int> scannedId(const QString &code);

inline constexpr char NoEncontrado[] = "No encontrado.";

// "Cancelar" on the main data modules: under the record's edit lock, the
// lines' text, TdmData::delete_dataespera and the audit row (code 3). False
// when another terminal holds the record (after saying so) or nothing was deleted.
bool deleteWaiting(int id, const QString &listed);

} // namespace qv::waiting
