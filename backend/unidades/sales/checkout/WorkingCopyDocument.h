#pragma once
// The sale's working copy (the terminal's parts, parts_parts and
// parts_impuestos) read as the lines of a document to write.

#include "sales/checkout/DocumentTransaction.h"

#include <QSqlDatabase>

namespace qv::checkout {

// Every line in seq order with its kit rows (by kind) and, with several taxes
// per product, its tax rows. A database error throws qv::DbError.
std::vector<DocumentLine> readWorkingCopy(const QSqlDatabase &local, bool multiTax);

} // namespace qv::checkout
