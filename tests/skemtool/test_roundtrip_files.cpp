#include "test_roundtrip_files_support.h"

using namespace roundtrip;
using namespace skem::model;

namespace {

// A shop's database as it should be: every object kind, triggers of several
// types (one event, two and three events, before and after, inactive, on a view),
// procedures that call each other, keys, checks (one over two lines), indexes of
// each kind, array columns and domains, roles, grants and descriptions.
const char *const kMasterDdl = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) CHECK (VALUE <> '');
CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0;
CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0 NOT NULL;
CREATE DOMAIN D_NOTE AS BLOB SUB_TYPE TEXT SEGMENT SIZE 80;
CREATE DOMAIN D_CODE AS CHAR(3) CHARACTER SET ISO8859_1;
CREATE DOMAIN D_TAGS AS VARCHAR(10) [4];
CREATE GENERATOR G_CUSTOMERS;
CREATE SEQUENCE G_ORDERS;
CREATE EXCEPTION E_STOCK 'Out of stock: ''%''';
CREATE EXCEPTION E_NEW 'New rule broken';
CREATE TABLE CUSTOMERS (
  ID INTEGER NOT NULL,
  NAME D_NAME NOT NULL,
  CITY VARCHAR(40),
  EMAIL VARCHAR(60),
  CREDIT D_MONEY,
  CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  COUNTRY D_CODE,
  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID),
  CONSTRAINT UQ_CUSTOMERS_NAME UNIQUE (NAME));
CREATE TABLE PRODUCTS (
  ID BIGINT NOT NULL PRIMARY KEY,
  TITLE VARCHAR(80) NOT NULL,
  PRICE NUMERIC(15,2) DEFAULT 0 CHECK (PRICE >= 0),
  STOCK INTEGER DEFAULT 0,
  ACTIVE BOOLEAN DEFAULT TRUE,
  HIDDEN D_FLAG,
  NOTE D_NOTE,
  SIZES INTEGER [0:3, 1:2],
  TAGS D_TAGS,
  CONSTRAINT CHK_PRODUCTS_TITLE CHECK (TITLE <> ''
    AND STOCK >= 0));
CREATE TABLE ORDERS (
  ID INTEGER NOT NULL,
  CUSTOMER_ID INTEGER NOT NULL,
  PRODUCT_ID BIGINT,
  QTY INTEGER DEFAULT 1,
  PRICE D_MONEY,
  TOTAL COMPUTED BY (QTY * PRICE),
  STATUS CHAR(1) DEFAULT 'N',
  CHANGED TIMESTAMP,
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT FK_ORDERS_PRODUCT FOREIGN KEY (PRODUCT_ID) REFERENCES PRODUCTS (ID) ON DELETE SET NULL,
  CONSTRAINT CHK_ORDERS_QTY CHECK (QTY > 0));
CREATE TABLE ORDER_LOG (
  ID INTEGER NOT NULL PRIMARY KEY,
  ORDER_ID INTEGER,
  WHAT VARCHAR(20),
  AT_TIME TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE INDEX IX_CUSTOMERS_CITY ON CUSTOMERS (CITY);
CREATE DESCENDING INDEX IX_ORDERS_CHANGED ON ORDERS (CHANGED);
CREATE UNIQUE INDEX IX_PRODUCTS_TITLE ON PRODUCTS (TITLE, ID);
CREATE INDEX IX_ORDERS_STATUS ON ORDERS (STATUS, CUSTOMER_ID);
ALTER INDEX IX_ORDERS_STATUS INACTIVE;
CREATE INDEX IX_CUSTOMERS_UPPER ON CUSTOMERS COMPUTED BY (UPPER(NAME));
CREATE VIEW V_ORDERS (ID, CUSTOMER, TOTAL) AS
  SELECT O.ID, C.NAME, O.TOTAL FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID;
CREATE VIEW V_STOCK (ID, TITLE, STOCK) AS SELECT ID, TITLE, STOCK FROM PRODUCTS WHERE ACTIVE;
SET TERM ^ ;
CREATE PROCEDURE P_PRICE (PRODUCT BIGINT) RETURNS (PRICE NUMERIC(15,2)) AS
BEGIN
  SELECT PRICE FROM PRODUCTS WHERE ID = :PRODUCT INTO :PRICE;
  SUSPEND;
END^
CREATE PROCEDURE P_TOTAL (PRODUCT BIGINT, QTY INTEGER) RETURNS (TOTAL NUMERIC(18,2)) AS
DECLARE VARIABLE P NUMERIC(15,2);
BEGIN
  SELECT PRICE FROM P_PRICE(:PRODUCT) INTO :P;
  TOTAL = P * QTY;
  SUSPEND;
END^
CREATE PROCEDURE P_ORDER_TOTALS RETURNS (ID INTEGER, TOTAL NUMERIC(18,2)) AS
BEGIN
  FOR SELECT ID, PRODUCT_ID, QTY FROM ORDERS INTO :ID, :TOTAL, :TOTAL DO
    SUSPEND;
END^
CREATE PROCEDURE P_LOG (ORDER_ID INTEGER, WHAT VARCHAR(20)) AS
BEGIN
  INSERT INTO ORDER_LOG (ID, ORDER_ID, WHAT) VALUES (GEN_ID(G_ORDERS, 1), :ORDER_ID, :WHAT);
END^
CREATE TRIGGER TRG_CUSTOMERS_BI FOR CUSTOMERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_CUSTOMERS, 1);
END^
CREATE TRIGGER TRG_ORDERS_BIU FOR ORDERS ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  NEW.CHANGED = CURRENT_TIMESTAMP;
  IF (NEW.STATUS IS NULL) THEN NEW.STATUS = 'N';
END^
CREATE TRIGGER TRG_ORDERS_AIU FOR ORDERS ACTIVE AFTER INSERT OR UPDATE POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE P_LOG NEW.ID, 'saved';
END^
CREATE TRIGGER TRG_PRODUCTS_AIUD FOR PRODUCTS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 3 AS
BEGIN
  IF (DELETING AND OLD.STOCK > 0) THEN EXCEPTION E_STOCK;
END^
CREATE TRIGGER TRG_ORDERS_BD FOR ORDERS INACTIVE BEFORE DELETE POSITION 1 AS
BEGIN
  IF (OLD.STATUS = 'S') THEN EXCEPTION E_NEW;
END^
CREATE TRIGGER TRG_V_STOCK_BU FOR V_STOCK ACTIVE BEFORE UPDATE POSITION 0 AS
BEGIN
  UPDATE PRODUCTS SET STOCK = NEW.STOCK WHERE ID = OLD.ID;
END^
SET TERM ; ^
CREATE ROLE R_SALES;
CREATE ROLE R_STORE;
GRANT SELECT ON CUSTOMERS TO R_SALES;
GRANT SELECT, INSERT, UPDATE ON ORDERS TO R_SALES;
GRANT UPDATE (STOCK) ON PRODUCTS TO R_STORE;
GRANT SELECT ON V_STOCK TO R_STORE WITH GRANT OPTION;
GRANT SELECT ON V_ORDERS TO R_SALES;
GRANT EXECUTE ON PROCEDURE P_TOTAL TO R_SALES;
GRANT EXECUTE ON PROCEDURE P_PRICE TO USER1;
GRANT R_SALES TO USER1;
GRANT R_STORE TO USER2;
COMMENT ON TABLE CUSTOMERS IS 'Buyers'' list';
COMMENT ON COLUMN CUSTOMERS.CITY IS 'Town';
COMMENT ON PROCEDURE P_TOTAL IS 'Price times quantity';
COMMENT ON PROCEDURE PARAMETER P_TOTAL.QTY IS 'Units';
COMMENT ON VIEW V_STOCK IS 'What can be sold';
COMMENT ON DOMAIN D_MONEY IS 'Two decimals';
COMMENT ON EXCEPTION E_STOCK IS 'Raised on deletes';
COMMENT ON TRIGGER TRG_ORDERS_BIU IS 'Stamps the change';
COMMENT ON INDEX IX_CUSTOMERS_CITY IS 'Look-up by town';
COMMIT;
INSERT INTO PRODUCTS (ID, TITLE, PRICE, STOCK) VALUES (1, 'Pen', 1.25, 10);
INSERT INTO CUSTOMERS (ID, NAME, CITY, EMAIL) VALUES (1, 'Ann', 'Oslo', 'ann@example.org');
INSERT INTO ORDERS (ID, CUSTOMER_ID, PRODUCT_ID, QTY, PRICE) VALUES (1, 1, 1, 2, 1.25);
)";

// The same shop one version earlier: narrower and differently ordered columns, a
// column and a table since removed (with a view, index, trigger and procedure on
// them), other defaults, checks, bodies, trigger types, keys, grants and roles;
// and rows in every table.
const char *const kTargetDdl = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) CHECK (VALUE > '');
CREATE DOMAIN D_MONEY AS NUMERIC(15,2);
CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0 NOT NULL;
CREATE DOMAIN D_OLD AS INTEGER;
CREATE GENERATOR G_CUSTOMERS;
CREATE GENERATOR G_OLD;
CREATE EXCEPTION E_STOCK 'No stock';
CREATE EXCEPTION E_OLD 'Old rule';
CREATE TABLE CUSTOMERS (
  ID INTEGER NOT NULL,
  CITY VARCHAR(20),
  NAME D_NAME NOT NULL,
  CREDIT D_MONEY,
  CREATED DATE,
  OBSOLETE D_OLD,
  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));
CREATE TABLE PRODUCTS (
  ID BIGINT NOT NULL PRIMARY KEY,
  TITLE VARCHAR(60) NOT NULL,
  PRICE NUMERIC(15,2) DEFAULT 1,
  STOCK INTEGER,
  ACTIVE BOOLEAN);
CREATE TABLE ORDERS (
  ID INTEGER NOT NULL,
  CUSTOMER_ID INTEGER NOT NULL,
  PRODUCT_ID BIGINT,
  QTY INTEGER DEFAULT 1,
  PRICE D_MONEY,
  TOTAL COMPUTED BY (PRICE),
  STATUS CHAR(1) DEFAULT 'O',
  CHANGED TIMESTAMP,
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID),
  CONSTRAINT CHK_ORDERS_OLD CHECK (QTY > -1));
CREATE TABLE OLD_NOTES (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER, TEXT VARCHAR(100));
CREATE INDEX IX_CUSTOMERS_CITY ON CUSTOMERS (CITY);
CREATE INDEX IX_ORDERS_CHANGED ON ORDERS (CHANGED);
CREATE INDEX IX_ORDERS_STATUS ON ORDERS (STATUS, CUSTOMER_ID);
CREATE INDEX IX_CUSTOMERS_OBSOLETE ON CUSTOMERS (OBSOLETE);
CREATE INDEX IX_OLD_NOTES ON OLD_NOTES (CUSTOMER_ID);
CREATE VIEW V_ORDERS (ID, CUSTOMER, TOTAL) AS
  SELECT O.ID, C.NAME, O.TOTAL FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID WHERE O.QTY > 0;
CREATE VIEW V_OBSOLETE (ID, OBSOLETE) AS SELECT ID, OBSOLETE FROM CUSTOMERS;
CREATE VIEW V_NOTES (ID, TEXT) AS SELECT ID, TEXT FROM OLD_NOTES;
SET TERM ^ ;
CREATE PROCEDURE P_PRICE (PRODUCT BIGINT) RETURNS (PRICE DOUBLE PRECISION) AS
BEGIN
  PRICE = 0;
  SUSPEND;
END^
CREATE PROCEDURE P_TOTAL (PRODUCT BIGINT) RETURNS (TOTAL NUMERIC(18,2)) AS
BEGIN
  SELECT PRICE FROM P_PRICE(:PRODUCT) INTO :TOTAL;
  SUSPEND;
END^
CREATE PROCEDURE P_NOTES (CUSTOMER INTEGER) RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM OLD_NOTES WHERE CUSTOMER_ID = :CUSTOMER INTO :N;
  IF (N < 0) THEN EXCEPTION E_OLD;
  SUSPEND;
END^
CREATE PROCEDURE P_OBSOLETE RETURNS (N INTEGER) AS
BEGIN
  SELECT MAX(OBSOLETE) FROM CUSTOMERS INTO :N;
  SUSPEND;
END^
CREATE TRIGGER TRG_CUSTOMERS_BI FOR CUSTOMERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.OBSOLETE = GEN_ID(G_OLD, 1);
END^
CREATE TRIGGER TRG_ORDERS_BIU FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.STATUS IS NULL) THEN NEW.STATUS = 'O';
END^
CREATE TRIGGER TRG_ORDERS_BD FOR ORDERS ACTIVE BEFORE DELETE POSITION 1 AS
BEGIN
  IF (OLD.STATUS = 'S') THEN EXCEPTION E_STOCK;
END^
CREATE TRIGGER TRG_OLD_NOTES_AI FOR OLD_NOTES ACTIVE AFTER INSERT POSITION 0 AS
DECLARE VARIABLE N INTEGER;
BEGIN
  SELECT N FROM P_NOTES(NEW.CUSTOMER_ID) INTO :N;
END^
CREATE TRIGGER TRG_V_NOTES_BI FOR V_NOTES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  INSERT INTO OLD_NOTES (ID, TEXT) VALUES (NEW.ID, NEW.TEXT);
END^
SET TERM ; ^
CREATE ROLE R_SALES;
CREATE ROLE R_OLD;
GRANT SELECT ON CUSTOMERS TO R_SALES WITH GRANT OPTION;
GRANT SELECT ON ORDERS TO R_SALES;
GRANT SELECT ON OLD_NOTES TO R_OLD;
GRANT SELECT ON V_ORDERS TO R_SALES;
GRANT EXECUTE ON PROCEDURE P_TOTAL TO R_SALES;
GRANT EXECUTE ON PROCEDURE P_NOTES TO USER1;
GRANT R_OLD TO USER1;
COMMENT ON TABLE CUSTOMERS IS 'Clients';
COMMIT;
INSERT INTO PRODUCTS (ID, TITLE, PRICE, STOCK, ACTIVE) VALUES (7, 'Ink', 3.5, 4, TRUE);
INSERT INTO PRODUCTS (ID, TITLE, PRICE, STOCK, ACTIVE) VALUES (8, 'Paper', 0.75, 0, FALSE);
INSERT INTO CUSTOMERS (ID, CITY, NAME, CREDIT, CREATED) VALUES (1, 'Oslo', 'Ann', 12.5, '2024-01-02');
INSERT INTO CUSTOMERS (ID, CITY, NAME, CREDIT, CREATED) VALUES (2, 'Rome', 'Bob', 0, '2024-03-04');
INSERT INTO ORDERS (ID, CUSTOMER_ID, PRODUCT_ID, QTY, PRICE, STATUS) VALUES (10, 1, 7, 3, 3.5, 'S');
INSERT INTO ORDERS (ID, CUSTOMER_ID, PRODUCT_ID, QTY, PRICE) VALUES (11, 2, 8, 1, 0.75);
INSERT INTO OLD_NOTES (ID, CUSTOMER_ID, TEXT) VALUES (1, 1, 'call back');
)";

// The target's rows that every update must keep, by the columns both shapes share.
const char *const kKeptRows[] = {
    "SELECT ID, NAME, CITY, CREDIT, CAST(CREATED AS DATE) FROM CUSTOMERS ORDER BY ID",
    "SELECT ID, CUSTOMER_ID, PRODUCT_ID, QTY, PRICE, STATUS FROM ORDERS ORDER BY ID",
    "SELECT ID, TITLE, PRICE, STOCK, ACTIVE FROM PRODUCTS ORDER BY ID",
};

class RoundTripFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompareMask = MaskAll;
        FTerminated = false;
        LogProc = nullptr;
    }
    void TearDown() override
    {
        CompareMask = MaskAll;
        CurrentDialect = 3;
    }
};

// Updates the target to the master and checks what an update must give: no
// statement fails, a second compare of the two databases finds nothing, and the
// server's own description of both is the same (`refused` lists changes the
// update may not force, as master/updated-target text pairs of that description).
void expectUpdateReachesMaster(const skemtest::TestDatabase &master, const skemtest::TestDatabase &target,
                               const QList<QPair<QString, QString>> &refused = {})
{
    Compare first(master.path(), target.path());
    ASSERT_TRUE(first.sql.HasChanges);
    const QString script = first.script();
    const std::vector<Failure> failures = runOnTarget(first.sql, first.target);
    EXPECT_TRUE(failures.empty()) << describe(failures) << "--- script ---\n" << script.toStdString();

    Compare second(master.path(), target.path());
    EXPECT_FALSE(second.sql.HasChanges) << second.script().toStdString() << "\n--- first script ---\n"
                                        << script.toStdString();
    QStringList updated = serverShape(target.path());
    for (const auto &[masterText, targetText] : refused) {
        EXPECT_TRUE(updated.join('\n').contains(targetText)) << targetText.toStdString();
        updated.replaceInStrings(targetText, masterText);
    }
    EXPECT_EQ(shapeDifference(updated, serverShape(master.path())), std::string())
        << "--- script ---\n" << script.toStdString();
}

} // namespace

// The property that matters most: an older target brought to the master's
// shape by its update script, statement by statement, keeps its rows, and a
// second compare of the two files finds nothing left to do.
TEST_F(RoundTripFiles, OlderTargetReachesTheMasterShapeAndKeepsItsRows)
{
    skemtest::TestDatabase master(QString::fromUtf8(kMasterDdl));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kTargetDdl));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    QList<QStringList> before;
    for (const char *sql : kKeptRows)
        before << rows(target.path(), sql);

    expectUpdateReachesMaster(master, target);

    for (int i = 0; i < int(std::size(kKeptRows)); ++i)
        EXPECT_EQ(rows(target.path(), kKeptRows[i]), before[i]) << kKeptRows[i];
}

// A database with no objects gets the whole master, in an order the server takes.
TEST_F(RoundTripFiles, EmptyTargetReceivesTheWholeMaster)
{
    skemtest::TestDatabase master(QString::fromUtf8(kMasterDdl));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target;
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    expectUpdateReachesMaster(master, target);
}

// Run the other way round, the update drops what the older shape never had and
// restores what it had, and the rows of the tables both keep survive.
TEST_F(RoundTripFiles, NewerTargetFallsBackToAnOlderMaster)
{
    skemtest::TestDatabase master(QString::fromUtf8(kTargetDdl));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kMasterDdl));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    const char *const kept = "SELECT ID, NAME, CREDIT FROM CUSTOMERS ORDER BY ID";
    const QStringList before = rows(target.path(), kept);

    // Shortening a text column is noted in the script, never forced.
    expectUpdateReachesMaster(master, target, {{"CITY VARCHAR(20)", "CITY VARCHAR(40)"},
                                               {"TITLE VARCHAR(60)", "TITLE VARCHAR(80)"}});
    EXPECT_EQ(rows(target.path(), kept), before);
}

// Two databases made from the same DDL compare equal: no statement at all.
TEST_F(RoundTripFiles, EqualDatabasesGiveNoStatement)
{
    skemtest::TestDatabase master(QString::fromUtf8(kMasterDdl));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kMasterDdl));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    Compare compare(master.path(), target.path());
    EXPECT_FALSE(compare.sql.HasChanges) << compare.script().toStdString();
}
