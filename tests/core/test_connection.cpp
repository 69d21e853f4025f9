// Connecting the embedded database and the main database of a data source.

#include "core/db/DbSetup.h"
#include "core/db/OtherDataSource.h"
#include "core/db/Query.h"
#include "core/db/TerminalFile.h"
#include "core/firstrun/FirstRun.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {
// Tests how a terminal reaches its data. Rows of the config table in the local SQLite file give
// host, folder, file and login; conectar_BD takes a row's id and opens that source as the main
// database, through the embedded engine when the host is blank and through the Firebird server
// when it is named. This helper rewrites such a row, so it has to run before the connect it is
// meant to affect. Later fixtures add a server database, a second data source beside the main one,
// and a second SQLite connection that checks locking, the write-ahead log and schema upgrades.
void setSource(int id, const QString &host, const QString &path, const QString &name,
               const QString &user = {}, const QString &pw = {})
{
    QSqlQuery q = dmData->localQuery();
    q.prepare("update config set db_host = ?, db_path = ?, db_name = ?, db_user = ?, db_pw = ? where id = ?");
    q.addBindValue(host);
    q.addBindValue(path);
    q.addBindValue(name);
    q.addBindValue(user);
    q.addBindValue(pw);
    q.addBindValue(id);
    // A failed ASSERT here leaves only this helper, and the calling test goes on. An id without a
    // row is no error for the update: it changes nothing.
    ASSERT_TRUE(q.exec());
}
} // namespace

using Connection = qvtest::CoreTest;

TEST(DatabaseString, JoinsHostPathAndNameWithOneSeparator)
{
    EXPECT_EQ(TdmData::databaseString("SERVIDOR", "/srv/binPTV/BD", "QXDATA.FDB"), "SERVIDOR:/srv/binPTV/BD/QXDATA.FDB");
    EXPECT_EQ(TdmData::databaseString("SERVIDOR", "/srv/binPTV/BD/", "QXDATA.FDB"), "SERVIDOR:/srv/binPTV/BD/QXDATA.FDB");
    // Without a host there is no prefix and no colon, just the path.
    EXPECT_EQ(TdmData::databaseString("", "/srv/BD", "QXDATA.FDB"), "/srv/BD/QXDATA.FDB");
    // A Windows server's folder, with or without its trailing backslash.
    EXPECT_EQ(TdmData::databaseString("SERVIDOR", "C:\\Sistema\\binPTV\\BD", "QXDATA.FDB"),
              "SERVIDOR:C:\\Sistema\\binPTV\\BD\\QXDATA.FDB");
    // The joining separator follows the folder's own style: a path written with backslashes gets a
    // backslash, and one that already ends in it gets no second.
    EXPECT_EQ(TdmData::databaseString("SERVIDOR", "C:\\Sistema\\binPTV\\BD\\", "QXDATA.FDB"),
              "SERVIDOR:C:\\Sistema\\binPTV\\BD\\QXDATA.FDB");
}

// The folder of a row reaches the engine as databaseString joins it, trailing separator or not.
TEST_F(Connection, FolderWithTrailingSeparatorConnects)
{
    QSqlQuery q = dmData->localQuery();
    // The file name is stored with a leading blank on purpose. The comparison below is exact, so
    // both the blank and a doubled slash would fail it.
    q.prepare("update config set db_path = ?, db_name = ' QXDATA.FDB' where id = 1");
    q.addBindValue(folder->path() + "binPTV/BD/");
    ASSERT_TRUE(q.exec());
    connectMain();
    EXPECT_EQ(dmData->dbQXV2().databaseName(), folder->mainDatabase());
}

// The shared queries: stock alert count, client data of a document, the mail account.
TEST_F(Connection, SharedQueriesReadTheirRows)
{
    connectMain();
    // Returns -1 when the query gives no row, which the check on the first count tells apart from
    // a true zero.
    const auto stockAlerts = [] {
        QSqlQuery q = dmData->sqlStockMon();
        return q.next() ? q.value(0).toInt() : -1;
    };
    // The template may already hold products that count, so the test measures the increase and not
    // the total.
    const int before = stockAlerts();
    ASSERT_GE(before, 0);
    // The first two products must count: 9201 has 2 of a minimum of 5, and 9202 has 0 of 1. Each
    // of the others misses one condition: 9203 has 9 of 5, 9204 is virtual, 9205 is inactive, and
    // 9206 has -3 but a minimum of 0.
    ASSERT_TRUE(dmData->executeScript({
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9201, "BAJO", "bajo del minimo", 5, 2, 0, 1}},
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9202, "CERO", "en cero", 1, 0, 0, 1}},
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9203, "BIEN", "con existencia", 5, 9, 0, 1}},
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9204, "VIRT", "virtual", 5, 0, 1, 1}},
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9205, "INAC", "inactivo", 5, 0, 0, 0}},
        {"insert into PRODUCTS (ID, CODE, DESC_SHORT, INV_MIN, INV_QTY, F_VIRTUAL, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?)",
         {9206, "SMIN", "sin minimo", 0, -3, 0, 1}},
        {"insert into CAT_CLIENTS (ID, NAME, RFC, CODEPOST, ID_RETISR) values (?, ?, ?, ?, ?)",
         {9301, "CLIENTE UNO", "XAXX010101000", "06600", 4}},
        {"update CONFIG_DATABILLS set TIME_END_TOKEN = null where ID = 1", {}},
    })) << qPrintable(dmData->lastScriptError());
    EXPECT_EQ(stockAlerts(), before + 2); // below the minimum, and at zero; not virtual, inactive or without minimum

    QSqlQuery client = dmData->sqlDataCliente(9301);
    ASSERT_TRUE(client.next());
    EXPECT_EQ(client.value("RFC").toString(), "XAXX010101000");
    // The query renames columns: NAME is read as NOMBRE, and CODEPOST as CODE_POSTAL.
    EXPECT_EQ(client.value("NOMBRE").toString(), "CLIENTE UNO");
    EXPECT_EQ(client.value("CODE_POSTAL").toString(), "06600");
    EXPECT_EQ(client.value("ID_RETISR").toInt(), 4);
    EXPECT_FALSE(dmData->sqlDataCliente(9399).next());

    QSqlQuery mail = dmData->sqlDataEmail();
    ASSERT_TRUE(mail.next());
    EXPECT_EQ(mail.value("VENCIDO").toInt(), 0); // no token yet
    // Ends the open result before the next script updates the same row.
    mail.finish();
    // The end time is set one hour back on the engine's own clock, so the token counts as expired
    // at once and no waiting is needed.
    ASSERT_TRUE(dmData->executeScript({{"update CONFIG_DATABILLS set TIME_END_TOKEN = dateadd(-1 hour to current_timestamp) "
                                        "where ID = 1", {}}}));
    mail = dmData->sqlDataEmail();
    ASSERT_TRUE(mail.next());
    EXPECT_EQ(mail.value("VENCIDO").toInt(), 1);
}

// A blank host opens the file through the embedded engine and loads the shared tables.
TEST_F(Connection, BlankHostOpensTheEmbeddedFile)
{
    connectMain();
    EXPECT_TRUE(dmData->dbQXV2().isOpen());
    EXPECT_EQ(dmData->FIDLocal, 1);
    EXPECT_FALSE(dmData->FBElectronicBills); // no stamping-access file in a new folder
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select count(*) from CONFIG where ID = 1") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // Asserted because the next line dereferences the pointer. The test never calls select itself,
    // so a filled model shows that connecting loaded it.
    ASSERT_NE(dmData->sharedTable("CAT_COMPANY"), nullptr);
    EXPECT_GE(dmData->sharedTable("CAT_COMPANY")->rowCount(), 1);
}

// A data-source row that does not exist is a failed connect, not some other row.
TEST_F(Connection, MissingDataSourceRowFails)
{
    EXPECT_FALSE(dmData->conectar_BD(42));
    EXPECT_TRUE(messages->saw("No se pudo conectar a la base de datos principal."));
    EXPECT_FALSE(dmData->dbQXV2().isOpen());
}

TEST_F(Connection, WrongPathFailsWithTheMessage)
{
    setSource(1, "", folder->path() + "nowhere", "QXDATA.FDB");
    EXPECT_FALSE(dmData->conectar_BD(1));
    EXPECT_TRUE(messages->saw("No se pudo conectar a la base de datos principal."));
}

// A second connect closes the first database before opening the next source.
TEST_F(Connection, ReconnectSwitchesDataSource)
{
    connectMain();
    const QString other = folder->path() + "binPTV/BD/OTRA.FDB";
    // The copy is taken from the template, because the folder's own QXDATA.FDB is open at this
    // point.
    ASSERT_TRUE(QFile::copy(qvtest::templateFolder() + "/binPTV/BD/QXDATA.FDB", other));
    QSqlQuery q = dmData->localQuery();
    // Row 2 takes folder and login from row 1 and changes only the names. Its blank host keeps it
    // on the embedded engine.
    ASSERT_TRUE(q.exec("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, db_pw) "
                       "select 2, 'OTRA', '', db_path, 'OTRA.FDB', db_user, db_pw from config where id = 1"));
    ASSERT_TRUE(dmData->conectar_BD(2));
    EXPECT_EQ(dmData->FStrOrigenData, "OTRA");
    EXPECT_TRUE(dmData->dbQXV2().databaseName().endsWith("OTRA.FDB"));
}

// Without the terminal's file the module says so and start-up goes on.
TEST(LocalDatabase, MissingFileIsReportedAndCreationGoesOn)
{
    qvtest::MessageRecorder messages;
    qvtest::ProgramFolder folder(false);
    // The constructor itself looks for the file and reports it missing, so the message recorder
    // and the empty folder must exist before this line.
    TdmData dm;
    EXPECT_TRUE(messages.saw("No se encontró archivo local de configuración."));
    EXPECT_FALSE(dm.dbLocal().isOpen());
    // The path is set even though nothing could be opened there.
    EXPECT_TRUE(dm.PATH_DB_LOCAL.endsWith("binPTV/BD/local.ABS"));
}

// A new embedded main database is readable by its owner only.
TEST(DatabaseSetup, NewFilesAreOwnerOnly)
{
    qvtest::ProgramFolder folder(false);
    QString error;
    const QString local = folder.path() + "binPTV/BD/local.ABS";
    ASSERT_TRUE(qv::createLocalDatabase(local, &error)) << qPrintable(error);
    // The mask keeps only the read bits of group and others; zero means neither is set.
    EXPECT_EQ(QFile::permissions(local) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFile::permissions(qvtest::templateFolder() + "/binPTV/BD/QXDATA.FDB")
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(qv::createLocalDatabase(local, &error)); // never over an existing file
}

// Through the Firebird server: a named host, "localhost" included.
class ServerConnection : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        password = qvtest::serverPassword();
        // A fatal failure in SetUp keeps the test body from running, so without the password no
        // test tries to connect.
        ASSERT_FALSE(password.isEmpty()) << "the server's SYSDBA password file is not readable";
        dir = qvtest::serverFolder();
        QString error;
        // The file is created through the server as well, so it is the server process that makes
        // it and later opens it.
        ASSERT_TRUE(qv::createMainDatabase(dir + "/QXDATA.FDB", &error, {"localhost", "SYSDBA", password}))
            << qPrintable(error);
        // Row 1 is pointed at the new database only once that exists. Tests still have to call
        // connectMain themselves.
        setSource(1, "localhost", dir, "QXDATA.FDB", "SYSDBA", password);
    }
    QString password, dir;
};

TEST_F(ServerConnection, LocalhostGoesThroughTheServer)
{
    connectMain();
    EXPECT_EQ(dmData->dbQXV2().hostName(), "localhost");
    QSqlQuery q = dmData->mainQuery();
    // Firebird leaves mon$remote_protocol null for an embedded attachment, so a value here proves
    // the connection went through the server.
    ASSERT_TRUE(q.exec("select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection") && q.next());
    EXPECT_FALSE(q.value(0).toString().trimmed().isEmpty());
}

// Two connections inserting into one table at once each get the key of their own row.
TEST_F(ServerConnection, ConcurrentInsertsGetTheirOwnKeys)
{
    connectMain();
    ASSERT_TRUE(dmData->executeScript({{"create table T_KEYS (ID integer not null primary key, WHO integer)", {}}}));
    ASSERT_TRUE(dmData->executeScript({{"create generator GEN_T_KEYS_ID", {}}}));
    // Atomic because both worker threads count in it.
    std::atomic<int> mismatches{0};
    auto worker = [&](int who) {
        // A Qt SQL connection may be used only in the thread that opened it, so each worker opens
        // its own under its own name.
        QSqlDatabase db = dmData->openThreadConnection(QStringLiteral("keys%1").arg(who));
        for (int i = 0; i < 50; ++i) {
            int key = 0;
            try {
                // A generator hands each caller a different number whatever the transactions do,
                // and RETURNING brings back the key of the row just inserted. Asking for the
                // highest or latest key afterwards could pick up the other thread's row.
                key = qv::insertReturning(db, "insert into T_KEYS (ID, WHO) values (GEN_ID(GEN_T_KEYS_ID, 1), ?)",
                                          {who}, "ID").toInt();
            } catch (const qv::DbError &) {
                // A failed insert counts as a mismatch, and the exception is caught here because
                // it must not leave the thread function.
                ++mismatches;
                continue;
            }
            QSqlQuery check(db);
            check.prepare("select WHO from T_KEYS where ID = ?");
            check.addBindValue(key);
            // Reads the row back by its key: if it holds the other worker's number, the key
            // belonged to that worker's insert.
            if (!check.exec() || !check.next() || check.value(0).toInt() != who)
                ++mismatches;
        }
        db.close();
    };
    std::unique_ptr<QThread> a(QThread::create(worker, 1)), b(QThread::create(worker, 2));
    a->start();
    b->start();
    // Both threads must have ended before their connections are removed by name below.
    a->wait();
    b->wait();
    QSqlDatabase::removeDatabase("keys1");
    QSqlDatabase::removeDatabase("keys2");
    EXPECT_EQ(mismatches.load(), 0);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select count(distinct ID) from T_KEYS") && q.next());
    // Two workers with 50 inserts each give 100 different keys.
    EXPECT_EQ(q.value(0).toInt(), 100);
}

// Another data source of the terminal, opened beside the main connection.
class OtherDataSourceServer : public ServerConnection {
protected:
    void addSource(int id, const QString &name, const QString &host, const QString &file, const QString &pw)
    {
        QSqlQuery q = dmData->localQuery();
        q.prepare("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, db_pw) "
                  "values (?, ?, ?, ?, ?, 'SYSDBA', ?)");
        // The values follow the order of the placeholders. The user is fixed in the statement, so
        // the password comes straight after the file name.
        for (const QVariant &v : QVariantList{id, name, host, dir, file, pw})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    }
};

TEST_F(OtherDataSourceServer, ListsTheOthersAndOpensOnlyARowWithAHost)
{
    QString error;
    ASSERT_TRUE(qv::createMainDatabase(dir + "/OTRA.FDB", &error, {"localhost", "SYSDBA", password})) << qPrintable(error);
    // The three rows differ where it matters: 7 is complete, 8 has a host of blanks only, and 9
    // has a wrong password for the same file.
    addSource(7, "Sucursal norte", "localhost", "OTRA.FDB", password);
    addSource(8, "Sin host", "  ", "OTRA.FDB", password);
    addSource(9, "Clave mala", "localhost", "OTRA.FDB", password + "x");

    QStringList names;
    for (const qv::DataSourceRow &r : qv::otherDataSources(dmData->dbLocal(), 1))
        names << QString::number(r.id) + ":" + r.name;
    // The id passed to otherDataSources is the terminal's current source, and that row must be
    // left out of the list.
    EXPECT_FALSE(names.contains("1:" + dmData->FStrOrigenData));
    EXPECT_TRUE(names.contains("7:Sucursal norte"));

    qv::OtherDataSource other = qv::openOtherDataSource(dmData->dbLocal(), 7, "otherdb", dir);
    ASSERT_TRUE(other.ok);
    // rdb$database has exactly one row in every Firebird database, so the answer 1 shows a working
    // connection.
    EXPECT_EQ(qv::scalarInt(other.db, "select count(*) from rdb$database"), 1);
    EXPECT_TRUE(other.db.databaseName().endsWith("OTRA.FDB"));
    qv::closeOtherDataSource("otherdb");
    EXPECT_FALSE(QSqlDatabase::contains("otherdb"));

    // A host of blanks and a row that does not exist end in the same message.
    for (int id : {8, 42}) {
        other = qv::openOtherDataSource(dmData->dbLocal(), id, "otherdb", dir);
        EXPECT_FALSE(other.ok);
        EXPECT_EQ(other.message, "No se encontró un Host asignado.");
    }
    // A connection that does not open says nothing of its own and leaves nothing behind.
    other = qv::openOtherDataSource(dmData->dbLocal(), 9, "otherdb", dir);
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(other.message.isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("otherdb"));
}

namespace {
// The terminal's file as a second connection of the program sees it.
class TerminalFile : public qvtest::CoreTest {
protected:
    void TearDown() override
    {
        // The second connection is closed before the base class takes down what it set up.
        closeOther();
        qvtest::CoreTest::TearDown();
    }
    // A second read-write connection, which leaves its commits in the log.
    QSqlDatabase other()
    {
        if (!QSqlDatabase::contains("otherterminal")) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "otherterminal");
            QString error;
            EXPECT_TRUE(qv::openTerminalFile(db, folder->localDatabase(), qv::TerminalFileAccess::ReadWrite, &error))
                << qPrintable(error);
            // Turns off automatic checkpoints on this connection, so its commits stay in the -wal
            // file. The tests rely on that to prove that a reader looks in the log and not just in
            // the main file.
            qvtest::exec(db, "pragma wal_autocheckpoint = 0");
        }
        // The false argument returns the handle without trying to open the connection.
        return QSqlDatabase::database("otherterminal", false);
    }
    // Does nothing when there is no such connection, so a test may call it midway and TearDown may
    // call it again.
    void closeOther()
    {
        if (!QSqlDatabase::contains("otherterminal"))
            return;
        // The handle is a temporary that is gone at the end of the statement, so none is left in
        // use when the connection is removed.
        QSqlDatabase::database("otherterminal", false).close();
        QSqlDatabase::removeDatabase("otherterminal");
    }
    // QFileInfo gives 0 for a missing file too, so a size above zero means that the log exists and
    // has content.
    qint64 logSize() const { return QFileInfo(folder->localDatabase() + "-wal").size(); }
};
} // namespace

// Every read-write connection runs the file in WAL mode without a forced write per
// commit, and waits on another connection's lock instead of failing.
TEST_F(TerminalFile, OpensInWalModeWithNormalSyncAndABusyTimeout)
{
    EXPECT_EQ(qvtest::localValue("pragma journal_mode").toString(), "wal");
    EXPECT_EQ(qvtest::localValue("pragma synchronous").toInt(), 1) << "NORMAL";
    EXPECT_EQ(qvtest::localValue("pragma busy_timeout").toInt(), qv::TerminalFileBusyTimeoutMs);
    EXPECT_EQ(qvtest::value(other(), "pragma busy_timeout").toInt(), qv::TerminalFileBusyTimeoutMs);
    for (const char *beside : {"-wal", "-shm"})
        EXPECT_EQ(QFile::permissions(folder->localDatabase() + beside) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << beside << " is readable by its owner alone, like the file";

    qvtest::ProgramFolder fresh(false);
    QString error;
    ASSERT_TRUE(qv::createLocalDatabase(fresh.localDatabase(), &error)) << qPrintable(error);
    // WAL mode is recorded in the file itself, so a connection opened later sees it without
    // setting it.
    EXPECT_EQ(qvtest::valueInFile("QSQLITE", fresh.localDatabase(), "pragma journal_mode").toString(), "wal")
        << "a new file is made in WAL mode";
    EXPECT_FALSE(QFileInfo::exists(fresh.localDatabase() + "-wal")) << "and closed with its log emptied";
}

// The first-run check reads the file for reading alone: with commits of another
// connection still in the log, after a till was killed (its log left, the index
// beside it gone), and with no connection open.
TEST_F(TerminalFile, FirstRunFlagReadsAWalFileOpenElsewhereOrNot)
{
    qvtest::exec(other(), "update config_firstrun set bFirstRun = 0");
    // Moves the flag 0 into the main file and empties the log. The 1 written next is then in the
    // log alone, and a reader that ignored the log would answer false.
    qvtest::exec(other(), "pragma wal_checkpoint(TRUNCATE)");
    qvtest::exec(other(), "update config_firstrun set bFirstRun = 1");
    ASSERT_GT(logSize(), 0) << "the flag is set in the log alone";
    EXPECT_TRUE(read_first_run_flag());

    {
        qvtest::ProgramFolder killed(false);
        ASSERT_TRUE(QFile::copy(folder->localDatabase(), killed.localDatabase()));
        // Database and log are copied but not the -shm index, which is how a killed program can
        // leave them. The main file of the copy still says 0, so true can come only from its log.
        ASSERT_TRUE(QFile::copy(folder->localDatabase() + "-wal", killed.localDatabase() + "-wal"));
        EXPECT_TRUE(read_first_run_flag()) << "a log without its index";
    }

    qvtest::exec(other(), "update config_firstrun set bFirstRun = 0");
    EXPECT_FALSE(read_first_run_flag());
    qvtest::exec(other(), "update config_firstrun set bFirstRun = 1");
    EXPECT_TRUE(read_first_run_flag());

    closeOther();
    // The data modules hold a connection to the file too. SQLite folds the log into the main file
    // and deletes it only when the last connection closes.
    qvtest::deleteDataModules();
    EXPECT_FALSE(QFileInfo::exists(folder->localDatabase() + "-wal")) << "the last connection empties the log";
    EXPECT_TRUE(read_first_run_flag());
    // Makes the modules again, so TearDown finds them as SetUp left them.
    qvtest::createDataModules();
}

// The station switches read what another connection committed, and are not held
// up by that connection's open write.
TEST_F(TerminalFile, StationSwitchesReadAFileAnotherConnectionWrites)
{
    qvtest::exec(other(), "update config set widthPanelPTV = 320, bmodogrid = 1 where id = 1");
    ASSERT_GT(logSize(), 0);
    EXPECT_EQ(dmDatalocal->width_panelptv(), 320);
    EXPECT_TRUE(dmDatalocal->modogrid());

    ASSERT_TRUE(other().transaction());
    // The write is still uncommitted. In WAL mode readers keep seeing the last commit, 320, and do
    // not wait; 999 appears only after the commit below, which also shows that the width is read
    // anew on each call.
    qvtest::exec(other(), "update config set widthPanelPTV = 999, bmodogrid = 0 where id = 1");
    EXPECT_EQ(dmDatalocal->width_panelptv(), 320);
    EXPECT_TRUE(dmDatalocal->modogrid());
    ASSERT_TRUE(other().commit());
    EXPECT_EQ(dmDatalocal->width_panelptv(), 999);
}

// A write of the working copy waits for another connection's write to end
// instead of failing on the lock.
TEST_F(TerminalFile, WorkingCopyWriteWaitsForAnotherConnectionsWrite)
{
    std::atomic<int> state{0}; // 1 holding the lock, -1 could not take it
    const QString file = folder->localDatabase();
    // The thread uses state and file by reference, so both ways out of the test wait for it before
    // those variables go away.
    std::unique_ptr<QThread> writer(QThread::create([&] {
        {
            // The inner block destroys the query and the handle before the connection is removed
            // by name.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lockholder");
            const bool opened = qv::openTerminalFile(db, file);
            QSqlQuery q(db);
            // Begin immediate takes the write lock at once, where a plain begin would wait until
            // the first write.
            if (opened && q.exec("begin immediate") && q.exec("update config set widthPanelPTV = 1 where id = 1")) {
                state = 1;
                QThread::msleep(300);
                q.exec("commit");
            } else {
                state = -1;
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("lockholder");
    }));
    writer->start();
    // The timed write may start only after the lock is held, otherwise there would be nothing to
    // wait for.
    while (state == 0)
        QThread::msleep(5);
    if (state != 1) {
        // FAIL returns from the test, and a QThread must not be destroyed while it is still
        // running.
        writer->wait();
        FAIL() << "the other connection could not take the write lock";
    }
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(dmData->executeScriptLocal({{"insert into parts (seq, id, id_prod, qty) values (1, 1, 1, 1)", {}}}));
    // The lock is held for about 300 ms, but the stopwatch starts a little after it was taken. The
    // limit of 100 leaves room for that delay and still rules out a write that did not wait.
    EXPECT_GE(waited.elapsed(), 100) << "the write went in while the other connection held the lock";
    writer->wait();
    // No message was shown, so the wait did not surface as an error to the user.
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 1);
}

// A terminal file an earlier version made lacks tables, columns and indexes this
// version writes: opening it adds them and keeps its rows.
TEST_F(TerminalFile, AnEarlierVersionsFileGainsWhatThisVersionAdded)
{
    // The modules are closed so that none of their connections holds the file while its schema is
    // cut back.
    qvtest::deleteDataModules();
    // Turns the current file into an older one: a row is stored first, then two columns, a table
    // and an index are dropped, and user_version goes back to 0.
    for (const char *sql : {"insert into in_items (id_prod, qty) values (7, 3)",
                            "alter table in_items drop column costo_leido",
                            "alter table in_items drop column b_costoleido",
                            "drop table tbl_abonosonline_aplicados",
                            "drop index ix_parts_parts_seq",
                            "pragma user_version = 0"})
        qvtest::exec(other(), sql);
    closeOther();
    // Creating the modules opens the file, and that opening has to bring back what was dropped.
    qvtest::createDataModules();
    ASSERT_TRUE(messages->asked.empty()) << qPrintable(messages->last());

    EXPECT_EQ(qvtest::localValue("select count(*) from in_items where id_prod = 7 and qty = 3").toInt(), 1)
        << "the file keeps its rows";
    // The coalesce turns a null into -1; without it toInt would read a null as 0, and a missing
    // default would pass unnoticed.
    EXPECT_EQ(qvtest::localValue("select coalesce(b_costoleido, -1) from in_items where id_prod = 7").toInt(), 0)
        << "a new column takes its default on the rows already there";
    EXPECT_TRUE(qvtest::localValue("select costo_leido from in_items where id_prod = 7").isNull());
    // Both names must be there again, the table and the index, which makes 2.
    EXPECT_EQ(qvtest::localValue("select count(*) from sqlite_master where name in "
                                 "('tbl_abonosonline_aplicados', 'ix_parts_parts_seq')")
                  .toInt(),
              2);
    // Goes through the program's own connection, to show that the restored table accepts a row as
    // well as being listed.
    qvtest::exec(dmData->dbLocal(), "insert into tbl_abonosonline_aplicados default values");
}
