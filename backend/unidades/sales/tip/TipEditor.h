#pragma once
// Rules of TfrmEditopropina, the tip of a sale: a percentage of the sale total
// or an amount typed by hand, and the tender it is paid in (the tender codes of
// the payment rows: 0 cash, 1 credit card, 2 debit card, 3 cheque, 4 vouchers,
// 5 transfer). A tip is not part of the sale's total.

#include "core/money/Currency.h"

#include <QString>
#include <QStringList>

namespace qv::tip {

// The tender list in the order of its codes.
const QStringList &tenderNames();

// total x (percent / 100), in floating point, rounded to currency.
Currency tipForPercent(Currency total, int percent);

// The percentage after "+" (up to 100) or "-" (down to 0).
int stepUp(int percent);
int stepDown(int percent);

// A tip is saved only when its amount is above 0 and its text is not blank.
bool tipCanBeSaved(Currency amount, const QString &text);

} // namespace qv::tip
