/*
 * Turns driver values into plain Qt types and finds result columns by name through positions
 * gathered once per query.
 */
#include "core/db/DbValues.h"

#include "core/db/SqlScript.h"

#include <QSqlRecord>

namespace qv {

QString dbText(const QVariant &raw)
{
    if (raw.isNull())
        return {};
    if (raw.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(raw.toByteArray());
    return raw.toString();
}

// Holds a reference, so the query must outlive this object, and value() reads the row the query
// stands on at that moment. Names are lowercased here and on lookup; of two equal names the later
// column wins.
NamedColumns::NamedColumns(const QSqlQuery &q) : q_(q)
{
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        positions_.insert(record.fieldName(i).toLower(), i);
}

QVariant NamedColumns::value(const char *column) const
{
    const auto it = positions_.constFind(QString::fromLatin1(column).toLower());
    if (it == positions_.cend())
        throw DbError(std::string("no column ") + column + " in the result");
    return q_.value(*it);
}

} // namespace qv
