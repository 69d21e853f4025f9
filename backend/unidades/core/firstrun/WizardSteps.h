#pragma once
// The rules of the first-run set-up wizard, without its widgets.
//
// The wizard runs before any data module exists. It keeps its own connections:
// the terminal's embedded file (binPTV/BD/local.ABS) and a main-database
// connection of its own, open only while the wizard is. Each data page is
// written when it is left forward, so a page visited twice is written twice and
// what was written stays when the wizard is cancelled later; only "Finalizar"
// clears the first-run flag.
//
// Installation kinds and the main database they use:
// - one till ("Monocaja"): the embedded engine on the program's binPTV/BD/QXDATA.FDB (blank host);
// - server of several tills ("Multicaja" + "Servidor"): the Firebird server on this
//   computer, "localhost" and the program's binPTV/BD folder; the database is
//   created through the server so the server's user owns it;
// - a till ("Caja"): the server named in the connection file it is given.
// A missing main database file is created from the schema and seed rows before
// the wizard connects. On a server the installation gets a database user of its
// own (random name and password) that owns this database and nothing else; the
// server's SYSDBA password (typed in the wizard or, left blank, the one in the
// server's own password file) only creates that user and is never stored. The
// terminals carry the installation's user, its password protected
// (InstallationSettings.h). The folder of a server database is made group
// "firebird" with mode 2770, so the server's user can write it and nobody else.
// A server database whose schema or templates failed is dropped again.

// Mail always goes over TLS 1.2 or later: port 465 with implicit TLS, any other
// port with STARTTLS required. The stored SSL version and mode indices keep the
// values the presets give; whatever they hold, they read as those safe settings.

#include "core/secrets/ConnectionFileCipher.h"
#include "core/db/SqlScript.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace qv::wizard {

// Pages of the wizard, in order.
enum Page : int {
    tsWelcome = 0,
    tsClients,
    tsSetupType,
    tsDataComp,
    tsBilling,
    tsAppCfg,
    tsEmail,
    tsPrinter,
    tsWizEndDl,
    tsWizEnd,
    PageCount
};

// Tab captions; the two end pages have no visible tab.
QString pageCaption(int page);

// A click on the tab of `target`: backward only to a page already visited, forward
// only to the page "Siguiente" leads to (its step then runs), so no step is skipped.
bool tabJumpAllowed(int current, int target, int next, const std::vector<int> &visited);
// Why "Finalizar" is refused, empty when it is not: the main database must be
// connected and, on this computer's own database (one till or the server), the
// company and its first administrator saved.
QString finishRefusal(bool connected, bool ownDatabase, bool companySaved);

enum ClientMode : int { NoClientMode = 0, OneTill = 1, SeveralTills = 2 };
enum AppMode : int { NoAppMode = 0, ServerMode = 1, TillMode = 2 };

// The page "Siguiente" leads to, or -1 when it only repeats the notification
// "Por favor elija una de las opciones que se presentan." (the choice buttons are
// the way forward). `onFilePage`: the till's connection-file page is showing.
int nextPage(int current, int clientMode, int appMode, bool onFilePage);

// Pages visited, for "Anterior": every page shown is pushed; going back pops.
class PageRoute {
public:
    void visit(int page) { m_pages.push_back(page); }
    // The page "Anterior" shows from `current`: the welcome page (route emptied)
    // when fewer than two pages were visited, else the page visited before
    // `current`; -1 when the route's top is not `current`.
    int back(int current);
    const std::vector<int> &pages() const { return m_pages; }
    void clear() { m_pages.clear(); }

private:
    std::vector<int> m_pages;
};

// The notification shown when the step of `page` refuses to leave it.
QString stepRefusedText(int page, int appMode);

inline constexpr const char *MainDatabaseFile = "QXDATA.FDB";
inline constexpr const char *ConnectionFileName = "cadenadeconex.ini";
inline constexpr const char *CertificateCopyName = "certificado.cer";
inline constexpr const char *KeyCopyName = "keycertificado.key";

// Where the main database of an installation lives and how it is reached.
struct DatabaseTarget {
    QString host;        // blank: embedded engine
    QString folder;      // without trailing separator
    QString name = QString::fromLatin1(MainDatabaseFile);
    QString description; // name_terminal: "SERVIDOR" or "TERMINAL"
    QString user;
    QString password;
    bool server = false;     // b_server
    QString responseFolder;  // ruta_response of a till (the server's stamped documents)
    QString cer, key;        // certificate and key copies beside a till's connection file
};

// The program's own database folder: program folder + "binPTV/BD".
QString programDatabaseFolder();
// One till: embedded engine. Server of several tills: "localhost".
DatabaseTarget localTarget(bool embedded, const QString &user, const QString &password);
// The SYSDBA password of the Firebird server on this computer: `typed` when not
// blank, else ISC_PASSWORD of the server's password file when readable, else empty.
QString serverPassword(const QString &typed, const QString &passwordFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));

// The connection line of a till's file: enciphered with the installation's pass
// phrase; nullopt when the file is missing or does not decipher to six fields.
std::optional<ConnectionLine> readTillConnectionFile(const QString &fileName);
// A till's target from its connection line: host and folder must not be blank.
// The certificate and key copies are taken when they sit beside the file; a
// response folder "S/D" is blank.
bool tillTarget(const ConnectionLine &line, const QString &connectionFile, DatabaseTarget *target);

// The update of local config row 1 for an installation kind; the password is stored protected.
SqlScript installTypeScript(const DatabaseTarget &t);
// The installation's user on the server, stored in local row 1 once it exists.
SqlScript serverAccountScript(const QString &user, const QString &password);
// The till's client save: b_server 0, ruta_response and, with their groups shown,
// ruta_cer and ruta_key.
SqlScript clientSaveScript(const QString &response, bool withCertificates, const QString &cer, const QString &key);
// Creates the main database of `t` when its file is absent (through the server for
// a named host). True when the file exists afterwards. For a server without a
// database yet it creates the installation's user with `sysdbaPassword` and
// puts that user and its password in `t`. On failure `error` says why.
bool ensureMainDatabase(DatabaseTarget &t, const QString &sysdbaPassword, QString *error);
// The copy of the program a backup of the server terminal zips: `program` into
// binPTV/versionSoft/ of the program folder under its own file name, and the
// folder binPTV/Respaldos of the cloud backups. An existing copy of the same
// size and date is kept; a different one is replaced.
bool layOutProgramCopy(const QString &programFolder, const QString &program, QString *error);
// Makes the server database folder: group "firebird", mode 2770.
bool prepareServerFolder(const QString &folder, QString *error);
// Drops a database through the server as `user`; true when it is gone.
bool dropServerDatabase(const QString &host, const QString &path, const QString &user, const QString &password,
                        QString *error = nullptr);
// The installation's user on a server: "QV_" and 10 random letters or digits,
// with a random password of 24.
struct ServerAccount {
    QString user;
    QString password;
};
ServerAccount newServerAccount();
// Opens `db` (a QIBASE connection) on the target.
bool openMainDatabase(QSqlDatabase &db, const QString &host, const QString &folder, const QString &name,
                      const QString &user, const QString &password, QString *error);

// Runs a list on one connection in one transaction (qv::runScript); false and
// rolled back on error, and when an update changes no row.
bool runScript(QSqlDatabase &db, const SqlScript &script, QString *error = nullptr);

// The first administrator of the business.
struct AdminAccount {
    QString user;
    QString password;
    QString confirm;
};
// True when user and password are typed and the confirmation matches.
bool adminAccountComplete(const AdminAccount &a);

// Company page: the name and logo of CAT_COMPANY row 1 and the administrator,
// stored with a password hash and privilege bit 0, in one transaction. A user
// name already present gets the new password and the administrator bit.
bool saveCompany(QSqlDatabase &db, const QString &name, const QByteArray &logoPng, const AdminAccount &admin,
                 QString *error);

struct BillingData {
    int personType = 0; // 0 natural person, 1 legal person (ID_RAZONSOCIAL)
    QString rfc, razonSocial, csdPassword, billsFolder, keyFile, cerFile, postalCode;
    int regimeId = 0;   // 0: none chosen
};
// The first box of the billing page that is blank or cannot be stored, by its
// object name, and what is wrong with it; nullopt when the page can be saved.
struct BillingProblem {
    const char *field;
    QString text;
};
std::optional<BillingProblem> billingProblem(const BillingData &b);
// The company's tax data; the key password sealed (SealedSecret.h). Throws
// SecretError when the password is too long to be stored sealed.
SqlScript billingCompanyScript(const BillingData &b);
SqlScript billingLocalScript(const BillingData &b);
// Regimes of a person type: natural (b_fisica = 1) or legal (b_moral = 1).
QString regimeListSql(int personType);

struct Catalogues {
    bool marcas = false, categorias = false, grupo1 = false, grupo2 = false;
};
SqlScript cataloguesScript(const Catalogues &c);

struct MailPreset {
    const char *service;
    const char *server;
    int port;
    int sslVersion; // index into sslVersionNames()
    int sslMode;    // index into sslModeNames()
};
const std::array<MailPreset, 4> &mailPresets();
const QStringList &sslVersionNames();
const QStringList &sslModeNames();
inline constexpr const char *ManualServerPlaceholder = "Capture el dominio";

// How a stored mail account is reached, whatever its stored indices say.
struct MailSecurity {
    bool implicitTls = false; // TLS from the first byte (port 465)
    bool startTls = true;     // STARTTLS required before authenticating
    int minTlsMinor = 2;      // TLS 1.2 at least
};
MailSecurity mailSecurityFor(int port, int sslVersionIndex, int sslModeIndex);

struct MailAccount {
    QString email, password, server;
    int port = 587;
    int sslVersion = 0, sslMode = 1;
};
// Blank address or password, or a server still blank or the placeholder: not storable.
bool mailAccountComplete(const MailAccount &m);
// The update of config_databills row 1 with the password sealed; the address is
// stored as the mail settings store it, since the sender logs in with it.
// Throws SecretError when the installation key cannot be had.
SqlScript mailScript(const MailAccount &m);

SqlScript printerScript(const QString &printer, bool preview);

// The connection file of a multi-till server: the line of local config row 1
// encrypted into `folder`/cadenadeconex.ini, with copies of the certificate
// ("certificado.cer") and the seal key ("keycertificado.key", readable by its
// owner only) when those files exist; existing copies are not overwritten.
bool writeConnectionFile(QSqlDatabase &local, const QString &folder, const QString &pcName, QString *error);

// Hint texts of the small information pictures by their tag (0-8).
QString hintText(int tag);

// Installation settings shown in the wizard's messages.
QString supportEmail();
QString supportWebPage();

} // namespace qv::wizard
