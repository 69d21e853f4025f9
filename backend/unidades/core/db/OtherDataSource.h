#pragma once
// A second, independent connection to another data source this terminal knows
// (a row of the terminal's `config` table), for copying its rows into the main
// database. The password is read as the main connection reads it and never
// leaves the driver: not logged, not shown, not in an error text.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace qv {

struct DataSourceRow {
    int id = 0;
    QString name; // name_terminal
};

// The data sources of the terminal's file other than `currentId`, by id.
QVector<DataSourceRow> otherDataSources(const QSqlDatabase &local, int currentId);

struct OtherDataSource {
    QSqlDatabase db;  // open when `ok`
    bool ok = false;
    // Set when the row has no host (or does not exist): "No se encontró un Host asignado."
    // A connection that fails to open leaves it empty; the caller says nothing then.
    QString message;
};

// Opens row `id` of `config` under `connectionName` (an existing connection of
// that name is closed and replaced). A blank folder is the program's database
// folder, as for the main connection. On failure the connection is removed.
OtherDataSource openOtherDataSource(const QSqlDatabase &local, int id, const QString &connectionName,
                                    const QString &defaultFolder);
// Closes and removes the connection opened by openOtherDataSource.
void closeOtherDataSource(const QString &connectionName);

} // namespace qv
