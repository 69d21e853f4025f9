/*
 * Creates throwaway Firebird databases by feeding scripts to isql-fb, and reads them back as text
 * or numbers for comparison. The constructor and run() both go through the private runIsql, which
 * adds the login and a COMMIT and hands over to the free runIsql; that one writes the script file,
 * starts the process and judges its outcome. The object's temporary folder holds both the database
 * and the short-lived script, so it has to exist before anything else happens.
 */
#include "skem_test_db.h"

#include "fb_statement.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringEncoder>

namespace skemtest {

namespace {

// Makes an SQL string literal by doubling inner quotes: it's becomes 'it''s'. Without this a quote
// in a path would end the literal early.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

QString serverPassword()
{
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Multiline mode lets ^ match at the start of each line, so the entry need not come first. The
    // quotes are optional, and the capture stops at a quote or line end: ISC_PASSWORD="abc" gives
    // abc.
    static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList queryRows(skem::fb::Database &db, const QString &sql)
{
    skem::fb::Transaction tr(db);
    tr.start();
    skem::fb::Statement q(db, tr);
    q.prepare(sql);
    q.execute();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // A row holding 7 and a null becomes "7|<null>"; nulls are tested first so that they stay
        // distinct from empty text.
        for (int c = 0; c < q.columnCount(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        out << cells.join(QLatin1Char('|'));
    }
    tr.commit();
    return out;
}

qint64 queryScalar(skem::fb::Database &db, const QString &sql)
{
    skem::fb::Transaction tr(db);
    tr.start();
    skem::fb::Statement q(db, tr);
    q.prepare(sql);
    q.execute();
    q.next();
    const qint64 value = q.value(0).toLongLong();
    tr.commit();
    return value;
}

IsqlResult runIsql(const QString &database, const QString &script, const QString &folder,
                   const QStringList &extraArgs, const QProcessEnvironment &environment,
                   const QString &scriptCharset)
{
    IsqlResult r;
    QFile file(folder + QStringLiteral("/run.sql"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        r.output = QStringLiteral("cannot write the script");
        return r;
    }
    if (scriptCharset.startsWith(QLatin1String("WIN")) || scriptCharset.startsWith(QLatin1String("ISO8859_"))) {
        // Turns a Firebird name into a codec name: WIN1252 becomes windows-1252, ISO8859_1 becomes
        // ISO-8859-1. Names of other families are written as UTF-8.
        const QByteArray codec = scriptCharset.startsWith(QLatin1String("WIN"))
                                     ? "windows-" + scriptCharset.mid(3).toLatin1()
                                     : "ISO-8859-" + scriptCharset.mid(8).toLatin1();
        QStringEncoder encoder(codec.constData());
        file.write(encoder.encode(script));
    } else {
        file.write(script.toUtf8());
    }
    // Closing flushes the script to disk before isql-fb opens it by name.
    file.close();

    QProcess isql;
    // Error text joins the normal output, so the search for "Statement failed" below sees both and
    // the caller gets one report.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.setProcessEnvironment(environment);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-bail")};
    args << extraArgs;
    if (!database.isEmpty())
        args << database;
    args << QStringLiteral("-i") << file.fileName();
    isql.start(QStringLiteral("isql-fb"), args);
    const bool finished = isql.waitForFinished(120000);
    r.output = finished ? QString::fromUtf8(isql.readAll()) : QStringLiteral("isql-fb did not finish");
    QFile::remove(file.fileName());
    // Success needs all four signs: ended within two minutes, no crash, exit code 0 and no failed
    // statement in the output.
    r.ok = finished && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0
           && !r.output.contains(QLatin1String("Statement failed"));
    return r;
}

// Compares by membership in both directions, so the order of statements does not matter.
std::string shapeDifference(const QStringList &updated, const QStringList &master)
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

TestDatabase::TestDatabase(const QString &script, const TestDatabaseOptions &options)
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/skemtest-XXXXXX")))
    , m_options(options)
{
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The server runs as its own user and creates the file itself.
    if (options.onServer)
        QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777));
    m_file = m_dir->filePath(options.fileName);
    // The path and charset go in through one arg() call, so a "%3" inside the path is not taken
    // for a placeholder. The dialect is set first because it applies to the database created next.
    const QString create = QStringLiteral("SET SQL DIALECT %1;\nCREATE DATABASE %2 DEFAULT CHARACTER SET %3;\n")
                               .arg(options.dialect)
                               .arg(quoted(path()), options.charset);
    m_ok = runIsql(create + script);
}

QString TestDatabase::path() const
{
    return m_options.onServer ? QStringLiteral("localhost:") + m_file : m_file;
}

QString TestDatabase::folder() const
{
    return m_dir->path();
}

bool TestDatabase::run(const QString &script)
{
    // Each call is a new isql-fb process, so it must connect again. It updates error() but leaves
    // ok(), which reports on the constructor alone.
    return runIsql(QStringLiteral("CONNECT %1;\n").arg(quoted(path())) + script);
}

bool TestDatabase::runIsql(const QString &script)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The login goes through the environment, never into the script file.
    if (m_options.onServer) {
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), serverPassword());
    }
    // The database argument is empty because the script itself creates or connects. The line break
    // before COMMIT keeps it apart from a last line that ends in a "--" comment.
    const IsqlResult result = skemtest::runIsql(QString(), script + QStringLiteral("\nCOMMIT;\n"), m_dir->path(),
                                                {QStringLiteral("-ch"), m_options.isqlCharset}, env,
                                                m_options.isqlCharset);
    if (!result.ok) {
        m_error = result.output.isEmpty() ? QStringLiteral("isql-fb failed") : result.output;
        return false;
    }
    m_error.clear();
    return true;
}

} // namespace skemtest
