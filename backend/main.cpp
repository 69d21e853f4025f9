// qvdesk: one copy per computer, first-run set-up, wait window, the five data
// modules, then the main window chosen by the terminal's start mode.

#include "accounts/complements/frm_editorcomplemento.h"
#include "accounts/documents/ui/DocumentWindows.h"
#include "accounts/expenses/frm_DocOutEditor.h"
#include "accounts/layaway/ui/LayawayWindows.h"
#include "accounts/payments/frm_consultabonos.h"
#include "accounts/payments/frm_credpayment.h"
#include "accounts/payments/frm_pagoslote.h"
#include "accounts/payrun/frm_pagarCorrida.h"
#include "accounts/rentals/frm_calendarRenta.h"
#include "accounts/seams/AccountsSeams.h"
#include "accounts/ui/AccountsWindows.h"
#include "cashier/branchstock/frm_branchstock.h"
#include "inventory/pending/frm_SelectInPendientes.h"
#include "sales/workingcopy/LineDialogs.h"
#include "cashier/frm_mesas.h"
#include "cashier/floor/frm_Editorplaca.h"
#include "cashier/floor/frm_TablePickers.h"
#include "cashier/usersw/frm_changeUsersoft.h"
#include "cashier/waiting/frm_ListaEspera.h"
#include "cashier/accounts/frm_EditorEnespera.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/board/frm_calendar.h"
#include "cashier/linedialogs/frm_linedialogs.h"
#include "cashier/orders/frm_AddTmpPedidos.h"
#include "cashier/menu/frm_MenuPtv.h"
#include "cashier/seams/CashierSeams.h"
#include "cashier/containers/frm_envases.h"
#include "cloud/CloudRequest.h"
#include "cloud/calls/OtherCalls.h"
#include "cloud/calls/WhatsApp.h"
#include "cloud/dm_dataremote.h"
#include "cloud/seams/CloudSeams.h"
#include "cloud/upload/RunTimeUpload.h"
#include "cloud/upload/Uploads.h"
#include "core/firstrun/frm_wizard.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/firstrun/Startup.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/seams/CoreSeams.h"
#include "core/ui/QvApplication.h"
#include "core/ui/WidgetUiPort.h"
#include "core/ui/frm_splash.h"
#include "dialogs/frm_invoice_windows.h"
#include "inventory/entries/frm_in_editor.h"
#include "inventory/outputs/frm_selectChofer.h"
#include "inventory/seams/InventorySeams.h"
#include "main/documents/DocumentCancel.h"
#include "main/documents/DocumentLists.h"
#include "main/documents/frm_filter_docs.h"
#include "main/frm_main.h"
#include "main/seams/MainSeams.h"
#include "main/sync/SyncTriggers.h"
#include "products/catalogues/CatalogueTabs.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/frm_price_editors.h"
#include "products/editor/frm_product_editor.h"
#include "products/list/frm_product_admin.h"
#include "products/seams/ProductsSeams.h"
#include "products/ui/SaleLookups.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/frm_finish.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/quantity/frm_CatidadCovert.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "venta/EtapaFactura.h"

#include <QDateEdit>
#include <QPushButton>
#include <QDesktopServices>
#include <QUrl>
#include <QApplication>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <exception>
#include <instance/InstanceGuard.h>

int main(int argc, char *argv[])
{
    // Errors a window lets through are reported and the loop goes on (QvApplication.h).
    TQvApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    // The services reach the screen only through the UI port; upward calls of
    // core are installed here as their windows are built.
    qv::installWidgetUiPort();
    qv::coreSeams().askQuantity = [](double &qty) {
        TfrmQty dlg;
        dlg.FBBalanza = true;
        dlg.FBEdit = false;
        dlg.Tag = 0;
        dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };
    qv::coreSeams().askWeightForPrice = [](double unitPrice, double &qty) {
        TfrmCatidadCovert dlg;
        dlg.FBBalanza = true;
        dlg.FPreciounitario = unitPrice;
        dlg.edTotal->setValue(unitPrice);
        dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };

    qv::coreSeams().selectPrinter = qv::selection::ui::selectPrinter;
    qv::coreSeams().openInventoryEntry = [] { return qv::inventory::ui::runEntryModule(nullptr); };
    qv::coreSeams().openCatalogueManager = [](QWidget *parent) {
        TfrmCatMan catalogues(parent);
        catalogues.exec();
    };
    // The price-list editor of the configuration and the product editor of the sale screens.
    qv::coreSeams().editPriceList = editPriceDefinition;
    qv::salesSeams().editProduct = editExistingProduct;
    qv::products::productsSeams().deleteOnlineRecord = [](int id, int kind) {
        return qv::cloud::delete_registro_online(*dmData, id, kind);
    };
    qv::salesSeams().openOptionsMenu = openOptionsMenu;
    qv::coreSeams().checkBranchKey = [](const QString &key) { return qv::cloud::validate_claveSucursal(*dmData, key); };
    qv::coreSeams().sendWhatsApp = [](const QString &pdf, const QString &xml, const QString &phone) {
        return qv::cloud::sendInvoiceWhatsApp(*dmData, pdf, xml, phone);
    };
    // The product administrator of the pickers and the entry editor.
    qv::salesSeams().openProductManager = [](QWidget *parent) {
        TfrmProductAdmin admin(parent);
        admin.exec();
    };
    qv::inventorySeams().openProductAdmin = qv::salesSeams().openProductManager;
    // An output that served another branch's online sale tells the cloud at once when the branch sends at run time.
    qv::inventorySeams().servedOnlineSale = [](int idOnline) {
        try {
            if (qv::cloud::runTimeGates(*dmData, qv::products::moduleSwitches().nube).sendRuntime)
                qv::mainwin::reportServedOnlineSale(*dmData, idOnline);
        } catch (const qv::DbError &) {
            // The notice never stops the output.
        }
    };
    qv::salesSeams().openBranchStock = [](QWidget *parent) {
        TfrmConsultaS branches(parent);
        return branches.exec() == QDialog::Accepted;
    };
    // The order board's driver for an order sent out.
    qv::cloud::cloudSeams().selectDriver = [](QWidget *parent) {
        TfrmselectChofer driver(parent);
        return driver.exec() == QDialog::Accepted ? driver.FIDChofer : 0;
    };
    // The charge window's driver for an order delivery is the same picker.
    qv::cashierSeams().selectDriver = qv::cloud::cloudSeams().selectDriver;
    qv::cloud::cloudSeams().openBrowser = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    // A new cash movement goes up at once when the branch sends at run time; the
    // probe runs last, only when everything else allows the upload.
    qv::cashierSeams().uploadSwitches = [] {
        const qv::cloud::RunTimeGates g = qv::cloud::runTimeGates(*dmData, qv::products::moduleSwitches().nube);
        return qv::cash::UploadSwitches{g.cloudModule, g.sendRuntime, g.hasBranchKey, g.reachable};
    };
    qv::cashierSeams().uploadCashMove = [](int id) { return qv::cloud::insertfondocaja(*dmData, id); };
    qv::salesSeams().refundContainers = [](QWidget *parent) {
        TfrmdevEnvase refund(parent);
        refund.exec();
    };
    // The data of a new parked record and the kitchen state of an account's lines.
    qv::salesSeams().askParkDetails = qv::accounts::askParkDetails;
    qv::salesSeams().showKitchenStatus = qv::accounts::showKitchenStatus;
    // "Opciones" of the waiting tab: the account menu; the free tables of its transfer.
    qv::salesSeams().openAccountMenu = qv::plan::openAccountMenu;
    qv::salesSeams().pickFreeTable = qv::plan::pickFreeTable;
    // "Guardar" of the editor: the waiting list; the bag count before an order is handed over.
    qv::salesSeams().pickWaitingRecord = qv::waiting::pickWaitingRecord;
    qv::salesSeams().confirmBags = qv::usersw::confirmBags;
    // A finished sale and the products whose stock it moved go up at once through the same gates.
    qv::checkout::checkoutSeams().cloudPush = [](int document, const std::vector<int> &products) {
        qv::cloud::pushSale(*dmData, qv::products::moduleSwitches().nube, document, products);
    };
    // Orders on hold: their capture and the board, from the editor and the online orders.
    qv::cloud::cloudSeams().openOrderCapture = qv::orders::ui::openOrderCapture;
    qv::cloud::cloudSeams().openOrderCalendar = qv::board::ui::openOrderCalendar;
    qv::salesSeams().openOrderCalendar = [](QWidget *parent) {
        qv::board::ui::openOrderCalendar(parent, qv::board::Calendar, 0);
    };
    // A product's pictures, a line's total and the workshop data of a sale.
    qv::salesSeams().showImages = qv::linedialogs::ui::showProductImages;
    qv::salesSeams().editLineTotal = qv::linedialogs::ui::editLineTotal;
    qv::checkout::checkoutSeams().workshop = qv::linedialogs::ui::askWorkshopData;
    // The windows that adding a product to a sale opens; the promotion window and
    // the supplier's pending entries live in the cashier and inventory units.
    qv::sales::installLineDialogs();
    qv::sales::lineDialogs().promotion = [](qv::sales::PromoChoice &promo) {
        TfrmShowpromocion dlg(QApplication::activeWindow());
        dlg.FID = dlg.FIDP = promo.productId;
        dlg.lbProducto->setText(promo.desc);
        dlg.spnQty->setValue(promo.qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        promo.qty = dlg.spnQty->value();
        promo.sold = dlg.FIDP;
        return true;
    };
    qv::sales::lineDialogs().pendingEntry = [](qv::sales::PendingChoice &pc) {
        TfrmSelectInPendientes dlg(QApplication::activeWindow());
        dlg.FIDProd = pc.productId;
        dlg.FQty = pc.qty;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        pc.qty = dlg.FQty;
        pc.idProv = dlg.FIDProv;
        pc.qtyInv = dlg.FQtyInv;
        return true;
    };
    // The editor's finish: checks, charge, the document transaction and the ticket.
    qv::checkout::installCheckout();
    // "Uso de factura" and "Previo ": the invoicing unit seals, stamps and stores the invoice.
    qv::cfdi::installInvoiceStage();
    qv::cfdi::installInvoiceWindows();
    // Clients and the account pickers that the lower units open.
    qv::acct::installAccountsWindows();
    // The rental calendar of the editor and the product list, and the pick-up data of a rental's finish.
    qv::acct::installRentalWindows();
    // Payments on credit documents: the document list's payment windows and the down payment of a plan.
    qv::mainwin::documentWindows().creditPayment = [](QWidget *parent, int idDoc, bool stamped, bool showComplement) {
        TfrmCredpayment w(parent);
        w.FID = idDoc;
        w.FBTibrado = stamped && showComplement;
        return w.exec() == QDialog::Accepted;
    };
    qv::checkout::checkoutSeams().downPayment = [](int document, qv::Currency amount, int &payment, QDate &date) {
        TfrmCredpayment w;
        w.FID = document;
        w.FbEnganche = true;
        w.FAmountEnganche = amount;
        if (w.exec() != QDialog::Accepted)
            return false;
        payment = w.FIDCredito;
        date = w.dtFecha->date();
        return true;
    };
    qv::mainwin::documentWindows().downPayment = qv::checkout::checkoutSeams().downPayment;
    qv::mainwin::documentWindows().payNotesOfInvoice = [](QWidget *parent, int idBill) {
        TfrmAddpaymentFacturaToNotas w(parent);
        w.FIDBILL = idBill;
        w.exec();
        return w.FIDFocus;
    };
    qv::mainwin::documentWindows().batchPayments = [](QWidget *parent) {
        Tfrmpagoslote w(parent);
        return w.exec() == QDialog::Accepted;
    };
    qv::mainwin::documentWindows().documentPayments = [](QWidget *parent, int idDoc, bool pending) {
        Tfrmconsultabonos w(parent);
        w.FID = idDoc;
        w.cmdRefresh->setVisible(pending);
        w.cmdAdd->setVisible(pending);
        w.exec();
    };
    qv::mainwin::documentWindows().complements = [](QWidget *parent) {
        Tfrmeditorcomplemento w(parent);
        w.exec();
    };
    // The pay run of a planned document, and the expense documents.
    qv::mainwin::documentWindows().payInstalments = [](QWidget *parent, int idDoc) {
        TfrmPagarcorrida w(parent);
        w.FIDDoc = idDoc;
        try {
            if (const auto doc = qv::acct::pay::readCreditDocument(dmData->dbQXV2(), idDoc)) {
                w.FBTibrado = doc->bTimbrado == 1;
                w.FstrUiid = doc->uid.trimmed();
            }
        } catch (const std::exception &) {
        }
        return w.exec() == QDialog::Accepted;
    };
    qv::mainwin::documentWindows().editExpense = [](QWidget *parent, int tag, int idOut) {
        TfrmDocOutEditor w(parent);
        w.Tag = tag;
        w.FIDOUT = idOut;
        return w.exec() == QDialog::Accepted;
    };
    // Returns, credit notes, their related egress documents and the document list.
    qv::acct::installDocumentWindows();
    qv::mainwin::documentWindows().editReturn = qv::acct::editReturn;
    qv::mainwin::documentWindows().creditNote = qv::acct::creditNote;
    qv::mainwin::documentWindows().relatedEgress = qv::acct::relatedEgress;
    // Stored documents' lines, layaway deliveries and their exits gathered into a note.
    qv::mainwin::documentWindows().editLayaway = qv::acct::editLayaway;
    qv::mainwin::documentWindows().deliverLayaway = qv::acct::deliverLayaway;
    qv::mainwin::documentWindows().layawayOutput = qv::acct::layawayOutput;
    qv::acct::accountsSeams().creditPayment = qv::mainwin::documentWindows().creditPayment;
    // The document list lists, filters invoices and cancels as the main window does.
    qv::acct::accountsSeams().salesDocumentsSelect = qv::mainwin::docs::salesDocumentsSelect;
    qv::acct::accountsSeams().offersRestock = qv::mainwin::docs::offersRestock;
    qv::acct::accountsSeams().cancelSalesDocument = [](int id, int docClass, const QString &folio, bool restock) {
        return qv::mainwin::docs::cancelSalesDocument(*dmData, id, docClass, folio, restock);
    };
    qv::acct::accountsSeams().askInvoiceFilter = [](QWidget *parent, const qv::acct::UserScope &user,
                                                    qv::SqlStatement &query) {
        TfrmfilterBill filter(parent);
        if (filter.exec() != QDialog::Accepted)
            return false;
        query = qv::mainwin::docs::invoicesQuery(filter.filter(), user);
        return true;
    };
    // The vehicle windows and the workshop intake pick their client with the same picker.
    qv::products::productsSeams().pickClient = qv::salesSeams().pickClient;
    // The quick product, the dollar rate and the association picker of the sale editor.
    qv::products::ui::installSaleLookups();

    qv::InstanceGuard guard(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!guard.acquired()) {
        TSpanishDialog::MessageDlg(QStringLiteral("El sistema esta abierto."), mtInformation, mbOK);
        return 0;
    }

    if (!first_run_wizard())
        return 0;

    try {
        frmSplash = new TfrmSplash;
        frmSplash->show();
        frmSplash->repaint();
        QCoreApplication::processEvents();

        dmStyles = new TdmStyles(&app);
        // Reports a terminal file that does not open and lives without it; the login refuses then.
        dmData = new TdmData(&app);
        dmDatalocal = new TdmDatalocal(&app);
        dmdataremote = new Tdmdataremote(&app);
        dmdataPermisos = new TdmdataPermisos(&app);

        QWidget *mainWindow = nullptr;
        const int mode = dmData->localDatabaseOpen() ? dmDatalocal->validate_tiposoftware() : 0;
        if (mainWindowKindFor(mode) == MainWindowKind::Tables) {
            auto *mesas = new Tfrmmesas;
            mesas->Tag = 100;
            mainWindow = mesas;
        } else {
            frmMain = new TfrmMain;
            mainWindow = frmMain;
        }
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();

        delete frmSplash;
        frmSplash = nullptr;

        return app.exec();
    } catch (const std::exception &) {
        TSpanishDialog::MessageDlg(QStringLiteral("El sistema no pudo iniciarse."), mtInformation, mbOK);
        return 1;
    }
}
