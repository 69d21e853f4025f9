#pragma once
// The mail provider's installation settings: group "correo" of
// binPTV/instalacion.ini (readable by its owner only). The OAuth client's
// identifier and secret, the provider's hosts and its mail scope are registered
// per installation; nothing of them is built in, shown or logged.

#include <QString>

namespace qv::cloud::mail {

struct MailSettings {
    QString clientId;
    QString clientSecret;
    // "https://host[:port]" of the consent page, the token endpoint and the send API.
    QString authHost;
    QString tokenHost;
    QString apiHost;
    // The provider's full mail-access scope.
    QString scope;
    // The provider's SMTP host, stored in the account after an authorisation.
    QString smtpHost;
    // Certificates trusted for the SMTP server and the provider; blank is the system's store.
    QString caFile;
    int timeoutMs = 60000;

    static MailSettings load();
    bool save() const;
};

} // namespace qv::cloud::mail
