/*
 * Turns the rows of one table into a list of statements with their bound values: an optional DROP,
 * an optional DELETE, then one INSERT or UPDATE per source row. The database is only read here,
 * for columns, keys and rows; the statements are handed back, not run. Column types decide how
 * each value is converted before it is bound. Values are matched to the question marks by
 * position, so text and values must grow in the same order. Table and column names cannot be
 * bound, which is why they pass requireSafe before they enter the text.
 */
#include "products/editor/SqlWriter.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QTime>

namespace qv::products {

namespace {

// Chooses the conversion in boundValue; Other binds the value as it was read.
enum class Kind { Text, Date, Time, Timestamp, Integer, Decimal, Blob, Other };

struct Column {
    QString name;
    Kind kind = Kind::Other;
};

struct Item {
    QString name;
    QString value;
};

// A name that stands in SQL text: an identifier, never a number or an expression.
void requireSafe(const QString &name)
{
    if (!isSafeIdentifier(name) || name.front().isDigit())
        throw DbError(QStringLiteral("Nombre no válido en el script: %1").arg(name).toStdString());
}

// Items separated by ",", ";" or line breaks; blanks before an item skipped;
// a part in single or double quotes is not split.
QStringList splitItems(const QString &text)
{
    // For example, A='x,y'; B=2 gives two items, A='x,y' and B=2. The quotes stay in the item, and
    // blank parts are dropped.
    QStringList items;
    QString current;
    // Null while outside quotes; otherwise the character that opened them, so a double quote
    // inside single quotes does not close the part.
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\n') ||
                   c == QLatin1Char('\r')) {
            if (!current.trimmed().isEmpty())
                items << current.trimmed();
            current.clear();
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            if (!current.isEmpty() || !c.isSpace())
                current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Removes one matching pair of quotes. Blanks outside them go and blanks inside stay, so ' a ' in
// quotes keeps its spaces.
QString unquoted(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('\'') || v.front() == QLatin1Char('"')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

std::vector<Item> splitAssignments(const QString &text)
{
    std::vector<Item> items;
    for (const QString &part : splitItems(text)) {
        // Only the first equals sign splits, so NAME=a=b assigns a=b. A part with no sign, or with
        // nothing before it, is refused.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw DbError(QStringLiteral("Condición no válida en el script: %1").arg(part).toStdString());
        Item it{part.left(eq).trimmed(), unquoted(part.mid(eq + 1))};
        requireSafe(it.name);
        items.push_back(it);
    }
    return items;
}

// The first match wins. The pointer refers into the caller's vector and is valid only while that
// vector is unchanged.
const Item *findItem(const std::vector<Item> &items, const QString &name)
{
    for (const Item &it : items)
        if (it.name.compare(name, Qt::CaseInsensitive) == 0)
            return &it;
    return nullptr;
}

// These two words are the only values that reach the SQL text unbound. unquoted() has already run,
// so a quoted CURRENT_DATE counts as the keyword too.
bool isKeyword(const QString &v)
{
    return v.compare(QLatin1String("CURRENT_DATE"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("CURRENT_TIME"), Qt::CaseInsensitive) == 0;
}

// Any other driver is handled as Firebird, through its rdb$ system tables.
bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName().startsWith(QLatin1String("QSQLITE"));
}

// Matches on parts of the declared type, so the order of the tests matters: DATETIME also contains
// TIME and DATE, and TIMESTAMP contains TIME. The longer names must be tried first.
Kind sqliteKind(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return Kind::Text;
    if (t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATETIME")))
        return Kind::Timestamp;
    if (t.contains(QLatin1String("TIME")))
        return Kind::Time;
    if (t.contains(QLatin1String("DATE")))
        return Kind::Date;
    if (t.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")))
        return Kind::Decimal;
    if (t.contains(QLatin1String("BLOB")))
        return Kind::Blob;
    return Kind::Other;
}

Kind firebirdKind(int type, int subType, int scale)
{
    switch (type) {
    case 14: case 37: return Kind::Text;
    case 12: return Kind::Date;
    case 13: return Kind::Time;
    case 35: return Kind::Timestamp;
    // Firebird keeps exact decimals as scaled integers: with scale -2, 12.34 is stored as 1234. A
    // negative scale therefore means Decimal.
    case 7: case 8: case 16: return scale < 0 ? Kind::Decimal : Kind::Integer;
    case 10: case 27: return Kind::Decimal;
    case 261: return subType == 1 ? Kind::Text : Kind::Blob;
    default: return Kind::Other;
    }
}

// The stored columns of the table in their order; calculated ones are left out.
std::vector<Column> storedColumns(const SqlSource &src)
{
    std::vector<Column> cols;
    if (isSqlite(src.db)) {
        QSqlQuery q = run(src.db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(src.table));
        while (q.next())
            if (q.value(6).toInt() == 0)
                cols.push_back({q.value(1).toString(), sqliteKind(q.value(2).toString())});
    } else {
        // Firebird stores unquoted names in upper case and pads system names with blanks, hence
        // upper(?) and trim.
        QSqlQuery q = run(src.db,
                          QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type, "
                                         "f.rdb$field_scale from rdb$relation_fields rf "
                                         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                         "where rf.rdb$relation_name = upper(?) and f.rdb$computed_blr is null "
                                         "order by rf.rdb$field_position"),
                          {src.table});
        while (q.next())
            cols.push_back({q.value(0).toString(), firebirdKind(q.value(1).toInt(), q.value(2).toInt(),
                                                                q.value(3).toInt())});
    }
    if (cols.empty())
        throw DbError(QStringLiteral("No se encontró la tabla %1.").arg(src.table).toStdString());
    return cols;
}

// The fields of every index of the table.
QStringList keyFields(const SqlSource &src)
{
    QStringList names;
    if (isSqlite(src.db)) {
        // An INTEGER PRIMARY KEY has no entry in index_list, so the key columns are taken from
        // table_info first. A name may then appear twice, which does no harm in a list used only
        // for lookups.
        QSqlQuery cols = run(src.db, QStringLiteral("PRAGMA table_info(%1)").arg(src.table));
        while (cols.next())
            if (cols.value(5).toInt() > 0)
                names << cols.value(1).toString();
        QStringList indexes;
        QSqlQuery list = run(src.db, QStringLiteral("PRAGMA index_list(%1)").arg(src.table));
        while (list.next())
            indexes << list.value(1).toString();
        for (const QString &index : indexes) {
            QSqlQuery info = run(src.db, QStringLiteral("PRAGMA index_info(\"%1\")").arg(index));
            while (info.next())
                names << info.value(2).toString();
        }
    } else {
        QSqlQuery q = run(src.db,
                          QStringLiteral("select trim(s.rdb$field_name) from rdb$indices i "
                                         "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                                         "where i.rdb$relation_name = upper(?)"),
                          {src.table});
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

// Leading and trailing blanks and control characters removed.
QString trimmedText(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s.at(b).isSpace() || s.at(b).unicode() < 0x20))
        ++b;
    while (e > b && (s.at(e - 1).isSpace() || s.at(e - 1).unicode() < 0x20))
        --e;
    return s.mid(b, e - b);
}

// Numbers become locale-independent text, so 12.50 gives 12.5; a value that is not a number comes
// back as trimmed text.
QString decimalText(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return trimmedText(v.toString());
    // Shortest text that gives the double back, always with a point.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Converts one non-null value for binding; the caller writes NULL itself. A date or time that
// cannot be parsed becomes a null variant instead of an error.
QVariant boundValue(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Text: return trimmedText(dbText(v));
    case Kind::Date: {
        // Ten characters cover yyyy-MM-dd, so a string that also carries a time still yields its
        // date.
        const QDate d = v.metaType().id() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate)
                                                                 : v.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case Kind::Time: {
        const QString s = v.toString().trimmed();
        // Eight characters drop fractions: 08:30:15.250 is read as 08:30:15. A short 08:30 fails
        // here and is picked up by the hh:mm attempt below.
        QTime t = v.metaType().id() == QMetaType::QString ? QTime::fromString(s.left(8), QStringLiteral("hh:mm:ss"))
                                                           : v.toTime();
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("hh:mm"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case Kind::Timestamp: {
        const QDateTime t = v.metaType().id() == QMetaType::QString
                                ? QDateTime::fromString(v.toString().trimmed(), Qt::ISODate)
                                : v.toDateTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case Kind::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // Text such as 12.5 in an integer column does not convert, and is bound as decimal text
        // instead of being lost.
        return ok ? QVariant(n) : QVariant(decimalText(v));
    }
    case Kind::Decimal: return decimalText(v);
    case Kind::Blob: return v.toByteArray();
    case Kind::Other: break;
    }
    return v;
}

// A keyword stays in the text; any other value is bound.
QString placeholder(const QString &value, QVariantList &values)
{
    if (isKeyword(value))
        return value.toUpper();
    values << value;
    return QStringLiteral("?");
}

} // namespace

// Mode 0 writes INSERTs, any other mode UPDATEs. The script is built in a local list and output is
// touched only at the end, so an exception leaves the caller's script as it was.
void write_table_sql_script(const SqlSource &source, int mode, quint16 options, const QString &whereText,
                            SqlScript &output, int commitInterval, const QString &excluded, const QString &overrides,
                            const QString &target, const QString &dateFormat, const QString &timeFormat)
{
    Q_UNUSED(commitInterval)
    Q_UNUSED(dateFormat)
    Q_UNUSED(timeFormat)
    requireSafe(source.table);
    // A blank target means the statements address the source table itself; a given one is put in
    // upper case.
    const QString table = target.trimmed().isEmpty() ? source.table : target.trimmed().toUpper();
    requireSafe(table);

    QStringList excludedNames = splitItems(excluded);
    const std::vector<Item> overrideItems = splitAssignments(overrides);
    const std::vector<Item> whereItems = splitAssignments(whereText);
    if (options & woExcludeKeys)
        excludedNames << keyFields(source);
    auto isExcluded = [&](const QString &name) {
        return excludedNames.contains(name, Qt::CaseInsensitive);
    };

    // Built once and shared by the DELETE and every UPDATE, each of which carries its own copy of
    // the values.
    QVariantList whereValues;
    QStringList conditions;
    for (const Item &it : whereItems)
        conditions << it.name + QStringLiteral(" = ") + placeholder(it.value, whereValues);
    const QString where = conditions.join(QStringLiteral(" AND "));

    SqlScript lines;
    if (options & woDropTable)
        lines.append({QStringLiteral("DROP TABLE ") + table, {}});
    if (options & woDeleteFirst) {
        // Without a condition the DELETE would empty the whole table.
        if (where.isEmpty())
            throw DbError("Se requiere una condición para borrar.");
        lines.append({QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, whereValues});
    }

    if (options & woRows) {
        std::vector<Column> kept;
        // names, kept and the select list share one order, so index i means the same column in all
        // three and in q.value(i).
        for (const Column &c : storedColumns(source)) {
            if (isExcluded(c.name))
                continue;
            requireSafe(c.name);
            kept.push_back(c);
        }
        QStringList names;
        for (const Column &c : kept)
            names << c.name;
        QString select = QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                         source.table;
        if ((options & woCurrentRowOnly) && !source.rowFilter.isEmpty())
            select += QStringLiteral(" where ") + source.rowFilter;
        // Gives SQLite rows a fixed order; on Firebird the order is left to the server.
        if (isSqlite(source.db))
            select += QStringLiteral(" order by rowid");
        QSqlQuery q = run(source.db, select, (options & woCurrentRowOnly) ? source.rowValues : QVariantList{});
        while (!kept.empty() && q.next()) {
            QVariantList values;
            QStringList texts;
            for (int i = 0; i < int(kept.size()); ++i) {
                const Column &c = kept[size_t(i)];
                // Overrides apply only to INSERTs and win over the stored value, even a NULL.
                // Their text is bound as given, without the conversion by column kind.
                const Item *ov = mode == 0 ? findItem(overrideItems, c.name) : nullptr;
                if (ov) {
                    texts << placeholder(ov->value, values);
                } else if (q.value(i).isNull()) {
                    // NULL is written into the text and adds no value, so the count of question
                    // marks still matches.
                    texts << QStringLiteral("NULL");
                } else {
                    texts << QStringLiteral("?");
                    values << boundValue(q.value(i), c.kind);
                }
            }
            if (mode == 0) {
                lines.append({QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                  names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                  texts.join(QLatin1Char(',')) + QLatin1Char(')'),
                              values});
            } else {
                // Checked per row, so a source without rows needs no condition. Without one, the
                // UPDATE would change every row of the target.
                if (where.isEmpty())
                    throw DbError("Se requiere una condición para actualizar.");
                QStringList sets;
                for (int i = 0; i < names.size(); ++i)
                    sets << names[i] + QStringLiteral(" = ") + texts[i];
                // SET values come before WHERE values, as their question marks do: SET A = ?,B =
                // NULL WHERE ID = ? binds A, then ID. Each source row repeats the same condition.
                lines.append({QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                  sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + where,
                              values + whereValues});
            }
            if (options & woCurrentRowOnly)
                break;
        }
    }

    // With woAppend the new statements follow those already in output; otherwise they replace
    // them.
    if (!(options & woAppend))
        output.clear();
    output += lines;
}

} // namespace qv::products
