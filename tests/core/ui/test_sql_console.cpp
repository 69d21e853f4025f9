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
