// The login window and the two supervisor confirmations.

#include "core/session/SupervisorCheck.h"
#include "KeyboardProgram.h"
#include "TestEnv.h"
#include "core/modules/dm_styles.h"
#include "core/secrets/InstallationSettings.h"
#include "core/session/frm_confirmcancel.h"
#include "core/session/frm_login.h"
#include "core/session/frm_passwordconfirm.h"
#include "test_frm_helpers.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QApplication>

using qvtest::child;

using Login = qvtest::CoreTest;

namespace {
void type(Tfrmpassword &w, const QString &user, const QString &password)
{
    child<QLineEdit>(&w, "eduser")->setText(user);
    child<QLineEdit>(&w, "edPwd")->setText(password);
}

void addSecondSource()
{
    qvtest::execLocal("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, db_pw, b_server) "
                      "select 2, 'SUCURSAL', '', db_path, db_name, db_user, db_pw, 0 from config where id = 1");
}
} // namespace

// Good credentials log the user in with an open shift; the user name is remembered.
TEST_F(Login, GoodCredentialsLogInAndOpenTheShift)
{
    connectMain();
    const int id = qvtest::addEmployee("cajero", " clave ", 1 << 14);
    Tfrmpassword w;
    w.show();
    EXPECT_FALSE(w.dataSourcePageVisible());
    type(w, "cajero", " clave "); // blanks around a password are part of it
    child(&w, "cmdOk")->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(dmData->FID_BD, 1);
    EXPECT_EQ(dmData->FIdUser, id);
    EXPECT_GT(dmData->FIDTurno, 0);
    EXPECT_EQ(qvtest::mainInt("select count(*) from tbl_turno where id_user = ? and b_close = 0", {id}), 1);
    Tfrmpassword next;
    EXPECT_EQ(child<QLineEdit>(&next, "eduser")->text(), "cajero");
}

// The remembered name is selected in the box that has the focus: a name typed
// replaces it instead of being appended to it.
TEST_F(Login, TypedNameReplacesTheRememberedOne)
{
    connectMain();
    qvtest::addEmployee("cajero", "uno", 1 << 14);
    const int ana = qvtest::addEmployee("ana", "dos", 1 << 14);
    {
        Tfrmpassword first;
        first.show();
        type(first, "cajero", "uno");
        child(&first, "cmdOk")->click();
        ASSERT_EQ(first.result(), QDialog::Accepted) << qPrintable(messages->last());
    }
    Tfrmpassword w;
    w.show();
    QApplication::setActiveWindow(&w);
    QWidget *box = w.focusWidget();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->objectName(), "eduser");
    EXPECT_EQ(child<QLineEdit>(&w, "eduser")->text(), "cajero");
    QTest::keyClicks(box, "ana");
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClicks(w.focusWidget(), "dos");
    EXPECT_EQ(child<QLineEdit>(&w, "eduser")->text(), "ana");
    // Back into the box with a click, as a user corrects a name.
    QLineEdit *user = child<QLineEdit>(&w, "eduser");
    QTest::mouseClick(user, Qt::LeftButton);
    QTest::keyClicks(user, "ana");
    EXPECT_EQ(user->text(), "ana");
    child(&w, "cmdOk")->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(dmData->FIdUser, ana);
}

// A folio lock left by a till that stopped is freed by the next login; the login also takes the default company.
TEST_F(Login, LoginFreesAStaleFolioLock)
{
    connectMain();
    const int id = qvtest::addEmployee("cajero", "clave", 1 << 14);
    qvtest::execMain("update cat_company set id = 3, b_bloquear = 1, id_userbloqueo = ?, id_conexbloqueo = 987654321 "
                     "where id = 1",
                     {id});
    Tfrmpassword w;
    w.show();
    type(w, "cajero", "clave");
    child(&w, "cmdOk")->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(dmData->FIDCompany, 3);
    EXPECT_EQ(qvtest::mainInt("select coalesce(b_bloquear, 0) from cat_company where id = 3"), 0);
}

// Wrong credentials keep the window open and leave nobody logged in.
TEST_F(Login, BadCredentialsAreRefused)
{
    connectMain();
    qvtest::addEmployee("cajero", "clave", 1 << 14);
    dmData->SetLoginData(99, 1); // an earlier session is cleared by the check
    struct Case {
        const char *user, *password;
    } cases[] = {{"cajero", "otra"}, {"nadie", "clave"}, {"cajero", "clave "}};
    for (const Case &c : cases) {
        Tfrmpassword w;
        w.show();
        type(w, c.user, c.password);
        child(&w, "cmdOk")->click();
        EXPECT_NE(w.result(), QDialog::Accepted) << c.user << "/" << c.password;
        EXPECT_EQ(messages->last(), "No se encontro al usuario.");
        EXPECT_EQ(dmData->FIdUser, 0);
        EXPECT_FALSE(dmData->VerifyAccess(1));
    }
}

// Blank-only fields are refused before the database is touched.
TEST_F(Login, BlankFieldsAreRefusedBeforeAnyQuery)
{
    struct Case {
        const char *user, *password, *message;
    } cases[] = {{"  ", "clave", "No se ha capturado el nombre de usuario."},
                 {"cajero", "   ", "No se ha capturado la clave de acceso."}};
    for (const Case &c : cases) {
        Tfrmpassword w;
        w.show();
        type(w, c.user, c.password);
        child(&w, "cmdOk")->click();
        EXPECT_EQ(messages->last(), c.message);
        EXPECT_FALSE(dmData->dbQXV2().isOpen()); // no connection was even tried
    }
}

// The data-source page appears only with several rows, and one must be chosen.
TEST_F(Login, DataSourcePageOnlyWithSeveralSources)
{
    {
        Tfrmpassword single;
        single.show();
        EXPECT_FALSE(single.dataSourcePageVisible());
    }
    addSecondSource();
    Tfrmpassword w;
    w.show();
    ASSERT_TRUE(w.dataSourcePageVisible());
    type(w, "cajero", "clave");
    child(&w, "cmdOk")->click();
    EXPECT_EQ(messages->last(), "No se ha seleccioando un origen de datos.");
    EXPECT_EQ(child<QTabWidget>(&w, "cxPageControl1")->currentWidget()->objectName(), "tabBD");

    auto *source = child<QComboBox>(&w, "lucbBd");
    ASSERT_EQ(source->count(), 2);
    source->setCurrentIndex(source->findData(2));
    child(&w, "cmdOk")->click();
    EXPECT_EQ(dmData->FID_BD, 2); // set before the connect, kept when the user check fails
    EXPECT_TRUE(dmData->dbQXV2().isOpen());
    EXPECT_EQ(messages->last(), "No se encontro al usuario.");
}

// A single server row without a folder is completed before the first login.
TEST_F(Login, SingleServerRowGetsTheProgramsFolder)
{
    qvtest::execLocal("update config set db_path = '', b_server = 1 where id = 1");
    Tfrmpassword w;
    w.show();
    EXPECT_EQ(qvtest::localValue("select db_path from config where id = 1").toString(),
              TdmData::programFolder() + "binPTV/BD");
}

// A single till row without a folder opens the database access window first.
TEST_F(Login, SingleTillRowWithoutFolderAsksForTheDatabase)
{
    qvtest::execLocal("update config set db_path = '', b_server = 0 where id = 1");
    QString opened;
    qvtest::onNextModal([&](QWidget *dlg) {
        opened = dlg->objectName();
        qobject_cast<QDialog *>(dlg)->reject();
    });
    Tfrmpassword w;
    w.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 50 && opened.isEmpty(); ++i)
        QThread::msleep(10), QCoreApplication::processEvents();
    EXPECT_EQ(opened, "frmconfigPathBD");
}

// A picture of the login for a reader of the test output.
TEST_F(Login, ScreenshotOfTheLogin)
{
    Tfrmpassword w;
    w.show();
    const QString file = qvtest::outputFolder() + "/login.png";
    ASSERT_TRUE(w.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

using SupervisorConfirm = qvtest::CoreTest;

// The logged user's own credentials pass; another employee's are refused.
TEST_F(SupervisorConfirm, PasswordConfirmAcceptsOnlyTheLoggedUser)
{
    connectMain();
    const int me = qvtest::addEmployee("yo", "mia", 1);
    qvtest::addEmployee("jefe", "suya", 1);
    ASSERT_TRUE(dmData->Validate_clave("mia", "yo"));
    struct Case {
        const char *user, *password, *message;
        bool passes;
    } cases[] = {{"jefe", "suya", "Los datos de acceso no corresponden a tu usuario actual.", false},
                 {"yo", "equivocada", "No se encontró los datos de usuario.", false},
                 {"yo", "mia", "", true}};
    for (const Case &c : cases) {
        Tfrmpasswordconfirm w;
        w.show();
        child<QLineEdit>(&w, "eduser")->setText(c.user);
        child<QLineEdit>(&w, "edPwd")->setText(c.password);
        messages->asked.clear();
        child(&w, "cmdOk")->click();
        EXPECT_EQ(w.FBContinue, c.passes) << c.user;
        EXPECT_EQ(w.result() == QDialog::Accepted, c.passes) << c.user;
        if (!c.passes) {
            EXPECT_EQ(messages->last(), c.message);
        }
    }
    EXPECT_EQ(dmData->FIdUser, me);
}

// TfrmconfirmCancel passes when any employee with that password holds the
// right its Tag asks; a Tag no caller uses refuses.
TEST_F(SupervisorConfirm, ConfirmCancelChecksTheRightOfTheTag)
{
    connectMain();
    qvtest::addEmployee("cajera", "compartida", 1 << 14, /*bCancelar*/ 0, /*bDev*/ 1);
    qvtest::addEmployee("gerente", "compartida", 1, /*bCancelar*/ 1, /*bDev*/ 1);
    qvtest::addEmployee("devoluciones", "dev", 1 << 14, 0, 0);
    qvtest::addEmployee("admin", "raiz", 1, 0, 1);
    struct Case {
        int tag;
        const char *password;
        bool passes;
    } cases[] = {
        {0, "compartida", true},   // the second employee with that password may cancel
        {1, "compartida", true},   // and is an administrator
        {2, "compartida", false},  // both need confirmation of their own returns
        {2, "dev", true},
        {2, "raiz", false},        // even an administrator, with B_DEV_CONFIRMACION 1
        {1, "raiz", true},
        {0, "raiz", false},
        {1, "nadie", false},
        {7, "compartida", false},  // a right no caller asks for
    };
    for (const Case &c : cases) {
        TfrmconfirmCancel w;
        w.Tag = c.tag;
        w.show();
        child<QLineEdit>(&w, "edPwd")->setText(c.password);
        child(&w, "cmdOk")->click();
        EXPECT_EQ(w.result() == QDialog::Accepted, c.passes) << c.tag << " " << c.password;
        if (!c.passes) {
            EXPECT_EQ(messages->last(), "No se encontró la contraseña administrativa.");
            EXPECT_TRUE(child<QLineEdit>(&w, "edPwd")->text().isEmpty());
        }
    }
    TfrmconfirmCancel blank;
    blank.show();
    child<QLineEdit>(&blank, "edPwd")->setText("  ");
    child(&blank, "cmdOk")->click();
    EXPECT_EQ(messages->last(), "No ha capturado la contraseña administrativa.");
}

// A terminal file that is there but is no database: the module exists without it
// (its error shown once) and the login says the file cannot be opened.
TEST_F(Login, UnreadableTerminalFileIsReportedByTheLogin)
{
    qvtest::deleteDataModules();
    {
        QFile f(folder->localDatabase());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    const size_t before = messages->asked.size();
    qvtest::createDataModules();
    ASSERT_NE(dmData, nullptr);
    EXPECT_FALSE(dmData->localDatabaseOpen());
    EXPECT_FALSE(dmData->localDatabaseError().isEmpty());
    EXPECT_EQ(messages->asked.size(), before + 1);

    Tfrmpassword w;
    w.show();
    type(w, "cajero", "clave");
    child(&w, "cmdOk")->click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(messages->last().startsWith("No se pudo abrir el archivo local de configuración."))
        << qPrintable(messages->last());
    EXPECT_EQ(dmData->FIdUser, 0);
}

// Server settings that cannot be read are said by the connection and the login stays open.
TEST_F(Login, UnreadableServerSettingsKeepTheLoginOpen)
{
    connectMain();
    qvtest::addEmployee("cajero", "clave", 1 << 14);
    qvtest::execMain("drop table CONFIG");
    Tfrmpassword w;
    w.show();
    type(w, "cajero", "clave");
    child(&w, "cmdOk")->click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_NE(messages->last(), "No se encontro al usuario.");
    EXPECT_FALSE(messages->last().isEmpty());
    EXPECT_EQ(dmData->FIdUser, 0);
}

// The keyboard named by the installation setting is offered at the very first login.
TEST_F(Login, KeyboardFromTheInstallationSettingShowsTeclado)
{
    ASSERT_TRUE(qvtest::installKeyboardProgram(folder->path() + "teclado-en-pantalla"));
    qvtest::deleteDataModules();
    qvtest::createDataModules();
    Tfrmpassword w;
    w.show();
    EXPECT_TRUE(child(&w, "spnKey")->isVisible());
}
