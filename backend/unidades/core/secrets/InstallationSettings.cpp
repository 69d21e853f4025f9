/*
 * Reads and writes the installation's shared settings in one ini file, and uses one of them to
 * scramble stored database passwords. load() starts from the defaults of the struct and replaces
 * them with usable values from the file; save() writes the full set, so a change is made by
 * loading, altering and saving. The password functions load the file again whenever they need the
 * offset, so protecting and revealing agree only while that offset stays the same.
 */
#include "core/secrets/InstallationSettings.h"

#include "core/modules/dm_data.h"
#include "core/secrets/ConnectionFileCipher.h"

#include <QFile>
#include <QSettings>

namespace qv {

namespace {
const QString KeyPhrase = QStringLiteral("conexion/frase");
const QString KeyMailOffset = QStringLiteral("credenciales/desplazamiento_correo");
const QString KeyBillOffset = QStringLiteral("credenciales/desplazamiento_timbrado");
const QString KeyKeyboard = QStringLiteral("estacion/teclado");
const QString KeyCatalogueUrl = QStringLiteral("catalogo/direccion");
const QString KeyCatalogueCa = QStringLiteral("catalogo/certificados");
const QString KeyCatalogueConnect = QStringLiteral("catalogo/espera_conexion_ms");
const QString KeyCatalogueTimeout = QStringLiteral("catalogo/espera_total_ms");
const QString KeySourceOffset = QStringLiteral("credenciales/desplazamiento_origen");
const QString KeyServices = QStringLiteral("servicios/direcciones");
const QString KeyLinkEmpresa = QStringLiteral("enlaces/empresa");
const QString KeyLinkTicket = QStringLiteral("enlaces/soporte");
const QString KeyLinkManual = QStringLiteral("enlaces/manual");
const QString StoredMark = QStringLiteral("qvp1:");

// Ties a key of the "modulos" group to the switch it sets through a pointer to member. load() and
// save() walk the same table, so a new switch needs a row here or it is neither read nor written.
struct ModuleKey {
    const char *key;
    bool ModuleSettings::*field;
};
constexpr ModuleKey ModuleKeys[] = {
    {"refaccionaria", &ModuleSettings::refacionaria}, {"apartadointerno", &ModuleSettings::apartadoInterno},
    {"custombill", &ModuleSettings::customBill},      {"nube", &ModuleSettings::nube},
    {"appinventarios", &ModuleSettings::appInventarios}, {"talovex", &ModuleSettings::taloVex},
    {"boutique", &ModuleSettings::boutique},
};

// A value with a comma comes back from the ini file as a list; the text is what was written.
QString textValue(const QSettings &ini, const QString &key, const QString &def = {})
{
    const QVariant v = ini.value(key, def);
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}
} // namespace

QString InstallationSettings::fileName()
{
    return TdmData::programFolder() + QStringLiteral("binPTV/instalacion.ini");
}

QString InstallationSettings::keyboardPath() const
{
    if (!keyboardProgram.trimmed().isEmpty())
        return keyboardProgram.trimmed();
    return TdmData::programFolder() + QStringLiteral("binPTV/Tools/FreeVK.exe");
}

InstallationSettings InstallationSettings::load()
{
    InstallationSettings s;
    if (!QFile::exists(fileName()))
        return s;
    QSettings ini(fileName(), QSettings::IniFormat);
    const QString phrase = ini.value(KeyPhrase).toString();
    // An empty phrase in the file counts as missing and keeps the default.
    if (!phrase.isEmpty())
        s.connectionPassPhrase = phrase;
    bool ok = false;
    // toInt sets `ok` to false for a missing or non-numeric value, and the default then stays.
    // Zero and negative offsets are accepted, since the scrambling works with any int.
    const int mail = ini.value(KeyMailOffset).toInt(&ok);
    if (ok)
        s.mailCredentialOffset = mail;
    const int bill = ini.value(KeyBillOffset).toInt(&ok);
    if (ok)
        s.billAccessOffset = bill;
    const int source = ini.value(KeySourceOffset).toInt(&ok);
    if (ok)
        s.dataSourceCredentialOffset = source;
    s.keyboardProgram = ini.value(KeyKeyboard).toString();
    s.catalogueServiceUrl = ini.value(KeyCatalogueUrl).toString();
    s.catalogueServiceCaFile = ini.value(KeyCatalogueCa).toString();
    // A missing key reads as 1 and switches the module on. Any other value than 1, such as 2 or
    // "true", switches it off.
    for (const ModuleKey &m : ModuleKeys)
        s.modules.*m.field = ini.value(QStringLiteral("modulos/") + QLatin1String(m.key), 1).toInt() == 1;
    s.serviceAddresses = textValue(ini, KeyServices);
    // The struct's current link is passed as the fallback, so a missing key keeps the default
    // address, while a key that is present but blank gives a blank link.
    s.linkEmpresa = textValue(ini, KeyLinkEmpresa, s.linkEmpresa);
    s.linkTicket = textValue(ini, KeyLinkTicket, s.linkTicket);
    s.linkManual = textValue(ini, KeyLinkManual, s.linkManual);
    const int connect = ini.value(KeyCatalogueConnect).toInt(&ok);
    // Zero and negative waits are refused as well as non-numbers, so the 5000 ms default stays;
    // the total wait below is treated alike with 15000 ms.
    if (ok && connect > 0)
        s.catalogueConnectTimeoutMs = connect;
    const int total = ini.value(KeyCatalogueTimeout).toInt(&ok);
    if (ok && total > 0)
        s.catalogueTimeoutMs = total;
    return s;
}

bool InstallationSettings::save() const
{
    {
        // The inner scope ends the QSettings object before the permissions are set, so it cannot
        // write to the file after that.
        QSettings ini(fileName(), QSettings::IniFormat);
        ini.setValue(KeyPhrase, connectionPassPhrase);
        ini.setValue(KeyMailOffset, mailCredentialOffset);
        ini.setValue(KeyBillOffset, billAccessOffset);
        ini.setValue(KeySourceOffset, dataSourceCredentialOffset);
        ini.setValue(KeyKeyboard, keyboardProgram);
        ini.setValue(KeyCatalogueUrl, catalogueServiceUrl);
        ini.setValue(KeyCatalogueCa, catalogueServiceCaFile);
        ini.setValue(KeyCatalogueConnect, catalogueConnectTimeoutMs);
        ini.setValue(KeyCatalogueTimeout, catalogueTimeoutMs);
        for (const ModuleKey &m : ModuleKeys)
            ini.setValue(QStringLiteral("modulos/") + QLatin1String(m.key), modules.*m.field ? 1 : 0);
        ini.setValue(KeyServices, serviceAddresses);
        ini.setValue(KeyLinkEmpresa, linkEmpresa);
        ini.setValue(KeyLinkTicket, linkTicket);
        ini.setValue(KeyLinkManual, linkManual);
        // setValue only changes values in memory. sync() forces the write now, so that status()
        // can report a file that could not be written.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // False from this line means the values are already on disk but the permissions could not be
    // narrowed.
    return QFile::setPermissions(fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

QString protectStoredPassword(const QString &password)
{
    if (password.isEmpty())
        return QString();
    // The password is scrambled as UTF-8 bytes, which revealStoredPassword expects. Changing the
    // offset in the settings makes values already stored decode to different text, so they have to
    // be protected again.
    return StoredMark + encryp_text(password.toUtf8(), InstallationSettings::load().dataSourceCredentialOffset);
}

QString revealStoredPassword(const QString &stored)
{
    // Text without the mark was stored unscrambled and is returned as it is. A password that
    // itself begins with the mark still round-trips, because protecting puts a second mark in
    // front.
    if (!stored.startsWith(StoredMark))
        return stored;
    try {
        return QString::fromUtf8(
            decryp_text_ansi(stored.mid(StoredMark.size()), InstallationSettings::load().dataSourceCredentialOffset));
    } catch (const ConversionError &) {
        return QString(); // a damaged value connects as no password, never as its scrambled text
    }
}

} // namespace qv
