// A shop's first day through the real program: set-up, login and the main window.

#include "shop_fixture.h"

#include <QFile>
#include <QFileInfo>
#include "main/backup/BackupArchive.h"
#include <QImage>
#include <QStatusBar>
#include <QTabWidget>

using namespace qvtest::shop;

// The one-till wizard leaves a terminal that starts: the wizard is not shown again,
// the administrator it made logs in and the back office opens on the company's data.
TEST_F(ShopDay, WizardThenLoginOpensTheMainWindow)
{
    ASSERT_TRUE(runFirstRunWizard());
    EXPECT_FALSE(read_first_run_flag());
    EXPECT_TRUE(QFileInfo::exists(folder->mainDatabase()));

    startProgram();
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(mainWindow->FBShow);
    EXPECT_EQ(qvtest::mainValue("select NOMBRE from CAT_COMPANY where ID = 1").toString(), Company);
    EXPECT_EQ(qvtest::mainValue("select USERNAME from CAT_EMPLOYEES where ID = ?", {dmData->FIdUser}).toString(),
              Admin);
    EXPECT_TRUE(mainWindow->HasPrivilege(1)); // the wizard's user is an administrator
    // The back office: the ribbon with its sales tab, not the point-of-sale layout.
    EXPECT_TRUE(mainWindow->elementShown(QStringLiteral("cmdOperVentas")));
    EXPECT_FALSE(messages->saw(QStringLiteral("No se encontro al usuario.")));
}

// A wrong password keeps the login open with its message; the right one then goes in.
TEST_F(ShopDay, WrongPasswordIsRefusedAtTheLogin)
{
    ASSERT_TRUE(runFirstRunWizard());
    qvtest::createDataModules();
    onNextModal([](QWidget *login) {
        typeText(Admin);
        pressKey(Qt::Key_Tab);
        typeText(QStringLiteral("otra"));
        pressKey(Qt::Key_Return);
        QTimer::singleShot(50, login, [login] {
            EXPECT_TRUE(login->isVisible());
            QWidget *pwd = login->findChild<QLineEdit *>(QStringLiteral("edPwd"));
            pwd->setFocus();
            QTest::keyClick(pwd, Qt::Key_A, Qt::ControlModifier);
            typeText(AdminPassword);
            pressKey(Qt::Key_Return);
        });
    });
    mainWindow = std::make_unique<TfrmMain>();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontro al usuario.")));
    EXPECT_FALSE(mainWindow->FBExit);
}


// The back office opens maximised. Closing the server terminal that makes the
// backups asks only whether to back up, also where the folder lost the program's
// copy: the copy is laid out again instead of a notice at every close.
TEST_F(ShopDay, ClosingTheServerAsksOnlyForTheBackup)
{
    openShop();
    EXPECT_TRUE(mainWindow->isMaximized());
    ASSERT_EQ(dmData->FBServer, 1);
    qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set b_respaldar = 1"));
    const QString copy = qv::mainwin::programCopyPath();
    QFile::remove(copy);
    messages->asked.clear();
    messages->answers.push_back(mrNo);
    EXPECT_TRUE(mainWindow->close());
    QStringList asked;
    for (const TMessageRequest &m : messages->asked)
        asked << m.msg;
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Desea realizar un respaldo de la base de datos?")});
    EXPECT_TRUE(QFileInfo::exists(copy));
}
