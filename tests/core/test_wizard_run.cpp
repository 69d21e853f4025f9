// `make run` on a fresh demo folder: the real qvdesk starts the set-up wizard, and
// a user (the driver preloaded from tests/core/driver) walks through it, logs in
// and reaches the main window.

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
int firstRunFlag(const QString &localFile)
{
    int flag = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "runcheck");
        db.setDatabaseName(localFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("select bFirstRun from config_firstrun") && q.next())
                flag = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("runcheck");
    return flag;
}

struct ProgramRun {
    QStringList lines;
    std::string seen;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
};

// The demo folder laid out as `make run` does; empty when done, otherwise why not.
std::string layOutDemo(const QString &demo)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_DATA_DIR", qvtest::sourceFolder() + "/data");
    QProcess init;
    init.setProcessEnvironment(env);
    init.start(qEnvironmentVariable("QV_BINARY_DIR") + "/bin/qvinit", {demo});
    if (!init.waitForFinished(300000) || init.exitCode() != 0)
        return "qvinit failed: " + init.readAllStandardError().toStdString();
    return {};
}

// The real qvdesk over `demo`, the driver at its keyboard; `signalAt` names the
// window ("login", "main") where the driver sends a stop signal instead of going on.
ProgramRun runProgram(const QString &demo, const QString &log, const QString &runtime, const QString &signalAt = {})
{
    const QString bin = qEnvironmentVariable("QV_BINARY_DIR");
    QFile::remove(log);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_DATA_DIR", qvtest::sourceFolder() + "/data");
    env.insert("QVDESK_HOME", demo);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime); // the single-instance lock of this run only
    env.insert("LD_PRELOAD", bin + "/lib/libqvdesk_testdriver.so");
    env.insert("QV_DRIVER_LOG", log);
    env.insert("QV_DRIVER_USER", "admin");
    env.insert("QV_DRIVER_PASSWORD", "una-clave-nueva");
    if (!signalAt.isEmpty())
        env.insert("QV_DRIVER_SIGNAL_AT", signalAt);
    QProcess qvdesk;
    qvdesk.setProcessEnvironment(env);
    qvdesk.setWorkingDirectory(demo);
    qvdesk.start(bin + "/bin/qvdesk", {});
    ProgramRun run;
    const bool ended = qvdesk.waitForFinished(200000);
    if (!ended) {
        qvdesk.kill();
        qvdesk.waitForFinished();
    } else {
        run.status = qvdesk.exitStatus();
        run.code = qvdesk.exitCode();
    }
    QFile f(log);
    if (f.open(QIODevice::ReadOnly))
        run.lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    run.seen = run.lines.isEmpty() ? std::string("the driver never ran") : run.lines.join(" / ").toStdString();
    if (!ended)
        run.seen = "qvdesk did not end: " + run.seen;
    return run;
}

bool anyMessage(const QStringList &lines)
{
    for (const QString &l : lines)
        if (l.startsWith("message:") || l.startsWith("wizard message:"))
            return true;
    return false;
}

} // namespace

// A new computer: the demo folder laid out as `make run` does, the program run as
// it is installed, the wizard finished and the administrator it made logged in.
TEST(WizardRun, FreshDemoFolderStartsTheWizardAndReachesTheMainWindow)
{
    QTemporaryDir tmp, runtime;
    ASSERT_TRUE(tmp.isValid() && runtime.isValid());
    const QString demo = tmp.filePath("demo");
    ASSERT_EQ(layOutDemo(demo), "");
    const QString local = demo + "/binPTV/BD/local.ABS";
    ASSERT_EQ(firstRunFlag(local), 1) << "a fresh terminal starts with the wizard";

    const ProgramRun run = runProgram(demo, tmp.filePath("driver.log"), runtime.path());
    const std::string &seen = run.seen;
    EXPECT_EQ(run.status, QProcess::NormalExit) << seen;
    EXPECT_EQ(run.code, 0) << seen;
    // the steps in order: wizard pages, then the login, then the main window
    const QStringList expected = {"page tsWelcome", "page tsClients", "page tsDataComp", "page tsPrinter",
                                  "page tsWizEnd", "login", "main window"};
    int at = 0;
    for (const QString &step : expected) {
        const int found = run.lines.indexOf(step, at);
        ASSERT_GE(found, 0) << step.toStdString() << " missing in: " << seen;
        at = found + 1;
    }
    EXPECT_FALSE(run.lines.contains("page tsWizEndDl")) << seen;
    EXPECT_FALSE(run.lines.contains("wait window beside the login")) << seen;
    EXPECT_FALSE(anyMessage(run.lines)) << seen;
    EXPECT_EQ(firstRunFlag(local), 0);
}

// The computer shut down with the program open: the stop signal ends it as its
// own close does (not killed by the signal, nor left running over a database
// the client closed), and the next start finds it was closed properly.
// The login runs before the main loop, where a plain quit does nothing.
TEST(WizardRun, AStopSignalEndsTheProgramAsItsOwnCloseDoes)
{
    for (const char *at : {"login", "main"}) {
        SCOPED_TRACE(at);
        QTemporaryDir tmp, runtime;
        ASSERT_TRUE(tmp.isValid() && runtime.isValid());
        const QString demo = tmp.filePath("demo");
        ASSERT_EQ(layOutDemo(demo), "");

        const ProgramRun stopped = runProgram(demo, tmp.filePath("driver.log"), runtime.path(), at);
        EXPECT_TRUE(stopped.lines.contains(at == QLatin1String("main") ? "main window" : "login")) << stopped.seen;
        EXPECT_EQ(stopped.status, QProcess::NormalExit) << stopped.seen;
        EXPECT_EQ(stopped.code, 0) << stopped.seen;

        const ProgramRun next = runProgram(demo, tmp.filePath("driver2.log"), runtime.path());
        EXPECT_TRUE(next.lines.contains("main window")) << next.seen;
        EXPECT_FALSE(anyMessage(next.lines)) << next.seen;
        EXPECT_EQ(next.code, 0) << next.seen;
    }
}
