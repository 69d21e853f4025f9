/*
 * Checks the statement list behind an update script using fixed strings alone, with no database.
 * Entries are added in script order, then the tests look at the editor text, the line positions
 * and the change flag that result. The static helpers for CONNECT lines, descriptions and captions
 * are called directly.
 */
#include "sqlexec.h"

#include "dbobj.h"

#include <gtest/gtest.h>

using namespace skem::script;

// Bodies stand between one pair of terminator switches; a comment does not close the run.
TEST(StatementList, BodiesGetOneTerminatorSwitchAndFirstLinesCountIt)
{
    TSQLExec sql;
    sql.AddComment("/* Create Procedure... */");
    sql.Add("CREATE PROCEDURE A AS\r\nBEGIN EXIT; END", StmtProcedure, ActCreateEmpty, 2, "A");
    sql.AddComment("/* next */");
    sql.Add("CREATE PROCEDURE B AS\r\nBEGIN EXIT; END", StmtProcedure, ActCreateEmpty, 2, "B");
    // The commit ends the run of bodies, so the switch back to the semicolon has to come before
    // it.
    sql.AddCommit();
    const QStringList lines = sql.WriteToEditor();
    const QStringList expected{"/* Create Procedure... */", "SET TERM ^ ;", "CREATE PROCEDURE A AS", "BEGIN EXIT; END",
                               "^", "", "/* next */", "CREATE PROCEDURE B AS", "BEGIN EXIT; END", "^", "",
                               "SET TERM ; ^", "COMMIT WORK;"};
    EXPECT_EQ(lines, expected);
    // FirstLine is a zero-based index into the written lines and must count the added SET TERM
    // line and the terminators: procedure A starts at 2, B at 7, the commit at 12.
    for (int i = 0; i < sql.count(); ++i)
        EXPECT_EQ(lines.at(sql.at(i)->FirstLine), sql.at(i)->Lines.first()) << i;
}

// Only statements that change the target count as differences.
TEST(StatementList, CommentsAndCommitsAreNoChange)
{
    TSQLExec sql;
    sql.AddComment("/* x */");
    sql.AddComment("\r\n");
    sql.AddCommit();
    sql.Add("CONNECT 'x' USER 'SYSDBA';", StmtConnect);
    EXPECT_FALSE(sql.HasChanges);
    // A lone line break counts as one line, not two.
    EXPECT_EQ(sql.at(1)->LineCount, 1);
    sql.AddDescription("d", skem::model::ObjTable, QString(), "T");
    EXPECT_TRUE(sql.HasChanges);
}

TEST(StatementList, ParseConnectTakesQuotedParts)
{
    // A doubled quote inside a quoted part comes back as one. With nothing quoted the database
    // stays empty, yet the user is still SYSDBA.
    struct Case
    {
        const char *line;
        const char *database;
        const char *user;
        const char *password;
    } cases[] = {
        {"CONNECT '/db/a.fdb' USER 'ADMIN';", "/db/a.fdb", "ADMIN", ""},
        {"connect 'srv:/db/o''brien.fdb' USER 'SYSDBA' PASSWORD 'pw';", "srv:/db/o'brien.fdb", "SYSDBA", "pw"},
        {"CONNECT nothing quoted", "", "SYSDBA", ""},
    };
    for (const Case &c : cases) {
        const ConnectParts parts = TSQLExec::ParseConnect(c.line);
        EXPECT_EQ(parts.database, QString(c.database)) << c.line;
        EXPECT_EQ(parts.userName, QString(c.user)) << c.line;
        EXPECT_EQ(parts.password, QString(c.password)) << c.line;
    }
}

// Descriptions are written with COMMENT ON; quotes in the text are doubled, names quoted.
TEST(StatementList, DescriptionsAreCommentsWithDoubledQuotes)
{
    // Double quotes delimit names only in dialect 3; dialect 1 reads them as strings.
    skem::model::DialectScope dialect(3);
    EXPECT_EQ(TSQLExec::DescriptionText("It's", skem::model::ObjField, "CITY", "CUSTOMERS"),
              QString("COMMENT ON COLUMN \"CUSTOMERS\".\"CITY\" IS\r\n'It''s';"));
    // Empty text becomes NULL, which clears the description on the server.
    EXPECT_EQ(TSQLExec::DescriptionText("", skem::model::ObjParameter, "X", "P"),
              QString("COMMENT ON PROCEDURE PARAMETER \"P\".\"X\" IS\r\nNULL;"));
}

TEST(StatementList, CaptionNamesTheActionOrFallsBackToTheFirstLine)
{
    TSQLExec sql;
    EXPECT_EQ(TSQLExec::Caption(*sql.Add("DROP TABLE T;", StmtStatement, ActDrop, 1, "T")), QString("T: Drop..."));
    // No action or name is given here, so the first line serves and the second is left out.
    EXPECT_EQ(TSQLExec::Caption(*sql.Add("SET NAMES UTF8;\r\nx", StmtCharSet)), QString("SET NAMES UTF8;"));
}
