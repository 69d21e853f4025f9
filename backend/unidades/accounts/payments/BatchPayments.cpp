/*
 * Lists the open documents of one client, adjusts their ticks to the two check boxes and settles
 * the ticked ones in full with a single save. The rows read by batchDocuments carry the balance,
 * UUID and invoice id used later; selectAll and facturarChanged alter only b_marcar, which the
 * total, the taxes and the save then read. saveBatch builds the payments first, stages concept and
 * taxes on the terminal when there is a certificate, and calls savePayments last, so an exception
 * during the preparation ends as an error text with no payment stored.
 */
#include "accounts/payments/BatchPayments.h"

#include "cfdi/ComplementoPago.h"
#include "cfdi/PagosAnteriores.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "pagos/TimbradoPago.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QSqlQuery>

namespace qv::acct::pay {

std::vector<OpenDocument> batchDocuments(const QSqlDatabase &main, int client)
{
    // The left join keeps documents without invoice; they arrive with an empty uid and id_bill 0,
    // and that empty uid is what the tick rules test. A null b_tipoxml counts as 2, so such an
    // invoice stays listed.
    std::vector<OpenDocument> out;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select d.id, d.doc_no, d.amount_total, d.amount_payment, d.amount_saldo, "
                                         "coalesce(b.uid, ''), coalesce(b.id, 0) from documents d left join "
                                         "electronic_bill b on b.id = d.id_bill where d.id_client = ? and "
                                         "d.id_status = 0 and (b.id is null or coalesce(b.b_tipoxml, 2) = 2) "
                                         "order by d.doc_no, d.id"),
                          {client});
    while (q.next()) {
        OpenDocument d;
        d.id = q.value(0).toInt();
        d.folio = q.value(1).toInt();
        d.total = Currency::fromVariant(q.value(2));
        d.payment = Currency::fromVariant(q.value(3));
        d.saldo = Currency::fromVariant(q.value(4));
        d.uid = dbText(q.value(5)).trimmed();
        d.id_bill = q.value(6).toInt();
        out.push_back(d);
    }
    return out;
}

// Overwrites ticks set by hand too. For one row with uid and one without, all and facturar both
// true give 1 and 0; all true with facturar false gives 1 and 1.
void selectAll(std::vector<OpenDocument> &rows, bool all, bool facturar)
{
    for (OpenDocument &r : rows)
        r.b_marcar = all && (!facturar || !r.uid.isEmpty()) ? 1 : 0;
}

// Ticks survive in two cases: an invoiced row while facturar is on, and every row when both boxes
// are off.
void facturarChanged(std::vector<OpenDocument> &rows, bool facturar, bool all)
{
    for (OpenDocument &r : rows) {
        if (facturar && r.uid.isEmpty())
            r.b_marcar = 0;
        else if (!facturar && all)
            r.b_marcar = 1;
    }
}

Currency tickedTotal(const std::vector<OpenDocument> &rows)
{
    Currency total;
    for (const OpenDocument &r : rows)
        if (r.b_marcar == 1)
            total += r.saldo;
    return total;
}

void stageBatchTaxes(TdmData &dm, const std::vector<OpenDocument> &rows)
{
    QSqlDatabase local = dm.dbLocal();
    // One transaction of the terminal's file for the whole rebuild.
    const bool own = local.transaction();
    try {
        cfdi::clearImpuestospagos(local);
        for (const OpenDocument &r : rows)
            if (r.b_marcar == 1 && r.total > Currency()) {
                // Each ticked document is paid its whole balance.
                const auto saldo = cfdi::saldoDeFactura(dm.dbQXV2(), r.id_bill, r.uid, r.saldo, r.total, Currency());
                // The relation r.id is the value saveBatch puts in id_doc of the complement's
                // document, so the two must change together. Without a result from saldoDeFactura
                // a null pointer is passed.
                cfdi::refreshimpuetos(dm.dbQXV2(), local, r.id, r.saldo, r.total, r.id, saldo ? &*saldo : nullptr);
            }
    } catch (...) {
        // own is false when the transaction could not be started here, for example because one is
        // already open; rollback and commit are then left to whoever opened it.
        if (own)
            local.rollback();
        throw;
    }
    if (own)
        local.commit();
}

// Ticks are not looked at: a list with nothing ticked passes here and is refused by saveBatch.
QString batchRefusal(const QString &clientLabel, const std::vector<OpenDocument> &rows)
{
    if (clientLabel.trimmed().isEmpty())
        return QStringLiteral("No se ha seleccionado cliente.");
    if (rows.empty())
        return QStringLiteral("No se encontró información.");
    return {};
}

SaveResult saveBatch(TdmData &dm, const BatchInput &in)
{
    SaveResult refused;
    refused.error = QString::fromUtf8(NotFinished);
    PaymentSave s;
    std::vector<cfdi::DocumentoPagado> related;
    int lastLetra = 0;
    try {
        for (const OpenDocument &r : in.rows) {
            if (r.b_marcar != 1)
                continue;
            // Amount and previous balance are both r.saldo, and the remaining balance is zero.
            // This payment is numbered by document, while the complement's line below is numbered
            // by invoice.
            s.documents.push_back(paidDocument(dm.dbQXV2(), r.id, r.saldo, r.saldo, Currency(),
                                               cfdi::last_pago(dm.dbQXV2(), r.id), r.id_bill));
            // Its complement states the listed balance as the previous one: it must still be.
            s.documents.back().heldSaldo = r.saldo;
            if (!in.cert)
                continue;
            cfdi::DocumentoPagado p;
            p.id = int(related.size()) + 1;
            p.id_doc = r.id;
            p.id_factura = r.id_bill;
            p.uid = r.uid;
            p.folio = QString::number(r.folio);
            p.NumParcialidad = lastLetra = cfdi::max_numeroletra(dm.dbQXV2(), r.id_bill);
            p.ImpSaldoAnt = p.ImpPagado = r.saldo;
            related.push_back(p);
        }
        // Has to come before the staging, so that a batch with nothing ticked does not clear the
        // taxes staged on the terminal.
        if (s.documents.empty())
            return refused;
        if (in.cert) {
            const Currency total = tickedTotal(in.rows);
            // The concept takes the whole total as subtotal with zero tax; the taxes are staged
            // per document in the next call.
            cfdi::stageConceptoPago(dm, total, Currency(), total);
            stageBatchTaxes(dm, in.rows);
        }
    } catch (const std::exception &e) {
        refused.error = QString::fromUtf8(e.what());
        return refused;
    }
    s.idFormaPago = in.tender;
    s.fecha = in.date;
    s.hora = in.time;
    s.cliente = in.clientName;
    s.facturado = in.cert != nullptr;
    s.globalPayment = true;
    s.globalClient = in.client;
    if (in.cert) {
        ComplementStamp c;
        c.cert = in.cert;
        c.complemento.noLetra = lastLetra;
        c.complemento.idFormaPago = in.tender;
        // A blank UUID means there is no replacement: the id is then ignored even if the caller
        // filled it, and no relation key is set below.
        c.complemento.idSustituido = in.uuidSustituido.trimmed().isEmpty() ? 0 : in.idSustituido;
        cfdi::ArgumentosComplemento &a = c.complemento.args;
        a.nIDCliente = in.client;
        a.FormaDePagoP = in.tenderKey;
        a.cMonto = tickedTotal(in.rows);
        a.dtFecha = in.date;
        a.tmTime = in.time;
        if (!in.uuidSustituido.trimmed().isEmpty()) {
            a.claveRelacion = QStringLiteral("04");
            a.uuidRelacionado = in.uuidSustituido.trimmed();
        }
        a.documentos = related;
        s.complement = c;
    }
    SaveResult r = savePayments(dm, s);
    // Only Failed gets the general sentence in front; other results keep the text savePayments
    // gave them.
    if (r.status == SaveStatus::Failed)
        r.error = QString::fromUtf8(NotFinished) + QStringLiteral("\r\n") + r.error;
    return r;
}

} // namespace qv::acct::pay
