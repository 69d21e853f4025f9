#pragma once
// Running a typed SQL script, as the SQL console does: the text is split into
// statements (quotes, comments and SET TERM respected), run one after another in
// one transaction and committed; an error rolls back whatever the run had not
// committed itself with a COMMIT of its own.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qv {

// Statements of a script in order; SET TERM lines change the terminator and are
// not statements themselves.
QStringList splitSqlScript(const QString &text);

// What the audit keeps of a statement: its kind and the objects it names ("INSERT INTO T",
// "CREATE USER ANA", "SELECT FROM A JOIN B"), never its values; a quoted literal that stands
// where a name would is shown as '***'.
QString statementSummary(const QString &statement);
// One summary per statement of the script, one to a line.
QString scriptAuditSummary(const QString &script);
// The text with every quoted text, in single or double quotes, replaced by '***' or "***": server
// messages repeat the values of the statement that failed.
QString maskQuotedLiterals(const QString &text);

struct ScriptRunResult {
    bool ok = true;
    int statementsRun = 0;
    QString error;
};


// Runs the script on `db` as described above. Holds no lock itself: the caller
// runs it inside the data module's script lock.
ScriptRunResult runSqlScript(QSqlDatabase &db, const QString &text);

} // namespace qv
