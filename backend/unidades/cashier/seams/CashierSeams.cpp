/*
 * Holds one set of cloud and dialog callbacks for the whole process and tries to upload a new cash
 * movement immediately, catching standard exceptions so that its caller carries on.
 */
#include "cashier/seams/CashierSeams.h"

#include "core/modules/dm_data.h"

namespace qv {

CashierSeams &cashierSeams()
{
    static CashierSeams seams;
    return seams;
}

void uploadCashMoveAtOnce(int movementId)
{
    const CashierSeams &seams = cashierSeams();
    try {
        if (seams.uploadSwitches && seams.uploadCashMove && cash::uploadAtOnce(seams.uploadSwitches()))
            seams.uploadCashMove(movementId);
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("Error al subir fondo de caja : ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
