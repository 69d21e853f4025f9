#pragma once
// Another till on the same main database: a connection of its own that commits
// each statement as that till would, while the test's data modules keep what
// their windows read.

#include "TestDb.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace qvtest {

inline void otherTill(const QString &sql, const QVariantList &values = {})
{
    const QString name = QStringLiteral("qv_other_till");
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), name);
        if (!other.open()) {
            ADD_FAILURE() << "the other till cannot connect: " << qPrintable(other.lastError().text());
            return;
        }
        exec(other, sql, values);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The other till's attachment kept open, for a test that lets it take locks and
// hold them across several of its steps.
class OtherTillConnection {
public:
    OtherTillConnection() : m_db(QSqlDatabase::cloneDatabase(dmData->dbQXV2(), QStringLiteral("qv_other_till_kept")))
    {
        if (!m_db.open())
            ADD_FAILURE() << "the other till cannot connect: " << qPrintable(m_db.lastError().text());
    }
    ~OtherTillConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("qv_other_till_kept"));
    }
    OtherTillConnection(const OtherTillConnection &) = delete;
    OtherTillConnection &operator=(const OtherTillConnection &) = delete;
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
};

} // namespace qvtest
