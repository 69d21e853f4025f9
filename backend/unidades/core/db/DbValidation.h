#pragma once
// The embedded database after an unclean stop. While this program has the
// main database open on the embedded engine (a one-till shop), a mark file
// "<database>.enuso" stands beside it; a clean close removes it. A mark found
// before the next connection means the last run was killed or lost its power
// with the file open: the file is validated then (the engine's own validation,
// `gfix -v -full`) before anyone logs in, and the user is told what it found.

#include <QString>

namespace qv {

QString openMarkFile(const QString &database);
void markDatabaseOpen(const QString &database);
void markDatabaseClosed(const QString &database);
bool leftOpenByUncleanStop(const QString &database);

struct FileValidation {
    bool ran = false;   // the validation could be run to its end
    bool clean = false; // and found nothing wrong
    QString report;     // what it printed, or why it did not run
    // The message for the user.
    QString message() const;
};
// Validates `database` on the embedded engine as `user` (nobody may have it open).
FileValidation validateDatabaseFile(const QString &database, const QString &user);

} // namespace qv
