// A master given as the server's own script of a database (isql-fb -x) must
// serve as the database itself: each schema is brought to an empty target once
// from the database and once from its script, and a second compare finds
// nothing either way.

#include "test_roundtrip_files_support.h"

#include "fb_charset.h"
#include "script_text.h"

using namespace roundtrip;
using namespace skem::model;

namespace {

// Every compare made directly in this file takes these same options, so a difference that one
// reports and another does not cannot come from the settings.
const skem::compare::TCompareOptions kWindowOptions{true, true};

// Returns the tool's output as raw bytes. It must not be turned into a QString here: one output
// can mix UTF-8 sources with exception messages in the database's own set, and ReadScriptText
// needs the bytes to tell them apart.
QByteArray serverScriptBytes(const QString &path)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    isql.waitForFinished(120000);
    return isql.readAllStandardOutput();
}

// One parameter of the suite. The defaulted members let an entry give just a name and its DDL, as
// DefaultsWithLineBreaks does, and get UTF8 for both sets with no equivalent texts. The members
// are bare pointers, so they must point at literals or static arrays that outlive the tests.
struct Schema
{
    const char *name;
    const char *ddl;
    const char *charset = "UTF8";
    // The set the schema was typed in: exception messages keep its bytes.
    const char *typedIn = "UTF8";
    // Master and target texts of the server's own description that say the
    // same (pairs, ended by null).
    const char *const *sameAs = nullptr;
};

// The server keeps a parameter of a system domain under the domain's name;
// what it writes is its base type.
const char *const kSystemDomainTypes[] = {
    "A_EXC_NAME RDB$EXCEPTION_NAME", "A_EXC_NAME CHAR(31) CHARACTER SET UNICODE_FSS",
    "A_REL RDB$RELATION_NAME",       "A_REL CHAR(31) CHARACTER SET UNICODE_FSS",
    "A_DESC RDB$DESCRIPTION",        "A_DESC BLOB CHARACTER SET UNICODE_FSS",
    "A_SRC RDB$SOURCE",              "A_SRC BLOB CHARACTER SET UNICODE_FSS",
    "A_FLAG RDB$SYSTEM_FLAG",        "A_FLAG SMALLINT",
    nullptr,
};

// Walks the array two entries at a time, master text first, and stops at a null in the first place
// of a pair; a schema without an array gives an empty list. The texts before the null must be even
// in number, or the step of two would jump over it. kSystemDomainTypes holds ten texts and so
// gives five pairs.
QList<QPair<QString, QString>> sameAs(const Schema &schema)
{
    QList<QPair<QString, QString>> pairs;
    for (const char *const *p = schema.sameAs; p && *p; p += 2)
        pairs.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
    return pairs;
}

// The server's description of an updated target with the equivalent texts put
// back in the master's words.
QStringList shapeOf(const QString &path, const Schema &schema)
{
    QStringList shape = serverShape(path);
    // Replaces the target's wording by the master's: "A_FLAG SMALLINT" becomes "A_FLAG
    // RDB$SYSTEM_FLAG". The parameter's name is part of each text so that other uses of the same
    // base type stay as they are and can still show up as differences.
    for (const auto &[masterText, targetText] : sameAs(schema))
        shape.replaceInStrings(targetText, masterText);
    return shape;
}

// GoogleTest prints a failing parameter through this operator and would otherwise dump the bytes
// of the struct. It has to stay in the namespace of Schema, where argument-dependent lookup finds
// it.
std::ostream &operator<<(std::ostream &out, const Schema &s)
{
    return out << s.name;
}

// The name of an entry becomes the suffix of its test, so it must be unique and made of letters
// and digits. DDL whose bodies contain semicolons switches the terminator with SET TERM and
// switches it back at the end.
const Schema kSchemas[] = {
    {"CyrillicMessages",
     "CREATE EXCEPTION E_STOCK 'Нет товара на складе';\n"
     "CREATE EXCEPTION E_QUOTE 'Цена ''%'' неверна';\n"
     "CREATE TABLE \"Товары\" (ID INTEGER NOT NULL, \"Имя\" VARCHAR(20) DEFAULT 'Без имени');\n"
     "COMMENT ON TABLE \"Товары\" IS 'Справочник';\n"
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_CHECK (N INTEGER) AS BEGIN /* остаток */ IF (N < 0) THEN EXCEPTION E_STOCK 'Мало'; END^\n"
     "SET TERM ; ^\n",
     "WIN1251", "WIN1251"},
    {"SystemDomainParameters",
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_RAISE (A_EXC_NAME RDB$EXCEPTION_NAME, A_REL RDB$RELATION_NAME, A_DESC RDB$DESCRIPTION)\n"
     "RETURNS (A_SRC RDB$SOURCE, A_FLAG RDB$SYSTEM_FLAG) AS\n"
     "BEGIN A_FLAG = 0; SUSPEND; END^\n"
     "SET TERM ; ^\n",
     "UTF8", "UTF8", kSystemDomainTypes},
    {"TerminatorsInCommentsAndStrings",
     "CREATE TABLE T (ID INTEGER, A VARCHAR(20));\n"
     "SET TERM ^ ;\n"
     "CREATE VIEW V_ROWS (ID, A) AS SELECT ID, A -- one row; per item\n"
     "  FROM T WHERE A <> ';' /* not; this */^\n"
     "CREATE VIEW V_MORE (ID) AS SELECT ID FROM V_ROWS -- a view on the first;\n"
     "^\n"
     "CREATE PROCEDURE P_ROWS RETURNS (ID INTEGER) AS BEGIN FOR SELECT ID FROM V_MORE INTO :ID DO SUSPEND; END^\n"
     "SET TERM ; ^\n"},
    {"ViewOverViewOverProcedure",
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_SOURCE RETURNS (ID INTEGER) AS BEGIN ID = 1; SUSPEND; END^\n"
     "SET TERM ; ^\n"
     "CREATE VIEW V_FIRST (ID) AS SELECT ID FROM P_SOURCE;\n"
     "CREATE VIEW V_SECOND (ID) AS SELECT ID FROM V_FIRST;\n"},
    {"DefaultsWithLineBreaks",
     "CREATE DOMAIN D_QTY AS INTEGER DEFAULT\n  0;\n"
     "CREATE TABLE T (ID INTEGER, Q D_QTY, NOTE VARCHAR(40) DEFAULT 'line one\nline two',\n"
     "  N INTEGER DEFAULT\n    7);\n"},
    {"NotNullDomainUnderPrimaryKey",
     "CREATE DOMAIN D_ID AS INTEGER NOT NULL;\n"
     "CREATE TABLE T (ID D_ID, NAME VARCHAR(10), CONSTRAINT PK_T PRIMARY KEY (ID));\n"
     "CREATE TABLE U (ID D_ID PRIMARY KEY, T_ID D_ID);\n"
     "CREATE TABLE V (ID D_ID);\n"
     "ALTER TABLE V ADD CONSTRAINT PK_V PRIMARY KEY (ID);\n"},
    {"CollatedComputedColumns",
     "CREATE TABLE T (A VARCHAR(20) COLLATE UNICODE_CI, B VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,\n"
     "  UA COMPUTED BY (UPPER(A)), UB COMPUTED BY (B), CI COMPUTED BY (B COLLATE WIN1251_UA));\n"},
    {"ExplicitNoActionRules",
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
     "CREATE TABLE C (ID INTEGER, T1 INTEGER, T2 INTEGER, T3 INTEGER, T4 INTEGER,\n"
     "  CONSTRAINT FK_1 FOREIGN KEY (T1) REFERENCES T (ID) ON DELETE NO ACTION,\n"
     "  CONSTRAINT FK_2 FOREIGN KEY (T2) REFERENCES T (ID) ON DELETE CASCADE ON UPDATE NO ACTION,\n"
     "  CONSTRAINT FK_3 FOREIGN KEY (T3) REFERENCES T (ID) ON UPDATE NO ACTION ON DELETE NO ACTION,\n"
     "  CONSTRAINT FK_4 FOREIGN KEY (T4) REFERENCES T (ID));\n"},
};

// Master and target are created with the same options, so a column that names no character set
// gets the same default set in both databases.
skemtest::TestDatabaseOptions optionsOf(const Schema &s)
{
    skemtest::TestDatabaseOptions options;
    options.charset = QString::fromLatin1(s.charset);
    options.isqlCharset = QString::fromLatin1(s.typedIn);
    return options;
}

// Adds the parameter to the existing fixture through WithParamInterface; TestWithParam would bring
// in a second testing::Test base.
class MasterScript : public RoundTripTest, public ::testing::WithParamInterface<Schema>
{
};

} // namespace

TEST_P(MasterScript, ReachesTheMasterFromTheDatabaseAndFromItsScript)
{
    const Schema &schema = GetParam();
    skemtest::TestDatabase master(QString::fromUtf8(schema.ddl), optionsOf(schema));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    const skem::ddl::TScriptText script = skem::ddl::ReadScriptText(serverScriptBytes(master.path()), QString());
    ASSERT_TRUE(script.ok) << script.error.toStdString();
    {
        // The braces end this target's life before the second route begins. The later target of
        // the same name is a new empty database, so nothing from this update can help the script
        // route pass.
        skemtest::TestDatabase target(QString(), optionsOf(schema));
        ASSERT_TRUE(target.ok()) << target.error().toStdString();
        expectUpdateReachesMaster(master, target, sameAs(schema));
        // Crosses the two routes: the target was updated from the master database and is now
        // measured against the master's script. No change means that both forms of the master ask
        // for the same schema.
        ScriptCompare after(script.text, target.path(), kWindowOptions);
        EXPECT_FALSE(after.sql.HasChanges) << after.script().toStdString();
    }

    // No update has touched either side here, so a change can only come from how the script is
    // read or compared. Parser errors are listed first with their positions, because a statement
    // that was not understood would explain a difference.
    ScriptCompare itself(script.text, master.path(), kWindowOptions);
    for (const auto &e : itself.errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    EXPECT_FALSE(itself.sql.HasChanges) << itself.script().toStdString();

    skemtest::TestDatabase target(QString(), optionsOf(schema));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    ScriptCompare first(script.text, target.path(), kWindowOptions);
    ASSERT_TRUE(first.errors.isEmpty());
    // The target is empty and each schema creates something, so a compare without changes means
    // that the script was not taken in. Stopping here keeps the later "no changes" checks from
    // passing for that reason.
    ASSERT_TRUE(first.sql.HasChanges);
    // The text is taken before the run, so that the failure messages below can show the statements
    // that led to the state they describe.
    const QString update = first.script();
    const std::vector<Failure> failures = runOnTarget(first.sql, first.target);
    EXPECT_TRUE(failures.empty()) << describe(failures) << "--- script ---\n" << update.toStdString();
    ScriptCompare second(script.text, target.path(), kWindowOptions);
    EXPECT_FALSE(second.sql.HasChanges) << second.script().toStdString() << "\n--- first script ---\n"
                                        << update.toStdString();
    // Compares the server's own descriptions, which do not depend on the model that produced the
    // update; an empty string means no difference. Only the target's side goes through shapeOf, as
    // the equivalent texts are rewritten into the master's words.
    EXPECT_EQ(skemtest::shapeDifference(shapeOf(target.path(), schema), serverShape(master.path())), std::string())
        << "--- script ---\n" << update.toStdString();
    // The other crossing: this target was built from the script alone and must also match the
    // master database.
    Compare database(master.path(), target.path(), MaskAll, kWindowOptions);
    EXPECT_FALSE(database.sql.HasChanges) << database.script().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemas, MasterScript, ::testing::ValuesIn(kSchemas),
                         [](const ::testing::TestParamInfo<Schema> &info) { return std::string(info.param.name); });

namespace {

// Covers ASCII, which has the same bytes in both sets, and the unbroken run from U+0410 to U+044F,
// which maps to 0xC0 to 0xFF. "Нет" is U+041D, U+0435, U+0442 and becomes CD E5 F2. Letters
// outside the run, such as Ё, fail the test instead of being dropped silently.
QByteArray win1251(const char *utf8)
{
    QByteArray out;
    QString text;
    // The fixture's own Cyrillic, typed as UTF-8, in the one-byte set.
    EXPECT_EQ(skem::fb::decodeStrict(QByteArray(utf8), QStringLiteral("UTF8"), &text), skem::fb::DecodeResult::Ok);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else if (c.unicode() >= 0x0410 && c.unicode() <= 0x044F)
            out += char(0xC0 + (c.unicode() - 0x0410));
        else
            ADD_FAILURE() << "no WIN1251 byte in the fixture for U+" << std::hex << int(c.unicode());
    }
    return out;
}

} // namespace

// The server's tool writes names and sources as UTF-8 and exception messages in
// the database's bytes; a script typed in one set is read in that set; bytes
// that are no character of the set refuse the script and say where.
TEST(ScriptText, IsReadInTheSetItWasWrittenIn)
{
    const QByteArray header = "/* CREATE DATABASE 'x.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251; */\n";
    // Stays in UTF-8 even where the exception message before it is in WIN1251 bytes. The EXCEPTION
    // inside the procedure belongs to a source, so its text must not be read in the database's
    // set.
    const QByteArray body = "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXCEPTION E_STOCK 'Мало'; END^\nSET TERM ; ^\n";
    const struct
    {
        const char *name;
        QByteArray file;
        // The set chosen by the user, in either case of letters. When empty, the set named by
        // CREATE DATABASE counts, and without that the script is held to UTF-8.
        const char *box;
        const char *text; // expected, UTF-8; empty when refused
        const char *refusal;
    } cases[] = {
        {"server's tool", header + "CREATE TABLE \"Товар\" (A INTEGER);\nCREATE EXCEPTION E_STOCK '" + win1251("Нет")
             + "';\n" + body,
         "", "CREATE TABLE \"Товар\" (A INTEGER);\nCREATE EXCEPTION E_STOCK 'Нет';\n", nullptr},
        {"one set throughout", win1251("/* CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET WIN1251; */\n"
                                       "CREATE TABLE \"Товар\" (A INTEGER);\nCREATE OR ALTER EXCEPTION E 'Нет';\n"),
         "", "CREATE TABLE \"Товар\" (A INTEGER);\nCREATE OR ALTER EXCEPTION E 'Нет';\n", nullptr},
        {"set named in the box", "CREATE EXCEPTION E '" + win1251("Нет") + "';\n", "win1251",
         "CREATE EXCEPTION E 'Нет';\n", nullptr},
        {"no set named", "COMMIT;\n\nCREATE EXCEPTION E '" + win1251("Нет") + "';\n", "", "",
         "Line 3 of the master script holds bytes that are no UTF-8 text"},
        {"byte the set lacks", header + "\nRECREATE EXCEPTION E 'a\x98';\n", "", "",
         "Line 3 of the master script holds bytes that are no WIN1251 text, the character set its CREATE DATABASE"},
        {"unknown set", "CREATE EXCEPTION E 'x';\n", "WIN9999", "", "The character set WIN9999 is not known"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const skem::ddl::TScriptText read = skem::ddl::ReadScriptText(c.file, QString::fromLatin1(c.box));
        if (c.refusal) {
            EXPECT_FALSE(read.ok);
            // A refused script hands back no text at all, so a caller cannot go on with a partly
            // decoded one.
            EXPECT_TRUE(read.text.isEmpty());
            EXPECT_TRUE(read.error.startsWith(QLatin1String(c.refusal))) << read.error.toStdString();
            continue;
        }
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_TRUE(read.text.contains(QString::fromUtf8(c.text))) << read.text.toStdString();
        // The check above looks at one passage only; this one catches a lossy decoding anywhere
        // else in the script.
        EXPECT_FALSE(read.text.contains(QChar::ReplacementCharacter));
        if (read.text.contains(QLatin1String("PROCEDURE P")))
            EXPECT_TRUE(read.text.contains(QString::fromUtf8("'Мало'")));
    }
}

// A terminator that closes a "--" comment ends the statement only where a
// statement (or nothing) follows; inside a source the comment goes on.
TEST(ScriptTerminators, InACommentEndTheStatementOnlyBeforeAStatement)
{
    const struct
    {
        const char *script;
        // Line breaks are expected as CRLF although the scripts use a bare LF. Of the two
        // terminators in "last;;" only the final one is dropped, so "last;" stays in the source.
        const char *view;   // the source of V
        // A count of 2 proves that the terminator in the comment ended V and left the next CREATE
        // VIEW as a statement of its own.
        int views;
    } cases[] = {
        {"CREATE VIEW V AS SELECT A -- first;\n  FROM T;\nCOMMIT;\n", "SELECT A -- first;\r\n  FROM T", 1},
        {"CREATE VIEW V AS SELECT A FROM T -- last;\n/* next */ CREATE VIEW W AS SELECT A FROM V;\n",
         "SELECT A FROM T -- last", 2},
        {"CREATE VIEW V AS SELECT A FROM T -- last;;\n\nCOMMIT WORK;\n", "SELECT A FROM T -- last;", 1},
        {"CREATE VIEW V AS SELECT A FROM T -- at the end;", "SELECT A FROM T -- at the end", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        TObjs set;
        skem::ddl::TIbParser parser;
        // The table gives the views something to select from. It also takes up the first line, so
        // a reported error line is one higher than in the case's own text.
        parser.Load(QStringLiteral("CREATE TABLE T (A INTEGER);\n") + QString::fromUtf8(c.script), set);
        for (const auto &e : parser.Errors)
            ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
        // The lists of a set that is not loaded throw, so the test stops here with a plain
        // failure.
        ASSERT_TRUE(set.isLoaded());
        EXPECT_EQ(set.Views().count(), c.views);
        ASSERT_TRUE(set.Views().find("V"));
        EXPECT_EQ(set.Views().find("V")->Source, QString::fromUtf8(c.view));
    }
}

// A script typed by hand leaves a computed column untyped: the server derives
// its collation, and the compare takes the column as it stands.
TEST_F(RoundTripTest, AnUntypedComputedColumnOfAScriptLeavesTheCollationToTheServer)
{
    const QString ddl = QStringLiteral("CREATE TABLE T (A VARCHAR(20) COLLATE UNICODE_CI, UA COMPUTED BY (UPPER(A)));\n");
    skemtest::TestDatabase db(ddl);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ScriptCompare compare(QStringLiteral("CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET UTF8;\n") + ddl, db.path(),
                          kWindowOptions);
    EXPECT_TRUE(compare.errors.isEmpty());
    // The target is read from the server, which took UNICODE_CI over from A through UPPER. The
    // script's column has no collation, and the next check shows that this gap is not reported as
    // a change.
    EXPECT_EQ(compare.target.Tables().find("T")->Fields.find("UA")->Collation, "UNICODE_CI");
    EXPECT_FALSE(compare.sql.HasChanges) << compare.script().toStdString();
}
