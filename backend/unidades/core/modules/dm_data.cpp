/*
 * Opens and closes the terminal's SQLite file and the shared Firebird database, and runs grouped
 * writes on them. Construction sets the paths and opens the local file; conectar_BD then reads its
 * config row from that file, so the local connection has to be open first. Connections live by
 * name in Qt's registry and are fetched again at each use. Script runs and key-returning inserts
 * on the main database pass through ScriptTransaction, which holds a recursive lock and uses
 * m_scriptDepth to choose between a real transaction and a savepoint. Failures surface as
 * qv::DbError or as false with a message or stored error text.
 */
#include "core/modules/dm_data.h"

#include "core/db/DbSetup.h"
#include "core/db/DbValidation.h"
#include "core/db/EngineError.h"
#include "core/db/StopSignal.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/TerminalFile.h"
#include "core/secrets/InstallationSettings.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTextStream>
#include <QTime>
#include <cmath>

TdmData *dmData = nullptr;


TdmData::TdmData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmData"));
    try {
        // A missing local file comes back as false, not as an exception, so m_localError stays
        // empty in that case and holds a reason only when the open or the upgrade threw.
        DataModuleCreate();
    } catch (const std::exception &e) {
        // The module lives without its embedded database; the login refuses with the reason.
        m_localError = QString::fromUtf8(e.what());
        TSpanishDialog::ShowError(m_localError);
    }
}

void TdmData::closeMark()
{
    if (!m_openMark.isEmpty())
        qv::markDatabaseClosed(m_openMark);
    // With the path emptied a second call does nothing, so reconnecting, a failed settings load
    // and the destructor can each call this.
    m_openMark.clear();
}

TdmData::~TdmData()
{
    // The shared models hold the main connection, so they must be gone before it is removed below.
    m_sharedTables.clear();
    if (QSqlDatabase::contains(QLatin1String(LocalConnection))) {
        // The till closes with the log of its file copied in and emptied.
        const QSqlDatabase local = QSqlDatabase::database(QLatin1String(LocalConnection), false);
        if (local.isOpen())
            qv::checkpointTerminalFile(local);
    }
    for (const char *name : {MainConnection, LocalConnection}) {
        if (QSqlDatabase::contains(QLatin1String(name))) {
            {
                // The inner block ends this handle's life before removeDatabase, which Qt requires
                // to run with no handle or query left on the connection.
                QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
                if (db.isOpen())
                    db.close();
            }
            QSqlDatabase::removeDatabase(QLatin1String(name));
        }
    }
    closeMark(); // a clean close: the next start need not validate the file
    if (dmData == this)
        dmData = nullptr;
}

QString TdmData::programFolder()
{
    QString home = qEnvironmentVariable("QVDESK_HOME");
    if (home.isEmpty())
        home = QCoreApplication::applicationDirPath();
    // absolutePath drops a trailing separator except on a root folder, so the test below adds one
    // to "/opt/till" but does not turn "/" into "//".
    home = QDir(home).absolutePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

QSqlDatabase TdmData::dbQXV2() const
{
    // The first call registers the connection and later calls fetch it with `false`, so asking for
    // the handle never opens the database by itself.
    if (!QSqlDatabase::contains(QLatin1String(MainConnection)))
        return QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QLatin1String(MainConnection));
    return QSqlDatabase::database(QLatin1String(MainConnection), false);
}

QSqlDatabase TdmData::dbLocal() const
{
    if (!QSqlDatabase::contains(QLatin1String(LocalConnection)))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(LocalConnection));
    return QSqlDatabase::database(QLatin1String(LocalConnection), false);
}

void TdmData::DataModuleCreate()
{
    const QString home = programFolder();
    FLogo = home + QStringLiteral("binPTV/Logo/logo.jpg");
    FNO_DIGITS = -2;
    FIDProd = 0;
    FRutaKeyBoard.clear();
    // The installation setting names the keyboard program; blank is binPTV/Tools/FreeVK.exe.
    const QString keyboard = qv::InstallationSettings::load().keyboardPath();
    // FRutaKeyBoard stays empty when the program is not on disk, so a non-empty value means the
    // file was there at start-up.
    if (QFileInfo::exists(keyboard))
        FRutaKeyBoard = keyboard;
    // Comes last because it may throw; the fields above are already set when the constructor
    // catches the error.
    conectar_BD_local();
}

void TdmData::load_pathsistema()
{
    const QString home = programFolder();
    PATH_APPLICATION = home;
    PATH_SSL = home + QStringLiteral("binPTV/GnuWin32/bin/openssl.exe");
    PATH_SUMATRAPDF = home + QStringLiteral("binPTV/viewPdf/SumatraPDF.exe");
    PATH_TMP = home + QStringLiteral("binPTV/tmp/");
    // Despite its extension this file is opened through the SQLite driver.
    PATH_DB_LOCAL = home + QStringLiteral("binPTV/BD/local.ABS");
    PATH_DB_MAIN = home + QStringLiteral("binPTV/BD");
}

bool TdmData::conectar_BD_local()
{
    // Has to run before the check below, which reads PATH_DB_LOCAL.
    load_pathsistema();
    if (!QFileInfo::exists(PATH_DB_LOCAL)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró archivo local de configuración."), mtError, mbOK);
        return false;
    }
    QSqlDatabase db = dbLocal();
    // Drops the reason of an earlier failed attempt, so that it is not reported after this one
    // succeeds.
    m_localError.clear();
    // SQLite opens lazily: a file that is not a database fails at the open's first
    // statement, the journal-mode setting.
    QString error;
    if (!qv::openTerminalFile(db, PATH_DB_LOCAL, qv::TerminalFileAccess::ReadWrite, &error))
        throw qv::DbError(error.toStdString());
    // A file an earlier version made gains what this version's tables have.
    if (!qv::upgradeLocalDatabase(db, &error))
        throw qv::DbError(error.toStdString());
    // What a killed run left in the log goes into the file before the till starts.
    qv::checkpointTerminalFile(db);
    return true;
}

bool TdmData::localDatabaseOpen() const
{
    // The name is tested first because dbLocal() would register the connection as a side effect of
    // the question.
    return QSqlDatabase::contains(QLatin1String(LocalConnection)) && dbLocal().isOpen();
}

QString TdmData::databaseString(const QString &host, const QString &path, const QString &name)
{
    QString p = path.trimmed();
    // A folder written with backslashes (a Windows server's path) is completed with one.
    const QChar sep = p.contains(QLatin1Char('\\')) && !p.contains(QLatin1Char('/')) ? QLatin1Char('\\') : QLatin1Char('/');
    // A blank folder gets no separator, which would turn a bare file name into a path from the
    // root. Host "srv", folder "C:\data" and name "main.fdb" give "srv:C:\data\main.fdb"; a folder
    // that mixes both separators is completed with "/".
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += sep;
    const QString file = p + name.trimmed();
    if (host.trimmed().isEmpty())
        return file;
    return host.trimmed() + QLatin1Char(':') + file;
}

bool TdmData::conectar_BD(int nIDL)
{
    FIDLocal = nIDL;
    FKey = 0; // set by the credential settings when they load
    FShowSQLEditor = false;

    QSqlQuery row(dbLocal());
    row.prepare(QStringLiteral("select * from config where id = ?"));
    row.addBindValue(nIDL);
    if (!row.exec() || !row.next()) {
        // A missing row is a failed connect, never whatever row happened to be current.
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar a la base de datos principal."), mtError, mbOK);
        return false;
    }

    // The cached models belong to the connection being replaced; they are dropped before it
    // closes, and pointers handed out by sharedTable end here.
    m_sharedTables.clear();
    QSqlDatabase db = dbQXV2();
    if (db.isOpen())
        db.close();
    // The mark of the previous embedded file is removed only once that file is closed.
    closeMark();
    qv::forgetColumnSizes(db);

    FStrOrigenData = qv::dbText(row.value(QStringLiteral("name_terminal")));
    const QString host = qv::dbText(row.value(QStringLiteral("db_host"))).trimmed();
    QString path = qv::dbText(row.value(QStringLiteral("db_path"))).trimmed();
    if (path.isEmpty())
        path = PATH_DB_MAIN; // a blank folder is this program's own database folder
    const QString name = qv::dbText(row.value(QStringLiteral("db_name"))).trimmed();

    // The file part only: the host goes to the driver's own field.
    const QString file = databaseString(QString(), path, name);
    db.setHostName(host);
    db.setDatabaseName(file);
    db.setUserName(qv::dbText(row.value(QStringLiteral("db_user"))));
    db.setPassword(qv::revealStoredPassword(qv::dbText(row.value(QStringLiteral("db_pw")))));
    // Makes the Firebird client exchange text as UTF-8; openThreadConnection sets the same option
    // so both kinds of connection read the same text.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    {
        // openThreadConnection may read these values from another thread. The attachment ids are
        // emptied in the same step because they belong to the connection parameters being
        // replaced.
        QMutexLocker lock(&m_paramsLock);
        m_mainParams = {host, file, db.userName(), db.password()};
        m_ownAttachments.clear();
    }
    // The embedded engine would create nothing for a missing file, but check first
    // so a typo in the path is not mistaken for a server problem.
    if (host.isEmpty() && QFileInfo::exists(file) && qv::leftOpenByUncleanStop(file)) {
        // The last run left the embedded file open: it is validated before anyone works on it.
        const qv::FileValidation check = qv::validateDatabaseFile(file, db.userName());
        Bitacora(check.message());
        // The result only picks the icon of the message; the connect goes on in either case.
        TSpanishDialog::MessageDlg(check.message(), check.ran && check.clean ? mtInformation : mtWarning, mbOK);
        qv::markDatabaseClosed(file);
    }
    // For a blank host the missing-file test comes first, so open() is not tried on a path that
    // does not exist. With a host the path belongs to the server and cannot be tested from here.
    if ((host.isEmpty() && !QFileInfo::exists(file)) || !db.open()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar a la base de datos principal."), mtError, mbOK);
        return false;
    }
    qv::keepStopSignals();
    if (host.isEmpty()) {
        // Marked only after a successful open; m_openMark keeps the path so that closeMark can
        // undo it.
        qv::markDatabaseOpen(file);
        m_openMark = file;
    }

    for (const QString &table : sharedTableNames()) {
        QSqlQuery probe(db);
        // "first 0" fetches no rows: the query only proves that the table exists and can be read.
        // The names come from the fixed list, so they are joined to the text directly.
        if (!probe.exec(QStringLiteral("select first 0 * from ") + table)) {
            TSpanishDialog::MessageDlg(
                qv::engineMessage(probe.lastError().text(), QStringLiteral("TdmData::conectar_BD")), mtError, mbOK);
            // exit() only asks the event loop to end, so the caller still gets control back and
            // needs the false below.
            QCoreApplication::exit(1);
            return false;
        }
    }

    try {
        LoadTermConfig();
        LoadConfig();
    } catch (const qv::DbError &e) {
        // The settings could not be read: the connection is of no use to the login.
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TdmData::conectar_BD")), mtError, mbOK);
        // Closed before its mark is removed, so the mark never says closed while the file is still
        // in use.
        db.close();
        closeMark();
        return false;
    }
    read_dataBillsconexion();
    return true;
}

const QStringList &TdmData::sharedTableNames()
{
    // Kept in upper case because sharedTable looks names up after toUpper(). conectar_BD probes
    // every entry, so a name added here must exist in each main database or the program ends at
    // connect.
    static const QStringList names = {
        QStringLiteral("CAT_CATS"), QStringLiteral("CAT_BRANDS"), QStringLiteral("CAT_GROUP1"),
        QStringLiteral("CAT_GROUP2"), QStringLiteral("PRICE_DEFINITIONS"), QStringLiteral("CAT_CLIENTS"),
        QStringLiteral("CAT_PROVS"), QStringLiteral("CAT_COUNTRIES"), QStringLiteral("CAT_IN_DESC"),
        QStringLiteral("CAT_CLASSES"), QStringLiteral("CAT_EMPLOYEES"), QStringLiteral("CAT_TAXES"),
        QStringLiteral("CAT_DOC_CLASSES"), QStringLiteral("TERMINALS"), QStringLiteral("CAT_UNITS"),
        QStringLiteral("DEPOT_OUT"), QStringLiteral("DEPOT_OUT_ITEMS"), QStringLiteral("CAT_OUT_DESC"),
        QStringLiteral("REPORTS"), QStringLiteral("CAT_PRICE"), QStringLiteral("CAT_PMT_CLASS"),
        QStringLiteral("CAT_CLIENT_CLASS"), QStringLiteral("CAT_COMPANY"), QStringLiteral("CAT_FORMAT_MAIL"),
        QStringLiteral("CAT_INGREDIENTES"), QStringLiteral("CAT_SELLER"), QStringLiteral("CAT_MOTIVO_DEL_REG_TMP"),
    };
    return names;
}

QSqlTableModel *TdmData::sharedTable(const QString &name)
{
    // The key is the upper-case name, so "cat_taxes" and "CAT_TAXES" share one model.
    auto it = m_sharedTables.find(name.toUpper());
    if (it != m_sharedTables.end())
        return it->second.get();
    if (!sharedTableNames().contains(name.toUpper()))
        return nullptr;
    auto model = std::make_unique<QSqlTableModel>(nullptr, dbQXV2());
    model->setTable(name.toUpper());
    // Edits stay in the model until they are submitted explicitly; moving to another row writes
    // nothing.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The seal key's password is read only where the key is opened, never kept in a shared model.
    if (name.compare(QLatin1String("CAT_COMPANY"), Qt::CaseInsensitive) == 0) {
        // setTable has already read the column list, so the column can be taken out before
        // select() and is not fetched at all.
        const int key = model->fieldIndex(QStringLiteral("CLAVE_KEY"));
        if (key >= 0)
            model->removeColumns(key, 1);
    }
    model->select();
    // Taken before the move empties `model`. The map keeps ownership: callers must not delete the
    // pointer, nor keep it across a conectar_BD.
    auto *raw = model.get();
    m_sharedTables.emplace(name.toUpper(), std::move(model));
    return raw;
}

QSqlQuery TdmData::sqlStockMon()
{
    QSqlQuery q(dbQXV2());
    // A null f_virtual counts as not virtual. With a minimum of 5, a stock of 4 is counted and a
    // stock of 5 is not; a minimum of 0 leaves the product out even at stock 0.
    if (!q.exec(QStringLiteral("select count(*) as total from products "
                               "where (inv_qty < inv_min or inv_qty <= 0) and coalesce(f_virtual, 0) = 0 "
                               "and b_activate = 1 and inv_min > 0")))
        throw qv::DbError(q.lastError().text().toStdString());
    return q;
}

QSqlQuery TdmData::sqlDataCliente(int id)
{
    QSqlQuery q(dbQXV2());
    // The left joins keep a client whose country, city, state or tax regime is not set: the three
    // place names then read as empty text, while clv_regimen and desc_ come back null.
    q.prepare(QStringLiteral(
        "select c.id, c.rfc Rfc, c.name Nombre, c.address Calle, c.no_ext No_exterior, c.no_int No_interior, "
        "c.colonia Colonia, coalesce(m.name, '') Municipio, coalesce(s.name, '') Estado, coalesce(ps.name, '') Pais, "
        "c.codepost Code_postal, r.clave clv_regimen, r.desc_, c.id_usocfdi, c.id_retisr "
        "from cat_clients c "
        "left join cat_countries ps on ps.id = c.id_country "
        "left join cat_cities m on m.id = c.id_city "
        "left join cat_states s on s.id = c.id_state "
        "left join sat_regimenfiscal r on r.id = c.id_regimenfiscal "
        "where c.id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        throw qv::DbError(q.lastError().text().toStdString());
    return q;
}

QSqlQuery TdmData::sqlDataEmail()
{
    QSqlQuery q(dbQXV2());
    // Expiry is judged by the database server's clock, so a terminal with a wrong time gets the
    // same answer.
    if (!q.exec(QStringLiteral("select c.*, iif(current_timestamp > c.TIME_END_TOKEN, 1, 0) vencido "
                               "from config_databills c where id = 1")))
        throw qv::DbError(q.lastError().text().toStdString());
    return q;
}

// Call it on the thread that will use the connection, since Qt ties a connection to the thread
// that created it. No handle is kept here: closing it and removing its name are up to the caller.
QSqlDatabase TdmData::openThreadConnection(const QString &connectionName) const
{
    // Built from the stored parameters: the main connection itself belongs to the main thread.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    {
        // Held only while the values are copied; the open below can take long and must not block a
        // reconnect or other readers.
        QMutexLocker lock(&m_paramsLock);
        db.setHostName(m_mainParams.host);
        db.setDatabaseName(m_mainParams.database);
        db.setUserName(m_mainParams.user);
        db.setPassword(m_mainParams.password);
    }
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw qv::DbError(db.lastError().text().toStdString());
    // This program's own attachment: never counted as another till.
    const qint64 own = qv::scalar(db, QStringLiteral("select current_connection from rdb$database")).toLongLong();
    db.commit();
    QMutexLocker lock(&m_paramsLock);
    m_ownAttachments.insert(own);
    return db;
}

QList<qint64> TdmData::ownThreadAttachments() const
{
    QMutexLocker lock(&m_paramsLock);
    return m_ownAttachments.values();
}

QString TdmData::GetPCName() const
{
    return QHostInfo::localHostName().left(32);
}

bool TdmData::IsDirectoryWriteable(const QString &AName)
{
    QDir dir(AName);
    if (!dir.exists())
        return false;
    QFile f(dir.filePath(QStringLiteral("chk.tmp")));
    // Creating a real file tests the actual permission. NewOnly makes the open fail when chk.tmp
    // already exists, so a file of that name is neither emptied nor deleted by the test.
    if (!f.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return false;
    f.close();
    f.remove();
    return true;
}

// ---- Script runner -------------------------------------------------------

bool TdmData::executeScript(const qv::SqlScript &strList)
{
    // An empty list counts as a failure here, unlike in executeScriptLocal, and leaves
    // m_lastScriptError as it was.
    if (strList.isEmpty())
        return false;
    // ScriptTransaction takes this recursive lock again. Being declared first, this hold outlives
    // the transaction and also covers the writes to m_lastScriptError.
    QMutexLocker lock(&m_scriptLock);
    ScriptTransaction tx(*this);
    if (!tx.active()) {
        m_lastScriptError = tx.error();
        Bitacora(QStringLiteral("executeScript: ") + m_lastScriptError);
        return false;
    }
    // The early return leaves the undoing to the destructor of `tx`.
    if (!tx.exec(strList)) {
        m_lastScriptError = tx.error();
        Bitacora(QStringLiteral("executeScript: ") + m_lastScriptError);
        return false;
    }
    if (!tx.commit()) {
        m_lastScriptError = tx.error();
        Bitacora(QStringLiteral("executeScript: ") + m_lastScriptError);
        return false;
    }
    m_lastScriptError.clear();
    return true;
}

bool TdmData::executeScriptLocal(const qv::SqlScript &strList)
{
    if (strList.isEmpty())
        return true;
    QSqlDatabase db = dbLocal();
    if (!qv::runScript(db, strList, {}, &m_lastScriptError)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
        return false;
    }
    return true;
}

qint64 TdmData::generatorValue(const QString &strGen, int step)
{
    // An identifier cannot be a bound value, so the name is joined into the SQL text and has to
    // pass this check first.
    if (!qv::isSafeIdentifier(strGen))
        throw qv::DbError("invalid generator name");
    // With the generator at 41, step 0 returns 41 and changes nothing, while step 1 returns 42.
    // Firebird does not undo a generator step on rollback, so a failed save leaves a gap in the
    // numbers.
    const QVariant v = qv::scalar(dbQXV2(), QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(strGen).arg(step));
    return v.isValid() ? v.toLongLong() : -1;
}

qint64 TdmData::GetLastGenValue(const QString &strGen)
{
    return generatorValue(strGen, 0);
}

qint64 TdmData::IncLastGenValue(const QString &strGen)
{
    return generatorValue(strGen, 1);
}

QVariant TdmData::insertReturning(const QString &insertSql, const QVariantList &values, const QString &keyColumn)
{
    QMutexLocker lock(&m_scriptLock);
    ScriptTransaction tx(*this);
    // If this throws, the destructor of `tx` rolls back. Inside an outer ScriptTransaction the
    // commit below only releases a savepoint, so the new row lasts only if the outer one commits.
    QVariant key = tx.insertReturning(insertSql, values, keyColumn);
    if (!tx.commit())
        throw qv::DbError(tx.error().toStdString());
    return key;
}

void TdmData::CreateCache(QSqlQuery &dsData)
{
    m_cache.copyFrom(dsData);
}

// ---- ScriptTransaction ---------------------------------------------------

ScriptTransaction::ScriptTransaction(TdmData &dm) : m_dm(dm), m_db(dm.dbQXV2())
{
    // Taken before m_scriptDepth is read, as the lock guards it, and held until the destructor
    // even when the start fails or commit() has already run.
    dm.m_scriptLock.lock();
    if (dm.m_scriptDepth > 0) {
        // Nested on this thread: a savepoint inside the caller's transaction, so a
        // failure here undoes only this part and never the caller's open work.
        QSqlQuery q(m_db);
        // The name uses the depth before it is raised: the first nested level sees 1, creates
        // QV_NESTED_1 and raises the depth to 2. That is why commit and rollback subtract one.
        m_active = q.exec(QStringLiteral("SAVEPOINT QV_NESTED_%1").arg(dm.m_scriptDepth));
        if (!m_active)
            m_error = qv::driverText(q.lastError());
    } else {
        m_active = m_db.isOpen() && m_db.transaction();
        if (!m_active)
            m_error = m_db.isOpen() ? qv::driverText(m_db.lastError()) : QStringLiteral("sin conexión a la base de datos");
    }
    // A start that failed is not counted, so the depth still matches the levels really open.
    if (m_active)
        ++dm.m_scriptDepth;
}

ScriptTransaction::~ScriptTransaction()
{
    // Reached without a successful commit() or an earlier rollback(), for example through an early
    // return or an exception.
    if (m_active)
        rollback();
    m_dm.m_scriptLock.unlock();
}

bool ScriptTransaction::exec(const qv::SqlStatement &st)
{
    return exec(qv::SqlScript{st});
}

bool ScriptTransaction::exec(const qv::SqlScript &script)
{
    if (!m_active)
        return false;
    // Nested, "COMMIT WORK" is the outer transaction's to decide.
    qv::ScriptOptions options;
    // This object already opened the transaction or savepoint, so the runner must not start one of
    // its own.
    options.ownTransaction = false;
    options.commitWorkCommits = m_dm.m_scriptDepth <= 1;
    return qv::runScript(m_db, script, options, &m_error);
}

QVariant ScriptTransaction::insertReturning(const QString &insertSql, const QVariantList &values, const QString &keyColumn)
{
    if (!m_active)
        throw qv::DbError(m_error.toStdString());
    try {
        return qv::insertReturning(m_db, insertSql, values, keyColumn);
    } catch (const qv::DbError &e) {
        // Kept so that error() still gives the reason after the exception has been caught.
        m_error = QString::fromUtf8(e.what());
        throw;
    }
}

bool ScriptTransaction::commit()
{
    if (!m_active)
        return false;
    bool ok;
    // Releasing the savepoint hands its changes to the enclosing level, which can still undo them.
    // Levels must end innermost first, because the name is worked out from the current depth.
    if (m_dm.m_scriptDepth > 1) {
        QSqlQuery q(m_db);
        ok = q.exec(QStringLiteral("RELEASE SAVEPOINT QV_NESTED_%1").arg(m_dm.m_scriptDepth - 1));
        if (!ok)
            m_error = qv::driverText(q.lastError());
    } else {
        ok = m_db.commit();
        if (!ok)
            m_error = qv::driverText(m_db.lastError());
    }
    if (!ok) {
        // Ends the level at once, so the depth is right again and the destructor finds nothing
        // left to undo.
        rollback();
        return false;
    }
    // Disarms the destructor's rollback; the lock stays held until the object is destroyed.
    m_active = false;
    --m_dm.m_scriptDepth;
    return true;
}

void ScriptTransaction::rollback()
{
    if (!m_active)
        return;
    if (m_dm.m_scriptDepth > 1) {
        QSqlQuery q(m_db);
        // Undoes the work since the savepoint and leaves the outer transaction open with its
        // earlier changes.
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT QV_NESTED_%1").arg(m_dm.m_scriptDepth - 1));
    } else {
        m_db.rollback();
    }
    // Done whether or not the database accepted the rollback, so each active level lowers the
    // depth exactly once.
    m_active = false;
    --m_dm.m_scriptDepth;
}
