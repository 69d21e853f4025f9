// The SQL console: statements split as the server reads them, one transaction
// per run, the script's own commits honoured, the last text kept.

#include "core/admin/SqlConsole.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/admin/frm_sql_editor.h"

#include <QPlainTextEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(SqlSplit, RespectsQuotesCommentsAndSetTerm)
{
    const QStringList st = qv::splitSqlScript(
        "insert into T values ('a;b', \"X;Y\");\n"
        "-- a comment; with a separator\n"
        "/* block; comment */ update T set A = 'it''s;';\n"
        "SET TERM ^ ;\n"
        "create procedure P as begin update T set A = 1; end^\n"
        "SET TERM ; ^\n"
        "select 1 from rdb$database");
    ASSERT_EQ(st.size(), 4);
    EXPECT_EQ(st[0], "insert into T values ('a;b', \"X;Y\")");
    EXPECT_EQ(st[1], "/* block; comment */ update T set A = 'it''s;'");
    EXPECT_EQ(st[2], "create procedure P as begin update T set A = 1; end");
    EXPECT_EQ(st[3], "select 1 from rdb$database");
    EXPECT_TRUE(qv::splitSqlScript("  \n -- nothing\n").isEmpty());
}

// Blanks before a statement are read once: a hundred thousand of them split like one.
TEST(SqlSplit, LongRunsOfBlanksSplitInOnePass)
{
    const QString blanks(200000, QLatin1Char(' '));
    const QStringList st = qv::splitSqlScript(blanks + "select 1 from rdb$database;" + blanks + "\n" + blanks
                                              + "SET TERM ^ ;" + blanks + "select 2 from rdb$database^" + blanks);
    ASSERT_EQ(st.size(), 2);
    EXPECT_EQ(st[0], "select 1 from rdb$database");
    EXPECT_EQ(st[1], "select 2 from rdb$database");
}

// The audit keeps statement kinds and object names; a value typed in the script never reaches it.
TEST(SqlAudit, SummaryKeepsKindsAndNamesNotValues)
{
    struct Row { const char *statement; const char *summary; };
    const Row rows[] = {
        {"insert into T_CON values (1, 'clave')", "INSERT INTO T_CON"},
        {"update CAT_EMPLOYEES set PASSWORD_ = 'Secreta1' where ID = 4", "UPDATE CAT_EMPLOYEES"},
        {"create user ana password 'Secreta1'", "CREATE USER ana"},
        {"alter user 'ana' set password 'Secreta1'", "ALTER USER '***'"},
        {"select a.*, b.X from CONFIG a join \"Tabla\" b on b.ID = a.ID where a.N = 'x'",
         "SELECT FROM CONFIG JOIN \"Tabla\" ON b.ID"},
        {"/* a note 'Secreta1' */ delete from T", "DELETE FROM T"},
        {"commit", "COMMIT"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(qv::statementSummary(r.statement), r.summary) << r.statement;
    EXPECT_EQ(qv::scriptAuditSummary("insert into A values ('x');\ncommit;"), "INSERT INTO A\nCOMMIT");
    EXPECT_EQ(qv::maskQuotedLiterals("string 'it''s Secreta1' and \"b\" and 'open"), "string '***' and \"***\" and '***'");
}

namespace {
class SqlConsole : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        ASSERT_TRUE(dmData->executeScript({{"create table T_CON (ID integer not null primary key)", {}}}));
    }
    int rows()
    {
        QSqlQuery q = dmData->mainQuery();
        q.exec("select count(*) from T_CON");
        q.next();
        return q.value(0).toInt();
    }
};
} // namespace

// A failing third statement undoes the first two, unless the script committed them.
TEST_F(SqlConsole, FailingThirdStatementKeepsNothingUnlessCommitted)
{
    TfrmSQLEditor w;
    w.editor()->setPlainText("insert into T_CON values (1);\ninsert into T_CON values (2);\ninsert into T_CON values (1);");
    w.Ejecutar();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w.log()->toPlainText().contains(": Error: "));

    w.editor()->setPlainText("insert into T_CON values (1);\ninsert into T_CON values (2);\ncommit;\ninsert into T_CON values (1);");
    w.Ejecutar();
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(messages->asked.empty()); // errors are only logged
}

// An empty editor runs an empty script and logs success; every run is audited.
TEST_F(SqlConsole, EmptyScriptSucceedsAndRunsAreAudited)
{
    TfrmSQLEditor w;
    w.editor()->clear();
    w.Ejecutar();
    EXPECT_TRUE(w.log()->toPlainText().contains(": La operación se llevó a cabo con éxito."));
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select count(*) from BITACORA where USE_TIPO = 27") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// A password typed in a statement is not stored in the audit row, not even when the statement fails.
TEST_F(SqlConsole, AuditRowHoldsNoTypedValues)
{
    TfrmSQLEditor w;
    w.editor()->setPlainText("insert into T_CON values (7);\nupdate T_CON set ID = 'Secreta1' where ID = 7;");
    w.Ejecutar();
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select NOTAS_ from BITACORA where USE_TIPO = 27") && q.next());
    const QString notes = q.value(0).toString();
    EXPECT_TRUE(notes.startsWith("Resultado: error: ")) << qPrintable(notes);
    EXPECT_TRUE(notes.endsWith("\nINSERT INTO T_CON\nUPDATE T_CON")) << qPrintable(notes);
    EXPECT_FALSE(notes.contains("Secreta1")) << qPrintable(notes);
}

TEST_F(SqlConsole, ReopeningShowsTheLastText)
{
    {
        TfrmSQLEditor w;
        w.editor()->setPlainText("select * from CONFIG;");
    }
    TfrmSQLEditor again;
    EXPECT_EQ(again.editor()->toPlainText(), "select * from CONFIG;");
}

TEST(SqlConsoleAccess, OnlyAdministrators)
{
    EXPECT_TRUE(TfrmSQLEditor::allowedFor(1));
    EXPECT_TRUE(TfrmSQLEditor::allowedFor(0x11));
    EXPECT_FALSE(TfrmSQLEditor::allowedFor(0x10));
    EXPECT_FALSE(TfrmSQLEditor::allowedFor(0));
}
