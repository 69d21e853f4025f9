/*
 * Reads a sale on credit, checks one payment against it, saves it and delivers its receipt or
 * complement. Control runs from readCreditDocument through creditPaymentRefusal to
 * saveCreditPayment, which prepares a PaymentSave and leaves the storing to savePayments;
 * deliverPayment follows a stored result. With a certificate, concept and taxes are staged on the
 * terminal first, under relation 0, and the complement's document carries the same 0 as its
 * id_doc. saveCreditPayment does not repeat the checks of creditPaymentRefusal, so the caller has
 * to run them beforehand.
 */
#include "accounts/payments/CreditPayment.h"

#include "cfdi/ComplementoPago.h"
#include "cfdi/PagosAnteriores.h"
#include "cloud/upload/RunTimeUpload.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "mail/CorreoCfdi.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QFile>
#include <algorithm>
#include <QSqlQuery>

namespace qv::acct::pay {

namespace {

// The condition is joined into the SQL as text, not bound, so it must remain a fixed literal as in
// the two callers below and never carry input.
std::vector<Tender> readTenders(const QSqlDatabase &main, const QString &where)
{
    std::vector<Tender> out;
    QSqlQuery q = qv::run(main, QStringLiteral("select id, name, clave from cat_pmtmtd where ") + where +
                                    QStringLiteral(" order by id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)).trimmed(), dbText(q.value(2)).trimmed()});
    return out;
}

} // namespace

std::optional<CreditDocument> readCreditDocument(const QSqlDatabase &main, int id)
{
    // Left joins let a document without client or invoice still be found. The values are read by
    // position, so a column inserted in the middle of the select shifts every index after it.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select d.id, d.id_class, coalesce(d.b_timbrado, 0), coalesce(d.id_client, 0), "
                                         "d.id_status, d.doc_no, c.name, d.doc_date, d.doc_expired, d.amount_total, "
                                         "d.amount_payment, d.amount_saldo, c.no_cuenta, b.uid, coalesce(d.id_bill, 0), "
                                         "b.no_folio, coalesce(c.b_tipo, 0), case when coalesce(d.id_bill, 0) > 0 "
                                         "then b.date_ else d.doc_date end, coalesce(b.b_tipoxml, 0), d.amount_sub, "
                                         "d.amount_tax from documents d left join cat_clients c on c.id = d.id_client "
                                         "left join electronic_bill b on b.id = d.id_bill where d.id = ?"),
                          {id});
    if (!q.next())
        return std::nullopt;
    CreditDocument d;
    d.id = q.value(0).toInt();
    d.idClass = q.value(1).toInt();
    d.bTimbrado = q.value(2).toInt();
    d.idClient = q.value(3).toInt();
    d.idStatus = q.value(4).toInt();
    d.docNo = dbText(q.value(5)).trimmed();
    d.clientName = dbText(q.value(6)).trimmed();
    d.docDate = q.value(7).toDate();
    d.docExpired = q.value(8).toDate();
    d.total = Currency::fromVariant(q.value(9));
    d.payment = Currency::fromVariant(q.value(10));
    d.saldo = Currency::fromVariant(q.value(11));
    d.noCuenta = dbText(q.value(12)).trimmed();
    d.uid = dbText(q.value(13)).trimmed();
    d.idBill = q.value(14).toInt();
    d.folioBill = dbText(q.value(15)).trimmed();
    d.bTipo = q.value(16).toInt();
    // The invoice's date when the document is billed, else the document's own. It is an invalid
    // date when id_bill points to no electronic_bill row, since the case then yields null.
    d.fechaMain = q.value(17).toDate();
    d.bTipoXml = q.value(18).toInt();
    d.sub = Currency::fromVariant(q.value(19));
    d.tax = Currency::fromVariant(q.value(20));
    return d;
}

std::vector<Tender> creditTenders(const QSqlDatabase &main) { return readTenders(main, QStringLiteral("id_metodopago < 2")); }

std::vector<Tender> complementTenders(const QSqlDatabase &main)
{
    return readTenders(main, QStringLiteral("id_metodopago = 1"));
}

// A tender found with a blank key is treated like an unknown id: the search goes on and ends in
// the default.
QString tenderKey(const std::vector<Tender> &tenders, int id)
{
    for (const Tender &t : tenders)
        if (t.id == id && !t.clave.isEmpty())
            return t.clave;
    return QStringLiteral("99");
}

// With a balance of 100, paying 30 leaves 70, and paying 120 leaves 0 instead of -20.
Currency pendingAfter(Currency saldo, Currency amount) { return amount <= saldo ? saldo - amount : Currency(); }

bool accountBoxEnabled(int tender) { return tender >= 1 && tender <= 5; }

bool complementAccountsEnabled(int tender) { return tender > 0; }

// Only the first failing check is reported, so the order decides the message. A cloud payment must
// match the downloaded amount exactly: with 500 downloaded, 499.99 stops at the first test and
// 500.01 at the second.
QString creditPaymentRefusal(const CreditPaymentCheck &c)
{
    if (c.online) {
        if (c.amount < c.onlineAmount)
            return QStringLiteral("El abono que intenta guardar es menor al descargado desde la nube.");
        if (c.amount > c.onlineAmount)
            return QStringLiteral("El abono que intenta guardar es mayor al descargado desde la nube.");
    }
    if (c.dateBlank || !c.date.isValid())
        return QStringLiteral("No se ha seleccionado una fecha de operación.");
    if (c.amount <= Currency())
        return QStringLiteral("No se ha capturado el valor abonado.");
    if (c.amount > c.saldo)
        return QString::fromUtf8(BalanceTaken);
    // Without a valid start date there is no lower limit; the start day itself is accepted.
    if (c.start.isValid() && c.date < c.start)
        return QStringLiteral("La fecha seleccionada es menor a la de inicio de operaciones.");
    return {};
}

// A replacement keeps the number of the complement it replaces and reads nothing from the
// database; asking for the next number would count the same payment as a new instalment.
int creditInstalment(const QSqlDatabase &main, const CreditPaymentInput &in)
{
    if (in.replaces)
        return in.noLetraPrevio;
    // Payments of unbilled documents are numbered by their document.
    return in.doc.idBill > 0 ? cfdi::max_numeroletra(main, in.doc.idBill) : cfdi::last_pago(main, in.doc.id);
}

// The amount here is the part that reaches the invoice, which for a pay run can be less than the
// whole payment.
void stageCreditPayment(TdmData &dm, const CreditDocument &doc, Currency amount)
{
    const checkout::PaymentSplit split = checkout::splitPayment(amount, doc.sub, doc.tax, false);
    cfdi::stageConceptoPago(dm, split.subtotal, split.iva, amount);
    // The taxes are prorated against the total, so only a positive one can be used. Otherwise the
    // staged lines are cleared, or those of an earlier payment would remain.
    if (doc.total > Currency()) {
        // The pending balance comes from the document's own saldo, not from the balance shown in
        // the input. When there is no result, refreshimpuetos receives a null pointer.
        const auto saldo = cfdi::saldoDeFactura(dm.dbQXV2(), doc.idBill, doc.uid, amount, doc.total,
                                                pendingAfter(doc.saldo, amount));
        cfdi::refreshimpuetos(dm.dbQXV2(), dm.dbLocal(), doc.id, amount, doc.total, 0, saldo ? &*saldo : nullptr);
    }
    else
        cfdi::clearImpuestospagos(dm.dbLocal());
}

// Ordering by rowid gives the lines as they were inserted. StagedTax is filled by position, so the
// select's column order must follow its fields.
std::vector<StagedTax> stagedTaxes(const QSqlDatabase &local, int relation)
{
    std::vector<StagedTax> out;
    QSqlQuery q = qv::run(local,
                          QStringLiteral("select id_relation, nSeq, BaseDR, ImporteDR, ImpuestoDR, TipoFactorDR, "
                                         "TasaOCuotaDR, B_RETENCION from tblxmlpagosImpuestos where id_relation = ? "
                                         "order by rowid"),
                          {relation});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), Currency::fromVariant(q.value(2)),
                       Currency::fromVariant(q.value(3)), dbText(q.value(4)).trimmed(), dbText(q.value(5)).trimmed(),
                       dbText(q.value(6)).trimmed(), q.value(7).toInt()});
    return out;
}


namespace {
// The cloud payment recorded with the payment that applied it; no row when a till already did.
SqlStatement onlinePaymentOnce(qint64 onlineId, int paymentId)
{
    // rdb$database is Firebird's one-row table, so the select gives one row, or none when the
    // id_abono is already recorded. The cloud id is bound twice: as the value and for the test.
    return {QStringLiteral("insert into documents_online_payments (id_abono, id_payment) select ?, ? from "
                           "rdb$database where not exists (select 1 from documents_online_payments where id_abono = ?)"),
            {onlineId, paymentId, onlineId}};
}
} // namespace

SaveResult saveCreditPayment(TdmData &dm, const CreditPaymentInput &in)
{
    SaveResult refused;
    PaymentSave s;
    PaidDocument d;
    int letra = 0;
    // What reaches the invoice: a pay run's penalties and surcharges do not.
    const std::optional<Currency> take =
        in.balanceTake ? std::optional(std::min(*in.balanceTake, std::max(in.doc.saldo, Currency()))) : std::nullopt;
    // take is limited by the document's balance: a balanceTake of 300 gives 250 on a balance of
    // 250, and 0 on a balance of -5. Nothing is left to invoice in the second case, so it is
    // refused before staging; without a certificate the payment goes on.
    if (in.cert && take && *take <= Currency()) {
        refused.error = QString::fromUtf8(NothingToInvoice);
        return refused;
    }
    // Numbering and staging may throw; the message goes back as the error and savePayments is not
    // reached.
    try {
        letra = creditInstalment(dm.dbQXV2(), in);
        if (in.cert)
            stageCreditPayment(dm, in.doc, take.value_or(in.amount));
    } catch (const std::exception &e) {
        refused.error = QString::fromUtf8(e.what());
        return refused;
    }
    // Split again on the full amount, because stageCreditPayment may have split only the take.
    const checkout::PaymentSplit split = checkout::splitPayment(in.amount, in.doc.sub, in.doc.tax, false);
    d.idDoc = in.doc.id;
    d.amount = in.amount;
    d.subtotal = split.subtotal;
    d.iva = split.iva;
    // in.saldo is the balance shown, possibly a pay run's debt, so it can differ from
    // in.doc.saldo, which limits the take.
    d.saldoAnterior = in.saldo;
    d.saldoInsoluto = pendingAfter(in.saldo, in.amount);
    d.noLetra = letra;
    d.idBill = in.doc.idBill;
    d.balanceTake = take;
    d.balanceFromSave = take.has_value();
    s.documents.push_back(d);
    s.idFormaPago = in.tender;
    s.fecha = in.date;
    s.hora = in.time;
    s.cuenta = in.cuenta;
    s.cliente = in.doc.clientName;
    s.facturado = in.facturar;
    s.linesPaid = in.linesPaid;
    s.extra = in.extra;
    if (in.onlinePayment > 0) {
        // Requires that no row exists yet for this id_abono; if another till has applied it, the
        // user gets OnlinePaymentTaken.
        s.read.rowMissing(QStringLiteral("documents_online_payments"), in.onlinePayment, QStringLiteral("id_abono"));
        s.readTaken = QString::fromUtf8(OnlinePaymentTaken);
        // Replaces the function assigned above, so it has to carry it along: the cloud row goes
        // first, then the caller's statements. Both captures are copies and do not depend on the
        // lifetime of in. Calling an empty std::function throws, hence the test on more.
        s.extra = [online = in.onlinePayment, more = in.extra](int paymentId) {
            SqlScript script{onlinePaymentOnce(online, paymentId)};
            if (more)
                script << more(paymentId);
            return script;
        };
    }
    if (in.cert) {
        ComplementStamp c;
        c.cert = in.cert;
        cfdi::ComplementoPorTimbrar &t = c.complemento;
        t.idBill = in.doc.idBill;
        t.noLetra = letra;
        t.idFormaPago = in.tender;
        t.idSustituido = in.replaces ? in.idComplementoPrevio : 0;
        cfdi::ArgumentosComplemento &a = t.args;
        a.nIDCliente = in.doc.idClient;
        a.FormaDePagoP = in.tenderKey;
        a.cMonto = in.amount;
        a.rfcCuentaOrigen = in.cuentas.rfcCuentaOrigen;
        a.noCuentaOrigen = in.cuentas.noCuentaOrigen;
        a.rfcCuentaDestino = in.cuentas.rfcCuentaDestino;
        a.noCuentaDestino = in.cuentas.noCuentaDestino;
        a.dtFecha = in.date;
        a.tmTime = in.time;
        if (in.replaces && !in.uuidPrevio.trimmed().isEmpty()) {
            a.claveRelacion = QStringLiteral("04");
            a.uuidRelacionado = in.uuidPrevio.trimmed();
        }
        cfdi::DocumentoPagado p;
        p.id = 0;
        // The relation under which stageCreditPayment staged the taxes; change both together.
        p.id_doc = 0;
        p.id_factura = 0;
        p.uid = in.doc.uid;
        p.folio = in.doc.folioBill;
        p.metodopago = QStringLiteral("PPD");
        p.NumParcialidad = letra;
        p.ImpSaldoAnt = d.saldoAnterior;
        p.ImpPagado = d.amount;
        p.ImpSaldoInsoluto = d.saldoInsoluto;
        a.documentos = {p};
        s.complement = c;
    }
    return savePayments(dm, s);
}

void deliverPayment(TdmData &dm, int document, int client, const SaveResult &r, int receipt)
{
    cloud::pushSale(dm, dm.FBNubeOrvalisTools, document, {});
    if (r.idComplemento > 0) {
        const QString zip = r.files.value(QStringLiteral("rutaZIP"));
        // The ZIP is deleted only when automatic mail is on and send_email reports success;
        // otherwise it stays on disk.
        if (dm.FBSendEmailAuto && cfdi::send_email(dm, client, zip, r.files.value(QStringLiteral("rutaPDF")),
                                                   r.files.value(QStringLiteral("rutaXML")), r.uuid))
            QFile::remove(zip);
        cfdi::billPrint(r.files.value(QStringLiteral("rutaPDF")));
    } else if (!r.paymentIds.empty() && dmDatalocal) {
        // Prints the first payment only, which is enough for saveCreditPayment, as it stores a
        // single document.
        dmDatalocal->printPagos(r.paymentIds.front(), receipt);
    }
}

} // namespace qv::acct::pay
