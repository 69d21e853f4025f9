#include "core/db/Query.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace qv {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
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
    QSqlQuery q = run(db, sql, values);
    if (!q.next())
        return {};
    return q.value(0);
}

int scalarInt(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return scalar(db, sql, values).toInt();
}

QVariant insertReturning(const QSqlDatabase &db, const QString &insertSql, const QVariantList &values,
                         const QString &keyColumn)
{
    if (!isSafeIdentifier(keyColumn))
        throw DbError("invalid key column");
    QSqlQuery q = run(db, insertSql + QStringLiteral(" RETURNING ") + keyColumn, values);
    if (q.next())
        return q.value(0);
    // The Firebird driver hands a RETURNING row back as the statement's record.
    const QSqlRecord rec = q.record();
    if (rec.count() > 0 && !rec.value(0).isNull())
        return rec.value(0);
    throw DbError("the insert returned no key");
}

bool runScript(QSqlDatabase &db, const SqlScript &script, const ScriptOptions &options, QString *error)
{
    static const QRegularExpression update(QStringLiteral("^\\s*update\\s"), QRegularExpression::CaseInsensitiveOption);
    if (options.ownTransaction && !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    QString failure;
    for (const SqlStatement &st : script) {
        if (isCommitWork(st.sql)) {
            if (options.commitWorkCommits && (!db.commit() || !db.transaction())) {
                ok = false;
                failure = db.lastError().text();
            }
        } else {
            try {
                const QSqlQuery q = run(db, st.sql, st.values);
                if (options.updateMustChangeRow && update.match(st.sql).hasMatch() && q.numRowsAffected() == 0) {
                    ok = false;
                    failure = QStringLiteral("No se encontró el registro a actualizar.");
                }
            } catch (const DbError &e) {
                ok = false;
                failure = QString::fromUtf8(e.what());
            }
        }
        if (!ok)
            break;
    }
    if (ok && options.ownTransaction && !db.commit()) {
        ok = false;
        failure = db.lastError().text();
    }
    if (!ok) {
        if (options.ownTransaction)
            db.rollback();
        if (error)
            *error = failure;
    }
    return ok;
}

} // namespace qv
