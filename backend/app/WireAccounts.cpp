#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installAccountsWiring()
{
    // Clients and the account pickers that the lower units open.
    qv::acct::installAccountsWindows();
    // The rental calendar of the editor and the product list, and the pick-up data of a rental's finish.
    qv::acct::installRentalWindows();
    // Returns, credit notes, their related egress documents and the document list.
    qv::acct::installDocumentWindows();
    // The credit note of balances in favour that a stamped sale applied.
    qv::checkout::checkoutSeams().balancesCreditNote = [](int client, qv::Currency amount, const QString &ids,
                                                          const QString &uuid) {
        qv::acct::creditNote(nullptr, 1, 0, client, amount, 0, ids, uuid);
    };

    auto &accounts = qv::acct::accountsSeams();
    accounts.creditPayment = [](QWidget *parent, int idDoc, bool stamped, bool showComplement) {
        TfrmCredpayment w(parent);
        w.FID = idDoc;
        w.FBTibrado = stamped && showComplement;
        return w.exec() == QDialog::Accepted;
    };
    // The document list lists, filters invoices and cancels as the main window does.
    accounts.salesDocumentsSelect = qv::mainwin::docs::salesDocumentsSelect;
    accounts.offersRestock = qv::mainwin::docs::offersRestock;
    accounts.cancelSalesDocument = qv::mainwin::docs::cancelFromDocumentList;
    accounts.askInvoiceFilter = [](QWidget *parent, const qv::acct::UserScope &user, qv::SqlStatement &query) {
        TfrmfilterBill filter(parent);
        if (filter.exec() != QDialog::Accepted)
            return false;
        query = qv::mainwin::docs::invoicesQuery(filter.filter(), user);
        return true;
    };
}

} // namespace qv::app
