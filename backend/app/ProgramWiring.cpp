#include "ProgramWiring.h"

#include "core/ui/WidgetUiPort.h"

namespace qv::app {

void installProgramWiring()
{
    // The services reach the screen only through the UI port.
    qv::installWidgetUiPort();
    installCoreWiring();
    installSalesWiring();
    installInvoicingWiring();
    installAccountsWiring();
    installProductsWiring();
    installCloudWiring();
    installCashierWiring();
    installInventoryWiring();
    installMainWiring();
}

} // namespace qv::app
