/*
 * Turns a picked invoice into a row of a payment complement, and the finished rows into a stamped
 * and stored payment. A choice starts from the invoice list or from an XML file and is completed
 * from the database; a refused choice loses its path, which the later check looks at. An accepted
 * choice passes through addRefusal, rowFor and stageRowTaxes, where the row's id_doc becomes the
 * key of its local tax lines. At the end stampRefusal should be asked before saveComplement, which
 * does not repeat those checks itself.
 */
#include "accounts/complements/ComplementEditor.h"

#include "cfdi/PagosAnteriores.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "dialogs/SeleccionCfdi.h"
#include "pagos/TimbradoPago.h"
#include "records/ElectronicRecords.h"

#include <QSqlQuery>

namespace qv::acct::complements {

namespace {

// PUE is the SAT key for payment in a single exhibition. Such an invoice takes no later payment
// complement, so both ways of choosing refuse it with this text.
const QString NotDeferred = QStringLiteral("El método de pago no es diferido.");

// The invoice with its single note (when it has exactly one) by UUID or by id.
bool readInvoice(const QSqlDatabase &main, const QString &where, const QVariant &key, InvoiceChoice &c)
{
    // The where text is joined into the statement, so callers pass fixed conditions and leave the
    // value to the bound key. The next letra is one above the highest link not cancelled: links 1
    // and 2 give 3, and no links give 1. Paid and balance come from the note when the invoice has
    // exactly one, otherwise from the invoice.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select first 1 coalesce(d.id, 0), b.id, m.clave, case when (select count(*) from "
                                         "documents x where x.id_bill = b.id) = 1 then d.amount_payment else b.pagado "
                                         "end, case when (select count(*) from documents x where x.id_bill = b.id) = 1 "
                                         "then d.amount_saldo else b.saldo end, b.no_folio, b.amount_total, "
                                         "coalesce(b.b_tipoxml, 0), (select coalesce(max(r.no_letra), 0) + 1 from "
                                         "electronic_relational r where r.id_detail = b.id and coalesce(r.st_cancel, 0) "
                                         "= 0), (select count(*) from documents x where x.id_bill = b.id) from electronic_bill b left join documents d on d.id_bill = b.id "
                                         "left join sat_cat_metodopago m on m.id = b.id_metodopago where ") +
                              where,
                          {key});
    if (!q.next())
        return false;
    // The payment of an invoice of one note is the note's payment, however the invoice was picked.
    if (q.value(9).toInt() == 1)
        c.FIDDoc = q.value(0).toInt();
    c.FIDBill = q.value(1).toInt();
    c.FMetodoPago = dbText(q.value(2)).trimmed();
    // The proposed payment starts as the whole outstanding balance; the user can lower it in the
    // dialog.
    c.saldoAnterior = c.monto = Currency::fromVariant(q.value(4));
    c.folio = q.value(5).toInt();
    c.FTotal = Currency::fromVariant(q.value(6));
    c.Ftipo = q.value(7).toInt();
    c.letra = q.value(8).toInt();
    return true;
}

// Works on its own copy. The blank path is what makes choiceRefusal reject the choice later, while
// the other values stay for display.
InvoiceChoice cleared(InvoiceChoice c, const QString &refusal)
{
    c.FRuta.clear();
    c.uuid.clear();
    c.refusal = refusal;
    return c;
}

} // namespace

InvoiceChoice invoiceFromList(const QSqlDatabase &main, const QString &uuid, int idBill, const QString &ruta)
{
    InvoiceChoice c;
    c.uuid = uuid.trimmed();
    c.FIDBill = idBill;
    c.FRuta = ruta;
    if (cfdi::countDocInBill(main, c.uuid) != 1)
        return c; // an invoice of several notes: its amounts are typed
    // When no row matches, the choice keeps the id and path that came from the list.
    if (!readInvoice(main, QStringLiteral("trim(b.uid) = trim(?)"), c.uuid, c))
        return c;
    if (c.FMetodoPago == QLatin1String("PUE"))
        return cleared(c, NotDeferred);
    return c;
}

InvoiceChoice invoiceFromXml(const QSqlDatabase &main, const QString &path)
{
    InvoiceChoice c;
    c.FRuta = path;
    const cfdi::XmlCfdi x = cfdi::leerXmlCfdi(path);
    if (!x.refusal.isEmpty())
        return cleared(c, x.refusal);
    if (x.tipo != QLatin1String("I") && x.tipo != QLatin1String("P"))
        return cleared(c, QStringLiteral("El comprobante no es una factura ni un complemento de pago."));
    bool ok = false;
    // The folio is held as a number, so one with letters, such as A15, does not convert and
    // becomes 0.
    c.folio = x.folio.toInt(&ok);
    if (!ok)
        c.folio = 0;
    c.FIDTipo = x.tipo == QLatin1String("P") ? 1 : 0;
    c.FMetodoPago = x.metodoPago;
    c.FTotal = x.total.value_or(Currency());
    c.uuid = x.uuid;
    c.FIDBill = cfdi::id_doc_electronic(main, c.uuid, c.FIDTipo);
    // A payment complement stops here, before the method and balance checks, and keeps letra 1 and
    // zero amounts.
    if (c.FIDTipo == 1)
        return c;
    if (c.FIDBill < 1) {
        // Not an invoice of this database: the last link of its UUID says where it stands.
        QSqlQuery q = qv::run(main,
                              QStringLiteral("select first 1 no_letra, amount_saldo from electronic_relational where "
                                             "trim(uid) = trim(?) and coalesce(st_cancel, 0) = 0 order by id desc"),
                              {c.uuid});
        // A last link with no_letra 2 and a balance of 300 gives letra 3 and a previous balance of
        // 300. Without a link the defaults stand: letra 1 and zero amounts.
        if (q.next()) {
            c.letra = q.value(0).toInt() + 1;
            c.saldoAnterior = c.monto = Currency::fromVariant(q.value(1));
        }
        return c;
    }
    // Replaces the folio, method and total read from the file with the stored ones. It must come
    // before the two checks below, which use the method and balance it reads.
    readInvoice(main, QStringLiteral("b.id = ?"), c.FIDBill, c);
    if (c.FMetodoPago == QLatin1String("PUE"))
        return cleared(c, NotDeferred);
    if (c.saldoAnterior <= Currency())
        return cleared(c, QStringLiteral("La factura ya fue saldada."));
    return c;
}

QString choiceRefusal(const InvoiceChoice &c)
{
    return c.FRuta.trimmed().isEmpty() ? QStringLiteral("Seleccione una factura para procesar.") : QString();
}

// Letter case and outer spaces are ignored, because the same UUID may be written either way in a
// file and in the database.
QString addRefusal(const std::vector<cfdi::DocumentoPagado> &rows, const QString &uuid)
{
    for (const cfdi::DocumentoPagado &r : rows)
        if (r.uid.trimmed().compare(uuid.trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("El UUID de la factura ya se encuentrá la lista. ");
    return {};
}

// With two rows listed, the new one gets id 3, and id_doc -3 if the invoice has no single note.
// The negative sign later tells saveComplement to write no payment for that note. The amounts are
// not checked here: 1000 less 400 leaves 600, but an excessive payment leaves a negative balance
// until stampRefusal rejects it.
cfdi::DocumentoPagado rowFor(const std::vector<cfdi::DocumentoPagado> &rows, const InvoiceChoice &c, int letra,
                             Currency saldoAnterior, Currency monto)
{
    cfdi::DocumentoPagado r;
    r.id = int(rows.size()) + 1;
    r.id_doc = c.FIDDoc > 0 ? c.FIDDoc : -r.id;
    r.id_factura = c.FIDBill;
    r.uid = c.uuid.trimmed();
    r.folio = QString::number(c.folio);
    r.metodopago = c.FMetodoPago;
    r.NumParcialidad = letra;
    r.ImpSaldoAnt = saldoAnterior;
    r.ImpPagado = monto;
    r.ImpSaldoInsoluto = saldoAnterior - monto;
    return r;
}

void stageRowTaxes(TdmData &dm, const InvoiceChoice &c, const cfdi::DocumentoPagado &row)
{
    if (c.FIDDoc > 0 && c.Ftipo == 2) {
        // Old lines under this key go first, so staging the same note again does not add to them.
        qv::run(dm.dbLocal(), QStringLiteral("delete from tblxmlpagosImpuestos where id_relation = ?"), {row.id_doc});
        const auto saldo =
            cfdi::saldoDeFactura(dm.dbQXV2(), c.FIDBill, c.uuid, row.ImpPagado, c.FTotal, row.ImpSaldoInsoluto);
        cfdi::refreshimpuetos(dm.dbQXV2(), dm.dbLocal(), c.FIDDoc, row.ImpPagado, c.FTotal, row.id_doc,
                              saldo ? &*saldo : nullptr);
        return;
    }
    // A choice without a total takes it from the XML, so the file at FRuta must still be readable.
    Currency total = c.FTotal;
    if (total <= Currency())
        total = cfdi::leerXmlCfdi(c.FRuta).total.value_or(Currency());
    const auto saldo = cfdi::saldoDeFactura(dm.dbQXV2(), c.FIDBill, c.uuid, row.ImpPagado, total, row.ImpSaldoInsoluto);
    cfdi::impuestosDesdeXml(dm.dbLocal(), c.FRuta, row.id_doc, row.ImpPagado, total, dm.FNO_DIGITS,
                            saldo ? &*saldo : nullptr);
}

// Returns only the first problem found, in the order client, rows, amounts.
QString stampRefusal(int client, const std::vector<cfdi::DocumentoPagado> &rows)
{
    if (client <= 0)
        return QStringLiteral("No se ha seleccionado cliente.");
    if (rows.empty())
        return QStringLiteral("No se encontró información.");
    // Paying the exact balance passes: 500 against 500 is accepted, while 0 or 500.01 is refused.
    for (const cfdi::DocumentoPagado &r : rows)
        if (r.ImpPagado <= Currency() || r.ImpPagado > r.ImpSaldoAnt)
            return QString::fromUtf8(pay::BalanceTaken);
    return {};
}

// The preview and the save both use this, so they describe the same payment. The amount is the sum
// of the rows, so rows of 300 and 200 add 500.
cfdi::ArgumentosComplemento complementArguments(const ComplementInput &in)
{
    cfdi::ArgumentosComplemento a;
    a.nIDCliente = in.client;
    a.FormaDePagoP = in.tenderKey;
    for (const cfdi::DocumentoPagado &r : in.rows)
        a.cMonto += r.ImpPagado;
    a.rfcCuentaOrigen = in.cuentas.rfcCuentaOrigen;
    a.noCuentaOrigen = in.cuentas.noCuentaOrigen;
    a.rfcCuentaDestino = in.cuentas.rfcCuentaDestino;
    a.noCuentaDestino = in.cuentas.noCuentaDestino;
    a.dtFecha = in.date;
    a.tmTime = in.time;
    // Relation key and UUID are set together or not at all; 04 is the SAT key for replacing an
    // earlier CFDI.
    if (!in.uuidSustituido.trimmed().isEmpty()) {
        a.claveRelacion = QStringLiteral("04");
        a.uuidRelacionado = in.uuidSustituido.trimmed();
    }
    a.documentos = in.rows;
    return a;
}

// Gathers the whole payment before calling savePayments, so an exception while reading a note
// comes back as error text and nothing is handed on. The certificate is a borrowed pointer that
// the caller must keep alive until this returns.
pay::SaveResult saveComplement(TdmData &dm, const ComplementInput &in)
{
    pay::SaveResult refused;
    pay::PaymentSave s;
    try {
        for (const cfdi::DocumentoPagado &r : in.rows) {
            // Rows of invoices of several notes write no payment and no document.
            if (r.id_doc >= 1) {
                s.documents.push_back(pay::paidDocument(dm.dbQXV2(), r.id_doc, r.ImpPagado, r.ImpSaldoAnt,
                                                        r.ImpSaldoInsoluto, r.NumParcialidad, r.id_factura));
                s.documents.back().heldSaldo = r.ImpSaldoAnt;
            }
            // Each row gives a link, but only a positive id_doc gives a document too: id_doc 12
            // yields both, -2 just the link.
            s.links.push_back({r.id_factura, r.uid, r.ImpPagado, r.ImpSaldoAnt, r.ImpSaldoInsoluto, r.NumParcialidad});
        }
        cfdi::stageConceptoPago(dm, Currency(), Currency(), Currency());
    } catch (const std::exception &e) {
        refused.error = QString::fromUtf8(e.what());
        return refused;
    }
    s.idFormaPago = in.tender;
    s.fecha = in.date;
    s.hora = in.time;
    s.cliente = in.clientName;
    s.facturado = true;
    pay::ComplementStamp c;
    c.cert = in.cert;
    c.complemento.idFormaPago = in.tender;
    // A blank UUID forces the id to 0, so an id left over from an earlier pick is not sent without
    // its relation.
    c.complemento.idSustituido = in.uuidSustituido.trimmed().isEmpty() ? 0 : in.idSustituido;
    c.complemento.args = complementArguments(in);
    s.complement = c;
    return pay::savePayments(dm, s);
}

} // namespace qv::acct::complements
