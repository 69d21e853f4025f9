/*
 * Admits only text matching the exponent-free pattern, then leaves rounding and the range check to
 * Currency::fromString.
 */
#include "core/money/PlainDecimal.h"

#include <QRegularExpression>

namespace qv {

std::optional<Currency> plainDecimal(QStringView text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QStringView t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return Currency::fromString(t);
}

} // namespace qv
