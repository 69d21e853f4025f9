/*
 * Pins the exact DDL texts and numeric codes that the model gives for names, types, triggers,
 * grants and other objects, without opening a database. Many of these texts depend on the SQL
 * dialect, which a DialectScope sets; where a test declares two, the later one decides. Mostly the
 * tests fill a model object by hand or walk a table of cases, then compare whole strings, so a
 * changed blank or line break fails too.
 */
#include "skemmodel.h"

#include <gtest/gtest.h>

using namespace skem::model;

TEST(ModelTexts, QuoteNameDoublesEmbeddedQuotesInDialect3Only)
{
    DialectScope d3(3);
    // Each inner quote is doubled and the whole is wrapped, so the result ends in three quotes:
    // two for the embedded one and one that closes the name.
    EXPECT_EQ(QuoteName("My \"T\""), QString("\"My \"\"T\"\"\""));
    DialectScope d1(1);
    EXPECT_EQ(QuoteName("T"), QString("T"));
}

TEST(ModelTexts, CompactBodyDropsTrailingBlanksAndEmptyLines)
{
    // Five lines go in, two of them empty; three come out, still separated by CRLF and without
    // their trailing blanks.
    EXPECT_EQ(CompactBody("A \r\n\r\n\r\nB  \r\nC"), QString("A\r\nB\r\nC"));
}

TEST(ModelTexts, SplitDatabaseNameByConnectionForm)
{
    struct Case
    {
        const char *text;
        // Tells the forms apart: 0 for server:path, 1 for server@path, 2 for a path that starts
        // with two backslashes, and 3 where the server stays empty and the whole text is the path.
        // Blanks around the text are trimmed.
        int protocol;
        const char *server;
        const char *path;
    } cases[] = {
        {" srv:C:\\db\\a.fdb ", 0, "srv", "C:\\db\\a.fdb"},
        {"\\\\srv\\share\\a.fdb", 2, "srv", "\\share\\a.fdb"},
        {"srv@/db/a.fdb", 1, "srv", "/db/a.fdb"},
        {"/db/a.fdb", 3, "", "/db/a.fdb"},
        {"srv:/db/a.fdb", 3, "", "srv:/db/a.fdb"},
    };
    for (const Case &c : cases) {
        const DatabaseNameParts p = SplitDatabaseName(c.text);
        EXPECT_EQ(p.protocol, c.protocol) << c.text;
        EXPECT_EQ(p.server, QString(c.server)) << c.text;
        EXPECT_EQ(p.path, QString(c.path)) << c.text;
    }
}

// Trigger types follow the server's rule, so every phase and event list round-trips;
// database and DDL trigger codes (as the server stores them) read back from their text.
TEST(ModelTexts, TriggerTypesEncodeAndDecodeByTheServerRule)
{
    struct Case
    {
        // For table triggers, code + 1 holds the phase in its lowest bit and one event in each two
        // bits above: 17 + 1 is binary 10010, so before, 01 insert, 10 update. DDL codes add one
        // bit per event to 16384, as in 16390 = 16384 + 2 + 4, and an odd code means after. Bit 47
        // is in use, hence the 64-bit type. Codes that name no valid event give an empty text.
        qint64 code;
        const char *text;
    } cases[] = {
        {1, "BEFORE INSERT"}, {2, "AFTER INSERT"}, {3, "BEFORE UPDATE"}, {4, "AFTER UPDATE"},
        {5, "BEFORE DELETE"}, {6, "AFTER DELETE"}, {17, "BEFORE INSERT OR UPDATE"},
        {18, "AFTER INSERT OR UPDATE"}, {25, "BEFORE INSERT OR DELETE"}, {28, "AFTER UPDATE OR DELETE"},
        {113, "BEFORE INSERT OR UPDATE OR DELETE"}, {114, "AFTER INSERT OR UPDATE OR DELETE"},
        {0, ""}, {128, ""},
        {8192, "ON CONNECT"}, {8193, "ON DISCONNECT"}, {8194, "ON TRANSACTION START"},
        {8195, "ON TRANSACTION COMMIT"}, {8196, "ON TRANSACTION ROLLBACK"}, {8197, ""},
        {16390, "BEFORE CREATE TABLE OR ALTER TABLE"}, {16384 + 65536 + 1, "AFTER CREATE EXCEPTION"},
        {16384 + (qint64(1) << 47), "BEFORE DROP MAPPING"},
        {9223372036854767614LL, "BEFORE ANY DDL STATEMENT"}, {9223372036854767615LL, "AFTER ANY DDL STATEMENT"},
        {16384 + 8192 + 2, ""}, {16384, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TTrgData::eventText(c.code), QString(c.text)) << c.code;
        // The way back is checked only for database and DDL codes that have a text, since an empty
        // text cannot lead back to its code.
        if (c.code >= TTrgData::DatabaseTriggerBase && *c.text)
            EXPECT_EQ(TTrgData::databaseEventType(QString(c.text)), c.code) << c.text;
    }
    // A repeated event or an unknown name gives 0, which is no trigger type.
    EXPECT_EQ(TTrgData::databaseEventType("BEFORE CREATE TABLE OR CREATE TABLE"), 0);
    EXPECT_EQ(TTrgData::databaseEventType("ON LOGIN"), 0);
    EXPECT_EQ(TTrgData::encodeType(true, {EventInsert, EventUpdate}), 17);
    EXPECT_EQ(TTrgData::encodeType(false, {EventUpdate, EventDelete}), 28);
    EXPECT_EQ(TTrgData::encodeType(true, {EventInsert, EventInsert}), 0);
    // Tries each code below 128 and skips those that decodeType refuses; an accepted one must
    // encode to the very same number, so the order of events has to survive.
    for (int code = 1; code < 128; ++code) {
        bool before = false;
        QList<int> events;
        if (TTrgData::decodeType(code, &before, &events)) {
            EXPECT_EQ(TTrgData::encodeType(before, events), code);
        }
    }
}

TEST(ModelTexts, ColumnTypeTexts)
{
    struct Case
    {
        int dialect;
        int type;
        int length, precision, scale;
        const char *text;
    } cases[] = {
        {3, FtDecimal, 0, 9, 2, "NUMERIC(9,2)"},
        {3, FtBigInt, 0, 0, 0, "BIGINT"},
        {3, FtBigInt, 0, 18, 4, "NUMERIC(18,4)"},
        {3, FtBoolean, 0, 0, 0, "BOOLEAN"},
        {3, FtVarchar, 20, 0, 0, "VARCHAR(20)"},
        {1, FtTimestamp, 0, 0, 0, "DATE"},
        {3, FtTimestamp, 0, 0, 0, "TIMESTAMP"},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that each case is formatted in its own dialect: FtTimestamp
        // reads DATE in dialect 1 and TIMESTAMP in dialect 3.
        DialectScope d(c.dialect);
        TFldData f;
        f.FieldType = c.type;
        f.Length = c.length;
        f.Precision = c.precision;
        f.Scale = c.scale;
        EXPECT_EQ(f.TypeText(), QString(c.text)) << c.text;
    }
    EXPECT_EQ(fieldTypeFromSystem(35, 1), FtDate);
    EXPECT_EQ(fieldTypeFromSystem(16, 3), FtBigInt);
}

// Literals in DDL double their quotes, whatever text the model holds.
TEST(ModelTexts, LiteralsDoubleSingleQuotes)
{
    DialectScope d(1);
    TExcData e;
    e.Name = "E";
    e.Message = "can't";
    EXPECT_EQ(e.GetCreateText(), QString("CREATE EXCEPTION E 'can''t';"));
    TFldData f;
    f.Name = "C";
    f.FieldType = FtVarchar;
    f.Length = 5;
    // The default arrives in double quotes, which delimit strings in dialect 1. The text must come
    // out in single quotes, with the apostrophe doubled.
    f.DefaultSource = "\"it's\"";
    EXPECT_EQ(f.GetCreateText(), QString("C VARCHAR(5) DEFAULT 'it''s'"));
    TObjs set;
    EXPECT_EQ(set.ConnectLine(), QString("/* CONNECT '' USER 'SYSDBA'; */"));
}

TEST(ModelTexts, GrantAndRevokeTexts)
{
    DialectScope d(1);
    TGntData g;
    g.Privileges = PrivSelect | PrivUpdate;
    g.GrantObject = "T";
    // The object type picks the wording: 0 names the object directly after ON, 5 puts PROCEDURE
    // before it, and 13 grants a role, without privileges or ON.
    g.ObjectType = 0;
    g.Grantee = "U";
    EXPECT_EQ(g.GetCreateText(), QString("GRANT SELECT, UPDATE ON T TO U;"));
    EXPECT_EQ(g.GetDropText(), QString("REVOKE SELECT, UPDATE ON T FROM U;"));
    // Revoking the privilege also removes its grant option; nothing of it stays behind.
    g.GrantOption = 1;
    EXPECT_EQ(g.GetDropText(), QString("REVOKE SELECT, UPDATE ON T FROM U;"));
    TGntData x;
    x.Privileges = PrivExecute;
    x.GrantObject = "P";
    x.ObjectType = 5;
    x.Grantee = "U";
    EXPECT_EQ(x.GetCreateText(), QString("GRANT EXECUTE ON PROCEDURE P TO U;"));
    EXPECT_EQ(x.GetDropText(), QString("REVOKE EXECUTE ON PROCEDURE P FROM U;"));
    TGntData r;
    r.ObjectType = 13;
    r.GrantObject = "R";
    r.Grantee = "joe";
    EXPECT_EQ(r.GetCreateText(), QString("GRANT R TO joe;"));
    // The same object now gives quoted names, so the text is built anew on each call and not kept
    // from the dialect 1 call above.
    DialectScope d3(3);
    EXPECT_EQ(r.GetCreateText(), QString("GRANT \"R\" TO \"joe\";"));
}

TEST(ModelTexts, FunctionWithoutArgumentsGoesStraightToReturns)
{
    DialectScope d(1);
    TUdfData f;
    f.Name = "F";
    f.Result->FieldType = FtInteger;
    f.Result->ByValue = true;
    f.EntryPoint = "e";
    f.ModuleName = "m";
    EXPECT_EQ(f.GetCreateText(), QString("DECLARE EXTERNAL FUNCTION F\r\nRETURNS INTEGER BY VALUE\r\n"
                                         "ENTRY_POINT 'e' MODULE_NAME 'm';"));
}
