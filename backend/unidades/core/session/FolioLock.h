#pragma once
// The folio lock of the company row.
//
// Terminals that number documents at the same time keep folios unique through
// an advisory lock in CAT_COMPANY: B_BLOQUEAR = 1 while a terminal holds it,
// ID_USERBLOQUEO = the holding user. It is taken by one conditional update,
//   update cat_company set b_bloquear = 1, ID_USERBLOQUEO = :me
//   where id = :company and coalesce(b_bloquear, 0) = 0
// committed at once and won only when it changed one row, so two terminals can
// never both win. A holder reads the folio and advances its counter before it
// releases; only the holder releases. Nothing releases a lock automatically:
// another user's stale lock is cleared only with an administrator's consent.
//
// These functions run each statement in a transaction of their own on the
// connection given, which must have none open. On the main connection go
// through TdmDatalocal, which also takes the script lock.

#include <QSqlDatabase>

namespace qv::folio {

enum class Attempt {
    Won,    // this call set the lock
    Held,   // someone holds it (the caller too, possibly)
    Failed, // the update failed (a concurrent update, a lost connection)
};

Attempt tryTake(QSqlDatabase db, int company, int user);
// Polls every pollMs until won; false once maxWaitMs have passed without it.
bool take(QSqlDatabase db, int company, int user, int pollMs, int maxWaitMs);
// Waits (same polling) until the lock is free, without taking it.
bool waitFree(QSqlDatabase db, int company, int pollMs, int maxWaitMs);
// Clears the lock when `user` holds it; true when it was cleared.
bool release(QSqlDatabase db, int company, int user);
// Clears the lock whoever holds it.
bool forceRelease(QSqlDatabase db, int company);
struct LockState {
    bool readable = false; // false when the row could not be read
    bool locked = false;
    int user = 0; // the holder while locked
};
LockState state(QSqlDatabase db, int company);

} // namespace qv::folio
