#include "core/modules/dm_datapermisos.h"

TdmdataPermisos *dmdataPermisos = nullptr;

TdmdataPermisos::TdmdataPermisos(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmdataPermisos"));
}
