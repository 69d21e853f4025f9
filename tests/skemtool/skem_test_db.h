#pragma once

// Real Firebird databases for skemtool's tests, made by isql-fb from DDL.
//
//   skemtest::TestDatabase db("CREATE TABLE T (A INTEGER);");
//   ASSERT_TRUE(db.ok()) << db.error().toStdString();
//   ... open db.path() with skem::fb::Database ...
//
// The file lives in its own temporary folder, removed with the object. By
// default it is opened by the embedded engine (a plain path, no server, no
// password check); only one process may have it open at a time, and isql-fb
// has ended before the constructor returns. With `onServer` the database is
// made through the running Firebird server as SYSDBA in a folder the server can
// write, and path() is "localhost:/...": use that in tests named "Server".

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace skem::fb {
class Database;
}

namespace skemtest {

struct TestDatabaseOptions
{
    QString charset = QStringLiteral("UTF8");
    int dialect = 3;
    bool onServer = false;
    QString fileName = QStringLiteral("test.fdb");
    // The character set isql-fb connects with; the script goes to it in that set,
    // so texts kept as typed (exception messages) are stored in its bytes.
    QString isqlCharset = QStringLiteral("UTF8");
};

class TestDatabase
{
public:
    // Runs "CREATE DATABASE '<file>' DEFAULT CHARACTER SET <charset>;" and then
    // the script (statements end with ";"; SET TERM works as in isql).
    explicit TestDatabase(const QString &script = QString(),
                          const TestDatabaseOptions &options = TestDatabaseOptions());

    bool ok() const { return m_ok; }
    // isql's output of the step that failed.
    QString error() const { return m_error; }
    // What a connection opens: the file, or "localhost:<file>" on the server.
    QString path() const;
    QString filePath() const { return m_file; }
    QString folder() const;

    // Runs more of a script on the existing database; false with error() set.
    bool run(const QString &script);

private:
    bool runIsql(const QString &script);

    std::unique_ptr<QTemporaryDir> m_dir;
    TestDatabaseOptions m_options;
    QString m_file;
    bool m_ok = false;
    QString m_error;
};

struct IsqlResult
{
    bool ok = false;
    QString output;
};

// Runs a script through isql-fb from a file in `folder`, stopping at the first
// failing statement; `database` is empty when the script creates or connects
// by itself. The file holds the script in `scriptCharset` (a Firebird name).
IsqlResult runIsql(const QString &database, const QString &script, const QString &folder,
                   const QStringList &extraArgs = {},
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                   const QString &scriptCharset = QStringLiteral("UTF8"));

// SYSDBA's password of the local server (ISC_PASSWORD in
// /etc/firebird/3.0/SYSDBA.password); empty when the file cannot be read.
QString serverPassword();

// Rows of a query on an open connection as text lines ("|" between columns,
// "<null>" for a null), read in a transaction of their own.
QStringList queryRows(skem::fb::Database &db, const QString &sql);
// The first column of the query's first row.
qint64 queryScalar(skem::fb::Database &db, const QString &sql);

// A privilege of the server's users that the server's tool lists with every
// database ("GRANT CREATE DATABASE TO USER ..."): no part of a database's shape.
inline bool isServerPrivilege(const QString &statement)
{
    return statement.startsWith(QLatin1String("GRANT CREATE DATABASE"))
           || statement.startsWith(QLatin1String("GRANT ALTER ANY DATABASE"))
           || statement.startsWith(QLatin1String("GRANT DROP ANY DATABASE"));
}

// The statements that only one of two shapes holds, one line each; empty when
// the updated target and the master agree.
std::string shapeDifference(const QStringList &updated, const QStringList &master);

} // namespace skemtest

// Lets GoogleTest show QString values as text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
