#pragma once
// The cloud service's installation settings: group "nube" of binPTV/instalacion.ini
// (the file InstallationSettings keeps readable by its owner only).
//
// The shared text and the four-letter word must equal the service's; they have no
// built-in value, are never logged or shown, and without the shared text no request
// is sent (it fails as a transport failure, so rows stay pending).

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qv::cloud {

struct CloudSettings {
    // Mixed into every digest (dataCadena); 16 characters on a configured installation.
    QString sharedText;
    // Mixed into the branch key check's strPassnube.
    QString keyWord;
    // The service's address ("https://host[:port]"); the reachability probe connects to
    // its host on its port, or on the scheme's port (443 / 80) when it names none.
    QString serviceAddress;
    // Certificates trusted for https peers; blank is the system's store.
    QString caFile;
    // A connection not made, or a request not answered, within these counts as a
    // transport failure.
    int connectTimeoutMs = 10000;
    int timeoutMs = 60000;

    static CloudSettings load();
    // Writes the values into the installation file (set-up and tests).
    bool save() const;
};

// Writes the values into the installation file and keeps it readable by its owner only.
bool writeInstallationValues(const QList<QPair<QString, QVariant>> &values);

} // namespace qv::cloud
