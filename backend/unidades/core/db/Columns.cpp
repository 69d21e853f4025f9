/*
 * Builds the three parts of a row copy from one column list: the select list, the insert text and
 * the converted values. All three walk the list in the same order, so a value keeps its place from
 * the select through to the bound mark.
 */
#include "core/db/Columns.h"

#include "core/db/DbValues.h"

#include <QDate>

namespace qv::columns {

QString selectList(ColumnList columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << QLatin1String(c.source);
    return names.join(QStringLiteral(", "));
}

QString insertSql(const QString &table, ColumnList columns, const QStringList &extra)
{
    QStringList names;
    for (const Column &c : columns)
        names << QLatin1String(c.target);
    names << extra;
    // One mark per target, extras included: two columns and one extra give three marks, so the
    // caller must append one value.
    QStringList marks(names.size(), QStringLiteral("?"));
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                 marks.join(QLatin1Char(',')));
}

QVariantList values(const QSqlQuery &row, ColumnList columns)
{
    QVariantList out;
    out.reserve(qsizetype(columns.size()));
    int i = 0;
    for (const Column &c : columns) {
        // Read by position: the query must select exactly these sources first, in list order.
        const QVariant v = row.value(i++);
        switch (c.kind) {
        case Kind::Int:
            out << v.toInt();
            break;
        case Kind::Flag:
            // A source of 2 or NULL gives 0.
            out << (v.toInt() == 1 ? 1 : 0);
            break;
        case Kind::Double:
            out << v.toDouble();
            break;
        case Kind::Money:
            out << Currency::fromVariant(v).toSql();
            break;
        case Kind::Text:
            out << dbText(v);
            break;
        case Kind::Date:
            out << (v.isNull() ? QVariant() : QVariant(v.toDate()));
            break;
        }
    }
    return out;
}

} // namespace qv::columns
