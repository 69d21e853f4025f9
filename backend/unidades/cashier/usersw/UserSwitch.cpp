/*
 * Reads the employees who may take over a sale screen, copies the logged-user fields of TdmData
 * into a Session and back, and turns a password check into a message for the dialog. The Session
 * has to be taken before the first logIn, because restoreSession can put back no more than what
 * was copied then.
 */
#include "cashier/usersw/UserSwitch.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

namespace qv::usersw {

std::vector<Employee> switchEmployees(const QSqlDatabase &db)
{
    QSqlQuery q = run(db, QStringLiteral("select e.id, e.name, e.username, e.uprivs, e.photo from cat_employees e "
                                         "where e.b_change_user_close_ptv = 1 order by e.id"));
    std::vector<Employee> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), q.value(3).toInt(),
                       q.value(4).isNull() ? QByteArray() : q.value(4).toByteArray()});
    return out;
}

Session currentSession(const TdmData &dm)
{
    Session s;
    s.id = dm.GetLoggedUser();
    s.privileges = dm.GetCurrentPrivileges();
    s.shift = dm.FIDTurno;
    s.name = dm.FStrUser;
    s.pointOfSale = dm.FBPTV;
    return s;
}

void restoreSession(TdmData &dm, const Session &s)
{
    dm.SetLoginData(s.id, s.privileges);
    dm.FIDTurno = s.shift;
    dm.FStrUser = s.name;
    dm.FBPTV = s.pointOfSale;
}

QString logIn(TdmData &dm, bool anyEmployee, const QString &username, const QString &password)
{
    if (!anyEmployee)
        return QString::fromUtf8(SinUsuarios);
    // A password of blanks is refused here, but a real one goes on untrimmed.
    if (password.trimmed().isEmpty())
        return QString::fromUtf8(SinClave);
    bool ok = false;
    try {
        ok = dm.Validate_clave(password, username);
    } catch (const DbError &e) {
        // The error goes to the log and ok stays false, so a database failure gives the same
        // answer as a wrong password.
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    return ok ? QString() : QString::fromUtf8(NoEncontrado);
}

} // namespace qv::usersw
