#include "comparerun.h"
#include "ib_parser.h"
#include "skem_test_db.h"

#include <gtest/gtest.h>

using namespace skem::model;
using skem::ddl::TIbParser;

namespace {

class DdlReader : public ::testing::Test
{
protected:
    void SetUp() override { LogProc = [this](const QString &line) { m_log << line; }; }
    void TearDown() override
    {
        LogProc = nullptr;
        CurrentDialect = 3;
    }

    void read(const QString &script)
    {
        m_set.Clear();
        m_parser.Load(script, m_set);
    }
    void readClean(const QString &script)
    {
        read(script);
        for (const auto &e : m_parser.Errors)
            ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
        ASSERT_TRUE(m_set.isLoaded());
    }
    QString firstError() const { return m_parser.Errors.isEmpty() ? QString() : m_parser.Errors.first().message; }

    TIbParser m_parser;
    TObjs m_set;
    QStringList m_log;
};

} // namespace

// Bodies under "SET TERM ^ ;" keep their semicolons, and a "^" inside a string
// or a comment does not end them; "SET TERM ; ^" brings ";" back.
TEST_F(DdlReader, SetTermBodiesHoldSemicolons)
{
    readClean(QStringLiteral("SET TERM ^ ;\r\n"
                             "CREATE PROCEDURE P (A INTEGER) RETURNS (B VARCHAR(5)) AS\r\n"
                             "BEGIN\r\n  B = 'x;^';  /* ^ */\r\n  SUSPEND;\r\nEND^\r\n"
                             "CREATE TRIGGER T FOR TB BEFORE UPDATE AS BEGIN NEW.A = 1; END ^\r\n"
                             "SET TERM ; ^\r\n"
                             "CREATE GENERATOR G;"));
    const TPrcData *p = m_set.Procedures().find("P");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Body, "BEGIN\r\n  B = 'x;^';  /* ^ */\r\n  SUSPEND;\r\nEND");
    EXPECT_EQ(p->InitialBody, p->Body);
    EXPECT_EQ(p->InputParams.count(), 1);
    EXPECT_EQ(p->OutputParams.at(0)->Length, 5);
    const TTrgData *t = m_set.Triggers().find("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Body, "AS BEGIN NEW.A = 1; END"); // without POSITION the body begins at AS
    EXPECT_EQ(t->Sequence, 0);
    EXPECT_EQ(t->TriggerType, 3);
    EXPECT_EQ(m_parser.Terminator, ";");
    EXPECT_TRUE(m_set.Generators().contains("G"));
}

// An unexpected character is an error with its line and column, not the end of
// the script: later statements are still read, but the set is not loaded, so
// no comparison can build an update from it.
TEST_F(DdlReader, UnexpectedCharacterIsAnErrorAndBlocksTheUpdate)
{
    QStringList shown;
    m_parser.ShowMessage = [&](const QString &m) { shown << m; };
    read(QStringLiteral("CREATE TABLE A (X INTEGER);\r\n  # junk\r\nCREATE TABLE B (Y INTEGER);\r\n"));
    ASSERT_FALSE(m_parser.Errors.isEmpty());
    EXPECT_EQ(firstError(), "Unexpected character: #");
    EXPECT_EQ(m_parser.Errors.first().line, 2);
    EXPECT_EQ(m_parser.Errors.first().column, 3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("Line:2 Pos:3\r\n"));
    EXPECT_TRUE(m_log.contains("!!! Error: Unexpected character: # Script:  Line:2 Pos:3"));
    EXPECT_FALSE(m_set.isLoaded());

    TObjs target;
    target.beginLoad();
    target.finishLoad();
    skem::script::TSQLExec sql;
    EXPECT_THROW(skem::compare::TCompareRun(m_set, target, sql), TObjsNotLoaded);
}

// Every stop of the reader is an error at the token where it stopped.
TEST_F(DdlReader, EveryStopIsAnErrorWithItsPosition)
{
    struct Case
    {
        const char *script;
        const char *message;
        int line, column;
    } cases[] = {
        {"CREATE TABLE T (A INTEGER)\r\nCREATE TABLE U (B INTEGER);", "Missing: <Term>.", 2, 1},
        {"DROP TABLE T;", "Missing: DDL-statement...", 1, 1},
        {"CREATE SHADOW 1 'x.shd';", "Missing: DDL-statement...", 1, 8},
        {"CREATE TABLE T (A D_UNKNOWN);", "? DOMAIN field type. Domain not define...", 1, 19},
        {"CREATE TABLE T (A INTEGER DEFAULT -X);", "DEFAUT -X error...", 1, 36},
        {"SET AUTODDL MAYBE;", "Missing: ON/OFF in \"SET AUTODDL...\"", 1, 13},
        {"ALTER INDEX IX INACTIVE;", "Index not defined: IX (for ALTER INDEX... declaration)", 1, 16},
        {"CREATE TABLE T (A INTEGER);\r\nCREATE INDEX IX ON T (A);\r\nALTER INDEX IX OFF;",
         "Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)", 3, 16},
        {"SET TERM ^ ;\r\nALTER PROCEDURE P AS BEGIN END^", "ALTER'ed procedure not CREATE", 2, 19},
        {"SET TERM ^ ;\r\nALTER TRIGGER T AS BEGIN END^", "ALTER'ed trigger not CREATE'd", 2, 17},
        {"SET TERM ^ ;\r\nCREATE TRIGGER T FOR A BEFORE SELECT AS BEGIN END^", "Missing: INSERT / UPDATE / DELETE", 2, 31},
        {"SET TERM ^ ;\r\nCREATE TRIGGER T FOR A INSERT AS BEGIN END^", "Missing: BEFORE / AFTER", 2, 24},
        {"ALTER TABLE T ADD PRIMARY KEY (A);", "Primary Key defined for Unknown table: T", 1, 34},
        {"CREATE TABLE T (A INTEGER);\r\nALTER TABLE T DROP A;", "Unknown symbol", 2, 15},
        {"CREATE TABLE T (A INTEGER);\r\nALTER TABLE T ADD CONSTRAINT C NOT NULL;", "Missing: PRIMARY... or UNIQUE...", 2, 32},
        {"CREATE TABLE T (A INTEGER);\r\nALTER TABLE T ADD FOREIGN KEY (A) REFERENCES U ON INSERT CASCADE;",
         "Missing: UPDATE/DELETE", 2, 51},
        {"CREATE TABLE T (A INTEGER);\r\nALTER TABLE T ADD FOREIGN KEY (A) REFERENCES U ON DELETE SET ZERO;",
         "Missing: DEFAULT/NULL", 2, 62},
        {"GRANT SELECT ON T TO U WITH ROLE OPTION;", "Must be: with GRANT/ADMIN option", 1, 29},
        {"DESCRIBE GENERATOR G 'x';", "Description for unknown object: GENERATOR", 1, 20},
        {"CREATE TABLE 'T' (A INTEGER);", "Must be: double quote in obj/field name", 1, 14},
        {"CREATE EXCEPTION E 'never closed;", "Missing: closing quote '", 1, 20},
        {"CREATE VIEW V AS SELECT * FROM T", "Missing: <Term>. The statement does not end.", 1, 15},
        {"CREATE TABLE T (A CSTRING(5));", "Missing: field type", 1, 19},
        {"CREATE TABLE T (A INTEGER CHECK A > 0);", "Missing: \"(\".", 1, 33},
    };
    for (const Case &c : cases) {
        read(QString::fromUtf8(c.script));
        ASSERT_FALSE(m_parser.Errors.isEmpty()) << c.script;
        EXPECT_EQ(firstError(), QString::fromUtf8(c.message)) << c.script;
        EXPECT_EQ(m_parser.Errors.first().line, c.line) << c.script;
        EXPECT_EQ(m_parser.Errors.first().column, c.column) << c.script;
        EXPECT_FALSE(m_set.isLoaded()) << c.script;
    }
}

// A NUL is no end of the script: a zero-filled tail, two files joined by one or
// a NUL inside a body would otherwise load clean and leave out every object after
// it, which an update would then drop.
TEST_F(DdlReader, NulCharacterIsAnErrorNotTheEnd)
{
    const QString nul(QChar(0));
    struct Case
    {
        QString script;
        int line, column;
    } cases[] = {
        {"CREATE TABLE A (X INTEGER);\r\n" + nul + "CREATE TABLE B (Y INTEGER);", 2, 1},
        {"CREATE TABLE A (X INTEGER);" + QString(40, QChar(0)), 1, 28},
        {"SET TERM ^ ;\r\nCREATE PROCEDURE P AS BEGIN " + nul + " END^", 2, 29},
    };
    for (const Case &c : cases) {
        read(c.script);
        ASSERT_EQ(m_parser.Errors.size(), 1) << c.line;
        EXPECT_EQ(firstError(), "Unexpected character: #0");
        EXPECT_EQ(m_parser.Errors.first().line, c.line);
        EXPECT_EQ(m_parser.Errors.first().column, c.column);
        EXPECT_FALSE(m_set.isLoaded());
    }
}

// A function result names one of its arguments; "PARAMETER 0" would be written back as "RETURNS ???".
TEST_F(DdlReader, ResultParameterMustNameAnArgument)
{
    read("DECLARE EXTERNAL FUNCTION F INTEGER RETURNS PARAMETER 0 ENTRY_POINT 'f' MODULE_NAME 'm';");
    EXPECT_EQ(firstError(), "Must be: RETURNS PARAMETER 1 to 1");
    EXPECT_FALSE(m_set.isLoaded());
    readClean("DECLARE EXTERNAL FUNCTION F CSTRING(8), INTEGER RETURNS PARAMETER 1 ENTRY_POINT 'f' MODULE_NAME 'm';");
}

// A statement after a failed one is still read.
TEST_F(DdlReader, ReadingGoesOnAfterAnError)
{
    read(QStringLiteral("CREATE TABLE T (A D_NONE, B INTEGER);\r\nCREATE GENERATOR G;\r\nBOGUS STATEMENT;\r\nCREATE ROLE R;"));
    EXPECT_EQ(m_parser.Errors.size(), 2);
    EXPECT_EQ(m_set.Tables().find("T")->Fields.count(), 2);
    EXPECT_TRUE(m_set.Generators().contains("G"));
    EXPECT_TRUE(m_set.Roles().contains("R"));
}

// The commented-out CREATE DATABASE of an extraction tool's first line (or
// second line after SET SQL DIALECT 1) is read as a statement.
TEST_F(DdlReader, CommentedCreateDatabaseIsRead)
{
    for (const QStringList &lines :
         {QStringList{"/* CREATE DATABASE 'shop.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET win1252; */", "CREATE GENERATOR G;"},
          QStringList{"SET SQL DIALECT 1;", "/* CREATE DATABASE 'shop.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET win1252; */",
                      "CREATE GENERATOR G;"}}) {
        m_set.Clear();
        m_parser.Load(lines, m_set);
        EXPECT_TRUE(m_parser.Errors.isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(m_set.DatabaseFile, "shop.fdb");
        EXPECT_EQ(m_set.CharacterSet, "WIN1252");
        EXPECT_EQ(m_set.PageSize, 8192);
        EXPECT_TRUE(m_set.Generators().contains("G"));
    }
    EXPECT_EQ(m_set.Dialect, 1);
}

// Types are stored as the server stores them: exact numerics by precision and
// dialect, BIGINT and BOOLEAN as their own types, text with the database's
// character set unless it names one, the collation only when it is not the
// character set's default.
TEST_F(DdlReader, TypesAreStoredAsTheServerStoresThem)
{
    readClean(QStringLiteral(
        "CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET UTF8;\r\n"
        "CREATE TABLE T (N4 NUMERIC(4,2), D4 DECIMAL(4,1), N9 NUMERIC(9), N18 NUMERIC(18,4), B BIGINT, L BOOLEAN,\r\n"
        "  V VARCHAR(10), C CHAR(3) CHARACTER SET WIN1252 COLLATE WIN1252, U VARCHAR(5) COLLATE UNICODE_CI,\r\n"
        "  M BLOB SUB_TYPE TEXT, X BLOB(80, 1), I INT, S SMALLINT CHARACTER SET UTF8, DP DOUBLE PRECISION);"));
    const TTblData *t = m_set.Tables().find("T");
    ASSERT_TRUE(t);
    struct Expect
    {
        const char *name;
        int type, precision, scale;
        const char *charSet, *collation, *text;
    } expected[] = {
        {"N4", FtSmallInt, 4, 2, "", "", "N4 NUMERIC(4,2)"},
        {"D4", FtInteger, 4, 1, "", "", "D4 DECIMAL(4,1)"},
        {"N9", FtInteger, 9, 0, "", "", "N9 NUMERIC(9,0)"},
        {"N18", FtBigInt, 18, 4, "", "", "N18 NUMERIC(18,4)"},
        {"B", FtBigInt, 0, 0, "", "", "B BIGINT"},
        {"L", FtBoolean, 0, 0, "", "", "L BOOLEAN"},
        {"V", FtVarchar, 0, 0, "UTF8", "", "V VARCHAR(10) CHARACTER SET UTF8"},
        {"C", FtChar, 0, 0, "WIN1252", "", "C CHAR(3) CHARACTER SET WIN1252"},
        {"U", FtVarchar, 0, 0, "UTF8", "UNICODE_CI", "U VARCHAR(5) CHARACTER SET UTF8 COLLATE UNICODE_CI"},
        {"M", FtBlob, 0, 0, "UTF8", "", "M BLOB SUB_TYPE 1 CHARACTER SET UTF8"},
        {"X", FtBlob, 0, 0, "UTF8", "", "X BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8"},
        {"I", FtInteger, 0, 0, "", "", "I INTEGER"},
        {"S", FtSmallInt, 0, 0, "", "", "S SMALLINT"},
        {"DP", FtDoublePrecision, 0, 0, "", "", "DP DOUBLE PRECISION"},
    };
    DialectScope bare(1);
    for (const Expect &e : expected) {
        const TFldData *f = t->Fields.find(QLatin1String(e.name));
        ASSERT_TRUE(f) << e.name;
        EXPECT_EQ(f->FieldType, e.type) << e.name;
        EXPECT_EQ(f->Precision, e.precision) << e.name;
        EXPECT_EQ(f->Scale, e.scale) << e.name;
        EXPECT_EQ(f->CharSet, QLatin1String(e.charSet)) << e.name;
        EXPECT_EQ(f->Collation, QLatin1String(e.collation)) << e.name;
        EXPECT_EQ(f->GetCreateText(), QLatin1String(e.text)) << e.name;
    }

    // A dialect 1 script keeps wide numerics in DOUBLE PRECISION.
    readClean(QStringLiteral("SET SQL DIALECT 1;\r\nCREATE TABLE T (N NUMERIC(15,2));"));
    EXPECT_EQ(m_set.Tables().find("T")->Fields.at(0)->FieldType, FtDoublePrecision);

    // Array bounds are kept as the server keeps them, a single bound n as 1:n.
    readClean(QStringLiteral("CREATE TABLE T (A INTEGER [5], B NUMERIC(9,2)[0:3, -2:2], C VARCHAR(4) [2] NOT NULL);"));
    const TTblData *arrays = m_set.Tables().find("T");
    EXPECT_EQ(arrays->Fields.at(0)->Dimensions, "[1:5]");
    EXPECT_EQ(arrays->Fields.at(1)->Dimensions, "[0:3, -2:2]");
    EXPECT_EQ(arrays->Fields.at(2)->Dimensions, "[1:2]");
    EXPECT_FALSE(arrays->Fields.at(2)->Nullable);
    read(QStringLiteral("CREATE TABLE T (A INTEGER [x]);"));
    EXPECT_EQ(firstError(), "Must be: array bounds [n] or [lower:upper]");
}

// The server makes primary key columns NOT NULL, so the reader does too.
TEST_F(DdlReader, PrimaryKeyColumnsAreNotNull)
{
    readClean(QStringLiteral("CREATE TABLE K (X INTEGER, Y INTEGER, Z INTEGER, PRIMARY KEY (X, Y));\r\n"
                             "CREATE TABLE L (A INTEGER, B INTEGER);\r\nALTER TABLE L ADD CONSTRAINT PK_L PRIMARY KEY (B);"));
    const TTblData *k = m_set.Tables().find("K");
    EXPECT_FALSE(k->Fields.find("X")->Nullable);
    EXPECT_FALSE(k->Fields.find("Y")->Nullable);
    EXPECT_TRUE(k->Fields.find("Z")->Nullable);
    EXPECT_TRUE(m_set.Tables().find("L")->Fields.find("A")->Nullable);
    EXPECT_FALSE(m_set.Tables().find("L")->Fields.find("B")->Nullable);
}

// Trigger types follow the server's codes for every phase and set of events.
TEST_F(DdlReader, TriggerTypesFollowTheServersCodes)
{
    struct Case
    {
        const char *events;
        int type;
    } cases[] = {
        {"BEFORE INSERT", 1}, {"AFTER INSERT", 2}, {"BEFORE UPDATE", 3}, {"AFTER UPDATE", 4},
        {"BEFORE DELETE", 5}, {"AFTER DELETE", 6}, {"BEFORE INSERT OR UPDATE", 17},
        {"AFTER INSERT OR UPDATE", 18}, {"BEFORE INSERT OR DELETE", 25}, {"BEFORE UPDATE OR DELETE", 27},
        {"AFTER UPDATE OR DELETE", 28}, {"BEFORE INSERT OR UPDATE OR DELETE", 113},
        {"AFTER INSERT OR UPDATE OR DELETE", 114}, {"AFTER DELETE OR INSERT", 14},
    };
    for (const Case &c : cases) {
        readClean(QStringLiteral("SET TERM ^;\r\nCREATE TRIGGER T FOR A INACTIVE ") + QLatin1String(c.events)
                  + QStringLiteral(" POSITION 7 AS BEGIN END^"));
        const TTrgData *t = m_set.Triggers().find("T");
        ASSERT_TRUE(t) << c.events;
        EXPECT_EQ(t->TriggerType, c.type) << c.events;
        EXPECT_EQ(TTrgData::eventText(t->TriggerType), QLatin1String(c.events)) << c.events;
        EXPECT_FALSE(t->TriggerActive);
        EXPECT_EQ(t->Sequence, 7);
        EXPECT_EQ(t->Body, "AS BEGIN END");
    }
    read(QStringLiteral("SET TERM ^;\r\nCREATE TRIGGER T FOR A BEFORE INSERT OR INSERT AS BEGIN END^"));
    EXPECT_EQ(firstError(), "Missing: INSERT / UPDATE / DELETE");
}

// ALTER statements change what the script created before: a procedure gets new
// parameters and body, a trigger a new body (and header words), an index its state.
TEST_F(DdlReader, AlterStatementsChangeEarlierObjects)
{
    readClean(QStringLiteral("CREATE TABLE A (X INTEGER);\r\nCREATE INDEX IX ON A (X);\r\nALTER INDEX IX INACTIVE;\r\n"
                             "SET TERM ^ ;\r\n"
                             "CREATE PROCEDURE P (A INTEGER) AS BEGIN EXIT; END^\r\n"
                             "ALTER PROCEDURE P (B VARCHAR(3), C DATE) RETURNS (D INTEGER) AS BEGIN SUSPEND; END^\r\n"
                             "CREATE TRIGGER T FOR A BEFORE INSERT POSITION 1 AS BEGIN END^\r\n"
                             "ALTER TRIGGER T INACTIVE POSITION 4 AS BEGIN NEW.X = 1; END^\r\n"
                             "SET TERM ; ^"));
    EXPECT_FALSE(m_set.Indexes().find("IX")->IndexActive);
    const TPrcData *p = m_set.Procedures().find("P");
    EXPECT_EQ(p->InputParams.count(), 2);
    EXPECT_FALSE(p->InputParams.contains("A"));
    EXPECT_EQ(p->OutputParams.count(), 1);
    EXPECT_EQ(p->Body, "BEGIN SUSPEND; END");
    EXPECT_EQ(p->InitialBody, "BEGIN EXIT; END");
    const TTrgData *t = m_set.Triggers().find("T");
    EXPECT_EQ(t->Body, "AS BEGIN NEW.X = 1; END");
    EXPECT_FALSE(t->TriggerActive);
    EXPECT_EQ(t->Sequence, 4);
}

// Keys: a second primary key of a table is noted and not added (unnamed ones
// shown in their unique form); a repeated foreign key is noted once, also when
// it leaves out the referenced columns of the primary key; a column
// CHECK is a check constraint of the table; ALTER TABLE ADD takes columns too.
TEST_F(DdlReader, KeysAndDuplicateKeysAreFiled)
{
    DialectScope bare(1);
    readClean(QStringLiteral(
        "CREATE TABLE M (ID INTEGER NOT NULL, C INTEGER, PRIMARY KEY (ID));\r\n"
        "CREATE TABLE D (ID INTEGER NOT NULL, M_ID INTEGER, Q SMALLINT CHECK (Q > 0), CONSTRAINT PK_D PRIMARY KEY (ID));\r\n"
        "ALTER TABLE M ADD PRIMARY KEY (C);\r\n"
        "ALTER TABLE D ADD CONSTRAINT PK_D2 PRIMARY KEY (M_ID);\r\n"
        "ALTER TABLE D ADD FOREIGN KEY (M_ID) REFERENCES M (ID) ON DELETE CASCADE;\r\n"
        "ALTER TABLE D ADD FOREIGN KEY (M_ID) REFERENCES M ON DELETE CASCADE;\r\n"
        "ALTER TABLE D ADD UNIQUE (Q), ADD CONSTRAINT CK CHECK (ID <> M_ID), ADD EXTRA VARCHAR(4) NOT NULL;"));
    EXPECT_EQ(m_set.PrimaryKeys().count(), 2);
    EXPECT_EQ(m_set.ForeignKeys().count(), 1);
    EXPECT_EQ(m_set.ForeignKeys().at(0)->OnDelete, RuleCascade);
    EXPECT_EQ(m_set.ForeignKeys().at(0)->OnUpdate, RuleNone);
    QStringList checks;
    for (TCtrData *c : m_set.Checks())
        checks << c->GetCreateText();
    EXPECT_EQ(checks, (QStringList{"ALTER TABLE D ADD CHECK (Q > 0);", "ALTER TABLE D ADD CONSTRAINT CK CHECK (ID <> M_ID);"}));
    EXPECT_EQ(m_set.UniqueKeys().count(), 1);
    const TTblData *d = m_set.Tables().find("D");
    ASSERT_EQ(d->Fields.count(), 4);
    EXPECT_EQ(d->Fields.at(3)->GetCreateText(), "EXTRA VARCHAR(4) NOT NULL");
    EXPECT_EQ(d->Fields.at(3)->Position, 3);
    EXPECT_EQ(m_parser.DiffNotes,
              (QStringList{"Duplicate Primary Key, Table: M (convert to Unique)", "ALTER TABLE M ADD PRIMARY KEY (ID);",
                           "ALTER TABLE M ADD PRIMARY KEY (C);", "ALTER TABLE M ADD UNIQUE (C);", "",
                           "Duplicate Primary Key, Table: D", "ALTER TABLE D ADD CONSTRAINT PK_D PRIMARY KEY (ID);",
                           "ALTER TABLE D ADD CONSTRAINT PK_D2 PRIMARY KEY (M_ID);", "", "Duplicate Foreign Key:",
                           "ALTER TABLE D ADD FOREIGN KEY (M_ID) REFERENCES M(ID) ON DELETE CASCADE;", ""}));
}

// Grants: the object's kind comes from the script when no word names it, a
// grantee is a role when the script made one, column privileges are held per
// column, and a grant on an object the script never made is kept as written.
TEST_F(DdlReader, GrantsTakeTheirKindsFromTheScript)
{
    DialectScope bare(1);
    readClean(QStringLiteral(
        "CREATE TABLE T (A INTEGER, B INTEGER);\r\nCREATE VIEW V AS SELECT A FROM T;\r\nCREATE ROLE R;\r\n"
        "GRANT SELECT, UPDATE (A, B), REFERENCES (A) ON T TO R WITH GRANT OPTION;\r\n"
        "GRANT ALL PRIVILEGES ON V TO PUBLIC;\r\n"
        "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR;\r\n"
        "GRANT R TO USER U1 WITH ADMIN OPTION;\r\n"
        "GRANT INSERT ON LATER TO U2;\r\n"));
    QStringList grants;
    for (TGntData *g : m_set.Grants())
        grants << QString::number(g->ObjectType) + QLatin1Char(' ') + QString::number(g->GranteeType) + QLatin1Char(' ')
                      + g->KeyText();
    EXPECT_EQ(grants, (QStringList{
                          "1 8 GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON V TO PUBLIC;",
                          "5 2 GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR;",
                          "-1 8 GRANT INSERT ON LATER TO U2;",
                          "13 8 GRANT R TO U1 WITH ADMIN OPTION;",
                          "0 13 GRANT SELECT ON T TO R WITH GRANT OPTION;",
                          "0 13 GRANT UPDATE(A), REFERENCES(A) ON T TO R WITH GRANT OPTION;",
                          "0 13 GRANT UPDATE(B) ON T TO R WITH GRANT OPTION;",
                      }));
}

// DESCRIBE puts descriptions on objects, columns and parameters; an object the
// script did not make is passed over.
TEST_F(DdlReader, DescribeSetsDescriptions)
{
    readClean(QStringLiteral("CREATE DOMAIN D AS INTEGER;\r\nCREATE TABLE T (A D);\r\n"
                             "SET TERM ^ ;\r\nCREATE PROCEDURE P (I INTEGER) RETURNS (O INTEGER) AS BEGIN END^\r\nSET TERM ; ^\r\n"
                             "DESCRIBE DOMAIN D 'the ''d''';\r\nDESCRIBE TABLE T 't';\r\nDESCRIBE FIELD A TABLE T 'a';\r\n"
                             "DESCRIBE PARAMETER O PROCEDURE P 'o';\r\nDESCRIBE PROCEDURE P 'p';\r\nDESCRIBE VIEW NONE 'x';"));
    EXPECT_EQ(m_set.Domains().find("D")->Description, "the 'd'");
    EXPECT_EQ(m_set.Domains().find("D")->Body->Description, "the 'd'");
    EXPECT_EQ(m_set.Tables().find("T")->Description, "t");
    EXPECT_EQ(m_set.Tables().find("T")->Fields.find("A")->Description, "a");
    EXPECT_EQ(m_set.Procedures().find("P")->OutputParams.find("O")->Description, "o");
    EXPECT_EQ(m_set.Procedures().find("P")->Description, "p");
}

// Small statements: SET NAMES, SET GENERATOR, COMMIT WORK, SET AUTODDL, CONNECT,
// external functions returning a parameter, exceptions with quotes, defaults
// of every form.
TEST_F(DdlReader, SmallStatementsFillTheSet)
{
    readClean(QStringLiteral(
        "SET NAMES win1252;\r\nSET AUTODDL OFF;\r\nCONNECT 'srv:/db.fdb' USER 'SYSDBA' PASSWORD 'secret';\r\n"
        "CREATE GENERATOR G;\r\nSET GENERATOR G TO -5;\r\nCOMMIT WORK;\r\n"
        "DECLARE EXTERNAL FUNCTION F BLOB, CSTRING(10) CHARACTER SET NONE RETURNS PARAMETER 1 "
        "ENTRY_POINT 'f''x' MODULE_NAME 'lib';\r\n"
        "CREATE EXCEPTION E 'can''t';\r\n"
        "CREATE TABLE T (A INTEGER DEFAULT -1, B DOUBLE PRECISION DEFAULT +2.5, C VARCHAR(3) DEFAULT 'a''b',\r\n"
        "  D TIMESTAMP DEFAULT current_timestamp, E VARCHAR(8) DEFAULT USER, F INTEGER DEFAULT NULL);"));
    EXPECT_EQ(m_set.ClientNames, "WIN1252");
    EXPECT_FALSE(m_parser.AutoDdl);
    EXPECT_EQ(m_set.DatabaseFile, "srv:/db.fdb");
    EXPECT_EQ(m_set.Password, DefaultAdminPassword); // a script's password is not taken
    const TUdfData *f = m_set.Functions().find("F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Arguments.count(), 2);
    EXPECT_EQ(f->Result->ParameterNumber, 1);
    EXPECT_EQ(f->EntryPoint, "f'x");
    EXPECT_EQ(f->Arguments.at(1)->CharSet, "NONE");
    EXPECT_EQ(m_set.Exceptions().find("E")->Message, "can't");
    QStringList defaults;
    for (TFldData *c : m_set.Tables().find("T")->Fields)
        defaults << c->DefaultSource;
    EXPECT_EQ(defaults, (QStringList{"-1", "2.5", "'a''b'", "current_timestamp", "USER", "NULL"}));
}

// RECREATE and CREATE OR ALTER stand in for what an earlier statement made:
// the later text wins, CREATE OR ALTER keeps the comment, and RECREATE TABLE
// takes the old table's keys, indices and triggers with it.
TEST_F(DdlReader, RecreateAndCreateOrAlterReplaceEarlierObjects)
{
    readClean(QStringLiteral(
        "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER, CONSTRAINT PK_T PRIMARY KEY (A));\r\n"
        "CREATE INDEX IX_T ON T (B);\r\n"
        "CREATE VIEW V (X) AS SELECT A FROM T;\r\n"
        "COMMENT ON VIEW V IS 'kept';\r\n"
        "CREATE OR ALTER VIEW V (X, Y) AS SELECT A, B FROM T;\r\n"
        "CREATE EXCEPTION E 'old';\r\n"
        "CREATE OR ALTER EXCEPTION E 'new';\r\n"
        "SET TERM ^ ;\r\n"
        "CREATE TRIGGER TR FOR T BEFORE INSERT POSITION 0 AS BEGIN END^\r\n"
        "CREATE OR ALTER TRIGGER TR FOR T AFTER UPDATE POSITION 2 AS BEGIN NEW.B = 1; END^\r\n"
        "CREATE FUNCTION F (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A; END^\r\n"
        "CREATE OR ALTER FUNCTION F (A INTEGER, B INTEGER) RETURNS BIGINT AS BEGIN RETURN A + B; END^\r\n"
        "RECREATE TRIGGER TR2 FOR T BEFORE DELETE POSITION 0 AS BEGIN END^\r\n"
        "SET TERM ; ^\r\n"
        "RECREATE VIEW V2 AS SELECT A FROM T;\r\n"
        "RECREATE VIEW V2 AS SELECT B FROM T;\r\n"
        "RECREATE TABLE T (C VARCHAR(5));\r\n"));
    const TViwData *v = m_set.Views().find("V");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ViewColumns.count(), 2);
    EXPECT_EQ(v->Description, "kept");
    EXPECT_EQ(m_set.Views().find("V2")->Source, "SELECT B FROM T");
    EXPECT_EQ(m_set.Exceptions().find("E")->Message, "new");
    const TPrcData *f = m_set.Procedures().find(TPrcData::listKey("F", true));
    ASSERT_TRUE(f && f->IsFunction);
    EXPECT_EQ(f->InputParams.count(), 2);
    EXPECT_EQ(f->Result->FieldType, FtBigInt);
    EXPECT_EQ(f->Body, "BEGIN RETURN A + B; END");
    // The table's triggers, index and key went with RECREATE TABLE.
    const TTblData *t = m_set.Tables().find("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Fields.count(), 1);
    EXPECT_TRUE(m_set.Triggers().isEmpty());
    EXPECT_TRUE(m_set.Indexes().isEmpty());
    EXPECT_TRUE(m_set.Constraints().isEmpty());
}

// Database and DDL triggers, collations with every attribute, PSQL functions
// and the comments on the database, roles and sequences are read as written.
TEST_F(DdlReader, DatabaseTriggersCollationsFunctionsAndCommentsAreRead)
{
    readClean(QStringLiteral(
        "CREATE COLLATION C1 FOR UTF8 FROM EXTERNAL ('UNICODE') PAD SPACE CASE INSENSITIVE "
        "'COLL-VERSION=153.120;NUMERIC-SORT=1';\r\n"
        "CREATE COLLATION C2 FOR ISO8859_1 FROM PT_BR NO PAD CASE SENSITIVE ACCENT INSENSITIVE;\r\n"
        "SET TERM ^ ;\r\n"
        "CREATE TRIGGER TC ACTIVE ON CONNECT POSITION 0 AS BEGIN END^\r\n"
        "CREATE TRIGGER TD INACTIVE ON TRANSACTION ROLLBACK POSITION 5 AS BEGIN END^\r\n"
        "CREATE TRIGGER TL ACTIVE AFTER CREATE TABLE OR DROP VIEW POSITION 0 AS BEGIN END^\r\n"
        "CREATE TRIGGER TA ACTIVE BEFORE ANY DDL STATEMENT POSITION 0 AS BEGIN END^\r\n"
        "CREATE FUNCTION F RETURNS VARCHAR(5) CHARACTER SET UTF8 NOT NULL DETERMINISTIC AS BEGIN RETURN 'a'; END^\r\n"
        "SET TERM ; ^\r\n"
        "CREATE SEQUENCE S;\r\nCREATE ROLE R;\r\n"
        "COMMENT ON DATABASE IS 'it''s ours';\r\n"
        "COMMENT ON GENERATOR S IS 's';\r\nCOMMENT ON ROLE R IS 'r';\r\n"
        "COMMENT ON FUNCTION F IS 'f';\r\n"));
    const TColData *c1 = m_set.Collations().find("C1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->BaseCollation, "UNICODE");
    EXPECT_EQ(c1->Attributes, TColData::PadSpace | TColData::CaseInsensitive);
    EXPECT_EQ(c1->SpecificAttributes, "NUMERIC-SORT=1");
    const TColData *c2 = m_set.Collations().find("C2");
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->Attributes, TColData::AccentInsensitive);
    EXPECT_EQ(c2->GetCreateText(), "CREATE COLLATION \"C2\" FOR ISO8859_1 FROM EXTERNAL ('PT_BR') NO PAD "
                                   "CASE SENSITIVE ACCENT INSENSITIVE;");
    struct Case
    {
        const char *name;
        qint64 type;
        const char *header;
    } triggers[] = {
        {"TC", 8192, "ACTIVE ON CONNECT POSITION 0"},
        {"TD", 8196, "INACTIVE ON TRANSACTION ROLLBACK POSITION 5"},
        {"TL", 16384 + 2 + (1 << 21) + 1, "ACTIVE AFTER CREATE TABLE OR DROP VIEW POSITION 0"},
        {"TA", 9223372036854767614LL, "ACTIVE BEFORE ANY DDL STATEMENT POSITION 0"},
    };
    for (const Case &c : triggers) {
        const TTrgData *t = m_set.Triggers().find(c.name);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->TriggerType, c.type) << c.name;
        EXPECT_TRUE(t->RelationName.isEmpty());
        EXPECT_TRUE(t->GetCreateText().contains(c.header)) << t->GetCreateText().toStdString();
        EXPECT_FALSE(t->GetCreateText().contains(" FOR ")) << c.name;
    }
    const TPrcData *f = m_set.Procedures().find(TPrcData::listKey("F", true));
    ASSERT_TRUE(f && f->IsFunction && f->Deterministic);
    EXPECT_FALSE(f->Result->Nullable);
    EXPECT_EQ(f->Description, "f");
    EXPECT_TRUE(f->GetCreateText().startsWith("CREATE FUNCTION \"F\" RETURNS VARCHAR(5) CHARACTER SET UTF8 NOT NULL"))
        << f->GetCreateText().toStdString();
    EXPECT_EQ(m_set.Description, "it's ours");
    EXPECT_EQ(m_set.Generators().find("S")->Description, "s");
    EXPECT_EQ(m_set.Roles().find("R")->Description, "r");
}

// The server's tool writes typed computed columns with their character set and
// gathers a table's computed columns into one ALTER TABLE; a parameter may take
// a system table's column type; the sub-type range is the server's SMALLINT.
TEST_F(DdlReader, WhatTheServersToolWritesOfComputedColumnsAndTypes)
{
    readClean(QStringLiteral(
        "CREATE TABLE T (ID INTEGER, B BLOB SUB_TYPE -32768 SEGMENT SIZE 80,\n"
        "        C VARCHAR(20) CHARACTER SET UTF8 COMPUTED BY (NULL),\n"
        "        D BIGINT COMPUTED BY (NULL));\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P (A TYPE OF COLUMN RDB$RELATIONS.RDB$RELATION_NAME) AS BEGIN END ^\n"
        "SET TERM ; ^\n"
        "ALTER TABLE T \n"
        "        ALTER C TYPE VARCHAR(20) CHARACTER SET UTF8 COMPUTED BY (ID || 'x'),\n"
        "        ALTER D TYPE BIGINT COMPUTED BY (ID*2);\n"));
    const TTblData *t = m_set.Tables().find("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Fields.find("B")->SubType, -32768);
    EXPECT_EQ(t->Fields.find("C")->ComputedSource, "(ID || 'x')");
    EXPECT_EQ(t->Fields.find("C")->CharSet, "UTF8");
    EXPECT_EQ(t->Fields.find("D")->ComputedSource, "(ID*2)");
    const TFldData *a = m_set.Procedures().find("P")->InputParams.find("A");
    EXPECT_EQ(a->TypeOfTable, "RDB$RELATIONS");
    EXPECT_EQ(a->TypeOfField, "RDB$RELATION_NAME");

    for (const char *subType : {"-32769", "32768", "2147483648"}) {
        read(QStringLiteral("CREATE TABLE T (B BLOB SUB_TYPE %1);").arg(QLatin1String(subType)));
        EXPECT_TRUE(firstError().startsWith("SUB_TYPE out of range")) << subType << firstError().toStdString();
    }
    // A view named by TYPE OF COLUMN may come later; a relation never defined is an error.
    readClean(QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P (A TYPE OF COLUMN V.X) AS BEGIN END ^\nSET TERM ; ^\n"
                             "CREATE TABLE T (X INTEGER);\nCREATE VIEW V (X) AS SELECT X FROM T;\n"));
    read(QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P (A TYPE OF COLUMN NOWHERE.X) AS BEGIN END ^\nSET TERM ; ^\n"));
    EXPECT_EQ(firstError(), "TYPE OF COLUMN: column not defined...");
}
