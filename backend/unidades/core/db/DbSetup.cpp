/*
 * Creates the main Firebird database and the terminal's local SQLite file from the SQL texts in
 * the data folder, and brings an existing local file up to the shipped shape. The main database is
 * built by one isql-fb script and then opened through Qt to load the report templates. The local
 * file is built statement by statement and stamped with a number derived from its schema text; a
 * later upgrade compares that stamp first and does the full comparison only when it differs.
 * Functions report failure by returning false, with a text in the optional error argument.
 */
#include "core/db/DbSetup.h"

#include "core/db/Query.h"
#include "core/db/TerminalFile.h"
#include "core/modules/dm_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>

namespace qv {

namespace {
// A null string means the file could not be opened; callers test isNull() and stop, with the
// message already set.
QString readText(const QString &file, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("No se pudo leer %1").arg(file);
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Doubles the quotes inside, so a'b becomes 'a''b' and the text cannot end its literal early.
QString sqlLiteral(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void ownerOnly(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

// The environment variable wins, without a check that the folder exists. The folder next to the
// program counts only if it holds the main schema; otherwise a path set at build time is used.
// Without one, the program's folder is returned anyway and the missing file shows up when it is
// read.
QString dataFolder()
{
    const QString env = qEnvironmentVariable("QV_DATA_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    const QString own = TdmData::programFolder() + QStringLiteral("binPTV/data");
    if (QFileInfo::exists(own + QStringLiteral("/schema/main.sql")))
        return own;
#ifdef QV_SOURCE_DATA_DIR
    return QStringLiteral(QV_SOURCE_DATA_DIR);
#else
    return own;
#endif
}

// Cuts a script into statements without parsing SQL: a statement ends where a line ends in a
// semicolon. "a;" and "b;" on two lines give two statements, but "a; b;" on one line stays a
// single one. The shipped files must therefore end each statement at a line end, with no comment
// after the semicolon. Lines starting with two dashes are dropped, even inside a statement.
QStringList splitSqlFile(const QString &text)
{
    QStringList out;
    QString current;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("--")) || (line.isEmpty() && current.isEmpty()))
            continue;
        current += rawLine + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QString st = current.trimmed();
            st.chop(1);
            if (!st.trimmed().isEmpty())
                out << st;
            current.clear();
        }
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool createMainDatabase(const QString &path, QString *error, const ServerLogin &login, StarterRows starter)
{
    const QString data = dataFolder();
    const QString schema = readText(data + QStringLiteral("/schema/main.sql"), error);
    if (schema.isNull())
        return false;
    QString seed = readText(data + QStringLiteral("/seed/main.sql"), error);
    if (seed.isNull())
        return false;
    if (starter == StarterRows::Shop) {
        const QString shop = readText(data + QStringLiteral("/seed/shop.sql"), error);
        if (shop.isNull())
            return false;
        seed += QStringLiteral("\n") + shop;
    }
    // Only a local path can be looked up here; on a remote host it is left to the server to refuse
    // an existing database.
    if (QFileInfo::exists(path) && login.host.isEmpty()) {
        if (error)
            *error = QStringLiteral("El archivo %1 ya existe.").arg(path);
        return false;
    }
    // Server and path are joined as host:path for isql-fb, while the Qt connection below takes
    // them separately.
    const QString target = login.host.isEmpty() ? path : login.host + QLatin1Char(':') + path;
    QString script = QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE %1 DEFAULT CHARACTER SET UTF8;\n")
                         .arg(sqlLiteral(target));
    // The order matters: the database must exist before the schema, and the tables before their
    // starting rows.
    script += schema + QStringLiteral("\n") + seed + QStringLiteral("\nCOMMIT;\n");
    if (!runIsqlScript(script, login.user, login.password, error)) {
        // A half-built file is removed, or the next attempt would stop at the check for an
        // existing file. On a remote host there is no local file to remove.
        if (login.host.isEmpty())
            QFile::remove(path);
        return false;
    }
    if (login.host.isEmpty())
        ownerOnly(path);

    // A random name, because adding a connection under a name in use would replace that
    // connection.
    const QString conn = QStringLiteral("qvsetup_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok;
    {
        // The connection object lives in its own block: it must be gone before removeDatabase,
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), conn);
        db.setHostName(login.host);
        db.setDatabaseName(path);
        db.setUserName(login.user.isEmpty() ? QStringLiteral("SYSDBA") : login.user);
        db.setPassword(login.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ok = db.open();
        if (!ok && error)
            *error = db.lastError().text();
        if (ok)
            ok = loadDefaultReports(conn, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    // A database without its reports counts as failed, so the local file goes as well.
    if (!ok && login.host.isEmpty())
        QFile::remove(path);
    return ok;
}

// Feeds a script to isql-fb and waits for it to end. The script lies in a temporary folder that is
// deleted when the function returns, whatever the result.
bool runIsqlScript(const QString &script, const QString &user, const QString &password, QString *error)
{
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        if (error)
            *error = tmp.errorString();
        return false;
    }
    const QString scriptFile = tmp.filePath(QStringLiteral("script.sql"));
    {
        // The block closes the file, and so writes out its buffer, before isql-fb opens it.
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) {
            if (error)
                *error = f.errorString();
            return false;
        }
    }
    QProcess isql;
    // User and password are handed over in the child's environment and so do not appear among its
    // arguments. Empty ones leave whatever the environment already has.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), user);
    if (!password.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
    isql.setProcessEnvironment(env);
    // With -bail the run stops at the first failing statement instead of carrying on with the
    // rest.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                          QStringLiteral("UTF8"), QStringLiteral("-i"), scriptFile});
    // Waits up to five minutes. This is also the path taken when the program could not be started,
    // hence the process's own error text.
    if (!isql.waitForFinished(300000)) {
        isql.kill();
        if (error)
            *error = QStringLiteral("isql-fb no terminó: ") + isql.errorString();
        return false;
    }
    const QString err = QString::fromUtf8(isql.readAllStandardError()).trimmed();
    // Any text on the error output counts as failure, even with exit code 0.
    if (isql.exitCode() != 0 || !err.isEmpty()) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("isql-fb terminó con código %1").arg(isql.exitCode()) : err;
        return false;
    }
    return true;
}

bool loadDefaultReports(const QString &connectionName, QString *error)
{
    QFile index(dataFolder() + QStringLiteral("/reports/index.json"));
    if (!index.exists())
        return true; // no templates shipped
    if (!index.open(QIODevice::ReadOnly)) {
        if (error)
            *error = index.errorString();
        return false;
    }
    const QJsonArray entries = QJsonDocument::fromJson(index.readAll()).array();
    // Each entry: number (null for templates found by name), name, file in the reports folder, show.
    SqlScript script;
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        // Only the file name is kept, so an entry "x/a.txt" is read as "a.txt" directly in the
        // reports folder.
        const QString file = QFileInfo(e.value(QStringLiteral("file")).toString()).fileName();
        const QString body = readText(dataFolder() + QStringLiteral("/reports/") + file, error);
        // Nothing has been written yet at this point: the inserts are only collected here and run
        // together after the loop.
        if (body.isNull())
            return false;
        const QJsonValue number = e.value(QStringLiteral("number"));
        // Only the reports a user runs from the report list are shown there.
        script.append({QStringLiteral("insert into REPORTS (ID_INTERNAL, NAME, NAME2, REPORT, FLAG_SHOW) "
                                      "values (?, ?, ?, ?, ?)"),
                       {number.isDouble() ? QVariant(number.toInt()) : QVariant(QMetaType::fromType<int>()),
                        e.value(QStringLiteral("name")).toString(), e.value(QStringLiteral("caption")).toString(),
                        body.toUtf8(), e.value(QStringLiteral("show")).toBool() ? 1 : 0}});
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    return runScript(db, script, {}, error);
}

namespace {
// The shape a file was last brought to, kept in its user_version, so an
// up-to-date file costs one pragma.
int schemaStamp(const QString &schema)
{
    // The mask keeps the hash within a positive int and the last bit is forced on, so the stamp is
    // never 0, the value a new SQLite file starts with. A hash of 0x80000004 becomes 4, then 5.
    return int(qHash(schema) & 0x7fffffff) | 1;
}

// Doubles the quotes inside: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Collects the first column in lower case, as SQLite does not tell table, column and index names
// apart by case. Callers must lower the name they look up too.
QSet<QString> namesOf(QSqlDatabase &db, const QString &query, const QVariantList &values = {})
{
    QSet<QString> out;
    QSqlQuery q = run(db, query, values);
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

struct ShippedColumn {
    QString name, type;
    QVariant defaultValue;
};

// The statements that bring `db` to the shape of `shipped`.
SqlScript upgradeScript(QSqlDatabase &shipped, QSqlDatabase &db)
{
    // Only additions are made: tables, columns and indexes missing from db. What db has beyond the
    // shipped shape, or has with another type, is left alone.
    SqlScript script;
    const QSet<QString> tables =
        namesOf(db, QStringLiteral("select name from sqlite_master where type = 'table'"));
    QSqlQuery t = run(shipped, QStringLiteral("select name, sql from sqlite_master where type = 'table' and name not like 'sqlite%'"));
    while (t.next()) {
        const QString table = t.value(0).toString();
        if (!tables.contains(table.toLower())) {
            // A missing table is created with the statement SQLite stored for it, which already
            // brings all its columns.
            script.append({t.value(1).toString(), {}});
            continue;
        }
        const QString columns = QStringLiteral("select name, type, dflt_value from pragma_table_info(?)");
        const QSet<QString> have = namesOf(db, columns, {table});
        QSqlQuery c = run(shipped, columns, {table});
        while (c.next()) {
            const QString column = c.value(0).toString();
            if (have.contains(column.toLower()))
                continue;
            // The new column carries its name, type and default, not constraints such as NOT NULL.
            // The default is stored as SQL text, quotes included, so it is appended as it stands.
            QString st = QStringLiteral("alter table %1 add column %2 %3")
                             .arg(quotedName(table), quotedName(column), c.value(1).toString());
            if (!c.value(2).isNull())
                st += QStringLiteral(" default ") + c.value(2).toString();
            script.append({st, {}});
        }
    }
    const QSet<QString> indexes =
        namesOf(db, QStringLiteral("select name from sqlite_master where type = 'index'"));
    // Indexes come last because they may name columns added above. Those without SQL text are the
    // ones SQLite makes itself for unique and primary keys, and they come with their table.
    QSqlQuery i = run(shipped, QStringLiteral("select name, sql from sqlite_master where type = 'index' and sql is not null"));
    while (i.next())
        if (!indexes.contains(i.value(0).toString().toLower()))
            script.append({i.value(1).toString(), {}});
    return script;
}
} // namespace

bool upgradeLocalDatabase(QSqlDatabase &db, QString *error)
{
    const QString schema = readText(dataFolder() + QStringLiteral("/schema/local.sql"), error);
    if (schema.isNull())
        return false;
    const int stamp = schemaStamp(schema);
    QSqlQuery version(db);
    // If the stamp cannot be read, the full comparison runs.
    if (version.exec(QStringLiteral("pragma user_version")) && version.next() && version.value(0).toInt() == stamp)
        return true;
    const QString conn = QStringLiteral("qvshapelocal_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        // The shipped schema is built in an empty in-memory database, so SQLite itself parses it
        // and both sides can be compared through the same catalogue queries.
        QSqlDatabase shipped = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        shipped.setDatabaseName(QStringLiteral(":memory:"));
        SqlScript build;
        for (const QString &st : splitSqlFile(schema))
            build.append({st, {}});
        ok = shipped.open() && runScript(shipped, build, {}, error);
        if (ok) {
            try {
                SqlScript script = upgradeScript(shipped, db);
                // The stamp is the last statement, after the changes it vouches for.
                script.append({QStringLiteral("pragma user_version = %1").arg(stamp), {}});
                ok = runScript(db, script, {}, error);
            } catch (const DbError &e) {
                ok = false;
                if (error)
                    *error = QString::fromUtf8(e.what());
            }
        }
        shipped.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

bool createLocalDatabase(const QString &path, QString *error)
{
    const QString data = dataFolder();
    const QString schema = readText(data + QStringLiteral("/schema/local.sql"), error);
    if (schema.isNull())
        return false;
    const QString seed = readText(data + QStringLiteral("/seed/local.sql"), error);
    if (seed.isNull())
        return false;
    // This check must come before the file is opened: a failure further down deletes the file,
    // which must then be one made here.
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("El archivo %1 ya existe.").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString conn = QStringLiteral("qvsetuplocal_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        SqlScript script;
        for (const QString &st : splitSqlFile(schema) + splitSqlFile(seed))
            script.append({st, {}});
        // Stamped from the schema alone, like the upgrade does, so its first check finds the new
        // file up to date. A change in the seed rows does not alter the stamp.
        script.append({QStringLiteral("pragma user_version = %1").arg(schemaStamp(schema)), {}});
        ok = openTerminalFile(db, path, TerminalFileAccess::ReadWrite, error) && runScript(db, script, {}, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok)
        QFile::remove(path);
    else
        ownerOnly(path);
    return ok;
}

} // namespace qv
