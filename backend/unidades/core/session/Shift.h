#pragma once
// The user's shift (TBL_TURNO): a login resumes the user's open shift or opens one.
//
// Tills that log the same user in at one moment must end with one open shift,
// so the find-or-open runs in one transaction that first locks the employee's
// row: a second till waits for (or conflicts with) the first, retries, and then
// finds the shift the first one opened.

#include <QSqlDatabase>
#include <QString>

namespace qv::session {

struct ShiftResult {
    int id = 0;           // 0 when no shift could be found or opened
    bool existed = false; // an open shift was found
    QString error;
};

// On a connection with no transaction open; runs transactions of its own.
ShiftResult findOrOpenShift(QSqlDatabase db, int user);

} // namespace qv::session
