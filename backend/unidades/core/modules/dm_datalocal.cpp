#include "core/modules/dm_datalocal.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"


TdmDatalocal *dmDatalocal = nullptr;

TdmDatalocal::TdmDatalocal(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmDatalocal"));
}

int TdmDatalocal::validate_tiposoftware()
{
    // Start-up asks this before any window exists and goes on without the
    // terminal's file when it cannot be read: an unreadable mode is the ribbon's.
    try {
        return qv::scalarInt(dmData->dbLocal(), QStringLiteral("select bModoSoftware from config where id = 1"));
    } catch (const qv::DbError &) {
        return 0;
    }
}
