/*
 * Decides what follows a saved document and writes the resulting payment changes. The first two
 * functions are pure choices on values the caller gathered. The two that write take what the
 * screen showed, check it against the database through ReadCheck, and report a changed row as its
 * own outcome instead of overwriting it. For a return, returnRefund is called first and its result
 * handed to refundReturnCash.
 */
#include "main/documents/DocumentActions.h"

#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::mainwin::docs {

// The distributor flag matters for class 0 alone: it turns 1002 into 1034, while class 1 gives
// 1000 with or without it.
int printTemplateForClass(int docClass, bool distributorNote)
{
    switch (docClass) {
    case 0:
        return distributorNote ? 1034 : 1002;
    case 1:
        return 1000;
    case 2:
        return 1001;
    case 3:
        return 700;
    case 5:
        return 1003;
    case 6:
        return 1;
    case 7:
        return 1004;
    default:
        return 0;
    }
}

// The first matching rule wins, so the order is part of the result. With instalments on and a
// count of 0 the answer is BuildPlan, even if the invoice covers several notes.
PaymentRoute paymentRoute(const PaymentInputs &in)
{
    if (in.status == 1)
        return PaymentRoute::AlreadyPaid;
    if (in.status == 2)
        return PaymentRoute::AlreadyCancelled;
    if (in.electronicBills && in.bTipoXml == 1)
        return PaymentRoute::NotVersion4;
    if (in.instalments)
        return in.instalmentCount < 1 ? PaymentRoute::BuildPlan : PaymentRoute::PayPlan;
    if (!in.invoiceUuid.isEmpty() && in.severalNotes)
        return PaymentRoute::SeveralNotes;
    return PaymentRoute::CreditPayment;
}

MarkPaidResult markReceiptPaid(TdmData &dm, int paymentId, int documentId, int paymentStatus, Currency total)
{
    if (paymentStatus == 1)
        return {MarkPaid::AlreadyPaid, {}};
    if (paymentStatus == 2)
        return {MarkPaid::AlreadyCancelled, {}};
    ReadCheck listed;
    listed.row(QStringLiteral("DOCUMENTS_CRED_PAYMENT"), paymentId, {{QStringLiteral("status"), paymentStatus}});
    listed.row(QStringLiteral("documents"), documentId, {{QStringLiteral("amount_total"), QVariant::fromValue(total)}});
    ScriptTransaction t(dm);
    Currency paid;
    try {
        if (!t.active())
            throw DbError(t.error().toStdString());
        if (!listed.holds(dm.dbQXV2()))
            return {MarkPaid::ChangedMeanwhile, {}};
        if (!t.exec({QStringLiteral("update DOCUMENTS_CRED_PAYMENT set status = 1 where id = ?"), {paymentId}}))
            throw DbError(t.error().toStdString());
        // Summed after the update and inside the same transaction, so this payment is included.
        // Recomputing from the rows, not adding to the stored amount, keeps a repeated run from
        // counting a payment twice.
        paid = Currency::fromVariant(
            qv::scalar(dm.dbQXV2(),
                       QStringLiteral("select coalesce(sum(monto), 0) from DOCUMENTS_CRED_PAYMENT where status = 1 "
                                      "and id_doc = ?"),
                       {documentId}));
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("Estatus pagado %1: %2").arg(paymentId).arg(QString::fromUtf8(e.what())));
        return {MarkPaid::Failed, {}};
    }
    // With a total of 100 and 60 paid before, marking 40 gives 100: nothing owed, state 1. With a
    // total of 150 it leaves 50 owed and id_status untouched. An overpayment stores a balance of
    // 0, not a negative one.
    const bool ok = paid >= total ? t.exec({QStringLiteral("update documents set amount_payment = ?, amount_saldo = 0, "
                                                           "id_status = 1 where id = ?"),
                                            {paid.toSql(), documentId}})
                                  : t.exec({QStringLiteral("update documents set amount_payment = ?, "
                                                           "amount_saldo = amount_total - ? where id = ?"),
                                            {paid.toSql(), paid.toSql(), documentId}});
    if (!ok || !t.commit()) {
        TdmData::Bitacora(QStringLiteral("Estatus pagado %1: %2").arg(paymentId).arg(t.error()));
        return {MarkPaid::Failed, {}};
    }
    return {MarkPaid::Marked, paid};
}

ReturnRefund returnRefund(TdmData &dm, int returnId)
{
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select first 1 s.id, s.id_tipo, coalesce(s.f_aplicate, 0) from saldos s "
                                         "where s.id_doc_generate = ? order by s.id"),
                          {returnId});
    // Only the balance with the lowest id is considered; if it is of another kind, later ones are
    // not searched. Callers must test for balance 0 before offering a refund.
    if (!q.next() || q.value(1).toInt() != 0)
        return {0, false};
    return {q.value(0).toInt(), q.value(2).toInt() == 0};
}

Refund refundReturnCash(TdmData &dm, int returnId, const ReturnRefund &offered)
{
    ReadCheck pending;
    // The conditions are tested afresh, not taken from offered.pending, so a second press or
    // another till cannot hand the same cash back twice.
    pending.row(QStringLiteral("saldos"), offered.balance, {{QStringLiteral("id_tipo"), 0}, {QStringLiteral("f_aplicate"), 0}});
    const CheckedSave saved = executeChecked(
        dm, pending,
        {{QStringLiteral("update saldos s set s.datecambio = current_date, s.f_aplicate = 1 where s.id = ?"),
          {offered.balance}},
         {QStringLiteral("update documents d set d.b_online = 2 where d.id = ?"), {returnId}}});
    return saved.saved() ? Refund::Refunded : saved.changedMeanwhile() ? Refund::ChangedMeanwhile : Refund::Failed;
}

} // namespace qv::mainwin::docs
