#include "core/db/EngineError.h"

#include "core/modules/dm_data.h"

namespace qv {

EngineFault engineFault(const QString &engineText)
{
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

QString engineMessage(const QString &engineText, const QString &where)
{
    TdmData::Bitacora((where.isEmpty() ? QString() : where + QStringLiteral(": ")) + engineText);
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
