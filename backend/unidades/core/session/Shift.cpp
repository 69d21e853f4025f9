/*
 * Finds the user's open shift or inserts one, inside a transaction that begins by writing the
 * employee's row. A failed attempt is rolled back, and only a conflict leads to another try after
 * a short pause; other errors go straight back to the caller in the result.
 */
#include "core/session/Shift.h"

#include "core/db/EngineError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace qv::session {

namespace {

constexpr int Attempts = 50;

bool run(QSqlQuery &q, const QString &sql, int user, QString *error)
{
    q.finish();
    if (!q.prepare(sql)) {
        *error = driverText(q.lastError());
        return false;
    }
    q.addBindValue(user);
    if (!q.exec()) {
        *error = driverText(q.lastError());
        return false;
    }
    return true;
}

} // namespace

ShiftResult findOrOpenShift(QSqlDatabase db, int user)
{
    ShiftResult result;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // The pause varies with the attempt: attempt 1 waits 20 ms, attempt 4 waits 50, attempt 5
        // drops to 10 and the cycle repeats.
        if (attempt > 0)
            QThread::msleep(10 + 10 * (attempt % 5));
        if (!db.isOpen() || !db.transaction()) {
            result.error = driverText(db.lastError());
            return result;
        }
        QSqlQuery q(db);
        // Changes no value; the write alone takes the row lock.
        bool ok = run(q, QStringLiteral("update cat_employees set id = id where id = ?"), user, &result.error);
        // The lock is ours; committed shifts of other tills are visible from here on.
        ok = ok && run(q, QStringLiteral("select id from tbl_turno where id_user = ? and b_close = 0 order by id"),
                       user, &result.error);
        if (ok && q.next()) {
            result.id = q.value(0).toInt();
            result.existed = true;
        } else if (ok) {
            ok = run(q,
                     QStringLiteral("insert into TBL_TURNO(id_user,date_open,b_close) values(?,CURRENT_TIMESTAMP,0) "
                                    "returning ID"),
                     user, &result.error) &&
                 q.next();
            if (ok)
                result.id = q.value(0).toInt();
        }
        q.finish();
        // After a retry that succeeds, error still holds the earlier conflict's text, so callers
        // must judge by id.
        if (ok && db.commit())
            return result;
        if (ok)
            result.error = driverText(db.lastError());
        db.rollback();
        // The id may come from an insert that was just undone, so it must not reach the caller.
        result.id = 0;
        result.existed = false;
        // A till that opened the shift first makes this one conflict: try again.
        if (engineFault(result.error) != EngineFault::Conflict)
            return result;
    }
    return result;
}

} // namespace qv::session
