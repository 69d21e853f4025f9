// Extracting and comparing two databases of 500 tables each: a generated master
// (columns, a primary, unique and foreign key, a check, an index and a trigger
// per table) and a changed copy of it as the target (columns wider, missing and
// extra, tables missing and extra, other trigger bodies, indexes dropped). Both
// files are made once by isql-fb in a temporary folder. Beside the server's own
// tool writing both as scripts, in turns, the ratio of the two is printed.

#include "BenchTiming.h"
#include "extract_metadata.h"
#include "fb_statement.h"
#include "updatescript.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace skem::model;

const int kTables = qvbench::sized(500, 20);

QString tableName(int i)
{
    return QStringLiteral("T_%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The DDL of one side; `changed` gives the target's older shape.
QString generate(bool changed)
{
    QString ddl;
    for (int i = 0; i < kTables; ++i) {
        if (changed && i % 50 == 7)
            continue; // tables the target still lacks
        const QString t = tableName(i);
        const bool narrow = changed && i % 10 == 3;
        ddl += QStringLiteral("CREATE TABLE %1 (\n  ID INTEGER NOT NULL,\n  CODE VARCHAR(%2) NOT NULL,\n"
                              "  NAME VARCHAR(%3),\n  AMOUNT NUMERIC(15,2) DEFAULT 0,\n  QTY INTEGER DEFAULT 1,\n"
                              "  CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\n  PARENT_ID INTEGER,\n")
                   .arg(t)
                   .arg(20)
                   .arg(narrow ? 40 : 60);
        if (!(changed && i % 10 == 5))
            ddl += QStringLiteral("  NOTE VARCHAR(200),\n  FLAG SMALLINT DEFAULT 0,\n");
        if (changed && i % 20 == 9)
            ddl += QStringLiteral("  OBSOLETE INTEGER,\n");
        ddl += QStringLiteral("  TOTAL COMPUTED BY (QTY * AMOUNT),\n"
                              "  CONSTRAINT PK_%1 PRIMARY KEY (ID),\n  CONSTRAINT UQ_%1 UNIQUE (CODE),\n"
                              "  CONSTRAINT CK_%1 CHECK (QTY >= %2));\n")
                   .arg(t)
                   .arg(changed && i % 25 == 1 ? -1 : 0);
        if (i > 0 && !(changed && (i - 1) % 50 == 7))
            ddl += QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1 FOREIGN KEY (PARENT_ID) REFERENCES %2 (ID);\n")
                       .arg(t, tableName(i - 1));
        if (!(changed && i % 10 == 8))
            ddl += QStringLiteral("CREATE INDEX IX_%1_NAME ON %1 (NAME, CREATED);\n").arg(t);
        ddl += QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER TR_%1_BIU FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
                              "BEGIN\n  IF (NEW.QTY IS NULL) THEN NEW.QTY = %2;\n  NEW.CREATED = CURRENT_TIMESTAMP;\nEND^\n"
                              "SET TERM ; ^\n")
                   .arg(t)
                   .arg(changed && i % 10 == 2 ? 0 : 1);
    }
    if (changed)
        for (int i = 0; i < 10; ++i)
            ddl += QStringLiteral("CREATE TABLE OLD_%1 (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10));\n").arg(i);
    return ddl;
}

bool createDatabase(const QString &path, const QString &ddl, const QString &folder)
{
    QFile script(folder + QStringLiteral("/make.sql"));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write((QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n").arg(path) + ddl
                  + QStringLiteral("\nCOMMIT;\n"))
                     .toUtf8());
    script.close();
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script.fileName()});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
        qWarning("%s", isql.readAll().constData());
        return false;
    }
    return true;
}

struct Files
{
    QTemporaryDir dir;
    QString master;
    QString target;
    bool ok = false;
    Files()
    {
        master = dir.filePath(QStringLiteral("master.fdb"));
        target = dir.filePath(QStringLiteral("target.fdb"));
        ok = dir.isValid() && createDatabase(master, generate(false), dir.path())
             && createDatabase(target, generate(true), dir.path());
    }
};

const Files &files()
{
    static Files made;
    return made;
}

void extract(const QString &path, TObjs &set)
{
    skem::fb::Database db;
    skem::fb::Transaction tr(db);
    db.setDatabaseName(path);
    db.setParams({QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("UTF8")});
    db.connect();
    tr.start();
    CurrentDialect = db.sqlDialect();
    skem::extract::ExtractMetadata(db, tr, set);
    tr.commitRetaining();
    db.disconnect();
    set.DatabaseFile = path;
    set.Dialect = 3;
}

bool ready(benchmark::State &state)
{
    if (files().ok)
        return true;
    state.SkipWithError("the databases could not be made");
    return false;
}

void BM_ExtractMetadata(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        TObjs set;
        extract(files().master, set);
        benchmark::DoNotOptimize(set.Tables().count());
    }
}
BENCHMARK(BM_ExtractMetadata)->Unit(benchmark::kMillisecond);

// The update script of two extracted sets (a run marks its sets, so each
// iteration takes fresh ones, extracted outside the timing).
void BM_BuildUpdateScript(benchmark::State &state)
{
    if (!ready(state))
        return;
    int statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TObjs master;
        TObjs target;
        extract(files().master, master);
        extract(files().target, target);
        state.ResumeTiming();
        skem::script::TSQLExec sql;
        DialectScope dialect(3);
        skem::compare::TCompareRun run(master, target, sql, MaskAll, {});
        skem::compare::BuildUpdateScript(run);
        statements = sql.count();
        benchmark::DoNotOptimize(sql.scriptText());
    }
    state.counters["statements"] = statements;
}
BENCHMARK(BM_BuildUpdateScript)->Unit(benchmark::kMillisecond);

void extractAndCompare()
{
    TObjs master;
    TObjs target;
    extract(files().master, master);
    extract(files().target, target);
    skem::script::TSQLExec sql;
    DialectScope dialect(3);
    skem::compare::TCompareRun run(master, target, sql, MaskAll, {});
    skem::compare::BuildUpdateScript(run);
    benchmark::DoNotOptimize(sql.count());
}

// What a compare costs end to end: both databases extracted, then the script built.
void BM_ExtractAndCompare(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        extractAndCompare();
}
BENCHMARK(BM_ExtractAndCompare)->Unit(benchmark::kMillisecond);

void serverScript(const QString &path)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    isql.waitForFinished(600000);
    benchmark::DoNotOptimize(isql.readAllStandardOutput().size());
}

// The same compare beside the server's tool writing both databases as scripts.
void BM_CompareBesideServerScripts(benchmark::State &state)
{
    if (!ready(state))
        return;
    qvbench::inTurns(state, "compare", extractAndCompare, "isql", [] {
        serverScript(files().master);
        serverScript(files().target);
    });
}
BENCHMARK(BM_CompareBesideServerScripts)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("extract and compare / two isql-fb -x", "compare", "isql");
    return qvbench::exitCode();
}
