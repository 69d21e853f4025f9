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
} // namespace

// A new computer: the demo folder laid out as `make run` does, the program run as
// it is installed, the wizard finished and the administrator it made logged in.
TEST(WizardRun, FreshDemoFolderStartsTheWizardAndReachesTheMainWindow)
{
    const QString bin = qEnvironmentVariable("QV_BINARY_DIR");
    QTemporaryDir tmp, runtime;
    ASSERT_TRUE(tmp.isValid() && runtime.isValid());
    const QString demo = tmp.filePath("demo");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_DATA_DIR", qvtest::sourceFolder() + "/data");
    QProcess init;
    init.setProcessEnvironment(env);
    init.start(bin + "/bin/qvinit", {demo});
    ASSERT_TRUE(init.waitForFinished(300000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    const QString local = demo + "/binPTV/BD/local.ABS";
    ASSERT_EQ(firstRunFlag(local), 1) << "a fresh terminal starts with the wizard";

    const QString log = tmp.filePath("driver.log");
    env.insert("QVDESK_HOME", demo);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path()); // the single-instance lock of this run only
    env.insert("LD_PRELOAD", bin + "/lib/libqvdesk_testdriver.so");
    env.insert("QV_DRIVER_LOG", log);
    env.insert("QV_DRIVER_USER", "admin");
    env.insert("QV_DRIVER_PASSWORD", "una-clave-nueva");
    QProcess qvdesk;
    qvdesk.setProcessEnvironment(env);
    qvdesk.setWorkingDirectory(demo);
    qvdesk.start(bin + "/bin/qvdesk", {});
    ASSERT_TRUE(qvdesk.waitForFinished(200000)) << "qvdesk did not end";

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the driver never ran";
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const std::string seen = lines.join(" / ").toStdString();
    EXPECT_EQ(qvdesk.exitStatus(), QProcess::NormalExit) << seen;
    EXPECT_EQ(qvdesk.exitCode(), 0) << seen;
    // the steps in order: wizard pages, then the login, then the main window
    const QStringList expected = {"page tsWelcome", "page tsClients", "page tsDataComp", "page tsPrinter",
                                  "page tsWizEnd", "login", "main window"};
    int at = 0;
    for (const QString &step : expected) {
        const int found = lines.indexOf(step, at);
        ASSERT_GE(found, 0) << step.toStdString() << " missing in: " << seen;
        at = found + 1;
    }
    EXPECT_FALSE(lines.contains("page tsWizEndDl")) << seen;
    EXPECT_FALSE(lines.contains("wait window beside the login")) << seen;
    for (const QString &l : lines)
        EXPECT_FALSE(l.startsWith("message:") || l.startsWith("wizard message:")) << seen;
    EXPECT_EQ(firstRunFlag(local), 0);
}
