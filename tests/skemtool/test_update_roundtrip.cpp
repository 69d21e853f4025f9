/*
 * Checks that a generated update script turns a real Firebird database into the shape of another
 * one without losing rows. Two DDL texts create a master and a target through isql, while two
 * builder functions describe the same databases by hand as object sets. The sets go through the
 * comparison, the resulting script runs against the target file, and the shapes extracted from
 * both files are then compared as text. A second test builds a copy from the script of the whole
 * master set. Each DDL text and its builder function describe one schema twice, so an edit to one
 * needs the matching edit in the other.
 */
#include "test_update_roundtrip_support.h"

#include "updatescript.h"

using namespace skemtest;
using namespace skem::model;
using skem::compare::TCompareRun;
using skem::script::TSQLExec;

namespace {

// Differences from the target text are the test cases: objects found here alone must be created,
// and same-named ones with other content must be altered. Statements stand in dependency order,
// such as P_B before P_A, which selects from it. SET TERM switches the terminator to ^ because
// procedure and trigger bodies contain semicolons, at which isql would otherwise cut them.
const char *const kMasterDdl = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) CHECK (VALUE <> '');
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0;
CREATE DOMAIN D_FLAG AS SMALLINT;
CREATE GENERATOR G_ORDERS;
CREATE GENERATOR G_NEW;
CREATE EXCEPTION E_BAD 'It''s bad';
CREATE EXCEPTION E_NEW 'new';
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME D_NAME, CITY VARCHAR(30), PRICE DOUBLE PRECISION, CREATED TIMESTAMP, NOTE VARCHAR(100) DEFAULT 'n/a');
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, QTY D_QTY, AMOUNT NUMERIC(15,2) DEFAULT 0, STATUS CHAR(1) DEFAULT 'N', TOTAL COMPUTED BY (QTY * AMOUNT));
CREATE TABLE ITEMS (A INTEGER, B VARCHAR(10), C INTEGER);
CREATE TABLE NEWTABLE (ID INTEGER NOT NULL, FLAG D_FLAG);
ALTER TABLE CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID);
ALTER TABLE NEWTABLE ADD CONSTRAINT PK_NEWTABLE PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS(ID) ON DELETE CASCADE;
ALTER TABLE CUSTOMERS ADD CONSTRAINT UQ_CUST_NAME UNIQUE (NAME);
ALTER TABLE ORDERS ADD CONSTRAINT CHK_AMOUNT CHECK (AMOUNT >= 0);
CREATE INDEX IDX_CITY ON CUSTOMERS(CITY);
CREATE INDEX IDX_STATUS ON ORDERS(STATUS);
ALTER INDEX IDX_STATUS INACTIVE;
CREATE DESC INDEX IDX_NEW ON ORDERS(AMOUNT);
CREATE VIEW V_CUST (ID, NAME) AS SELECT ID, NAME FROM CUSTOMERS;
CREATE VIEW V_NEW (ID) AS SELECT ID FROM NEWTABLE;
SET TERM ^ ;
CREATE PROCEDURE P_B (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; SUSPEND; END^
CREATE PROCEDURE P_A (X INTEGER) RETURNS (Y INTEGER) AS BEGIN SELECT Y FROM P_B(:X) INTO :Y; SUSPEND; END^
CREATE PROCEDURE P_TOTAL (AID INTEGER) RETURNS (T NUMERIC(15,2)) AS BEGIN SELECT SUM(AMOUNT) FROM ORDERS WHERE CUSTOMER_ID = :AID INTO :T; SUSPEND; END^
CREATE PROCEDURE P_USER (AID INTEGER) RETURNS (T NUMERIC(15,2)) AS BEGIN SELECT T FROM P_TOTAL(:AID) INTO :T; SUSPEND; END^
CREATE TRIGGER TRG_ORDERS_BIU FOR ORDERS ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN IF (NEW.STATUS IS NULL) THEN NEW.STATUS = 'N'; END^
CREATE TRIGGER TRG_CUST_AUD FOR CUSTOMERS ACTIVE AFTER UPDATE OR DELETE POSITION 5 AS BEGIN IF (OLD.ID < 0) THEN EXCEPTION E_BAD; END^
CREATE TRIGGER TRG_V_CUST FOR V_CUST ACTIVE BEFORE INSERT POSITION 0 AS BEGIN INSERT INTO CUSTOMERS (ID, NAME) VALUES (NEW.ID, NEW.NAME); END^
CREATE TRIGGER TRG_V_NEW FOR V_NEW ACTIVE BEFORE DELETE POSITION 0 AS BEGIN DELETE FROM NEWTABLE WHERE ID = OLD.ID; END^
SET TERM ; ^
CREATE ROLE R_SALES;
GRANT SELECT ON CUSTOMERS TO R_SALES;
GRANT SELECT, UPDATE ON ORDERS TO USER1;
GRANT EXECUTE ON PROCEDURE P_TOTAL TO USER1;
GRANT R_SALES TO USER2;
COMMENT ON TABLE CUSTOMERS IS 'Buyers'' list';
COMMENT ON COLUMN CUSTOMERS.CITY IS 'Town';
)";

// The OLD objects and the OBSOLETE column have no counterpart in the master and must disappear.
// COMMIT comes before the inserts because Firebird needs the new tables committed before rows go
// in. The rows also have to satisfy what the master adds: Ann and Bob are distinct for
// UQ_CUST_NAME, and 9.5 passes CHK_AMOUNT. Customer 1 goes in before order 10, which refers to it.
const char *const kTargetDdl = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) CHECK (VALUE > '');
CREATE DOMAIN D_QTY AS INTEGER;
CREATE DOMAIN D_OLD AS INTEGER;
CREATE GENERATOR G_ORDERS;
CREATE GENERATOR G_OLD;
CREATE EXCEPTION E_BAD 'bad';
CREATE EXCEPTION E_OLD 'old';
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME D_NAME, CITY VARCHAR(20), PRICE FLOAT, CREATED DATE, NOTE VARCHAR(100), OBSOLETE INTEGER);
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, QTY D_QTY, AMOUNT NUMERIC(15,2), STATUS CHAR(1) DEFAULT 'O', TOTAL COMPUTED BY (AMOUNT));
CREATE TABLE ITEMS (A INTEGER, C INTEGER, B VARCHAR(10));
CREATE TABLE OLDTABLE (ID INTEGER, V INTEGER);
ALTER TABLE CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID);
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS(ID);
ALTER TABLE ORDERS ADD CONSTRAINT CHK_OLD CHECK (AMOUNT > -1);
CREATE INDEX IDX_CITY ON CUSTOMERS(CITY);
CREATE INDEX IDX_STATUS ON ORDERS(STATUS);
CREATE INDEX IDX_OLD ON OLDTABLE(V);
CREATE VIEW V_CUST (ID, NAME) AS SELECT ID, NAME FROM CUSTOMERS WHERE ID > 0;
CREATE VIEW V_OLD (ID) AS SELECT ID FROM OLDTABLE;
SET TERM ^ ;
CREATE PROCEDURE P_TOTAL (AID INTEGER) RETURNS (T DOUBLE PRECISION) AS BEGIN T = 0; SUSPEND; END^
CREATE PROCEDURE P_USER (AID INTEGER) RETURNS (T NUMERIC(15,2)) AS BEGIN SELECT T FROM P_TOTAL(:AID) INTO :T; SUSPEND; END^
CREATE PROCEDURE P_OLD AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM OLDTABLE INTO :N; IF (N < 0) THEN EXCEPTION E_OLD; END^
CREATE TRIGGER TRG_ORDERS_BIU FOR ORDERS ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN NEW.STATUS = 'O'; END^
CREATE TRIGGER TRG_V_CUST FOR V_CUST ACTIVE BEFORE INSERT POSITION 0 AS BEGIN INSERT INTO CUSTOMERS (ID, NAME) VALUES (NEW.ID, NEW.NAME); END^
CREATE TRIGGER TRG_OLD FOR OLDTABLE ACTIVE AFTER INSERT POSITION 0 AS BEGIN EXECUTE PROCEDURE P_OLD; END^
SET TERM ; ^
CREATE ROLE R_OLD;
GRANT SELECT ON ORDERS TO USER1 WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE P_TOTAL TO USER1;
COMMIT;
INSERT INTO CUSTOMERS (ID, NAME, CITY, PRICE, CREATED, NOTE, OBSOLETE) VALUES (1, 'Ann', 'Oslo', 1.5, '2024-01-02', 'x', 7);
INSERT INTO CUSTOMERS (ID, NAME, CITY, PRICE, CREATED) VALUES (2, 'Bob', 'Rome', 2.25, '2024-03-04');
INSERT INTO ORDERS (ID, CUSTOMER_ID, QTY, AMOUNT) VALUES (10, 1, 3, 9.5);
INSERT INTO ITEMS (A, C, B) VALUES (1, 3, 'two');
)";

// The master's metadata as an extraction would read it.
void fillMaster(TObjs &set)
{
    // Objects are added so that whatever a later call refers to by pointer or by name already
    // exists: domains before columns, tables before keys and views, called procedures before their
    // callers.
    SetBuilder b(set);
    TDmnData *name = b.domain("D_NAME", FtVarchar, 40);
    // The source text holds the parenthesised condition without the CHECK keyword; defaults below
    // likewise leave out DEFAULT.
    name->Body->CheckSource = "(VALUE <> '')";
    b.domain("D_QTY", FtInteger)->Body->DefaultSource = "0";
    b.domain("D_FLAG", FtSmallInt);
    b.generator("G_ORDERS");
    b.generator("G_NEW");
    // This is the stored text with a single quote; the DDL doubles it as 'It''s bad' because it
    // stands inside an SQL literal. A generated script has to double it again.
    b.exception("E_BAD", "It's bad");
    b.exception("E_NEW", "new");

    TTblData *cust = b.table("CUSTOMERS");
    cust->Description = "Buyers' list";
    b.column(cust, "ID", FtInteger)->Nullable = false;
    b.domainColumn(cust, "NAME", "D_NAME");
    b.column(cust, "CITY", FtVarchar, 30)->Description = "Town";
    b.column(cust, "PRICE", FtDoublePrecision);
    b.column(cust, "CREATED", FtTimestamp);
    // Unlike the exception text, a default is SQL source, so the quotes belong to the value.
    b.column(cust, "NOTE", FtVarchar, 100)->DefaultSource = "'n/a'";

    TTblData *orders = b.table("ORDERS");
    b.column(orders, "ID", FtInteger)->Nullable = false;
    b.column(orders, "CUSTOMER_ID", FtInteger);
    b.domainColumn(orders, "QTY", "D_QTY");
    // Dialect 3 stores NUMERIC(15,2) as a scaled 64-bit integer, so the column is a FtBigInt with
    // precision 15 and scale 2: 9.50 is kept as 950.
    SetBuilder::numeric(b.column(orders, "AMOUNT", FtBigInt), 15, 2)->DefaultSource = "0";
    b.column(orders, "STATUS", FtChar, 1)->DefaultSource = "'N'";
    TFldData *total = b.computed(orders, "TOTAL", "(QTY * AMOUNT)");
    SetBuilder::uses(total, DepComputedField, orders, DepTable, "QTY");

    // ITEMS has the same columns and types in both databases. Here the order is A, B, C and in the
    // target A, C, B, so position is the sole difference to detect.
    TTblData *items = b.table("ITEMS");
    b.column(items, "A", FtInteger);
    b.column(items, "B", FtVarchar, 10);
    b.column(items, "C", FtInteger);

    TTblData *newTable = b.table("NEWTABLE");
    b.column(newTable, "ID", FtInteger)->Nullable = false;
    b.domainColumn(newTable, "FLAG", "D_FLAG");

    b.key(CtrPrimaryKey, "PK_CUSTOMERS", "CUSTOMERS", {"ID"});
    b.key(CtrPrimaryKey, "PK_ORDERS", "ORDERS", {"ID"});
    b.key(CtrPrimaryKey, "PK_NEWTABLE", "NEWTABLE", {"ID"});
    // The cascade rule is what separates this key from the target's FK_ORDERS_CUST, which has the
    // same name and columns but no delete rule.
    b.foreignKey("FK_ORDERS_CUST", "ORDERS", {"CUSTOMER_ID"}, "CUSTOMERS", {"ID"}, RuleCascade);
    b.key(CtrUnique, "UQ_CUST_NAME", "CUSTOMERS", {"NAME"});
    b.check("CHK_AMOUNT", "ORDERS", "(AMOUNT >= 0)");

    b.index("IDX_CITY", "CUSTOMERS", {"CITY"});
    // Matches the separate ALTER INDEX IDX_STATUS INACTIVE in the DDL. The target has the same
    // index active, so the state alone differs.
    b.index("IDX_STATUS", "ORDERS", {"STATUS"})->IndexActive = false;
    b.index("IDX_NEW", "ORDERS", {"AMOUNT"})->Descending = true;

    TViwData *vCust = b.view("V_CUST", {"ID", "NAME"}, "SELECT ID, NAME FROM CUSTOMERS");
    SetBuilder::uses(vCust, DepView, cust, DepTable, "ID");
    TViwData *vNew = b.view("V_NEW", {"ID"}, "SELECT ID FROM NEWTABLE");
    SetBuilder::uses(vNew, DepView, newTable, DepTable, "ID");

    TPrcData *pB = b.procedure("P_B", "BEGIN Y = X * 2; SUSPEND; END");
    SetBuilder::param(pB, true, "X", FtInteger);
    SetBuilder::param(pB, false, "Y", FtInteger);
    TPrcData *pA = b.procedure("P_A", "BEGIN SELECT Y FROM P_B(:X) INTO :Y; SUSPEND; END");
    SetBuilder::param(pA, true, "X", FtInteger);
    SetBuilder::param(pA, false, "Y", FtInteger);
    SetBuilder::uses(pA, DepProcedure, pB, DepProcedure);
    // P_TOTAL returns NUMERIC(15,2) here and DOUBLE PRECISION in the target. P_USER, which calls
    // it, is identical in both, so this pair covers a changed procedure with an unchanged caller
    // that depends on it.
    TPrcData *pTotal = b.procedure("P_TOTAL", "BEGIN SELECT SUM(AMOUNT) FROM ORDERS WHERE CUSTOMER_ID = :AID INTO :T; SUSPEND; END");
    SetBuilder::param(pTotal, true, "AID", FtInteger);
    SetBuilder::numeric(SetBuilder::param(pTotal, false, "T", FtBigInt), 15, 2);
    SetBuilder::uses(pTotal, DepProcedure, orders, DepTable, "AMOUNT");
    TPrcData *pUser = b.procedure("P_USER", "BEGIN SELECT T FROM P_TOTAL(:AID) INTO :T; SUSPEND; END");
    SetBuilder::param(pUser, true, "AID", FtInteger);
    SetBuilder::numeric(SetBuilder::param(pUser, false, "T", FtBigInt), 15, 2);
    SetBuilder::uses(pUser, DepProcedure, pTotal, DepProcedure);

    // Trigger bodies start with AS, whereas the procedure bodies above start after it.
    TTrgData *tOrders = b.trigger("TRG_ORDERS_BIU", "ORDERS", true, {EventInsert, EventUpdate}, 0,
                                  "AS BEGIN IF (NEW.STATUS IS NULL) THEN NEW.STATUS = 'N'; END");
    SetBuilder::uses(tOrders, DepTrigger, orders, DepTable, "STATUS");
    TTrgData *tCust = b.trigger("TRG_CUST_AUD", "CUSTOMERS", false, {EventUpdate, EventDelete}, 5,
                                "AS BEGIN IF (OLD.ID < 0) THEN EXCEPTION E_BAD; END");
    // The pointer returned for E_BAD was not kept, so it is looked up by name; this works because
    // the exception was added to the set earlier.
    SetBuilder::uses(tCust, DepTrigger, set.Exceptions().find("E_BAD"), DepException);
    // This trigger is the same in both sets while the query of its view differs, so it must still
    // exist after the view has been changed.
    TTrgData *tvCust = b.trigger("TRG_V_CUST", "V_CUST", true, {EventInsert}, 0,
                                 "AS BEGIN INSERT INTO CUSTOMERS (ID, NAME) VALUES (NEW.ID, NEW.NAME); END");
    SetBuilder::uses(tvCust, DepTrigger, vCust, DepView);
    SetBuilder::uses(tvCust, DepTrigger, cust, DepTable, "ID");
    TTrgData *tvNew = b.trigger("TRG_V_NEW", "V_NEW", true, {EventDelete}, 0,
                                "AS BEGIN DELETE FROM NEWTABLE WHERE ID = OLD.ID; END");
    SetBuilder::uses(tvNew, DepTrigger, vNew, DepView);

    b.role("R_SALES");
    // The third argument goes with the kind of object granted on: 0 for the tables here, 5 for the
    // procedure P_TOTAL below.
    b.grant(PrivSelect, "CUSTOMERS", 0, "R_SALES", GranteeRole);
    b.grant(PrivSelect | PrivUpdate, "ORDERS", 0, "USER1", GranteeUser);
    b.grant(PrivExecute, "P_TOTAL", 5, "USER1", GranteeUser);
    // Membership in a role has no privilege bits, so the mask is 0 and the role itself takes the
    // place of the object.
    b.grant(0, "R_SALES", GranteeRole, "USER2", GranteeUser);
    b.finish();
}

// Describes the schema part of kTargetDdl; the inserted rows have no place in a set. Objects
// missing here but present in the master, such as NEWTABLE or TRG_CUST_AUD, are left out on
// purpose, since they are the creation cases.
void fillTarget(TObjs &set)
{
    SetBuilder b(set);
    b.domain("D_NAME", FtVarchar, 40)->Body->CheckSource = "(VALUE > '')";
    b.domain("D_QTY", FtInteger);
    b.domain("D_OLD", FtInteger);
    b.generator("G_ORDERS");
    b.generator("G_OLD");
    b.exception("E_BAD", "bad");
    TExcData *eOld = b.exception("E_OLD", "old");

    TTblData *cust = b.table("CUSTOMERS");
    b.column(cust, "ID", FtInteger)->Nullable = false;
    b.domainColumn(cust, "NAME", "D_NAME");
    b.column(cust, "CITY", FtVarchar, 20);
    // PRICE and CREATED change type in the master, to DOUBLE PRECISION and TIMESTAMP. The stored
    // prices 1.5 and 2.25 are exact in binary, so widening from FLOAT adds no stray digits to the
    // output checked later.
    b.column(cust, "PRICE", FtFloat);
    b.column(cust, "CREATED", FtDate);
    b.column(cust, "NOTE", FtVarchar, 100);
    // Row 1 holds 7 in this column, so dropping it is tried on a column with data.
    b.column(cust, "OBSOLETE", FtInteger);

    TTblData *orders = b.table("ORDERS");
    b.column(orders, "ID", FtInteger)->Nullable = false;
    b.column(orders, "CUSTOMER_ID", FtInteger);
    b.domainColumn(orders, "QTY", "D_QTY");
    SetBuilder::numeric(b.column(orders, "AMOUNT", FtBigInt), 15, 2);
    b.column(orders, "STATUS", FtChar, 1)->DefaultSource = "'O'";
    // With this formula order 10 has a TOTAL of 9.50; the master's QTY * AMOUNT gives 28.50.
    TFldData *total = b.computed(orders, "TOTAL", "(AMOUNT)");
    SetBuilder::uses(total, DepComputedField, orders, DepTable, "AMOUNT");

    TTblData *items = b.table("ITEMS");
    b.column(items, "A", FtInteger);
    b.column(items, "C", FtInteger);
    b.column(items, "B", FtVarchar, 10);

    TTblData *old = b.table("OLDTABLE");
    b.column(old, "ID", FtInteger);
    b.column(old, "V", FtInteger);

    b.key(CtrPrimaryKey, "PK_CUSTOMERS", "CUSTOMERS", {"ID"});
    b.key(CtrPrimaryKey, "PK_ORDERS", "ORDERS", {"ID"});
    b.foreignKey("FK_ORDERS_CUST", "ORDERS", {"CUSTOMER_ID"}, "CUSTOMERS", {"ID"});
    b.check("CHK_OLD", "ORDERS", "(AMOUNT > -1)");

    b.index("IDX_CITY", "CUSTOMERS", {"CITY"});
    b.index("IDX_STATUS", "ORDERS", {"STATUS"});
    b.index("IDX_OLD", "OLDTABLE", {"V"});

    TViwData *vCust = b.view("V_CUST", {"ID", "NAME"}, "SELECT ID, NAME FROM CUSTOMERS WHERE ID > 0");
    SetBuilder::uses(vCust, DepView, cust, DepTable, "ID");
    TViwData *vOld = b.view("V_OLD", {"ID"}, "SELECT ID FROM OLDTABLE");
    SetBuilder::uses(vOld, DepView, old, DepTable, "ID");

    TPrcData *pTotal = b.procedure("P_TOTAL", "BEGIN T = 0; SUSPEND; END");
    SetBuilder::param(pTotal, true, "AID", FtInteger);
    SetBuilder::param(pTotal, false, "T", FtDoublePrecision);
    TPrcData *pUser = b.procedure("P_USER", "BEGIN SELECT T FROM P_TOTAL(:AID) INTO :T; SUSPEND; END");
    SetBuilder::param(pUser, true, "AID", FtInteger);
    SetBuilder::numeric(SetBuilder::param(pUser, false, "T", FtBigInt), 15, 2);
    SetBuilder::uses(pUser, DepProcedure, pTotal, DepProcedure);
    // The old objects are tied together: TRG_OLD sits on OLDTABLE and calls P_OLD, which reads
    // OLDTABLE and raises E_OLD. Firebird refuses to drop something still in use, so a working
    // order is trigger, procedure, then table and exception, with V_OLD gone before the table.
    TPrcData *pOld = b.procedure("P_OLD", "DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM OLDTABLE INTO :N; IF (N < 0) THEN EXCEPTION E_OLD; END");
    SetBuilder::uses(pOld, DepProcedure, old, DepTable);
    SetBuilder::uses(pOld, DepProcedure, eOld, DepException);

    TTrgData *tOrders = b.trigger("TRG_ORDERS_BIU", "ORDERS", true, {EventInsert, EventUpdate}, 0,
                                  "AS BEGIN NEW.STATUS = 'O'; END");
    SetBuilder::uses(tOrders, DepTrigger, orders, DepTable, "STATUS");
    TTrgData *tvCust = b.trigger("TRG_V_CUST", "V_CUST", true, {EventInsert}, 0,
                                 "AS BEGIN INSERT INTO CUSTOMERS (ID, NAME) VALUES (NEW.ID, NEW.NAME); END");
    SetBuilder::uses(tvCust, DepTrigger, vCust, DepView);
    SetBuilder::uses(tvCust, DepTrigger, cust, DepTable, "ID");
    TTrgData *tOld = b.trigger("TRG_OLD", "OLDTABLE", false, {EventInsert}, 0, "AS BEGIN EXECUTE PROCEDURE P_OLD; END");
    SetBuilder::uses(tOld, DepTrigger, pOld, DepProcedure);
    SetBuilder::uses(tOld, DepTrigger, old, DepTable);

    b.role("R_OLD");
    // The last argument, 1, stands for WITH GRANT OPTION. The master grants USER1 both SELECT and
    // UPDATE without it, so the update has to add one privilege and take the option away from the
    // other.
    b.grant(PrivSelect, "ORDERS", 0, "USER1", GranteeUser, 1);
    b.grant(PrivExecute, "P_TOTAL", 5, "USER1", GranteeUser);
    b.finish();
}

// Returns the output text and drops the success flag. A failing SELECT therefore shows up as a
// pattern that does not match, with the output printed in the failure message.
QString query(const QString &db, const QString &sql, const QString &folder)
{
    return runIsql(db, sql, folder).output;
}

} // namespace

// The property that matters most: the script brings a real target to the master's
// shape, runs without a failing statement, and keeps the target's rows.
TEST(UpdateRoundTrip, UpdatedTargetHasTheMasterShapeAndKeepsItsRows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString masterPath = dir.filePath("master.fdb");
    const QString targetPath = dir.filePath("target.fdb");
    IsqlResult made = createDatabase(masterPath, QString::fromUtf8(kMasterDdl), dir.path());
    ASSERT_TRUE(made.ok) << made.output.toStdString();
    made = createDatabase(targetPath, QString::fromUtf8(kTargetDdl), dir.path());
    ASSERT_TRUE(made.ok) << made.output.toStdString();

    // Has to be a named object, since an unnamed temporary would end its scope on this line,
    // before the sets are filled and compared.
    DialectScope dialect(3);
    TObjs master;
    TObjs target;
    fillMaster(master);
    fillTarget(target);
    target.DatabaseFile = targetPath;
    TSQLExec sql;
    TCompareRun run(master, target, sql, MaskAll, {});
    skem::compare::BuildUpdateScript(run);
    // An empty script would also run without errors, so this stops the test before that could be
    // taken for a successful update.
    ASSERT_TRUE(sql.HasChanges);

    const QString script = sql.scriptText();
    const IsqlResult update = runIsql(targetPath, script, dir.path());
    ASSERT_TRUE(update.ok) << update.output.toStdString() << "\n--- script ---\n" << script.toStdString();

    // Both shapes are read from the database files, not from the hand-built sets, so a slip in
    // fillMaster can surface here as a difference.
    const QStringList updatedShape = extractedShape(targetPath);
    const QStringList masterShape = extractedShape(masterPath);
    EXPECT_EQ(shapeDifference(updatedShape, masterShape), std::string());
    // Same statements in the same order: column positions and object order agree too.
    EXPECT_EQ(updatedShape.join("\n").toStdString(), masterShape.join("\n").toStdString());

    const QString rows = query(targetPath,
                               "SELECT ID, NAME, CITY, PRICE, CREATED, NOTE FROM CUSTOMERS ORDER BY ID;\n"
                               "SELECT ID, CUSTOMER_ID, QTY, AMOUNT, TOTAL FROM ORDERS;\n"
                               "SELECT A, B, C FROM ITEMS;\n",
                               dir.path());
    // The DATE value must come back as a timestamp at midnight. After 1.5 the pattern accepts
    // further digits, because isql prints a DOUBLE PRECISION with trailing zeros.
    EXPECT_TRUE(rows.contains(QRegularExpression("1 Ann\\s+Oslo\\s+1\\.5\\S*\\s+2024-01-02 00:00:00\\.0000\\s+x")))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains(QRegularExpression("2 Bob\\s+Rome"))) << rows.toStdString();
    // 28.50 is 3 * 9.50, which proves that the computed column uses the new formula on the
    // preserved values.
    EXPECT_TRUE(rows.contains(QRegularExpression("10\\s+1\\s+3\\s+9\\.50\\s+28\\.50"))) << rows.toStdString();
    // The row went in as A=1, C=3, B='two'. Selecting by name shows that each value stayed with
    // its column when the columns were reordered.
    EXPECT_TRUE(rows.contains(QRegularExpression("1 two\\s+3"))) << rows.toStdString();

    // A second comparison of the master with a target of the master's shape finds nothing.
    TObjs master2;
    TObjs updated;
    fillMaster(master2);
    fillMaster(updated);
    // A fresh object is needed because HasChanges in the first one is already true.
    TSQLExec second;
    TCompareRun again(master2, updated, second, MaskAll, {});
    skem::compare::BuildUpdateScript(again);
    EXPECT_FALSE(second.HasChanges) << second.scriptText().toStdString();
}

// The whole-set script of a set recreates the database it describes (descriptions
// and index states are not part of that script, and procedures stand in name order,
// so the one that calls a later one is left out here).
TEST(UpdateRoundTrip, WholeSetScriptRecreatesTheMasterShape)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString masterPath = dir.filePath("master.fdb");
    const QString copyPath = dir.filePath("copy.fdb");
    IsqlResult made = createDatabase(masterPath, QString::fromUtf8(kMasterDdl), dir.path());
    ASSERT_TRUE(made.ok) << made.output.toStdString();

    DialectScope dialect(3);
    TObjs master;
    fillMaster(master);
    // In name order P_A would be created before P_B, which it selects from. P_USER can stay, since
    // P_TOTAL sorts before it.
    master.Procedures().removeAt(master.Procedures().indexOf("P_A"));
    master.BuildScript();
    // BuildScript must run first, as the text is taken from ScriptLines.
    const QString script = master.ScriptLines.join("\r\n");
    made = createDatabase(copyPath, script, dir.path());
    ASSERT_TRUE(made.ok) << made.output.toStdString() << "\n--- script ---\n" << script.toStdString();

    // Applied to both shapes, because the master file still contains P_A, the comments and the
    // inactive index. The list is taken by value, so filtering leaves the caller's list alone. P_A
    // is matched anywhere in a statement: a new object called P_ADD, for instance, would drop out
    // of the comparison on both sides, so choose names without that sequence.
    auto withoutExtras = [](QStringList shape) {
        shape.removeIf([](const QString &s) {
            return s.startsWith("COMMENT ON") || s.startsWith("ALTER INDEX") || s.contains("P_A");
        });
        return shape;
    };
    EXPECT_EQ(shapeDifference(withoutExtras(extractedShape(copyPath)), withoutExtras(extractedShape(masterPath))),
              std::string());
}
