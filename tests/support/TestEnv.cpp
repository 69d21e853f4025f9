/*
 * Sets up and takes down what one test runs on: a temporary program folder that QVDESK_HOME points
 * to, the global data modules over it, and a message hook that answers dialogs. CoreTest joins
 * these in a fixed order, hook, folder, modules, and undoes them in reverse. The free functions
 * below serve tests that run isql scripts or use the Firebird server.
 */
#include "TestEnv.h"

#include "core/modules/dm_data.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/DefaultAnswer.h"
#include "core/seams/UiPort.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "cloud/dm_dataremote.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <QUuid>
#include <sys/stat.h>

namespace qvtest {

MessageRecorder::MessageRecorder()
{
    m_previous = qv::uiPort().message;
    qv::uiPort().message = [this](const TMessageRequest &r) {
        // Each request is recorded before an answer is picked: the queue first, then the default
        // button asked for, then Yes or OK. With one queued answer, the first dialog takes it and
        // the second falls through to the defaults.
        asked.push_back(r);
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        if (const TMsgDlgButtons chosen = qv::defaultButtonOfAsked())
            return qv::resultOfButton(TMsgDlgBtn(chosen));
        return (r.buttons & mbYes) ? int(mrYes) : int(mrOk);
    };
}

MessageRecorder::~MessageRecorder()
{
    // The installed hook captures this recorder, so it must be replaced before the recorder is
    // gone. Nested recorders have to end in reverse order for the right hook to come back.
    qv::uiPort().message = m_previous;
}

bool MessageRecorder::saw(const QString &text) const
{
    for (const auto &r : asked)
        if (r.msg.contains(text))
            return true;
    return false;
}

QString templateFolder()
{
    return qEnvironmentVariable("QV_BINARY_DIR") + QStringLiteral("/test-template");
}

QString sourceFolder()
{
    return qEnvironmentVariable("QV_SOURCE_DIR");
}

QString outputFolder()
{
    QString out = qEnvironmentVariable("QV_TEST_OUTPUT");
    if (out.isEmpty())
        out = QDir::tempPath() + QStringLiteral("/qv-test-output");
    QDir().mkpath(out);
    return out;
}

ProgramFolder::ProgramFolder(bool withDatabases)
{
    // A null value means the variable was not set, which the destructor tells apart from set but
    // empty.
    m_oldHome = qgetenv("QVDESK_HOME");
    for (const char *sub : {"binPTV/BD", "binPTV/tmp", "binPTV/Logo", "binPTV/Tools"})
        QDir().mkpath(m_dir.path() + QLatin1Char('/') + QLatin1String(sub));
    if (withDatabases) {
        const QString tpl = templateFolder() + QStringLiteral("/binPTV/BD/");
        for (const char *f : {"QXDATA.FDB", "local.ABS"}) {
            const QString to = path() + QStringLiteral("binPTV/BD/") + QLatin1String(f);
            if (!QFile::copy(tpl + QLatin1String(f), to))
                ADD_FAILURE() << "template database missing: " << qPrintable(tpl + QLatin1String(f));
            // QFile::copy carries over the template's permissions, and a read-only copy could not
            // be written by the test.
            QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // The variable holds for the whole process, so modules created from here on see this folder.
    qputenv("QVDESK_HOME", m_dir.path().toUtf8());
}

ProgramFolder::~ProgramFolder()
{
    if (m_oldHome.isNull())
        qunsetenv("QVDESK_HOME");
    else
        qputenv("QVDESK_HOME", m_oldHome);
}

void createDataModules()
{
    dmStyles = new TdmStyles;
    dmData = new TdmData;
    dmDatalocal = new TdmDatalocal;
    dmdataremote = new Tdmdataremote;
    dmdataPermisos = new TdmdataPermisos;
}

void deleteDataModules()
{
    delete dmdataPermisos;
    dmdataPermisos = nullptr;
    delete dmdataremote;
    dmdataremote = nullptr;
    delete dmDatalocal;
    dmDatalocal = nullptr;
    delete dmData;
    dmData = nullptr;
    delete dmStyles;
    dmStyles = nullptr;
}

void CoreTest::SetUp()
{
    messages = std::make_unique<MessageRecorder>();
    folder = std::make_unique<ProgramFolder>();
    createDataModules();
}

void CoreTest::TearDown()
{
    // Seams a test replaced are dropped first, so none is still in place while the modules are
    // destroyed.
    qv::coreSeams() = {};
    deleteDataModules();
    // The folder goes only after the modules, because its removal deletes the database files they
    // work on.
    folder.reset();
    messages.reset();
}

void CoreTest::connectMain()
{
    // A failed assertion leaves only this helper, not its caller. Called from SetUp, it still
    // makes gtest skip the test body.
    ASSERT_TRUE(dmData->conectar_BD(1)) << qPrintable(messages->last());
}

bool runIsql(const QString &database, const QString &script, QString *error)
{
    QTemporaryFile f;
    if (!f.open())
        return false;
    f.write(script.toUtf8());
    // isql reads the script by file name in another process, so buffered text must reach the file
    // first.
    f.flush();
    QProcess p;
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                       QStringLiteral("UTF8"), QStringLiteral("-i"), f.fileName(), database});
    p.waitForFinished(120000);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (error)
        *error = err;
    // Any text on the error output counts as failure, even with exit code 0.
    return p.exitCode() == 0 && err.isEmpty();
}

QString serverPassword()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The quotes are optional, and the value ends at a quote or a line end. No match gives the
    // same empty result as an unreadable file.
    static const QRegularExpression re(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?"));
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString serverFolder()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/qv-server-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(dir);
    ::chmod(dir.toLocal8Bit().constData(), 0777);
    return dir;
}

} // namespace qvtest
