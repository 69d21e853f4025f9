// Start-up decisions: one copy per executable name, the first-run flag, the start
// mode and the program folder layout.

#include "core/firstrun/FirstRun.h"
#include "core/firstrun/Startup.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <instance/InstanceGuard.h>

// A second copy of the same executable is refused; a renamed copy is not.
TEST(InstanceGuard, SecondCopyRefusedRenamedCopyStarts)
{
    const QString name = QStringLiteral("qvdesk-guard-test-%1").arg(QCoreApplication::applicationPid());
    qv::InstanceGuard first(name);
    ASSERT_TRUE(first.acquired());
    qv::InstanceGuard second(name);
    EXPECT_FALSE(second.acquired());
    qv::InstanceGuard renamed(name + "-copy");
    EXPECT_TRUE(renamed.acquired());
    // the folder part of the path does not matter, only the file name
    qv::InstanceGuard sameFile("/some/other/folder/" + name);
    EXPECT_FALSE(sameFile.acquired());
}

TEST(StartMode, OnlyModeOneOpensTheTableList)
{
    EXPECT_EQ(mainWindowKindFor(1), MainWindowKind::Tables);
    for (int mode : {0, 2, 7, -1})
        EXPECT_EQ(mainWindowKindFor(mode), MainWindowKind::Ribbon) << mode;
}

using Startup = qvtest::CoreTest;

TEST_F(Startup, StartModeIsReadFromRowOneOfTheTerminal)
{
    EXPECT_EQ(dmDatalocal->validate_tiposoftware(), 0);
    QSqlQuery q = dmData->localQuery();
    ASSERT_TRUE(q.exec("update config set bModoSoftware = 1 where id = 1"));
    EXPECT_EQ(dmDatalocal->validate_tiposoftware(), 1);
    ASSERT_TRUE(q.exec("delete from config where id = 1"));
    EXPECT_EQ(dmDatalocal->validate_tiposoftware(), 0);
}

TEST_F(Startup, LayoutAndKeyboardPath)
{
    const QString home = folder->path();
    EXPECT_EQ(dmData->PATH_APPLICATION, home);
    EXPECT_EQ(dmData->PATH_TMP, home + "binPTV/tmp/");
    EXPECT_EQ(dmData->PATH_DB_MAIN, home + "binPTV/BD");
    EXPECT_EQ(dmData->FLogo, home + "binPTV/Logo/logo.jpg");
    EXPECT_EQ(dmData->FNO_DIGITS, -2);
    EXPECT_TRUE(dmData->FRutaKeyBoard.isEmpty());

    QFile keyboard(home + "binPTV/Tools/FreeVK.exe");
    ASSERT_TRUE(keyboard.open(QIODevice::WriteOnly));
    keyboard.close();
    TdmData again;
    EXPECT_EQ(again.FRutaKeyBoard, home + "binPTV/Tools/FreeVK.exe");
}

TEST_F(Startup, FirstRunFlagFollowsTheTerminalTable)
{
    QSqlQuery q = dmData->localQuery();
    ASSERT_TRUE(q.exec("update config_firstrun set bFirstRun = 1"));
    EXPECT_TRUE(read_first_run_flag());
    ASSERT_TRUE(q.exec("update config_firstrun set bFirstRun = 0"));
    EXPECT_FALSE(read_first_run_flag());
    ASSERT_TRUE(q.exec("drop table config_firstrun"));
    EXPECT_FALSE(read_first_run_flag()); // any error reads as "already set up"
}
