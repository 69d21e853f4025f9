#pragma once
// Running the update statement list against the target, statement by statement.
//
// Connect statements open the target with the user and password they name, or
// the target set's password when they name none; a password typed into a
// CONNECT line is used for that run only: withoutConnectPasswords() takes it
// out of every text that is saved, shown or logged. Statements run with
// parameter checking off so that ":name" in procedure and trigger bodies stays
// as written. A failed statement or commit rolls the transaction back, keeps
// its error text on the statement, and makes the whole run false.

#include "workhost.h"

#include <QtCore/QStringList>

namespace skem::model {
class TObjs;
}
namespace skem::script {
class TSQLExec;
struct TStatement;
}
namespace skem::extract {
class TDataMod;
}

namespace skem::exec {

struct RunOptions
{
    bool breakOnError = false;
    bool fullLog = true;
};

// `target` gives the password and character set of a Connect without them.
// Leaves TDb disconnected. True when no statement failed and no terminate came.
bool RunUpdateScript(script::TSQLExec &statements, extract::TDataMod &data, const model::TObjs &target,
                     WorkHost &host, const RunOptions &options);

// Runs one Description statement; false (after the message box) on an error.
bool UpdateDescription(script::TStatement &statement, extract::TDataMod &data, WorkHost &host);

// The line without a PASSWORD '...' clause when it is a CONNECT line.
QString withoutConnectPassword(const QString &line);
QStringList withoutConnectPasswords(const QStringList &lines);

} // namespace skem::exec
