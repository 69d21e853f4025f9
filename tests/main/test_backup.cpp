// The backup archive on real files: its entries, its database, the refusals
// and the upload to a loopback peer speaking the cloud's form.

#include "backup_fixture.h"
#include "cloud/CloudRequest.h"
#include "cloud/CloudSettings.h"

#include <QCoreApplication>
#include <httplib.h>
#include <thread>

using qv::mainwin::BackupResult;
using Backup = qvtest::BackupFixture;

// Three deflated entries in order (database, "local.ABS", program), a database that
// opens with the rows it had, both connections back and the audit row written.
TEST_F(Backup, LocalArchiveHoldsThreeEntriesAndOpens)
{
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_brands (id, name) values (77, 'MARCA RESPALDADA')"));
    ASSERT_EQ(backup(), BackupResult::Done) << qPrintable(messages->last());
    EXPECT_EQ(archive, target);
    EXPECT_TRUE(QFileInfo(proposed).fileName().endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(QFileInfo(proposed).completeBaseName().size(), 12); // yymmddHHmmss
    const auto entries = qvtest::readArchive(target);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "QXDATA.FDB");
    EXPECT_EQ(entries[1].name, "local.ABS");
    EXPECT_EQ(entries[2].name, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    for (const auto &e : entries)
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << qPrintable(e.name);
    EXPECT_EQ(askArchivedDatabase(entries[0], QStringLiteral("select name from cat_brands where id = 77")).toString(),
              "MARCA RESPALDADA");
    EXPECT_TRUE(entries[1].data.startsWith("SQLite format 3"));

    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select mon$backup_state from mon$database")).toInt(), 0)
        << "the main file is not left frozen";
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select b_respaldar from config where id = 1")).toInt(), 1);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from bitacora where motivo = 'Se respaldo la información'"))
                  .toInt(),
              1);
    EXPECT_EQ(waits.front(), "COMPRIMIENDO RESPALDO");
    EXPECT_EQ(messages->last(), "Respaldo finalizado.");
}

// Each refusal ends the action with its message before anything is written; a
// cancelled save dialog writes and says nothing more.
TEST_F(Backup, RefusalsWriteNothing)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        const char *message; // nullptr: nothing after the confirmation
    };
    const Case cases[] = {
        {"station off", [] { qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set b_respaldar = 0")); },
         "El respaldo de información no esta activado."},
        // Missing, and no copy can be laid out: a file stands where its folder goes.
        {"no program copy",
         [] {
             const QString folder = QFileInfo(qv::mainwin::programCopyPath()).path();
             QDir(folder).removeRecursively();
             QFile blocker(folder);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "El EXE para respaldar no se encontró en la carpeta interna \"versionSoft\""},
        {"database elsewhere",
         [] { qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set db_name = 'OTRA.FDB'")); },
         "Los archivos y carpetas de Base de datos no existen en esta PC."},
        {"declined", [this] { messages->answers.push_back(mrNo); }, nullptr},
        {"save cancelled", [this] { target.clear(); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_EQ(backup(), BackupResult::NotRun);
        if (c.message) {
            EXPECT_EQ(messages->last(), QString::fromUtf8(c.message));
            EXPECT_FALSE(askedConfirmation());
        } else {
            EXPECT_EQ(messages->asked.size(), 1u) << qPrintable(messages->last());
        }
        EXPECT_TRUE(waits.isEmpty());
        EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from bitacora")).toInt(), 0);
    }
}

// A cloud backup without a branch key sends nothing, counts as done and names the archive in binPTV/Respaldos.
TEST_F(Backup, CloudBackupWithoutBranchKeyStaysInTheFolder)
{
    dmData->FBNubeOrvalisTools = true;
    hooks.chooseDestination = [] { return 1; };
    hooks.upload = [](const QString &, const QString &, const QString &) -> bool {
        ADD_FAILURE() << "nothing is sent without a branch key";
        return false;
    };
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_company set clv_sucursal = '  ' where id = 1"));
    ASSERT_EQ(backup(), BackupResult::Done);
    EXPECT_EQ(QFileInfo(archive).path(), QDir(folder->path() + QStringLiteral("binPTV/Respaldos")).path());
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("Respaldo finalizado.")));
    EXPECT_TRUE(messages->last().contains(QFileInfo(archive).fileName()));
}

namespace {
// The cloud's backup address on loopback: keeps the form it got and answers the given text.
class BackupPeer {
public:
    explicit BackupPeer(std::string reply)
    {
        m_server.Post("/respaldo", [this, reply](const httplib::Request &req, httplib::Response &res) {
            for (const char *f : {"dataCadena", "datatm", "clave32", "clave"})
                if (req.has_file(f))
                    fields[f] = req.get_file_value(f).content;
            if (req.has_file("fileImg"))
                file = req.get_file_value("fileImg");
            res.set_content(reply, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~BackupPeer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/respaldo").arg(m_port); }
    std::map<std::string, std::string> fields;
    httplib::MultipartFormData file;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};
} // namespace

// The archive goes as "fileImg" with the envelope of the key's digest; a number above 0 is success,
// anything else leaves the archive and names its path.
TEST_F(Backup, CloudUploadSendsTheArchive)
{
    dmData->FBNubeOrvalisTools = true;
    hooks.chooseDestination = [] { return 1; };
    // Nothing goes to the cloud without the installation's shared text.
    qv::cloud::CloudSettings cloud = qv::cloud::CloudSettings::load();
    cloud.sharedText = QStringLiteral("Qv7sharedTEXT16c");
    ASSERT_TRUE(cloud.save());
    for (auto [reply, expected] : {std::pair{"15", BackupResult::Done}, {"0", BackupResult::UploadFailed},
                                   {"error", BackupResult::UploadFailed}}) {
        SCOPED_TRACE(reply);
        BackupPeer peer(reply);
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_company set clv_sucursal = 'SUC01', url_respaldo = ? "
                                                      "where id = 1"),
                     {peer.url()});
        ASSERT_EQ(backup(), expected) << qPrintable(messages->last());
        const QString digest = qv::cloud::encryptMD5(QStringLiteral("SUC01"));
        EXPECT_EQ(QString::fromStdString(peer.fields["clave32"]), digest);
        EXPECT_EQ(peer.fields.count("clave"), 0u);
        EXPECT_EQ(QString::fromStdString(peer.fields["dataCadena"]),
                  qv::cloud::encryptMD5(digest + qv::cloud::sharedText() + QString::fromStdString(peer.fields["datatm"])));
        EXPECT_EQ(peer.file.filename, QFileInfo(archive).fileName().toStdString());
        EXPECT_EQ(peer.file.content_type, "application/zip");
        QFile sent(archive);
        ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray::fromStdString(peer.file.content), sent.readAll());
        if (expected == BackupResult::Done) {
            EXPECT_EQ(messages->last(), "Respaldo finalizado.");
        } else {
            EXPECT_TRUE(messages->last().startsWith(QStringLiteral("El respaldo no se pudo finalizar.")));
            EXPECT_TRUE(messages->last().contains(QDir::toNativeSeparators(archive)));
        }
    }
}

// A write error is told after both connections are back, and leaves no audit row.
TEST_F(Backup, WriteErrorRestoresTheConnections)
{
    target = QDir(folder->path()).filePath(QStringLiteral("no/existe/copia.zip"));
    ASSERT_EQ(backup(), BackupResult::WriteFailed);
    EXPECT_EQ(messages->asked.back().type, mtError);
    EXPECT_TRUE(dmData->dbQXV2().isOpen());
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select b_respaldar from config where id = 1")).toInt(), 1);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from bitacora")).toInt(), 0);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select mon$backup_state from mon$database")).toInt(), 0);
}
