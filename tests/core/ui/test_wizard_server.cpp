// The set-up wizard of a multi-till business: the server creates its database
// through the Firebird server and hands its tills the connection file; a till
// set up from that file reaches the same database. Needs the running server.

#include "core/db/DbSetup.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "core/firstrun/WizardSteps.h"
#include "test_wizard_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QTemporaryDir>
#include <grp.h>
#include <sys/stat.h>

using namespace qv::wizard;
using qvtest::DataModules;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class WizardServer : public qvtest::WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        password = qvtest::serverPassword();
        ASSERT_FALSE(password.isEmpty()) << "the server's SYSDBA password file is not readable";
        // The program folder can be passed through; the wizard gives the database folder to the server.
        for (const QString &dir : {folder->path(), folder->path() + "binPTV"})
            ::chmod(dir.toLocal8Bit().constData(), 0755);
        ASSERT_TRUE(QFile::remove(folder->mainDatabase()));
    }

    void TearDown() override
    {
        // The installation's user lives in the server's security database: it goes with the test.
        const QString user = localValue("select db_user from config where id = 1").toString();
        if (user.startsWith("QV_") && QFileInfo::exists(folder->mainDatabase())) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "qvdropuser");
                db.setHostName("localhost");
                db.setDatabaseName(folder->mainDatabase());
                db.setUserName("SYSDBA");
                db.setPassword(password);
                if (db.open())
                    QSqlQuery(db).exec(QStringLiteral("DROP USER %1").arg(user));
                db.close();
            }
            QSqlDatabase::removeDatabase("qvdropuser");
        }
        WizardTest::TearDown();
    }

    // The reason the database-error window gave, empty when it was not shown.
    QString databaseError() const
    {
        for (const auto &[tag, text] : shown)
            if (tag == 3)
                return text;
        return {};
    }

    QString textLog() const { return QString::fromUtf8(readFile(folder->path() + "LogEntradas.txt")); }

    void toServerPage(const QString &typedPassword)
    {
        open();
        click("cmdComenzar");
        click("btnMulticaja");
        ASSERT_EQ(page(), "tsSetupType");
        type("edServerPwd", typedPassword);
        click("btnServidor");
    }

    QString password;
};

// A multi-till server: database made through the server, every page, the download
// page with the connection file and the seal key's copy, then a till set up from
// that file reaching the same database.
TEST_F(WizardServer, MultiTillServerAndATillShareOneDatabase)
{
    QTemporaryDir certs, download;
    writeFile(certs.filePath("empresa.cer"), "CERTIFICADO");
    writeFile(certs.filePath("empresa.key"), "LLAVE PRIVADA");
    writeFile(download.filePath("certificado.cer"), "COPIA ANTERIOR"); // kept, not overwritten

    toServerPage(QString()); // blank: the password comes from the server's own file
    ASSERT_EQ(page(), "tsDataComp") << (shown.empty() ? QString() : shown.back().second).toStdString();
    EXPECT_EQ(localValue("select db_host from config where id = 1").toString(), "localhost");
    EXPECT_EQ(localValue("select db_path from config where id = 1").toString(), folder->path() + "binPTV/BD");
    // The installation's own user, its password stored protected; SYSDBA's is never stored.
    const QString user = localValue("select db_user from config where id = 1").toString();
    const QString storedPassword = localValue("select db_pw from config where id = 1").toString();
    const QString userPassword = qv::revealStoredPassword(storedPassword);
    EXPECT_TRUE(user.startsWith("QV_")) << user.toStdString();
    EXPECT_FALSE(storedPassword.contains(password));
    EXPECT_FALSE(storedPassword.contains(userPassword));
    EXPECT_GE(userPassword.size(), 20);
    EXPECT_TRUE(QFileInfo::exists(folder->mainDatabase()));
    EXPECT_NE(QFileInfo(folder->mainDatabase()).ownerId(), 0u) << "the server's user owns the file";
    struct stat bd {};
    ASSERT_EQ(::stat((folder->path() + "binPTV/BD").toLocal8Bit().constData(), &bd), 0);
    EXPECT_EQ(bd.st_mode & 07777, 02770u);
    const struct group *fb = ::getgrnam("firebird");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(bd.st_gid, fb->gr_gid);

    fillCompany("Mueblería Central", "gerente", "clave-del-gerente");
    ASSERT_EQ(page(), "tsBilling");
    click("swBilling");
    type("edRFC", "XAXX010101000");
    type("edRazonSocial", "MUEBLERIA CENTRAL");
    type("edPwdCSD", "12345678a");
    type("edBillsFolder", "/srv/facturas/");
    type("edKeyFilePath", certs.filePath("empresa.key"));
    type("edCerFilePath", certs.filePath("empresa.cer"));
    type("edCodep", "06000");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsAppCfg");
    click("cmdWizNext");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsPrinter");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsWizEndDl"); // a multi-till server always passes the download page
    EXPECT_TRUE(wizard->findChild<QLabel *>("lbKeyWarning")->isVisible());
    EXPECT_FALSE(wizard->findChild<QLabel *>("lbDownloaded")->isVisible());

    click("cmdWizDlCfgbtn"); // folder dialog cancelled
    EXPECT_TRUE(sawMessage(-1, "Ha ocurrido un error procesando el archivo."));
    EXPECT_FALSE(wizard->findChild<QLabel *>("lbDownloaded")->isVisible());
    picks[WizardPick::DownloadFolder] = download.path();
    click("cmdWizDlCfgbtn");
    EXPECT_TRUE(sawMessage(-1, "Los Archivos generados se deberán aplicar en cada terminal."));
    EXPECT_TRUE(wizard->findChild<QLabel *>("lbDownloaded")->isVisible());

    const QString file = download.filePath("cadenadeconex.ini");
    const auto line = qv::readConnectionFile(file, qv::InstallationSettings::load().connectionPassPhrase);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->host, QHostInfo::localHostName().left(32));
    EXPECT_EQ(line->path, folder->path() + "binPTV/BD");
    EXPECT_EQ(line->name, "QXDATA.FDB");
    EXPECT_EQ(line->user, user);
    EXPECT_EQ(line->password, userPassword);
    EXPECT_EQ(line->response, "/srv/facturas/");
    EXPECT_FALSE(readFile(file).contains(password.toUtf8())); // no clear text on disk
    EXPECT_EQ(readFile(download.filePath("certificado.cer")), "COPIA ANTERIOR");
    EXPECT_EQ(readFile(download.filePath("keycertificado.key")), "LLAVE PRIVADA");
    const auto keyPerms = QFileInfo(download.filePath("keycertificado.key")).permissions();
    EXPECT_TRUE(keyPerms & QFileDevice::ReadOwner);
    EXPECT_FALSE(keyPerms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
        << "the seal key's copy is readable by its owner only";
    EXPECT_FALSE(QFileInfo::exists(folder->path() + "tmp.ini"));
    // The installation's own pass phrase: the built-in one no longer opens the file.
    const QString phrase = qv::InstallationSettings::load().connectionPassPhrase;
    EXPECT_NE(phrase, qv::InstallationSettings().connectionPassPhrase);
    EXPECT_FALSE(qv::parseConnectionLine(
                     qv::decryptConnectionBytes(readFile(file), qv::InstallationSettings().connectionPassPhrase).value_or(""))
                     .has_value());
    const auto ownerOnly = [](const QString &f) {
        return !(QFileInfo(f).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    };
    EXPECT_TRUE(ownerOnly(download.filePath(qv::CarriedKeyFileName)));
    QTemporaryDir second; // a fresh folder: the certificate's copy is its owner's alone too
    picks[WizardPick::DownloadFolder] = second.path();
    click("cmdWizDlCfgbtn");
    EXPECT_EQ(readFile(second.filePath("certificado.cer")), "CERTIFICADO");
    EXPECT_TRUE(ownerOnly(second.filePath("certificado.cer")));

    click("cmdWizNext");
    ASSERT_EQ(page(), "tsWizEnd");
    click("cmdWizCancelOk");
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    wizard.reset();
    EXPECT_EQ(localValue("select bFirstRun from config_firstrun").toInt(), 0);
    {
        DataModules modules;
        ASSERT_TRUE(dmData->conectar_BD(1)) << messages->last().toStdString();
        EXPECT_EQ(dmData->dbQXV2().hostName(), "localhost");
        EXPECT_EQ(dmData->dbQXV2().userName(), user);
        EXPECT_EQ(modules.mainValue("select trim(MON$OWNER) from MON$DATABASE").toString(), user);
        EXPECT_TRUE(dmData->Validate_clave("clave-del-gerente", "gerente"));
    }
    // Owner of this database and of nothing else: it may not create another.
    QString refused;
    EXPECT_FALSE(qv::createMainDatabase(qvtest::serverFolder() + "/otra.fdb", &refused, {"localhost", user, userPassword}));

    // The till, on a program folder of its own.
    qvtest::ProgramFolder till;
    const QString tillLocal = till.localDatabase();
    open();
    click("cmdComenzar");
    click("btnMulticaja");
    click("btnCaja");
    picks[WizardPick::ConfigFile] = file;
    click("btnCfgPath");
    ASSERT_FALSE(sawMessage(3)) << "the till could not reach the server";
    EXPECT_EQ(wizard->findChild<QLineEdit *>("edCfgPath")->text(), folder->path() + "binPTV/BD");
    EXPECT_TRUE(wizard->findChild<QWidget *>("gbKey")->isVisible());
    EXPECT_EQ(wizard->findChild<QLineEdit *>("edKey")->text(), download.filePath("keycertificado.key"));
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsPrinter"); // a till skips the company, billing, catalogue and mail pages
    click("cmdWizPrev");
    EXPECT_EQ(page(), "tsSetupType");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsPrinter");
    click("cmdWizNext");
    ASSERT_EQ(page(), "tsWizEnd"); // a till never shows the download page
    click("cmdWizCancelOk");
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    wizard.reset();

    auto tillValue = [&](const char *column) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tillcheck");
        db.setDatabaseName(tillLocal);
        QVariant v;
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select %1 from config where id = 1").arg(column)) && q.next())
                v = q.value(0);
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("tillcheck");
        return v;
    };
    EXPECT_EQ(tillValue("db_host").toString(), QHostInfo::localHostName().left(32));
    EXPECT_EQ(tillValue("b_server").toInt(), 0);
    EXPECT_EQ(tillValue("name_terminal").toString(), "TERMINAL");
    EXPECT_EQ(tillValue("RUTA_RESPONSE").toString(), "/srv/facturas/");
    EXPECT_EQ(tillValue("RUTA_KEY").toString(), download.filePath("keycertificado.key"));
    EXPECT_EQ(tillValue("db_user").toString(), user);
    EXPECT_FALSE(tillValue("db_pw").toString().contains(userPassword)); // the till stores it protected too
    DataModules modules;
    ASSERT_TRUE(dmData->conectar_BD(1)) << messages->last().toStdString();
    EXPECT_EQ(modules.mainValue("select NOMBRE from CAT_COMPANY where ID = 1").toString(), "MUEBLERIA CENTRAL");
    EXPECT_TRUE(dmData->Validate_clave("clave-del-gerente", "gerente"));
    // The key and pass phrase came with the file: the till opens what the server sealed.
    EXPECT_EQ(qv::InstallationSettings::load().connectionPassPhrase, phrase);
    EXPECT_EQ(qv::companyKeyPassword(dmData->dbQXV2(), 1), "12345678a");
}

// A wrong server password shows the database error; the page stays and can be retried.
TEST_F(WizardServer, WrongServerPasswordCanBeRetried)
{
    toServerPage("no-es-la-clave");
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_TRUE(sawMessage(3));
    EXPECT_FALSE(wizard->mainConnected());
    type("edServerPwd", password);
    click("btnServidor");
    EXPECT_EQ(page(), "tsDataComp");
    EXPECT_TRUE(wizard->mainConnected());
}

// A server database whose schema fails after CREATE DATABASE is dropped again: the
// database error and the text log say why, and a retry creates it anew.
TEST_F(WizardServer, HalfCreatedServerDatabaseIsRemoved)
{
    QTemporaryDir data;
    QDir().mkpath(data.filePath("schema"));
    QDir().mkpath(data.filePath("seed"));
    writeFile(data.filePath("schema/main.sql"),
              readFile(qv::dataFolder() + "/schema/main.sql") + "\nCREATE TABLE QV_ROTA (X TIPO_QUE_NO_EXISTE);\n");
    for (const char *seed : {"seed/main.sql", "seed/shop.sql"})
        writeFile(data.filePath(seed), readFile(qv::dataFolder() + "/" + seed));
    qputenv("QV_DATA_DIR", data.path().toUtf8());
    toServerPage(QString());
    qunsetenv("QV_DATA_DIR");
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_FALSE(wizard->mainConnected());
    const QString reason = databaseError();
    EXPECT_TRUE(reason.contains("TIPO_QUE_NO_EXISTE")) << reason.toStdString();
    EXPECT_TRUE(textLog().contains("TIPO_QUE_NO_EXISTE"));
    EXPECT_FALSE(QFileInfo::exists(folder->mainDatabase())) << "the half-made database is dropped";

    shown.clear();
    click("btnServidor");
    EXPECT_EQ(page(), "tsDataComp") << databaseError().toStdString();
    EXPECT_TRUE(wizard->mainConnected());
}

// A database folder the server's user cannot reach: the database error says so.
TEST_F(WizardServer, FolderTheServerCannotReachIsExplained)
{
    ::chmod(folder->path().toLocal8Bit().constData(), 0700);
    toServerPage(QString());
    EXPECT_EQ(page(), "tsSetupType");
    const QString reason = databaseError();
    EXPECT_FALSE(reason.trimmed().isEmpty());
    EXPECT_TRUE(reason.contains("I/O error", Qt::CaseInsensitive) || reason.contains("denied", Qt::CaseInsensitive))
        << reason.toStdString();
    EXPECT_TRUE(textLog().contains(reason.left(40)));
    EXPECT_FALSE(QFileInfo::exists(folder->mainDatabase()));
}

// A shop folder comes laid out with the one-till database (the package's launcher
// makes it before the first start). Untouched, "Servidor" sets it aside and makes the
// server's own; once it holds a product it is never moved.
void layOutOneTillDatabase(const QString &path, bool withProduct)
{
    QString error;
    ASSERT_TRUE(qv::createMainDatabase(path, &error, {}, qv::StarterRows::Shop)) << error.toStdString();
    if (!withProduct)
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "qvusedshop");
        db.setDatabaseName(path);
        db.setUserName("SYSDBA");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        ASSERT_TRUE(QSqlQuery(db).exec("insert into PRODUCTS (ID, BARCODE) values (1, '750100')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("qvusedshop");
}

TEST_F(WizardServer, TheFoldersUntouchedOneTillDatabaseGivesWay)
{
    const QString main = folder->mainDatabase();
    ASSERT_NO_FATAL_FAILURE(layOutOneTillDatabase(main, false));
    toServerPage(QString());
    ASSERT_EQ(page(), "tsDataComp") << databaseError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(main + ".monocaja"));
    EXPECT_TRUE(localValue("select db_user from config where id = 1").toString().startsWith("QV_"));
    EXPECT_TRUE(wizard->mainConnected());
}

TEST_F(WizardServer, AOneTillDatabaseHoldingAProductStaysWhereItIs)
{
    const QString main = folder->mainDatabase();
    ASSERT_NO_FATAL_FAILURE(layOutOneTillDatabase(main, true));
    toServerPage(QString());
    EXPECT_EQ(page(), "tsSetupType");
    EXPECT_TRUE(databaseError().contains("muévala")) << databaseError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(main));
    EXPECT_FALSE(QFileInfo::exists(main + ".monocaja"));
    EXPECT_FALSE(wizard->mainConnected());
}
