/*
 * Finds the employees a password admits and prepares hashes for those still stored in clear.
 * matchCredentials reads the candidate rows and marks the clear ones; its result goes with the
 * same password to upgradeScript. That function only builds statements, so nothing is stored until
 * the caller runs them.
 */
#include "core/session/Credentials.h"

#include "core/db/DbValues.h"
#include "core/secrets/PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::session {

QList<Credential> matchCredentials(const QSqlDatabase &db, const QString &password,
                                   const std::optional<QString> &userName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select id, coalesce(uprivs, 0), coalesce(b_cancelar, 0), coalesce(b_dev_confirmacion, 0), "
                             "passwrd from cat_employees ") +
              (userName ? QStringLiteral("where username = ? ") : QString()) + QStringLiteral("order by id"));
    // The placeholder exists only when a name was given, so the value is bound under the same
    // condition.
    if (userName)
        q.addBindValue(*userName);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    QList<Credential> found;
    while (q.next()) {
        const StoredPassword how = checkStoredPassword(password, dbText(q.value(4)));
        if (how == StoredPassword::NoMatch)
            continue;
        found.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                      how == StoredPassword::ClearText});
    }
    return found;
}

SqlScript upgradeScript(const QList<Credential> &matches, const QString &password)
{
    SqlScript script;
    for (const Credential &c : matches) {
        if (!c.clearText)
            continue;
        const QString hash = hashPassword(password);
        if (hash.isEmpty())
            return {};
        // Matching the old clear text as well means a password changed since the read is not
        // overwritten.
        script.append({QStringLiteral("update cat_employees set passwrd = ? where id = ? and passwrd = ?"),
                       {hash, c.id, password}});
    }
    return script;
}

} // namespace qv::session
