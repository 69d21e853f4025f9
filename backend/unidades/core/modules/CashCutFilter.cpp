/*
 * Builds a where-clause from pieces: each condition is stored with the values for its question
 * marks, and sql() joins the texts in the order they were added. Values must be bound in that same
 * order. range, user and client go through add or leave the object unchanged.
 */
#include "core/modules/CashCutFilter.h"

#include "core/db/SqlScript.h"

namespace qv::cashcut {

QList<int> clientIds(const QString &list)
{
    QList<int> ids;
    // Empty pieces are skipped, so "5,,7" gives 5 and 7, but a blank between commas is kept and
    // throws.
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok)
            throw DbError("lista de clientes no válida");
        ids << id;
    }
    return ids;
}

Where &Where::add(const QString &condition, const QVariantList &values)
{
    // The texts are later joined without brackets, so a condition containing "or" must bring its
    // own.
    m_parts << condition;
    m_values << values;
    return *this;
}

Where &Where::range(const Filter &f, const QString &dateColumn, const QString &stampColumn)
{
    if (f.byTime)
        return add(stampColumn + QStringLiteral(" between ? and ?"), {f.start, f.end});
    return add(dateColumn + QStringLiteral(" between ? and ?"), {f.start.date(), f.end.date()});
}

Where &Where::user(const Filter &f, const QString &column)
{
    return user(f.userId, column);
}

Where &Where::user(int userId, const QString &column)
{
    if (userId > 0)
        add(column + QStringLiteral(" = ?"), {userId});
    return *this;
}

Where &Where::client(const Filter &f, const QString &column)
{
    return client(f.clientKind, f.clientList, column);
}

Where &Where::client(int kind, const QString &list, const QString &column)
{
    if (kind != 1 && kind != 2 && kind != 3)
        return *this;
    const QList<int> ids = clientIds(list);
    // Handled before the marks are built, because "in ()" is not valid SQL.
    if (ids.isEmpty()) {
        if (kind != 2)
            add(QStringLiteral("1 = 0"));
        return *this;
    }
    QStringList marks;
    QVariantList values;
    for (int id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return add(column + (kind == 2 ? QStringLiteral(" not in (") : QStringLiteral(" in (")) +
                   marks.join(QLatin1Char(',')) + QLatin1Char(')'),
               values);
}

QString Where::sql() const
{
    return m_parts.isEmpty() ? QStringLiteral("1 = 1") : m_parts.join(QStringLiteral(" and "));
}

} // namespace qv::cashcut
