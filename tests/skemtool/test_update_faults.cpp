// Small schemas of the kinds real Firebird 3 databases hold, each through
// compare, update, a second compare and the server's own description of both.

#include "test_roundtrip_files_support.h"

#include "ib_parser.h"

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

// The update script of a master read from a script against a database.
struct ScriptCompare
{
    TObjs master;
    TObjs target;
    skem::script::TSQLExec sql;
    QList<skem::ddl::TParseError> errors;

    ScriptCompare(const QString &script, const QString &targetPath, skem::compare::TCompareOptions options = {})
    {
        skem::ddl::TIbParser parser;
        parser.Load(script, master);
        errors = parser.Errors;
        extractSet(targetPath, target);
        if (!master.isLoaded())
            return;
        DialectScope dialect(target.Dialect);
        skem::compare::TCompareRun run(master, target, sql, MaskAll, options);
        skem::compare::BuildUpdateScript(run);
    }
    QString script() { return sql.scriptText(); }
};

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
