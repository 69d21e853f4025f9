/*
 * Two anchored pattern checks on SQL text, each with its expression built once on first use: one
 * spots a commit statement, the other a bare identifier.
 */
#include "core/db/SqlScript.h"

#include <QRegularExpression>

namespace qv {

bool isCommitWork(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool isSafeIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]+$"));
    return re.match(name).hasMatch();
}

} // namespace qv
