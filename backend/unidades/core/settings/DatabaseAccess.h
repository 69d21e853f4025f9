#pragma once
// Data sources of the terminal (rows of the embedded table `config`) and the
// attachments of the main database (the monitoring table MON$ATTACHMENTS).
//
// A data-source row is only ever updated here: the rows come with the embedded
// database. Attachment lists leave out the engine's own system attachments, which
// no program opened and none may drop. Nothing here includes a widget header.

#include "core/db/SqlScript.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv::access {

enum class TerminalMode { None = -1, Server = 0, Terminal = 1 };

struct DataSourceRow {
    int id = 0;
    QString host, path, name, description;
    int server = 0; // b_server
};
// Reads the row `id` of the local config table; false when there is none.
bool readDataSource(const QSqlDatabase &local, int id, DataSourceRow *row);
// The values the server mode puts in the boxes: "localhost" and the program's database folder.
QString serverHost();
QString serverPath();
// The host of a row in server mode: blank stays blank (the embedded engine of a
// one-till shop, which a named host would send to a server it does not run);
// anything else is this computer's server, "localhost".
QString serverModeHost(const QString &storedHost, const QString &typedHost);
// The update of the access window's "&Ok" for row `id`.
SqlScript saveDataSourceScript(int id, const QString &host, const QString &path, const QString &name,
                               const QString &description, TerminalMode mode);

// Whether the main database at those values opens (on a connection of its own,
// closed again); the engine's reason in `error` when not.
bool connectionWorks(const QString &host, const QString &path, const QString &name, const QString &user,
                     const QString &password, QString *error = nullptr);

// Writes the terminal connection file `target` for the data source `id`: the
// computer name, the row's folder, file name, user, password and stamped-files
// folder, enciphered with the installation's pass phrase. False when the row is
// missing or the file could not be written.
bool writeTerminalConnectionFile(const QSqlDatabase &local, int id, const QString &pcName, const QString &target);

struct Attachment {
    qint64 id = 0;
    int state = 0;
    QDateTime started;
    QString process, protocol, address;
    bool own = false; // this program's own attachment
};
// The user attachments of the connected main database; throws qv::DbError.
std::vector<Attachment> listAttachments(const QSqlDatabase &db);
// Attachments other than this connection's and `alsoOwn` (this program's other
// connections); throws qv::DbError.
int otherAttachmentCount(const QSqlDatabase &db, const QList<qint64> &alsoOwn = {});
// "No se está usando", "Activo", "Detenido" by MON$STATE.
QString stateText(int state);
// Drops one attachment (the script runner commits it).
SqlScript dropAttachmentScript(qint64 attachmentId);

} // namespace qv::access
