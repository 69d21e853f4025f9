#pragma once
// SQL of a price's time modifier: the first of today's rows of the product and
// price definition whose hours hold the time, by key.

#include <QString>

namespace qv {

// The modifier's statement or subquery: `product` and `priceDef` are what the
// row's id_p and id_pd are compared with ("?" or a column from code), `flag` is
// today's weekday column or an expression giving it, `time` the time of day.
// Today's flag is part of the condition, so another weekday's row covering the
// same time never hides today's.
QString priceModifierSql(const QString &product, const QString &priceDef, const QString &flag, const QString &time);

// Today's flag and the time of day as the server tells them (weekday 0 is Sunday).
QString serverWeekdayFlagSql();
QString serverTimeSql();

} // namespace qv
