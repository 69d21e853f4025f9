#pragma once
// What long work (compare, statement runs, data moves, services) tells the
// window and asks of it.
//
// The work runs off the window's thread; a host forwards each call to the
// window in call order (the window's implementation) or records it (tests).
// Compare log lines go through model::LogProc like every other layer's, so
// their order is the order of the calls. error() is a message box the work
// waits for; ask() is a Yes/No question, true for Yes.

#include <QtCore/QString>

namespace skem::script {
struct TStatement;
}

namespace skem::exec {

class WorkHost
{
public:
    virtual ~WorkHost() = default;

    // A compare log line with the date and time prefix (through model::LogProc).
    virtual void log(const QString &message);
    // A compare log line added as it stands.
    virtual void logRaw(const QString &message) = 0;
    // A summary log line ("dd/mm/yyyy hh:mm:ss message").
    virtual void summary(const QString &message) = 0;
    virtual void error(const QString &message) = 0;
    virtual bool ask(const QString &question) = 0;
    virtual void gauge(int position, int maximum) {}
    // A statement's node image changed (22 running, 23 failed).
    virtual void statementImage(script::TStatement *statement, int image) {}
    // The Backup/Restore tab's output pane and status bar.
    virtual void serviceLog(const QString &line) {}
    virtual void serviceStatus(const QString &text) {}
    // True once "Terminate" was pressed; also sets model::FTerminated.
    virtual bool terminated() const;
};

} // namespace skem::exec
