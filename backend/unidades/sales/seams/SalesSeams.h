#pragma once
// Calls from the sales unit up to windows of higher units. Sales cannot include
// them, so it calls through these members. backend/main.cpp is the only place
// that installs them; tests set their own. Each member names its caller, the
// unit that installs it, and what happens while it is not installed.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

class QWidget;
class TfrmDocEditor;

namespace qv {

// What the waiting list (TfrmListaEspera) answers when a sale is parked: a new
// record (tipo 0) or the sale applied to record `id` (tipo 1).
struct WaitingChoice {
    int tipo = 0;
    int id = 0;
    QString name;
    QDate dtEntrega;
};
// The save dialog of a new parked record (TfrmEditorsaveTmp): in, whether
// kitchen tickets per area are in use, the client and the comments; out, the
// description, the kind (TIPO_OPER), comments, promised date and time, and an
// advance taken with its payment form (-1 when none was read).
struct ParkDetails {
    bool restaurant = false;
    QString cliente, notas;
    QString desc;
    int tipo = 0;
    QDate date;
    QTime time;
    bool cobrar = false;
    Currency monto;
    int formaPago = -1;
};
// The document a conversion starts from (TfrmListDocs).
struct ConvertChoice {
    int typeDocPrev = 0, id = 0, cid = 0, pmt = 0;
    QString noCuenta;
};
// The notes ticked in TfrmListanotas for one invoice; the working copy already
// holds their lines when the picker returns.
struct NotesChoice {
    int clientId = 0;
    bool pendientes = false;
    QList<int> ids;
    QStringList folios;
    ReadCheck asLoaded; // the notes as they were just before their lines were loaded
};
// The ad-hoc product typed in TfrmEditorspeedproduct.
struct SpeedProduct {
    Currency venta, cost;
    double perc = 0; // percentage of the chosen tax
    bool taxIncluded = false;
    QString clvUnidad, clvProducto, unidad, desc, clvTax, tasa, factor, moneda;
    double qty = 1;
    int idMoneda = 1, idTax = 0;
    Currency cambio = Currency::fromDouble(1);
};

struct SalesSeams {
    // TfrmSelectProductEx2 "Productos". Installed by products (the product
    // manager, shown modally). Unset: the action does nothing.
    std::function<void(QWidget *parent)> openProductManager;

    // TfrmDocEditor "Finalizar F6": checks, charges and saves the document in the
    // working copy, prints it and resets the editor. Installed by the document
    // finish. Unset: the button is disabled.
    std::function<void(TfrmDocEditor &editor)> finishDocument;
    // TfrmDocEditor "Previo " (F5): the invoice of the working copy, sealed but
    // not stamped, in the preview. Installed by the document finish. Unset: the
    // button does nothing.
    std::function<void(TfrmDocEditor &editor)> previewInvoice;
    // "Rentas" of the search tab: the rental calendar (TfrmcalendarRenta) of a
    // product. Installed by accounts. Unset: nothing.
    std::function<void(QWidget *parent, int productId, const QString &desc)> showRentalCalendar;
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
    // TfrmDocEditor "Agregar F2" with "Asociaciones": the association picker
    // over `query` (the editor offers only parts in stock or virtual, with one
    // row per code); true on OK with the product. Installed by products.
    // Unset: cancelled.
    std::function<bool(QWidget *parent, const QString &query, int &productId)> pickAssociation;
    // TfrmDocEditor "Sucursales": the stock query in other branches
    // (TfrmConsultaS), which may add lines to the working copy; true on OK.
    // Installed by cashier. Unset: the button is disabled.
    std::function<bool(QWidget *parent)> openBranchStock;
    // TfrmDocEditor "Opciones": the options menu (TfrmMenuPtv), shown modally;
    // returns its FTipoAccion, -1 when it was closed without a choice. The
    // editor runs the action of the code. Installed by cashier. Unset: the
    // button is disabled.
    std::function<int(QWidget *parent)> openOptionsMenu;

    // TfrmDocEditor "Guardar": the waiting list (TfrmListaEspera); false when
    // cancelled. Installed by cashier. Unset: the sale is parked as a new record.
    std::function<bool(QWidget *parent, WaitingChoice &choice)> pickWaitingRecord;
    // TfrmDocEditor "Guardar" of a new record: the save dialog
    // (TfrmEditorsaveTmp); false when cancelled. Installed by cashier. Unset: a
    // new record is parked under the client's name, kind 0, without advance.
    std::function<bool(QWidget *parent, ParkDetails &details)> askParkDetails;
    // The bag count confirmation (TfrmconfirmacionBolsas) of a record packed
    // in `bags` bags; true on OK. Installed by cashier. Unset: confirmed.
    std::function<bool(QWidget *parent, int bags)> confirmBags;
    // "Opciones" of the "En espera" tab: the account menu (TfrmEditorplaca) of
    // a record; its FIDTipo, -1 when cancelled. Installed by cashier. Unset:
    // the button is disabled.
    std::function<int(QWidget *parent, int id, const QString &cuenta)> openAccountMenu;
    // The free tables (TfrmlistaMesas, Tag 2); true on OK with the table.
    // Installed by cashier. Unset: no transfer.
    std::function<bool(QWidget *parent, int &mesa, QString &name)> pickFreeTable;
    // "Estatus" of a dine-in account: the kitchen status window
    // (TfrmEditorEnespera); true on OK. Installed by cashier. Unset: nothing.
    std::function<bool(QWidget *parent, int id, const QString &name)> showKitchenStatus;
    // "Filtrar": the kind filter (Tfrmfiltertipo); the chosen item, -1 when
    // cancelled. Installed by cashier. Unset: the button is disabled.
    std::function<int(QWidget *parent)> pickKindFilter;
    // The order calendar (Tfrmcalendar). Installed by cashier. Unset: nothing.
    std::function<void(QWidget *parent)> openOrderCalendar;
    // "Actualizar": the main window's cloud run for today's records. Installed
    // by main. Unset: only the list is read again.
    std::function<void()> syncTodayOnline;

    // The operations of the options menu that open other subsystems' windows.
    // Installed by accounts, products and cashier. Unset: the operation does nothing.
    std::function<bool(QWidget *parent, int mode, ConvertChoice &choice)> pickDocumentToConvert; // codes 1, 2, 10
    std::function<bool(QWidget *parent, int &clientId, QList<int> &documents)> pickDocumentsToLoad; // code 3
    // "Notas": the notes picker for the client; on OK it fills the working copy with the notes' lines.
    std::function<bool(QWidget *parent, int clientId, NotesChoice &choice)> pickNotesForInvoice;
    std::function<void(QWidget *parent)> openPendingPayments;                                   // code 4
    std::function<bool(QWidget *parent, SpeedProduct &product)> askSpeedProduct;                // code 5
    std::function<bool(QWidget *parent)> loadSaleFromOtherDb;                                   // code 6
    std::function<bool(QWidget *parent, int clientId)> newBalanceInFavour;                      // code 8
    std::function<void(QWidget *parent)> consultPrices;                                         // code 11
    std::function<void(QWidget *parent)> openCatalogues;                                        // code 13
    std::function<bool(QWidget *parent, Currency &rate)> editDollarRate;                        // code 15
    // "Modificar" of the lines grid: the total editor (TfrmadminEdditTotal) of
    // a line; true on OK with the new unit price with taxes. Installed by
    // cashier. Unset: the item does nothing.
    std::function<bool(QWidget *parent, double qty, Currency unit, Currency total, Currency &newUnit)> editLineTotal;
    // TfrmProductEditorEx "Editar" of a kit part and its SAT key button: the kit-part
    // editor (Tfrmeditorpartskits, true on OK with quantity and fraction) and the SAT
    // key picker (TfrmSelectclvProd, true on OK with the key). Installed by products.
    // Unset: the action does nothing.
    std::function<bool(QWidget *parent, double &qty, int &fraction)> editKitPartQuantity;
    std::function<bool(QWidget *parent, QString &clave)> pickSatProductKey;
};

// The seams of this process (main thread).
SalesSeams &salesSeams();

} // namespace qv
