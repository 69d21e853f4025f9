#pragma once
// Settings of an installation that every terminal must share and that are
// needed before any database is open: the pass phrase of the terminal
// connection file, the offsets of the credential scrambling and the on-screen
// keyboard program, the optional modules the installation has, the cloud
// service addresses and the maker's link addresses. They live in "binPTV/instalacion.ini" of the program folder;
// a missing file or key gives the default, so terminals set up alike agree
// without the file. The file holds a pass phrase: it is written readable by its
// owner only, and its values are never logged.

#include <QString>

namespace qv {

// The optional modules of an installation (group "modulos", 1 on, 0 off; a
// missing key is on). TdmData's seven module switches are set from them.
struct ModuleSettings {
    bool refacionaria = true;     // "refaccionaria": auto parts and vehicle workshop
    bool apartadoInterno = true;  // "apartadointerno": internal layaway delivery
    bool customBill = true;       // "custombill": customised invoice output
    bool nube = true;             // "nube": cloud synchronisation, online orders and payments
    bool appInventarios = true;   // "appinventarios": the app server program
    bool taloVex = true;          // "talovex": client-specific delivery area
    bool boutique = true;         // "boutique": sizes and colours
};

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

    ModuleSettings modules;
    // The cloud service addresses: entries "number=address" separated by "[",
    // copied into the terminal's tbl_urlservices at every start of the main window.
    QString serviceAddresses;
    // The maker's contact page, support page and manual, shown on the main window.
    QString linkEmpresa = QStringLiteral("https://www.quorvex.mx/contacto");
    QString linkTicket = QStringLiteral("https://soporte.quorvex.mx");
    QString linkManual = QStringLiteral("https://www.quorvex.mx/manuales");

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
