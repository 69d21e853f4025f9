#include "scriptrun.h"

#include "datamod.h"
#include "fb_error.h"
#include "objs.h"
#include "sqlexec.h"

#include <QtCore/QRegularExpression>

namespace skem::exec {

using script::TStatement;

namespace {

constexpr int ImageRunning = 22;
constexpr int ImageError = 23;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The statement as the server takes it: no terminator after the last token.
QString executableText(const TStatement &s)
{
    QString text = s.text().trimmed();
    while (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char('^')))
        text.chop(1);
    return text.trimmed();
}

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

} // namespace

QString withoutConnectPassword(const QString &line)
{
    static const QRegularExpression connect(QStringLiteral("^\\s*CONNECT\\s"), QRegularExpression::CaseInsensitiveOption);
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
    TStatement *lastSeen = nullptr;

    auto reportError = [&](const QString &text, TStatement *owner) {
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

    for (int i = 0; i < count; ++i) {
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
            if (s.Disabled) {
                host.log(QStringLiteral("// Connect: ") + quoted(parts.database));
                break;
            }
            try {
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
            if (s.Disabled) {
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
                if (options.fullLog)
                    host.log(QStringLiteral("Commit;"));
            } catch (const fb::FbError &e) {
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
    data.TDb.disconnect();
    host.log(QStringLiteral("<Script finished!>"));
    return !failed;
}

} // namespace skem::exec
