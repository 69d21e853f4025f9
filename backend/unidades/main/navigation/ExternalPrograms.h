#pragma once
// The two programs that start beside the main program: the app server and the
// remote-support program. Their paths are installation settings (group
// "programas" of the installation file); a relative path is taken beside the
// executable. They start detached, with an argument list and no shell.
#include <QString>

namespace qv::mainwin {

struct ExternalPrograms
{
    QString appServer = QStringLiteral("tumbrak"); // "servidorapp"
    QString remoteSupport;                         // "soporteremoto"; blank: none installed
    static ExternalPrograms load();
    bool save() const;
};

// The setting as a path: absolute as it is, relative beside the executable.
QString programPath(const QString &setting);
// Starts the program in its own folder; false when nothing started.
bool startProgram(const QString &setting);

inline constexpr char ProgramNotStarted[] = "No se pudo ejecutar la aplicación";

} // namespace qv::mainwin
