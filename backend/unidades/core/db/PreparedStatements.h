#pragma once
// Statements prepared once on one connection and run again with new values, for
// a save that repeats the same few statements for every line of a document:
// each text goes to the server once instead of once per line. The checks and
// errors are run()'s (Query.h): values are bound, a text too long for its
// column is refused, a failure throws qv::DbError. Keep one no longer than the
// transaction it serves.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace qv {

class PreparedStatements {
public:
    explicit PreparedStatements(const QSqlDatabase &db) : m_db(db) {}
    // Binds and runs `sql`, prepared on its first use; the query stays valid until the next run of the same text.
    QSqlQuery &run(const QString &sql, const QVariantList &values = {});
    // An INSERT whose new key is returned (`sql` + " RETURNING keyColumn").
    QVariant insertReturning(const QString &sql, const QVariantList &values, const QString &keyColumn);

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
};

} // namespace qv
