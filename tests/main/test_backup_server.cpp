// The backup against the Firebird server: another attachment refuses it before
// it asks anything; alone, the file is copied frozen and the copy opens.

#include "ServerDb.h"
#include "backup_fixture.h"

using qv::mainwin::BackupResult;

namespace {
// Runs the shared backup fixture with its main database on the Firebird server, so that a second
// attachment to the same file is possible.
class BackupServer : public qvtest::BackupFixture {
protected:
    void prepareMain() override
    {
        // An empty text means the server database is in use; otherwise it holds the reason, which
        // the failed assertion prints.
        const QString why = qvtest::useServerDatabase(QStringLiteral("respaldo.fdb"));
        ASSERT_TRUE(why.isEmpty()) << qPrintable(why);
    }
};
} // namespace

TEST_F(BackupServer, SecondTerminalRefusesBeforeAsking)
{
    {
        // The inner block destroys this handle before removeDatabase() runs; Qt warns that a
        // connection is still in use if a handle outlives it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("otraTerminal"));
        other.setHostName(QStringLiteral("localhost"));
        // The folder comes from the station's own configuration, so both attachments open the same
        // file.
        other.setDatabaseName(qvtest::localValue(QStringLiteral("select db_path from config where id = 1")).toString() +
                              QStringLiteral("/respaldo.fdb"));
        other.setUserName(QStringLiteral("SYSDBA"));
        other.setPassword(qvtest::serverPassword());
        ASSERT_TRUE(other.open()) << qPrintable(other.lastError().text());
        EXPECT_EQ(backup(), BackupResult::NotRun);
        EXPECT_EQ(messages->last(),
                  "Por favor cierre el sistema en las computadoras clientes antes de respaldar la información.");
        EXPECT_FALSE(askedConfirmation());
        EXPECT_FALSE(QFileInfo::exists(target));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otraTerminal"));

    // Inserted after the refused attempt, so finding it in the archive shows that the second
    // backup copied the current data.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_brands (id, name) values (5, 'EN EL SERVIDOR')"));
    ASSERT_EQ(backup(), BackupResult::Done) << qPrintable(messages->last());
    const auto entries = qvtest::readArchive(target);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "respaldo.fdb");
    EXPECT_EQ(askArchivedDatabase(entries[0], QStringLiteral("select name from cat_brands where id = 5")).toString(),
              "EN EL SERVIDOR");
    // State 0 is Firebird's normal mode, so the file is no longer frozen.
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select mon$backup_state from mon$database")).toInt(), 0);
}
