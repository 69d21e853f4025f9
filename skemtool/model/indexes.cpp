/*
 * Builds the CREATE INDEX statement of one index from its flags, table and either an expression or
 * a list of columns.
 */
#include "indexes.h"

namespace skem::model {

QString TIdxData::GetCreateText() const
{
    QString text = QStringLiteral("CREATE ");
    if (Unique)
        text += QStringLiteral("UNIQUE ");
    if (Descending)
        text += QStringLiteral("DESC ");
    text += QStringLiteral("INDEX ") + QuoteName(Name) + QStringLiteral(" ON ") + QuoteName(TableName);
    // An expression index has no column list: ExpressionSource brings its own parentheses and
    // Segments is ignored.
    if (!ExpressionSource.isEmpty())
        return text + QStringLiteral(" COMPUTED BY") + EndSource(ExpressionSource) + QLatin1Char(';');
    QStringList cols;
    for (const QString &s : Segments)
        cols << QuoteName(s);
    return text + QLatin1Char('(') + cols.join(QLatin1Char(',')) + QStringLiteral(");");
}

} // namespace skem::model
