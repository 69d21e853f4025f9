/*
 * Runs one bound statement on the caller's connection and hands back the live query, from which
 * scalar takes a single value.
 */
#include "core/db/SqlValue.h"

#include <QSqlError>

namespace qv {

QSqlQuery runQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    // Set before the statement runs: rows are read once, front to back, and need no cache.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text().toStdString());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = runQuery(db, sql, values);
    if (!q.next())
        return {};
    return q.value(0);
}

} // namespace qv
