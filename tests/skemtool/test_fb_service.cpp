/*
 * Runs the service manager wrapper against Firebird itself: attach, start a backup, restore or
 * validation, read its output to the end, then open the restored file through an ordinary
 * connection and query it. A Service handles one action at a time here, so each successful action
 * is drained before the next one starts or the service detaches. The server tests need Firebird on
 * localhost and its SYSDBA password; the last test uses the embedded engine instead.
 */
#include "fb_database.h"
#include "fb_service.h"
#include "fb_statement.h"
#include "skem_test_db.h"

#include <gtest/gtest.h>

using skem::fb::BackupOption;
using skem::fb::FbError;
using skem::fb::RestoreOption;
using skem::fb::Service;
using skem::fb::ValidateOption;

namespace {

const QString server = QStringLiteral("localhost");

// Reads the running action to its end; the lines it wrote.
QStringList drain(Service &service)
{
    QStringList lines;
    // The loop ends on an empty optional, not on an empty string, so a blank output line is kept.
    // An error while reading leaves as an exception and drops the lines gathered so far.
    while (std::optional<QString> line = service.nextLine())
        lines << *line;
    return lines;
}

skemtest::TestDatabase serverDatabase(const QString &script)
{
    skemtest::TestDatabaseOptions options;
    options.onServer = true;
    return skemtest::TestDatabase(script, options);
}

} // namespace

TEST(FbServiceServer, VersionAndRefusedLogin)
{
    Service service;
    service.attach(server, "SYSDBA", skemtest::serverPassword());
    const skem::fb::ServerVersion version = service.serverVersion();
    EXPECT_TRUE(version.version.contains("3.0")) << version.version.toStdString();
    EXPECT_FALSE(version.implementation.isEmpty());
    service.detach();

    Service refused;
    EXPECT_THROW(refused.attach(server, "SYSDBA", "not-the-password"), FbError);
    EXPECT_FALSE(refused.isAttached());
}

// Backup, restore into a new file and validation run to their end, and the
// restored database holds the rows; verbose output is there only when asked for.
TEST(FbServiceServer, BackupRestoreAndValidateRoundTrip)
{
    skemtest::TestDatabase source = serverDatabase(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(10));"
        "INSERT INTO T VALUES (1, 'uno'); INSERT INTO T VALUES (2, 'dos');");
    ASSERT_TRUE(source.ok()) << source.error().toStdString();
    const QString backupFile = source.folder() + "/copy.fbk";
    const QString restored = source.folder() + "/restored.fdb";

    Service service;
    service.attach(server, "SYSDBA", skemtest::serverPassword());
    // The last argument asks for verbose output, so this run must give no lines. It is drained all
    // the same: the next backup uses the same service and writes the same file.
    service.startBackup(source.filePath(), backupFile,
                        BackupOption::IgnoreLimbo | BackupOption::NoGarbageCollection, false);
    EXPECT_TRUE(drain(service).isEmpty());
    service.startBackup(source.filePath(), backupFile, BackupOption::IgnoreLimbo, true);
    const QStringList backupLines = drain(service);
    EXPECT_FALSE(backupLines.isEmpty());
    EXPECT_FALSE(service.isRunning());

    service.startRestore(backupFile, restored, RestoreOption::CreateNewDB | RestoreOption::Replace, true);
    EXPECT_FALSE(drain(service).isEmpty());

    // Validation may have nothing to report on a sound file, so the test asks only that no error
    // is thrown and leaves the line count open.
    service.startValidation(restored, ValidateOption::CheckDB | ValidateOption::ValidateDB
                                          | ValidateOption::ValidateFull);
    EXPECT_NO_THROW(drain(service));
    service.detach();

    skem::fb::Database db;
    db.setDatabaseName(server + ":" + restored);
    db.setParams({"SYSDBA", skemtest::serverPassword(), "UTF8"});
    db.connect();
    skem::fb::Transaction tr(db);
    tr.start();
    skem::fb::Statement st(db, tr);
    // The derived table sorts the rows before LIST joins them, so one string checks the number,
    // values and order of the rows.
    st.prepare("select list(S, ',') from (select S from T order by ID)");
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toString(), "uno,dos");
}

// A backup of a database that does not exist ends in an error, never in a
// quiet end of output that would read as success.
TEST(FbServiceServer, FailedBackupIsAnError)
{
    skemtest::TestDatabase folder = serverDatabase(QString());
    ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
    Service service;
    service.attach(server, "SYSDBA", skemtest::serverPassword());
    // Start and drain share one block because the missing file may be reported by either call: at
    // the start, or only once output is read.
    EXPECT_THROW(
        {
            service.startBackup(folder.folder() + "/missing.fdb", folder.folder() + "/missing.fbk",
                                BackupOption::IgnoreLimbo, true);
            drain(service);
        },
        FbError);
    EXPECT_FALSE(service.isRunning());
}

// Without a server name the local service manager runs the action on the file
// itself, through the embedded engine.
TEST(FbService, LocalBackupAndRestoreOfAFilePath)
{
    skemtest::TestDatabase source("CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (7);");
    ASSERT_TRUE(source.ok()) << source.error().toStdString();
    const QString backupFile = source.folder() + "/local.fbk";
    const QString restored = source.folder() + "/local-restored.fdb";
    Service service;
    // The embedded engine checks no password, so an empty one is enough here and in the connection
    // below.
    service.attach(QString(), "SYSDBA", QString());
    service.startBackup(source.filePath(), backupFile, BackupOption::IgnoreLimbo, true);
    EXPECT_FALSE(drain(service).isEmpty());
    service.startRestore(backupFile, restored, RestoreOption::CreateNewDB, false);
    drain(service);
    service.detach();

    skem::fb::Database db;
    db.setDatabaseName(restored);
    db.setParams({"SYSDBA", QString(), "UTF8"});
    db.connect();
    skem::fb::Transaction tr(db);
    tr.start();
    skem::fb::Statement st(db, tr);
    st.prepare("select ID from T");
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toInt(), 7);
}
