/*
 * Sets FBElectronicBills by whether a marker file exists; its contents are not read.
 */
#include "dm_data.h"

#include <QFileInfo>

bool TdmData::LoadTermConfig()
{
    return true;
}

bool TdmData::LoadConfig()
{
    return true;
}

void TdmData::read_dataBillsconexion()
{
    FBElectronicBills = QFileInfo::exists(programFolder() + QStringLiteral("configdatabill.bill"));
}
