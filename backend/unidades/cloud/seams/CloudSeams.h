#pragma once
// Calls from the cloud unit's windows to windows of other units, installed by
// backend/main.cpp only; tests set their own and clear them. While a member is not
// installed, the command that needs it is disabled.

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace qv::cloud {

struct CloudSeams {
    // Order capture (TfrmAddTmpPedidos), shown modally; cashier.
    std::function<void(QWidget *parent)> openOrderCapture;
    // Order calendar (Tfrmcalendar) with Tag 100 (stock comparison) or 200 (purchase
    // adjustment) for waiting record `id`; cashier.
    std::function<void(QWidget *parent, int tag, int id)> openOrderCalendar;
    // Purchase list of record `id`, or of all records summed by description for 0.
    std::function<void(int id)> printPurchaseList;
    // The record's account ticket (TdmDatalocal.printDocument_espera, first print kind).
    std::function<void(int id)> printWaitingTicket;
    // The driver picker (TfrmselectChofer): the chosen driver's id, 0 when none.
    std::function<int(QWidget *parent)> selectDriver;
    // The sales document editor turning record `id` of client `clientId` into a sale.
    std::function<void(QWidget *parent, int id, int clientId)> chargeWaitingRecord;
    // The credit payment window for document `id` (stamped or not).
    std::function<void(QWidget *parent, int id, bool stamped)> payDocument;
    // Shows an address in the user's browser (mail authorisation).
    std::function<bool(const QString &url)> openBrowser;
};

CloudSeams &cloudSeams();

} // namespace qv::cloud
