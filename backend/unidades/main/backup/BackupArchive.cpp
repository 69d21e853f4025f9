/*
 * Runs a backup from the first check to the final message. Checks and questions come first, and
 * until an archive path is settled no database is frozen or closed. Then the main database is
 * frozen, both connections are closed, the files are zipped, and the connections are reopened
 * before any error is shown. The upload comes last and works on the finished archive, so its
 * failure still leaves a local file. The connections in TdmData are shared with the rest of the
 * program, which is why control passes through the reopening whether or not the writing succeeded.
 */
#include "main/backup/BackupArchive.h"

#include "cloud/BackupUpload.h"
#include "cloud/CloudRequest.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/TerminalFile.h"
#include "core/firstrun/WizardSteps.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <zip.h>

namespace qv::mainwin {

namespace {

// Frees the archive on every path; a discarded archive leaves no file.
struct ZipHandle {
    zip_t *z = nullptr;
    ~ZipHandle()
    {
        // Null means either that opening failed or that zip_close already released the archive; in
        // both cases there is nothing left to discard.
        if (z)
            zip_discard(z);
    }
};

struct ConfigRow {
    bool found = false;
    int respaldar = 0;
    QString dbPath, dbName;
};

// Reads the row of the database in use (FID_BD). Without a row, found stays false and the caller
// stops silently; a null b_respaldar reads as 0, which counts as switched off.
ConfigRow backupRow(TdmData &dm)
{
    ConfigRow r;
    QSqlQuery q = qv::run(dm.dbLocal(), QStringLiteral("select b_respaldar, db_path, db_name from config where id = ?"),
                          {dm.FID_BD});
    if (q.next()) {
        r.found = true;
        r.respaldar = q.value(0).toInt();
        r.dbPath = qv::dbText(q.value(1)).trimmed();
        if (r.dbPath.isEmpty())
            r.dbPath = dm.PATH_DB_MAIN; // a blank folder is this program's own database folder
        r.dbName = qv::dbText(q.value(2));
    }
    return r;
}

// Freezes the main file for the copy; false when the engine refuses (not the owner, already frozen).
bool beginBackupLock(TdmData &dm)
{
    try {
        qv::run(dm.dbQXV2(), QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        return true;
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Respaldo sin bloqueo de la base de datos: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

// Needs an open main connection, since the freeze belongs to the database and outlives the
// connection that began it. An error is only logged, so the caller still goes on to reopen the
// terminal file.
void endBackupLock(TdmData &dm)
{
    try {
        qv::run(dm.dbQXV2(), QStringLiteral("ALTER DATABASE END BACKUP"));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("No se liberó el bloqueo de respaldo: %1").arg(QString::fromUtf8(e.what())));
    }
}

// A copy of the frozen file that opens alone; empty with the reason when it could not be made.
QString fixedUpCopy(const QString &mainFile, const QTemporaryDir &dir, QString *error)
{
    const QString copy = dir.filePath(QFileInfo(mainFile).fileName());
    if (!QFile::copy(mainFile, copy)) {
        *error = QStringLiteral("No se pudo copiar ") + mainFile;
        return {};
    }
    // The fix-up changes the copy in place and never touches the live file. The wait is limited to
    // 600000 ms, ten minutes; a program that cannot start, a timeout, a crash and a nonzero exit
    // code all count as failure.
    QProcess fixup;
    fixup.start(QStringLiteral("nbackup"), {QStringLiteral("-F"), copy});
    if (!fixup.waitForFinished(600000) || fixup.exitStatus() != QProcess::NormalExit || fixup.exitCode() != 0) {
        *error = QStringLiteral("nbackup -F: ") + QString::fromLocal8Bit(fixup.readAllStandardError()).trimmed();
        return {};
    }
    return copy;
}

void tell(const QString &text, TMsgDlgType type = mtInformation)
{
    TSpanishDialog::MessageDlg(text, type, mbOK);
}

} // namespace

bool writeZip(const QString &archive, const std::vector<ZipEntry> &entries, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    int code = 0;
    ZipHandle h;
    h.z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!h.z) {
        // There is no archive handle to ask for the reason when opening fails, so the text is
        // built from the code alone. It is copied into a QString before zip_error_fini releases
        // the error it comes from.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(archive + QStringLiteral(": ") + why);
    }
    for (const ZipEntry &entry : entries) {
        // Returning from inside this loop writes nothing to disk, because libzip produces the
        // archive only in zip_close. The source files must therefore also stay in place until that
        // call.
        if (!QFileInfo(entry.file).isFile())
            return fail(QStringLiteral("No se encontró ") + entry.file);
        zip_source_t *src = zip_source_file(h.z, QFile::encodeName(entry.file).constData(), 0, -1);
        if (!src)
            return fail(entry.file + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(h.z)));
        const zip_int64_t index = zip_file_add(h.z, entry.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes ownership of the source only when the add succeeds; after a failed
            // add it must be freed here, and after a good one it must not be.
            zip_source_free(src);
            return fail(entry.name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(h.z)));
        }
        zip_set_file_compression(h.z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(h.z) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(h.z));
        return fail(archive + QStringLiteral(": ") + why); // the handle discards the partial archive
    }
    // A successful zip_close has freed the archive, so the handle is cleared to keep its
    // destructor from discarding it a second time.
    h.z = nullptr;
    return true;
}

// Gives twelve digits, two each from year down to second, so within a century the names sort by
// time.
QString backupStamp(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyMMddHHmmss"));
}

QString programCopyPath()
{
    return TdmData::programFolder() + QStringLiteral("binPTV/versionSoft/") +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The order matters: cheap checks, then the user's consent, then the destination, and only then
// the freeze and the closing of connections. Any new check that can return early belongs before
// the freeze, or it would leave the database frozen and the program disconnected.
BackupResult cmdRespaldar(TdmData &dm, TdmDatalocal &dl, const BackupHooks &hooks, QString *archiveOut)
{
    const ConfigRow row = backupRow(dm);
    if (!row.found)
        return BackupResult::NotRun;
    if (row.respaldar != 1) {
        tell(QStringLiteral("El respaldo de información no esta activado."));
        return BackupResult::NotRun;
    }
    const QString localFile = dm.PATH_DB_LOCAL;
    const QString mainFile = TdmData::databaseString(QString(), row.dbPath, row.dbName);
    const QString program = programCopyPath();
    if (!QFileInfo(localFile).isFile()) {
        tell(QStringLiteral("El archivo de configuración local no existe."));
        return BackupResult::NotRun;
    }
    if (!QFileInfo(mainFile).isFile()) {
        tell(QStringLiteral("Los archivos y carpetas de Base de datos no existen en esta PC."));
        return BackupResult::NotRun;
    }
    // The running program is the copy the archive keeps: a folder laid out without
    // it gets it now, rather than refusing at every close.
    if (!QFileInfo(program).isFile())
        qv::wizard::layOutProgramCopy(TdmData::programFolder(), QCoreApplication::applicationFilePath(), nullptr);
    // Success of the layout step is judged by looking for the file again, not by a return value.
    if (!QFileInfo(program).isFile()) {
        tell(QStringLiteral("El EXE para respaldar no se encontró en la carpeta interna \"versionSoft\""));
        return BackupResult::NotRun;
    }
    // An unreadable count (-1) refuses as well: nobody can say the others are gone.
    if (dl.count_conexbd_notmi() != 0) {
        tell(QStringLiteral("Por favor cierre el sistema en las computadoras clientes antes de respaldar la información."),
             mtWarning);
        return BackupResult::NotRun;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea realizar un respaldo de la base de datos?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return BackupResult::NotRun;

    bool cloud = false;
    QString branchKey, backupUrl;
    if (dm.FBNubeOrvalisTools) {
        // An unset hook counts as cancelled, so with the cloud module on a caller must supply
        // chooseDestination to get any backup.
        const int choice = hooks.chooseDestination ? hooks.chooseDestination() : -1;
        if (choice < 0)
            return BackupResult::NotRun;
        if (choice == 1) {
            cloud = true;
            QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select clv_sucursal, url_respaldo from cat_company "
                                                              "where id = 1"));
            if (q.next()) {
                branchKey = qv::dbText(q.value(0)).trimmed();
                backupUrl = qv::dbText(q.value(1));
            }
        }
    }
    const QString stamp = backupStamp(QDateTime::currentDateTime());
    QString archive;
    if (cloud) {
        QDir().mkpath(dm.PATH_APPLICATION + QStringLiteral("binPTV/Respaldos"));
        archive = dm.PATH_APPLICATION + QStringLiteral("binPTV/Respaldos/") + stamp + QStringLiteral(".zip");
    } else {
        archive = qv::askFileName({qv::FileRequest::Save, QStringLiteral("Respaldo"), QString(),
                                   QDir(dm.PATH_APPLICATION).filePath(stamp + QStringLiteral(".zip")),
                                   QStringLiteral("*.zip (*.zip)")});
        if (archive.isEmpty())
            return BackupResult::NotRun;
        // Only a name without a suffix is completed: "copia" becomes "copia.zip", while "copia.v2"
        // is kept as typed.
        if (QFileInfo(archive).suffix().isEmpty())
            archive += QStringLiteral(".zip");
    }
    if (archiveOut)
        *archiveOut = archive;

    const auto wait = [&](const QString &text) {
        if (hooks.wait)
            hooks.wait(text);
    };
    // Freezing needs the main connection and the checkpoint needs the terminal one, so both run
    // before the closes. QSqlDatabase objects are handles to a shared connection, so closing and
    // opening these locals acts on the program's own connections.
    const bool locked = beginBackupLock(dm);
    QSqlDatabase local = dm.dbLocal();
    qv::checkpointTerminalFile(local);
    local.close();
    wait(QStringLiteral("COMPRIMIENDO RESPALDO"));
    QSqlDatabase main = dm.dbQXV2();
    main.close();

    QString error;
    bool written = false;
    {
        // The temporary folder holds the fixed-up copy and is deleted at the end of this block, so
        // the zip has to be finished inside it. Without the lock the live file itself is the
        // source; the entry is named after the main file either way.
        QTemporaryDir tmp;
        QString source = mainFile;
        if (locked)
            source = tmp.isValid() ? fixedUpCopy(mainFile, tmp, &error) : QString();
        if (!source.isEmpty())
            written = writeZip(archive, {{source, QFileInfo(mainFile).fileName()},
                                         {localFile, QStringLiteral("local.ABS")},
                                         {program, QFileInfo(program).fileName()}},
                               &error);
    }

    if (main.open()) {
        qv::forgetColumnSizes(main);
        if (locked)
            endBackupLock(dm);
    } else {
        TdmData::Bitacora(QStringLiteral("Respaldo: la base de datos no se reconectó"));
    }
    qv::openTerminalFile(local, localFile);

    if (!written) {
        wait(QString());
        TSpanishDialog::ShowError(error);
        return BackupResult::WriteFailed;
    }
    // Stays true when nothing is sent. A cloud backup without a branch key therefore ends as Done,
    // and the final message gives the archive's path so that the user can find it.
    bool ok = true;
    if (cloud && !branchKey.isEmpty()) {
        wait(QStringLiteral("ENVIANDO RESPALDO A LA NUBE"));
        const QString digest = qv::cloud::encryptMD5(branchKey);
        ok = hooks.upload ? hooks.upload(digest, archive, backupUrl) : qv::cloud::send_httpfile(digest, archive, backupUrl);
    }
    wait(QString());
    if (!ok) {
        tell(QStringLiteral("El respaldo no se pudo finalizar.\n\rLa ruta física del respaldo es : \n\r") +
             QDir::toNativeSeparators(archive));
        return BackupResult::UploadFailed;
    }
    dl.insert_historial(QStringLiteral("Se respaldo la información"), 1);
    if (cloud && branchKey.isEmpty())
        tell(QStringLiteral("Respaldo finalizado.\n\rLa ruta física del respaldo es : \n\r") +
             QDir::toNativeSeparators(archive));
    else
        tell(QStringLiteral("Respaldo finalizado."));
    return BackupResult::Done;
}

} // namespace qv::mainwin
