/*
 * Exercises the Firebird connection, transaction and statement classes against a real server,
 * mostly on databases that a test creates from a little SQL. The usual path is to open a
 * connection, start a transaction on it, then prepare, bind and execute a statement and step
 * through its rows with next. Statements run inside the transaction they were built with, so what
 * they see depends on when it started and how it ended. Failures are expected to arrive as FbError
 * exceptions, and several tests check the state left behind after one.
 */
#include "fb_database.h"
#include "fb_statement.h"
#include "skem_test_db.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QTime>

#include <gtest/gtest.h>

using skem::fb::ConnectParams;
using skem::fb::Database;
using skem::fb::FbError;
using skem::fb::Statement;
using skem::fb::Transaction;

namespace {

ConnectParams utf8Login()
{
    return ConnectParams{QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("UTF8")};
}

// Name and parameters must be in place before connect, which uses them. Errors are not caught
// here, so a failed connect ends the calling test with the exception.
void open(Database &db, const skemtest::TestDatabase &file, const ConnectParams &params = utf8Login())
{
    db.setDatabaseName(file.path());
    db.setParams(params);
    db.connect();
}

// Gives the first column of the first row and ignores further rows. No row and a null column both
// give a null QVariant. It reads in the caller's transaction, so an older snapshot yields older
// data.
QVariant scalar(Database &db, Transaction &tr, const QString &sql)
{
    Statement st(db, tr);
    st.prepare(sql);
    st.execute();
    if (!st.next())
        return QVariant();
    return st.value(0);
}

} // namespace

// The information items are read from the database, not defaults: they follow
// what gfix set and agree with the monitoring table.
TEST(FbDatabase, InfoItemsReflectTheDatabaseSettings)
{
    skemtest::TestDatabase file("CREATE TABLE T (A INTEGER);");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    // Two separate gfix runs, finished before the connection opens: -h sets the sweep interval and
    // -w async turns forced writes off. Both differ from what a new database has, so defaults
    // could not satisfy the checks below.
    for (const QStringList &args : {QStringList{"-h", "1234"}, QStringList{"-w", "async"}}) {
        gfix.start("gfix", args + QStringList{file.filePath()});
        ASSERT_TRUE(gfix.waitForFinished());
        ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAll().toStdString();
    }

    Database db;
    // The dialect reads 1 until a connection is made. The 3 expected after opening can therefore
    // only come from the database.
    EXPECT_EQ(db.sqlDialect(), 1);
    open(db, file);
    const skem::fb::DatabaseInfo info = db.info();
    EXPECT_EQ(info.sweepInterval, 1234);
    EXPECT_FALSE(info.forcedWrites);
    EXPECT_EQ(info.odsMajor, 12);
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_EQ(db.sqlDialect(), 3);
    EXPECT_TRUE(info.serverVersion.contains("3.0")) << info.serverVersion.toStdString();

    Transaction tr(db);
    tr.start();
    Statement mon(db, tr);
    mon.prepare("select MON$PAGE_SIZE, MON$ODS_MAJOR, MON$ODS_MINOR, MON$FORCED_WRITES, "
                "MON$SWEEP_INTERVAL, MON$SQL_DIALECT from MON$DATABASE");
    mon.execute();
    ASSERT_TRUE(mon.next());
    EXPECT_EQ(info.pageSize, mon.integer("MON$PAGE_SIZE"));
    EXPECT_EQ(info.odsMajor, mon.integer("MON$ODS_MAJOR"));
    EXPECT_EQ(info.odsMinor, mon.integer("MON$ODS_MINOR"));
    EXPECT_EQ(info.sweepInterval, mon.integer("MON$SWEEP_INTERVAL"));
    EXPECT_EQ(info.sqlDialect, mon.integer("MON$SQL_DIALECT"));
    // The monitoring column holds 0 or 1, so the bool is widened to compare them as numbers.
    EXPECT_EQ(int(info.forcedWrites), mon.integer("MON$FORCED_WRITES"));
}

// Statements are prepared in the database's own dialect: in dialect 1 a double
// quote starts a string, so this only reads back when the dialect was taken.
TEST(FbDatabase, DialectOneDatabaseIsPreparedInDialectOne)
{
    skemtest::TestDatabaseOptions options;
    options.dialect = 1;
    skemtest::TestDatabase file("CREATE TABLE T (A INTEGER);", options);
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database db;
    open(db, file);
    EXPECT_EQ(db.sqlDialect(), 1);
    Transaction tr(db);
    tr.start();
    // In dialect 3 the quoted word would be a column name, which RDB$DATABASE does not have, and
    // prepare would fail. That table holds one row, so the literal comes back once.
    EXPECT_EQ(scalar(db, tr, "select \"text\" from RDB$DATABASE").toString(), "text");
}

TEST(FbDatabase, ConnectFailureThrowsAndLeavesItDisconnected)
{
    Database db;
    db.setDatabaseName("/nonexistent/folder/none.fdb");
    db.setParams(utf8Login());
    try {
        db.connect();
        // FAIL leaves the test at once, so the check after the catch block runs only when connect
        // threw.
        FAIL() << "connect to a missing file succeeded";
    } catch (const FbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_NE(e.gdsCode(), 0);
    }
    EXPECT_FALSE(db.isConnected());
}

// A named placeholder used twice binds both places; text that only looks like
// a placeholder (in a literal, a quoted name or a comment) is left alone.
TEST(FbStatement, NamedPlaceholdersBindEveryUseAndSkipLiterals)
{
    // The second row differs only in M. It is filtered out only if the second use of the name is
    // bound to X as well.
    skemtest::TestDatabase file("CREATE TABLE \"A:B\" (N VARCHAR(10), M VARCHAR(10));"
                                "INSERT INTO \"A:B\" VALUES ('X', 'X');"
                                "INSERT INTO \"A:B\" VALUES ('X', 'Y');");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database db;
    open(db, file);
    Transaction tr(db);
    tr.start();
    Statement st(db, tr);
    // Four lookalikes must be skipped: one in a string, one in a block comment, one in the quoted
    // table name and one in a line comment. The line break ends that last comment, so the where
    // clause is still read.
    st.prepare("select ':NOT' || N /* :NOR */ from \"A:B\" -- :NEITHER\n"
               "where N = :NAME and M = :name and ? = 1");
    // Three places but one name: NAME and name are the same placeholder regardless of case, and
    // the question mark adds a place without a name.
    EXPECT_EQ(st.paramCount(), 3);
    EXPECT_EQ(st.paramNames(), QStringList{"NAME"});
    st.bind("NAME", "X");
    // Places count from zero across named and unnamed ones alike: the two uses of NAME are 0 and
    // 1, so the question mark is 2.
    st.bind(2, 1);
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toString(), ":NOTX");
    EXPECT_FALSE(st.next());
    EXPECT_THROW(st.bind("OTHER", 1), FbError);
}

// An unbound parameter is an error, not a silent null.
TEST(FbStatement, UnboundParameterIsAnError)
{
    skemtest::TestDatabase file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database db;
    open(db, file);
    Transaction tr(db);
    tr.start();
    Statement st(db, tr);
    st.prepare("select 1 from RDB$DATABASE where :A = 1 or :B = 1");
    st.bind("A", 1);
    EXPECT_THROW(st.execute(), FbError);
    // Binding a null QVariant counts as bound, unlike not binding at all.
    st.bind("B", QVariant());
    EXPECT_NO_THROW(st.execute());
}

// Every column type the tool reads or writes survives a bound insert and a
// select, nulls included; blobs cross the segment size.
TEST(FbStatement, ValuesRoundTripThroughEveryColumnType)
{
    skemtest::TestDatabase file(
        "CREATE TABLE V (ID INTEGER, S SMALLINT, I INTEGER, B BIGINT, N NUMERIC(18,4), D DOUBLE PRECISION,"
        " VC VARCHAR(20), C CHAR(5), DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN,"
        " TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, OC CHAR(4) CHARACTER SET OCTETS);");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    QString longText;
    // Each piece is 5 characters but 6 bytes in UTF-8, giving 45,000 characters and 54,000 bytes,
    // so a mix-up of the two lengths would show.
    for (int i = 0; i < 9000; ++i)
        longText += QStringLiteral("año%1 ").arg(i % 10);
    // Longer than the 65,535 bytes that one blob segment can hold, so it has to be written and
    // read in several pieces.
    QByteArray binary(70000, '\0');
    // Keeps the low byte of i * 7. As 7 is odd, each run of 256 bytes holds every byte value once,
    // zero included, so text handling of binary data would be noticed.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);

    struct Row
    {
        QVariantList values;
        QVariantList expected;
    };
    // One null for each column after ID; the count must follow the table definition.
    const QVariantList nulls(14);
    const QVariantList values{short(-7), 123456, Q_INT64_C(9000000000000), QStringLiteral("12345.6789"), 2.5,
                              QStringLiteral("Ñandú €"), QStringLiteral("ab"), QDate(2024, 2, 29),
                              QTime(13, 45, 10, 250), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), true,
                              longText, binary, QByteArray("\x01\x00\x02\x03", 4)};
    // Differs from the bound values where the column changes them: the NUMERIC given as text is
    // compared as a double, and CHAR(5) pads "ab" with three spaces.
    const QVariantList expected{-7, 123456, Q_INT64_C(9000000000000), 12345.6789, 2.5,
                                QStringLiteral("Ñandú €"), QStringLiteral("ab   "), QDate(2024, 2, 29),
                                QTime(13, 45, 10, 250), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), true,
                                longText, binary, QByteArray("\x01\x00\x02\x03", 4)};
    const std::vector<Row> rows{{values, expected}, {nulls, nulls}};

    Database db;
    open(db, file);
    Transaction tr(db);
    tr.start();
    Statement insert(db, tr);
    insert.prepare("insert into V values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (size_t r = 0; r < rows.size(); ++r) {
        // Place 0 is the ID, which is the row number, so the values start at place 1. The second
        // pass must replace each value of the first with a null.
        insert.bind(0, int(r));
        for (int i = 0; i < rows[r].values.size(); ++i)
            insert.bind(i + 1, rows[r].values[i]);
        insert.execute();
        EXPECT_EQ(insert.rowsAffected(), 1);
    }
    // Makes the rows permanent but keeps the transaction active, so the select below can use it
    // without another start.
    tr.commitRetaining();

    Statement select(db, tr);
    // ID is left out of the list so that column i lines up with expected[i].
    select.prepare("select S, I, B, N, D, VC, C, DT, TM, TS, BO, TB, BB, OC from V where ID = ?");
    for (size_t r = 0; r < rows.size(); ++r) {
        select.bind(0, int(r));
        select.execute();
        ASSERT_TRUE(select.next());
        for (int i = 0; i < rows[r].expected.size(); ++i) {
            const QVariant got = select.value(i);
            const QVariant &want = rows[r].expected[i];
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(select.columnName(i)).toStdString());
            EXPECT_EQ(got.isNull(), want.isNull());
            if (!want.isNull()) {
                if (want.typeId() == QMetaType::Double)
                    EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
                else
                    EXPECT_EQ(got, want) << got.toString().left(40).toStdString();
            }
        }
        EXPECT_FALSE(select.next());
    }
}

// "concurrency" is a snapshot and "nowait" fails at once on a locked row
// instead of waiting for the other transaction.
TEST(FbTransaction, SnapshotAndNoWaitLockConflict)
{
    skemtest::TestDatabase file("CREATE TABLE T (ID INTEGER, V INTEGER); INSERT INTO T VALUES (1, 0);");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database first, second;
    open(first, file);
    open(second, file);
    Transaction a(first), b(second);
    // Both transactions start before the update, so the second one's snapshot predates the change.
    a.start();
    b.start();

    Statement update(first, a);
    update.prepare("update T set V = V + 1 where ID = 1");
    update.execute();
    EXPECT_EQ(update.rowsAffected(), 1);

    Statement otherUpdate(second, b);
    otherUpdate.prepare("update T set V = 5 where ID = 1");
    try {
        // The first transaction commits further down in this same thread, so an update that waited
        // for it here would never return.
        otherUpdate.execute();
        FAIL() << "second update of a locked row did not fail";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains("concurrent")) << e.what();
    }
    a.commit();
    // The failed statement leaves its transaction usable, and its snapshot still shows 0 although
    // the other change is now committed. Only a new transaction sees 1.
    EXPECT_EQ(scalar(second, b, "select V from T").toInt(), 0);
    b.commit();
    b.start();
    EXPECT_EQ(scalar(second, b, "select V from T").toInt(), 1);
}

// Nothing is committed that the caller did not commit: a disconnect with an
// open transaction rolls it back, and its statements can be prepared again.
TEST(FbTransaction, DisconnectRollsBackAndReleasesStatements)
{
    skemtest::TestDatabase file("CREATE TABLE T (ID INTEGER);");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database db;
    open(db, file);
    Transaction tr(db);
    tr.start();
    Statement st(db, tr);
    st.prepare("insert into T values (1)");
    st.execute();
    db.disconnect();
    EXPECT_FALSE(tr.isActive());
    EXPECT_FALSE(st.isPrepared());

    db.connect();
    // The same transaction and statement objects serve the new connection, but the one must be
    // started and the other prepared again. The count of 0 proves the first insert was undone.
    tr.start();
    EXPECT_EQ(scalar(db, tr, "select count(*) from T").toInt(), 0);
    st.prepare("insert into T values (2)");
    st.execute();
    tr.commit();
    // A plain commit ends the transaction, unlike commitRetaining, so it has to be started again
    // before reading.
    tr.start();
    EXPECT_EQ(scalar(db, tr, "select count(*) from T").toInt(), 1);
}

// DDL runs through a statement; a procedure body's ":name" variables pass
// untouched with the placeholder check off, and EXECUTE PROCEDURE returns its row.
TEST(FbStatement, DdlAndExecuteProcedureReturningValues)
{
    skemtest::TestDatabase file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    Database db;
    open(db, file);
    Transaction tr(db);
    tr.start();
    Statement ddl(db, tr);
    // Must come before prepare, which would otherwise take :X in the body for a placeholder.
    ddl.setParamCheck(false);
    ddl.prepare("create procedure TWICE (X integer) returns (Y integer) as begin Y = :X * 2; end");
    EXPECT_EQ(ddl.type(), skem::fb::StatementType::Ddl);
    ddl.execute();
    // The server completes DDL at commit, so the procedure is committed before it is called.
    tr.commitRetaining();

    Statement call(db, tr);
    // The placeholder check is set per statement; this one still has it on, so :X is bound as a
    // parameter.
    call.prepare("execute procedure TWICE :X");
    call.bind("X", 21);
    call.execute();
    ASSERT_TRUE(call.next());
    EXPECT_EQ(call.value("Y").toInt(), 42);
    EXPECT_FALSE(call.next());

    Statement bad(db, tr);
    EXPECT_THROW(bad.prepare("select no_such_column from RDB$DATABASE"), FbError);
    EXPECT_FALSE(bad.isPrepared());
}

// With lc_ctype NONE text arrives as the database stores it; UTF-8 metadata
// still reads as the same text.
TEST(FbDatabase, NoneCharacterSetReadsStoredBytes)
{
    skemtest::TestDatabase file("CREATE EXCEPTION E_NAME 'Café ñ';");
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    for (const QString charset : {"UTF8", "NONE"}) {
        // A fresh connection for each character set. The locals are destroyed in reverse order:
        // statement, transaction, then database.
        Database db;
        open(db, file, ConnectParams{"SYSDBA", "masterkey", charset});
        Transaction tr(db);
        tr.start();
        Statement st(db, tr);
        st.prepare("select RDB$MESSAGE from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME = :NAME");
        st.bind("NAME", "E_NAME");
        st.execute();
        ASSERT_TRUE(st.next()) << charset.toStdString();
        EXPECT_EQ(st.text("RDB$MESSAGE"), "Café ñ") << charset.toStdString();
    }
}
