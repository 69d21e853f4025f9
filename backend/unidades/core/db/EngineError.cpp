/*
 * Sorts database error text into conflict, lost connection or other by searching it for known
 * phrases, and picks the sentence the user gets. Text normally passes boundaryText or driverText
 * at the data layer and may later reach engineMessage or shownText nearer the window. The
 * program's own sentences are recognised along that path, so a text can go through several of
 * these functions without changing its fault or being logged twice.
 */
#include "core/db/EngineError.h"

#include "core/modules/dm_data.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qv {

EngineFault engineFault(const QString &engineText)
{
    // The program's sentences are in Spanish and hold none of the phrases below, so they need an
    // exact comparison to keep their fault after boundaryText has replaced the engine's text.
    if (engineText == ConflictMessage)
        return EngineFault::Conflict;
    if (engineText == LostConnectionMessage)
        return EngineFault::LostConnection;
    const QString e = engineText.toLower();
    // Conflicts are tried first: a text that also holds a lost connection phrase counts as a
    // conflict.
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
// Leaves out the two fixed sentences, since boundaryText logs the engine's text when it puts one
// of them in its place.
void logEngine(const QString &engineText, const QString &where)
{
    if (engineText != ConflictMessage && engineText != LostConnectionMessage)
        TdmData::Bitacora((where.isEmpty() ? QString() : where + QStringLiteral(": ")) + engineText);
}
} // namespace

namespace {
// The program's sentence for an engine fault it knows, else empty.
QString knownFault(const QString &engineText)
{
    switch (engineFault(engineText)) {
    case EngineFault::Conflict:
        return ConflictMessage;
    case EngineFault::LostConnection:
        return LostConnectionMessage;
    case EngineFault::Other:
        break;
    }
    return QString();
}
} // namespace

QString userText(const QString &engineText)
{
    const QString known = knownFault(engineText);
    return known.isEmpty() ? engineText : known;
}

// A deadlock text is logged and comes back as ConflictMessage; ConflictMessage itself maps to the
// same text and is not logged. Text of no known fault returns unchanged and unlogged, which leaves
// its logging to a later engineMessage or shownText.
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

// Logs before the sentence is chosen, because `otherwise` tells nothing of the engine's text and
// the log is where it remains.
QString engineMessage(const QString &engineText, const QString &where, const QString &otherwise)
{
    logEngine(engineText, where);
    const QString known = knownFault(engineText);
    return known.isEmpty() ? otherwise : known;
}

QString engineMessage(const QString &engineText, const QString &where)
{
    return engineMessage(engineText, where, EngineFailureMessage);
}

bool isEngineText(const QString &text)
{
    if (engineFault(text) != EngineFault::Other)
        return true;
    // The SQL driver's phrases and the engines' own, which neither the program's
    // sentences nor the stamping, mail or file errors it passes on use.
    static const char *const marks[] = {
        "unable to execute",
        "unable to fetch",
        "unable to prepare",
        "unable to commit",
        "unable to begin",
        "unable to open database",
        "unable to create",
        "sql error",
        "dynamic sql",
        "violation of",
        "validation error",
        "string right truncation",
        "arithmetic exception",
        "conversion error",
        "numeric overflow",
        "attempt to store",
        "unsuccessful metadata update",
        "i/o error during",
        "no such table",
        "no such column",
        "constraint failed",
        "database is locked",
        "sqlite",
        "token unknown",
        "column unknown",
        "table unknown",
        "isc_",
    };
    // The marks are compared with lowercased text, so a new mark must be written in lower case. It
    // must also not occur in any sentence of the program, or shownText would replace that sentence
    // with the general failure message.
    const QString lower = text.toLower();
    for (const char *mark : marks)
        if (lower.contains(QLatin1String(mark)))
            return true;
    // A database exception raised by a trigger: "exception 3" and its name.
    static const QRegularExpression raised(QStringLiteral("\\bexception \\d+"));
    return raised.match(lower).hasMatch();
}

// ConflictMessage and LostConnectionMessage count as engine text here, yet come out as they went
// in, because engineMessage maps each to itself.
QString shownText(const QString &text, const QString &where)
{
    return isEngineText(text) ? engineMessage(text, where) : text;
}

QString engineMessage(const std::exception &error, const QString &where)
{
    return engineMessage(QString::fromUtf8(error.what()), where);
}

} // namespace qv
