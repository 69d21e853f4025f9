#pragma once
// What the database drivers hand back, made plain: text blobs arrive as UTF-8
// bytes and become QString; everything else passes through. Money columns are
// read with Currency::fromVariant, which turns the driver's double back into
// four exact decimals.

#include "core/money/Currency.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qv {

QString dbText(const QVariant &raw);

inline QString text(const QSqlQuery &q, const QString &column) { return dbText(q.value(column)); }
inline int integer(const QSqlQuery &q, const QString &column) { return q.value(column).toInt(); }
inline Currency money(const QSqlQuery &q, const QString &column) { return Currency::fromVariant(q.value(column)); }

// A result's columns read by name in a loop. The Firebird driver builds the
// record anew for every value(name) and asks the system tables about each
// scaled column as it does, so a list of rows read by name rereads the
// catalogue for every field of every row. This reads the names once.
class NamedColumns {
public:
    explicit NamedColumns(const QSqlQuery &q);

    // An unknown name throws DbError: it is a fault of the caller's SQL.
    QVariant value(const char *column) const;
    QString text(const char *column) const { return dbText(value(column)); }
    int integer(const char *column) const { return value(column).toInt(); }
    double number(const char *column) const { return value(column).toDouble(); }
    Currency money(const char *column) const { return Currency::fromVariant(value(column)); }

private:
    const QSqlQuery &q_;
    QHash<QString, int> positions_;
};

} // namespace qv
