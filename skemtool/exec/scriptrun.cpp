/*
 * Runs a list of update statements against the target database and tells a WorkHost how each went.
 * RunUpdateScript() opens the connection at a Connect statement, executes what follows in one
 * transaction up to a Commit, and rolls back and starts anew after an error. Alongside it
 * remembers tables with a failed column add, whose POSITION statements it then skips, and
 * procedures left empty by a commit, which putBackEmptied() restores before the disconnect. The
 * password functions work apart from the run, on lines of text.
 */
#include "scriptrun.h"

#include "datamod.h"
#include "fb_error.h"
#include "objs.h"
#include "sqlexec.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace skem::exec {

using script::TStatement;

namespace {

constexpr int ImageRunning = 22;
constexpr int ImageError = 23;

// For log and message texts: a quote inside the name is not doubled, so the result is no SQL
// identifier.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The statement as the server takes it: no terminator after the last token.
// A text that ends in a "--" comment keeps a line break after it, or the
// server takes a ";" that ends the comment for the statement's end.
QString executableText(const TStatement &s)
{
    QString text = s.text().trimmed();
    // One loop takes both terminators in whatever order they stand, so "END;^" becomes "END".
    while (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char('^')))
        text.chop(1);
    return model::EndSource(text.trimmed());
}

// Called after an error, so it must not throw itself. The two steps are caught apart: a rollback
// that fails does not keep the new transaction from being started, which the next statement needs.
void restartTransaction(extract::TDataMod &data)
{
    try {
        if (data.TTransaction.isActive())
            data.TTransaction.rollback();
    } catch (const fb::FbError &) {
    }
    try {
        if (data.TDb.isConnected())
            data.TTransaction.start();
    } catch (const fb::FbError &) {
    }
}

// A procedure the run emptied and could not fill again gets its own header and
// body back, so that an update never leaves a working procedure empty.
void putBackEmptied(const QList<QPair<QString, const TStatement *>> &emptied, extract::TDataMod &data,
                    WorkHost &host)
{
    if (emptied.isEmpty() || !data.TDb.isConnected())
        return;
    // Drops what the run left uncommitted. A procedure emptied only in that part gets its body
    // back by the rollback and is not in `emptied`.
    restartTransaction(data);
    for (const auto &[name, statement] : emptied) {
        // The undo text is a procedure body, whose ":name" must not be taken for a parameter.
        data.TrSQL.setParamCheck(false);
        try {
            data.TrSQL.prepare(statement->UndoText);
            data.TrSQL.execute();
            data.TrSQL.close();
            // Each procedure is committed by itself, so a later one that fails does not undo those
            // already put back.
            data.TTransaction.commit();
            data.TTransaction.start();
            host.summary(QStringLiteral("Procedure ") + quoted(name)
                         + QStringLiteral(" could not get the master's body: its own header and body were put back"));
        } catch (const fb::FbError &e) {
            data.TrSQL.close();
            host.error(QStringLiteral("Procedure ") + quoted(name) + QStringLiteral(" is left with an empty body: ")
                       + e.message());
            restartTransaction(data);
        }
        data.TrSQL.setParamCheck(true);
    }
}

} // namespace

QString withoutConnectPassword(const QString &line)
{
    static const QRegularExpression connect(QStringLiteral("^\\s*CONNECT\\s"), QRegularExpression::CaseInsensitiveOption);
    // The closing quote is optional, so an unfinished password goes too. "CONNECT 'db' USER 'u'
    // PASSWORD 'p''q';" becomes "CONNECT 'db' USER 'u';".
    static const QRegularExpression password(QStringLiteral("\\s+PASSWORD\\s+'(?:[^']|'')*'?"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!connect.match(line).hasMatch())
        return line;
    QString out = line;
    out.remove(password);
    return out;
}

QStringList withoutConnectPasswords(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out << withoutConnectPassword(line);
    return out;
}

// Does not commit: the change waits for the next Commit statement. On an error the host has been
// told and the transaction restarted by the time false is returned, so the caller only marks the
// run as failed.
bool UpdateDescription(TStatement &statement, extract::TDataMod &data, WorkHost &host)
{
    // The server's system tables are read-only: the statement's COMMENT ON does the update.
    data.TrSQL.setParamCheck(true);
    bool ok = true;
    try {
        data.TrSQL.prepare(executableText(statement));
        data.TrSQL.execute();
    } catch (const fb::FbError &e) {
        host.error(e.message());
        host.logRaw(QStringLiteral("!!! Error: ") + e.message());
        restartTransaction(data);
        ok = false;
    }
    data.TrSQL.close();
    return ok;
}

bool RunUpdateScript(script::TSQLExec &statements, extract::TDataMod &data, const model::TObjs &target,
                     WorkHost &host, const RunOptions &options)
{
    host.logRaw(QStringLiteral("Update target database..."));
    const int count = statements.count();
    host.gauge(0, count - 1);
    bool failed = false;
    // The last statement, procedure or trigger met, skipped ones included. A failed commit names
    // no statement, so its error is put on this one.
    TStatement *lastSeen = nullptr;

    // Tables that did not get every column this run adds: their column
    // positions would name a column that is not there.
    QSet<QString> incompleteTables;
    // Names of added columns have the form "T(COL)"; the part before the parenthesis, "T", is the
    // table.
    auto tableOf = [](const TStatement &statement) { return statement.ObjectName.section(QLatin1Char('('), 0, 0); };
    auto isColumnAdd = [](const TStatement &statement) {
        return statement.Action == script::ActCreate && statement.ObjectKind == 0
               && statement.ObjectName.endsWith(QLatin1Char(')'));
    };
    auto isPosition = [](const TStatement &statement) {
        return statement.ObjectKind == model::ObjField && statement.Action == script::ActAlter
               && statement.text().contains(QLatin1String(" POSITION "));
    };

    // `owner` may be null, when a commit fails before a statement was met. The transaction is
    // restarted here so that the run can go on when breakOnError is off.
    auto reportError = [&](const QString &text, TStatement *owner) {
        if (owner && isColumnAdd(*owner))
            incompleteTables.insert(tableOf(*owner));
        if (options.breakOnError)
            host.error(text);
        else
            host.summary(QStringLiteral("!!! Error: ") + text);
        host.log(QStringLiteral("!!! Error: ") + text);
        if (owner) {
            owner->ErrorText = text;
            host.statementImage(owner, ImageError);
        }
        restartTransaction(data);
        failed = true;
    };

    // Working procedures that the run has emptied and not yet given a real body
    // again, with the statement that puts each back; changes count once committed.
    QList<QPair<QString, const TStatement *>> emptied;
    QList<QPair<QString, const TStatement *>> uncommitted;
    // Applies the changes in the order they ran, after their commit. A statement with an undo
    // enters the name once; one without it, the real body, takes the name out. Emptied and filled
    // within the same commit, a procedure leaves no entry.
    auto settle = [&] {
        for (const auto &[name, undo] : uncommitted) {
            auto it = std::find_if(emptied.begin(), emptied.end(), [&](const auto &e) { return e.first == name; });
            if (undo && it == emptied.end())
                emptied.append({name, undo});
            else if (!undo && it != emptied.end())
                emptied.erase(it);
        }
        uncommitted.clear();
    };

    for (int i = 0; i < count; ++i) {
        // Checked at the top of the next round, so the statement that failed is finished and
        // closed first.
        if (failed && options.breakOnError)
            break;
        if (host.terminated()) {
            failed = true;
            break;
        }
        TStatement &s = *statements.at(i);
        switch (s.StmtKind) {
        case script::StmtConnect: {
            const script::ConnectParts parts = script::TSQLExec::ParseConnect(s.text());
            // The log gets only the database name of a CONNECT line, not its text, which may hold
            // a password.
            if (s.Disabled) {
                host.log(QStringLiteral("// Connect: ") + quoted(parts.database));
                break;
            }
            try {
                // The old connection is closed before name and parameters change; the transaction
                // is started at once because the statements that follow expect it active.
                data.TDb.disconnect();
                data.TDb.setDatabaseName(parts.database);
                fb::ConnectParams params;
                params.userName = parts.userName;
                params.password = parts.password.isEmpty() ? target.Password : parts.password;
                params.lcCtype = target.CharacterSet;
                data.TDb.setParams(params);
                data.TDb.connect();
                data.TTransaction.start();
                host.log(QStringLiteral("Connect: ") + quoted(parts.database));
            } catch (const fb::FbError &e) {
                host.error(e.message());
                failed = true;
            }
            break;
        }
        case script::StmtStatement:
        case script::StmtProcedure:
        case script::StmtTrigger: {
            const QString caption = script::TSQLExec::Caption(s);
            if (isPosition(s) && incompleteTables.contains(tableOf(s))) {
                host.log(QStringLiteral("< Skip SQL >: ") + caption + QStringLiteral(" (a column of ") + tableOf(s)
                         + QStringLiteral(" was not added)"));
            } else if (s.Disabled) {
                if (options.fullLog) {
                    host.log(QStringLiteral("< Skip SQL >:"));
                    for (const QString &line : s.Lines)
                        host.log(QStringLiteral("// ") + line);
                } else {
                    host.log(QStringLiteral("< Skip SQL >: ") + caption);
                }
            } else {
                host.log(options.fullLog ? QStringLiteral("< Exec SQL >:\n") + s.text().trimmed()
                                         : QStringLiteral("< Exec SQL >: ") + caption);
                data.TrSQL.setParamCheck(false);
                host.statementImage(&s, ImageRunning);
                try {
                    data.TrSQL.prepare(executableText(s));
                    data.TrSQL.execute();
                    s.ErrorText.clear();
                    host.statementImage(&s, s.Disabled ? 17 : 16);
                    // Only noted here, as it counts after a commit. The pointer leads into
                    // `statements`, which must stay unchanged until putBackEmptied() has read the
                    // undo texts.
                    if (s.StmtKind == script::StmtProcedure && !s.ObjectName.isEmpty())
                        uncommitted.append({s.ObjectName, s.UndoText.isEmpty() ? nullptr : &s});
                } catch (const fb::FbError &e) {
                    reportError(e.message(), &s);
                }
                data.TrSQL.close();
                data.TrSQL.setParamCheck(true);
            }
            lastSeen = &s;
            break;
        }
        case script::StmtCommit:
            try {
                data.TTransaction.commit();
                data.TTransaction.start();
                settle();
                if (options.fullLog)
                    host.log(QStringLiteral("Commit;"));
            } catch (const fb::FbError &e) {
                // Nothing of this transaction reached the database, so its procedure changes are
                // forgotten and not settled.
                uncommitted.clear();
                reportError(e.message(), lastSeen);
            }
            break;
        case script::StmtDescription:
            if (s.Disabled) {
                host.log(QStringLiteral("<Skip update description>"));
                break;
            }
            host.log(options.fullLog ? QStringLiteral("< Update Description >:\n") + s.text().trimmed()
                                     : QStringLiteral("<Update Description>"));
            if (!UpdateDescription(s, data, host))
                failed = true;
            break;
        default:
            // Set, comment and character-set lines take effect through the connection.
            break;
        }
        host.gauge(i, count - 1);
    }
    // Reached after the last statement, a break and a terminate alike, and needs the connection
    // still open.
    putBackEmptied(emptied, data, host);
    data.TDb.disconnect();
    host.log(QStringLiteral("<Script finished!>"));
    return !failed;
}

} // namespace skem::exec
