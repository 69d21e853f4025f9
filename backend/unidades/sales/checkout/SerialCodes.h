#pragma once
// Rules of TfrmSelectDrawerCodes, the serial numbers of a serialised line: the
// product's unused serials not already taken by another line of the working
// copy, and the check of the ticked ones against the units sold.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qv::checkout {

// Unused serials of the product in the main database, less every number the
// working copy's lines of that product already carry ("|"-separated). A
// database error throws qv::DbError.
QStringList availableSerials(const QSqlDatabase &main, const QSqlDatabase &local, int product);

// The error for `ticked` serials against `qty` units, empty when they match.
QString serialChoiceError(int qty, const QStringList &ticked);

} // namespace qv::checkout
