// The two script runners and the key helpers against real databases.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using qv::SqlScript;

namespace {
class ScriptRunner : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        ASSERT_TRUE(qvtest::runIsql(folder->mainDatabase(),
                                    "create table T_SCRIPT (ID integer not null primary key, TXT varchar(100));\n"
                                    "create table T_TEXT (ID integer, S varchar(5), C char(5));\n"
                                    "create generator GEN_T_SCRIPT_ID;\ncommit;\n"));
        connectMain();
        QSqlQuery q = dmData->localQuery();
        ASSERT_TRUE(q.exec("create table t_local (id integer primary key, txt text)"));
    }
    int mainCount()
    {
        QSqlQuery q = dmData->mainQuery();
        q.exec("select count(*) from T_SCRIPT");
        q.next();
        return q.value(0).toInt();
    }
    int localCount()
    {
        QSqlQuery q = dmData->localQuery();
        q.exec("select count(*) from t_local");
        q.next();
        return q.value(0).toInt();
    }
};
} // namespace

// An empty list runs nothing: the main runner reports false, the local one true.
TEST_F(ScriptRunner, EmptyListsTouchNothing)
{
    EXPECT_FALSE(dmData->executeScript({}));
    EXPECT_TRUE(dmData->executeScriptLocal({}));
    EXPECT_TRUE(messages->asked.empty());
}

// A failing second statement of three keeps none of them and tells no one.
TEST_F(ScriptRunner, FailingSecondOfThreeKeepsNone)
{
    const SqlScript script = {
        {"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "a"}},
        {"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "duplicate key"}},
        {"insert into T_SCRIPT (ID, TXT) values (?, ?)", {3, "c"}},
    };
    EXPECT_FALSE(dmData->executeScript(script));
    EXPECT_EQ(mainCount(), 0);
    EXPECT_TRUE(messages->asked.empty());
    EXPECT_FALSE(dmData->lastScriptError().isEmpty());

    const SqlScript local = {
        {"insert into t_local (id, txt) values (?, ?)", {1, "a"}},
        {"insert into t_local (id, txt) values (?, ?)", {1, "dup"}},
        {"insert into t_local (id, txt) values (?, ?)", {3, "c"}},
    };
    EXPECT_FALSE(dmData->executeScriptLocal(local));
    EXPECT_EQ(localCount(), 0);
    EXPECT_TRUE(messages->saw("No se finalizo la operación realize de nuevo"));
}

// "COMMIT WORK" makes what came before it permanent even when a later statement fails.
TEST_F(ScriptRunner, CommitWorkKeepsWhatCameBefore)
{
    const SqlScript script = {
        {"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "kept"}},
        {"COMMIT WORK;", {}},
        {"insert into T_SCRIPT (ID, TXT) values (?, ?)", {2, "lost"}},
        {"insert into NO_SUCH_TABLE values (1)", {}},
    };
    EXPECT_FALSE(dmData->executeScript(script));
    EXPECT_EQ(mainCount(), 1);
}

// Values travel bound: separators and quotes are stored as typed.
TEST_F(ScriptRunner, ValuesWithSemicolonAndQuoteStoredIntact)
{
    const QString nasty = QStringLiteral("O'Brien; drop table T_SCRIPT; -- 'x'");
    ASSERT_TRUE(dmData->executeScript({{"insert into T_SCRIPT (ID, TXT) values (?, ?)", {7, nasty}}}));
    ASSERT_TRUE(dmData->executeScriptLocal({{"insert into t_local (id, txt) values (?, ?)", {7, nasty}}}));
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select TXT from T_SCRIPT where ID = 7") && q.next());
    EXPECT_EQ(q.value(0).toString(), nasty);
    QSqlQuery l = dmData->localQuery();
    ASSERT_TRUE(l.exec("select txt from t_local where id = 7") && l.next());
    EXPECT_EQ(l.value(0).toString(), nasty);
}

// A document save's open transaction is not rolled back by a script run inside it;
// a failing nested run undoes only itself.
TEST_F(ScriptRunner, NestedRunKeepsTheCallersOpenWork)
{
    {
        ScriptTransaction save(*dmData);
        ASSERT_TRUE(save.exec({"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "header"}}));
        EXPECT_FALSE(dmData->executeScript({{"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "clash"}}}));
        EXPECT_TRUE(dmData->executeScript({{"insert into T_SCRIPT (ID, TXT) values (?, ?)", {2, "line"}}}));
        ASSERT_TRUE(save.commit());
    }
    EXPECT_EQ(mainCount(), 2);

    {
        ScriptTransaction abandoned(*dmData);
        ASSERT_TRUE(abandoned.exec({"insert into T_SCRIPT (ID, TXT) values (?, ?)", {3, "never committed"}}));
    }
    EXPECT_EQ(mainCount(), 2);
}

// The cloud thread's write waits for a save in progress instead of joining it.
TEST_F(ScriptRunner, AnotherThreadWaitsForTheScriptLock)
{
    std::atomic<bool> otherRan{false};
    std::unique_ptr<QThread> other;
    {
        ScriptTransaction save(*dmData);
        other.reset(QThread::create([&] {
            QMutexLocker lock(&dmData->scriptLock());
            otherRan = true;
        }));
        other->start();
        QThread::msleep(100);
        EXPECT_FALSE(otherRan.load());
        save.commit();
    }
    other->wait();
    EXPECT_TRUE(otherRan.load());
}

// Keys come from the insert itself; generators read as they stand.
TEST_F(ScriptRunner, KeysAndGenerators)
{
    EXPECT_EQ(dmData->GetLastGenValue("GEN_T_SCRIPT_ID"), 0);
    EXPECT_EQ(dmData->IncLastGenValue("GEN_T_SCRIPT_ID"), 1);
    EXPECT_EQ(dmData->GetLastGenValue("GEN_T_SCRIPT_ID"), 1);
    EXPECT_THROW(dmData->GetLastGenValue("NO_SUCH_GENERATOR"), qv::DbError);
    EXPECT_THROW(dmData->GetLastGenValue("GEN_X; drop table T"), qv::DbError);

    const QVariant key = dmData->insertReturning("insert into T_SCRIPT (ID, TXT) values (GEN_ID(GEN_T_SCRIPT_ID, 1), ?)",
                                                 {"returned"}, "ID");
    EXPECT_EQ(key.toInt(), 2);
    EXPECT_THROW(dmData->insertReturning("insert into NO_SUCH (X) values (?)", {1}, "ID"), qv::DbError);
}

// The one runner's options: an update of no row fails the list when asked, and a
// list run inside the caller's transaction leaves the decision to the caller.
TEST_F(ScriptRunner, RunScriptOptions)
{
    QSqlDatabase db = dmData->dbQXV2();
    qv::ScriptOptions mustChange;
    mustChange.updateMustChangeRow = true;
    QString error;
    EXPECT_FALSE(qv::runScript(db, {{"insert into T_SCRIPT (ID, TXT) values (?, ?)", {1, "a"}},
                                    {"update T_SCRIPT set TXT = ? where ID = ?", {"b", 42}}},
                               mustChange, &error));
    EXPECT_EQ(error, "No se encontró el registro a actualizar.");
    EXPECT_EQ(mainCount(), 0);
    EXPECT_TRUE(qv::runScript(db, {{"update T_SCRIPT set TXT = ? where ID = ?", {"b", 42}}}, {}, &error));

    qv::ScriptOptions joined;
    joined.ownTransaction = false;
    {
        ScriptTransaction save(*dmData);
        ASSERT_TRUE(qv::runScript(db, {{"insert into T_SCRIPT (ID, TXT) values (?, ?)", {5, "joined"}}}, joined));
        save.rollback();
    }
    EXPECT_EQ(mainCount(), 0);

    EXPECT_THROW(qv::scalar(db, "select NO_SUCH from T_SCRIPT"), qv::DbError);
    EXPECT_EQ(qv::scalarInt(db, "select ID from T_SCRIPT where ID = ?", {404}), 0);
}

// A text one character too long for its column is refused before it is bound,
// with the table and column named. What the Firebird driver does alone, seen on
// this machine: six 4-byte characters bound to a VARCHAR(5) are stored as five
// without an error (the driver cuts the text to the column's 20 bytes), while
// six 1-byte ones are refused without naming the column.
TEST_F(ScriptRunner, TextLongerThanItsColumnIsRefusedByName)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, four bytes in UTF-8
    QSqlDatabase db = dmData->dbQXV2();
    {
        QSqlQuery raw(db);
        raw.prepare("insert into T_TEXT (ID, S) values (?, ?)");
        raw.addBindValue(99);
        raw.addBindValue(face.repeated(6));
        ASSERT_TRUE(raw.exec()) << "the driver alone takes the text";
        EXPECT_EQ(qvtest::mainValue("select char_length(S) from T_TEXT where ID = 99").toInt(), 5) << "and cuts it";
    }

    EXPECT_TRUE(dmData->executeScript({{"insert into T_TEXT (ID, S) values (?, ?)", {1, face.repeated(5)}}}));
    EXPECT_EQ(qvtest::mainValue("select S from T_TEXT where ID = 1").toString(), face.repeated(5));

    EXPECT_FALSE(dmData->executeScript({{"insert into T_TEXT (ID, S) values (?, ?)", {2, face.repeated(6)}}}));
    EXPECT_TRUE(dmData->lastScriptError().contains("T_TEXT.S")) << qPrintable(dmData->lastScriptError());
    EXPECT_EQ(qvtest::mainValue("select count(*) from T_TEXT where ID = 2").toInt(), 0);

    EXPECT_FALSE(dmData->executeScript({{"update T_TEXT set S = ? where ID = ?", {face.repeated(5) + "a", 1}}}));
    EXPECT_TRUE(dmData->lastScriptError().contains("T_TEXT.S"));
    EXPECT_EQ(qvtest::mainValue("select S from T_TEXT where ID = 1").toString(), face.repeated(5));

    try {
        qv::run(db, "insert into T_TEXT (ID, C) values (?, ?)", {3, "abcdef"});
        ADD_FAILURE() << "a six-letter text went into CHAR(5)";
    } catch (const qv::DbError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("T_TEXT.C")) << e.what();
    }
    EXPECT_THROW(dmData->insertReturning("insert into T_TEXT (ID, S) values (?, ?)", {4, face.repeated(6)}, "ID"),
                 qv::DbError);

    // Texts that are only compared are not measured, nor are texts of the terminal's file.
    EXPECT_NO_THROW(qv::run(db, "update T_TEXT set ID = ID where S = ?", {face.repeated(9)}));
    EXPECT_TRUE(dmData->executeScriptLocal({{"insert into t_local (id, txt) values (?, ?)", {1, face.repeated(300)}}}));
}
