// The steps after a settings window and the programs beside the executable.

#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "main/navigation/AfterSteps.h"
#include "main/navigation/ExternalPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace qv::mainwin;

namespace {

QString logText()
{
    QFile f(TdmData::programFolder() + QStringLiteral("LogEntradas.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A step that fails, by its answer or by an exception, stops the ones after it
// and is named in the text log.
TEST(AfterSteps, FailingStepStopsAndIsLogged)
{
    qvtest::ProgramFolder folder(false);
    QStringList ran;
    const auto step = [&ran](const char *name, bool ok) {
        return AfterStep{name, [&ran, name, ok] {
                             ran << QLatin1String(name);
                             return ok;
                         }};
    };
    EXPECT_TRUE(runAfterSteps(QStringLiteral("Prueba"), {step("uno", true), step("dos", true)}));
    EXPECT_FALSE(runAfterSteps(QStringLiteral("Configuración general"),
                               {step("tres", true), step("cuatro", false), step("cinco", true)}));
    EXPECT_EQ(ran, (QStringList{"uno", "dos", "tres", "cuatro"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Configuración general, paso \"cuatro\"")));
    EXPECT_FALSE(runAfterSteps(QStringLiteral("Acentos"), {{"bitácora", [] { return false; }}}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Acentos, paso \"bitácora\"")));
    EXPECT_FALSE(
        runAfterSteps(QStringLiteral("Terminal"),
                      {{"seis", []() -> bool { throw std::runtime_error("sin conexión"); }}, step("siete", true)}));
    EXPECT_FALSE(ran.contains(QStringLiteral("siete")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Terminal, paso \"seis\": sin conexión")));
}

// The programs start from their settings, a relative one beside the executable,
// with no shell between: a name with shell characters is just a file name.
TEST(ExternalPrograms, StartFromTheirSettings)
{
    qvtest::ProgramFolder folder(false);
    EXPECT_EQ(ExternalPrograms::load().appServer, QStringLiteral("tumbrak"));
    EXPECT_TRUE(ExternalPrograms::load().remoteSupport.isEmpty());
    EXPECT_EQ(programPath(QStringLiteral("tumbrak")),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tumbrak")));

    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("arrancado"));
    const QString script = dir.filePath(QStringLiteral("soporte.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\npwd > arrancado\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ExternalPrograms p;
    p.remoteSupport = script;
    ASSERT_TRUE(p.save());
    ASSERT_TRUE(startProgram(ExternalPrograms::load().remoteSupport));
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(marker));

    EXPECT_FALSE(startProgram(QString()));
    EXPECT_FALSE(startProgram(dir.filePath(QStringLiteral("no-existe; touch %1").arg(marker + QStringLiteral("2")))));
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker + QStringLiteral("2")));
}

} // namespace
