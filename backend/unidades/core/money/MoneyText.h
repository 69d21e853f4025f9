#pragma once
// Amounts written into messages and audit texts with the mask "$,.00": a dollar
// sign, thousands grouped with commas, two decimals rounded half away from zero
// (as that mask's formatter rounds), and a 0 before the point when the whole
// part is zero ("$0.50", never "$.50"). A negative amount starts with "-".

#include "core/money/Currency.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace qv {

QString formatMaskMoney(Currency amount);
// The money format of labels ("%m"): the same.
QString formatMoney(Currency amount);

// Reads an amount typed or shown in a box with the locale the box shows it in: that locale's
// group separators are dropped and its decimal separator is the point ("100,50" is 100.50 where
// the comma is the decimal separator). A single separator that cannot group thousands is the
// decimal mark ("100.50" is 100.50 also where the point groups). Every amount box reads its text
// through this. nullopt when the text is not an amount or is out of range.
std::optional<Currency> parseAmount(QStringView text, const QLocale &locale);

} // namespace qv
