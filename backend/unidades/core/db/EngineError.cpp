#include "core/db/EngineError.h"

#include "core/modules/dm_data.h"

#include <QSqlError>

namespace qv {

EngineFault engineFault(const QString &engineText)
{
    if (engineText == ConflictMessage)
        return EngineFault::Conflict;
    if (engineText == LostConnectionMessage)
        return EngineFault::LostConnection;
    const QString e = engineText.toLower();
    for (const char *conflict : {"update conflict", "deadlock", "lock conflict", "lock time-out"})
        if (e.contains(QLatin1String(conflict)))
            return EngineFault::Conflict;
    for (const char *lost : {"connection lost", "connection shutdown", "error writing data to the connection",
                             "error reading data from the connection", "unable to complete network request",
                             "connection rejected", "database is shutdown"})
        if (e.contains(QLatin1String(lost)))
            return EngineFault::LostConnection;
    return EngineFault::Other;
}

namespace {
void logEngine(const QString &engineText, const QString &where)
{
    if (engineText != ConflictMessage && engineText != LostConnectionMessage)
        TdmData::Bitacora((where.isEmpty() ? QString() : where + QStringLiteral(": ")) + engineText);
}
} // namespace

QString userText(const QString &engineText)
{
    switch (engineFault(engineText)) {
    case EngineFault::Conflict:
        return ConflictMessage;
    case EngineFault::LostConnection:
        return LostConnectionMessage;
    case EngineFault::Other:
        break;
    }
    return engineText;
}

QString boundaryText(const QString &engineText, const QString &where)
{
    const QString said = userText(engineText);
    if (said != engineText)
        logEngine(engineText, where);
    return said;
}

QString driverText(const QSqlError &error)
{
    return boundaryText(error.text(), QStringLiteral("base de datos"));
}

QString engineMessage(const QString &engineText, const QString &where)
{
    logEngine(engineText, where);
    switch (engineFault(engineText)) {
    case EngineFault::Conflict:
        return ConflictMessage;
    case EngineFault::LostConnection:
        return LostConnectionMessage;
    case EngineFault::Other:
        break;
    }
    return EngineFailureMessage;
}

QString engineMessage(const std::exception &error, const QString &where)
{
    return engineMessage(QString::fromUtf8(error.what()), where);
}

} // namespace qv
