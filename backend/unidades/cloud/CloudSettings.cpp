/*
 * Reads the cloud settings from the installation's INI file and writes them back. load gives a
 * fresh copy on each call and keeps the built-in defaults where the file has no usable value; save
 * goes through writeInstallationValues, with the same keys serving both directions.
 */
#include "cloud/CloudSettings.h"

#include "core/secrets/InstallationSettings.h"

#include <QFile>
#include <QSettings>

namespace qv::cloud {

namespace {
const QString KeyShared = QStringLiteral("nube/textoCompartido");
const QString KeyWord = QStringLiteral("nube/palabraClave");
const QString KeyAddress = QStringLiteral("nube/direccion");
const QString KeyCa = QStringLiteral("nube/certificados");
const QString KeyConnect = QStringLiteral("nube/espera_conexion_ms");
const QString KeyTimeout = QStringLiteral("nube/espera_total_ms");
} // namespace

CloudSettings CloudSettings::load()
{
    CloudSettings s;
    const QString file = InstallationSettings::fileName();
    if (!QFile::exists(file))
        return s;
    QSettings ini(file, QSettings::IniFormat);
    s.sharedText = ini.value(KeyShared).toString();
    s.keyWord = ini.value(KeyWord).toString();
    s.serviceAddress = ini.value(KeyAddress).toString().trimmed();
    s.caFile = ini.value(KeyCa).toString().trimmed();
    // A time-out replaces its default only when it is a whole number above 0: "abc", "0" or an
    // absent key leave 10000 and 60000 ms.
    bool ok = false;
    const int connect = ini.value(KeyConnect).toInt(&ok);
    if (ok && connect > 0)
        s.connectTimeoutMs = connect;
    const int total = ini.value(KeyTimeout).toInt(&ok);
    if (ok && total > 0)
        s.timeoutMs = total;
    return s;
}

bool writeInstallationValues(const QList<QPair<QString, QVariant>> &values)
{
    const QString file = InstallationSettings::fileName();
    {
        // The inner block ends the life of QSettings before the permissions are set, so none of
        // its writes can follow them. sync writes at once, so that status() can report a failure.
        QSettings ini(file, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            ini.setValue(key, value);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

bool CloudSettings::save() const
{
    return writeInstallationValues({{KeyShared, sharedText},
                                    {KeyWord, keyWord},
                                    {KeyAddress, serviceAddress},
                                    {KeyCa, caFile},
                                    {KeyConnect, connectTimeoutMs},
                                    {KeyTimeout, timeoutMs}});
}

} // namespace qv::cloud
