#include "core/db/TerminalFile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv {

namespace {
bool fail(QSqlDatabase &db, const QString &text, QString *error)
{
    if (error)
        *error = text;
    db.close();
    return false;
}
} // namespace

bool openTerminalFile(QSqlDatabase &db, const QString &path, TerminalFileAccess access, QString *error)
{
    if (db.isOpen())
        db.close();
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(TerminalFileBusyTimeoutMs);
    if (access == TerminalFileAccess::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        return fail(db, db.lastError().text(), error);
    if (access == TerminalFileAccess::ReadOnly)
        return true;
    QSqlQuery q(db);
    // The reply is the mode in force; anything but "wal" means the file system
    // refused it and the rollback journal stays, which is slower but as safe.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return fail(db, q.lastError().text(), error);
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return fail(db, q.lastError().text(), error);
    return true;
}

bool checkpointTerminalFile(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // One row: busy (0 when the whole log went in), pages in the log, pages copied.
    return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
}

} // namespace qv
