#pragma once
// Amounts written into messages and audit texts with the mask "$,.00": a dollar
// sign, thousands grouped with commas, two decimals rounded half away from zero
// (as that mask's formatter rounds), and no digit before the point when the
// whole part is zero ("$.50"). A negative amount starts with "-".

#include "core/money/Currency.h"

#include <QString>

namespace qv {

QString formatMaskMoney(Currency amount);

} // namespace qv
