/*
 * Holds the decisions and the data work behind the set-up wizard, apart from its windows: page
 * order, the target database, accounts, saved settings and the file that carries a server's
 * connection to its tills. Functions ending in Script only build statements with their values;
 * nothing is written until such a list is run, and runScript here runs it with the rule that an
 * update must change a row. For a server, ensureMainDatabase makes the database and puts its new
 * account into the DatabaseTarget, so it comes before opening that database or storing the
 * account.
 */
#include "core/firstrun/WizardSteps.h"

#include "core/db/DbSetup.h"
#include "core/db/Query.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/PasswordHash.h"
#include "core/secrets/SealedSecret.h"
#include "core/modules/dm_data.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <grp.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::wizard {

// A page without a case, such as tsWizEnd, gets an empty caption.
QString pageCaption(int page)
{
    switch (page) {
    case tsWelcome: return QStringLiteral("Bienvenida");
    case tsClients: return QStringLiteral("Cajas");
    case tsSetupType: return QStringLiteral("Tipo de instalación");
    case tsDataComp: return QStringLiteral("Datos de la empresa");
    case tsBilling: return QStringLiteral("Datos de facturación");
    case tsAppCfg: return QStringLiteral("Configuración del sistema");
    case tsEmail: return QStringLiteral("Configuración de correo");
    case tsPrinter: return QStringLiteral("Configuración de impresora");
    case tsWizEndDl: return QStringLiteral("Final de configuración");
    default: return QString();
    }
}

// Decides a click on a page tab: back to a page already visited, or forward to `next` alone. When
// nextPage gave -1 no forward jump passes, because a negative target is refused first.
bool tabJumpAllowed(int current, int target, int next, const std::vector<int> &visited)
{
    if (target == current || target < 0)
        return false;
    if (target < current)
        return std::find(visited.begin(), visited.end(), target) != visited.end();
    return target == next;
}

// An empty result means the wizard may finish. The connection is asked about first, and the
// company data count only where this computer has its own database; a till finds them on its
// server.
QString finishRefusal(bool connected, bool ownDatabase, bool companySaved)
{
    if (!connected)
        return QStringLiteral("No se ha conectado a la base de datos");
    if (ownDatabase && !companySaved)
        return QStringLiteral("No se han guardado los datos de la empresa y del administrador.");
    return QString();
}

// Gives the page that follows, or -1 when these values lead to none. Pages without a case go to
// the next number, so the numeric order of the page constants is part of the route: a constant
// inserted between two of them changes it.
int nextPage(int current, int clientMode, int appMode, bool onFilePage)
{
    switch (current) {
    case tsWelcome:
        return tsClients;
    case tsClients:
        return -1;
    case tsSetupType:
        if (appMode == ServerMode)
            return tsDataComp;
        // A till skips the company pages, which belong to the server, and goes on only from the
        // view where its connection file is chosen.
        if (appMode == TillMode && onFilePage)
            return tsPrinter;
        return -1;
    case tsPrinter:
        // Only a server with several tills gets the extra closing page tsWizEndDl; a till or a
        // single computer goes straight to the end.
        return (clientMode == SeveralTills && appMode == ServerMode) ? int(tsWizEndDl) : int(tsWizEnd);
    case tsWizEnd:
        return -1;
    default:
        return current + 1;
    }
}

// The trail holds the pages shown, the current one last. With Welcome, Clients, SetupType,
// back(SetupType) drops SetupType, then takes Clients off as well and returns it, leaving Welcome;
// showing Clients puts it back on the trail.
int PageRoute::back(int current)
{
    if (m_pages.size() < 2) {
        m_pages.clear();
        return tsWelcome;
    }
    // A caller that is not on the last page of the trail gets -1 and the trail stays as it was.
    if (m_pages.back() != current)
        return -1;
    m_pages.pop_back();
    const int page = m_pages.back();
    m_pages.pop_back(); // shown again, it is pushed again
    return page;
}

QString stepRefusedText(int page, int appMode)
{
    switch (page) {
    case tsClients:
        return QStringLiteral("No ha seleccionado el tipo de instalación.");
    case tsSetupType:
        return appMode == TillMode ? QStringLiteral("No ha seleccionado el archivo de configuración.")
                                   : QStringLiteral("No ha seleccionado si el equipo es servidor o caja.");
    case tsDataComp:
    case tsBilling:
    case tsAppCfg:
    case tsEmail:
    case tsPrinter:
        return QStringLiteral("Hay un error con los datos que introdujo, por favor revise y corrija.");
    default:
        return QString();
    }
}

// The terminal's own local.ABS lives in this folder too, so a main database made on this computer
// sits beside it.
QString programDatabaseFolder()
{
    return TdmData::programFolder() + QStringLiteral("binPTV/BD");
}

DatabaseTarget localTarget(bool embedded, const QString &user, const QString &password)
{
    DatabaseTarget t;
    // An empty host stands for the embedded engine; ensureMainDatabase and openMainDatabase both
    // choose their path by it.
    t.host = embedded ? QString() : QStringLiteral("localhost");
    t.folder = programDatabaseFolder();
    t.description = QStringLiteral("SERVIDOR");
    // SYSDBA fills in for a blank user only with the embedded engine. For a server the blank is
    // kept, and ensureMainDatabase reads it as "no account made yet".
    t.user = user.trimmed().isEmpty() && embedded ? QStringLiteral("SYSDBA") : user.trimmed();
    t.password = password;
    t.server = true;
    return t;
}

// A typed password wins over the file. A file that cannot be read, or has no matching line, gives
// an empty password and no error.
QString serverPassword(const QString &typed, const QString &passwordFile)
{
    if (!typed.isEmpty())
        return typed;
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The multiline option lets ^ match at the start of any line in the file. The quotes are
    // optional and the value ends at a quote or a line end, so ISC_PASSWORD="abc" and
    // ISC_PASSWORD=abc both give abc.
    static const QRegularExpression re(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\r\\n]*)\"?"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<ConnectionLine> readTillConnectionFile(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The pass phrase is looked up by the file's own name and place, so the file has to be read
    // from where it was chosen.
    auto plain = decryptConnectionBytes(in.readAll(), connectionPassPhraseFor(fileName));
    if (!plain)
        return std::nullopt;
    auto line = parseConnectionLine(*plain);
    // The decrypted text includes the database password, so it is overwritten as soon as it has
    // been parsed. OPENSSL_cleanse is used because a compiler may drop a plain memset on memory
    // that is not read again.
    OPENSSL_cleanse(plain->data(), size_t(plain->size()));
    return line;
}

// Fills `target` only on success; a line without a host or a folder returns false and leaves it
// untouched.
bool tillTarget(const ConnectionLine &line, const QString &connectionFile, DatabaseTarget *target)
{
    DatabaseTarget t;
    t.host = line.host.trimmed();
    t.folder = line.path.trimmed();
    // ensureMainDatabase adds its own separator, so trailing ones go: "/srv/bd//" becomes
    // "/srv/bd". A lone "/" is kept, since cutting it would make the folder empty.
    while (t.folder.size() > 1 && (t.folder.endsWith(QLatin1Char('/')) || t.folder.endsWith(QLatin1Char('\\'))))
        t.folder.chop(1);
    if (t.host.isEmpty() || t.folder.isEmpty())
        return false;
    // A line without a database name keeps the default name of DatabaseTarget.
    if (!line.name.trimmed().isEmpty())
        t.name = line.name.trimmed();
    t.user = line.user.trimmed();
    t.password = line.password;
    t.description = QStringLiteral("TERMINAL");
    t.server = false;
    // writeConnectionFile writes "S/D" where the server had no response folder; here it turns back
    // into an empty one.
    t.responseFolder = line.response.trimmed() == QLatin1String("S/D") ? QString() : line.response.trimmed();
    // The certificate and key are looked for next to the connection file, under the names
    // writeConnectionFile copies them to. One that is not there leaves its path unset.
    const QDir beside = QFileInfo(connectionFile).absoluteDir();
    if (QFileInfo::exists(beside.filePath(QLatin1String(CertificateCopyName))))
        t.cer = beside.filePath(QLatin1String(CertificateCopyName));
    if (QFileInfo::exists(beside.filePath(QLatin1String(KeyCopyName))))
        t.key = beside.filePath(QLatin1String(KeyCopyName));
    *target = t;
    return true;
}

// Besides the connection this blanks the three paths for responses, certificate and key, so it has
// to run before clientSaveScript or billingLocalScript; run after them it would wipe what they
// stored. The password is stored in protected form and read back through revealStoredPassword.
SqlScript installTypeScript(const DatabaseTarget &t)
{
    return {{QStringLiteral("update config set db_host = ?, db_path = ?, db_name = ?, name_terminal = ?, b_server = ?, "
                            "db_user = ?, db_pw = ?, RUTA_RESPONSE = '', RUTA_CER = '', RUTA_KEY = '' where id = 1"),
             {t.host, t.folder, t.name, t.description, t.server ? 1 : 0, t.user, protectStoredPassword(t.password)}}};
}

// Changes the account alone, so it can follow installTypeScript once the server account is known
// without touching the host, the folder or the paths.
SqlScript serverAccountScript(const QString &user, const QString &password)
{
    return {{QStringLiteral("update config set db_user = ?, db_pw = ? where id = 1"),
             {user, protectStoredPassword(password)}}};
}

SqlScript clientSaveScript(const QString &response, bool withCertificates, const QString &cer, const QString &key)
{
    // Without certificates the stored RUTA_CER and RUTA_KEY are left as they are, not blanked.
    if (withCertificates)
        return {{QStringLiteral("update config set b_server = 0, RUTA_RESPONSE = ?, RUTA_CER = ?, RUTA_KEY = ? where id = 1"),
                 {response, cer, key}}};
    return {{QStringLiteral("update config set b_server = 0, RUTA_RESPONSE = ? where id = 1"), {response}}};
}

namespace {
// Makes an SQL string literal by doubling inner quotes: O'Neil becomes 'O''Neil'. isql scripts are
// plain text and cannot bind values, so paths and passwords pass through here.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Runs user-management statements as SYSDBA. They need an attachment to some
// database and the server's security database takes none from outside, so a
// scratch database in the folder is made for them and dropped again.
bool runAsSysdba(const QString &host, const QString &folder, const QString &sysdbaPassword,
                 const QStringList &statements, QString *error)
{
    // The random name keeps the scratch file from meeting an existing one or that of another run.
    const QString scratch = folder + QStringLiteral("/qvtmp_") + QUuid::createUuid().toString(QUuid::Id128) +
        QStringLiteral(".fdb");
    QString script = QStringLiteral("CREATE DATABASE %1;\n").arg(quoted(host + QLatin1Char(':') + scratch));
    for (const QString &st : statements)
        script += st + QStringLiteral(";\n");
    // The server carries out user statements at commit, so the commit has to come before the
    // scratch database is dropped.
    script += QStringLiteral("COMMIT;\nDROP DATABASE;\n");
    const bool ok = runIsqlScript(script, QStringLiteral("SYSDBA"), sysdbaPassword, error);
    // A script that stopped midway may leave the scratch file behind. Its removal reports no error
    // of its own, so `error` keeps the reason for the first failure. The check looks at the local
    // disk, which means the server has to run on this computer.
    if (!ok && QFileInfo::exists(scratch))
        dropServerDatabase(host, scratch, QStringLiteral("SYSDBA"), sysdbaPassword);
    return ok;
}

// Draws from the operating system's random source, since the result serves as a password.
// `alphabet` must not be empty; each draw is an index below its size.
QString randomText(int length, const QString &alphabet)
{
    QString out;
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return out;
}
} // namespace

// The name has 13 characters, "QV_" and ten more, all upper case, digits or "_", so it stands in
// CREATE USER without quotes and is not changed by case folding. The password takes 24 characters
// from 62, about 142 bits.
ServerAccount newServerAccount()
{
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    static const QString mixed = upper + QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    return {QStringLiteral("QV_") + randomText(10, upper), randomText(24, mixed)};
}

// Success means that the file is gone, so a failed script still returns true when there is no file
// at `path`. The path is checked on this computer's disk.
bool dropServerDatabase(const QString &host, const QString &path, const QString &user, const QString &password,
                        QString *error)
{
    const QString script = QStringLiteral("CONNECT %1;\nDROP DATABASE;\n").arg(quoted(host + QLatin1Char(':') + path));
    return runIsqlScript(script, user, password, error) || !QFileInfo::exists(path);
}

// Puts a copy of the running set-up's program file under binPTV/versionSoft and makes the backup
// folder as well. It can be repeated: a copy that is already current is left alone.
bool layOutProgramCopy(const QString &programFolder, const QString &program, QString *error)
{
    const QDir root(programFolder);
    const QString folder = root.filePath(QStringLiteral("binPTV/versionSoft"));
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder) || !QDir().mkpath(root.filePath(QStringLiteral("binPTV/Respaldos"))))
        return fail(QStringLiteral("No se pudo crear la carpeta %1.").arg(folder));
    const QFileInfo source(program);
    if (!source.isFile())
        return fail(QStringLiteral("No se encontró el programa %1.").arg(program));
    const QString target = QDir(folder).filePath(source.fileName());
    // Equal size and modification time count as the same program, which spares the copy; the
    // contents are not compared.
    const QFileInfo current(target);
    if (current.isFile() && current.size() == source.size() && current.lastModified() == source.lastModified())
        return true;
    // Copied aside first: a copy cut short never stands in for the program.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left by an interrupted run has to go
    // first.
    QFile::remove(partial);
    if (!QFile::copy(program, partial))
        return fail(QStringLiteral("No se pudo copiar %1 a %2.").arg(program, folder));
    QFile copy(partial);
    if (copy.open(QIODevice::ReadWrite)) {
        // The copy would otherwise carry the time it was made, and the comparison above would fail
        // and copy the program again on each run.
        copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
    // QFile::rename refuses an existing target, so the old copy is removed only now, when the new
    // one is complete.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return fail(QStringLiteral("No se pudo copiar %1 a %2.").arg(program, folder));
    }
    return true;
}

bool prepareServerFolder(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("No se pudo crear la carpeta %1.").arg(folder);
        return false;
    }
    // The database server creates the files itself under its own account, so its group needs write
    // access here. Owner and group get full access, others none, and the leading 2 makes new files
    // inherit the group. uid_t(-1) leaves the owner unchanged; the caller must be root or own the
    // folder and belong to the group.
    const struct group *fb = ::getgrnam("firebird");
    const QByteArray path = QFile::encodeName(folder);
    if (!fb || ::chown(path.constData(), uid_t(-1), fb->gr_gid) != 0 || ::chmod(path.constData(), 02770) != 0) {
        if (error)
            *error = QStringLiteral("No se pudo dar la carpeta %1 al grupo firebird (modo 2770).").arg(folder);
        return false;
    }
    return true;
}

namespace {
// Moves aside a database the folder was laid out with and no one has used (no
// product, no document), so the server can make the shop's own under its name.
// One that holds anything is left where it is.
bool setAsideUnusedDatabase(const QString &path, QString *error)
{
    const QString name = QStringLiteral("qvsetaside_") + QUuid::createUuid().toString(QUuid::Id128);
    // Stays false when the database does not open or the count fails, so one that cannot be read
    // is treated as in use and is not moved.
    bool unused = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (db.open()) {
            QSqlQuery q(db);
            // RDB$DATABASE has exactly one row, so the two counts come back as a single sum.
            unused = q.exec(QStringLiteral("select (select count(*) from PRODUCTS) + (select count(*) from DOCUMENTS) "
                                           "from RDB$DATABASE")) &&
                q.next() && q.value(0).toLongLong() == 0;
        }
        db.close();
    }
    // The file is renamed only after the connection is closed and removed, so no engine still
    // holds it open under the old name.
    QSqlDatabase::removeDatabase(name);
    if (unused) {
        QString aside = path + QStringLiteral(".monocaja");
        // Earlier files set aside are kept: the first is named .monocaja, the next .monocaja2,
        // then .monocaja3.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral(".monocaja%1").arg(n);
        if (QFile::rename(path, aside))
            return true;
    }
    if (error)
        *error = QStringLiteral("La base de datos %1 ya existe y no se conoce su usuario en el servidor; "
                                "muévala a otra carpeta para crear la del servidor.")
                     .arg(path);
    return false;
}
} // namespace

// Has three ways through: a till needs nothing, the embedded engine gets a file if there is none,
// and a server gets a database owned by a new account of its own. `t` takes that account only when
// every step has succeeded; after a failure it still holds the old values.
bool ensureMainDatabase(DatabaseTarget &t, const QString &sysdbaPassword, QString *error)
{
    const QString path = t.folder + QLatin1Char('/') + t.name;
    if (!t.server)
        return true; // a till's database lives on its server and is never created here
    if (t.host.isEmpty()) {
        if (QFileInfo::exists(path))
            return true;
        QDir().mkpath(t.folder);
        return createMainDatabase(path, error, {}, StarterRows::Shop);
    }
    // Needed before anything else on the server path, because both the scratch database and the
    // main one are created in this folder by the server.
    if (!prepareServerFolder(t.folder, error))
        return false;
    if (QFileInfo::exists(path)) {
        // Made by an earlier run: its user is the one that run stored.
        if (!t.user.isEmpty() && t.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0)
            return true;
        // A new shop folder comes with the one-till database; the server makes its own.
        if (!setAsideUnusedDatabase(path, error))
            return false;
    }
    const ServerAccount account = newServerAccount();
    // The user may create one database, this one; the right is taken back at once.
    if (!runAsSysdba(t.host, t.folder, sysdbaPassword,
                     {QStringLiteral("CREATE USER %1 PASSWORD %2").arg(account.user, quoted(account.password)),
                      QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(account.user)},
                     error))
        return false;
    QString createError;
    // Created under the new account rather than SYSDBA, so that account owns the database and
    // later needs no administrator password.
    bool ok = createMainDatabase(path, &createError, {t.host, account.user, account.password}, StarterRows::Shop);
    // A half-made database is dropped while its account still exists, since the drop logs in with
    // it; the clean-up below removes the account.
    if (!ok && QFileInfo::exists(path))
        dropServerDatabase(t.host, path, account.user, account.password);
    QStringList cleanUp = {QStringLiteral("REVOKE CREATE DATABASE FROM USER %1").arg(account.user)};
    if (!ok)
        cleanUp << QStringLiteral("DROP USER %1").arg(account.user);
    QString cleanUpError;
    const bool revoked = runAsSysdba(t.host, t.folder, sysdbaPassword, cleanUp, &cleanUpError);
    if (!ok) {
        if (error)
            *error = createError;
        return false;
    }
    // A database whose user could still create others is not accepted: it is dropped again and the
    // clean-up's own error is reported.
    if (!revoked) {
        dropServerDatabase(t.host, path, account.user, account.password);
        if (error)
            *error = cleanUpError;
        return false;
    }
    // The generated password is handed over only here, so the caller has to store it, as
    // serverAccountScript does. A later run that finds the file accepts it by this stored user.
    t.user = account.user;
    t.password = account.password;
    return true;
}

bool openMainDatabase(QSqlDatabase &db, const QString &host, const QString &folder, const QString &name,
                      const QString &user, const QString &password, QString *error)
{
    if (db.isOpen())
        db.close();
    // The folder may come with or without its final slash: "/srv/bd" and "/srv/bd/" give the same
    // path.
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    db.setHostName(host.trimmed());
    db.setDatabaseName(f + name.trimmed());
    db.setUserName(user.trimmed());
    db.setPassword(password.trimmed());
    // Text travels as UTF-8 on this connection. The option takes effect when the connection is
    // opened, so it is set before open().
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // Only the embedded case can be checked on disk. With a host the path belongs to the server's
    // computer, and the open itself has to tell.
    if (host.trimmed().isEmpty() && !QFileInfo::exists(f + name.trimmed())) {
        // The embedded engine must not be asked to open a file that is not there.
        if (error)
            *error = QStringLiteral("No existe %1").arg(f + name.trimmed());
        return false;
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

bool runScript(QSqlDatabase &db, const SqlScript &script, QString *error)
{
    ScriptOptions options;
    options.updateMustChangeRow = true; // every update here names one row that must exist
    return qv::runScript(db, script, options, error);
}

// The user name is trimmed, but the passwords are compared as typed, so spaces and case count.
bool adminAccountComplete(const AdminAccount &a)
{
    return !a.user.trimmed().isEmpty() && !a.password.isEmpty() && a.password == a.confirm;
}

namespace {
// Every item of the rights list (bits 0-24).
constexpr int kAllRights = (1 << 25) - 1;
// The per-user switches that grant an action; those that restrict the user (only
// the point of sale, confirmations, hidden costs) stay off.
constexpr const char *kAdministratorSwitches[] = {
    "B_DESCUENTO", "B_SEARCH_DESC", "B_VIEW_DOC_ESPERA", "B_DELTMP", "B_SHOWALLDOCS", "B_EDIT_QTY",
    "B_VIEW_PRECIOS", "B_MANUAL_IN", "B_CANCELAR", "B_FACTURA", "B_ACTIVATE_IMPORTADOR", "B_ACTIVATE_FORMATOS",
    "B_VER_UTILIDADES", "B_VER_ABONOS_ONLINE", "B_TRANSFER_COMANDA", "B_DIV_PARTES_IGUALES_COM", "B_UNIR_COMANDAS",
    "B_COMANDERO_COBRAR", "B_COMANDERO_CAJA", "B_COMANDERO_CORTE", "B_COMANDERO_PEDIDOS", "B_COMANDERO_CONFIG"};
} // namespace

bool saveCompany(QSqlDatabase &db, const QString &name, const QByteArray &logoPng, const AdminAccount &admin,
                 QString *error)
{
    const QString user = admin.user.trimmed();
    // An empty hash means hashing failed. It is checked before the database is touched, so no
    // account is saved with an empty password.
    const QString hash = hashPassword(admin.password);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("No se pudo proteger la contraseña.");
        return false;
    }
    // An ID above 0 is an employee who already has this user name. That row is updated, so running
    // the step again does not add a second administrator.
    int existing = 0;
    try {
        existing = scalarInt(db, QStringLiteral("select ID from CAT_EMPLOYEES where USERNAME = ?"), {user});
    } catch (const DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    SqlScript script;
    // Without a logo a typed null is bound, which clears a picture stored before.
    script.append({QStringLiteral("update CAT_COMPANY set NOMBRE = ?, FOTO = ? where ID = 1"),
                   {name.trimmed(), logoPng.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(logoPng)}});
    // bin_or adds bits 0 to 24 and keeps higher ones already set; coalesce is needed because a
    // null UPRIVS would make the whole result null.
    if (existing > 0)
        script.append({QStringLiteral("update CAT_EMPLOYEES set PASSWRD = ?, UPRIVS = bin_or(coalesce(UPRIVS, 0), ?) "
                                      "where ID = ?"),
                       {hash, kAllRights, existing}});
    else
        script.append({QStringLiteral("insert into CAT_EMPLOYEES (NAME, USERNAME, PASSWRD, UPRIVS, B_PTV) "
                                      "values (?, ?, ?, ?, 0)"),
                       {user, user, hash, kAllRights}});
    // The first administrator may do everything a shop does on its first day:
    // stock by hand, discounts, cancellations, invoices, imports.
    QString grants;
    // Builds "B_DESCUENTO = 1, B_SEARCH_DESC = 1" and so on. Column names cannot be bound, so they
    // go in as text, and they come only from the constant list above.
    for (const char *column : kAdministratorSwitches)
        grants += (grants.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(column) + QStringLiteral(" = 1");
    // Finds the row by user name because the ID of a row just inserted is not known here. It has
    // to stay after the insert, or a new account would give it no row to change.
    script.append({QStringLiteral("update CAT_EMPLOYEES set %1 where USERNAME = ?").arg(grants), {user}});
    return runScript(db, script, error);
}

std::optional<BillingProblem> billingProblem(const BillingData &b)
{
    // The entries point into `b` and are checked in this order, so the user is told of the first
    // gap only. Each problem carries the name of the field it belongs to.
    const std::pair<const QString *, BillingProblem> required[] = {
        {&b.rfc, {"edRFC", QStringLiteral("Escriba el RFC de la empresa.")}},
        {&b.razonSocial, {"edRazonSocial", QStringLiteral("Escriba la razón social.")}},
        {&b.csdPassword, {"edPwdCSD", QStringLiteral("Escriba la contraseña del CSD.")}},
        {&b.billsFolder, {"edBillsFolder", QStringLiteral("Elija la carpeta para facturas.")}},
        {&b.keyFile, {"edKeyFilePath", QStringLiteral("Elija el archivo .key de la firma.")}},
        {&b.cerFile, {"edCerFilePath", QStringLiteral("Elija el archivo .cer de la firma.")}},
    };
    for (const auto &[value, problem] : required)
        if (value->trimmed().isEmpty())
            return problem;
    if (b.regimeId <= 0)
        return BillingProblem{"lucbRegimen", QStringLiteral("Elija el régimen fiscal.")};
    if (b.postalCode.trimmed().isEmpty())
        return BillingProblem{"edCodep", QStringLiteral("Escriba el código postal.")};
    try {
        // Sealed only to see whether it fits; the result is thrown away. The trimming and the
        // limit of 50 must match billingCompanyScript, or a password accepted here could still
        // fail there.
        sealSecret(b.csdPassword.trimmed(), 50);
    } catch (const SecretError &) {
        return BillingProblem{"edPwdCSD", QStringLiteral("La contraseña del CSD es demasiado larga para guardarse.")};
    }
    return std::nullopt;
}

// sealSecret throws SecretError for a password that is too long, so billingProblem should have
// passed the data first. NOMBRE is also written by saveCompany; whichever script runs last sets
// it.
SqlScript billingCompanyScript(const BillingData &b)
{
    return {{QStringLiteral("update CAT_COMPANY set ID_RAZONSOCIAL = ?, RFC = ?, NOMBRE = ?, CLAVE_KEY = ?, "
                            "ID_REGIMENFISCAL = ?, CP = ? where ID = 1"),
             {b.personType, b.rfc.trimmed(), b.razonSocial.trimmed(), sealSecret(b.csdPassword.trimmed(), 50), b.regimeId,
              b.postalCode.trimmed()}}};
}

// The file paths belong to this computer and go to the terminal's config row, while the company's
// tax data go to CAT_COMPANY.
SqlScript billingLocalScript(const BillingData &b)
{
    return {{QStringLiteral("update config set RUTA_KEY = ?, RUTA_CER = ?, RUTA_RESPONSE = ? where id = 1"),
             {b.keyFile, b.cerFile, b.billsFolder}}};
}

// Takes the same personType that billingCompanyScript stores: 0 lists the regimes for natural
// persons, any other value those for companies.
QString regimeListSql(int personType)
{
    return personType == 0 ? QStringLiteral("select ID, DESC_ from SAT_REGIMENFISCAL where B_FISICA = 1 order by ID")
                           : QStringLiteral("select ID, DESC_ from SAT_REGIMENFISCAL where B_MORAL = 1 order by ID");
}

SqlScript cataloguesScript(const Catalogues &c)
{
    return {{QStringLiteral("update CONFIG set USE_CAT_CATEGORIA = ?, USE_CAT_MARCAS = ?, USE_CAT_GRUPO1 = ?, "
                            "USE_CAT_GRUPO2 = ? where ID = 1"),
             {c.categorias ? 1 : 0, c.marcas ? 1 : 0, c.grupo1 ? 1 : 0, c.grupo2 ? 1 : 0}}};
}

// The manual entry has a placeholder as its server, and mailAccountComplete refuses it, so
// choosing that entry obliges the user to type a real one.
const std::array<MailPreset, 4> &mailPresets()
{
    static const std::array<MailPreset, 4> presets = {{
        {"Hotmail/Outlook", "smtp-mail.outlook.com", 587, 0, 1},
        {"GMail", "smtp.gmail.com", 587, 6, 1},
        {"Yahoo!", "smtp.mail.yahoo.com", 465, 0, 1},
        {"Configuración manual", ManualServerPlaceholder, 587, 0, 1},
    }};
    return presets;
}

// Choices are stored as positions in this list, so reordering or removing an entry would change
// the meaning of saved settings. The same holds for sslModeNames.
const QStringList &sslVersionNames()
{
    static const QStringList names = {
        QStringLiteral("Ninguno"),   QStringLiteral("sslvSSLv2"),   QStringLiteral("sslvSSLv23"),
        QStringLiteral("sslvSSLv3"), QStringLiteral("sslvTLSv1"),   QStringLiteral("sslvTLSv1_1,"),
        QStringLiteral("sslvTLSv1_2"),
    };
    return names;
}

const QStringList &sslModeNames()
{
    static const QStringList names = {
        QStringLiteral("Ninguno"),    QStringLiteral("sslmUnassigned"), QStringLiteral("sslmClient"),
        QStringLiteral("sslmServer"), QStringLiteral("sslmBoth"),
    };
    return names;
}

MailSecurity mailSecurityFor(int port, int sslVersionIndex, int sslModeIndex)
{
    // The stored indices come from a list that still names SSL versions; none of
    // them may lower the protection, so only the port decides the TLS style.
    MailSecurity s;
    // Port 465 speaks TLS from the first byte; any other port, such as 587, starts in plain text
    // and switches with STARTTLS. Exactly one of the two flags is set.
    s.implicitTls = port == 465;
    s.startTls = !s.implicitTls;
    // The minor number 2 sets TLS 1.2 as the lowest version accepted.
    s.minTlsMinor = 2;
    return s;
}

bool mailAccountComplete(const MailAccount &m)
{
    const QString server = m.server.trimmed();
    return !m.email.trimmed().isEmpty() && !m.password.isEmpty() && !server.isEmpty()
        && server != QLatin1String(ManualServerPlaceholder) && m.port > 0;
}

SqlScript mailScript(const MailAccount &m)
{
    // The address serves as both login name and sender. sealSecret can throw here, before any
    // statement exists to be run.
    SqlScript script = {{QStringLiteral("update config_databills set STR_USUARIO = ?, STR_PASSWORD = ?, STR_SERVER = ?, "
                                        "NO_PUERTO = ?, EMAIL = ?, B_SEND_COPIA = 0, B_DSSLVERSION = ?, B_DSSLMODE = ? "
                                        "where ID = 1"),
                         {m.email, sealSecret(m.password), m.server.trimmed(), m.port, m.email,
                          m.sslVersion, m.sslMode}}};
    return script;
}

SqlScript printerScript(const QString &printer, bool preview)
{
    return {{QStringLiteral("update config set printer_tickets = ?, preview_ticket = ? where id = 1"),
             {printer, preview ? 1 : 0}}};
}

namespace {
// Copies `from` to `to`, readable by its owner alone, unless `to` exists.
bool copyOnce(const QString &from, const QString &to)
{
    // Nothing to copy counts as success: no path given, no such file, or a copy already there,
    // which is kept even if the source has changed.
    if (from.isEmpty() || !QFileInfo(from).isFile() || QFileInfo::exists(to))
        return true;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(to);
    const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions are given at creation, so the key is at no moment readable by others.
    // NewOnly makes the open fail if the file has appeared since the check above.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, perms))
        return false;
    QByteArray bytes = in.readAll();
    const bool ok = out.write(bytes) == bytes.size();
    // The bytes may be a private key, so the buffer is wiped before it is freed, whether or not
    // the write succeeded.
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    out.close();
    // A short file must not stay: the next call would find it there and take it for a finished
    // copy.
    if (!ok)
        out.remove();
    return ok;
}
} // namespace

// Exports this server's connection from its local config row to `folder`, for the tills to read
// with readTillConnectionFile and tillTarget.
bool writeConnectionFile(QSqlDatabase &local, const QString &folder, const QString &pcName, QString *error)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("No se eligió una carpeta.");
        return false;
    }
    QSqlQuery q(local);
    if (!q.exec(QStringLiteral("select db_path, db_name, db_user, db_pw, RUTA_RESPONSE, RUTA_CER, RUTA_KEY "
                               "from config where id = 1"))
        || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    ConnectionLine line;
    // The host is the computer's network name, not the stored db_host: a server stores "localhost"
    // there, which on a till would mean the till itself.
    line.host = pcName;
    line.path = q.value(0).toString();
    line.name = q.value(1).toString();
    line.user = q.value(2).toString();
    // The stored form is undone here because the line needs the real password; the connection file
    // is then protected by its own pass phrase.
    line.password = revealStoredPassword(q.value(3).toString());
    // "S/D" marks an empty response folder, and tillTarget turns it back.
    line.response = q.value(4).toString().trimmed().isEmpty() ? QStringLiteral("S/D") : q.value(4).toString();
    const QString cer = q.value(5).toString();
    const QString key = q.value(6).toString();
    q.finish();

    const QDir dir(folder);
    // The certificate files go first, so a failed copy stops the export before a new connection
    // file is written.
    if (!copyOnce(cer, dir.filePath(QLatin1String(CertificateCopyName)))
        || !copyOnce(key, dir.filePath(QLatin1String(KeyCopyName)))) {
        if (error)
            *error = QStringLiteral("No se pudieron copiar los archivos del certificado.");
        return false;
    }
    // Both files have to be written for the export to count. If the connection file fails, the &&
    // skips the carried installation settings.
    const bool ok = qv::writeConnectionFile(dir.filePath(QLatin1String(ConnectionFileName)), line,
                                            InstallationSettings::load().connectionPassPhrase)
        && writeCarriedInstallation(folder);
    if (!ok && error)
        *error = QStringLiteral("No se pudo escribir el archivo de conexión.");
    return ok;
}

// The line breaks are part of the texts and set the width of the hint. An unknown tag gives an
// empty text.
QString hintText(int tag)
{
    switch (tag) {
    case 0:
        return QStringLiteral("El servidor es la computadora que\nalmacenará toda la información\n"
                              "relacionada con las ventas.\nLas cajas se conectarán a este servidor.");
    case 1:
        return QStringLiteral("La caja es la computadora que\nrealizará las funciones de las ventas.");
    case 2:
        return QStringLiteral("Esta será la ubicación en la que se\nguardarán las facturas. En caso de\n"
                              "una instalación multicaja es necesario\nuna carpeta compartida de RED local.");
    case 3:
        return QStringLiteral("Esta es la ubicación en la que se guardará\nel archivo llave (.KEY) del certificado SAT.");
    case 4:
        return QStringLiteral("Esta es la ubicación en la que se guardará\nel archivo del certificado (.CER) SAT.");
    case 5:
        return QStringLiteral("Permite que se use el catálogo de marcas\nal momento de capturar los productos.");
    case 6:
        return QStringLiteral("Permite usar el catálogo de categorías\nal momento de capturar los productos.");
    case 7:
        return QStringLiteral("Permite que se use el catálogo de grupo1\nal momento de capturar los productos.");
    case 8:
        return QStringLiteral("Permite que se use el catálogo de grupo2\nal momento de capturar los productos.");
    default:
        return QString();
    }
}

QString supportEmail()
{
    // The settings file is read at each call, so an installation can replace the built-in address
    // without a new program. supportWebPage works the same way.
    QSettings ini(InstallationSettings::fileName(), QSettings::IniFormat);
    return ini.value(QStringLiteral("soporte/correo"), QStringLiteral("soporte@quorvex.mx")).toString();
}

QString supportWebPage()
{
    QSettings ini(InstallationSettings::fileName(), QSettings::IniFormat);
    return ini.value(QStringLiteral("soporte/web"), QStringLiteral("https://www.quorvex.mx/soporte")).toString();
}

} // namespace qv::wizard
