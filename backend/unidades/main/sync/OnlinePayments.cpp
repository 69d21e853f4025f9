/*
 * Lists the payments customers made in the cloud and keeps one from being taken twice. A fetch
 * first resends owed notices, then gathers the ids already applied on this terminal or recorded on
 * the main database, and only then asks the service and filters its reply. Applying a payment
 * writes the local row before the service is told, so the local table serves both as a filter and
 * as the queue of unsent notices.
 */
#include "main/sync/OnlinePayments.h"

#include "cloud/CloudRequest.h"
#include "cloud/calls/ListObjects.h"
#include "cloud/calls/OtherCalls.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

namespace qv::mainwin {

namespace {

// With unnotifiedOnly the result is the queue of notices the service has not yet taken; otherwise
// it is every payment applied on this terminal.
QList<qint64> appliedIds(TdmData &dm, bool unnotifiedOnly)
{
    QList<qint64> ids;
    QSqlQuery q = qv::run(dm.dbLocal(), unnotifiedOnly
                                            ? QStringLiteral("select id from tbl_abonosonline_aplicados where notificado = 0")
                                            : QStringLiteral("select id from tbl_abonosonline_aplicados"));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Applied on any till: the payment that took it is on the main database.
QList<qint64> appliedAnywhere(TdmData &dm)
{
    QList<qint64> ids = appliedIds(dm, false);
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select id_abono from documents_online_payments"));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

bool notifyApplied(TdmData &dm, qint64 paymentId)
{
    // The flag is set only after the service accepts the notice. A failure leaves notificado at 0,
    // so the next fetch finds the id again.
    if (!qv::cloud::updateestatusonlineNotif(dm, int(paymentId), 1, QStringLiteral("APLICADO")))
        return false;
    qv::run(dm.dbLocal(), QStringLiteral("update tbl_abonosonline_aplicados set notificado = 1 where id = ?"), {paymentId});
    return true;
}

} // namespace

std::vector<OnlinePayment> readOnlinePayments(const QByteArray &reply)
{
    std::vector<OnlinePayment> rows;
    qv::cloud::readListObjects(reply, [&rows](const qv::cloud::ListValues &values) {
        // The size is tested first because the members are read by position up to index 5. A short
        // row, or one whose amount is not a number, is not added.
        if (values.size() < 6 || !values[1]->is_number())
            return false;
        OnlinePayment p;
        p.desc = qv::cloud::listText(*values[0]);
        try {
            p.abono = qv::Currency::fromDouble(values[1]->get<double>());
        } catch (const std::exception &) {
            // One amount no till could hold: that payment is left out, the others listed.
            TdmData::Bitacora(QStringLiteral("Abono en línea con importe fuera de rango, omitido: ") +
                              qv::cloud::listText(*values[5]) + QStringLiteral(" (") +
                              QString::fromStdString(values[1]->dump()) + QStringLiteral(")"));
            return true;
        }
        p.fecha = qv::cloud::listText(*values[2]);
        p.idDoc = qv::cloud::listInt(*values[3]);
        p.comen = qv::cloud::listText(*values[4]);
        p.id = qv::cloud::listInt(*values[5]);
        rows.push_back(p);
        return true;
    });
    return rows;
}

OnlinePaymentsReply fetchOnlinePayments(TdmData &dm)
{
    OnlinePaymentsReply result;
    QString key;
    QString url;
    QList<qint64> applied;
    try {
        key = qv::cloud::branchKey(dm).trimmed();
        // A blank key gives an empty list without transportFailed, so it does not look like a
        // connection failure.
        if (key.isEmpty())
            return result;
        url = qv::cloud::serviceUrl(dm, qv::cloud::GeneralService);
        for (qint64 id : appliedIds(dm, true))
            notifyApplied(dm, id);
        // Read before the request and inside the try: if the applied ids cannot be read, no
        // payment is offered at all, since one already taken could not be told apart.
        applied = appliedAnywhere(dm);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Abonos en línea: ") + QString::fromUtf8(e.what()));
        return result;
    }
    qv::cloud::CloudForm form = qv::cloud::envelopeForm(qv::cloud::envelope(key));
    form.field("tipoLista", "23");
    QByteArray reply;
    qv::cloud::Failure why;
    if (!qv::cloud::httpExt().post(url, form, reply, &why)) {
        result.transportFailed = true;
        return result;
    }
    for (OnlinePayment &p : readOnlinePayments(reply))
        if (!applied.contains(p.id))
            result.rows.push_back(std::move(p));
    return result;
}

PaymentTarget paymentTarget(TdmData &dm, qint64 idDoc)
{
    PaymentTarget t;
    // The left join keeps a document that has no electronic bill; its uuid is then empty.
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select d.b_timbrado, coalesce(e.uid,'') uuid, d.id_status "
                                                      "from documents d left join electronic_bill e on e.id = d.id_bill "
                                                      "where d.id = ?"),
                          {idDoc});
    if (!q.next()) {
        t.refusal = QStringLiteral("No se encontró el documento.");
        return t;
    }
    const int status = q.value(2).toInt();
    if (status == 1)
        t.refusal = QStringLiteral("El documento ya se encuentrá pagado.");
    else if (status == 2)
        t.refusal = QStringLiteral("El documento ya se encuentrá cancelado.");
    // Filled in even when the payment is refused, so callers must look at refusal first.
    t.stamped = q.value(0).toInt() == 1;
    t.uuid = qv::dbText(q.value(1)).trimmed();
    return t;
}

bool markApplied(TdmData &dm, qint64 paymentId)
{
    // The row goes in before the service is called, so a failed notice still keeps the payment
    // from being offered again. For an id already present the insert is ignored and its notificado
    // value stays.
    qv::run(dm.dbLocal(), QStringLiteral("insert or ignore into tbl_abonosonline_aplicados (id, notificado) values (?, 0)"),
            {paymentId});
    return notifyApplied(dm, paymentId);
}

bool isApplied(TdmData &dm, qint64 paymentId)
{
    // The terminal's own table is asked first; the main database is queried only when the id is
    // not there.
    return qv::scalarInt(dm.dbLocal(), QStringLiteral("select count(*) from tbl_abonosonline_aplicados where id = ?"),
                         {paymentId}) > 0 ||
           qv::scalarInt(dm.dbQXV2(), QStringLiteral("select count(*) from documents_online_payments where id_abono = ?"),
                         {paymentId}) > 0;
}

bool cancelOnlinePayment(TdmData &dm, qint64 paymentId)
{
    // Status 2 cancels, where notifyApplied sends 1. No local row is written, so this terminal's
    // filter does not hide the payment.
    return qv::cloud::updateestatusonlineNotif(dm, int(paymentId), 2, QStringLiteral("CANCELADO"));
}

} // namespace qv::mainwin
