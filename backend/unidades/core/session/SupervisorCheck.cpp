#include "core/session/SupervisorCheck.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/secrets/PasswordHash.h"
#include "core/db/SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::session {

namespace {
bool holdsRight(const QSqlQuery &q, int tag)
{
    switch (tag) {
    case RightCancelar: return q.value(2).toInt() == 1;
    case RightAdministrador: return Config::CheckAccess(q.value(1).toInt(), 1);
    case RightDevolucion: return q.value(3).toInt() == 0;
    default: return false;
    }
}
} // namespace

bool confirmCancelPasses(const QSqlDatabase &db, const QString &password, int tag)
{
    if (tag != RightCancelar && tag != RightAdministrador && tag != RightDevolucion)
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select id, uprivs, b_cancelar, b_dev_confirmacion, passwrd "
                               "from cat_employees order by id")))
        throw DbError(q.lastError().text().toStdString());
    while (q.next()) {
        if (holdsRight(q, tag) && verifyPassword(password, dbText(q.value(4))))
            return true;
    }
    return false;
}

ConfirmResult confirmLoggedUser(int matchedEmployee, int loggedUser)
{
    if (matchedEmployee <= 0)
        return ConfirmResult::NotFound;
    return matchedEmployee == loggedUser ? ConfirmResult::LoggedUser : ConfirmResult::OtherUser;
}

} // namespace qv::session
