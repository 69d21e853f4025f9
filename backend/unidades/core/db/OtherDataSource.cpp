/*
 * Lists the other entries of the local config table and opens a Firebird connection to one of them
 * under a name the caller chooses. openOtherDataSource reads the entry, closes any earlier
 * connection of that name and opens the new one; closeOtherDataSource also clears up after a
 * failed attempt. The connection name is the shared state, kept in Qt's own registry.
 */
#include "core/db/OtherDataSource.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/secrets/InstallationSettings.h"

#include <QSqlQuery>

namespace qv {

QVector<DataSourceRow> otherDataSources(const QSqlDatabase &local, int currentId)
{
    QVector<DataSourceRow> rows;
    QSqlQuery q = run(local, QStringLiteral("select id, name_terminal from config where id <> ? order by id"),
                      {currentId});
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return rows;
}

void closeOtherDataSource(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The false keeps Qt from opening the connection just to close it. The inner block ends
        // the handle's life before removeDatabase, which warns and leaves handles unusable if one
        // is still around.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
        forgetColumnSizes(db);
    }
    QSqlDatabase::removeDatabase(connectionName);
}

OtherDataSource openOtherDataSource(const QSqlDatabase &local, int id, const QString &connectionName,
                                    const QString &defaultFolder)
{
    OtherDataSource out;
    QSqlQuery row = run(local, QStringLiteral("select db_host, db_path, db_name, db_user, db_pw from config where id = ?"),
                        {id});
    const bool found = row.next();
    const QString host = found ? dbText(row.value(0)).trimmed() : QString();
    // A missing entry and a blank host end alike, before the connection now open under this name
    // is touched.
    if (host.isEmpty()) {
        out.message = QStringLiteral("No se encontró un Host asignado.");
        return out;
    }
    QString folder = dbText(row.value(1)).trimmed();
    if (folder.isEmpty())
        folder = defaultFolder;
    const QString file = TdmData::databaseString(QString(), folder, dbText(row.value(2)).trimmed());

    // addDatabase with a name already in use would replace that connection while it may still be
    // open.
    closeOtherDataSource(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
        db.setHostName(host);
        db.setDatabaseName(file);
        db.setUserName(dbText(row.value(3)).trimmed());
        db.setPassword(revealStoredPassword(dbText(row.value(4))).trimmed());
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (db.open()) {
            // The returned handle shares the registered connection, so the caller must let go of
            // it and of its queries before closing by name.
            out.db = db;
            out.ok = true;
            return out;
        }
    }
    // No message: the caller stays where it is, as with any connection that does not open.
    closeOtherDataSource(connectionName);
    return out;
}

} // namespace qv
