#pragma once
// Amounts of the sale tests written as decimal text ("265.50").

#include "core/money/Currency.h"

namespace qvtest {

inline qv::Currency money(const char *text)
{
    return *qv::Currency::fromString(QString::fromLatin1(text));
}

} // namespace qvtest
