/*
 * Keeps the two program settings in the installation's INI file and starts a program from such a
 * setting. load() and save() use the same group and keys, and startProgram() resolves its text
 * through programPath() at each call.
 */
#include "main/navigation/ExternalPrograms.h"

#include "core/secrets/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace qv::mainwin {

ExternalPrograms ExternalPrograms::load()
{
    ExternalPrograms p;
    QSettings s(InstallationSettings::fileName(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("programas"));
    // The member's own default is the fallback: a missing key gives "tumbrak", a key present but
    // blank stays blank.
    p.appServer = s.value(QStringLiteral("servidorapp"), p.appServer).toString();
    p.remoteSupport = s.value(QStringLiteral("soporteremoto"), p.remoteSupport).toString();
    return p;
}

bool ExternalPrograms::save() const
{
    QSettings s(InstallationSettings::fileName(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("programas"));
    s.setValue(QStringLiteral("servidorapp"), appServer);
    s.setValue(QStringLiteral("soporteremoto"), remoteSupport);
    s.endGroup();
    // sync() writes the values out now, so status() can report a failed write.
    s.sync();
    return s.status() == QSettings::NoError;
}

QString programPath(const QString &setting)
{
    const QString path = QDir::fromNativeSeparators(setting.trimmed());
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

bool startProgram(const QString &setting)
{
    const QString path = programPath(setting);
    if (path.isEmpty() || !QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

} // namespace qv::mainwin
