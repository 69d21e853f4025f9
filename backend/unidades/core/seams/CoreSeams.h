#pragma once
// Calls from the core unit up to windows of higher units.
//
// The core windows open a few windows that higher subsystems build (the
// catalogue manager, the price-list editor, the printer picker) and ask the
// cloud for one thing. Core cannot include them, so it calls through these
// members. backend/main.cpp is the only place that installs them, before any
// window is built (the windows look at them when they are built); tests set
// their own. Each member names its caller, the unit that installs it, and what
// happens while it is not installed.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
struct TPriceDefinition;

namespace qv {

class Currency;

struct CoreSeams {
    // TdmData::printDocument, for the extra ticket printers after a preview.
    // Installed by accounts (the printer picker). Fills the chosen names; false
    // when cancelled. Unset: no extra copies follow a preview.
    std::function<bool(QStringList &printers)> selectPrinter;
    // The "Catálogos" buttons (TfrmCompanyEditor, the product picker, ...).
    // Installed by products: TfrmCatMan, shown modally. Unset: the action is
    // disabled, with a tooltip saying why.
    std::function<void(QWidget *parent)> openCatalogueManager;
    // TfrmCompanyEditor "Probar clave". Installed by cloud (the branch-key
    // check). True when the service accepts the key. Unset: the button is
    // disabled, with a tooltip saying why.
    std::function<bool(const QString &key)> checkBranchKey;
    // TfrmConfigG "Añadir"/"Editar" of price lists. Installed by products (the
    // price-list editor); tag 0 adds, 1 edits `row`. True when saved. Unset:
    // both buttons are disabled, with a tooltip saying why.
    std::function<bool(QWidget *parent, int tag, TPriceDefinition &row, bool &isMain)> editPriceList;
    // TdmdataPermisos::select_qty when the scale gives no number. Installed by
    // sales (TfrmQty in scale mode, starting at 1). True with the quantity on OK.
    // Unset: taken as cancelled.
    std::function<bool(double &qty)> askQuantity;
    // TdmdataPermisos::select_productoPesado when the scale gives no number.
    // Installed by sales (TfrmCatidadCovert in scale mode at `unitPrice`). True
    // with the weight on OK. Unset: taken as cancelled.
    std::function<bool(double unitPrice, double &qty)> askWeightForPrice;
    // TdmdataPermisos::read_preciovolatil. Installed by sales (the amount dialog
    // under `heading`). True with the amount on OK. Unset: taken as cancelled.
    std::function<bool(const QString &heading, Currency &amount)> askAmount;
    // TdmdataPermisos::moduloEntradasInventarios. Installed by inventory (the
    // entry editor, then the labels when asked). True when an entry was saved.
    // Unset: nothing opens and the answer is false.
    std::function<bool()> openInventoryEntry;
    // TdmdataPermisos::EnviarWhatsApp. Installed by cloud (the WhatsApp call of
    // the general service). The service's reply, or nullopt when the request
    // failed. Unset: nothing is sent and the failure is logged.
    std::function<std::optional<QString>(const QString &pdfPath, const QString &xmlPath, const QString &phone)>
        sendWhatsApp;
};

// The seams of this process (main thread).
CoreSeams &coreSeams();

} // namespace qv
