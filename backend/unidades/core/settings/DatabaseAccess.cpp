/*
 * Works on the terminal's data source row in the local `config` table and on the attachments of
 * the connected main database. Changes to either are returned as an SqlScript, so nothing is
 * stored until the caller runs it; reads run at once on the connection passed in. The connection
 * file is built from the stored row rather than from typed values, so an edited row has to be
 * saved before the file is written. The check of a connection opens one of its own and leaves the
 * caller's connections alone.
 */
#include "core/settings/DatabaseAccess.h"

#include "core/secrets/ConnectionFileCipher.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/secrets/InstallationSettings.h"
#include <QFileInfo>
#include "core/secrets/SealedSecret.h"
#include "core/modules/dm_data.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace qv::access {

// Leaves `error` untouched on success, so a caller that reuses the string must go by the returned
// value.
bool connectionWorks(const QString &host, const QString &path, const QString &name, const QString &user,
                     const QString &password, QString *error)
{
    // Qt replaces an existing connection when a name is added twice, so the counter gives each
    // check its own name.
    static int serial = 0;
    const QString connection = QStringLiteral("qv_access_check_%1").arg(++serial);
    bool ok = false;
    {
        // The inner block ends the life of `db` before removeDatabase(), which needs every handle
        // to the connection gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
        QString folder = path.trimmed();
        // Either kind of slash counts as an ending: "C:/data" and "C:/data/" both give
        // "C:/data/x.fdb" for the name "x.fdb". A blank path adds no slash, so the name is passed
        // alone.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        db.setHostName(host.trimmed());
        db.setDatabaseName(folder + name.trimmed());
        db.setUserName(user.trimmed());
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ok = db.open();
        if (!ok && error)
            *error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// `row` is written only after a record was found, so on false it keeps its old contents. The value
// indexes follow the column order of the select.
bool readDataSource(const QSqlDatabase &local, int id, DataSourceRow *row)
{
    QSqlQuery q(local);
    q.prepare(QStringLiteral("select id, db_host, db_path, db_name, name_terminal, b_server from config where id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    row->id = q.value(0).toInt();
    row->host = dbText(q.value(1));
    row->path = dbText(q.value(2));
    row->name = dbText(q.value(3));
    row->description = dbText(q.value(4));
    row->server = q.value(5).toInt();
    return true;
}

QString serverHost()
{
    return QStringLiteral("localhost");
}

QString serverModeHost(const QString &storedHost, const QString &typedHost)
{
    // One blank host is enough: a blank stored host with "PC1" typed still gives blank.
    if (storedHost.trimmed().isEmpty() || typedHost.trimmed().isEmpty())
        return QString();
    return serverHost();
}

QString serverPath()
{
    // Nothing is put between the two parts, so the program folder has to bring its own separator.
    return TdmData::programFolder() + QStringLiteral("binPTV/BD");
}

SqlScript saveDataSourceScript(int id, const QString &host, const QString &path, const QString &name,
                               const QString &description, TerminalMode mode)
{
    // The stored flag is not the enum's number: Server is 0 in TerminalMode but goes in as 1,
    // while Terminal and None both go in as 0. The values must keep the order of the placeholders,
    // with `id` last.
    return {{QStringLiteral("update config set db_host = ?, db_path = ?, db_name = ?, name_terminal = ?, b_server = ? "
                            "where id = ?"),
             {host, path, name, description, mode == TerminalMode::Server ? 1 : 0, id}}};
}

bool writeTerminalConnectionFile(const QSqlDatabase &local, int id, const QString &pcName, const QString &target)
{
    QSqlQuery q(local);
    q.prepare(QStringLiteral("select db_path, db_name, db_user, db_pw, RUTA_RESPONSE from config where id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    ConnectionLine line;
    // The host comes from the caller and not from the row's db_host, since the reading terminal
    // must reach this computer by its name.
    line.host = pcName;
    line.path = dbText(q.value(0));
    line.name = dbText(q.value(1));
    line.user = dbText(q.value(2));
    line.password = revealStoredPassword(dbText(q.value(3)));
    line.response = dbText(q.value(4));
    if (line.response.trimmed().isEmpty())
        line.response = QStringLiteral("S/D");
    // The second write goes to the folder of `target` and runs only when the first succeeded. If
    // it fails, the result is false although the connection file already exists.
    return writeConnectionFile(target, line, InstallationSettings::load().connectionPassPhrase)
        && writeCarriedInstallation(QFileInfo(target).absolutePath());
}

std::vector<Attachment> listAttachments(const QSqlDatabase &db)
{
    // current_connection marks the attachment running this query, so `own` is true for that one
    // row only; other connections of the same program show as false.
    QSqlQuery q = run(db, QStringLiteral("select a.mon$attachment_id, a.mon$state, a.mon$timestamp, "
                                         "a.mon$remote_process, a.mon$remote_protocol, a.mon$remote_address, "
                                         "iif(a.mon$attachment_id = current_connection, 1, 0) "
                                         "from mon$attachments a where coalesce(a.mon$system_flag, 0) = 0 "
                                         "order by a.mon$attachment_id"));
    std::vector<Attachment> list;
    while (q.next()) {
        Attachment a;
        a.id = q.value(0).toLongLong();
        a.state = q.value(1).toInt();
        a.started = q.value(2).toDateTime();
        a.process = dbText(q.value(3)).trimmed();
        a.protocol = dbText(q.value(4)).trimmed();
        a.address = dbText(q.value(5)).trimmed();
        a.own = q.value(6).toInt() == 1;
        list.push_back(a);
    }
    return list;
}

int otherAttachmentCount(const QSqlDatabase &db, const QList<qint64> &alsoOwn)
{
    QString sql = QStringLiteral("select count(*) from mon$attachments a "
                                 "where a.mon$attachment_id <> current_connection "
                                 "and coalesce(a.mon$system_flag, 0) = 0");
    QVariantList values;
    // Each id adds one condition and one bound value together, so placeholders and values stay in
    // step. With an empty list only the current connection is left out.
    for (const qint64 id : alsoOwn) {
        sql += QStringLiteral(" and a.mon$attachment_id <> ?");
        values << id;
    }
    return scalarInt(db, sql, values);
}

QString stateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("No se está usando");
    case 1: return QStringLiteral("Activo");
    case 3: return QStringLiteral("Detenido");
    // A state without a text is shown as its number, so 2 gives "2".
    default: return QString::number(state);
    }
}

SqlScript dropAttachmentScript(qint64 attachmentId)
{
    // Deleting a row of this monitoring table makes Firebird disconnect that attachment. The id is
    // taken as given, with no check here for the program's own connection.
    return {{QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {attachmentId}}};
}

} // namespace qv::access
