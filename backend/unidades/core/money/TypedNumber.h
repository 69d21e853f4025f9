#pragma once
// A number as a user types it into a box: an amount, a quantity, a price, a
// percentage or a discount. Every box reads its text here, so "200,50" means
// the same in each of them.
//
// - A point and a comma are read alike. A single one, or the last of two
//   different ones, is the decimal mark ("200,50", "200.50", "1,234.50",
//   "1.234,50"); the other kind groups thousands and must stand every three
//   digits ("1,234,567"). A separator anywhere else is refused, never
//   reinterpreted as a decimal.
// - Digits 0-9 only, with an optional leading sign and dollar sign ("-$5", as
//   the amount boxes show it); blanks around the number are dropped, any other
//   character refuses the text. Zeros after the last decimal digit are no
//   decimals ("1,000.500000" is 1000.5 in a box of four).
// - The bounds are the box's: a value outside them, or with more decimals than
//   the box holds, is refused with a message that names the limit. Nothing is
//   ever rounded or cut to fit.
//
// A refusal is the program's own sentence, ready to show as it stands. No
// widget header.

#include "core/money/Currency.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace qv {

struct NumberBounds {
    QString what = QStringLiteral("El valor"); // the value as the message names it: "La cantidad", "El importe"
    Currency minimum;
    Currency maximum = Currency::fromUnits(999'999'999'999) + Currency::fromRaw(9999);
    int decimals = 4;        // at most four: a Currency's
    bool emptyIsZero = true; // an empty box reads 0; otherwise it is refused
};

struct TypedNumber {
    std::optional<Currency> value;
    QString refusal; // empty when value is set
    bool ok() const { return value.has_value(); }
};

TypedNumber readTypedNumber(QStringView text, const NumberBounds &bounds);

// The bounds of the usual boxes. An amount or a price holds twelve whole digits
// (sums of many lines stay within the NUMERIC(18,4) columns); a quantity nine,
// where its DOUBLE column still keeps four decimals exact; a percentage or a
// discount is 0 to 100. None is negative.
NumberBounds amountBounds(const QString &what = QStringLiteral("El importe"));
NumberBounds quantityBounds(const QString &what = QStringLiteral("La cantidad"));
NumberBounds percentBounds(const QString &what = QStringLiteral("El porcentaje"));

// A limit as the messages show it: thousands grouped with commas, no trailing zeros.
QString limitText(Currency value);

// The message for text that is not a number: what a number looks like.
QString notANumberMessage();

} // namespace qv
