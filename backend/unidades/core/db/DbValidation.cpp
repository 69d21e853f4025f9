/*
 * Keeps a mark file beside the database while it is in use and has gfix examine the database when
 * asked. The mark's mere existence carries the state from one run to the next, so
 * leftOpenByUncleanStop must be asked before markDatabaseOpen writes the new run's mark.
 * validateDatabaseFile fills a FileValidation, and its message() turns the flags and the report
 * into the user's text.
 */
#include "core/db/DbValidation.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

QString openMarkFile(const QString &database)
{
    return database + QStringLiteral(".enuso");
}

void markDatabaseOpen(const QString &database)
{
    QFile mark(openMarkFile(database));
    // Truncating leaves just this process id when an older mark is still there;
    // leftOpenByUncleanStop looks at the file's existence, not at the number.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        mark.write(QByteArray::number(QCoreApplication::applicationPid()));
}

void markDatabaseClosed(const QString &database)
{
    QFile::remove(openMarkFile(database));
}

bool leftOpenByUncleanStop(const QString &database)
{
    return QFile::exists(openMarkFile(database));
}

FileValidation validateDatabaseFile(const QString &database, const QString &user)
{
    FileValidation v;
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    if (gfix.isEmpty()) {
        v.report = QStringLiteral("No se encontró el programa gfix del motor de base de datos.");
        return v;
    }
    QProcess p;
    // Error output joins the report too, so anything gfix prints on either channel keeps v.clean
    // false.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gfix, {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"), QStringLiteral("-user"),
                   user.trimmed().isEmpty() ? QStringLiteral("SYSDBA") : user.trimmed(), database});
    // A large file takes its time; the program waits, as it cannot work on a damaged one anyway.
    if (!p.waitForStarted() || !p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        p.waitForFinished();
        v.report = p.errorString();
        return v;
    }
    v.report = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit) {
        if (v.report.isEmpty())
            v.report = p.errorString();
        return v;
    }
    // gfix says nothing and ends with 0 when the file has no error; a summary of errors otherwise.
    v.ran = p.exitCode() == 0 || v.report.contains(QLatin1String("validation errors"), Qt::CaseInsensitive);
    // Exit 0 without text gives ran and clean; exit 0 with text gives ran alone. A failing exit
    // code with the summary of validation errors still counts as run, while one with a login
    // error, say, leaves both flags false.
    v.clean = p.exitCode() == 0 && v.report.isEmpty();
    return v;
}

QString FileValidation::message() const
{
    // Tested before clean, which is also false when the validation never finished.
    if (!ran)
        return QStringLiteral("El programa no se cerró correctamente la última vez y no se pudo revisar la base de "
                              "datos:\n") +
               report;
    if (clean)
        return QStringLiteral("El programa no se cerró correctamente la última vez. Se revisó la base de datos y "
                              "no se encontraron errores.");
    return QStringLiteral("El programa no se cerró correctamente la última vez. Se revisó la base de datos y se "
                          "encontraron errores:\n") +
           report +
           QStringLiteral("\n\nHaga un respaldo de la base de datos y pida soporte antes de seguir trabajando.");
}

} // namespace qv
