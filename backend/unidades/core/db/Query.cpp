/*
 * Runs SQL text on a Qt connection in three ways: once, prepared and kept for repeats, or as a
 * list of statements, and turns driver failures into DbError. Before a statement runs on a
 * Firebird connection, its text is parsed to pair placeholders with the columns they fill, and
 * bound texts are measured against those columns. Parsed texts and column sizes sit in two
 * process-wide caches behind one mutex. Column sizes are themselves read through run(), and this
 * ends there because the parser finds no target in a SELECT.
 */
#include "core/db/Query.h"
#include "core/db/PreparedStatements.h"
#include "core/db/EngineError.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace qv {

namespace {

// ---- Where a statement's bound values go ------------------------------------

// A value bound straight to a column: the placeholder's position and the column.
struct BoundColumn {
    // Counted from 0 in the order of the text, so it is also the index in the list of bound
    // values.
    int placeholder;
    QString column;
};
struct StatementTarget {
    QString table; // empty: not an INSERT or UPDATE this check reads
    QList<BoundColumn> columns;
};

// The end of the quoted run starting at `i` (a ' or "), doubled quotes inside.
int skipQuoted(const QString &s, int i)
{
    // For 'a''b' starting at 0, the pair at 2 and 3 is stepped over and the quote at 5 ends the
    // run, giving 6. A run that never closes gives the length of the text, which ends the caller's
    // loop.
    const QChar quote = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote)
                ++i;
            else
                return i + 1;
        }
    }
    return i;
}

// Walks s[from, to) outside quoted texts and identifiers, calling step(i, depth)
// at each character with the parenthesis depth before it; the index of the first
// step that answers true, -1 when none does.
template <typename Step>
int walk(const QString &s, int from, int to, Step step)
{
    // The depth changes after the step, so an opening parenthesis is seen at the outer depth and
    // its closing one at the inner depth. Callers compare against exactly these values.
    int depth = 0;
    for (int i = from; i < to;) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (step(i, depth))
            return i;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        ++i;
    }
    return -1;
}

// Gives the index of the value bound at `end`: in (?, 'a?', ?) the last mark has one placeholder
// before it, since the quoted one is skipped, so it takes values[1].
int placeholdersBefore(const QString &s, int end)
{
    int n = 0;
    walk(s, 0, end, [&](int i, int) {
        n += s[i] == QLatin1Char('?') ? 1 : 0;
        return false;
    });
    return n;
}

// The index of the ")" closing the "(" at `open`, -1 when there is none.
int closingParen(const QString &s, int open)
{
    // The walk begins on the opening parenthesis itself at depth 0, so its partner is met at depth
    // 1, while a nested closing one is met at 2 or more.
    return walk(s, open, int(s.size()), [&](int i, int depth) { return s[i] == QLatin1Char(')') && depth == 1; });
}

// Spans [from, to) of the comma-separated items of s[from, to) at depth 0.
QList<std::pair<int, int>> items(const QString &s, int from, int to)
{
    // Spans keep their surrounding blanks, and commas inside a call do not split: "a, f(b, c), d"
    // gives three items. An empty range still gives one empty item.
    QList<std::pair<int, int>> out;
    int start = from;
    walk(s, from, to, [&](int i, int depth) {
        if (s[i] == QLatin1Char(',') && depth == 0) {
            out.append({start, i});
            start = i + 1;
        }
        return false;
    });
    out.append({start, to});
    return out;
}

// An identifier as the system tables hold it: unquoted ones in capitals.
QString identifier(QString name)
{
    name = name.trimmed();
    // A qualifier is dropped, so t.monto becomes MONTO. A name that ends in a quote is not cut,
    // because the dot may be part of the quoted name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && !name.endsWith(QLatin1Char('"')))
        name = name.mid(dot + 1);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return name.toUpper();
}

// A position outside the text counts as no word character, so a keyword at the very start or end
// still stands alone.
bool isWordChar(const QString &s, int at)
{
    return at >= 0 && at < s.size()
        && (s[at].isLetterOrNumber() || s[at] == QLatin1Char('_') || s[at] == QLatin1Char('$'));
}

// True when `word` stands at s[i] as a word of its own, in any case.
bool keywordAt(const QString &s, int i, QLatin1StringView word)
{
    return QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 && !isWordChar(s, i - 1)
        && !isWordChar(s, i + int(word.size()));
}

// Only a bare ? counts. With "upper(?)" or "? + 1" the stored value is not the bound one, so
// measuring the bound text would prove nothing about the column.
bool isPlaceholder(const QString &s, std::pair<int, int> span)
{
    return QStringView(s).mid(span.first, span.second - span.first).trimmed() == QLatin1String("?");
}

// Pairs placeholders with columns by position. "insert into t (a, b, c) values (?, 0, ?)" gives
// table T with placeholder 0 for A and 1 for C; b holds a literal and is left out. An empty table
// name means there is nothing to measure.
StatementTarget targetOf(const QString &sql)
{
    static const QRegularExpression insert(
        QStringLiteral("^\\s*(?:update\\s+or\\s+)?insert\\s+into\\s+(\"(?:[^\"]|\"\")+\"|[A-Za-z0-9_$]+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // An alias may stand between the table and SET; the lookahead keeps the word SET itself from
    // being taken as that alias.
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+(\"(?:[^\"]|\"\")+\"|[A-Za-z0-9_$]+)(?:\\s+(?!set\\b)[A-Za-z0-9_$]+)?\\s+set\\s"),
        QRegularExpression::CaseInsensitiveOption);
    // \G ties the match to the offset given, so VALUES must come directly after the column list
    // and is not searched for further on.
    static const QRegularExpression values(QStringLiteral("\\G\\s*values\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);

    StatementTarget t;
    if (const auto m = insert.match(sql); m.hasMatch()) {
        // The pattern ends with the parenthesis, so the last captured position is where the column
        // list opens.
        const int open = m.capturedEnd() - 1;
        const int close = closingParen(sql, open);
        if (close < 0)
            return {};
        const auto v = values.match(sql, close + 1);
        if (!v.hasMatch())
            return {}; // INSERT ... SELECT: no value stands for one column
        const int vOpen = v.capturedEnd() - 1;
        const int vClose = closingParen(sql, vOpen);
        if (vClose < 0)
            return {};
        const auto names = items(sql, open + 1, close);
        const auto exprs = items(sql, vOpen + 1, vClose);
        // Names and expressions are paired by index below, which holds only when both lists have
        // the same length.
        if (names.size() != exprs.size())
            return {};
        t.table = identifier(m.captured(1));
        for (int i = 0; i < names.size(); ++i)
            if (isPlaceholder(sql, exprs[i]))
                t.columns.append({placeholdersBefore(sql, exprs[i].first),
                                  identifier(sql.mid(names[i].first, names[i].second - names[i].first))});
        return t;
    }
    if (const auto m = update.match(sql); m.hasMatch()) {
        const int from = m.capturedEnd();
        // The SET list ends at the first WHERE or RETURNING outside parentheses and quotes.
        const int end = walk(sql, from, int(sql.size()), [&](int i, int depth) {
            // The depth test keeps a subselect's WHERE from ending the list. In "a = (select x
            // from u where k = ?), b = ? where id = ?" the list runs up to the last WHERE, and b
            // gets placeholder 1.
            return depth == 0
                && (keywordAt(sql, i, QLatin1String("where")) || keywordAt(sql, i, QLatin1String("returning")));
        });
        const int to = end < 0 ? int(sql.size()) : end;
        t.table = identifier(m.captured(1));
        for (const auto &item : items(sql, from, to)) {
            // The first = of an item is the assignment; later ones belong to the expression, such
            // as a comparison in a subselect.
            int eq = -1;
            for (int i = item.first; i < item.second; ++i)
                if (sql[i] == QLatin1Char('=')) {
                    eq = i;
                    break;
                }
            if (eq < 0 || !isPlaceholder(sql, {eq + 1, item.second}))
                continue;
            t.columns.append({placeholdersBefore(sql, eq + 1), identifier(sql.mid(item.first, eq - item.first))});
        }
        return t;
    }
    return {};
}

// ---- Column sizes of the main database, per connection -----------------------

struct ConnectionSizes {
    // Where the sizes were read. A connection name can be opened again on another database, and
    // tableSizes uses these two fields to notice it.
    QString database;
    QString host;
    QHash<QString, QHash<QString, int>> tables; // table -> text column -> characters
};

// Guards both caches below. It must not be held while a query runs: run() comes back through
// cachedTarget, which takes this same non-recursive mutex, and the thread would block itself.
QMutex &sizesLock()
{
    static QMutex m;
    return m;
}
// Keyed by connection name.
QHash<QString, ConnectionSizes> &sizes()
{
    static QHash<QString, ConnectionSizes> s;
    return s;
}
QHash<QString, StatementTarget> &targets()
{
    static QHash<QString, StatementTarget> t;
    return t;
}

// Hands out a copy, because another thread may clear or grow the cache once the lock is released.
// Texts without a target are stored as well, so they are parsed only once.
StatementTarget cachedTarget(const QString &sql)
{
    QMutexLocker lock(&sizesLock());
    auto it = targets().constFind(sql);
    if (it != targets().constEnd())
        return *it;
    if (targets().size() > 4000) // texts are the program's own; this only bounds a surprise
        targets().clear();
    return *targets().insert(sql, targetOf(sql));
}

// Expects the table name as the system tables hold it. Column names are trimmed because those
// tables pad theirs with blanks, and a padded name would not match the parsed one.
QHash<QString, int> readTableSizes(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, int> out;
    try {
        // Field types 14 CHAR, 37 VARCHAR, 40 CSTRING.
        QSqlQuery q = run(db,
                          QStringLiteral("select trim(rf.rdb$field_name), f.rdb$character_length "
                                         "from rdb$relation_fields rf "
                                         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                         "where rf.rdb$relation_name = ? and f.rdb$field_type in (14, 37, 40) "
                                         "and f.rdb$character_length is not null"),
                          {table});
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toInt());
    } catch (const DbError &) {
        // Sizes that cannot be read measure nothing; the statement itself reports the trouble.
    }
    return out;
}

QHash<QString, int> tableSizes(const QSqlDatabase &db, const QString &table)
{
    {
        QMutexLocker lock(&sizesLock());
        ConnectionSizes &c = sizes()[db.connectionName()];
        if (c.database != db.databaseName() || c.host != db.hostName()) {
            // Sizes from the earlier database must not measure texts meant for this one.
            c = {};
            c.database = db.databaseName();
            c.host = db.hostName();
        }
        auto it = c.tables.constFind(table);
        if (it != c.tables.constEnd())
            return *it;
    }
    // Read outside the lock: each connection belongs to one thread.
    const QHash<QString, int> read = readTableSizes(db, table);
    // The entry is looked up again because the reference taken above is not protected once the
    // lock is released. An empty result is stored too, so such a table is not asked for again
    // until forgetColumnSizes or a change of database.
    QMutexLocker lock(&sizesLock());
    sizes()[db.connectionName()].tables.insert(table, read);
    return read;
}

// The tests go from cheap to costly: driver, presence of a text, cached parse, and only then the
// column sizes. Values of types other than QString are not measured.
void refuseTooLongTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    if (db.driverName() != QLatin1String("QIBASE"))
        return;
    bool anyText = false;
    for (const QVariant &v : values)
        anyText = anyText || v.typeId() == QMetaType::QString;
    if (!anyText)
        return;
    const StatementTarget t = cachedTarget(sql);
    if (t.table.isEmpty() || t.columns.isEmpty())
        return;
    const QHash<QString, int> columns = tableSizes(db, t.table);
    for (const BoundColumn &b : t.columns) {
        // A list with fewer values than placeholders is not judged here; the statement goes on to
        // the driver.
        if (b.placeholder >= values.size() || values[b.placeholder].typeId() != QMetaType::QString)
            continue;
        const auto size = columns.constFind(b.column);
        if (size == columns.constEnd())
            continue;
        const qsizetype length = textCharacters(values[b.placeholder].toString());
        // A text that exactly fills the column passes: with a size of 10, ten characters are
        // accepted and eleven refused.
        if (length > *size)
            throw DbError(QStringLiteral("El texto para %1.%2 tiene %3 caracteres y la columna admite %4.")
                              .arg(t.table, b.column)
                              .arg(length)
                              .arg(*size)
                              .toStdString());
    }
}

// The message is held as UTF-8, which is why runScript decodes what() with fromUtf8.
DbError driverError(const QSqlError &e)
{
    return DbError(driverText(e).toStdString());
}

QVariant returnedKey(QSqlQuery &q)
{
    if (q.next())
        return q.value(0);
    // The Firebird driver hands a RETURNING row back as the statement's record.
    const QSqlRecord rec = q.record();
    if (rec.count() > 0 && !rec.value(0).isNull())
        return rec.value(0);
    // An empty variant would read as key 0 through toInt(), so a missing key is an error instead.
    throw DbError("the insert returned no key");
}

} // namespace

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Measured first, so a refused text stops the statement before it is prepared or executed.
    refuseTooLongTexts(db, sql, values);
    QSqlQuery q(db);
    // Has to be set before exec(); it spares Qt from caching rows, and in exchange callers can
    // only step forward.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw driverError(q.lastError());
    // Values are bound in list order, the same order in which placeholdersBefore counts.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw driverError(q.lastError());
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db, sql, values);
    if (!q.next())
        return {};
    // A NULL in the row comes back as a null value, unlike the invalid variant for no row;
    // scalarInt turns both into 0.
    return q.value(0);
}

int scalarInt(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return scalar(db, sql, values).toInt();
}

qsizetype textCharacters(const QString &s)
{
    // A character outside the basic plane takes two QChars, and only its first half is counted:
    // one letter followed by such a character has size() 3 and counts as 2.
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

int columnCharacters(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (db.driverName() != QLatin1String("QIBASE"))
        return 0;
    // Both names are put in capitals to match the system tables, so a column created with a quoted
    // lower-case name answers 0.
    return tableSizes(db, table.toUpper()).value(column.toUpper(), 0);
}

void forgetColumnSizes(const QSqlDatabase &db)
{
    QMutexLocker lock(&sizesLock());
    // Parsed statements stay cached, since they depend on the text alone and not on the database.
    sizes().remove(db.connectionName());
}

QVariant insertReturning(const QSqlDatabase &db, const QString &insertSql, const QVariantList &values,
                         const QString &keyColumn)
{
    // The column name is joined to the SQL text, where it cannot be bound as a value. The added
    // clause does not disturb the measuring, because the parser stops after the VALUES list.
    if (!isSafeIdentifier(keyColumn))
        throw DbError("invalid key column");
    QSqlQuery q = run(db, insertSql + QStringLiteral(" RETURNING ") + keyColumn, values);
    return returnedKey(q);
}

QSqlQuery &PreparedStatements::run(const QString &sql, const QVariantList &values)
{
    refuseTooLongTexts(m_db, sql, values);
    // The query lives behind a shared_ptr, so the reference returned to the caller survives when
    // later texts make the hash grow.
    std::shared_ptr<QSqlQuery> &q = m_queries[sql];
    if (!q) {
        auto prepared = std::make_shared<QSqlQuery>(m_db);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql)) {
            // Takes out the empty entry that the lookup created. After this `q` refers to nothing,
            // so the error is read from `prepared`.
            m_queries.remove(sql);
            throw driverError(prepared->lastError());
        }
        q = prepared;
    }
    // Releases the previous run's result before new values are bound; rows not yet read from it
    // are lost to whoever still holds the reference.
    q->finish();
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (!q->exec())
        throw driverError(q->lastError());
    return *q;
}

QVariant PreparedStatements::insertReturning(const QString &sql, const QVariantList &values, const QString &keyColumn)
{
    if (!isSafeIdentifier(keyColumn))
        throw DbError("invalid key column");
    // The text with its RETURNING clause is the cache key, so repeated inserts into the same table
    // share one prepared statement.
    return returnedKey(run(sql + QStringLiteral(" RETURNING ") + keyColumn, values));
}

bool runScript(QSqlDatabase &db, const SqlScript &script, const ScriptOptions &options, QString *error)
{
    static const QRegularExpression update(QStringLiteral("^\\s*update\\s"), QRegularExpression::CaseInsensitiveOption);
    // Without a transaction of its own the list does not start, so there is nothing to undo here.
    if (options.ownTransaction && !db.transaction()) {
        if (error)
            *error = driverText(db.lastError());
        return false;
    }
    bool ok = true;
    QString failure;
    for (const SqlStatement &st : script) {
        if (isCommitWork(st.sql)) {
            // The new transaction starts at once so that the following statements have one to run
            // in. This option does not look at ownTransaction: a list that must stay inside its
            // caller's transaction needs it switched off.
            if (options.commitWorkCommits && (!db.commit() || !db.transaction())) {
                ok = false;
                failure = driverText(db.lastError());
            }
        } else {
            try {
                const QSqlQuery q = run(db, st.sql, st.values);
                // Only an exact 0 fails the list; Qt reports -1 when the count is unknown, and
                // that passes.
                if (options.updateMustChangeRow && update.match(st.sql).hasMatch() && q.numRowsAffected() == 0) {
                    ok = false;
                    failure = QStringLiteral("No se encontró el registro a actualizar.");
                }
            } catch (const DbError &e) {
                ok = false;
                failure = QString::fromUtf8(e.what());
            }
        }
        if (!ok)
            break;
    }
    if (ok && options.ownTransaction && !db.commit()) {
        ok = false;
        failure = driverText(db.lastError());
    }
    if (!ok) {
        // The failure text was taken before this point, because the rollback may replace the
        // connection's last error.
        if (options.ownTransaction)
            db.rollback();
        if (error)
            *error = failure;
    }
    return ok;
}

} // namespace qv
