#pragma once
// The sale's working copy (the terminal's parts, parts_parts and
// parts_impuestos) read as the lines of a document to write.

#include "sales/checkout/DocumentTransaction.h"

#include <QSqlDatabase>

namespace qv::checkout {

// Every line in seq order with its kit rows (by kind) and, with several taxes
// per product, its tax rows. A database error throws qv::DbError.
std::vector<DocumentLine> readWorkingCopy(const QSqlDatabase &local, bool multiTax);

// The working copy's comparative total (qty x precio_comparativo) and the rate of
// its highest currency on `main` (1 when that currency is not active or has none).
struct WorkingCopyTotals {
    Currency totalComparativo;
    Currency cambio = Currency::fromUnits(1);
};
WorkingCopyTotals readWorkingCopyTotals(const QSqlDatabase &local, const QSqlDatabase &main);

} // namespace qv::checkout
