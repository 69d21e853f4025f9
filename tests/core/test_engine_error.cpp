// The engine's refusals reach the user in the program's words, the engine's
// text only in the log.

#include "TestEnv.h"

#include "core/db/EngineError.h"

#include <QFile>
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
    QFile log(folder.path() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("guardar: lock conflict on no wait transaction")));
}
