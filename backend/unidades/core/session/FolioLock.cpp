/*
 * Takes, watches and clears the lock in the company row, and builds the statement that advances a
 * document counter. take and waitFree share one polling loop, which repeats tryTake or state until
 * it succeeds or the time runs out. Lock changes made here go through update, which commits before
 * it returns, so other connections can see them. releaseStatement and counterAdvance only build
 * SQL and leave the transaction to their caller.
 */
#include "core/session/FolioLock.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QVariantList>

namespace qv::folio {

namespace {

// The holder's attachment is gone: the lock was left by a till that stopped.
const QString HolderGone = QStringLiteral(
    "not exists (select 1 from mon$attachments a where a.mon$attachment_id = coalesce(cat_company.ID_CONEXBLOQUEO, 0))");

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
    // A failed commit also gives -1, so tryTake cannot report a lock that was never stored.
    if (!ok || !db.commit()) {
        db.rollback();
        return -1;
    }
    return rows;
}

// The attempt comes before the deadline check, so a wait of 0 still tries once.
template <typename Try>
bool poll(int pollMs, int maxWaitMs, QRecursiveMutex *perAttempt, Try attempt)
{
    QDeadlineTimer deadline(maxWaitMs);
    for (;;) {
        bool done;
        {
            std::optional<QMutexLocker<QRecursiveMutex>> hold;
            if (perAttempt)
                hold.emplace(perAttempt);
            done = attempt();
        }
        if (done)
            return true;
        if (deadline.hasExpired())
            return false;
        // The sleep is cut to the time left: with pollMs 200 and 50 ms remaining it sleeps about
        // 50, then tries a last time. The minimum of 1 ms keeps the loop from spinning.
        QThread::msleep(qMax(1, qMin<qint64>(pollMs, deadline.remainingTime())));
    }
}

} // namespace

Attempt tryTake(QSqlDatabase db, int company, int user)
{
    const int rows = update(db,
                            QStringLiteral("update cat_company set b_bloquear = 1, ID_USERBLOQUEO = ?, "
                                           "ID_CONEXBLOQUEO = CURRENT_CONNECTION "
                                           "where id = ? and (coalesce(b_bloquear, 0) = 0 or ") +
                                HolderGone + QLatin1Char(')'),
                            {user, company});
    if (rows < 0)
        return Attempt::Failed;
    // A company id with no row also changes nothing and so comes back as Held.
    return rows == 1 ? Attempt::Won : Attempt::Held;
}

bool take(QSqlDatabase db, int company, int user, int pollMs, int maxWaitMs, QRecursiveMutex *perAttempt)
{
    // Held and Failed are both retried, so a false result does not tell which of them lasted.
    return poll(pollMs, maxWaitMs, perAttempt, [&] { return tryTake(db, company, user) == Attempt::Won; });
}

bool waitFree(QSqlDatabase db, int company, int pollMs, int maxWaitMs, QRecursiveMutex *perAttempt)
{
    return poll(pollMs, maxWaitMs, perAttempt, [&] {
        const LockState st = state(db, company);
        // A failed read counts as not free, and the wait goes on.
        return st.readable && (!st.locked || st.stale);
    });
}

SqlStatement releaseStatement(int company)
{
    // CURRENT_CONNECTION is evaluated when the statement runs, so it must run on the connection
    // that took the lock. Requiring b_bloquear = 1 makes a second release change no row.
    return {QStringLiteral("update cat_company set b_bloquear = 0, ID_USERBLOQUEO = 0, ID_CONEXBLOQUEO = 0 "
                           "where id = ? and b_bloquear = 1 and "
                           "(coalesce(ID_CONEXBLOQUEO, 0) = CURRENT_CONNECTION or ") +
                HolderGone + QLatin1Char(')'),
            {company}};
}

bool release(QSqlDatabase db, int company)
{
    const SqlStatement st = releaseStatement(company);
    return update(db, st.sql, st.values) == 1;
}

bool forceRelease(QSqlDatabase db, int company)
{
    // Unlike release, this succeeds even when no row matched; only a failed update gives false.
    return update(db,
                  QStringLiteral("update cat_company set b_bloquear = 0, ID_USERBLOQUEO = 0, ID_CONEXBLOQUEO = 0 "
                                 "where id = ?"),
                  {company}) >= 0;
}

LockState state(QSqlDatabase db, int company)
{
    // A read of its own so the answer (and the attachment list) is current,
    // not a snapshot of an older transaction.
    LockState st;
    if (!db.isOpen() || !db.transaction())
        return st;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select coalesce(b_bloquear, 0), coalesce(ID_USERBLOQUEO, 0), iif(") + HolderGone +
              QStringLiteral(", 1, 0) from cat_company where id = ?"));
    q.addBindValue(company);
    if (q.exec()) {
        // Set before a row is fetched, so a company without a row reads as readable and unlocked.
        st.readable = true;
        if (q.next()) {
            st.locked = q.value(0).toInt() == 1;
            st.user = st.locked ? q.value(1).toInt() : 0;
            // A cleared lock stores connection 0, which matches no attachment, so the staleness
            // test counts only while locked.
            st.stale = st.locked && q.value(2).toInt() == 1;
        }
    }
    q.finish();
    db.commit();
    return st;
}

const char *counterColumn(int kind)
{
    switch (kind) {
    case 0: return "id_note";
    case 2: return "id_order";
    case 3: return "id_quote";
    case 5: return "id_apartado";
    case 7: return "id_outapartado";
    default: return nullptr;
    }
}

std::optional<SqlStatement> counterAdvance(int company, int kind, int folio)
{
    const char *col = counterColumn(kind);
    if (!col)
        return std::nullopt;
    // A column name cannot be a bound value, so it is inserted from counterColumn's fixed list.
    // After folio 41 the counter holds 42.
    return SqlStatement{QStringLiteral("update CAT_COMPANY set %1 = ? where ID = ?").arg(QLatin1String(col)),
                        {folio + 1, company}};
}

} // namespace qv::folio
