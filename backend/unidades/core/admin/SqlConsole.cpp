/*
 * Cuts a typed SQL script into statements, runs them on one connection, and derives texts for the
 * audit that leave out quoted values. The runner and the audit summary both go through the same
 * splitter, so they see the same statements in the same order. The splitter also drops line
 * comments, and the summary relies on that, because its tokens know only block comments. Masking
 * works on any text by itself and does not need a split script. Nothing is remembered between
 * calls except constant patterns and word lists.
 */
#include "core/admin/SqlConsole.h"

#include "core/db/SqlScript.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {

// Walks the text by index while `current` collects the statement so far. Quoted texts and block
// comments are copied whole before the terminator test is reached, so a terminator inside them
// does not split: "a; b ';' c" gives "a" and "b ';' c". Text after the last terminator still
// counts as a statement, and empty ones, as in ";;", are dropped.
QStringList splitSqlScript(const QString &text)
{
    // One pass over the text: blanks before a statement are skipped, not collected and trimmed
    // again at every character, and SET TERM is only tried where a statement starts with "S".
    static const QRegularExpression setTerm(QStringLiteral("SET\\s+TERM\\s+(\\S+)\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    const QStringView view(text);
    qsizetype i = 0;
    auto flush = [&] {
        const QString st = current.trimmed();
        if (!st.isEmpty())
            out << st;
        current.clear();
    };
    while (i < n) {
        const QChar c = text[i];
        if (current.isEmpty() && c.isSpace()) {
            ++i;
            continue;
        }
        // A SET TERM at the start of a statement changes the terminator.
        if (current.isEmpty() && (c == QLatin1Char('S') || c == QLatin1Char('s'))) {
            const auto m = setTerm.match(text, i, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                // With ";" in force, "SET TERM ^ ;" captures "^" and the ";" behind it is skipped
                // here, while "SET TERM ^;" captures "^;" and has the ";" chopped off below. The
                // new terminator is never empty; an empty one would match at every position
                // without moving `i` on.
                qsizetype end = m.capturedEnd(0);
                // the SET TERM line itself ends with the terminator in force
                if (view.mid(end).startsWith(term))
                    end += term.size();
                QString t = m.captured(1);
                if (t.endsWith(term) && t.size() > term.size())
                    t.chop(term.size());
                term = t;
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current += view.mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            // Stops at the line break and leaves it in the text, so the words before and after the
            // comment stay apart.
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = close < 0 ? n : close + 2;
            current += view.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (view.mid(i).startsWith(term)) {
            flush();
            i += term.size();
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return out;
}

QString maskQuotedLiterals(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar quote = text[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) {
            out += quote;
            continue;
        }
        // Skip to the closing quote; a doubled quote stays inside the literal.
        ++i;
        // Ends on the closing quote, which the loop's own ++i then passes: "key 'O''Neil' used"
        // becomes "key '***' used". A quote that is never closed masks everything up to the end.
        while (i < n && !(text[i] == quote && !(i + 1 < n && text[i + 1] == quote)))
            i += text[i] == quote ? 2 : 1;
        out += quote + QStringLiteral("***") + quote;
    }
    return out;
}

// Reads the statement token by token and keeps its first word, each introducer and the name right
// after it. "insert into T (A) values ('x')" gives "INSERT INTO T": A, VALUES and 'x' follow no
// introducer. Keywords are put in capitals, names keep their spelling.
QString statementSummary(const QString &statement)
{
    // Words after which the object a statement works on is named.
    static const QStringList introducers = {
        QStringLiteral("INTO"), QStringLiteral("FROM"), QStringLiteral("UPDATE"), QStringLiteral("JOIN"),
        QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"), QStringLiteral("TRIGGER"),
        QStringLiteral("INDEX"), QStringLiteral("USER"), QStringLiteral("GENERATOR"), QStringLiteral("SEQUENCE"),
        QStringLiteral("DOMAIN"), QStringLiteral("EXCEPTION"), QStringLiteral("ROLE"), QStringLiteral("FUNCTION"),
        QStringLiteral("PACKAGE"), QStringLiteral("DATABASE"), QStringLiteral("ON"), QStringLiteral("TO"),
    };
    static const QRegularExpression token(QStringLiteral("'(?:[^']|'')*'?|\"(?:[^\"]|\"\")*\"?|/\\*.*?(?:\\*/|$)"
                                                         "|[A-Za-z_$][A-Za-z0-9_$.]*|\\S"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList words;
    bool nameNext = false;
    auto it = token.globalMatch(statement);
    while (it.hasNext()) {
        const QString t = it.next().captured(0);
        if (t.startsWith(QLatin1String("/*")))
            continue;
        const bool literal = t.startsWith(QLatin1Char('\''));
        const bool word = !literal && (t.startsWith(QLatin1Char('"')) || t.at(0).isLetter() || t.at(0) == QLatin1Char('_'));
        if (words.isEmpty()) {
            if (!word)
                continue;
            words << t.toUpper();
        } else if (nameNext) {
            if (literal || word)
                words << (literal ? QStringLiteral("'***'") : t);
            // Cleared by whatever token comes next: in "FROM (SELECT" the bracket uses it up and
            // nothing is recorded as a name.
            nameNext = false;
            if (literal || word)
                continue;
        }
        if (word && introducers.contains(t.toUpper())) {
            // A first word that is itself an introducer, as in "UPDATE T", is already in the list
            // and must not appear twice, but it still announces a name.
            if (words.size() > 1 || words.first() != t.toUpper())
                words << t.toUpper();
            nameNext = true;
        }
    }
    return words.join(QLatin1Char(' '));
}

QString scriptAuditSummary(const QString &script)
{
    QStringList lines;
    for (const QString &st : splitSqlScript(script))
        lines << statementSummary(st);
    return lines.join(QLatin1Char('\n'));
}

// Stops at the first failure. `statementsRun` then holds the number of statements completed before
// it, with COMMIT and ROLLBACK counted too.
ScriptRunResult runSqlScript(QSqlDatabase &db, const QString &text)
{
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+WORK)?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    ScriptRunResult r;
    if (!db.transaction()) {
        r.ok = false;
        r.error = db.lastError().text();
        return r;
    }
    for (const QString &st : splitSqlScript(text)) {
        // These go through the connection instead of being executed as SQL, and a new transaction
        // is opened at once so that the next statement has one. "ROLLBACK TO X" does not match the
        // pattern and runs as an ordinary statement.
        if (isCommitWork(st) || rollback.match(st).hasMatch()) {
            const bool commit = isCommitWork(st);
            if (!(commit ? db.commit() : db.rollback()) || !db.transaction()) {
                r.ok = false;
                r.error = db.lastError().text();
                return r;
            }
            ++r.statementsRun;
            continue;
        }
        QSqlQuery q(db);
        if (!q.exec(st)) {
            r.ok = false;
            // The error is read before the rollback, which undoes only what came after the last
            // COMMIT or ROLLBACK in the script.
            r.error = q.lastError().text();
            db.rollback();
            return r;
        }
        ++r.statementsRun;
    }
    if (!db.commit()) {
        r.ok = false;
        r.error = db.lastError().text();
        db.rollback();
    }
    return r;
}

} // namespace qv
