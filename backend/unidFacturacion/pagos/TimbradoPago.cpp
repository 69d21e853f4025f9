/*
 * Stamps the payment complement of one customer payment and records it in the database.
 * timbrar_pago reads and checks the payment and its invoice, works out the balances, stages the
 * concept and taxes, and passes the request to timbrarPagoGuardado. That one takes the folio lock,
 * opens a transaction, repeats the checks on the locked payment, calls timbrarEnTransaccion to
 * stamp and insert, then marks the payment and commits. Because a stamp outlives a rollback,
 * results after stamping separate "stamped" from "stored": uuid may be filled while idComplemento
 * is 0.
 */
#include "pagos/TimbradoPago.h"
#include "core/db/EngineError.h"

#include "cfdi/PagosAnteriores.h"

#include "cfdi/ComplementoPago.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "sales/checkout/InvoiceStage.h"
#include "ssl/CertificadoEmpresa.h"
#include "stamping/Timbrado.h"
#include "venta/EtapaFactura.h"

namespace qv::cfdi {

namespace {

// Shows the reason and returns an empty result, so a refusal can be written as a single return
// statement.
PagoTimbrado refuse(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK, 0);
    return {};
}

struct Pago {
    int idDoc = 0, forma = 0, idComplemento = 0, idBill = 0;
    Currency monto;
    QDate fecha;
    QTime hora;
};

struct Factura {
    QString uid, folio, serie;
    int metodo = 0, cliente = 0;
    Currency total, pagado;
    int complementos = 0;
};

// In the stamping transaction: the payment locked and as it must be for a
// complement of its own, and what the complement was built from unchanged. The
// refusal's words; empty when it may be stamped. Throws DbError.
QString pagoPorTimbrar(const QSqlDatabase &db, int idPago, const ReadCheck &read)
{
    // The lock keeps other transactions from changing this payment until ours ends, so the checks
    // below still hold when the payment is marked.
    QSqlQuery q = qv::run(db,
                          QStringLiteral("select coalesce(status, 1), coalesce(id_complemento, 0) from "
                                         "documents_cred_payment where id = ? with lock"),
                          {idPago});
    if (!q.next())
        return QStringLiteral("No se encontró el pago.");
    if (q.value(0).toInt() == 2)
        return QStringLiteral("El pago se encuentra cancelado.");
    if (q.value(1).toInt() > 0)
        return QStringLiteral("El pago ya cuenta con un complemento de pago.");
    // The row's own state is good; now the values recorded while the complement was prepared are
    // compared again, because they were read outside this transaction.
    return read.holds(db) ? QString() : ChangedMeanwhileMessage;
}

} // namespace

PagoTimbrado timbrar_pago(TdmData &dm, int idPago, const CuentasPago &cuentas)
{
    Pago p;
    Factura f;
    ReadCheck read;
    try {
        QSqlQuery q = qv::run(dm.dbQXV2(),
                              QStringLiteral("select p.id_doc, p.monto, p.fecha, p.hora, p.id_formapago, "
                                             "coalesce(p.id_complemento, 0), coalesce(d.id_bill, 0) "
                                             "from documents_cred_payment p join documents d on d.id = p.id_doc "
                                             "where p.id = ?"),
                              {idPago});
        if (!q.next())
            return refuse(QStringLiteral("No se encontró el pago."));
        // The order follows the struct, not the select: the four integers first, then amount, date
        // and time.
        p = {q.value(0).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(),
             Currency::fromVariant(q.value(1)), q.value(2).toDate(), q.value(3).toTime()};
        if (p.idComplemento > 0)
            return refuse(QStringLiteral("El pago ya cuenta con un complemento de pago."));
        QSqlQuery b = qv::run(dm.dbQXV2(),
                              QStringLiteral("select uid, no_folio, coalesce(id_metodopago, 0), amount_total, id_cliente, "
                                             "coalesce(str_serie, '') from electronic_bill where id = ?"),
                              {p.idBill});
        // An id of 0 means the note has no invoice; the second test catches an id whose invoice
        // row does not exist.
        if (p.idBill <= 0 || !b.next())
            return refuse(QStringLiteral("La nota del pago no está facturada."));
        f.uid = dbText(b.value(0)).trimmed();
        f.folio = dbText(b.value(1)).trimmed();
        f.metodo = b.value(2).toInt();
        f.total = Currency::fromVariant(b.value(3));
        f.cliente = b.value(4).toInt();
        f.serie = dbText(b.value(5)).trimmed();
        // A negative result ends the work with an empty result and no message from this function.
        if (id_doc_electronic(dm.dbQXV2(), f.uid, 0) < 0)
            return {};
        if (f.metodo != 2)
            return refuse(QStringLiteral("La factura no es de pago en parcialidades o diferido (PPD)."));
        // The total is the base for prorating the invoice's taxes further down, so zero or less
        // cannot be used.
        if (f.total <= Currency())
            return refuse(QStringLiteral("La factura no tiene un total para calcular los impuestos del pago."));
        // Cancelled complements neither reduce the balance nor count as instalments; a null
        // st_cancelado counts as in force.
        QSqlQuery c = qv::run(dm.dbQXV2(),
                              QStringLiteral("select coalesce(sum(amount), 0), count(*) from electronic_comple "
                                             "where id_bill = ? and coalesce(st_cancelado, 0) <> 1"),
                              {p.idBill});
        // An aggregate without grouping returns exactly one row even when there are no
        // complements, giving 0 and 0.
        c.next();
        f.pagado = Currency::fromVariant(c.value(0));
        f.complementos = c.value(1).toInt();
        // What the complement states rests on these: the payment, its invoice, and the
        // invoice's complements in force (its instalment number and previous balance).
        read.row(QStringLiteral("documents_cred_payment"), idPago,
                 {{QStringLiteral("monto"), QVariant::fromValue(p.monto)},
                  {QStringLiteral("id_formapago"), p.forma},
                  {QStringLiteral("id_doc"), p.idDoc}});
        read.row(QStringLiteral("documents"), p.idDoc, {{QStringLiteral("id_bill"), p.idBill}});
        // Must stay the same query as the one that filled f.pagado and f.complementos, since those
        // values are what it is expected to return again.
        read.query(QStringLiteral("select coalesce(sum(amount), 0), count(*) from electronic_comple where id_bill = ? "
                                  "and coalesce(st_cancelado, 0) <> 1"),
                   {p.idBill}, {{QVariant::fromValue(f.pagado), f.complementos}});
    } catch (const DbError &e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    // With a total of 1000.00 and two complements in force adding up to 600.00, the balance is
    // 400.00. A payment of 150.00 then becomes instalment 3, with previous balance 400.00 and
    // remaining balance 250.00. A payment of 400.00 is accepted and leaves 0; 400.01 is refused.
    const Currency saldo = f.total - f.pagado;
    if (p.monto <= Currency() || saldo < p.monto)
        return refuse(QStringLiteral("El monto del pago es mayor que el saldo de la factura."));

    DocumentoPagado d;
    d.id = 1;
    d.id_doc = 1;
    d.id_factura = p.idBill;
    d.uid = f.uid;
    d.folio = f.folio;
    d.metodopago = QStringLiteral("PPD");
    d.NumParcialidad = f.complementos + 1;
    d.ImpSaldoAnt = saldo;
    d.ImpPagado = p.monto;
    d.ImpSaldoInsoluto = saldo - p.monto;

    CertificadoEmpresa cert;
    // cargarCertificado has already shown the message when the certificate cannot be prepared.
    if (!cargarCertificado(dm, cert))
        return {};

    ComplementoPorTimbrar c;
    c.idBill = p.idBill;
    c.noLetra = d.NumParcialidad;
    c.idFormaPago = p.forma;
    c.read = read;
    ArgumentosComplemento &a = c.args;
    a.nIDCliente = f.cliente;
    a.cMonto = p.monto;
    a.rfcCuentaOrigen = cuentas.rfcCuentaOrigen;
    a.noCuentaOrigen = cuentas.noCuentaOrigen;
    a.rfcCuentaDestino = cuentas.rfcCuentaDestino;
    a.noCuentaDestino = cuentas.noCuentaDestino;
    // A payment without a valid date takes today's, and one without a valid time takes noon.
    a.dtFecha = p.fecha.isValid() ? p.fecha : QDate::currentDate();
    a.tmTime = p.hora.isValid() ? p.hora : QTime(12, 0);
    a.documentos = {d};
    try {
        a.FormaDePagoP = clavesVenta(dm, p.forma, 2, 0).formaPago;
        // The staging the builder reads: the concept "Pago" and the invoice's taxes prorated.
        stageConceptoPago(dm, Currency(), Currency(), Currency());
        clearImpuestospagos(dm.dbLocal());
        // This saldo hides the outer Currency of the same name within the block; when it holds no
        // value, refreshimpuetos receives a null pointer.
        const auto saldo = saldoDeFactura(dm.dbQXV2(), p.idBill, f.uid, p.monto, f.total, d.ImpSaldoInsoluto);
        refreshimpuetos(dm.dbQXV2(), dm.dbLocal(), p.idDoc, p.monto, f.total, d.id_doc, saldo ? &*saldo : nullptr);
    } catch (const std::exception &e) {
        return refuse(QStringLiteral("No se pudo generar el complemento de pago.\r\n") + QString::fromUtf8(e.what()));
    }

    return timbrarPagoGuardado(dm, idPago, cert, c);
}

// Stamps a prepared complement for a payment that is already saved. The concept and taxes must be
// staged beforehand. An empty result means that nothing was stamped; a uuid with idComplemento 0
// means that the stamp exists but the database does not hold it as finished.
PagoTimbrado timbrarPagoGuardado(TdmData &dm, int idPago, const CertificadoEmpresa &cert, const ComplementoPorTimbrar &c)
{
    PagoTimbrado out;
    // Declared outside the transaction's block, so the folio lock is released after the
    // transaction has ended.
    TdmDatalocal::FolioGuard lock(*dmDatalocal);
    if (!lock.held())
        return {};
    ComplementoTimbrado t;
    {
        ScriptTransaction tx(dm);
        // A stamp cannot be taken back: the payment is what was built on, and stays so until it is marked.
        QString refusal;
        try {
            // A transaction that did not start is turned into a DbError so that it takes the same
            // refusal path as a failed query.
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            refusal = pagoPorTimbrar(dm.dbQXV2(), idPago, c.read);
        } catch (const DbError &e) {
            refusal = qv::engineMessage(e, QStringLiteral("timbrarPagoGuardado"));
        }
        if (!refusal.isEmpty()) {
            tx.rollback();
            return refuse(refusal);
        }
        t = timbrarEnTransaccion(dm, cert, c);
        // Copied before the database steps, because the report at the end needs them when one of
        // those steps fails.
        out.uuid = t.uuid;
        out.files = t.files;
        if (!t.stamped)
            return {};
        try {
            // Success needs three things in order: a stored complement, exactly one payment row
            // marked, and a commit. The condition on id_complemento makes the update touch 0 rows
            // if the payment already has a complement, and then nothing is committed here.
            if (t.id > 0 &&
                qv::run(dm.dbQXV2(),
                        QStringLiteral("update documents_cred_payment set id_complemento = ?, b_facturado = 1, "
                                       "id_bill = ?, no_letra = ?, uuid = ? where id = ? and "
                                       "coalesce(id_complemento, 0) = 0"),
                        {t.id, c.idBill, c.noLetra, t.uuid, idPago})
                        .numRowsAffected() == 1 &&
                tx.commit())
                out.idComplemento = t.id;
        } catch (const DbError &e) {
            // The document is already stamped, so the error is logged and the flow continues to
            // the report below instead of returning a refusal.
            TdmData::Bitacora(QStringLiteral("timbrarPagoGuardado: ") + QString::fromUtf8(e.what()));
        }
    }
    // A positive t.id means the complement was inserted and the marking or commit failed;
    // otherwise t.step names the step that failed earlier.
    if (out.idComplemento <= 0)
        checkout::reportStampedNotStored(t.id > 0 ? QStringLiteral("la marca del pago") : t.step, out.uuid, out.files);
    return out;
}

// Turns a FacturaError into a message and false; other exception types pass on to the caller.
bool cargarCertificado(TdmData &dm, CertificadoEmpresa &cert)
{
    try {
        return generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey, cert);
    } catch (const FacturaError &e) {
        TSpanishDialog::MessageDlg(e.message(), mtError, mbOK, 0);
        return false;
    }
}

// Replaces the staged parts with the single concept "Pago". The subtotal goes to price and the
// amount to total, unitario_neto and importe_neto, after rounding by the company's roundMoney.
// timbrar_pago passes zeros, since its payment amount travels in the complement's arguments.
void stageConceptoPago(TdmData &dm, Currency subtotal, Currency tax, Currency amount)
{
    const auto r = [&](Currency c) { return dm.roundMoney(c).toSql(); };
    const QString key = QStringLiteral("84111506");
    // Parts left from earlier work would otherwise be staged beside this concept.
    dm.ClearTempParts();
    qv::run(dm.dbLocal(),
            QStringLiteral("insert into parts (id_prod, seq, id, code, code_ex, barcode, clv_producto, clv_unidad, unid, "
                           "qty, desc_short, desc_long, price, tax, total, unitario_neto, importe_neto, marca, "
                           "cDescIndividual, monto_desc, B_OBJIMP_) values (0, 1, 1, ?, ?, ?, ?, 'ACT', 'ACT', 1, 'Pago', "
                           "'Pago', ?, ?, ?, ?, ?, '', 0, 0, '01')"),
            {key, key, key, key, r(subtotal), r(tax), r(amount), r(amount), r(amount)});
}

// Draws the folio, builds the XML, has it stamped and inserts the complement, inside the caller's
// transaction, which it neither commits nor rolls back. There are three outcomes: stamped false;
// stamped with a positive id; or stamped with id 0 and step naming what could not be stored.
ComplementoTimbrado timbrarEnTransaccion(TdmData &dm, const CertificadoEmpresa &cert, const ComplementoPorTimbrar &c)
{
    ComplementoTimbrado out;
    // A copy, so that the folio assigned here does not alter the caller's arguments.
    ArgumentosComplemento a = c.args;
    try {
        out.folio = nextFolio(dm.dbQXV2(), dm.FIDCompany, TipoFolio::Complemento);
        a.nNoFolio = QString::number(out.folio);
        const ResultadoCfdi xml = create_xml_complemento(contextoDe(dm, cert), a);
        const QByteArray json = stampingRequestBody(xml.path, uuidBill(dm.dbQXV2(), dm.FIDCompany));
        QStringList response;
        out.files = timbrar_factura(dm, dm.FBillUrl, json, response, dm.FBillPw, 1, 0, QDate(), QString());
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar el complemento de pago.\r\n") +
                                       QString::fromUtf8(e.what()),
                                   mtError, mbOK, 0);
        return out;
    }
    out.uuid = out.files.value(QStringLiteral("uuid"));
    // The uuid is the sole sign of success; without it nothing is inserted.
    out.stamped = !out.uuid.isEmpty();
    if (!out.stamped)
        return out;
    ComplementoElectronico ce;
    ce.nIDCliente = a.nIDCliente;
    ce.nIDBill = c.idBill;
    ce.nIDMetodopago = 1;
    ce.nIDFormapago = c.idFormaPago;
    ce.nFolio = out.folio;
    ce.strUUID = out.uuid;
    ce.strRutaPdf = out.files.value(QStringLiteral("rutaPDF"));
    ce.strRutaMain = out.files.value(QStringLiteral("rutaFolder"));
    ce.cMonto = a.cMonto;
    ce.dtFechapago = a.dtFecha;
    ce.tmHorapago = a.tmTime;
    ce.nLetra = c.noLetra;
    ce.cadenaQR = out.files.value(QStringLiteral("cadenaQR"));
    // The complement and its counter: a savepoint of the caller's transaction.
    out.id = insert_electroniccomplemento(dm, ce);
    if (out.id <= 0) {
        out.id = 0;
        out.step = QStringLiteral("el complemento de pago");
        return out;
    }
    // Runs when the complement replaces another one; a blank UUID means it does not. It comes
    // after the insert because the marks refer to the new id.
    if (!a.uuidRelacionado.trimmed().isEmpty() &&
        !dm.executeScript(marcasSustitucion(c.idSustituido, out.id, a.uuidRelacionado))) {
        // The id is cleared although the row was inserted, so a caller that commits on a positive
        // id, as timbrarPagoGuardado does, does not keep a complement without its substitution
        // marks.
        out.id = 0;
        out.step = QStringLiteral("la sustitución del complemento");
    }
    return out;
}

// Builds the XML with the same builder as the real stamping and prints it as a preview, without
// sending it or drawing a folio. The concept and taxes must be staged first, as the builder reads
// them from there.
bool previoComplemento(TdmData &dm, const CertificadoEmpresa &cert, const ArgumentosComplemento &a)
{
    ArgumentosComplemento args = a;
    args.nNoFolio = QStringLiteral("S/D");
    try {
        ImpresionCfdi p;
        p.AFilename = create_xml_complemento(contextoDe(dm, cert), args).path;
        p.bPreview = true;
        p.nIDReporte = 1008;
        GeneratePDFFromXML(dm, p);
        return true;
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(QStringLiteral("La factura no puedo realizarse\r\n") +
                                       qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("previoComplemento")),
                                   mtError, mbOK, 0);
        return false;
    }
}

// Returns the two statements without running them, so the caller can execute them in its own
// transaction. With idSustituido 10 and idNuevo 25, row 10 is flagged as replaced by 25, and a new
// electronic_p_sust row ties 25 to the UUID of the old document.
SqlScript marcasSustitucion(int idSustituido, int idNuevo, const QString &uuidSustituido)
{
    return {{QStringLiteral("update electronic_comple set st_sustituido = 1, id_comple_susti = ? where id = ?"),
             {idNuevo, idSustituido}},
            {QStringLiteral("insert into electronic_p_sust (id_complemento, clave, uuid) values (?, '04', ?)"),
             {idNuevo, uuidSustituido.trimmed()}}};
}

} // namespace qv::cfdi
