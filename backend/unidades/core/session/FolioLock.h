#pragma once
// The folio lock of the company row.
//
// Terminals that number documents at the same time keep folios unique through
// an advisory lock in CAT_COMPANY: B_BLOQUEAR = 1 while a terminal holds it,
// ID_USERBLOQUEO = the holding user, ID_CONEXBLOQUEO = the holder's attachment
// (CURRENT_CONNECTION). The lock belongs to that attachment, not to the user: the
// same cashier on a second till is another holder. It is taken by one
// conditional update,
//   update cat_company set b_bloquear = 1, ID_USERBLOQUEO = :me, ID_CONEXBLOQUEO = CURRENT_CONNECTION
//   where id = :company and (coalesce(b_bloquear, 0) = 0 or <holder's attachment gone>)
// committed at once and won only when it changed one row, so two terminals can
// never both win. A lock whose attachment no longer shows in MON$ATTACHMENTS was
// left by a till that stopped: it is stale and is taken or cleared without
// asking anyone. A live lock of another attachment is cleared only with an
// administrator's consent (forceRelease). A holder reads the folio and advances
// its counter before it releases.
//
// MON$ATTACHMENTS shows every attachment only to SYSDBA and the database's
// owner, which is how the tills connect.
//
// These functions run each statement in a transaction of their own on the
// connection given, which must have none open. On the main connection go
// through TdmDatalocal, which also takes the script lock around each statement.

#include "core/db/SqlScript.h"

#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <optional>

namespace qv::folio {

enum class Attempt {
    Won,    // this call set the lock
    Held,   // a live attachment holds it (this one too, possibly)
    Failed, // the update failed (a concurrent update, a lost connection)
};

Attempt tryTake(QSqlDatabase db, int company, int user);
// Polls every pollMs until won; false once maxWaitMs have passed without it.
// With `perAttempt`, each attempt holds that lock and the sleeps between do not,
// so other writers on the connection go on while this one waits.
bool take(QSqlDatabase db, int company, int user, int pollMs, int maxWaitMs, QRecursiveMutex *perAttempt = nullptr);
// Waits (same polling) until the lock is free or stale, without taking it.
bool waitFree(QSqlDatabase db, int company, int pollMs, int maxWaitMs, QRecursiveMutex *perAttempt = nullptr);
// Clears the lock when this attachment holds it, or when its holder's
// attachment is gone; true when it was cleared. A live lock of another till,
// even of the same user, stays.
bool release(QSqlDatabase db, int company);
// The statement of release(), for a holder to run as the last of the
// transaction that advances its counter: the lock then goes with that commit.
SqlStatement releaseStatement(int company);
// Clears the lock whoever holds it.
bool forceRelease(QSqlDatabase db, int company);
struct LockState {
    bool readable = false; // false when the row could not be read
    bool locked = false;
    int user = 0;       // the holder while locked
    bool stale = false; // locked, and the holder's attachment is gone
};
LockState state(QSqlDatabase db, int company);

// The statement that advances a document kind's counter of a company past
// `folio` (the counter then holds folio + 1), for a caller to run in the same
// transaction as the document it numbers, so that a till stopped between the
// two never leaves a saved document behind an unadvanced counter. Kinds 0 notes,
// 2 orders, 3 quotes, 5 layaways, 7 layaway deliveries; none for any other kind.
std::optional<SqlStatement> counterAdvance(int company, int kind, int folio);
// The counter column of those kinds; null for kinds advanced elsewhere.
const char *counterColumn(int kind);

} // namespace qv::folio
