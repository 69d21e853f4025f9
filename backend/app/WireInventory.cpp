#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installInventoryWiring()
{
    InventorySeams &inventory = inventorySeams();
    inventory.openProductAdmin = salesSeams().openProductManager;
    // An output that served another branch's online sale tells the cloud at once when the branch sends at run time.
    inventory.servedOnlineSale = [](int idOnline) {
        try {
            if (qv::cloud::runTimeGates(*dmData, qv::products::moduleSwitches().nube).sendRuntime)
                qv::mainwin::reportServedOnlineSale(*dmData, idOnline);
        } catch (const qv::DbError &) {
            // The notice never stops the output.
        }
    };
}

} // namespace qv::app
