/*
 * Backs up, restores and validates one alias at a time through the server's services, and runs
 * lists of them. A run splits the alias path into server and file, attaches a service object held
 * by the shared TDataMod, starts the job and reads its output until no line is left. Database
 * errors end as text plus a false result, so a batch can carry on with its next item. The host
 * receives everything as three streams: the detailed service log, the short summary and a status
 * line that is set at the start and completed at the end.
 */
#include "servicerun.h"

#include "datamod.h"
#include "fb_error.h"

#include <functional>

namespace skem::services {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Swallows the error because the outcome is already decided when this is called, and a detach that
// fails must not change it. It is also reached when the attach itself failed, so there may be
// nothing to detach.
void quietDetach(fb::Service &service)
{
    try {
        service.detach();
    } catch (const fb::FbError &) {
    }
}

// Runs a backup or restore through `service` and reports it: the service's
// lines go to its log, the start and end to the summary. `verb` ("Backup",
// "Restore") and `direction` ("to", "from") word the messages.
bool runBackupService(ServiceHost &host, fb::Service &service, const QString &server, const config::TDbInfoRec &alias,
                      const QString &file, const QString &verb, const QString &direction, const QString &status,
                      const std::function<void(fb::Service &)> &start)
{
    bool failed = false;
    try {
        // The attach comes before the "started" message, so a refused login shows an error and the
        // abnormal finish in the summary, but no start.
        service.attach(server, alias.UserName, alias.Password);
        host.summary(verb + QStringLiteral(" database: ") + quoted(alias.DbPath) + QLatin1Char(' ') + direction
                     + QLatin1Char(' ') + quoted(file) + QStringLiteral(" started..."));
        // The callback runs inside the same try block, so an error while starting the job is
        // reported exactly like one that arrives while its output is read.
        start(service);
        // The loop ends on an empty optional, not on an empty string: a blank line from the server
        // is passed on to the log. Reading to the end is also what makes this call wait for the
        // job.
        while (std::optional<QString> line = service.nextLine())
            host.serviceLog(*line);
    } catch (const fb::FbError &e) {
        host.serviceLog(QStringLiteral("-- ") + verb + QStringLiteral(" error: ") + e.message());
        host.summary(QStringLiteral("-- ") + verb + QStringLiteral(" error: ") + e.message());
        failed = true;
    }
    // Reached on success and on error alike, and before the closing messages, so the service is
    // released by the time the host hears that the run is over.
    quietDetach(service);
    host.summary(failed ? QStringLiteral("-- ") + verb + QStringLiteral(" database: ") + quoted(alias.DbPath)
                              + QStringLiteral(" finished Abnormally!!!")
                        : verb + QStringLiteral(" database: ") + quoted(alias.DbPath)
                              + QStringLiteral(" finished Successfully."));
    host.summary(QString());
    host.serviceStatus(status + QStringLiteral(" finished."));
    return !failed;
}

} // namespace

// Extra information only: it returns nothing and a failure does not stop the caller. Backup passes
// false for `reportErrors` because its own attach, with the same server and login, follows at once
// and reports the problem there. Validate passes true and gets the error in the log.
void ServiceRunner::serverInformation(const QString &server, const config::TDbInfoRec &alias, bool reportErrors)
{
    fb::Service &props = m_data.IBServerProperties;
    try {
        props.attach(server, alias.UserName, alias.Password);
        const fb::ServerVersion version = props.serverVersion();
        m_host.serviceLog(QStringLiteral("   Server version: ") + version.version);
        m_host.serviceLog(QStringLiteral("   Server implementation: ") + version.implementation);
    } catch (const fb::FbError &e) {
        if (reportErrors)
            m_host.serviceLog(e.message());
    }
    quietDetach(props);
}

// Uses a connection of its own, so the master and target connections in m_data stay as they are.
// False means that the attempt raised a database error for whatever reason, a refused login
// included; it does not prove that the file is absent.
bool ServiceRunner::databaseExists(const config::TDbInfoRec &alias)
{
    fb::Database probe;
    probe.setDatabaseName(alias.DbPath);
    probe.setParams({alias.UserName, alias.Password, QString()});
    try {
        probe.connect();
        probe.disconnect();
        return true;
    } catch (const fb::FbError &) {
        return false;
    }
}

// The status text is built once and handed on, because the shared runner appends " finished." to
// the same text at the end. The service gets the bare file part of the path, as the server part
// has already been used for the attach.
bool ServiceRunner::Backup(const config::TDbInfoRec &alias, const ServiceOptions &options)
{
    const config::DatabasePathParts parts = config::splitDatabasePath(alias.DbPath);
    const QString file = alias.BackupFile;
    const QString status = QStringLiteral("Backup to file: ") + file + QStringLiteral(" (DB: ") + alias.DbPath
                           + QLatin1Char(')');
    m_host.serviceStatus(status);
    serverInformation(parts.server, alias, false);

    return runBackupService(m_host, m_data.BackupService, parts.server, alias, file, QStringLiteral("Backup"),
                            QStringLiteral("to"), status, [&](fb::Service &service) {
                                service.startBackup(parts.file, file, options.backup, options.verbose);
                            });
}

// The compare log is cleared before the question, so it is empty even if the user declines.
// Declining returns false, the same value as a failed restore, but leaves status and summary
// untouched.
bool ServiceRunner::Restore(const config::TDbInfoRec &alias, const ServiceOptions &options, bool askFirst)
{
    m_host.clearCompareLog();
    const config::DatabasePathParts parts = config::splitDatabasePath(alias.DbPath);
    const QString file = alias.RestoreFile;
    // The order of the conditions matters: the probe connects to the server, so it runs only when
    // a question is wanted and the options allow replacing. The user is asked last, and only if
    // the probe succeeded.
    if (askFirst && options.restore.testFlag(fb::RestoreOption::Replace) && databaseExists(alias)
        && !m_host.ask(QStringLiteral("Replace the existing database ") + quoted(alias.DbPath)
                       + QStringLiteral(" with the restore of ") + quoted(file) + QStringLiteral("?")))
        return false;
    const QString status = QStringLiteral("Restore from file: ") + file + QStringLiteral(" (DB: ") + alias.DbPath
                           + QLatin1Char(')');
    m_host.serviceStatus(status);

    return runBackupService(m_host, m_data.RestoreService, parts.server, alias, file, QStringLiteral("Restore"),
                            QStringLiteral("from"), status, [&](fb::Service &service) {
                                // The backup file is the source here and the database the
                                // destination, the reverse of the argument order in startBackup.
                                service.startRestore(file, parts.file, options.restore, options.verbose);
                            });
}

// Works in two stages. The first opens the database normally to log its settings, and an error
// there is only logged; the second runs the validation service and alone decides the result.
bool ServiceRunner::Validate(const config::TDbInfoRec &alias, const ServiceOptions &options)
{
    const config::DatabasePathParts parts = config::splitDatabasePath(alias.DbPath);
    const QString status = QStringLiteral("Validate database: ") + alias.DbPath;
    m_host.serviceStatus(status);

    serverInformation(parts.server, alias, true);
    try {
        fb::Database &db = m_data.TDb;
        // This is the shared target connection. Whatever it was attached to is dropped, and
        // afterwards it is left closed and pointing at this alias, so later work on the target has
        // to connect again.
        db.disconnect();
        db.setDatabaseName(alias.DbPath);
        db.setParams({alias.UserName, alias.Password, QString()});
        db.connect();
        const fb::DatabaseInfo info = db.info();
        m_host.serviceLog(alias.DbPath + QStringLiteral(": ")
                          + (info.forcedWrites ? QStringLiteral("ForcedWites: On.") : QStringLiteral("ForcedWites: Off."))
                          + QStringLiteral(" ODS: ") + QString::number(info.odsMajor) + QLatin1Char('.')
                          + QString::number(info.odsMinor) + QLatin1Char('.') + QStringLiteral(" Sweep Interval: ")
                          + QString::number(info.sweepInterval) + QLatin1Char('.'));
        // Closed before the service starts, since validation needs the database without other
        // attachments.
        db.disconnect();
    } catch (const fb::FbError &e) {
        m_host.serviceLog(e.message());
        // The error may have come from info() with the connection already open, so it is closed
        // here too; a second error adds nothing and is ignored.
        try {
            m_data.TDb.disconnect();
        } catch (const fb::FbError &) {
        }
    }

    fb::Service &service = m_data.IBValidationService;
    bool failed = false;
    try {
        service.attach(parts.server, alias.UserName, alias.Password);
        const QString started = QStringLiteral("Validate database: ") + quoted(alias.DbPath)
                                + QStringLiteral(" started...");
        m_host.summary(started);
        m_host.serviceLog(started);
        service.startValidation(parts.file, options.validate);
        // Blank lines are dropped here, unlike in a backup or restore. What the lines say is not
        // examined: success means that the service ran to its end, not that it had nothing to
        // report.
        while (std::optional<QString> line = service.nextLine())
            if (!line->trimmed().isEmpty())
                m_host.serviceLog(QStringLiteral(" --- ") + *line);
    } catch (const fb::FbError &e) {
        m_host.serviceLog(QStringLiteral("-- Validation error: ") + e.message());
        m_host.summary(QStringLiteral("-- Validation error: ") + e.message());
        failed = true;
    }
    quietDetach(service);
    if (failed) {
        const QString line = QStringLiteral("-- Validate database: ") + quoted(alias.DbPath)
                             + QStringLiteral(" finished Abnormally!!!");
        m_host.summary(line);
        m_host.serviceLog(line);
    } else {
        m_host.summary(QStringLiteral("Validate finished Successfully."));
        m_host.serviceLog(QStringLiteral("Validate database: ") + quoted(alias.DbPath)
                          + QStringLiteral(" finished Successfully."));
    }
    m_host.summary(QString());
    m_host.serviceLog(QString());
    m_host.serviceStatus(status + QStringLiteral(" finished."));
    return !failed;
}

// With `backup` off, each item counts as backed up, so a restore-only batch uses the file the
// alias already names. With both flags off the items are merely stepped through.
void ServiceRunner::BatchBackupRestore(const std::vector<ServiceItem> &items, bool backup, bool restore,
                                       const ServiceOptions &options)
{
    m_host.summary(QStringLiteral("## Batch Backup/Restore started."));
    for (const ServiceItem &item : items) {
        m_host.batchSelect(item.index);
        const bool backedUp = !backup || Backup(item.alias, options);
        if (restore) {
            if (backedUp) {
                // No question is asked inside a batch, so the existence probe is skipped as well.
                // The result is not used: a failed restore has reported itself and the next item
                // follows.
                Restore(item.alias, options, false);
            } else {
                const QString line = QStringLiteral("-- Restore database: ") + quoted(item.alias.DbPath)
                                     + QStringLiteral(" skipped: its backup failed.");
                m_host.serviceLog(line);
                m_host.summary(line);
                m_host.summary(QString());
            }
        }
        // Called whatever the outcome, so a cleared mark means that the item was handled, not that
        // it succeeded.
        m_host.batchItemDone(item.index);
    }
    m_host.summary(QStringLiteral("## Batch Backup/Restore finished."));
}

// Validate reports its own failures, so its result is not needed here and one bad database does
// not end the batch.
void ServiceRunner::BatchValidate(const std::vector<ServiceItem> &items, const ServiceOptions &options)
{
    m_host.summary(QStringLiteral("## Batch Validate started."));
    for (const ServiceItem &item : items) {
        m_host.batchSelect(item.index);
        Validate(item.alias, options);
        m_host.batchItemDone(item.index);
    }
    m_host.summary(QStringLiteral("## Batch Validate finished."));
}

} // namespace skem::services
