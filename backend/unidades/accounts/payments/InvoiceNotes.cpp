/*
 * Applies one payment to an invoice that covers several notes: the amount is spread over the notes
 * in folio order, while the complement states one line for the whole invoice. readInvoiceOfNotes
 * supplies the invoice, its open notes and the path of the XML from which stageInvoiceOfNotes
 * later takes the taxes. saveInvoiceNotes spreads, stages, builds the complement and hands the
 * result to savePayments. The amount has to pass applyRefusal beforehand, because the remaining
 * balance is a plain subtraction that is not held at zero.
 */
#include "accounts/payments/InvoiceNotes.h"

#include "cfdi/ComplementoPago.h"
#include "cfdi/PagosAnteriores.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "dialogs/SeleccionCfdi.h"
#include "pagos/TimbradoPago.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QDir>
#include <QSqlQuery>

namespace qv::acct::pay {

// Gives nullopt when the invoice row does not exist, but an object with refusal filled when its
// XML cannot be used. The notes are not read in that second case, so callers must look at refusal
// before the list.
std::optional<InvoiceOfNotes> readInvoiceOfNotes(const QSqlDatabase &main, int idBill)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select no_folio, uid, str_ruta, id_cliente, amount_total, amount_tax, "
                                         "amount_sub from electronic_bill where id = ?"),
                          {idBill});
    if (!q.next())
        return std::nullopt;
    InvoiceOfNotes inv;
    inv.id = idBill;
    inv.folio = q.value(0).toInt();
    inv.uid = dbText(q.value(1)).trimmed();
    QString folder = dbText(q.value(2)).trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    inv.file = folder + QLatin1Char('/') + inv.uid + QStringLiteral(".xml");
    inv.client = q.value(3).toInt();
    inv.total = Currency::fromVariant(q.value(4));
    inv.tax = Currency::fromVariant(q.value(5));
    inv.sub = Currency::fromVariant(q.value(6));

    const cfdi::XmlCfdi x = cfdi::leerXmlCfdi(inv.file);
    if (!x.refusal.isEmpty() || (x.tipo != QLatin1String("I") && x.tipo != QLatin1String("P"))) {
        inv.refusal = x.refusal.isEmpty() ? QStringLiteral("El comprobante no es una factura ni un complemento de pago.")
                                          : x.refusal;
        return inv;
    }
    // The folio in the XML replaces no_folio only when it is a whole number; one such as A12 fails
    // the conversion and the database value stays.
    bool ok = false;
    const int folio = x.folio.toInt(&ok);
    if (ok)
        inv.folio = folio;
    inv.metodoPago = x.metodoPago;
    QSqlQuery n = qv::run(main,
                          QStringLiteral("select id, doc_no, amount_total, amount_payment, amount_saldo from documents "
                                         "where id_status = 0 and id_bill = ? order by doc_no, id"),
                          {idBill});
    while (n.next()) {
        OpenDocument d;
        d.id = n.value(0).toInt();
        d.folio = n.value(1).toInt();
        d.total = Currency::fromVariant(n.value(2));
        d.payment = Currency::fromVariant(n.value(3));
        d.saldo = Currency::fromVariant(n.value(4));
        d.uid = inv.uid;
        d.id_bill = idBill;
        inv.notes.push_back(d);
        inv.amount += d.saldo;
    }
    return inv;
}

// Fills the notes in list order until the money runs out, and returns an entry for each note. With
// balances 100, 50 and 80 and an amount of 120, the shares are 100 (settles 1), 20 (settles 0) and
// 0 (settles 0). Money beyond the sum of the balances is not assigned to any note.
std::vector<NoteShare> spreadOverNotes(const std::vector<OpenDocument> &notes, Currency amount)
{
    std::vector<NoteShare> out;
    Currency remaining = amount;
    for (const OpenDocument &n : notes) {
        NoteShare s{n.id, Currency(), n.saldo, n.id_bill, 0};
        if (remaining > Currency()) {
            if (n.saldo > remaining) {
                s.amount = remaining;
            } else {
                s.amount = n.saldo;
                s.settles = 1;
            }
            remaining -= s.amount;
        }
        out.push_back(s);
    }
    return out;
}

// Paying exactly the balance is allowed; an empty text means no refusal.
QString applyRefusal(Currency amount, Currency saldoAnterior)
{
    return amount > saldoAnterior ? QStringLiteral("El monto capturado es mayor al saldo") : QString();
}

void stageInvoiceOfNotes(TdmData &dm, const InvoiceOfNotes &inv, Currency amount)
{
    const checkout::PaymentSplit split = checkout::splitPayment(amount, inv.sub, inv.tax, false);
    cfdi::stageConceptoPago(dm, split.subtotal, split.iva, amount);
    cfdi::clearImpuestospagos(dm.dbLocal());
    Currency owed;
    for (const OpenDocument &n : inv.notes)
        owed += n.saldo;
    // The last argument is what the notes still owe after this payment: 230 owed and 120 paid give
    // 110.
    const auto saldo = cfdi::saldoDeFactura(dm.dbQXV2(), inv.id, inv.uid, amount, inv.total, owed - amount);
    cfdi::impuestosDesdeXml(dm.dbLocal(), inv.file, -1, amount, inv.total, dm.FNO_DIGITS, saldo ? &*saldo : nullptr);
}

cfdi::ArgumentosComplemento invoiceNotesComplement(const InvoiceNotesInput &in)
{
    cfdi::ArgumentosComplemento a;
    a.nIDCliente = in.invoice.client;
    a.FormaDePagoP = in.tenderKey;
    a.cMonto = in.amount;
    a.dtFecha = in.date;
    a.tmTime = in.time;
    cfdi::DocumentoPagado p;
    p.id = 1;
    // Same relation, -1, under which stageInvoiceOfNotes stages the taxes from the XML; change
    // both together.
    p.id_doc = -1;
    p.id_factura = in.invoice.id;
    p.uid = in.invoice.uid;
    p.folio = QString::number(in.invoice.folio);
    p.metodopago = in.invoice.metodoPago;
    p.NumParcialidad = in.letra;
    p.ImpSaldoAnt = in.saldoAnterior;
    p.ImpPagado = in.amount;
    p.ImpSaldoInsoluto = in.saldoAnterior - in.amount;
    a.documentos = {p};
    return a;
}

SaveResult saveInvoiceNotes(TdmData &dm, const InvoiceNotesInput &in)
{
    SaveResult refused;
    PaymentSave s;
    try {
        // Shares of zero are skipped, as they would store a payment of nothing. The remaining ones
        // carry the same instalment number, because together they are one payment of the invoice.
        for (const NoteShare &n : spreadOverNotes(in.invoice.notes, in.amount))
            if (n.amount > Currency()) {
                s.documents.push_back(
                    paidDocument(dm.dbQXV2(), n.idDoc, n.amount, n.saldo, n.saldo - n.amount, in.letra, n.idBill));
                s.documents.back().heldSaldo = n.saldo;
            }
        stageInvoiceOfNotes(dm, in.invoice, in.amount);
    } catch (const std::exception &e) {
        refused.error = QString::fromUtf8(e.what());
        return refused;
    }
    // The complement states the balance of every listed note, also of those this amount does not reach.
    for (const OpenDocument &n : in.invoice.notes)
        s.read.row(QStringLiteral("documents"), n.id,
                   {{QStringLiteral("amount_saldo"), n.saldo.toSql()}, {QStringLiteral("id_status"), 0},
                    {QStringLiteral("id_bill"), in.invoice.id}});
    // Shown when a note no longer has the listed balance, status 0 or this invoice.
    s.readTaken = QString::fromUtf8(BalanceMoved);
    s.idFormaPago = in.tender;
    s.fecha = in.date;
    s.hora = in.time;
    s.facturado = true;
    const Currency unpaid = in.saldoAnterior - in.amount;
    // One link for the invoice as a whole, beside the payments per note, with the same amounts and
    // instalment as the complement's line.
    s.links.push_back({in.invoice.id, in.invoice.uid, in.amount, in.saldoAnterior, unpaid, in.letra});
    ComplementStamp c;
    // The complement is attached unconditionally here, unlike in saveBatch and saveCreditPayment,
    // so the caller has to supply a loaded certificate.
    c.cert = in.cert;
    c.complemento.idFormaPago = in.tender;
    c.complemento.args = invoiceNotesComplement(in);
    s.complement = c;
    return savePayments(dm, s);
}

} // namespace qv::acct::pay
