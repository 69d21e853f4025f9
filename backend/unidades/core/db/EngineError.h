#pragma once
// What the user is told when the database refuses: the program's own sentence,
// never the engine's text, which goes to the log. A lock or update conflict
// (another till wrote the same rows first) and a lost connection have their own
// sentence, since trying again is what the user can do about them.

#include <QString>
#include <exception>

namespace qv {

enum class EngineFault { Conflict, LostConnection, Other };

EngineFault engineFault(const QString &engineText);

inline const QString ConflictMessage = QStringLiteral("Otra terminal está modificando este registro; intente de nuevo.");
inline const QString LostConnectionMessage =
    QStringLiteral("Se perdió la conexión con la base de datos; revise la red e intente de nuevo.");
inline const QString EngineFailureMessage =
    QStringLiteral("La base de datos no pudo completar la operación; intente de nuevo.");

// Logs the engine's text (with `where`, the operation) and returns the sentence for the user.
QString engineMessage(const QString &engineText, const QString &where = {});
QString engineMessage(const std::exception &error, const QString &where = {});

} // namespace qv
