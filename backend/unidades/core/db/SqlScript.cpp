#include "core/db/SqlScript.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

bool isCommitWork(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool isSafeIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]+$"));
    return re.match(name).hasMatch();
}

QVariant insertReturning(QSqlDatabase &db, const QString &insertSql, const QVariantList &values,
                         const QString &keyColumn)
{
    if (!isSafeIdentifier(keyColumn))
        throw DbError("invalid key column");
    QSqlQuery q(db);
    if (!q.prepare(insertSql + QStringLiteral(" RETURNING ") + keyColumn))
        throw DbError(q.lastError().text().toStdString());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    if (q.next())
        return q.value(0);
    // The Firebird driver hands a RETURNING row back as the statement's record.
    const QSqlRecord rec = q.record();
    if (rec.count() > 0 && !rec.value(0).isNull())
        return rec.value(0);
    throw DbError("the insert returned no key");
}

} // namespace qv
