#pragma once
// "Abonos realizados desde la nube": the payments customers made through the cloud
// service (list operation 23), and what the main window does with one.
//
// - The reply is "null" (no payments) or a JSON array of objects read by member
//   position: 0 description, 1 amount, 2 date, 3 credit document id, 4 comment,
//   5 payment id. A reply that breaks off keeps the rows read before the break.
// - A payment applied here is remembered in the terminal's file
//   (tbl_abonosonline_aplicados) and never offered again; its "APLICADO" notice is
//   retried at each refresh until the service takes it. The payment that took it
//   records it on the main database (documents_online_payments), so no other
//   till offers or applies it again while the service still lists it.
// - A transport failure is reported once and leaves the list empty.

#include "accounts/payments/CreditPayment.h"
#include "core/money/Currency.h"

#include <QString>
#include <vector>

class TdmData;

namespace qv::mainwin {

struct OnlinePayment {
    qint64 id = 0; // the payment's id at the cloud service
    QString desc;
    qv::Currency abono;
    QString fecha;
    QString comen;
    qint64 idDoc = 0;
};

struct OnlinePaymentsReply {
    bool transportFailed = false;
    std::vector<OnlinePayment> rows;
};

// The rows of a reply body, as far as it reads.
std::vector<OnlinePayment> readOnlinePayments(const QByteArray &reply);

// Posts operation 23 with the branch key and reads the reply; the applied payments
// are left out. A blank key sends nothing. Before asking, the notices still owed
// for applied payments are sent again.
OnlinePaymentsReply fetchOnlinePayments(TdmData &dm);

// Why the focused payment cannot be applied to its document; empty when it can.
// `stamped` and `uuid` describe the document for the payment window.
struct PaymentTarget {
    QString refusal;
    bool stamped = false;
    QString uuid;
};
PaymentTarget paymentTarget(TdmData &dm, qint64 idDoc);

// Remembers the payment as applied here and tells the service ("APLICADO"); false
// when the notice failed (it is retried at the next refresh).
bool markApplied(TdmData &dm, qint64 paymentId);
// True when this terminal, or another till, already applied the payment,
// whether or not the service took the notice.
bool isApplied(TdmData &dm, qint64 paymentId);
inline constexpr const char *AlreadyApplied = acct::pay::OnlinePaymentTaken;
// Tells the service the payment was cancelled ("CANCELADO"); nothing local changes.
bool cancelOnlinePayment(TdmData &dm, qint64 paymentId);

} // namespace qv::mainwin
