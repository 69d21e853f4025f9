/*
 * Builds the shared style object on its layout storage; the constructor itself runs
 * DataModuleCreate, which starts the editor flag cleared.
 */
#include "core/modules/dm_styles.h"

#include "core/modules/dm_data.h"

TdmStyles *dmStyles = nullptr;

TdmStyles::TdmStyles(QObject *parent)
    : QObject(parent), m_storage(TdmData::programFolder() + QStringLiteral("persist.xml"))
{
    setObjectName(QStringLiteral("dmStyles"));
    DataModuleCreate();
}

void TdmStyles::DataModuleCreate()
{
    FBShowFormDocments = false;
}
