// The first-run set-up wizard driven as a user would, on one till (embedded
// engine) and up to the till's connection file; the server flows are in
// test_wizard_server.cpp.

#include "core/secrets/ConnectionFileCipher.h"
#include "core/firstrun/FirstRun.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/PasswordHash.h"
#include "core/secrets/SealedSecret.h"
#include "core/firstrun/WizardSteps.h"
#include "test_wizard_fixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>

using namespace qv::wizard;
using qvtest::DataModules;
using qvtest::WizardTest;

namespace {
const QString Generic = QStringLiteral("Hay un error con los datos que introdujo, por favor revise y corrija.");
const QString ChooseOne = QStringLiteral("Por favor elija una de las opciones que se presentan.");
} // namespace

// One till: the embedded database, every page left forward, the end page without
// the download page, and a data source that connects and knows the administrator.
TEST_F(WizardTest, OneTillFlowEndsSetUpWithAWorkingDataSource)
{
    open();
    EXPECT_EQ(page(), "tsWelcome");
    EXPECT_FALSE(wizard->findChild<QWidget *>("pnButtons")->isVisible());
    click("cmdComenzar");
    EXPECT_EQ(page(), "tsClients");
    click("btnMonocaja");
    ASSERT_EQ(page(), "tsDataComp") << (shown.empty() ? QString() : shown.back().second).toStdString();

    EXPECT_EQ(localValue("select db_host from config where id = 1").toString(), "");
    EXPECT_EQ(localValue("select db_path from config where id = 1").toString(), folder->path() + "binPTV/BD");
    EXPECT_EQ(localValue("select db_name from config where id = 1").toString(), "QXDATA.FDB");
    EXPECT_EQ(localValue("select b_server from config where id = 1").toInt(), 1);
    EXPECT_EQ(localValue("select name_terminal from config where id = 1").toString(), "SERVIDOR");

    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder->path() + "logo.png"));
    picks[WizardPick::Logo] = folder->path() + "logo.png";
    click("btnCargarImagen");
    wizard->grab().save(qvtest::outputFolder() + "/wizard_company.png"); // for a reader to look at
    fillCompany("Abarrotes La Esperanza", "dueno", "s3creta-larga");
    ASSERT_EQ(page(), "tsBilling");
    click("cmdWizNext"); // switch off: nothing written, always allowed
    ASSERT_EQ(page(), "tsAppCfg");
    click("chkMarcas");
    click("chkGrupo2");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsEmail");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsPrinter");
    click("swPrinter");
    auto *printers = wizard->findChild<QComboBox *>("cbPrinters");
    printers->lineEdit()->clear();
    click("cmdWizNext"); // switched on without a printer
    EXPECT_EQ(page(), "tsPrinter");
    EXPECT_TRUE(sawMessage(-1, Generic));
    QTest::keyClicks(printers->lineEdit(), "TICKETS");
    click("chPeview");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsWizEnd"); // one till never shows the download page
    EXPECT_EQ(wizard->findChild<QAbstractButton *>("cmdWizCancelOk")->text(), "Finalizar");
    EXPECT_FALSE(wizard->findChild<QAbstractButton *>("cmdWizNext")->isEnabled());
    for (int p : wizard->route().pages())
        EXPECT_NE(p, tsWizEndDl);

    EXPECT_EQ(localValue("select printer_tickets from config where id = 1").toString(), "TICKETS");
    EXPECT_EQ(localValue("select preview_ticket from config where id = 1").toInt(), 1);
    EXPECT_EQ(localValue("select bFirstRun from config_firstrun").toInt(), 1);
    click("cmdWizCancelOk");
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    wizard.reset();
    EXPECT_EQ(localValue("select bFirstRun from config_firstrun").toInt(), 0);
    EXPECT_EQ(localValue("select dtLast from config_firstrun").toDate(), QDate::currentDate());
    EXPECT_FALSE(read_first_run_flag());

    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1)) << messages->last().toStdString();
    EXPECT_EQ(modules.mainValue("select NOMBRE from CAT_COMPANY where ID = 1").toString(), "Abarrotes La Esperanza");
    QImage storedLogo;
    storedLogo.loadFromData(modules.mainValue("select FOTO from CAT_COMPANY where ID = 1").toByteArray());
    EXPECT_EQ(storedLogo.size(), QSize(40, 20));
    EXPECT_EQ(modules.mainValue("select USE_CAT_MARCAS from CONFIG where ID = 1").toInt(), 1);
    EXPECT_EQ(modules.mainValue("select USE_CAT_GRUPO2 from CONFIG where ID = 1").toInt(), 1);
    EXPECT_EQ(modules.mainValue("select USE_CAT_CATEGORIA from CONFIG where ID = 1").toInt(), 0);
    const QString stored = modules.mainValue("select PASSWRD from CAT_EMPLOYEES where USERNAME = 'dueno'").toString();
    EXPECT_TRUE(qv::isPasswordHash(stored));
    EXPECT_FALSE(stored.contains("s3creta-larga"));
    EXPECT_FALSE(dmData->Validate_clave("otra", "dueno"));
    ASSERT_TRUE(dmData->Validate_clave("s3creta-larga", "dueno"));
    EXPECT_EQ(dmData->GetCurrentPrivileges() & 1, 1); // administrator bit 0
}

// The main database file the one till expects is made from the schema when absent.
TEST_F(WizardTest, MissingMainDatabaseIsCreatedBeforeConnecting)
{
    ASSERT_TRUE(QFile::remove(folder->mainDatabase()));
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    ASSERT_EQ(page(), "tsDataComp") << (shown.empty() ? QString() : shown.back().second).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder->mainDatabase()));
    fillCompany();
    EXPECT_EQ(page(), "tsBilling");
    wizard.reset();
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    EXPECT_EQ(modules.mainValue("select count(*) from CAT_EMPLOYEES").toInt(), 1);
}

// A database the wizard makes can price and stock a product at once: the SAT's VAT
// rates, a main price list, a purchase reason, the price module, and an
// administrator with every right and every granting switch.
TEST_F(WizardTest, NewDatabaseStartsAsAShopThatCanSell)
{
    ASSERT_TRUE(QFile::remove(folder->mainDatabase()));
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    ASSERT_EQ(page(), "tsDataComp");
    fillCompany("Tienda Nueva", "dueno", "s3creta-larga");
    ASSERT_EQ(page(), "tsBilling");
    wizard.reset();
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    const auto taxes = [&](const QString &where) {
        return modules.mainValue("select count(*) from CAT_TAXES where " + where).toInt();
    };
    EXPECT_EQ(taxes("CLAVE = '002' and FACTOR = 'Tasa' and VALOR_TASA = '0.160000' and PERC = 16 and TIPO = 0"), 1);
    EXPECT_EQ(taxes("CLAVE = '002' and FACTOR = 'Tasa' and VALOR_TASA = '0.080000' and PERC = 8"), 1);
    EXPECT_EQ(taxes("CLAVE = '002' and FACTOR = 'Tasa' and VALOR_TASA = '0.000000' and PERC = 0"), 1);
    EXPECT_EQ(taxes("FACTOR = 'Exento' and TIPO = -1 and B_EXENTO = 1"), 1);
    EXPECT_EQ(modules.mainValue("select count(*) from PRICE_DEFINITIONS where IS_MAIN = 1 and F_AUTOCREATE = 1").toInt(), 1);
    EXPECT_GE(modules.mainValue("select count(*) from CAT_IN_DESC where B_ENTRADA = 1").toInt(), 1);
    EXPECT_GE(modules.mainValue("select count(*) from CAT_OUT_DESC").toInt(), 1);
    EXPECT_EQ(modules.mainValue("select B_SHOWDATACOSTO from CONFIG where ID = 1").toInt(), 1);
    // A catalogue editor's insert still takes the next key after the starter rows.
    EXPECT_GT(modules.mainValue("select gen_id(GEN_CAT_TAXES_ID, 0) from RDB$DATABASE").toInt(), 3);

    ASSERT_TRUE(dmData->Validate_clave("s3creta-larga", "dueno"));
    EXPECT_EQ(dmData->GetCurrentPrivileges(), (1 << 25) - 1);
    for (const char *column : {"B_MANUAL_IN", "B_DESCUENTO", "B_CANCELAR", "B_FACTURA", "B_EDIT_QTY"})
        EXPECT_EQ(modules.mainValue(QStringLiteral("select %1 from CAT_EMPLOYEES where USERNAME = 'dueno'")
                                        .arg(QLatin1String(column))).toInt(), 1) << column;
    for (const char *column : {"B_PTV", "B_NOT_VIEW_COSTO", "B_CANCEL_PTV_CONFIRMACION"})
        EXPECT_NE(modules.mainValue(QStringLiteral("select coalesce(%1, 0) from CAT_EMPLOYEES where USERNAME = 'dueno'")
                                        .arg(QLatin1String(column))).toInt(), 1) << column;
}

// "Siguiente" on the choice pages only repeats the notification; the choices move on.
TEST_F(WizardTest, ChoicePagesMoveOnlyThroughTheirButtons)
{
    open();
    click("cmdComenzar");
    click("cmdWizNext");
    EXPECT_EQ(page(), "tsClients");
    EXPECT_TRUE(sawMessage(-1, ChooseOne));
    click("btnMulticaja");
    ASSERT_EQ(page(), "tsSetupType");
    // the small information picture beside "Servidor" shows its hint, a second click hides it
    auto *hint = wizard->findChild<QWidget *>("pnShowmessage");
    click("imgInfo0");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(wizard->findChild<QLabel *>("lbInfo")->text(), hintText(0));
    click("imgInfo0");
    EXPECT_FALSE(hint->isVisible());
    shown.clear();
    click("cmdWizNext");
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_TRUE(sawMessage(-1, ChooseOne));
    EXPECT_EQ(wizard->GetCurrentClientMode(), SeveralTills);
}

// A tab leads back to a page visited or on to the next one, whose step then runs;
// a later tab is refused, so no step is skipped on the way to "Finalizar".
TEST_F(WizardTest, TabsNeverSkipASetUpStep)
{
    open();
    click("cmdComenzar");
    auto *tabs = wizard->findChild<QTabBar *>("tabPages");
    for (int later : {int(tsSetupType), int(tsDataComp), int(tsPrinter)}) {
        tabs->setCurrentIndex(later);
        EXPECT_EQ(page(), "tsClients") << later;
        EXPECT_EQ(tabs->currentIndex(), int(tsClients)) << later;
    }
    click("btnMonocaja");
    ASSERT_EQ(page(), "tsDataComp");
    shown.clear();
    tabs->setCurrentIndex(tsBilling); // the next page: the company step runs and refuses
    EXPECT_EQ(page(), "tsDataComp");
    EXPECT_TRUE(sawMessage(-1, Generic));
    tabs->setCurrentIndex(tsEmail);
    EXPECT_EQ(page(), "tsDataComp");
    tabs->setCurrentIndex(tsClients); // visited: always allowed
    EXPECT_EQ(page(), "tsClients");
    EXPECT_EQ(localValue("select bFirstRun from config_firstrun").toInt(), 1);
}

// "Finalizar" needs a connected database and, on a computer holding the database
// (one till, or the server), the saved company and first administrator.
TEST(WizardFinish, FinalizarNeedsTheDatabaseAndTheAdministrator)
{
    struct Case {
        bool connected, ownDatabase, companySaved, allowed;
    } cases[] = {{false, false, false, false}, {false, true, true, false}, {true, true, false, false},
                 {true, true, true, true}, {true, false, false, true}};
    for (const Case &c : cases)
        EXPECT_EQ(finishRefusal(c.connected, c.ownDatabase, c.companySaved).isEmpty(), c.allowed)
            << c.connected << c.ownDatabase << c.companySaved;
}

// "Anterior" retraces the pages actually shown, not the page order.
TEST_F(WizardTest, AnteriorFollowsTheVisitedPages)
{
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany();
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsAppCfg");
    const char *expected[] = {"tsBilling", "tsDataComp", "tsClients", "tsWelcome"};
    for (const char *p : expected) {
        click("cmdWizPrev");
        EXPECT_EQ(page(), p);
    }
    // forward again: the company page is written again and the route starts anew
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany("Otro nombre");
    EXPECT_EQ(page(), "tsBilling");
    click("cmdWizPrev");
    EXPECT_EQ(page(), "tsDataComp");
}

// "Cancelar" ends the wizard without OK: the flag stays, the pages already left
// forward stay written.
TEST_F(WizardTest, CancelLeavesTheTerminalToBeSetUpAgain)
{
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany("Ferretería Cancelada");
    ASSERT_EQ(page(), "tsBilling");
    EXPECT_EQ(wizard->findChild<QAbstractButton *>("cmdWizCancelOk")->text(), "Cancelar");
    click("cmdWizCancelOk");
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    wizard.reset();
    EXPECT_TRUE(read_first_run_flag());
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    EXPECT_EQ(modules.mainValue("select NOMBRE from CAT_COMPANY where ID = 1").toString(), "Ferretería Cancelada");
}

// The company page keeps the user while the name or the administrator is incomplete.
TEST_F(WizardTest, CompanyPageRefusesIncompleteData)
{
    struct Case {
        const char *name, *user, *password, *confirm;
    };
    const Case cases[] = {
        {"", "dueno", "clave", "clave"},           // blank business name
        {"Tienda", "", "clave", "clave"},          // no administrator
        {"Tienda", "dueno", "", ""},               // no password: none is built in
        {"Tienda", "dueno", "clave", "clave2"},    // confirmation differs
    };
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    for (const Case &c : cases) {
        shown.clear();
        type("edCompanyName", c.name);
        type("edAdminUser", c.user);
        type("edAdminPwd", c.password);
        type("edAdminPwd2", c.confirm);
        click("cmdWizNext");
        EXPECT_EQ(page(), "tsDataComp") << c.name << "/" << c.user;
        EXPECT_TRUE(sawMessage(-1, Generic));
    }
    wizard.reset();
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    EXPECT_EQ(modules.mainValue("select count(*) from CAT_EMPLOYEES").toInt(), 0);
}

// Billing switched on needs every field; the regimes follow the person type; a
// complete page writes the company's tax data and the terminal's paths.
TEST_F(WizardTest, BillingPageWritesTaxDataAndTerminalPaths)
{
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany();
    ASSERT_EQ(page(), "tsBilling");
    click("swBilling");
    auto *regimes = wizard->findChild<QComboBox *>("lucbRegimen");
    ASSERT_GT(regimes->count(), 0);
    const QString natural = regimes->itemText(0);
    click("rbMoral");
    ASSERT_GT(regimes->count(), 0);
    EXPECT_NE(regimes->itemText(0).toStdString(), natural.toStdString());

    // Each refusal says which box is wrong and marks it; the general text is not shown.
    shown.clear();
    click("cmdWizNext");
    EXPECT_EQ(page(), "tsBilling");
    EXPECT_TRUE(sawMessage(-1, "Escriba el RFC de la empresa."));
    EXPECT_FALSE(sawMessage(-1, Generic));
    EXPECT_TRUE(wizard->findChild<QLineEdit *>("edRFC")->property("wrong").toBool());
    EXPECT_EQ(wizard->focusWidget(), wizard->findChild<QLineEdit *>("edRFC"));
    type("edRFC", "EKU9003173C9");
    type("edRazonSocial", "ESCUELA KEMPER URGATE");
    click("cmdWizNext");
    EXPECT_EQ(page(), "tsBilling");
    EXPECT_TRUE(sawMessage(-1, "Escriba la contraseña del CSD."));
    EXPECT_FALSE(wizard->findChild<QLineEdit *>("edRFC")->property("wrong").toBool());
    EXPECT_TRUE(wizard->findChild<QLineEdit *>("edPwdCSD")->property("wrong").toBool());

    picks[WizardPick::BillsFolder] = folder->path() + "facturas";
    picks[WizardPick::KeyFile] = folder->path() + "csd.key";
    picks[WizardPick::CerFile] = folder->path() + "csd.cer";
    type("edPwdCSD", "12345678a");
    click("btnBillsFolder");
    click("btnKeyFile");
    click("btnCerFile");
    click("cmdWizNext");
    EXPECT_EQ(page(), "tsBilling");
    EXPECT_TRUE(sawMessage(-1, "Escriba el código postal."));
    EXPECT_EQ(wizard->focusWidget(), wizard->findChild<QLineEdit *>("edCodep"));
    EXPECT_EQ(wizard->findChild<QLineEdit *>("edBillsFolder")->text(), folder->path() + "facturas/");
    type("edCodep", "42501");
    const int regime = regimes->currentData().toInt();
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsAppCfg");
    EXPECT_EQ(localValue("select RUTA_KEY from config where id = 1").toString(), folder->path() + "csd.key");
    EXPECT_EQ(localValue("select RUTA_CER from config where id = 1").toString(), folder->path() + "csd.cer");
    EXPECT_EQ(localValue("select RUTA_RESPONSE from config where id = 1").toString(), folder->path() + "facturas/");
    wizard.reset();
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    EXPECT_EQ(modules.mainValue("select RFC from CAT_COMPANY where ID = 1").toString(), "EKU9003173C9");
    EXPECT_EQ(modules.mainValue("select NOMBRE from CAT_COMPANY where ID = 1").toString(), "ESCUELA KEMPER URGATE");
    EXPECT_EQ(modules.mainValue("select ID_RAZONSOCIAL from CAT_COMPANY where ID = 1").toInt(), 1);
    EXPECT_EQ(modules.mainValue("select ID_REGIMENFISCAL from CAT_COMPANY where ID = 1").toInt(), regime);
    EXPECT_EQ(modules.mainValue("select CP from CAT_COMPANY where ID = 1").toString(), "42501");
}

// "Probar configuración" saves the account; the password is stored sealed; a
// manual account needs its server typed.
TEST_F(WizardTest, MailPageStoresTheSealedAccount)
{
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany();
    click("cmdWizNext");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsEmail");
    click("swEmail");
    auto *services = wizard->findChild<QComboBox *>("cbEmailServices");
    QTest::keyClick(services, Qt::Key_Down); // "GMail"
    ASSERT_EQ(services->currentText(), "GMail");
    type("edMailUser", "ventas@ejemplo.mx");
    type("edEmailPwd", "clave-de-app");
    click("btnProbar");
    EXPECT_EQ(page(), "tsEmail");

    QTest::keyClick(services, Qt::Key_End); // "Configuración manual"
    EXPECT_TRUE(wizard->findChild<QWidget *>("pnServer")->isVisible());
    EXPECT_EQ(wizard->findChild<QLineEdit *>("edServidor")->text(), ManualServerPlaceholder);
    shown.clear();
    click("cmdWizNext"); // the placeholder is no server
    EXPECT_EQ(page(), "tsEmail");
    EXPECT_TRUE(sawMessage(-1, Generic));
    wizard.reset();

    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1));
    EXPECT_EQ(modules.mainValue("select STR_SERVER from CONFIG_DATABILLS where ID = 1").toString(), "smtp.gmail.com");
    EXPECT_EQ(modules.mainValue("select NO_PUERTO from CONFIG_DATABILLS where ID = 1").toInt(), 587);
    EXPECT_EQ(modules.mainValue("select B_DSSLVERSION from CONFIG_DATABILLS where ID = 1").toInt(), 6);
    EXPECT_EQ(modules.mainValue("select B_DSSLMODE from CONFIG_DATABILLS where ID = 1").toInt(), 1);
    EXPECT_EQ(modules.mainValue("select EMAIL from CONFIG_DATABILLS where ID = 1").toString(), "ventas@ejemplo.mx");
    const QString user = modules.mainValue("select STR_USUARIO from CONFIG_DATABILLS where ID = 1").toString();
    const QString pwd = modules.mainValue("select STR_PASSWORD from CONFIG_DATABILLS where ID = 1").toString();
    EXPECT_FALSE(pwd.contains("clave-de-app"));
    EXPECT_EQ(user, "ventas@ejemplo.mx") << "the address the sender logs in with, as the mail settings store it";
    EXPECT_EQ(qv::openSealedSecret(pwd).value_or("?"), "clave-de-app");
}

// Whatever SSL indices an account stores, mail goes over TLS 1.2 or later.
TEST(WizardMail, EveryStoredSettingReadsAsTls)
{
    struct Case {
        int port, version, mode;
        bool implicit;
    };
    const Case cases[] = {
        {587, 0, 1, false}, // Hotmail preset: "Ninguno" still means STARTTLS
        {587, 6, 1, false}, // GMail preset
        {465, 0, 1, true},  // Yahoo! preset: implicit TLS
        {25, 1, 0, false},  // an old "sslvSSLv2" with no mode
        {465, 3, 4, true},
    };
    for (const Case &c : cases) {
        const MailSecurity s = mailSecurityFor(c.port, c.version, c.mode);
        EXPECT_EQ(s.implicitTls, c.implicit) << c.port << "/" << c.version;
        EXPECT_EQ(s.startTls, !c.implicit) << c.port << "/" << c.version;
        EXPECT_GE(s.minTlsMinor, 2);
    }
    for (const MailPreset &p : mailPresets())
        EXPECT_TRUE(p.port == 587 || p.port == 465) << p.service;
}

class WizardTill : public WizardTest {
protected:
    // A connection file enciphered with the installation's pass phrase.
    QString connectionFile(const QByteArray &line)
    {
        const QString file = files.filePath("cadenadeconex.ini");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qv::encryptConnectionBytes(line, qv::InstallationSettings::load().connectionPassPhrase));
        return file;
    }
    void toFilePage()
    {
        open();
        click("cmdComenzar");
        click("btnMulticaja");
        click("btnCaja");
    }
    QTemporaryDir files;
};

// A file that is not a connection file shows the configuration error and keeps the page.
TEST_F(WizardTill, UnreadableConnectionFileIsRefused)
{
    toFilePage();
    click("cmdWizNext"); // no file yet
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_TRUE(sawMessage(-1, "No ha seleccionado el archivo de configuración."));

    const QString garbage = files.filePath("otro.ini");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esto no es un archivo de conexion");
    }
    for (const QString &file : {garbage, connectionFile("SERVIDOR|/srv/BD|QXDATA.FDB")}) {
        shown.clear();
        picks[WizardPick::ConfigFile] = file;
        click("btnCfgPath");
        EXPECT_TRUE(sawMessage(2)) << file.toStdString();
        EXPECT_TRUE(wizard->findChild<QLineEdit *>("edCfgPath")->text().isEmpty());
    }
    EXPECT_EQ(localValue("select name_terminal from config where id = 1").toString(), "SERVIDOR");
    picks.erase(WizardPick::ConfigFile);
    shown.clear();
    click("btnCfgPath"); // the dialog cancelled: nothing, not even a message
    EXPECT_TRUE(shown.empty());
}

// A server that cannot be reached shows the database error; the page can be retried.
TEST_F(WizardTill, UnreachableDatabaseShowsTheDatabaseError)
{
    toFilePage();
    picks[WizardPick::ConfigFile] =
        connectionFile("127.0.0.1|/no/existe/BD|QXDATA.FDB|SYSDBA|incorrecta|S/D");
    click("btnCfgPath");
    EXPECT_TRUE(sawMessage(3));
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_FALSE(wizard->mainConnected());
    for (const auto &[tag, text] : shown)
        if (tag == 3)
            EXPECT_FALSE(text.trimmed().isEmpty()) << "the database error says why";
    click("cmdWizNext"); // the file was read, but a till set up without its server is not set up
    EXPECT_EQ(page(), "tsSetupType");
    wizard->findChild<QTabBar *>("tabPages")->setCurrentIndex(tsPrinter);
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_EQ(localValue("select name_terminal from config where id = 1").toString(), "TERMINAL");
    EXPECT_EQ(localValue("select b_server from config where id = 1").toInt(), 0);
}

// A full set-up with a seal key password, a mail account and the stamping access
// leaves none of them readable in any file of the program folder (the main
// database, the terminal file, settings, logs), neither in the clear nor in a
// scrambling that 256 tries undo.
TEST_F(WizardTest, NoSecretOfTheSetUpIsLeftReadable)
{
    const QString csd = "Csd-Pa55-Secreta", mail = "Correo-Pa55-Secreto", token = "Timbre-T0ken-Secreto";
    open();
    click("cmdComenzar");
    click("btnMonocaja");
    fillCompany();
    ASSERT_EQ(page(), "tsBilling");
    click("swBilling");
    type("edRFC", "EKU9003173C9");
    type("edRazonSocial", "ESCUELA KEMPER URGATE");
    type("edPwdCSD", csd);
    picks[WizardPick::BillsFolder] = folder->path() + "facturas";
    picks[WizardPick::KeyFile] = folder->path() + "csd.key";
    picks[WizardPick::CerFile] = folder->path() + "csd.cer";
    click("btnBillsFolder");
    click("btnKeyFile");
    click("btnCerFile");
    type("edCodep", "42501");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsAppCfg");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsEmail");
    click("swEmail");
    QTest::keyClick(wizard->findChild<QComboBox *>("cbEmailServices"), Qt::Key_Down); // "GMail"
    type("edMailUser", "ventas@ejemplo.mx");
    type("edEmailPwd", mail);
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsPrinter");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsWizEnd");
    click("cmdWizCancelOk");
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    wizard.reset();
    // The stamping access as the invoicing set-up writes it.
    ASSERT_TRUE(qv::writeBillAccessFile(folder->path() + "configdatabill.bill", "usuario@pac", token,
                                        "https://pac.example/api"));
    {
        DataModules modules;
        ASSERT_TRUE(dmData->conectar_BD(1));
        dmData->read_dataBillsconexion();
        EXPECT_EQ(dmData->FBillPw, token);
        EXPECT_EQ(qv::companyKeyPassword(dmData->dbQXV2(), 1), csd);
        const QString storedMail = modules.mainValue("select STR_PASSWORD from CONFIG_DATABILLS where ID = 1").toString();
        EXPECT_EQ(qv::openSealedSecret(storedMail).value_or("?"), mail);
        TdmData::Bitacora(QStringLiteral("Asistente terminado."));
    }

    bool sawTheCompany = false;
    QDirIterator it(folder->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains("/binPTV/versionSoft/"))
            continue; // the copy of the running program: here the test itself, whose texts hold the secrets
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        const QByteArray bytes = f.readAll();
        ++files;
        sawTheCompany = sawTheCompany || bytes.contains("EKU9003173C9");
        for (const QString &secret : {csd, mail, token}) {
            QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << qPrintable(file) << ": " << qPrintable(secret);
            EXPECT_FALSE(bytes.contains(utf16)) << qPrintable(file) << ": " << qPrintable(secret);
            if (bytes.size() > 65536)
                continue;
            for (int offset = 0; offset < 256; ++offset) {
                try {
                    const QByteArray undone = qv::decryp_text_ansi(QString::fromLatin1(bytes), offset);
                    EXPECT_FALSE(undone.contains(secret.toUtf8())) << qPrintable(file) << " offset " << offset;
                } catch (const qv::ConversionError &) {
                    break; // not a scrambled text at all
                }
            }
        }
        // A column value in the old scrambling, inside a database file.
        const qv::InstallationSettings install = qv::InstallationSettings::load();
        for (const QString &secret : {csd, mail})
            for (int offset : {install.mailCredentialOffset, install.billAccessOffset})
                EXPECT_FALSE(bytes.contains(qv::encryp_text(secret.toUtf8(), offset).toLatin1()))
                    << qPrintable(file) << " offset " << offset;
    }
    EXPECT_TRUE(sawTheCompany) << "the search reads the database's rows";
    EXPECT_GT(files, 3);
}

// The wizard takes the whole screen even where no window manager would
// maximise it (a till in kiosk mode), so no page is left in a corner.
TEST_F(WizardTest, FillsTheScreenWithNobodyToMaximiseIt)
{
    Tfrmwizard &w = open();
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_TRUE(w.frameGeometry().contains(w.screen()->geometry()));
    EXPECT_LE(w.layout()->totalMinimumSize().height(), 768) << "taller than a till's screen";
}
