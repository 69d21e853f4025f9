#pragma once
// Failing each statement of a save in turn, for the all-or-nothing tests: a
// trigger on the main database raises 'falla forzada' on `event` of `table`
// where `condition` holds, while `saveAndCheck` runs.

#include "core/modules/dm_data.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qvtest {

struct ForcedFailure {
    const char *name, *table, *event, *condition;
};

// PSQL as it stands: a prepared statement would take its variables for placeholders.
inline void runUnprepared(const QString &sql)
{
    QSqlQuery q(dmData->dbQXV2());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
}

inline void eachForcedFailure(const std::vector<ForcedFailure> &cases, const std::function<void()> &saveAndCheck)
{
    runUnprepared(QStringLiteral("create exception E_FORZADO 'falla forzada'"));
    for (const ForcedFailure &c : cases) {
        SCOPED_TRACE(c.name);
        runUnprepared(QStringLiteral("create trigger T_FORZADO for %1 active %2 position 10 as begin if (%3) then "
                                     "exception E_FORZADO; end")
                          .arg(QLatin1String(c.table), QLatin1String(c.event), QLatin1String(c.condition)));
        saveAndCheck();
        runUnprepared(QStringLiteral("drop trigger T_FORZADO"));
    }
    runUnprepared(QStringLiteral("drop exception E_FORZADO"));
}

} // namespace qvtest
