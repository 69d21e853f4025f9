#pragma once
// Rules behind the secondary data module (TdmdataPermisos): the till-date check,
// a user's printer for a print area, rental availability, the purchase state of a
// waiting order and the copy of its kit parts into the working copy. Each takes
// its connections and values and returns a result; the module's members read the
// session, call these, run the scripts and show the messages. No widget header.

#include "core/db/SqlScript.h"

#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>

namespace qv::permisos {

// Switches answer true only for a value of 1; a missing row or null reads as 0.
bool switchOn(const QVariant &value);

// Empty when both dates are the same; otherwise the three-line error the till shows.
QString dateMismatchMessage(const QDate &server, const QDate &local, const QLocale &locale = QLocale());

// The printer of a print area for a user: no_printer 0 is the area's print_name,
// 1 its print_name2; no row or any other value is empty.
QString customPrinter(const QSqlDatabase &main, int areaId, int userId);

// One rental product against the capacity of the date: INV_MAX less the rental
// quantities of every parked record of that date.
struct RentalCheck {
    bool available = true;
    double capacity = 0, booked = 0, requested = 0;
    QString message;          // shown when not available
    SqlStatement pendingStock; // the stock addition to store when not available
};
RentalCheck checkRental(const QSqlDatabase &main, int productId, const QDate &date, double qty,
                        const QString &description, int userId);

// Items of a waiting order by TBL_ESPERA_ITEMS.B_ESTATUS_EXISTENCIA: 0 not yet
// checked, 2 to buy.
struct PurchaseItems {
    int unchecked = 0, toBuy = 0;
};
PurchaseItems purchaseItems(const QSqlDatabase &main, int esperaId);
// ID_ESTATUS_VENTA = 3 (ready).
SqlScript purchaseReadyScript(int esperaId);
// Ready, finished, and every item's kitchen state 2.
SqlScript purchaseFinishedScript(int esperaId);
// ID_ESTATUS_VENTA = 2 (to buy).
SqlScript purchaseToBuyScript(int esperaId);

// The kit rows of a waiting order as parts_parts rows of the working copy, in seq
// order, ids following the highest there.
SqlScript kitPartsToLocalScript(const QSqlDatabase &main, const QSqlDatabase &local, int esperaId);

// The text of a JSON string value (quoted or not) with its escapes resolved,
// written to `path` as UTF-8. False when it is not a JSON string or cannot be written.
bool saveJsonStringToFile(const QString &jsonString, const QString &path);

} // namespace qv::permisos
