/*
 * Reads and writes the mail settings by pairing a table of key names with pointers to the struct's
 * fields. `load` opens the file afresh at each call, so a saved change reaches the next mail.
 */
#include "cloud/mail/MailSettings.h"

#include "cloud/CloudSettings.h"
#include "core/secrets/InstallationSettings.h"

#include <QFile>
#include <QSettings>

namespace qv::cloud::mail {

namespace {
// Order matters: entry i belongs to entry i of `fields` in both `load` and `save`, and both loops
// count to 8.
const char *const Keys[] = {"correo/cliente_id", "correo/cliente_secreto", "correo/autorizacion",
                            "correo/token",      "correo/api",             "correo/alcance",
                            "correo/smtp",       "correo/certificados"};
} // namespace

MailSettings MailSettings::load()
{
    MailSettings s;
    const QString file = InstallationSettings::fileName();
    // Without the file the defaults hold: blank texts and 60000 ms.
    if (!QFile::exists(file))
        return s;
    QSettings ini(file, QSettings::IniFormat);
    QString *fields[] = {&s.clientId, &s.clientSecret, &s.authHost, &s.tokenHost,
                         &s.apiHost,  &s.scope,        &s.smtpHost, &s.caFile};
    for (int i = 0; i < 8; ++i)
        *fields[i] = ini.value(QLatin1String(Keys[i])).toString().trimmed();
    bool ok = false;
    const int t = ini.value(QStringLiteral("correo/espera_total_ms")).toInt(&ok);
    // Zero, negative or non-numeric values keep the default; to libcurl, 0 would mean no time
    // limit.
    if (ok && t > 0)
        s.timeoutMs = t;
    return s;
}

bool MailSettings::save() const
{
    const QString *fields[] = {&clientId, &clientSecret, &authHost, &tokenHost,
                               &apiHost,  &scope,        &smtpHost, &caFile};
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < 8; ++i)
        values.append({QLatin1String(Keys[i]), *fields[i]});
    values.append({QStringLiteral("correo/espera_total_ms"), timeoutMs});
    return writeInstallationValues(values);
}

} // namespace qv::cloud::mail
