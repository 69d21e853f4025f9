#pragma once
// The program put together in one place. Each unit declares its upward calls in
// its seams header; the functions here fill them with the windows and services of
// the higher units. `main` and the whole-program tests call installProgramWiring()
// alike, so a window a test reaches is one the running program reaches.
//
// Order matters where one unit's call reuses another's: sales before inventory and
// products, cloud before cashier, invoicing before accounts.

namespace qv::app {

void installCoreWiring();
void installSalesWiring();
void installInvoicingWiring();
void installAccountsWiring();
void installProductsWiring();
void installCloudWiring();
void installCashierWiring();
void installInventoryWiring();
void installMainWiring();

// The UI port and every unit's upward calls, in the order above.
void installProgramWiring();

} // namespace qv::app
