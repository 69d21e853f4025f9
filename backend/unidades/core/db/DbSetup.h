#pragma once
// Creating new databases from the schema files: the main database (Firebird,
// through isql-fb, which can create a database file) and the terminal's embedded
// database (SQLite). Both get the seed rows every new database holds; the main
// one also gets the default report templates.
//
// The data folder holds schema/, seed/ and reports/. It is found at QV_DATA_DIR,
// else binPTV/data under the program folder, else the sources' data folder.

#include <QString>

namespace qv {

QString dataFolder();

struct ServerLogin {
    QString host;     // blank: embedded engine on a local file
    QString user;
    QString password; // handed to isql-fb through its environment, never its arguments
};

// What a new main database holds beyond the schema and the seed rows.
enum class StarterRows {
    Shop, // a shop that can sell at once: VAT rates, a main price list, entry and output reasons
    Bare, // only the seed rows (test templates)
};

// Creates the main database file at `path` (must not exist). On failure returns
// false with the tool's error text; a half-made file is removed.
bool createMainDatabase(const QString &path, QString *error, const ServerLogin &login = {},
                        StarterRows starter = StarterRows::Bare);
// Creates the embedded database file at `path` from local.sql and its seed rows.
bool createLocalDatabase(const QString &path, QString *error);
// Gives an open terminal file the tables, columns and indexes local.sql has and it
// lacks (a file made by an earlier version); what it holds is kept.
bool upgradeLocalDatabase(QSqlDatabase &db, QString *error);
// Runs an SQL script through isql-fb; the credentials go in its environment,
// never its arguments. False with the tool's error text.
bool runIsqlScript(const QString &script, const QString &user, const QString &password, QString *error);
// Inserts the default report templates into REPORTS of an open main connection.
bool loadDefaultReports(const QString &connectionName, QString *error);
// Statements of an SQL file split at ";" ending a line; "--" comment lines dropped.
QStringList splitSqlFile(const QString &text);

} // namespace qv
