#pragma once
// The finish of TfrmDocEditor ("Finalizar F6"): the checks and confirmations in
// their order, the dialogs that complete the sale (seller, driver, rental
// pick-up, workshop, serial numbers, instalment plan, balances, charge), the
// credit limit, the status and payment form of the kind, the document
// transaction and what follows a save: the cloud push, the orders taken over,
// the ticket or document print, the drawer, the parked record's lock and the
// instalment plan. Nothing reaches the main database before the save; a stop
// leaves the working copy and the editor as they were.
//
// The editor's controls arrive as FinishForm; the dialogs as FinishDialogs
// (frm_finish fills them with the windows, tests with their own answers). An
// unset dialog reads as cancelled. No widget header.

#include "core/money/Currency.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/checkout/InstalmentPlan.h"
#include "sales/checkout/InvoiceStage.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <vector>

class QWidget;

namespace qv::checkout {

// What the finish reads of the editor.
struct FinishForm {
    int tag = 0;           // the editor's Tag: 0 new sale, 1 document, 45 delivered order
    int kind = 0;          // lucbTipoDocs
    int metodo = -1;       // lucbMetodopago; -1 blank
    int forma = -1;        // lucbPmtMtd; -1 blank
    int client = 0;        // FCID
    QString clientLabel;   // lbCliente
    QString rfc;           // FstrRFC
    bool stampOnly = false; // FBOnlyElectronicbill
    int billPendientes = 0;
    bool billVisible = false, billChecked = false; // chBill
    bool noStockVisible = false, noStockChecked = false; // chNoDescontar
    bool waterPanelVisible = false; // pnConfigAgua
    bool saldoVisible = false, saldoChecked = false;     // chSaldo
    bool ordenEntrega = false;                           // chOrdenentrega
    bool expiraVisible = false, entregaVisible = false, captureVisible = false;
    QDate expiration, delivery, capture; // invalid: blank
    bool retVisible = false, retEnabled = false, retChecked = false;
    int retencion = -1; // lucbPercretIva; -1 blank
    int usoCfdi = 0;
    QString account; // edCuenta
    QString notes;   // edMemo
    int idEspera = 0;
    QString esperaName; // FstrName
    int tipoOper = 0;   // FnTipoOper of the parked record
    int mesa = 0, userMesa = 0, idOnline = 0;
    QDate dateOnline;
    QStringList pedidos; // FstrListPedidos: orders taken over
    ReadCheck pedidosAsLoaded; // FPedidosLeidos: those orders as the editor loaded them
    bool accountButtonVisible = false; // cmdCuenta
    bool mesas = false;                // FBMesas
    bool multiTax = false;
    Currency total, sub, tax, totalComparativo;
    InvoiceFields invoice; // read with "Uso de factura"
};

struct WorkshopChoice {
    bool vehicleLeaves = false;
    int serviceSheet = 0, vehicle = 0, mechanic = 0;
};
enum class DialogAnswer { Ok, Cancel, Other };
struct BalanceChoice {
    Currency toCharge, applied; // FTotalE, FTotalN
    bool stamped = false;
    std::vector<AppliedBalance> rows;
};
struct ChargeRequest {
    int tender = 0; // preselected
    Currency total;
    bool bill = false;
};
struct ChargeResult {
    int tipTender = 0;
    Currency tipAmount;
    bool print = true;
    Currency received, change;
    std::array<Currency, TenderCount> tenders{};
};

struct FinishDialogs {
    std::function<bool(int &seller, Currency &percent)> seller;           // TfrmSelectSeller
    std::function<bool(int &driver)> driver;                              // TfrmselectChofer
    std::function<bool(QDate &date, QTime &time, QString &notes)> pickup; // TfrmconfirmDatosalquiler
    std::function<DialogAnswer(int client, WorkshopChoice &)> workshop;   // TfrmselectmecanicoAuto
    std::function<bool(const QString &desc, int qty, int product, QString &codes)> serials; // TfrmSelectDrawerCodes
    std::function<bool(int client, Currency total)> instalmentPlan;       // TfrmCorridapagos
    std::function<bool(int client, Currency total, BalanceChoice &)> balances; // TfrmEditorsaldos
    std::function<bool(const ChargeRequest &, ChargeResult &)> charge;    // TfrmCharge
    // The down payment of a stored plan on a note (TfrmCredpayment): true with
    // the payment's id and date.
    DownPaymentDialog downPayment;
    // The paid note kept as a quick-sale waiting record with its kitchen tickets.
    std::function<void(int document)> keepQuickSale;
};

// Where a stop leaves the focus.
enum class FinishFocus { None, Codebar, Metodo, Forma, Expiration, Delivery };

struct FinishOutcome {
    bool saved = false;
    bool wrote = false; // the document transaction ran (saved or not)
    FinishFocus focus = FinishFocus::None;
    QString notes;      // the notes to keep (the pick-up dialog may replace them)
    DocumentResult document;
    bool printTicket = false;
    InvoiceOutcome invoice; // "Uso de factura": what the invoice stage stamped and stored
};

// The procedure, from the preparation to what follows the save. Messages go
// through TSpanishDialog; the working copy is read from the terminal's file.
FinishOutcome finishDocument(const FinishForm &form, const FinishDialogs &dialogs);

// validar_existencias_documento: every stock-tracked line (and every component
// of a kit line) has the stock the working copy asks of it; the first that has
// not is named in "El producto ... no cuenta con stock suficiente.".
bool validarExistenciasDocumento(int kind, bool mesas);

// The credit-limit message, empty when the sale fits: refused when the limit
// is above 0 and below debt + total.
QString creditLimitMessage(Currency limit, Currency debt, Currency total);

// The audit reason of a saved document of `kind`: the text before the folio and
// after it, both empty for kinds without one.
std::pair<QString, QString> savedAuditReason(int kind, const QString &client);

// otras_impresoras: the terminal has an extra printer switched on.
bool otrasImpresoras();

// The cloud push after a save (documents and the products whose stock moved),
// installed by backend/main.cpp from the cloud unit. Unset: nothing is pushed.
struct CheckoutSeams {
    std::function<void(int document, const std::vector<int> &products)> cloudPush;
    // Lines taken from another branch's stock are staged for that branch under the
    // sale's client and folio (insert_tmpventaremota), installed from the cloud
    // unit; the synchronisation sends them. Unset: nothing is staged.
    std::function<void(const QString &client, int folio)> stageRemoteSales;
    // The pick-up date, time and note of a rental (TfrmconfirmDatosalquiler); true on OK.
    // Installed by accounts. Unset: a rental stops the finish as a missing window.
    std::function<bool(QWidget *parent, QDate &date, QTime &time, QString &notes)> askPickup;
    // The workshop data of a sale to a client with vehicles
    // (TfrmselectmecanicoAuto). Installed by cashier. Unset: the finish stops
    // and names the missing window.
    std::function<DialogAnswer(QWidget *parent, int client, WorkshopChoice &choice)> workshop;
    // The delivery driver of a sale when drivers are asked for (TfrmselectChofer):
    // true on OK with its FIDChofer. Installed with the inventory windows. Unset:
    // the finish stops and names the missing window.
    std::function<bool(QWidget *parent, int &driver)> askDriver;
    // The down payment of a stored plan on a note (TfrmCredpayment), installed
    // with the customer-accounts windows. Unset: a plan that asks for one is not stored.
    DownPaymentDialog downPayment;
    // The credit note of the unstamped balances in favour a stamped sale applied
    // (TfrmeditorNotecredito, Tag 1): the client, their amount, the documents
    // that generated them ("1,2") and the sale's invoice UUID. Installed with
    // the customer-accounts windows; unset, none is offered.
    std::function<void(int client, Currency amount, const QString &documentIds, const QString &uuid)> balancesCreditNote;
};
CheckoutSeams &checkoutSeams();

inline constexpr char NotProcessed[] = "El registro no pudo ser procesado.";
// The finish stops when a setting asks for a window (%1) this till does not have.
inline constexpr char MissingWindow[] = "La venta requiere la ventana de %1, que no esta disponible en este sistema.";

} // namespace qv::checkout
