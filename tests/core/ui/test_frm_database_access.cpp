// The database access window (data-source rows) and the attachments list.

#include "core/secrets/ConnectionFileCipher.h"
#include "core/settings/DatabaseAccess.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "ServerDb.h"
#include "TestEnv.h"
#include "core/settings/frm_database_access.h"
#include "test_frm_helpers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using qv::access::TerminalMode;
using qvtest::child;
using qvtest::localValue;

using DatabaseAccess = qvtest::CoreTest;

namespace {
void setRow(const QString &host, const QString &path, const QString &name, int server)
{
    qvtest::execLocal("update config set db_host = ?, db_path = ?, db_name = ?, b_server = ? where id = 1",
                      {host, path, name, server});
}
} // namespace

// A row pointing at an existing file opens with the mode of b_server; a missing
// file opens with no mode and cannot be saved until one is chosen.
TEST_F(DatabaseAccess, ModeComesFromTheRowWhenItsFileExists)
{
    const QString bd = folder->path() + "binPTV/BD";
    struct Case {
        const char *name;
        int server;
        TerminalMode mode;
    } cases[] = {{"QXDATA.FDB", 0, TerminalMode::Terminal}, {"QXDATA.FDB", 1, TerminalMode::Server},
                 {"FALTA.FDB", 0, TerminalMode::None}};
    for (const Case &c : cases) {
        setRow("SERVIDOR", bd, c.name, c.server);
        TfrmconfigPathBD w;
        w.FID = 1;
        w.show();
        EXPECT_EQ(w.mode(), c.mode) << c.name << c.server;
        if (c.mode == TerminalMode::None) {
            child(&w, "cmdOk")->click();
            EXPECT_EQ(messages->last(), "No ha seleccionado el tipo de terminal.");
            EXPECT_NE(w.result(), QDialog::Accepted);
        }
    }
}

// Server mode shows this computer's values; back in terminal mode the stored
// host and path return, not the typed ones. The file name can't be typed.
TEST_F(DatabaseAccess, TerminalModeRestoresTheStoredValues)
{
    const QString bd = folder->path() + "binPTV/BD";
    setRow("SERVIDOR", bd, "QXDATA.FDB", 0);
    TfrmconfigPathBD w;
    w.FID = 1;
    w.show();
    auto *ip = child<QLineEdit>(&w, "edIP");
    auto *ruta = child<QLineEdit>(&w, "edRuta");
    EXPECT_TRUE(child<QLineEdit>(&w, "edBd")->isReadOnly());
    EXPECT_TRUE(child<QWidget>(&w, "cmdGenerateconex")->isVisible());
    ip->setText("OTRO");
    w.setMode(TerminalMode::Server);
    EXPECT_EQ(ip->text(), "localhost");
    EXPECT_EQ(ruta->text(), qv::access::serverPath());
    EXPECT_TRUE(ip->isEnabled()); // to clear it back to the embedded engine
    EXPECT_FALSE(child<QWidget>(&w, "cmdGenerateconex")->isVisible());
    w.setMode(TerminalMode::Terminal);
    EXPECT_EQ(ip->text(), "SERVIDOR");
    EXPECT_EQ(ruta->text(), bd);
}

// "&Ok" writes the row; blank host or path is refused first.
TEST_F(DatabaseAccess, OkSavesTheRow)
{
    const QString bd = folder->path() + "binPTV/BD";
    setRow("SERVIDOR", bd, "QXDATA.FDB", 1);
    TfrmconfigPathBD w;
    w.FID = 1;
    w.show();
    w.setMode(TerminalMode::Terminal);
    child<QLineEdit>(&w, "edIP")->setText(" ");
    child(&w, "cmdOk")->click();
    EXPECT_EQ(messages->last(), "Todos los campos son obligatorios.");
    child<QLineEdit>(&w, "edIP")->setText("CAJA'1");
    child<QLineEdit>(&w, "edDesc")->setText("TIENDA");
    child(&w, "cmdOk")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(localValue("select db_host from config where id = 1").toString(), "CAJA'1");
    EXPECT_EQ(localValue("select name_terminal from config where id = 1").toString(), "TIENDA");
    EXPECT_EQ(localValue("select b_server from config where id = 1").toInt(), 0);
}

// Server mode keeps a blank (embedded) host blank through "&Ok", and a host can be
// cleared back to blank; whatever else is typed there is this computer's server.
TEST_F(DatabaseAccess, ServerModeKeepsABlankHostBlank)
{
    const QString bd = folder->path() + "binPTV/BD";
    struct Case {
        const char *stored;
        const char *typed; // nullptr: left as shown
        const char *saved;
    } cases[] = {{"", nullptr, ""}, {"localhost", "", ""}, {"localhost", nullptr, "localhost"}, {"", "OTRO", "localhost"}};
    for (const Case &c : cases) {
        setRow(c.stored, bd, "QXDATA.FDB", 1);
        TfrmconfigPathBD w;
        w.FID = 1;
        w.show();
        ASSERT_EQ(w.mode(), TerminalMode::Server);
        auto *ip = child<QLineEdit>(&w, "edIP");
        EXPECT_EQ(ip->text(), c.stored);
        if (c.typed)
            ip->setText(c.typed);
        child(&w, "cmdOk")->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << c.stored << "/" << (c.typed ? c.typed : "-");
        EXPECT_EQ(localValue("select db_host from config where id = 1").toString(), c.saved)
            << c.stored << "/" << (c.typed ? c.typed : "-");
    }
}

// A connection file fills host, folder and file name in place; a blank field
// does not move the ones after it, and a file with the wrong pass phrase fills nothing.
TEST_F(DatabaseAccess, ConnectionFileFillsTheBoxes)
{
    const QString file = folder->path() + "cadenadeconex.ini";
    const QString phrase = qv::InstallationSettings::load().connectionPassPhrase;
    ASSERT_TRUE(qv::writeConnectionFile(file, {"SERVIDOR", "", "QXDATA.FDB", "SYSDBA", "pw", "S/D"}, phrase));
    TfrmconfigPathBD w;
    w.show();
    w.setMode(TerminalMode::Terminal);
    ASSERT_TRUE(w.loadConnectionFile(file));
    EXPECT_EQ(child<QLineEdit>(&w, "edIP")->text(), "SERVIDOR");
    EXPECT_EQ(child<QLineEdit>(&w, "edRuta")->text(), "");
    EXPECT_EQ(child<QLineEdit>(&w, "edBd")->text(), "QXDATA.FDB");
    ASSERT_TRUE(qv::writeConnectionFile(file, {"OTRO", "/x", "Y.FDB", "u", "p", "S/D"}, phrase + "Z"));
    EXPECT_FALSE(w.loadConnectionFile(file));
    EXPECT_EQ(child<QLineEdit>(&w, "edIP")->text(), "SERVIDOR");
}

using DatabaseAccessServer = qvtest::CoreTest;

// The server's key and pass phrase carried beside its connection file become
// this till's only on "&Ok", once the database of the file opens: choosing the
// file, "&Cancelar" or a database that does not answer keep the till's own, and
// say why; a file that does not read says so.
TEST_F(DatabaseAccessServer, CarriedKeyAdoptedOnlyOnOkOnceTheConnectionWorks)
{
    const QString db = QStringLiteral("ACCESO.FDB");
    ASSERT_EQ(qvtest::useServerDatabase(db), QString());
    const QString password = qvtest::serverPassword();
    const QString serverFolder = localValue("select db_path from config where id = 1").toString();
    const QString phrase = qv::InstallationSettings::load().connectionPassPhrase;
    const QString carried = folder->path() + "servidor/";
    ASSERT_TRUE(QDir().mkpath(carried));
    ASSERT_TRUE(qv::writeCarriedInstallation(carried));
    const QByteArray serverKey = qv::installationKey();
    // This till has a key of its own, other than the server's (keys are compared, never printed).
    ASSERT_TRUE(QFile::remove(qv::installationKeyFileName()));
    const QByteArray ownKey = qv::installationKey();
    ASSERT_FALSE(ownKey == serverKey);
    const QString file = carried + "cadenadeconex.ini";
    const auto writeFile = [&](const QString &name) {
        ASSERT_TRUE(qv::writeConnectionFile(file, {"localhost", serverFolder, name, "SYSDBA", password, "S/D"},
                                            phrase));
    };
    const auto open = [&](TfrmconfigPathBD &w) {
        w.FID = 1;
        w.show();
        w.setMode(TerminalMode::Terminal);
        return w.loadConnectionFile(file);
    };

    writeFile(db);
    {
        TfrmconfigPathBD w;
        ASSERT_TRUE(open(w));
        EXPECT_TRUE(qv::installationKey() == ownKey) << "choosing the file changes nothing";
        child(&w, "cmdCancel")->click();
        EXPECT_TRUE(qv::installationKey() == ownKey);
    }
    writeFile("NO_EXISTE.FDB");
    {
        TfrmconfigPathBD w;
        ASSERT_TRUE(open(w));
        const size_t before = messages->asked.size();
        child(&w, "cmdOk")->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        ASSERT_GT(messages->asked.size(), before);
        EXPECT_TRUE(messages->last().contains("la llave de esta terminal no se cambió")) << qPrintable(messages->last());
        EXPECT_TRUE(qv::installationKey() == ownKey);
        EXPECT_NE(localValue("select db_name from config where id = 1").toString(), "NO_EXISTE.FDB");
    }
    writeFile(db);
    {
        TfrmconfigPathBD w;
        ASSERT_TRUE(open(w));
        child(&w, "cmdOk")->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
        EXPECT_TRUE(qv::installationKey() == serverKey);
        EXPECT_EQ(localValue("select db_name from config where id = 1").toString(), db);
    }
    ASSERT_TRUE(qv::writeConnectionFile(file, {"OTRO", "/x", "Y.FDB", "u", "p", "S/D"}, phrase + "Z"));
    {
        TfrmconfigPathBD w;
        w.show();
        w.setMode(TerminalMode::Terminal);
        const size_t before = messages->asked.size();
        EXPECT_FALSE(w.loadConnectionFile(file));
        EXPECT_GT(messages->asked.size(), before) << "a file that does not read says so";
    }
}

// The list marks this program's own attachment; "Desactivar" is offered to
// administrators only and asks first.
TEST_F(DatabaseAccess, AttachmentsListAndDesactivarForAdministratorsOnly)
{
    connectMain();
    dmData->SetLoginData(4, 1 << 16);
    {
        TfrmSelectConexiones w;
        w.show();
        ASSERT_EQ(w.attachments().size(), 1u);
        EXPECT_TRUE(w.attachments()[0].own);
        EXPECT_EQ(w.grid()->model()->index(0, 3).data().toString(), "Usuario Actual");
        EXPECT_FALSE(child<QWidget>(&w, "cmdDesactivar")->isVisible());
        w.cmdDesactivarClick();
        EXPECT_TRUE(messages->asked.empty());
    }
    EXPECT_EQ(qv::access::otherAttachmentCount(dmData->dbQXV2()), 0);
    dmData->SetLoginData(4, 1);
    TfrmSelectConexiones w;
    w.show();
    EXPECT_TRUE(child<QWidget>(&w, "cmdDesactivar")->isVisible());
    messages->answers.push_back(mrNo);
    child(&w, "cmdDesactivar")->click();
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_EQ(messages->asked.back().type, mtWarning); // it is this terminal's own
    EXPECT_TRUE(dmData->dbQXV2().isOpen());
    EXPECT_EQ(qv::access::listAttachments(dmData->dbQXV2()).size(), 1u);
}
