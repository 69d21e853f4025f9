#include "core/session/FolioLock.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <QVariantList>

namespace qv::folio {

namespace {

// Runs one update in a transaction of its own; the rows it changed, -1 on failure.
int update(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    if (!db.isOpen() || !db.transaction())
        return -1;
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    const int rows = ok ? q.numRowsAffected() : -1;
    q.finish();
    if (!ok || !db.commit()) {
        db.rollback();
        return -1;
    }
    return rows;
}

} // namespace

Attempt tryTake(QSqlDatabase db, int company, int user)
{
    const int rows = update(db,
                            QStringLiteral("update cat_company set b_bloquear = 1, ID_USERBLOQUEO = ? "
                                           "where id = ? and coalesce(b_bloquear, 0) = 0"),
                            {user, company});
    if (rows < 0)
        return Attempt::Failed;
    return rows == 1 ? Attempt::Won : Attempt::Held;
}

bool take(QSqlDatabase db, int company, int user, int pollMs, int maxWaitMs)
{
    QDeadlineTimer deadline(maxWaitMs);
    for (;;) {
        if (tryTake(db, company, user) == Attempt::Won)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMax(1, qMin<qint64>(pollMs, deadline.remainingTime())));
    }
}

bool waitFree(QSqlDatabase db, int company, int pollMs, int maxWaitMs)
{
    QDeadlineTimer deadline(maxWaitMs);
    for (;;) {
        const LockState st = state(db, company);
        if (st.readable && !st.locked)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMax(1, qMin<qint64>(pollMs, deadline.remainingTime())));
    }
}

bool release(QSqlDatabase db, int company, int user)
{
    return update(db,
                  QStringLiteral("update cat_company set b_bloquear = 0, ID_USERBLOQUEO = 0 "
                                 "where id = ? and b_bloquear = 1 and ID_USERBLOQUEO = ?"),
                  {company, user}) == 1;
}

bool forceRelease(QSqlDatabase db, int company)
{
    return update(db, QStringLiteral("update cat_company set b_bloquear = 0, ID_USERBLOQUEO = 0 where id = ?"),
                  {company}) >= 0;
}

LockState state(QSqlDatabase db, int company)
{
    // A read of its own so the answer is current, not a snapshot of an older transaction.
    LockState st;
    if (!db.isOpen() || !db.transaction())
        return st;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select coalesce(b_bloquear, 0), coalesce(ID_USERBLOQUEO, 0) from cat_company where id = ?"));
    q.addBindValue(company);
    if (q.exec()) {
        st.readable = true;
        if (q.next()) {
            st.locked = q.value(0).toInt() == 1;
            st.user = st.locked ? q.value(1).toInt() : 0;
        }
    }
    q.finish();
    db.commit();
    return st;
}

} // namespace qv::folio
