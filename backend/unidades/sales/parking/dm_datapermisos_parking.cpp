/*
 * Turns a parked record into a note through convertParkedToNote, using the current multi-tax
 * setting, and logs the reason when that fails.
 */
#include "core/modules/dm_datapermisos.h"

#include "core/modules/dm_data.h"
#include "sales/parking/ChargeAccount.h"

void TdmdataPermisos::convertir_temporalToNotas(int idEspera)
{
    const qv::parking::NoteResult r =
        qv::parking::convertParkedToNote(*dmData, idEspera, dmData->multi_impuesto_activado());
    if (!r.ok())
        TdmData::Bitacora(QStringLiteral("El registro en espera %1 no se convirtió en nota: %2").arg(idEspera).arg(r.error));
}
