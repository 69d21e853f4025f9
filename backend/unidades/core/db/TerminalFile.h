#pragma once
// The terminal's own SQLite file (binPTV/BD/local.ABS): its settings, station
// rows, report copies, layout store and the working copy of the sale in progress.
// Every connection to it is opened here, so all of them run with one set of
// settings:
// - WAL journal with synchronous = NORMAL. A commit appends to the log and is not
//   forced to the disk: a killed process loses nothing it committed, a power cut
//   may lose the last commits (the line just added to the sale on this till) but
//   never leaves the file damaged. The journal mode is kept in the file itself;
//   synchronous belongs to each connection. The main database keeps its forced
//   writes: the sales that count are committed there.
// - a busy timeout: the program's own connections (the data module, the
//   wizard, the first-run check) wait for each other's write instead of failing
//   on a lock.
// A read-only connection changes no setting of the file; it reads a WAL file
// through the -shm index beside it, and creates that index when no other
// connection has the file open.

#include <QSqlDatabase>
#include <QString>

namespace qv {

enum class TerminalFileAccess { ReadWrite, ReadOnly };

inline constexpr int TerminalFileBusyTimeoutMs = 5000;

// Opens `db` (a QSQLITE connection, closed first when open) on `path` with the
// settings above. False, with the driver's text in `error`, when the file does
// not open or a setting cannot be applied. A file system that cannot hold a WAL
// journal keeps the file's rollback journal: slower commits, nothing lost.
bool openTerminalFile(QSqlDatabase &db, const QString &path, TerminalFileAccess access = TerminalFileAccess::ReadWrite,
                      QString *error = nullptr);

// Copies the log into the file and empties it; run at start-up and when the
// till closes. False when it could not run or a reader on another connection
// kept part of the log (that part goes in at a later checkpoint).
bool checkpointTerminalFile(const QSqlDatabase &db);

} // namespace qv
