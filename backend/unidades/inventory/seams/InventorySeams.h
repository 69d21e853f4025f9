#pragma once
// Calls from the inventory unit to pieces other units build. backend/main.cpp
// is the only place that installs them; tests set their own. Each member names
// its caller, the unit that installs it, and what happens while it is unset.

#include <QString>
#include <functional>

class QWidget;

namespace qv {

struct InventorySeams {
    // TfrmInEditor "Proveedores", "Catálogos", "Productos" and "Nuevo".
    // Installed by products. Unset: the buttons are disabled.
    std::function<void(QWidget *parent)> openSupplierAdmin;
    std::function<void(QWidget *parent)> openCatalogueManager;
    std::function<void(QWidget *parent)> openProductAdmin;
    // A new product prefilled from a line; the saved product's id, 0 when cancelled.
    struct NewProduct {
        QString code, codeEx, barcode, desc, claveProdSat;
        double cost = 0;
        int unit = 0, supplier = 0;
    };
    std::function<int(QWidget *parent, const NewProduct &prefill)> createProduct;
    // The output save's notice that it served another branch's online sale
    // (cloud operation 6, when operations are sent at once). Installed by main.
    // Unset: nothing is sent and the background run does not send it either.
    std::function<void(int idOnline)> servedOnlineSale;
};

InventorySeams &inventorySeams();

} // namespace qv
