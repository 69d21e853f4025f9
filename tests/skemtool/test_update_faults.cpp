// Small schemas of the kinds real Firebird 3 databases hold, each through
// compare, update, a second compare and the server's own description of both.

#include "test_roundtrip_files_support.h"

using namespace roundtrip;
using namespace skem::model;

namespace {

using UpdateFaults = RoundTripTest;

// A procedure whose parameter has a domain, a default and NOT NULL reads a
// view; its caller leaves that parameter out.
const char *const kProcedures = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0;
CREATE DOMAIN D_NAME AS VARCHAR(20);
CREATE TABLE ITEMS (ID INTEGER NOT NULL, QTY D_QTY, NAME VARCHAR(20));
CREATE VIEW V_ITEMS (ID, QTY) AS SELECT ID, QTY FROM ITEMS%1;
SET TERM ^ ;
CREATE PROCEDURE P_COUNT (A_ID INTEGER NOT NULL, A_QTY D_QTY = 1, A_NAME TYPE OF D_NAME = 'x',
                          A_LIKE TYPE OF COLUMN ITEMS.NAME = NULL)
RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM V_ITEMS WHERE ID = :A_ID AND QTY >= :A_QTY INTO :N;
  SUSPEND;
END^
CREATE PROCEDURE P_CALLER (A_ID INTEGER) RETURNS (N INTEGER) AS
BEGIN
  SELECT N FROM P_COUNT(:A_ID) INTO :N;
  SUSPEND;
END^
SET TERM ; ^
)";

QString procedures(const char *viewTail)
{
    return QString::fromUtf8(kProcedures).arg(QLatin1String(viewTail));
}

// The stored body, line breaks folded.
QString procedureSource(const QString &path, const QString &name)
{
    const QStringList found =
        rows(path, QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '")
                       + name + QLatin1Char('\''));
    return found.value(0).simplified();
}

} // namespace

// A changed view empties the procedures that read it for the time of the
// update; they come back with their whole parameter list, so callers relying
// on a default still compile and nothing stays "BEGIN EXIT; END".
TEST_F(UpdateFaults, ProceduresOverAChangedViewComeBackWhole)
{
    skemtest::TestDatabase master(procedures(" WHERE QTY > 0"));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(procedures(""));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    Compare equal(master.path(), master.path());
    EXPECT_FALSE(equal.sql.HasChanges) << equal.script().toStdString();
    const QString header = equal.master.Procedures().find("P_COUNT")->ParamList();
    EXPECT_TRUE(header.contains("\"A_ID\" INTEGER NOT NULL")) << header.toStdString();
    EXPECT_TRUE(header.contains("\"A_QTY\" \"D_QTY\" = 1")) << header.toStdString();
    EXPECT_TRUE(header.contains("\"A_NAME\" TYPE OF \"D_NAME\" = 'x'")) << header.toStdString();
    EXPECT_TRUE(header.contains("\"A_LIKE\" TYPE OF COLUMN \"ITEMS\".\"NAME\" = NULL")) << header.toStdString();

    expectUpdateReachesMaster(master, target);
    EXPECT_FALSE(procedureSource(target.path(), "P_CALLER").contains("EXIT"));
    EXPECT_FALSE(procedureSource(target.path(), "P_COUNT").contains("EXIT"));
}

// When the master's body of an emptied procedure cannot be written, the run
// ends by putting the target's own header and body back.
TEST_F(UpdateFaults, AProcedureWhoseRestoreFailsGetsItsOwnBodyBack)
{
    skemtest::TestDatabase master(procedures(" WHERE QTY > 0"));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(procedures(""));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    const QString before = procedureSource(target.path(), "P_CALLER");

    Compare compare(master.path(), target.path());
    bool broken = false;
    for (auto &s : compare.sql.Items) {
        if (s->ObjectName == "P_CALLER" && s->UndoText.isEmpty()
            && (s->Action == skem::script::ActAlter || s->Action == skem::script::ActRestoreBody)) {
            s->Lines = QStringList{"ALTER PROCEDURE P_CALLER (A_ID INTEGER) RETURNS (N INTEGER) AS",
                                   "BEGIN SELECT N FROM P_NOWHERE INTO :N; SUSPEND; END"};
            broken = true;
        }
    }
    ASSERT_TRUE(broken) << compare.script().toStdString();
    const std::vector<Failure> failures = runOnTarget(compare.sql, compare.target);
    EXPECT_FALSE(failures.empty());
    EXPECT_EQ(procedureSource(target.path(), "P_CALLER"), before);
    EXPECT_FALSE(procedureSource(target.path(), "P_COUNT").contains("EXIT"));
}

namespace {

const skem::compare::TCompareOptions kCharSetOptions{true, true};

} // namespace

// The header isql writes after "SET SQL DIALECT 3;" gives the master its
// character set; a script without one leaves the target's set and columns alone.
TEST_F(UpdateFaults, MasterCharacterSetIsReadWhereverTheHeaderStands)
{
    skemtest::TestDatabaseOptions latin;
    latin.charset = QStringLiteral("ISO8859_1");
    const char *const ddl = "CREATE DOMAIN D_CODE AS VARCHAR(4);\nCREATE TABLE T (A VARCHAR(5), B D_CODE);\n";
    skemtest::TestDatabase target(QString::fromUtf8(ddl), latin);
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    const QString isqlHeader = QStringLiteral("\nSET SQL DIALECT 3; \n\n/* CREATE DATABASE '/x/shop.fdb' PAGE_SIZE 8192 "
                                              "DEFAULT CHARACTER SET ISO8859_1; */\n\n\nCOMMIT WORK;\n");
    for (const QString &head : {isqlHeader, QString(), QStringLiteral("SET SQL DIALECT 3;\n")}) {
        ScriptCompare compare(head + QString::fromUtf8(ddl), target.path(), kCharSetOptions);
        EXPECT_TRUE(compare.errors.isEmpty()) << head.toStdString();
        EXPECT_EQ(compare.master.CharacterSet, head == isqlHeader ? "ISO8859_1" : "");
        EXPECT_FALSE(compare.sql.HasChanges) << compare.script().toStdString();
    }
}

namespace {

// Sources as people type them: "--" comments after defaults, a computed column
// and checks, checks that begin with a comment or hold one after CHECK.
const char *const kCommentedSources = R"(
CREATE DOMAIN D_WHEN AS TIMESTAMP DEFAULT 'now' -- when written
;
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 /* one */ CHECK (VALUE > 0) -- positive
;
CREATE TABLE ITEMS (ID INTEGER NOT NULL, QTY INTEGER DEFAULT 1 -- one
, PRICE NUMERIC(12,2), TOTAL COMPUTED BY (QTY * PRICE) -- product
, NOTE VARCHAR(10) DEFAULT 'x' /* note */, SEEN D_WHEN, N D_QTY);
ALTER TABLE ITEMS ADD /* cantidad mínima */ CHECK (QTY >= 0);
ALTER TABLE ITEMS ADD CHECK /* precio */ (PRICE >= 0) -- never negative
;
ALTER TABLE ITEMS ADD CONSTRAINT CHK_NOTE CHECK (NOTE <> '') -- not blank
;
)";

} // namespace

// A "--" comment kept in a source ends with its line: what the update writes
// after it stays outside the comment, and a CHECK source that begins with a
// comment is cut at its keyword, not after five characters.
TEST_F(UpdateFaults, CommentsInStoredSourcesKeepTheDdlWhole)
{
    skemtest::TestDatabase master(QString::fromUtf8(kCommentedSources));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    for (const char *targetDdl : {"", "CREATE TABLE ITEMS (ID INTEGER NOT NULL, PRICE NUMERIC(12,2));"}) {
        skemtest::TestDatabase target(QString::fromUtf8(targetDdl));
        ASSERT_TRUE(target.ok()) << target.error().toStdString();
        expectUpdateReachesMaster(master, target);
    }
    Compare read(master.path(), master.path());
    QStringList checks;
    for (TCtrData *c : read.master.Checks())
        checks << c->CheckSource.simplified();
    checks.sort();
    EXPECT_EQ(checks, QStringList({"(NOTE <> '') -- not blank", "(QTY >= 0)", "/* precio */ (PRICE >= 0) -- never negative"}));
}

// Sources and descriptions of a database in a single-byte character set come
// back in that set, not as Latin-1.
TEST_F(UpdateFaults, SourcesOfAWin1251DatabaseReadInItsCharacterSet)
{
    skemtest::TestDatabaseOptions cyrillic;
    cyrillic.charset = QStringLiteral("WIN1251");
    skemtest::TestDatabase db(QString::fromUtf8("CREATE TABLE T (A INTEGER);\n"
                                                "ALTER TABLE T ADD CHECK /* количество */ (A > 0);\n"
                                                "COMMENT ON TABLE T IS 'Склад';\n"),
                              cyrillic);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    Compare read(db.path(), db.path());
    EXPECT_EQ(read.master.CharacterSet, "WIN1251");
    ASSERT_EQ(read.master.Checks().count(), 1);
    EXPECT_EQ(read.master.Checks().at(0)->CheckSource.trimmed(), QString::fromUtf8("/* количество */ (A > 0)"));
    EXPECT_EQ(read.master.Tables().find("T")->Description, QString::fromUtf8("Склад"));
    EXPECT_FALSE(read.sql.HasChanges) << read.script().toStdString();
}

namespace {

// Widenings, precisions, domain collations and key index names, over a target
// whose every table has rows.
const char *const kWiderMaster = R"(
CREATE DOMAIN D_NAME AS VARCHAR(30) CHARACTER SET UTF8;
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 NOT NULL;
CREATE TABLE CUSTOMERS (ID BIGINT NOT NULL, NAME D_NAME COLLATE UNICODE_CI, CREDIT NUMERIC(18,2),
  RATE NUMERIC(12,4), CODE VARCHAR(20), NICK D_NAME COLLATE UNICODE_CI,
  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID) USING INDEX IX_CUSTOMERS_PK);
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY USING INDEX IX_ORDERS_PK, CUSTOMER_ID BIGINT,
  QTY D_QTY, STATE CHAR(1) DEFAULT 'N' NOT NULL, WHEN_AT TIMESTAMP DEFAULT CURRENT_TIMESTAMP(0) NOT NULL,
  NOTE VARCHAR(10),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) USING INDEX IX_ORDERS_CUSTOMER);
)";

const char *const kWiderTarget = R"(
CREATE DOMAIN D_NAME AS VARCHAR(30) CHARACTER SET UTF8;
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 NOT NULL;
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, CODE VARCHAR(10), CREDIT NUMERIC(12,2), RATE NUMERIC(9,2),
  NAME D_NAME COLLATE UNICODE_CI, CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID));
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER, NOTE VARCHAR(10),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID));
COMMIT;
INSERT INTO CUSTOMERS (ID, CODE, CREDIT, RATE, NAME) VALUES (1, 'A-1', 1234567890.25, 1.25, 'Ann');
INSERT INTO CUSTOMERS (ID, CODE, CREDIT, RATE, NAME) VALUES (2, 'B-2', -0.5, 0, 'Bob');
INSERT INTO ORDERS (ID, CUSTOMER_ID, NOTE) VALUES (10, 1, 'first');
INSERT INTO ORDERS (ID, CUSTOMER_ID, NOTE) VALUES (11, 2, NULL);
)";

} // namespace

// What used to be "no differences": a larger precision, a wider integer, a
// domain column's collation, the index a key names with USING INDEX. Safe
// widenings are made in place; NOT NULL columns arrive on tables with rows;
// every row stays.
TEST_F(UpdateFaults, WideningsAndKeyIndexesReachTheMasterAndKeepTheRows)
{
    skemtest::TestDatabase master(QString::fromUtf8(kWiderMaster));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kWiderTarget));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    const QString kept = "SELECT C.ID, C.CODE, C.CREDIT, C.RATE, C.NAME, O.ID, O.NOTE FROM CUSTOMERS C "
                         "JOIN ORDERS O ON O.CUSTOMER_ID = C.ID ORDER BY O.ID";
    const QStringList before = rows(target.path(), kept);

    Compare first(master.path(), target.path());
    const QString script = first.script();
    for (const char *expected : {"ALTER COLUMN \"CREDIT\" TYPE NUMERIC(18,2)", "ALTER COLUMN \"ID\" TYPE BIGINT",
                                 "ALTER COLUMN \"RATE\" TYPE NUMERIC(12,4)", "ALTER COLUMN \"CODE\" TYPE VARCHAR(20)",
                                 "USING INDEX \"IX_CUSTOMERS_PK\"", "USING INDEX \"IX_ORDERS_CUSTOMER\""})
        EXPECT_TRUE(script.contains(expected)) << expected << "\n" << script.toStdString();

    expectUpdateReachesMaster(master, target);
    EXPECT_EQ(rows(target.path(), kept), before);
}

namespace {

// Kinds of Firebird 3: a temporary table of each kind and an identity column.
const char *const kFirebird3Kinds = R"(
CREATE GLOBAL TEMPORARY TABLE TMP_LINES (ID INTEGER, QTY INTEGER) ON COMMIT DELETE ROWS;
CREATE GLOBAL TEMPORARY TABLE TMP_SESSION (ID INTEGER) ON COMMIT PRESERVE ROWS;
CREATE TABLE TICKETS (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY, NOTE VARCHAR(10));
)";

} // namespace

// Temporary tables stay temporary (rows vanish at commit) and identity columns
// keep their identity; the same holds when the master is the server's own
// script of the database.
TEST_F(UpdateFaults, TemporaryTablesAndIdentityColumnsArriveAsTheyAre)
{
    skemtest::TestDatabase master(QString::fromUtf8(kFirebird3Kinds));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target;
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    expectUpdateReachesMaster(master, target);
    ASSERT_TRUE(target.run("INSERT INTO TMP_LINES (ID) VALUES (1);\nCOMMIT;\nINSERT INTO TICKETS (NOTE) VALUES ('a');\n"
                           "COMMIT;\n"));
    EXPECT_EQ(rows(target.path(), "SELECT COUNT(*) FROM TMP_LINES"), QStringList{"0"});
    EXPECT_EQ(rows(target.path(), "SELECT ID, NOTE FROM TICKETS"), QStringList{"1|a"});

    QProcess isql;
    isql.start("isql-fb", {"-x", master.path()});
    isql.waitForFinished(120000);
    ScriptCompare fromScript(QString::fromUtf8(isql.readAllStandardOutput()), target.path());
    EXPECT_TRUE(fromScript.errors.isEmpty());
    EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
}

// What exists only in the target is named in the compare log before the
// update drops it with its data.
TEST_F(UpdateFaults, DroppingTargetOnlyDataIsAnnounced)
{
    skemtest::TestDatabase master("CREATE TABLE T (A INTEGER);");
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target("CREATE TABLE T (A INTEGER, OLD_NOTE VARCHAR(5));\nCREATE TABLE GONE (X INTEGER);");
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    Compare compare(master.path(), target.path());
    const QString notes = compare.diffLines.join('\n');
    EXPECT_TRUE(notes.contains("Data loss: column T.OLD_NOTE")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("Data loss: table GONE")) << notes.toStdString();
}

namespace {

// Collations, PSQL functions and database triggers with what depends on them:
// a domain and columns on the collation; a computed column, a view and a
// procedure on the function; comments on the database, a sequence and a role.
const char *const kRoutinesMaster = R"(
CREATE COLLATION CI_UTF8 FOR UTF8 FROM UNICODE CASE INSENSITIVE;
CREATE DOMAIN D_CODE AS VARCHAR(10) COLLATE CI_UTF8;
SET TERM ^ ;
CREATE FUNCTION F_TAX (A NUMERIC(12,2) NOT NULL, RATE NUMERIC(5,2) = 16) RETURNS NUMERIC(18,2) DETERMINISTIC AS
BEGIN
  RETURN A * (100 + RATE) / 100;
END^
SET TERM ; ^
CREATE TABLE ITEMS (ID INTEGER NOT NULL, PRICE NUMERIC(12,2), GROSS COMPUTED BY (F_TAX(PRICE)),
                    CODE D_CODE, NAME VARCHAR(20) COLLATE CI_UTF8);
CREATE VIEW V_GROSS (ID, GROSS) AS SELECT ID, F_TAX(PRICE) FROM ITEMS;
SET TERM ^ ;
CREATE PROCEDURE P_TOTAL RETURNS (T NUMERIC(18,2)) AS
BEGIN
  SELECT SUM(F_TAX(PRICE)) FROM ITEMS INTO :T;
  SUSPEND;
END^
CREATE TRIGGER TR_CONNECT ACTIVE ON CONNECT POSITION 0 AS DECLARE N INTEGER; BEGIN N = 1; END^
CREATE TRIGGER TR_DDL ACTIVE AFTER CREATE TABLE OR DROP VIEW POSITION 3 AS BEGIN END^
SET TERM ; ^
CREATE SEQUENCE S_TICKET;
CREATE ROLE CASHIER;
COMMENT ON DATABASE IS 'till data';
COMMENT ON SEQUENCE S_TICKET IS 'ticket numbers';
COMMENT ON ROLE CASHIER IS 'front desk';
COMMENT ON FUNCTION F_TAX IS 'with VAT';
COMMENT ON COLLATION CI_UTF8 IS 'codes';
)";

// An older shape: another function body and default, a function, collation and
// database triggers the master no longer has, each with users of its own.
const char *const kRoutinesTarget = R"(
CREATE COLLATION C_OLD FOR UTF8 FROM UNICODE NO PAD;
CREATE DOMAIN D_OLD AS VARCHAR(5) COLLATE C_OLD;
CREATE TABLE OLDT (NOTE VARCHAR(5) COLLATE C_OLD, K D_OLD);
SET TERM ^ ;
CREATE FUNCTION F_TAX (A NUMERIC(12,2) NOT NULL, RATE NUMERIC(5,2) = 15) RETURNS NUMERIC(18,2) DETERMINISTIC AS
BEGIN
  RETURN A * (100 + RATE) / 100 + 0;
END^
CREATE FUNCTION F_OLD (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A; END^
SET TERM ; ^
CREATE TABLE ITEMS (ID INTEGER NOT NULL, PRICE NUMERIC(12,2), GROSS COMPUTED BY (F_TAX(PRICE)),
                    OLDV COMPUTED BY (F_OLD(ID)));
CREATE VIEW V_OLD (X) AS SELECT F_OLD(ID) FROM ITEMS;
SET TERM ^ ;
CREATE PROCEDURE P_OLD RETURNS (X INTEGER) AS BEGIN X = F_OLD(1); SUSPEND; END^
CREATE TRIGGER TR_CONNECT ACTIVE ON CONNECT POSITION 0 AS BEGIN END^
CREATE TRIGGER TR_TX ACTIVE ON TRANSACTION COMMIT POSITION 0 AS BEGIN END^
CREATE TRIGGER TR_DDL ACTIVE BEFORE ANY DDL STATEMENT POSITION 0 AS BEGIN END^
SET TERM ; ^
CREATE SEQUENCE S_TICKET;
CREATE ROLE CASHIER;
COMMENT ON DATABASE IS 'old';
INSERT INTO ITEMS (ID, PRICE) VALUES (1, 10);
)";

QString serverScript(const QString &path)
{
    QProcess isql;
    isql.start("isql-fb", {"-x", path});
    isql.waitForFinished(120000);
    return QString::fromUtf8(isql.readAllStandardOutput());
}

} // namespace

// Into an empty database the collation comes before its domain and columns, the
// function before the column, view and procedure that call it; the server's own
// script of the master reads back as the master.
TEST_F(UpdateFaults, CollationsFunctionsAndDatabaseTriggersArriveBeforeTheirUsers)
{
    skemtest::TestDatabase master(QString::fromUtf8(kRoutinesMaster));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target;
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    expectUpdateReachesMaster(master, target);
    EXPECT_EQ(rows(target.path(), "SELECT COUNT(*) FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME = 'CI_UTF8'"),
              QStringList{"1"});

    ScriptCompare fromScript(serverScript(master.path()), master.path());
    for (const auto &e : fromScript.errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
    const TPrcData *tax = fromScript.master.Procedures().find(TPrcData::listKey("F_TAX", true));
    ASSERT_TRUE(tax && tax->IsFunction);
    EXPECT_EQ(tax->Description, "with VAT");
    EXPECT_EQ(fromScript.master.Description, "till data");
    EXPECT_EQ(fromScript.master.Roles().find("CASHIER")->Description, "front desk");
    EXPECT_EQ(fromScript.master.Generators().find("S_TICKET")->Description, "ticket numbers");
}

// A changed function, trigger event and comment are altered in place; what only
// the target has goes after its users: the view, computed column and procedure
// before the function, the domain and column before the collation. Rows stay.
TEST_F(UpdateFaults, ChangedAndTargetOnlyRoutinesAndCollationsReachTheMaster)
{
    skemtest::TestDatabase master(QString::fromUtf8(kRoutinesMaster));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kRoutinesTarget));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    expectUpdateReachesMaster(master, target);
    EXPECT_EQ(rows(target.path(), "SELECT ID, GROSS FROM ITEMS"), QStringList{"1|11.6"});
}

// A temporary table that changes between ON COMMIT DELETE and PRESERVE ROWS is
// made again with its key, index, trigger, comment and grant; one that a view
// still reads keeps its kind and the script says why.
TEST_F(UpdateFaults, TemporaryTableKindChangesOnlyWhereNothingUsesTheTable)
{
    const QString shape = QStringLiteral(
        "CREATE GLOBAL TEMPORARY TABLE TMP_CART (ID INTEGER NOT NULL, QTY INTEGER, TWICE COMPUTED BY (QTY * 2),\n"
        "  CONSTRAINT PK_TMP_CART PRIMARY KEY (ID)) ON COMMIT %1 ROWS;\n"
        "CREATE INDEX IX_TMP_CART_QTY ON TMP_CART (QTY);\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER TMP_CART_BI FOR TMP_CART ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.QTY = 1; END^\n"
        "SET TERM ; ^\n"
        "COMMENT ON TABLE TMP_CART IS 'cart';\n"
        "CREATE ROLE CASHIER;\n"
        "GRANT SELECT ON TMP_CART TO ROLE CASHIER;\n"
        "CREATE GLOBAL TEMPORARY TABLE TMP_READ (ID INTEGER) ON COMMIT %1 ROWS;\n"
        "CREATE VIEW V_READ (ID) AS SELECT ID FROM TMP_READ;\n");
    skemtest::TestDatabase master(shape.arg("PRESERVE"));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(shape.arg("DELETE"));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    Compare first(master.path(), target.path());
    const QString script = first.script();
    EXPECT_TRUE(script.contains("RECREATE GLOBAL TEMPORARY TABLE \"TMP_CART\"")) << script.toStdString();
    EXPECT_FALSE(script.contains("TABLE \"TMP_READ\"")) << script.toStdString();
    EXPECT_TRUE(script.contains("Not changed: temporary table TMP_READ is used by V_READ")) << script.toStdString();
    const std::vector<Failure> failures = runOnTarget(first.sql, first.target);
    EXPECT_TRUE(failures.empty()) << describe(failures) << script.toStdString();

    const QString kinds = "SELECT TRIM(RDB$RELATION_NAME), RDB$RELATION_TYPE FROM RDB$RELATIONS "
                          "WHERE RDB$RELATION_NAME STARTING WITH 'TMP_' ORDER BY 1";
    EXPECT_EQ(rows(target.path(), kinds), (QStringList{"TMP_CART|4", "TMP_READ|5"}));
    QStringList updated = serverShape(target.path());
    updated.replaceInStrings("TMP_READ(ID INTEGER) ON COMMIT DELETE ROWS", "TMP_READ(ID INTEGER) ON COMMIT PRESERVE ROWS");
    EXPECT_EQ(skemtest::shapeDifference(updated, serverShape(master.path())), std::string()) << script.toStdString();
}

// The server has no ALTER COLLATION: a changed collation that nothing uses is
// dropped and made again; one a column uses stays and the script says so.
TEST_F(UpdateFaults, AChangedCollationInUseStaysAndIsReported)
{
    const QString shape = QStringLiteral("CREATE COLLATION C_USED FOR UTF8 FROM UNICODE %1;\n"
                                         "CREATE COLLATION C_FREE FOR UTF8 FROM UNICODE %1;\n"
                                         "CREATE TABLE T (A VARCHAR(5) COLLATE C_USED);\n"
                                         "INSERT INTO T VALUES ('a');\n");
    skemtest::TestDatabase master(shape.arg("CASE INSENSITIVE"));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(shape.arg("NO PAD"));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    Compare first(master.path(), target.path());
    const QString script = first.script();
    EXPECT_TRUE(script.contains("DROP COLLATION \"C_FREE\"")) << script.toStdString();
    EXPECT_FALSE(script.contains("DROP COLLATION \"C_USED\"")) << script.toStdString();
    EXPECT_TRUE(script.contains("Not changed: collation C_USED is used by column T.A")) << script.toStdString();
    const std::vector<Failure> failures = runOnTarget(first.sql, first.target);
    EXPECT_TRUE(failures.empty()) << describe(failures) << script.toStdString();

    Compare second(master.path(), target.path());
    const QString notes = second.diffLines.join('\n');
    EXPECT_TRUE(notes.contains("C_USED not changed, used by column T.A")) << notes.toStdString();
    EXPECT_FALSE(notes.contains("C_FREE")) << notes.toStdString();
    EXPECT_EQ(rows(target.path(), "SELECT A FROM T"), QStringList{"a"});
}

namespace {

// Both directions on fresh files: the one shape brought to the other and back.
void expectBothWays(const QString &first, const QString &second,
                    const skemtest::TestDatabaseOptions &options = skemtest::TestDatabaseOptions(),
                    const QList<QPair<QString, QString>> &refusedForward = {},
                    const QList<QPair<QString, QString>> &refusedBack = {})
{
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "first as master" : "second as master");
        skemtest::TestDatabase master(forward ? first : second, options);
        ASSERT_TRUE(master.ok()) << master.error().toStdString();
        skemtest::TestDatabase target(forward ? second : first, options);
        ASSERT_TRUE(target.ok()) << target.error().toStdString();
        expectUpdateReachesMaster(master, target, forward ? refusedForward : refusedBack);
    }
}

skemtest::TestDatabaseOptions oneByte(const char *charset)
{
    skemtest::TestDatabaseOptions options;
    options.charset = QString::fromLatin1(charset);
    options.isqlCharset = options.charset;
    return options;
}

} // namespace

// Messages and comments of a database in a one-byte set, written in that set as
// its own programs write them: read back as written, so a compare of equal
// messages finds nothing and an update in either direction carries them whole.
TEST_F(UpdateFaults, ExceptionMessagesOfAOneByteDatabaseTravelBothWays)
{
    const QString master = QString::fromUtf8(
        "CREATE EXCEPTION E_EMPTY 'Склад пуст: ''№ 5''';\n"
        "CREATE EXCEPTION E_NEW 'Нет товара';\n"
        "COMMENT ON EXCEPTION E_EMPTY IS 'остаток';\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P_CHECK (N INTEGER) AS BEGIN IF (N < 0) THEN EXCEPTION E_EMPTY 'Мало: ' || N; END^\n"
        "SET TERM ; ^\n");
    const QString target = QString::fromUtf8(
        "CREATE EXCEPTION E_EMPTY 'Старое сообщение';\n"
        "CREATE EXCEPTION E_OLD 'Удалить';\n");
    expectBothWays(master, target, oneByte("WIN1251"));

    skemtest::TestDatabase same(master, oneByte("WIN1251"));
    ASSERT_TRUE(same.ok()) << same.error().toStdString();
    Compare equal(same.path(), same.path());
    EXPECT_FALSE(equal.sql.HasChanges) << equal.script().toStdString();
    EXPECT_EQ(equal.master.Exceptions().find("E_EMPTY")->Message, QString::fromUtf8("Склад пуст: '№ 5'"));
    EXPECT_EQ(equal.master.Exceptions().find("E_EMPTY")->Description, QString::fromUtf8("остаток"));

    expectBothWays(QString::fromUtf8("CREATE EXCEPTION E_EMPTY 'Almacén vacío: ¿y?';\n"),
                   QString::fromUtf8("CREATE EXCEPTION E_EMPTY 'Sin artículos';\n"), oneByte("ISO8859_1"));
}

namespace {

// What the server's own tool writes in ways of its own: typed computed columns
// with a character set, gathered into one ALTER TABLE of several clauses; a
// parameter typed after a system table's column; the smallest blob sub-type.
const char *const kServerToolShapes = R"(
CREATE TABLE ITEMS (ID INTEGER NOT NULL, NAME VARCHAR(10), RAW BLOB SUB_TYPE -32768,
  LABEL VARCHAR(20) CHARACTER SET UTF8 COMPUTED BY (NAME || 'x'), TWICE COMPUTED BY (ID * 2),
  NEXT_ID BIGINT COMPUTED BY (ID + 1));
SET TERM ^ ;
CREATE PROCEDURE P_RELATION (A_NAME TYPE OF COLUMN RDB$RELATIONS.RDB$RELATION_NAME, A_ITEM TYPE OF COLUMN ITEMS.NAME)
RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :A_NAME INTO :N;
  SUSPEND;
END^
SET TERM ; ^
)";

} // namespace

// The server's script of each database reads back as that database, and the
// shapes travel both ways, in UTF8 and in a one-byte set.
TEST_F(UpdateFaults, TheServerToolsScriptReadsBackAsItsDatabase)
{
    for (const char *charset : {"UTF8", "ISO8859_1"}) {
        SCOPED_TRACE(charset);
        skemtest::TestDatabase db(QString::fromUtf8(kServerToolShapes), oneByte(charset));
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ScriptCompare fromScript(serverScript(db.path()), db.path());
        for (const auto &e : fromScript.errors)
            ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
        EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
        expectBothWays(QString::fromUtf8(kServerToolShapes), QStringLiteral("CREATE TABLE ITEMS (ID INTEGER);"),
                       oneByte(charset));
    }
}

namespace {

// A function and a procedure of one name, each with its callers: a view and a
// computed column call the function, a procedure calls both.
const char *const kSharedNames = R"(
CREATE TABLE ITEMS (ID INTEGER NOT NULL, PRICE NUMERIC(12,2));
SET TERM ^ ;
CREATE FUNCTION F_GROSS (A NUMERIC(12,2)) RETURNS NUMERIC(18,2) AS BEGIN RETURN A * %1; END^
CREATE PROCEDURE F_GROSS (A NUMERIC(12,2)) RETURNS (G NUMERIC(18,2)) AS BEGIN G = A * %1; SUSPEND; END^
CREATE PROCEDURE P_BOTH (A NUMERIC(12,2)) RETURNS (X NUMERIC(18,2), Y NUMERIC(18,2)) AS
BEGIN
  X = F_GROSS(A);
  SELECT G FROM F_GROSS(:A) INTO :Y;
  SUSPEND;
END^
SET TERM ; ^
CREATE VIEW V_GROSS (ID, GROSS) AS SELECT ID, F_GROSS(PRICE) FROM ITEMS;
ALTER TABLE ITEMS ADD GROSS COMPUTED BY (F_GROSS(PRICE));
COMMENT ON FUNCTION F_GROSS IS 'the function';
COMMENT ON PROCEDURE F_GROSS IS 'the procedure';
)";

QString sharedNames(const char *rate)
{
    return QString::fromUtf8(kSharedNames).arg(QLatin1String(rate));
}

} // namespace

// Both routines are read, compared and written: into an empty database, over
// another version of both, back again, and from the server's own script.
TEST_F(UpdateFaults, AFunctionAndAProcedureOfOneNameBothArrive)
{
    skemtest::TestDatabase db(sharedNames("2"));
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    Compare read(db.path(), db.path());
    EXPECT_FALSE(read.sql.HasChanges) << read.script().toStdString();
    const TPrcData *function = read.master.Procedures().find(TPrcData::listKey("F_GROSS", true));
    const TPrcData *procedure = read.master.Procedures().find(TPrcData::listKey("F_GROSS", false));
    ASSERT_TRUE(function && procedure);
    EXPECT_TRUE(function->IsFunction);
    EXPECT_FALSE(procedure->IsFunction);
    EXPECT_EQ(function->Description, "the function");
    EXPECT_EQ(procedure->Description, "the procedure");

    expectBothWays(sharedNames("2"), QString());
    expectBothWays(sharedNames("2"), sharedNames("3"));

    ScriptCompare fromScript(serverScript(db.path()), db.path());
    for (const auto &e : fromScript.errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
}

namespace {

// NOT NULL columns without a default: new on a table with rows and on an empty
// one, made NOT NULL on a column with a NULL and on one without.
const char *const kNotNullMaster = R"(
CREATE TABLE FILLED (ID INTEGER NOT NULL, CODE VARCHAR(5) NOT NULL, NOTE VARCHAR(5) NOT NULL, QTY INTEGER NOT NULL);
CREATE TABLE EMPTY_ONE (ID INTEGER NOT NULL, CODE VARCHAR(5) NOT NULL);
)";

const char *const kNotNullTarget = R"(
CREATE TABLE FILLED (ID INTEGER NOT NULL, NOTE VARCHAR(5), QTY INTEGER);
CREATE TABLE EMPTY_ONE (ID INTEGER NOT NULL);
COMMIT;
INSERT INTO FILLED (ID, NOTE, QTY) VALUES (1, NULL, 4);
INSERT INTO FILLED (ID, NOTE, QTY) VALUES (2, 'b', 5);
)";

} // namespace

// What rows leave empty cannot be NOT NULL: the script asks for values in a note
// instead of a statement that fails on every run, so a second compare finds
// nothing to do; what no row stands in the way of is made NOT NULL. Rows stay.
TEST_F(UpdateFaults, NotNullWithoutADefaultOverRowsIsANote)
{
    skemtest::TestDatabase master(QString::fromUtf8(kNotNullMaster));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(QString::fromUtf8(kNotNullTarget));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();

    Compare first(master.path(), target.path());
    const QString script = first.script();
    for (const char *asked : {"FILLED.CODE is NOT NULL in the master", "FILLED.NOTE is NOT NULL in the master"})
        EXPECT_TRUE(script.contains(asked)) << asked << "\n" << script.toStdString();
    for (const char *column : {"CODE", "NOTE"})
        EXPECT_FALSE(script.contains(QStringLiteral("ALTER TABLE \"FILLED\" ALTER COLUMN \"%1\" SET NOT NULL;").arg(column)))
            << column << "\n" << script.toStdString();
    for (const char *set : {"\"FILLED\" ALTER COLUMN \"QTY\" SET NOT NULL;", "\"EMPTY_ONE\" ALTER COLUMN \"CODE\" SET NOT NULL;"})
        EXPECT_TRUE(script.contains(set)) << set << "\n" << script.toStdString();

    const QList<QPair<QString, QString>> refused{{"CODE VARCHAR(5) NOT NULL,", "CODE VARCHAR(5),"},
                                                 {"NOTE VARCHAR(5) NOT NULL,", "NOTE VARCHAR(5),"}};
    expectUpdateReachesMaster(master, target, refused);
    EXPECT_EQ(rows(target.path(), "SELECT ID, NOTE, QTY FROM FILLED ORDER BY ID"), (QStringList{"1|<null>|4", "2|b|5"}));
    Compare second(master.path(), target.path());
    EXPECT_TRUE(second.script().contains("FILLED.NOTE is NOT NULL in the master")) << second.script().toStdString();

    // The other way the columns lose NOT NULL, in a one-byte set as well.
    expectBothWays(QString::fromUtf8(kNotNullMaster), QStringLiteral("CREATE TABLE FILLED (ID INTEGER NOT NULL);\n"
                                                                     "INSERT INTO FILLED (ID) VALUES (1);\n"),
                   oneByte("ISO8859_1"),
                   {{"CODE VARCHAR(5) NOT NULL,", "CODE VARCHAR(5),"}, {"NOTE VARCHAR(5) NOT NULL,", "NOTE VARCHAR(5),"},
                    {"QTY INTEGER NOT NULL)", "QTY INTEGER)"}});
}

namespace {

// A procedure typed after a view's columns, and one read by a view that another
// view reads (the server then refuses to alter it), whose body raises an
// exception and reads a generator of its own.
const char *const kProceduresAndViews = R"(
CREATE TABLE ITEMS (ID INTEGER NOT NULL, NAME VARCHAR(20));
CREATE VIEW V_ITEMS (ID, NAME) AS SELECT ID, NAME FROM ITEMS;
CREATE EXCEPTION E_NONE 'no rows';
CREATE GENERATOR G_ROWS;
SET TERM ^ ;
CREATE PROCEDURE P_FIND (A_NAME TYPE OF COLUMN V_ITEMS.NAME) RETURNS (ID TYPE OF COLUMN V_ITEMS.ID) AS
BEGIN
  FOR SELECT ID FROM V_ITEMS WHERE NAME = :A_NAME INTO :ID DO SUSPEND;
END^
CREATE PROCEDURE P_ROWS RETURNS (ID INTEGER, NAME VARCHAR(20)) AS
BEGIN
  IF (GEN_ID(G_ROWS, 0) < 0) THEN EXCEPTION E_NONE;
  FOR SELECT ID, NAME FROM ITEMS INTO :ID, :NAME DO SUSPEND;
END^
SET TERM ; ^
CREATE VIEW V_ROWS (ID, NAME) AS SELECT ID, NAME FROM P_ROWS;
CREATE VIEW V_TOP (ID) AS SELECT ID FROM V_ROWS;
)";

} // namespace

// Into an empty database the header typed after a view comes after the view, and
// the body read by the views comes before them; back again both go; the server's
// script of the database reads back as the database.
TEST_F(UpdateFaults, ProceduresMeetTheirViewsInTheOrderTheServerNeeds)
{
    expectBothWays(QString::fromUtf8(kProceduresAndViews), QString());
    expectBothWays(QString::fromUtf8(kProceduresAndViews),
                   QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL, NAME VARCHAR(20));\n"
                                  "CREATE VIEW V_ITEMS (ID, NAME) AS SELECT ID, NAME FROM ITEMS WHERE ID > 0;\n"
                                  "INSERT INTO ITEMS VALUES (1, 'a');\n"));

    skemtest::TestDatabase db(QString::fromUtf8(kProceduresAndViews));
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ScriptCompare fromScript(serverScript(db.path()), db.path());
    for (const auto &e : fromScript.errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
}

namespace {

// Defaults that end in a "--" comment, changed in place on a column and a domain.
const char *const kCommentedDefaults = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT %1 -- the usual
;
CREATE TABLE ITEMS (ID INTEGER NOT NULL, NOTE VARCHAR(10) DEFAULT '%2' -- shown
, QTY D_QTY, STATE CHAR(1) DEFAULT '%3' -- new
 NOT NULL);
INSERT INTO ITEMS (ID, NOTE, QTY, STATE) VALUES (1, 'a', 1, 'A');
)";

QString commentedDefaults(const char *qty, const char *note, const char *state)
{
    return QString::fromUtf8(kCommentedDefaults).arg(QLatin1String(qty), QLatin1String(note), QLatin1String(state));
}

} // namespace

// A default changed in place keeps its comment and settles: the second compare
// finds nothing, either way, in UTF8 and in a one-byte set.
TEST_F(UpdateFaults, ChangedDefaultsWithACommentSettle)
{
    for (const char *charset : {"UTF8", "ISO8859_1"}) {
        SCOPED_TRACE(charset);
        expectBothWays(commentedDefaults("1", "n", "N"), commentedDefaults("2", "m", "M"), oneByte(charset));
        skemtest::TestDatabase db(commentedDefaults("1", "n", "N"), oneByte(charset));
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ScriptCompare fromScript(serverScript(db.path()), db.path());
        for (const auto &e : fromScript.errors)
            ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
        EXPECT_FALSE(fromScript.sql.HasChanges) << fromScript.script().toStdString();
        skemtest::TestDatabase other(commentedDefaults("2", "m", "M"), oneByte(charset));
        ASSERT_TRUE(other.ok()) << other.error().toStdString();
        ScriptCompare toOther(serverScript(db.path()), other.path());
        const std::vector<Failure> failures = runOnTarget(toOther.sql, toOther.target);
        EXPECT_TRUE(failures.empty()) << describe(failures) << toOther.script().toStdString();
        ScriptCompare again(serverScript(db.path()), other.path());
        EXPECT_FALSE(again.sql.HasChanges) << again.script().toStdString();
    }
}
