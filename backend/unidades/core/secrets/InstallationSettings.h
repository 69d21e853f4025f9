#pragma once
// Settings of an installation that every terminal must share and that are
// needed before any database is open: the pass phrase of the terminal
// connection file, the offsets of the credential scrambling and the on-screen
// keyboard program. They live in "binPTV/instalacion.ini" of the program folder;
// a missing file or key gives the default, so terminals set up alike agree
// without the file. The file holds a pass phrase: it is written readable by its
// owner only, and its values are never logged.

#include <QString>

namespace qv {

struct InstallationSettings {
    // Connection-file pass phrase (three upper-case letters, the same on every terminal).
    QString connectionPassPhrase = QStringLiteral("QVX");
    // Offset of the scrambled mail credentials (TdmData::FKey).
    int mailCredentialOffset = 17;
    // Offset of the stamping-access file "configdatabill.bill".
    int billAccessOffset = 23;
    // Offset of the database passwords stored in the terminal's data-source rows.
    int dataSourceCredentialOffset = 29;
    // Path of the on-screen keyboard program; blank is binPTV/Tools/FreeVK.exe
    // of the program folder.
    QString keyboardProgram;
    // The maker's preloaded-catalogue service ("https://host[:port]"); blank when
    // the installation has none. Only HTTPS is spoken to it.
    QString catalogueServiceUrl;
    // Certificates trusted for that service; blank is the system's store.
    QString catalogueServiceCaFile;
    int catalogueConnectTimeoutMs = 5000;
    int catalogueTimeoutMs = 15000;

    // The keyboard program's path with the default applied.
    QString keyboardPath() const;

    static QString fileName();
    static InstallationSettings load();
    bool save() const;
};

// A data-source password as the terminal stores it (config.db_pw): scrambled
// like the other stored credentials and marked, so a row written before keeps
// working. Reveal gives back a value without the mark unchanged.
QString protectStoredPassword(const QString &password);
QString revealStoredPassword(const QString &stored);

} // namespace qv
