#pragma once
// What the user is told when the database refuses: the program's own sentence,
// never the engine's text, which goes to the log. A lock or update conflict
// (another till wrote the same rows first) and a lost connection have their own
// sentence, since trying again is what the user can do about them.

#include <QString>
#include <exception>

class QSqlError;

namespace qv {

enum class EngineFault { Conflict, LostConnection, Other };

EngineFault engineFault(const QString &engineText);

inline const QString ConflictMessage = QStringLiteral("Otra terminal está modificando este registro; intente de nuevo.");
inline const QString LostConnectionMessage =
    QStringLiteral("Se perdió la conexión con la base de datos; revise la red e intente de nuevo.");
inline const QString EngineFailureMessage =
    QStringLiteral("La base de datos no pudo completar la operación; intente de nuevo.");

// The text a failed statement or commit leaves to its caller, taken at the
// data layer's edge: a conflict or a lost connection becomes its sentence above
// (the engine's text logged), since every window shows that text as it stands;
// anything else is kept as the driver gave it. engineFault still knows a
// sentence given here for what it is, so a save that tries a conflict again
// keeps doing so.
QString boundaryText(const QString &engineText, const QString &where = {});
// The same for what the driver reports.
QString driverText(const QSqlError &error);
// The same without the log, for a caller that logs the text itself.
QString userText(const QString &engineText);

// Logs the engine's text (with `where`, the operation) and returns the sentence for the user.
QString engineMessage(const QString &engineText, const QString &where = {});
QString engineMessage(const std::exception &error, const QString &where = {});
// What a window shows of a failure's text that is either the program's own
// sentence or what the engine said: the former as it stands, the latter (a
// conflict, a lost connection or any other text of the driver or the engine,
// which speak English where the program speaks Spanish) as the program's
// sentence, the engine's text logged with `where`.
QString shownText(const QString &text, const QString &where);
// Whether `text` is the driver's or the engine's rather than the program's.
bool isEngineText(const QString &text);
// The same where the window has its own words for any other failure: `otherwise`.
QString engineMessage(const QString &engineText, const QString &where, const QString &otherwise);

} // namespace qv
