#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installMainWiring()
{
    auto &docs = qv::mainwin::documentWindows();
    // Payments on credit documents: the document list's payment windows and the down payment of a plan.
    docs.creditPayment = qv::acct::accountsSeams().creditPayment;
    docs.downPayment = qv::checkout::checkoutSeams().downPayment;
    docs.payNotesOfInvoice = [](QWidget *parent, int idBill) {
        TfrmAddpaymentFacturaToNotas w(parent);
        w.FIDBILL = idBill;
        w.exec();
        return w.FIDFocus;
    };
    docs.batchPayments = [](QWidget *parent) {
        Tfrmpagoslote w(parent);
        return w.exec() == QDialog::Accepted;
    };
    docs.documentPayments = [](QWidget *parent, int idDoc, bool pending) {
        Tfrmconsultabonos w(parent);
        w.FID = idDoc;
        w.cmdRefresh->setVisible(pending);
        w.cmdAdd->setVisible(pending);
        w.exec();
    };
    docs.complements = [](QWidget *parent) {
        Tfrmeditorcomplemento w(parent);
        w.exec();
    };
    // The pay run of a planned document, and the expense documents.
    docs.payInstalments = [](QWidget *parent, int idDoc) {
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
    docs.editExpense = [](QWidget *parent, int tag, int idOut) {
        TfrmDocOutEditor w(parent);
        w.Tag = tag;
        w.FIDOUT = idOut;
        return w.exec() == QDialog::Accepted;
    };
    docs.editReturn = qv::acct::editReturn;
    docs.creditNote = qv::acct::creditNote;
    docs.cloudPayment = qv::acct::cloudPayment;
    docs.relatedEgress = qv::acct::relatedEgress;
    // Stored documents' lines, layaway deliveries and their exits gathered into a note.
    docs.editLayaway = qv::acct::editLayaway;
    docs.deliverLayaway = qv::acct::deliverLayaway;
    docs.layawayOutput = qv::acct::layawayOutput;
}

} // namespace qv::app
