// Station switches, the amount mask and the on-screen keyboard of the local data module.

#include "core/secrets/InstallationSettings.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/types.h>

namespace {

class Station : public qvtest::CoreTest {
protected:
    void local(const QString &sql)
    {
        QSqlQuery q = dmData->localQuery();
        ASSERT_TRUE(q.exec(sql)) << qPrintable(sql);
    }
};

} // namespace

// The mask shows as many decimals as the rounding digit asks.
TEST_F(Station, AmountMaskFollowsTheRoundingDigit)
{
    dmData->FNO_DIGITS = -2;
    EXPECT_EQ(dmDatalocal->mascara_view(), "0.00");
    dmData->FNO_DIGITS = -6;
    EXPECT_EQ(dmDatalocal->mascara_view(), "0.000000");
}

// Station readers use this data source's row; a terminal without row 1 starts the ribbon window.
TEST_F(Station, SwitchesReadTheStationRow)
{
    local("update config set widthPanelPTV = 320, bmodogrid = 1, b_respaldar = null where id = 1");
    local("insert into config (id, widthPanelPTV, bmodogrid, b_respaldar) values (2, 150, 0, 1)");
    EXPECT_EQ(dmDatalocal->width_panelptv(), 320);
    EXPECT_TRUE(dmDatalocal->modogrid());
    EXPECT_FALSE(dmDatalocal->validate_respaldo());
    EXPECT_EQ(dmDatalocal->numberBD(), 2);
    dmData->FID_BD = 2;
    EXPECT_EQ(dmDatalocal->width_panelptv(), 150);
    EXPECT_TRUE(dmDatalocal->validate_respaldo());
    dmData->FID_BD = 3;
    EXPECT_FALSE(dmDatalocal->validate_respaldo()) << "a missing row reads as 0";
    local("delete from config where id = 1");
    EXPECT_EQ(dmDatalocal->validate_tiposoftware(), 0);
    EXPECT_EQ(dmDatalocal->Size_font_cajero(), 0);
}

// Server and user switches of the local module read NULL as off.
TEST_F(Station, ServerAndUserSwitches)
{
    connectMain();
    ASSERT_TRUE(dmData->executeScript({{"insert into cat_employees (id, name, username, b_view_precios, b_search_desc) "
                                        "values (5, 'LUIS', 'luis', 1, null)",
                                        {}}}));
    ASSERT_TRUE(dmData->executeScript({{"update config set b_shownotasqty = 1, b_showdatacosto = null where id = 1", {}}}));
    dmData->SetLoginData(5, 0);
    EXPECT_TRUE(dmDatalocal->viewPreciospanelproductos());
    EXPECT_FALSE(dmDatalocal->activarBuscadorpordesc());
    EXPECT_TRUE(dmDatalocal->activate_shownotasqty());
    EXPECT_FALSE(dmDatalocal->viewDatacostoscompraventa());
}

// Only other users' attachments count: the engine's own ones and ours (the
// synchronisation's thread connection among them) do not.
TEST_F(Station, OtherConnectionsCountOnlyUserAttachments)
{
    connectMain();
    EXPECT_EQ(dmDatalocal->count_conexbd_notmi(), 0);
    {
        QSqlDatabase second = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), "qv_second_user");
        ASSERT_TRUE(second.open());
        EXPECT_EQ(dmDatalocal->count_conexbd_notmi(), 1);
        QSqlDatabase sync = dmData->openThreadConnection("qv_sync_thread");
        EXPECT_EQ(dmDatalocal->count_conexbd_notmi(), 1) << "this till's own synchronisation is no other till";
        sync.close();
        second.close();
    }
    QSqlDatabase::removeDatabase("qv_second_user");
    QSqlDatabase::removeDatabase("qv_sync_thread");
    EXPECT_EQ(dmDatalocal->count_conexbd_notmi(), 0);
}

// The keyboard program of the installation setting starts once; a running copy gets the message.
TEST_F(Station, KeyboardStartsOnceThenReportsItIsRunning)
{
    const QString program = folder->path() + "binPTV/teclado-qv-prueba";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 5\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qv::InstallationSettings settings;
    settings.keyboardProgram = program;
    ASSERT_TRUE(settings.save());

    EXPECT_FALSE(dmDatalocal->Keyboardrunning());
    dmDatalocal->OpenKeyVirtual();
    bool running = false;
    for (int i = 0; i < 100 && !running; ++i) {
        QThread::msleep(20);
        running = dmDatalocal->Keyboardrunning();
    }
    EXPECT_TRUE(running);
    EXPECT_FALSE(messages->saw("El teclado esta minimizado."));
    dmDatalocal->OpenKeyVirtual();
    EXPECT_TRUE(messages->saw("El teclado esta minimizado."));
    // End the copy this test started, found by its own path.
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmd("/proc/" + pid + "/cmdline");
        if (pid.toInt() > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(program.toLocal8Bit()))
            ::kill(pid.toInt(), SIGTERM);
    }
}

// A missing keyboard program does nothing and is not offered.
TEST_F(Station, MissingKeyboardDoesNothing)
{
    qv::InstallationSettings settings;
    settings.keyboardProgram = folder->path() + "no-existe";
    ASSERT_TRUE(settings.save());
    dmDatalocal->OpenKeyVirtual();
    EXPECT_TRUE(messages->asked.empty());
    EXPECT_FALSE(dmData->virtual_key_active());
}
