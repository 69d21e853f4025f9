#pragma once
// The update round trip on real files: both sides extracted from their
// databases, the update script built as a compare does, then run on the target
// statement by statement by the Update action's own runner.

#include "datamod.h"
#include "extract_metadata.h"
#include "scriptrun.h"
#include "fb_statement.h"
#include "ib_parser.h"
#include "skem_test_db.h"
#include "updatescript.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <gtest/gtest.h>

#include <memory>

namespace roundtrip {

using namespace skem::model;

// Connects as a compare does: once to learn the character set and dialect, again
// with "lc_ctype" when the database has a character set; then reads the set, and
// for a target (`master` given) what rows stand in the way of NOT NULL.
inline void extractSet(const QString &path, TObjs &set, TObjs *master = nullptr)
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
    if (master)
        skem::extract::ReadRowsForNotNull(db, tr, *master, set);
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

// Takes the run's messages instead of a window: errors are kept, questions
// answered No.
class RecordingHost : public skem::exec::WorkHost
{
public:
    void logRaw(const QString &message) override { lines << message; }
    void summary(const QString &message) override { lines << message; }
    void error(const QString &message) override { errors << message; }
    bool ask(const QString &) override { return false; }
    QStringList lines;
    QStringList errors;
};

// Runs the list on the target as the Update action does, without stopping at
// an error; the failed statements with their error texts.
inline std::vector<Failure> runOnTarget(skem::script::TSQLExec &list, const TObjs &target)
{
    skem::extract::TDataMod data;
    RecordingHost host;
    skem::exec::RunOptions options;
    options.breakOnError = false;
    const bool ok = skem::exec::RunUpdateScript(list, data, target, host, options);
    std::vector<Failure> failures;
    for (int i = 0; i < list.count(); ++i)
        if (!list.at(i)->ErrorText.isEmpty())
            failures.push_back({list.at(i)->text(), list.at(i)->ErrorText});
    for (const QString &e : host.errors)
        failures.push_back({QStringLiteral("(message box)"), e});
    if (!ok && failures.empty())
        failures.push_back({QStringLiteral("(run)"), QStringLiteral("reported failure without an error")});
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
        extractSet(targetPath, target, &master);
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
    // Texts kept in the bytes of a one-byte set (exception messages) stay apart:
    // a line that is not UTF-8 is taken byte for byte.
    QStringList decoded;
    for (const QByteArray &line : p.readAll().split('\n')) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(line);
        decoded << (utf8.hasError() ? QString::fromLatin1(line) : text);
    }
    QString text = decoded.join(QLatin1Char('\n'));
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
        if (!s.trimmed().isEmpty() && !s.trimmed().startsWith(QLatin1String("SET TERM"))
            && !skemtest::isServerPrivilege(s.trimmed()))
            statements << s.trimmed();
    return statements;
}

// The update script of a master read from a script against a database.
struct ScriptCompare
{
    TObjs master;
    TObjs target;
    skem::script::TSQLExec sql;
    QList<skem::ddl::TParseError> errors;

    ScriptCompare(const QString &script, const QString &targetPath, skem::compare::TCompareOptions options = {})
    {
        skem::ddl::TIbParser parser;
        parser.Load(script, master);
        errors = parser.Errors;
        extractSet(targetPath, target, master.isLoaded() ? &master : nullptr);
        if (!master.isLoaded())
            return;
        DialectScope dialect(target.Dialect);
        skem::compare::TCompareRun run(master, target, sql, MaskAll, options);
        skem::compare::BuildUpdateScript(run, [](skem::compare::TCompareRun &r) {
            r.sql.Add(r.target.ConnectLine(), skem::script::StmtConnect);
        });
    }
    QString script() { return sql.scriptText(); }
};

// Each test starts with the whole compare mask, no stop asked and no log sink,
// and puts the mask and dialect back to their defaults.
class RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompareMask = MaskAll;
        FTerminated = false;
        LogProc = nullptr;
    }
    void TearDown() override
    {
        CompareMask = MaskAll;
        CurrentDialect = 3;
    }
};

// Updates the target to the master and checks what an update must give: no
// statement fails, a second compare of the two databases finds nothing, and the
// server's own description of both is the same (`refused` lists changes the
// update may not force, as master/updated-target text pairs of that description).
inline void expectUpdateReachesMaster(const skemtest::TestDatabase &master, const skemtest::TestDatabase &target,
                                      const QList<QPair<QString, QString>> &refused = {})
{
    Compare first(master.path(), target.path());
    ASSERT_TRUE(first.sql.HasChanges);
    const QString script = first.script();
    const std::vector<Failure> failures = runOnTarget(first.sql, first.target);
    EXPECT_TRUE(failures.empty()) << describe(failures) << "--- script ---\n" << script.toStdString();

    Compare second(master.path(), target.path());
    EXPECT_FALSE(second.sql.HasChanges) << second.script().toStdString() << "\n--- first script ---\n"
                                        << script.toStdString();
    QStringList updated = serverShape(target.path());
    for (const auto &[masterText, targetText] : refused) {
        EXPECT_TRUE(updated.join('\n').contains(targetText)) << targetText.toStdString();
        updated.replaceInStrings(targetText, masterText);
    }
    EXPECT_EQ(skemtest::shapeDifference(updated, serverShape(master.path())), std::string())
        << "--- script ---\n" << script.toStdString();
}

// Rows of a query as text lines, for before/after checks.
inline QStringList rows(const QString &path, const QString &sql)
{
    skem::fb::Database db;
    db.setDatabaseName(path);
    db.setParams({QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("UTF8")});
    db.connect();
    const QStringList out = skemtest::queryRows(db, sql);
    db.disconnect();
    return out;
}

} // namespace roundtrip
