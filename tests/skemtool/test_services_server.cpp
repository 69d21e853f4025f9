/*
 * Runs ServiceRunner's backup, restore, validation and batch against a Firebird server on
 * localhost, using the SYSDBA password. SetUp creates a database with one row there, and each test
 * hands the runner an alias of it built by serverAlias. Log lines, summaries and questions collect
 * in the shared m_host and pile up from call to call, so a test clears the summaries where it must
 * tell one run from the one before. What a run did to the data is checked apart from the log, by
 * counting rows over a new connection.
 */
#include "test_workflow_support.h"

#include "datamod.h"
#include "fb_statement.h"

using namespace skemtest;
using skem::services::ServiceOptions;
using skem::services::ServiceRunner;

namespace {

class ServerServices : public ::testing::Test
{
protected:
    // The password comes first because serverAlias and open both need it. A failed ASSERT here is
    // fatal, so googletest does not run the test body and no test goes on with a null or broken
    // m_db.
    void SetUp() override
    {
        m_password = serverPassword();
        ASSERT_FALSE(m_password.isEmpty()) << "no SYSDBA password in /etc/firebird/3.0/SYSDBA.password";
        TestDatabaseOptions options;
        options.onServer = true;
        m_db = std::make_unique<TestDatabase>(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\nCOMMIT;\n"
            "INSERT INTO T VALUES (1, 'one');\nCOMMIT;\n",
            options);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    }

    // Backup and restore name the same file, so an alias restores what its own backup wrote:
    // "source" gives source.gbk in the test database's folder for both. A test that needs them to
    // differ changes one field afterwards. The "localhost:" prefix makes the client go through the
    // server instead of opening the file itself.
    skem::config::TDbInfoRec serverAlias(const QString &name, const QString &file)
    {
        skem::config::TDbInfoRec rec = alias(name, "localhost:" + file, m_password);
        rec.BackupFile = m_db->folder() + "/" + name + ".gbk";
        rec.RestoreFile = rec.BackupFile;
        return rec;
    }

    // A connection as SYSDBA with the server's password, no character set.
    void open(skem::fb::Database &db, const QString &path)
    {
        // Name and login have to be set before connect(), which uses them.
        db.setDatabaseName(path);
        db.setParams({"SYSDBA", m_password, QString()});
        db.connect();
    }

    // Opens a new connection for each call and keeps no Database object afterwards, so a count
    // shows committed rows and the fixture holds nothing on a file that a later restore is to
    // replace.
    qint64 count(const QString &path, const QString &sql = "SELECT COUNT(*) FROM T")
    {
        skem::fb::Database db;
        open(db, path);
        return queryScalar(db, sql);
    }

    void execute(const QString &path, const QString &sql)
    {
        // Declared in the order of dependence: C++ destroys the statement first, then the
        // transaction, then the database they both use.
        skem::fb::Database db;
        open(db, path);
        skem::fb::Transaction tr(db);
        tr.start();
        skem::fb::Statement q(db, tr);
        q.prepare(sql);
        q.execute();
        // Without the commit, count() would not see the change, since it reads over another
        // connection.
        tr.commit();
    }

    QString m_password;
    std::unique_ptr<TestDatabase> m_db;
    skem::extract::TDataMod m_data;
    RecordingServiceHost m_host;
};

} // namespace

// A backup through the services interface restores into a new database that
// holds the rows; a restore over an existing database asks first, and No
// leaves it alone; the validation of the source reports success.
TEST_F(ServerServices, BackupRestoreAndValidateThroughTheServer)
{
    ServiceRunner runner(m_data, m_host);
    const skem::config::TDbInfoRec source = serverAlias("source", m_db->filePath());
    // Fatal on failure, because the restore below reads the file this backup writes.
    ASSERT_TRUE(runner.Backup(source, ServiceOptions())) << m_host.summaries.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(source.BackupFile));
    EXPECT_TRUE(m_host.service.join("\n").contains("Server version: ")) << m_host.service.join("\n").toStdString();
    EXPECT_TRUE(m_host.summaries.contains("Backup database: \"" + source.DbPath + "\" finished Successfully."));
    EXPECT_EQ(m_host.summaries.last(), QString());

    skem::config::TDbInfoRec copy = serverAlias("copy", m_db->folder() + "/copy.fdb");
    // serverAlias set this to copy.gbk, which no backup has written; the copy is to be made from
    // the source's backup.
    copy.RestoreFile = source.BackupFile;
    ASSERT_TRUE(runner.Restore(copy, ServiceOptions())) << m_host.summaries.join("\n").toStdString();
    EXPECT_TRUE(m_host.questions.isEmpty()) << "nothing to replace yet";
    EXPECT_EQ(count(copy.DbPath), 1);

    // Makes the copy differ from the backup: 2 rows in the database against 1 in the file. A
    // restore that ran in spite of the No would bring the count back to 1.
    execute(copy.DbPath, "INSERT INTO T VALUES (2, 'two')");
    m_host.answer = false;
    EXPECT_FALSE(runner.Restore(copy, ServiceOptions()));
    ASSERT_EQ(m_host.questions.size(), 1);
    EXPECT_TRUE(m_host.questions[0].contains(copy.DbPath));
    EXPECT_EQ(count(copy.DbPath), 2) << "declined restore left the database alone";

    m_host.summaries.clear();
    EXPECT_TRUE(runner.Validate(source, ServiceOptions())) << m_host.service.join("\n").toStdString();
    EXPECT_TRUE(m_host.summaries.contains("Validate finished Successfully."));
    EXPECT_TRUE(m_host.service.join("\n").contains("ForcedWites: "));
}

// In a batch, an alias whose backup failed is not restored: its older backup
// file never replaces the database.
TEST_F(ServerServices, BatchRestoreSkippedAfterFailedBackup)
{
    ServiceRunner runner(m_data, m_host);
    skem::config::TDbInfoRec source = serverAlias("source", m_db->filePath());
    ASSERT_TRUE(runner.Backup(source, ServiceOptions()));
    // Added after the good backup, so the old file holds 1 row and the database 2; the count at
    // the end tells whether the old file was restored.
    execute(source.DbPath, "INSERT INTO T VALUES (2, 'two')");

    // The old backup stays as restore file; the new backup cannot be written.
    source.BackupFile = m_db->folder() + "/no-such-folder/new.gbk";
    // Drops the lines of the first, successful backup, so the checks below see the batch alone.
    m_host.summaries.clear();
    runner.BatchBackupRestore({{0, source}}, true, true, ServiceOptions());
    const QString summary = m_host.summaries.join("\n");
    EXPECT_TRUE(summary.contains("-- Backup error: ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("skipped")) << summary.toStdString();
    // The line that announces a restore is missing, so the restore was not even begun; the closing
    // line checked next shows that the batch still ran to its end after the error.
    EXPECT_FALSE(summary.contains("Restore database: \"" + source.DbPath + "\" from")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("## Batch Backup/Restore finished."));
    EXPECT_EQ(count(source.DbPath), 2);
}

// A wrong password: the validation logs the login error and fails.
TEST_F(ServerServices, ValidationWithWrongPasswordReportsTheLoginError)
{
    ServiceRunner runner(m_data, m_host);
    skem::config::TDbInfoRec source = serverAlias("source", m_db->filePath());
    // Putting a prefix before the real password gives a wrong one whatever the real one is.
    source.Password = "wrong-" + m_password;
    EXPECT_FALSE(runner.Validate(source, ServiceOptions()));
    EXPECT_TRUE(m_host.service.join("\n").contains("-- Validation error: ")) << m_host.service.join("\n").toStdString();
    EXPECT_TRUE(m_host.summaries.contains("-- Validate database: \"" + source.DbPath + "\" finished Abnormally!!!"));
}
