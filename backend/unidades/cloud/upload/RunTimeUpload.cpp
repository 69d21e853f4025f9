/*
 * Decides whether a saved sale goes to the cloud at once and, when every gate is open, sends the
 * document first and its products after it.
 */
#include "cloud/upload/RunTimeUpload.h"

#include "cloud/CloudRequest.h"
#include "cloud/upload/Uploads.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

namespace qv::cloud {

RunTimeGates runTimeGates(TdmData &dm, bool cloudModule)
{
    RunTimeGates g;
    g.cloudModule = cloudModule;
    g.sendRuntime = g.cloudModule && SendOnlineRunTime(dm);
    g.hasBranchKey = g.sendRuntime && !branchKey(dm).trimmed().isEmpty();
    g.reachable = g.hasBranchKey && verificarconexion();
    return g;
}

void pushSale(TdmData &dm, bool cloudModule, int document, const std::vector<int> &products)
{
    try {
        if (!runTimeGates(dm, cloudModule).open())
            return;
        insertIngresos(dm, document);
        // The results are not looked at: a sale or product that was not saved does not stop the
        // products after it.
        for (int product : products)
            insertProductos_online(dm, product);
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("Error al subir la venta : ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv::cloud
