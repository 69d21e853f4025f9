#pragma once
// Calls from the products unit up to higher units, installed by backend/main.cpp
// only; tests set their own and clear them. Each member names its caller, the
// unit that installs it and what happens while it is not installed.

#include <functional>

class QWidget;

namespace qv::products {

struct ProductsSeams {
    // TfrmCatMan "Eliminar" of an uploaded client category: asks the cloud to
    // delete record `id` of kind `kind` (3: client category); true only when the
    // service accepted. Installed by cloud (delete_registro_online). Unset: the
    // cloud is taken as unreachable and the row stays.
    std::function<bool(int id, int kind)> deleteOnlineRecord;
    // "Seleccionar cliente" of TfrmVehicleEditor and TfrminTaller: the client
    // administrator as a picker (Tag 3); true on OK with the chosen client.
    // Installed by accounts. Unset: the button is disabled.
    std::function<bool(QWidget *parent, int &clientId)> pickClient;
};

ProductsSeams &productsSeams();

} // namespace qv::products
