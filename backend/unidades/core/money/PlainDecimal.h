#pragma once
// Quantities and amounts read from files and replies of outside: a plain decimal
// ("12", "-3.50", ".5") that Currency holds. An exponent, "nan", "inf", grouping or
// any other text is not an amount there, whatever a double would make of it.

#include "core/money/Currency.h"

#include <QStringView>
#include <optional>

namespace qv {

// Surrounding blanks are ignored; nullopt when not such a decimal or out of range.
std::optional<Currency> plainDecimal(QStringView text);

} // namespace qv
