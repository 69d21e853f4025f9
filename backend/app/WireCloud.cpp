#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installCloudWiring()
{
    auto &cloud = qv::cloud::cloudSeams();
    // The order board's driver for an order sent out.
    cloud.selectDriver = [](QWidget *parent) {
        TfrmselectChofer driver(parent);
        return driver.exec() == QDialog::Accepted ? driver.FIDChofer : 0;
    };
    cloud.openBrowser = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    // Orders on hold: their capture and the board, from the editor and the online orders.
    cloud.openOrderCapture = qv::orders::ui::openOrderCapture;
    cloud.openOrderCalendar = qv::board::ui::openOrderCalendar;
    // The order board's prints: the purchase list (0 sums every record) and the account ticket.
    cloud.printPurchaseList = [](int id) { dmdataPermisos->imprimir_registros_comprar(id); };
    cloud.printWaitingTicket = [](int id) { dmDatalocal->printDocument_espera(id, false, false); };
    // A delivered order becomes a sale in the document editor; an invoiced one is charged.
    cloud.chargeWaitingRecord = [](QWidget *parent, int id, int clientId) {
        TfrmDocEditor editor(parent);
        editor.FnTypeDocPrev = 0;
        editor.FID = id;
        editor.FIDEspera = id;
        editor.FCID = clientId;
        editor.FTIPO = 0;
        editor.Tag = 45;
        editor.FPMT = 0;
        editor.FNO_CUENTA = QStringLiteral("S/D");
        editor.exec();
    };
    cloud.payDocument = [](QWidget *parent, int id, bool stamped) {
        qv::acct::accountsSeams().creditPayment(parent, id, stamped, stamped);
    };
}

} // namespace qv::app
