// qvdesk from its start to its login window on a demo folder, beside a plain Qt
// program that attaches to the same main database and opens one window, the two
// in turns. A probe loaded into both (startup/startup_probe.cpp) reports the
// first paint of the window and stops the program; the stop is not timed. The
// medians and their ratio are printed after the runs.

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString home;
    Fixture() : home(dir.filePath(QStringLiteral("demo")))
    {
        QProcess init;
        init.start(QStringLiteral(QV_QVINIT), {home});
        if (!init.waitForFinished(120000) || init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0)
            qFatal("qvinit: %s", init.readAllStandardError().constData());
        // Set up once already, as a shop's folder is after its first run: the start goes to the login.
        {
            QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            local.setDatabaseName(home + QStringLiteral("/binPTV/BD/local.ABS"));
            QSqlQuery q(local);
            if (!local.open() || !q.exec(QStringLiteral("update config_firstrun set bFirstRun = 0")))
                qFatal("demo folder: %s", qPrintable(local.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Starts the program with the probe watching for `window`, returns once the window
// is painted and the program has ended.
void startUntilShown(const QString &program, const QStringList &arguments, const QString &window, bool stopBySignal)
{
    const Fixture &f = fixture();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_STARTUP_PROBE));
    env.insert(QStringLiteral("QV_PROBE_WINDOW"), window);
    env.insert(QStringLiteral("QV_PROBE_STOP"), stopBySignal ? QStringLiteral("signal") : QStringLiteral("quit"));
    env.insert(QStringLiteral("QVDESK_HOME"), f.home);
    env.insert(QStringLiteral("QV_DATA_DIR"), QStringLiteral(QV_DATA_DIR));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The single-instance lock of this run only, never a running program's.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), f.dir.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(f.home);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    QByteArray out;
    while (!out.contains("shown\n")) {
        if (!p.waitForReadyRead(60000)) {
            p.kill();
            p.waitForFinished();
            qFatal("%s ended or stalled before its window showed: %s", qPrintable(program), out.constData());
        }
        out += p.readAllStandardOutput();
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        qFatal("%s did not end", qPrintable(program));
    }
}

void BM_StartUpBesidePlainWindow(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString database = f.home + QStringLiteral("/binPTV/BD/QXDATA.FDB");
    qvbench::inTurns(
        state, "qvdesk", [] { startUntilShown(QStringLiteral(QV_QVDESK), {}, QStringLiteral("frmpassword"), true); },
        "plain", [&] { startUntilShown(QStringLiteral(QV_PLAIN_WINDOW), {database}, QStringLiteral("plainWindow"), false); });
}
BENCHMARK(BM_StartUpBesidePlainWindow)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("start-up to the login window beside a plain window", "qvdesk", "plain");
    return qvbench::exitCode();
}
