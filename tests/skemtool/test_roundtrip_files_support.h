#pragma once
// The update round trip on real files: both sides extracted from their
// databases, the update script built as a compare does, then run on the target
// statement by statement through the client layer, as the Update action does.

#include "extract_metadata.h"
#include "fb_statement.h"
#include "skem_test_db.h"
#include "updatescript.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace roundtrip {

using namespace skem::model;

// Connects as a compare does: once to learn the character set and dialect, again
// with "lc_ctype" when the database has a character set; then reads the set.
inline void extractSet(const QString &path, TObjs &set)
{
    skem::fb::Database db;
    skem::fb::Transaction tr(db);
    db.setDatabaseName(path);
    db.setParams({QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString()});
    db.connect();
    tr.start();
    {
        skem::fb::Statement charset(db, tr);
        skem::extract::ReadDbCharSet(charset, set);
    }
    if (!set.CharacterSet.isEmpty()) {
        db.disconnect();
        db.setParams({QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), set.CharacterSet});
        db.connect();
        tr.start();
    }
    const skem::fb::DatabaseInfo info = db.info();
    set.Dialect = info.sqlDialect;
    set.PageSize = info.pageSize;
    set.ServerVersion = info.serverVersion;
    set.OdsMajor = info.odsMajor;
    set.OdsMinor = info.odsMinor;
    set.ForcedWrites = info.forcedWrites ? 1 : 0;
    DialectScope dialect(info.sqlDialect);
    skem::extract::ExtractMetadata(db, tr, set);
    tr.commitRetaining();
    db.disconnect();
    set.DatabaseFile = path;
    set.UserName = QStringLiteral("SYSDBA");
    set.Password = QStringLiteral("masterkey");
}

struct Failure
{
    QString statement;
    QString error;
};

// Runs the list as the Update action does: Connect statements (re)attach the
// target with the set's password and character set, statements and bodies run
// with parameter checking off, commits commit, comments and SET lines are not
// run. A failing statement is rolled back and the run goes on.
inline std::vector<Failure> runOnTarget(skem::script::TSQLExec &list, const TObjs &target)
{
    using namespace skem::script;
    std::vector<Failure> failures;
    skem::fb::Database db;
    skem::fb::Transaction tr(db);
    std::unique_ptr<skem::fb::Statement> statement;
    auto restart = [&] {
        if (tr.isActive())
            tr.rollback();
        if (db.isConnected())
            tr.start();
    };
    for (int i = 0; i < list.count(); ++i) {
        TStatement &s = *list.at(i);
        try {
            switch (s.StmtKind) {
            case StmtConnect: {
                statement.reset();
                db.disconnect();
                const ConnectParts parts = TSQLExec::ParseConnect(s.text());
                db.setDatabaseName(parts.database);
                db.setParams({parts.userName, parts.password.isEmpty() ? target.Password : parts.password,
                              target.CharacterSet});
                db.connect();
                tr.start();
                statement = std::make_unique<skem::fb::Statement>(db, tr);
                break;
            }
            case StmtStatement:
            case StmtProcedure:
            case StmtTrigger:
            case StmtDescription:
                if (!statement)
                    throw skem::fb::FbError(QStringLiteral("not connected"));
                statement->setParamCheck(false);
                statement->prepare(s.text());
                statement->execute();
                break;
            case StmtCommit:
                tr.commit();
                tr.start();
                break;
            default: break;
            }
        } catch (const skem::fb::FbError &e) {
            failures.push_back({s.text(), e.message()});
            restart();
        }
    }
    statement.reset();
    db.disconnect();
    return failures;
}

inline std::string describe(const std::vector<Failure> &failures)
{
    std::string out;
    for (const Failure &f : failures)
        out += "--- " + f.statement.toStdString() + "\n    " + f.error.simplified().toStdString() + "\n";
    return out;
}

// One compare of two databases: both extracted, the update script built with the
// target's CONNECT line in front, in the target's dialect.
struct Compare
{
    TObjs master;
    TObjs target;
    skem::script::TSQLExec sql;

    Compare(const QString &masterPath, const QString &targetPath,
            std::uint16_t mask = MaskAll, skem::compare::TCompareOptions options = {})
    {
        CompareMask = mask;
        extractSet(masterPath, master);
        extractSet(targetPath, target);
        CompareMask = MaskAll;
        DialectScope dialect(target.Dialect);
        skem::compare::TCompareRun run(master, target, sql, mask, options);
        skem::compare::BuildUpdateScript(run, [](skem::compare::TCompareRun &r) {
            r.sql.Add(r.target.ConnectLine(), skem::script::StmtConnect);
        });
        diffLines = run.diffLines;
    }
    QString script() { return sql.scriptText(); }
    QStringList diffLines;
};

// The database's metadata as the server's own tool writes it, one statement per
// entry with blanks folded, the file name and comments left out: an oracle that
// owes nothing to skemtool's own reading.
inline QStringList serverShape(const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    p.waitForFinished(120000);
    QString text = QString::fromUtf8(p.readAll());
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.contains(path))
            kept << line;
    text = kept.join(QLatin1Char(' '));
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    text.replace(QStringLiteral(" ("), QStringLiteral("("));
    QStringList statements;
    for (const QString &s : text.split(QRegularExpression(QStringLiteral("[;^]"))))
        if (!s.trimmed().isEmpty() && !s.trimmed().startsWith(QLatin1String("SET TERM")))
            statements << s.trimmed();
    return statements;
}

// The statements that only one of two shapes holds.
inline std::string shapeDifference(const QStringList &updated, const QStringList &master)
{
    std::string out;
    for (const QString &s : updated)
        if (!master.contains(s))
            out += "  only in the updated target: " + s.toStdString() + "\n";
    for (const QString &s : master)
        if (!updated.contains(s))
            out += "  only in the master: " + s.toStdString() + "\n";
    return out;
}

// Rows of a query as text lines ("|" between columns), for before/after checks.
inline QStringList rows(const QString &path, const QString &sql)
{
    skem::fb::Database db;
    skem::fb::Transaction tr(db);
    db.setDatabaseName(path);
    db.setParams({QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("UTF8")});
    db.connect();
    tr.start();
    skem::fb::Statement q(db, tr);
    q.prepare(sql);
    q.execute();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        out << cells.join(QLatin1Char('|'));
    }
    tr.commit();
    db.disconnect();
    return out;
}

} // namespace roundtrip
