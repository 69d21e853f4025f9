#pragma once
// A transaction of its own on another till's connection, with the calls of the
// main data module's ScriptTransaction, so one save is written once for both;
// and the test for an error that another till's write of the same rows caused.

#include "core/db/Query.h"
#include "core/db/EngineError.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

namespace qv::inventory {

// Another till changed the same rows first: the whole save may be tried again.
inline bool isUpdateConflict(const QString &error) { return engineFault(error) == EngineFault::Conflict; }

// The other till's transaction holds the rows until it ends: wait a little longer after each try.
inline void conflictPause(int attempt)
{
    QThread::msleep(unsigned(5 * attempt + QRandomGenerator::global()->bounded(10)));
}

// Rolled back unless committed.
class ConnectionTransaction
{
public:
    explicit ConnectionTransaction(QSqlDatabase db)
        : m_db(std::move(db))
    {
        m_active = m_db.transaction();
        if (!m_active)
            m_error = QStringLiteral("no se pudo iniciar la transacción");
    }
    ~ConnectionTransaction()
    {
        if (m_active)
            m_db.rollback();
    }
    ConnectionTransaction(const ConnectionTransaction &) = delete;
    ConnectionTransaction &operator=(const ConnectionTransaction &) = delete;
    bool active() const { return m_active; }
    QString error() const { return m_error; }
    bool exec(const SqlScript &script)
    {
        ScriptOptions options;
        options.ownTransaction = false;
        return runScript(m_db, script, options, &m_error);
    }
    QVariant insertReturning(const QString &sql, const QVariantList &values, const QString &key)
    {
        return qv::insertReturning(m_db, sql, values, key);
    }
    bool commit()
    {
        if (!m_db.commit()) {
            m_error = driverText(m_db.lastError());
            return false;
        }
        m_active = false;
        return true;
    }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

} // namespace qv::inventory
