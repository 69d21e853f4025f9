// The administrator's release of a folio lock that a live till holds, in a start
// mode whose window installs nothing of its own (the table list): the program's
// confirmation window asks for the password.

#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/secrets/PasswordHash.h"
#include "core/session/FolioLock.h"
#include "test_frm_helpers.h"

#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <atomic>

using FolioRelease = qvtest::CoreTest;

TEST_F(FolioRelease, EveryStartModeOffersTheAdministratorsRelease)
{
    connectMain();
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into cat_employees (id, name, username, passwrd, uprivs) values (1, 'ADMIN', 'admin', ?, 1)",
          {qv::hashPassword("root", 1000)}}}));
    ASSERT_TRUE(dmData->Validate_clave("root", "admin"));
    dmData->FIDCompany = dmData->Default_Company();
    dmDatalocal->FolioLockPollMs = 20;
    dmDatalocal->FolioLockMaxWaitMs = 100;
    ASSERT_FALSE(dmDatalocal->askFolioAdministrator) << "no main window installed its own";

    // Another till holds the lock on a live connection of its own.
    std::atomic<bool> taken{false}, done{false};
    std::unique_ptr<QThread> holder(QThread::create([&] {
        {
            QSqlDatabase db = dmData->openThreadConnection("otherTill");
            taken = qv::folio::tryTake(db, 1, 7) == qv::folio::Attempt::Won;
            while (!done.load())
                QThread::msleep(5);
            db.close();
        }
        QSqlDatabase::removeDatabase("otherTill");
    }));
    holder->start();
    while (!taken.load() && !holder->isFinished())
        QThread::msleep(5);
    ASSERT_TRUE(taken.load());

    QString asked;
    qvtest::onNextModal([&](QWidget *dlg) {
        asked = dlg->metaObject()->className();
        QWidget *box = dlg->focusWidget();
        ASSERT_TRUE(box);
        QTest::keyClicks(box, "root");
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(dmDatalocal->bloquearRegFolios());
    EXPECT_EQ(asked, "TfrmconfirmCancel");
    for (const TMessageRequest &m : messages->asked)
        EXPECT_FALSE(m.msg.endsWith("Intente de nuevo.")) << qPrintable(m.msg);
    EXPECT_EQ(qvtest::mainInt("select id_userbloqueo from cat_company where id = 1"), 1);
    EXPECT_TRUE(dmDatalocal->desbloquearRegFolios());
    done = true;
    holder->wait();
}
