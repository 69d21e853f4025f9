/*
 * Moves rows between two Firebird databases of the same schema with DataTransfer and checks both
 * what the host was told and what the target then holds. Each test builds a master and a target,
 * names them in a CompareRequest, and lets the transfer work through one SkemSession while
 * RecordingHost collects lines, errors and questions. The results are read over a separate
 * connection, so they do not rest on the transfer's own report. One test covers the full sync, the
 * other a sync of chosen tables.
 */
#include "test_workflow_support.h"

#include "datatransfer.h"
#include "fb_statement.h"

using namespace skemtest;
using skem::session::CompareRequest;
using skem::session::SkemSession;
using skem::transfer::DataTransfer;

namespace {

// Each part can show a fault of its own: a text blob, a computed column that cannot be written, a
// foreign key that ties the order of the tables, a generator. The trigger adds 100 to QTY each
// time it fires, so the stored number tells how often it ran: 3 becomes 103 after one insert and
// 203 after a second.
const char *const kSchema = R"(
CREATE GENERATOR GEN_ORDERS;
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(40), NOTE BLOB SUB_TYPE TEXT);
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, QTY INTEGER,
  TOTAL COMPUTED BY (QTY * 2), PRICE NUMERIC(15,2));
ALTER TABLE CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID);
SET TERM ^ ;
CREATE TRIGGER TRG_ORDERS_BI FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ORDERS, 1); NEW.QTY = NEW.QTY + 100; END^
SET TERM ; ^
)";

} // namespace

// Sync Data copies every row with its blobs (computed fields left to the
// server, triggers off so that values arrive unchanged), sets the generators,
// and its final compare and update brings the dropped keys and the inactive
// trigger back.
TEST(TransferSync, SyncDataCopiesRowsAndRestoresKeysAndTriggers)
{
    // The order brings its own ID, so the trigger draws nothing from GEN_ORDERS, and the 4711
    // expected later can come only from SET GENERATOR. With QTY 3 the master stores 103, and TOTAL
    // reads 206.
    const QString seed = QStringLiteral(
        "COMMIT;\nINSERT INTO CUSTOMERS VALUES (1, 'Ann', 'long note');\nINSERT INTO CUSTOMERS VALUES (2, 'Bob', NULL);\n"
        "INSERT INTO ORDERS (ID, CUSTOMER_ID, QTY, PRICE) VALUES (10, 1, 3, 9.5);\n"
        "SET GENERATOR GEN_ORDERS TO 4711;\n");
    TestDatabase master(QString::fromUtf8(kSchema) + seed);
    // Customer 99 exists in the target alone. The query below expects just customers 1 and 2, so a
    // full sync replaces the target's rows and does not merge them.
    TestDatabase target(QString::fromUtf8(kSchema)
                        + "COMMIT;\nINSERT INTO CUSTOMERS VALUES (99, 'Old', NULL);\n");
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    SkemSession session;
    RecordingHost host;
    CompareRequest request;
    request.master = alias("Master", master.path());
    request.target = alias("Target", target.path());
    DataTransfer transfer(session, host);
    ASSERT_TRUE(transfer.SyncData(request, {}));
    ASSERT_TRUE(host.errors.isEmpty()) << host.all().toStdString();
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains("Master-DataBase(Master) to Target-DataBase(Target)"));
    EXPECT_TRUE(host.lines.contains("Set Generator GEN_ORDERS To 4711;")) << host.all().toStdString();
    EXPECT_TRUE(host.lines.contains("Table ORDERS: 1 records."));
    EXPECT_EQ(host.lines.last(), "< Process finished! >");

    skem::fb::Database db;
    db.setDatabaseName(target.path());
    db.connect();
    // Covers a blob with text and a NULL blob; the NULL has to arrive as NULL, not as an empty
    // text.
    EXPECT_EQ(queryRows(db, "SELECT ID, NAME, NOTE FROM CUSTOMERS ORDER BY ID"),
              (QStringList{"1|Ann|long note", "2|Bob|<null>"}));
    // QTY arrives as the master stores it (103 after the master's own trigger):
    // the target's trigger was inactive during the move, or it would be 203.
    EXPECT_EQ(queryRows(db, "SELECT ID, CUSTOMER_ID, QTY, TOTAL, PRICE FROM ORDERS"), (QStringList{"10|1|103|206|9.5"}));
    // A step of 0 reads the generator without moving it, and RDB$DATABASE has a single row, so
    // there is one result.
    EXPECT_EQ(queryScalar(db, "SELECT GEN_ID(GEN_ORDERS, 0) FROM RDB$DATABASE"), 4711);
    // Two primary keys and one foreign key make 3. The filter is needed because the server lists
    // NOT NULL constraints in the same table.
    EXPECT_EQ(queryScalar(db, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE IN "
                         "('PRIMARY KEY', 'FOREIGN KEY')"),
              3);
    // 0 means active; a NULL in this column counts as active too, hence the COALESCE.
    EXPECT_EQ(queryScalar(db, "SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRG_ORDERS_BI'"),
              0);
}

// Sync Tables asks naming the target and the tables, moves only those, and
// ends by saying that keys and triggers come back with Compare and Update.
TEST(TransferSync, SyncTablesAsksNamingTablesAndPointsToCompareAndUpdate)
{
    // Both tables have a row in the master and none in the target, so a table moved without being
    // asked for would show in the counts at the end.
    TestDatabase master(QString::fromUtf8(kSchema)
                        + "COMMIT;\nINSERT INTO CUSTOMERS VALUES (1, 'Ann', NULL);\n"
                          "INSERT INTO ORDERS (ID, CUSTOMER_ID, QTY) VALUES (10, 1, 3);\n");
    TestDatabase target(QString::fromUtf8(kSchema));
    ASSERT_TRUE(master.ok() && target.ok());
    SkemSession session;
    RecordingHost host;
    CompareRequest request;
    request.master = alias("Master", master.path());
    request.target = alias("Target", target.path());
    DataTransfer transfer(session, host);

    EXPECT_EQ(transfer.ShowTables(request), (QStringList{"CUSTOMERS", "ORDERS"}));
    // Holds one No, for the first call. The second call sets no new answer and is expected to go
    // through.
    host.answers = {false};
    EXPECT_FALSE(transfer.SyncTables(request, {"CUSTOMERS"}));
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains("CUSTOMERS"));
    EXPECT_TRUE(host.questions[0].contains("Target-DataBase(Target)"));

    // The same request again after the refusal: saying No must not leave the session or the
    // transfer unable to run.
    EXPECT_TRUE(transfer.SyncTables(request, {"CUSTOMERS"})) << host.all().toStdString();
    EXPECT_TRUE(host.lines.last().contains("come back with Compare and Update")) << host.lines.last().toStdString();
    session.disconnectBoth();
    skem::fb::Database db;
    db.setDatabaseName(target.path());
    db.connect();
    EXPECT_EQ(queryScalar(db, "SELECT COUNT(*) FROM CUSTOMERS"), 1);
    // The master has one order, but ORDERS was not in the list, so it stays empty here.
    EXPECT_EQ(queryScalar(db, "SELECT COUNT(*) FROM ORDERS"), 0);
}
