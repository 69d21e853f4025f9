// The engine's refusals reach the user in the program's words, the engine's
// text only in the log.

#include "TestEnv.h"

#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

TEST(EngineError, SaysConflictsAndLostConnectionsInTheProgramsWordsAndLogsTheEngine)
{
    qvtest::ProgramFolder folder(false);
    struct Row { const char *engine; const QString &said; };
    const Row rows[] = {
        {"deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 12 Unable to fetch row",
         qv::ConflictMessage},
        {"lock conflict on no wait transaction", qv::ConflictMessage},
        {"Error writing data to the connection.", qv::LostConnectionMessage},
        {"connection shutdown", qv::LostConnectionMessage},
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_DOCUMENTS\"", qv::EngineFailureMessage},
    };
    for (const Row &r : rows) {
        const QString said = qv::engineMessage(QString::fromLatin1(r.engine), QStringLiteral("guardar"));
        EXPECT_EQ(said, r.said) << r.engine;
    }
    // Said once in the program's words, a text is still known for what it is: a save tries a conflict again.
    EXPECT_EQ(qv::engineFault(qv::ConflictMessage), qv::EngineFault::Conflict);
    EXPECT_EQ(qv::engineFault(qv::LostConnectionMessage), qv::EngineFault::LostConnection);
    EXPECT_EQ(qv::boundaryText(QStringLiteral("violation of FOREIGN KEY constraint")),
              QStringLiteral("violation of FOREIGN KEY constraint"));
    QFile log(folder.path() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("guardar: lock conflict on no wait transaction")));
}

// A window shows a failure's text as it stands when it is the program's own
// sentence, and the program's sentence when the driver or the engine wrote it.
TEST(EngineError, AWindowShowsItsOwnSentencesAndNeverTheEngines)
{
    qvtest::ProgramFolder folder(false);
    struct Row
    {
        const char *text;
        const QString &shown;
    };
    const QString asIs;
    const Row rows[] = {
        {"Otra terminal modificó este registro; vuelva a abrirlo.", asIs},
        {"El nombre ya se encuentra en la base de datos.", asIs},
        {"No se pudo guardar: la existencia es insuficiente.", asIs},
        // What a stamping service or a mail server answered is no engine's text.
        {"CFDI40102 - El resultado de la digestión debe ser igual al resultado de la desencripción", asIs},
        {"SSL handshake failed: invalid certificate", asIs},
        {"exception 3\nE_NO_MAIL\ncuenta bloqueada", qv::EngineFailureMessage},
        {"Dynamic SQL Error\nSQL error code = -204\nTable unknown\nCAT_X Unable to execute query",
         qv::EngineFailureMessage},
        {"arithmetic exception, numeric overflow, or string truncation\nstring right truncation",
         qv::EngineFailureMessage},
        {"violation of FOREIGN KEY constraint \"FK_DOCS\" on table \"DOCUMENTS\"", qv::EngineFailureMessage},
        {"UNIQUE constraint failed: config.id Unable to fetch row", qv::EngineFailureMessage},
        {"lock conflict on no wait transaction", qv::ConflictMessage},
        {"connection shutdown", qv::LostConnectionMessage},
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf8(r.text);
        EXPECT_EQ(qv::shownText(text, QStringLiteral("guardar")), r.shown.isEmpty() ? text : r.shown) << r.text;
    }
    QFile log(folder.path() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("guardar: UNIQUE constraint failed")));
    EXPECT_FALSE(logged.contains(QStringLiteral("insuficiente")));
}

namespace {

class EngineConflict : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        ASSERT_TRUE(qvtest::runIsql(folder->mainDatabase(),
                                    "create table T_SHARED (ID integer not null primary key, N integer);\n"
                                    "insert into T_SHARED values (1, 0);\ncommit;\n"));
        connectMain();
    }
};

// Two tills write the same row: the one whose transaction began before the
// other's change was committed meets it. Whatever runs its statement (a single
// statement or a list) hands its caller the program's sentence, so no window
// shows the engine's, which is in the log; and the row holds the first till's change only.
TEST_F(EngineConflict, ASaveThatMeetsAnotherTillsChangeIsSaidInTheProgramsWords)
{
    for (const bool asList : {false, true}) {
        SCOPED_TRACE(asList ? "list" : "statement");
        {
            QSqlDatabase first = dmData->openThreadConnection(QStringLiteral("firstTill"));
            QSqlDatabase second = dmData->openThreadConnection(QStringLiteral("secondTill"));
            ASSERT_TRUE(first.transaction());
            qv::run(first, QStringLiteral("update T_SHARED set N = N + 1 where ID = 1"));
            ASSERT_TRUE(second.transaction());
            ASSERT_EQ(qv::scalarInt(second, QStringLiteral("select N from T_SHARED where ID = 1")), asList ? 1 : 0);
            ASSERT_TRUE(first.commit());
            const QString update = QStringLiteral("update T_SHARED set N = N + 10 where ID = ?");
            QString error;
            if (asList) {
                qv::ScriptOptions joined; // the transaction is the till's, begun above
                joined.ownTransaction = false;
                EXPECT_FALSE(qv::runScript(second, {{update, {1}}}, joined, &error));
                second.rollback();
            } else {
                try {
                    qv::run(second, update, {1});
                    ADD_FAILURE() << "the second till's update was taken";
                } catch (const qv::DbError &e) {
                    error = QString::fromUtf8(e.what());
                }
                second.rollback();
            }
            EXPECT_EQ(error, qv::ConflictMessage);
            first.close();
            second.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("firstTill"));
        QSqlDatabase::removeDatabase(QStringLiteral("secondTill"));
    }
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select N from T_SHARED where ID = 1")), 2);
    QFile log(folder->path() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("update conflicts with concurrent update"));
}

} // namespace
