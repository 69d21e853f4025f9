#include "cloud/dm_dataremote.h"

Tdmdataremote *dmdataremote = nullptr;

Tdmdataremote::Tdmdataremote(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmdataremote"));
    DataModuleCreate();
}
