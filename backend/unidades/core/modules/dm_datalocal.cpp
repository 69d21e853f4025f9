#include "core/modules/dm_datalocal.h"

#include "core/modules/dm_data.h"

#include <QSqlQuery>

TdmDatalocal *dmDatalocal = nullptr;

TdmDatalocal::TdmDatalocal(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmDatalocal"));
}

int TdmDatalocal::validate_tiposoftware()
{
    QSqlQuery q = dmData->localQuery();
    if (!q.exec(QStringLiteral("select bModoSoftware from config where id = 1")) || !q.next())
        return 0;
    return q.value(0).toInt();
}
