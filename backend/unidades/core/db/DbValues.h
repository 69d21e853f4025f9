#pragma once
// What the database drivers hand back, made plain: text blobs arrive as UTF-8
// bytes and become QString; everything else passes through. Money columns are
// read with Currency::fromVariant, which turns the driver's double back into
// four exact decimals.

#include "core/money/Currency.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qv {

QString dbText(const QVariant &raw);

inline QString text(const QSqlQuery &q, const QString &column) { return dbText(q.value(column)); }
inline int integer(const QSqlQuery &q, const QString &column) { return q.value(column).toInt(); }
inline Currency money(const QSqlQuery &q, const QString &column) { return Currency::fromVariant(q.value(column)); }

} // namespace qv
