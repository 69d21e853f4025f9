#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installSalesWiring()
{
    SalesSeams &sales = salesSeams();
    // The product editor and the product administrator of the sale screens and pickers.
    sales.editProduct = editExistingProduct;
    sales.openProductManager = [](QWidget *parent) {
        TfrmProductAdmin admin(parent);
        admin.exec();
    };
    sales.openOptionsMenu = openOptionsMenu;
    sales.openBranchStock = [](QWidget *parent) {
        TfrmConsultaS branches(parent);
        return branches.exec() == QDialog::Accepted;
    };
    sales.refundContainers = [](QWidget *parent) {
        TfrmdevEnvase refund(parent);
        refund.exec();
    };
    // The data of a new parked record and the kitchen state of an account's lines.
    sales.askParkDetails = qv::accounts::askParkDetails;
    sales.showKitchenStatus = qv::accounts::showKitchenStatus;
    // "Opciones" of the waiting tab: the account menu; the free tables of its transfer.
    sales.openAccountMenu = qv::plan::openAccountMenu;
    sales.pickFreeTable = qv::plan::pickFreeTable;
    // "Guardar" of the editor: the waiting list; the bag count before an order is handed over.
    sales.pickWaitingRecord = qv::waiting::pickWaitingRecord;
    sales.confirmBags = qv::usersw::confirmBags;
    sales.openOrderCalendar = [](QWidget *parent) {
        qv::board::ui::openOrderCalendar(parent, qv::board::Calendar, 0);
    };
    // A product's pictures, a line's total and the workshop data of a sale.
    sales.showImages = qv::linedialogs::ui::showProductImages;
    sales.editLineTotal = qv::linedialogs::ui::editLineTotal;
    // "Lotes" of the search tab: the lot list of a product, for consultation only.
    sales.showLots = [](QWidget *parent, int productId, const QString &title) {
        Tfrmlistalotesptv lots(parent);
        lots.FIDProducto = productId;
        lots.FQty = 1;
        lots.lbName->setText(title);
        lots.cmdPrint->hide();
        lots.exec();
    };
    // "Actualizar" of the waiting tab: the main window's cloud run for today, not waited for.
    // The tables start mode has no main window: the run starts alone, with no
    // status bar to show it and no timer to hold off.
    sales.syncTodayOnline = [] {
        if (frmMain)
            frmMain->updateDataOnline(QDate::currentDate(), QDate::currentDate());
        else
            qv::mainwin::startSyncRun(*dmData, *dmdataremote, QDate::currentDate(), QDate::currentDate(), {});
    };
    // Codes 4, 11 and 13 of the options menu.
    sales.openPendingPayments = [](QWidget *parent) {
        TfrmlistBillComplementos bills(parent);
        bills.exec();
    };
    sales.consultPrices = [](QWidget *parent) {
        TfrmConsultaPrecios prices(parent);
        prices.exec();
    };
    sales.openCatalogues = coreSeams().openCatalogueManager;
    // The line editor's kit-part quantity and SAT key picker.
    sales.editKitPartQuantity = askKitPartQuantity;
    sales.pickSatProductKey = [](QWidget *parent, QString &clave) {
        TfrmSelectclvProd keys(parent);
        if (keys.exec() != QDialog::Accepted)
            return false;
        clave = keys.FstrClave;
        return true;
    };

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
        promo.sold = dlg.FTipo == 1 ? dlg.FIDP : promo.productId;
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
    auto &checkout = qv::checkout::checkoutSeams();
    checkout.workshop = qv::linedialogs::ui::askWorkshopData;
    // The delivery driver, and the lines sold from another branch's stock staged for it.
    checkout.askDriver = [](QWidget *parent, int &driver) {
        TfrmselectChofer w(parent);
        if (w.exec() != QDialog::Accepted)
            return false;
        driver = w.FIDChofer;
        return true;
    };
    checkout.stageRemoteSales = [](const QString &client, int folio) {
        qv::cloud::insert_tmpventaremota(*dmData, client, folio);
    };
    // The reason a line or a parked record goes.
    sales.askDeletionReason = [](QWidget *parent, QString &reason) {
        Tfrmmotivocancelregtmp w(parent);
        if (w.exec() != QDialog::Accepted)
            return false;
        reason = w.motivo();
        return true;
    };
    // A finished sale and the products whose stock it moved go up at once through the cloud's gates.
    checkout.cloudPush = [](int document, const std::vector<int> &products) {
        qv::cloud::pushSale(*dmData, qv::products::moduleSwitches().nube, document, products);
    };
    checkout.downPayment = [](int document, qv::Currency amount, bool stamped, const QString &uuid, int &payment,
                              QDate &date) {
        TfrmCredpayment w;
        w.FID = document;
        w.FbEnganche = true;
        w.FAmountEnganche = amount;
        w.FBTibrado = stamped && !uuid.trimmed().isEmpty();
        if (w.exec() != QDialog::Accepted)
            return false;
        payment = w.FIDCredito;
        date = w.dtFecha->date();
        return true;
    };
}

} // namespace qv::app
