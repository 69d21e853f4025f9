#pragma once
// Another till on the same main database: a connection of its own that commits
// each statement as that till would, while the test's data modules keep what
// their windows read.

#include "TestDb.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace qvtest {

inline void otherTill(const QString &sql, const QVariantList &values = {})
{
    const QString name = QStringLiteral("qv_other_till");
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), name);
        if (!other.open()) {
            ADD_FAILURE() << "the other till cannot connect: " << qPrintable(other.lastError().text());
            return;
        }
        exec(other, sql, values);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace qvtest
