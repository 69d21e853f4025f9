#pragma once
// Calls from the sales unit up to windows of higher units. Sales cannot include
// them, so it calls through these members. backend/main.cpp is the only place
// that installs them; tests set their own. Each member names its caller, the
// unit that installs it, and what happens while it is not installed.

#include <QString>
#include <functional>

class QWidget;
class TfrmDocEditor;

namespace qv {

struct SalesSeams {
    // TfrmSelectProductEx2 "Productos". Installed by products (the product
    // manager, shown modally). Unset: the action does nothing.
    std::function<void(QWidget *parent)> openProductManager;

    // TfrmDocEditor "Finalizar F6": checks, charges and saves the document in the
    // working copy, prints it and resets the editor. Installed by the document
    // finish. Unset: the button is disabled.
    std::function<void(TfrmDocEditor &editor)> finishDocument;
    // TfrmDocEditor "Cliente": the client administrator in pick mode (Tag 3),
    // the current client preselected; true on OK with the chosen id. Installed
    // by accounts. Unset: the button does nothing.
    std::function<bool(QWidget *parent, int &clientId)> pickClient;
    // TfrmDocEditor, the client's name: the read-only client card. Installed by
    // accounts. Unset: nothing.
    std::function<void(QWidget *parent, int clientId)> showClientCard;
    // TfrmDocEditor "Eliminar F4" and "Eliminar" of "En espera": the deletion
    // reason window; true on OK with the reason. Installed by cashier. Unset:
    // no reason is asked and the deletion goes on without one.
    std::function<bool(QWidget *parent, QString &reason)> askDeletionReason;
    // TfrmDocEditor "Editar" of the search tab: the product editor in edit
    // mode; true on OK. Installed by products. Unset: nothing.
    std::function<bool(QWidget *parent, int productId)> editProduct;
    // TfrmDocEditor "Imagenes" and "Lotes" of the search tab: the image list
    // and the lot list for consultation. Installed by cashier and accounts.
    // Unset: nothing.
    std::function<bool(QWidget *parent, int productId, const QString &title)> showImages;
    std::function<void(QWidget *parent, int productId, const QString &title)> showLots;
    // TfrmDocEditor "Dev. envase": the returnable-container refund. Installed
    // by cashier. Unset: nothing.
    std::function<void(QWidget *parent)> refundContainers;
    // TfrmDocEditor "Agregar F2" with "Asociaciones": the association picker;
    // true on OK with the product. Installed by products. Unset: cancelled.
    std::function<bool(QWidget *parent, int &productId)> pickAssociation;
    // TfrmDocEditor "Opciones": the options menu (TfrmMenuPtv), shown modally;
    // returns its FTipoAccion, -1 when it was closed without a choice. The
    // editor runs the action of the code. Installed by cashier. Unset: the
    // button is disabled.
    std::function<int(QWidget *parent)> openOptionsMenu;
};

// The seams of this process (main thread).
SalesSeams &salesSeams();

} // namespace qv
