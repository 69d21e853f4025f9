#include "core/admin/SqlConsole.h"

#include "core/db/SqlScript.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {

QStringList splitSqlScript(const QString &text)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto flush = [&] {
        const QString st = current.trimmed();
        if (!st.isEmpty())
            out << st;
        current.clear();
    };
    while (i < n) {
        // A SET TERM at the start of a statement changes the terminator.
        if (current.trimmed().isEmpty()) {
            const auto m = setTerm.match(text.mid(i, 200));
            if (m.hasMatch()) {
                const QString newTerm = m.captured(1);
                qsizetype end = i + m.capturedLength(0);
                // the SET TERM line itself ends with the terminator in force
                if (text.mid(end, term.size()) == term)
                    end += term.size();
                QString t = newTerm;
                if (t.endsWith(term) && t.size() > term.size())
                    t.chop(term.size());
                term = t;
                i = end;
                current.clear();
                continue;
            }
        }
        const QChar c = text[i];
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
            current += text.mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (text.mid(i, term.size()) == term) {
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
