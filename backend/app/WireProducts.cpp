#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installProductsWiring()
{
    auto &products = qv::products::productsSeams();
    products.deleteOnlineRecord = [](int id, int kind) { return qv::cloud::delete_registro_online(*dmData, id, kind); };
    // The vehicle windows and the workshop intake pick their client with the sale's picker.
    products.pickClient = salesSeams().pickClient;
    // The quick product, the dollar rate and the association picker of the sale editor.
    qv::products::ui::installSaleLookups();
}

} // namespace qv::app
