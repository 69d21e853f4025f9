/*
 * Turns a sale into a stamped electronic invoice and records it, with a preview that stops before
 * the stamp. etapaFactura() carries the request through certificate, folio lock, XML, note check,
 * stamping and storage, and gathers the results in one InvoiceOutcome. Its order matters: whatever
 * can refuse the invoice runs before the stamp, and failures after it are reported or logged but
 * never undo it. The preview shares construir() with the finish, so both apply the same rules to
 * the concepts. installInvoiceStage() hands these functions to the checkout code as callbacks.
 */
#include "venta/EtapaFactura.h"
#include "core/db/EngineError.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/ReadCheck.h"
#include "core/db/Query.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "mail/CorreoCfdi.h"
#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "ssl/CertificadoEmpresa.h"
#include "stamping/TimbreIncierto.h"
#include "stamping/Timbrado.h"

#include <QFile>
#include <algorithm>

namespace qv::cfdi {

namespace {

using checkout::InvoiceOutcome;
using checkout::InvoiceRequest;

// The generic RFC that the tax authority assigns to sales to the general public; construir()
// compares it after trimming and upper-casing the client's RFC.
const QString PublicoEnGeneral = QStringLiteral("XAXX010101000");

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK, 0); }
void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK, 0); }

// The statement must have one placeholder, which takes the id, and select the key as its first
// column.
QString claveDe(TdmData &dm, const char *sql, int id)
{
    return dbText(scalar(dm.dbQXV2(), QLatin1String(sql), {id})).trimmed();
}

// The certificate and key of the company, or false after their message.
bool certificado(TdmData &dm, CertificadoEmpresa &cert)
{
    // FacturaError is the failure that becomes a message and false; an exception of an unrelated
    // type passes on to the caller.
    try {
        return generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey, cert);
    } catch (const FacturaError &e) {
        error(e.message());
        return false;
    }
}

ArgumentosCfdi argumentos(TdmData &dm, const InvoiceRequest &r, const QString &folio)
{
    const ClavesVenta claves = clavesVenta(dm, r.forma, r.metodo, r.usoCfdi);
    ArgumentosCfdi a;
    a.nIDCliente = r.client;
    a.nNoFolio = folio;
    a.strFormaPago = claves.formaPago;
    a.strCondicionpago = r.condicionPago;
    a.strClaveUsoCDFI = claves.usoCfdi;
    a.cIvaPtv = r.tax;
    a.cSubTotalNeto = r.subTotalNeto;
    a.cDescuento = r.descuento;
    a.strMetodopago = claves.metodoPago;
    a.nIDRetIVA = r.retencion;
    a.cSumaRetIVA = r.sumRetencion;
    a.strCuenta = r.account;
    // "I" is the CFDI document type for income, the one an ordinary invoice carries.
    a.strTipoDocumento = QStringLiteral("I");
    a.claveRelacion = r.claveRelacion;
    a.strUuidRelacionados = r.uuidsRelacionados;
    // A valid capture date replaces the day but not the time. A sale captured on the 3rd and
    // invoiced on the 10th at 14:05 is dated the 3rd at 14:05; without a capture date it is the
    // 10th at 14:05.
    a.bChangetime = r.capture.isValid();
    a.dtDate = r.capture.isValid() ? r.capture : QDate::currentDate();
    a.dtTime = QTime::currentTime();
    return a;
}

// The invoice XML of the working copy, sealed; an empty path after the message
// of a document that cannot be an invoice or of a failure.
ResultadoCfdi construir(TdmData &dm, CertificadoEmpresa &cert, const InvoiceRequest &r, const QString &folio)
{
    // Whether the working copy is a counter bill decides both branches: a global invoice (kind 4
    // with the generic RFC) requires it, and every other invoice refuses it.
    const bool mostrador = dmDatalocal->isMostradorBill();
    if (r.kind == 4 && r.rfc.trimmed().toUpper() == PublicoEnGeneral) {
        if (!mostrador) {
            info(QStringLiteral("Los conceptos son incorrectos para una factura global a público en general."));
            return {};
        }
        // A cancelled period dialog builds nothing and says nothing.
        Periodicidad p;
        p.fecha = QDate::currentDate();
        p.hora = QTime::currentTime();
        // The callback is tested before the call because invoking an empty std::function throws.
        const auto &ask = pedirPeriodicidad();
        if (!ask || !ask(p))
            return {};
        const ClavesVenta claves = clavesVenta(dm, r.forma, r.metodo, r.usoCfdi);
        try {
            return create_xml_facturaglobal_RGL(contextoDe(dm, cert), {r.client, folio, claves.formaPago, claves.usoCfdi,
                                                                       claves.metodoPago},
                                                p);
        } catch (const std::exception &e) {
            error(QStringLiteral("No se pudo generar el XML de la factura.\r\n") +
                  qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("construir")));
            return {};
        }
    }
    if (mostrador) {
        info(QStringLiteral("La estructura de conceptos es incorrecto para el tipo factura."));
        return {};
    }
    try {
        // argumentos() is evaluated inside the try, so a std::exception from its key lookups ends
        // in the same message as one from the build.
        return create_xml(dm, cert, argumentos(dm, r, folio));
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar el XML de la factura.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("construir")));
        return {};
    }
}

// Must run after the stamping, since the UUID and the paths come from the outcome. A key absent
// from o.files gives an empty string, so the period fields stay empty when the stamping returned
// none.
FacturaElectronica factura(const InvoiceRequest &r, const InvoiceOutcome &o, const QString &folio)
{
    FacturaElectronica f;
    f.nIDDoc = 0; // the document does not exist yet
    f.cSubtotal = r.sub;
    f.cTax = r.tax;
    f.cTotal = r.total;
    f.strRutapdf = o.files.value(QStringLiteral("rutaPDF"));
    f.strFolderMain = o.files.value(QStringLiteral("rutaFolder"));
    f.uuid = o.uuid;
    f.strFolio = folio;
    f.nIDCliente = r.client;
    // A form not chosen may arrive negative; -1 is stored as 0, while 4 stays 4.
    f.nIDFormapago = std::max(r.forma, 0);
    f.strCuenta = r.account;
    f.nIDMetodopago = r.metodo;
    f.nIdRetencion = r.retencion;
    f.nIdusocfdi = r.usoCfdi;
    f.cadenaQR = o.files.value(QStringLiteral("cadenaQR"));
    f.clvPeriodo = o.files.value(QStringLiteral("clvPeriodo"));
    f.clvMes = o.files.value(QStringLiteral("clvMes"));
    f.clvYear = o.files.value(QStringLiteral("clvYear"));
    return f;
}

// The notes an invoice marks: those picked, or the document only stamped.
QList<int> notasDe(const InvoiceRequest &r)
{
    // toInt() yields 0 for text that is no number, so " 12 ", "x" and "-3" leave just 12. The ids
    // must be distinct, because marcarNotas() expects each update to change one row.
    QList<int> ids;
    for (const QString &n : r.notas)
        if (const int id = n.trimmed().toInt(); id > 0)
            ids << id;
    // Falls back to the document itself when no note was picked; with neither, the list is empty
    // and the check and the marking have nothing to go through.
    if (ids.isEmpty() && r.idDocumento > 0)
        ids << r.idDocumento;
    return ids;
}

// In the stamping transaction, before the stamp is sent: the notes are locked and
// must be as the editor loaded them, not stamped by another till and not cancelled.
// The refusal's words; empty when they may be invoiced. Throws DbError.
QString notasPorFacturar(TdmData &dm, const InvoiceRequest &r, const QList<int> &ids)
{
    // Compares the notes with what the editor loaded before any row is locked; the loop then reads
    // the current state of each one under its lock.
    if (!r.notesAsLoaded.holds(dm.dbQXV2()))
        return ChangedMeanwhileMessage;
    for (int id : ids) {
        // "with lock" holds the row until the transaction ends, so the caller must have one open
        // and keep it open until the marks are written. The coalesce calls let a null flag count
        // as 0, that is, not invoiced.
        QSqlQuery q = qv::run(dm.dbQXV2(),
                              QStringLiteral("select coalesce(b_timbrado, 0), coalesce(id_bill, 0), "
                                             "coalesce(id_status, 0) from documents where id = ? with lock"),
                              {id});
        // No row means the note was deleted after the editor loaded it.
        if (!q.next())
            return ChangedMeanwhileMessage;
        // Either sign is enough: the stamped flag, or a bill id already on the note.
        if (q.value(0).toInt() == 1 || q.value(1).toInt() > 0)
            return QStringLiteral("No se puede convertir en factura un documento que ya está facturado.");
        if (q.value(2).toInt() == 2)
            return QStringLiteral("El documento ya se encuentrá cancelado.");
    }
    return {};
}

// The notes invoiced (or the stamp-only document) carry the bill and its UUID:
// each only while no bill has marked it, all or none.
bool marcarNotas(TdmData &dm, const QList<int> &ids, const InvoiceOutcome &o)
{
    // Runs while the transaction of etapaFactura() is still open, so the notes are still locked
    // from their check.
    ScriptTransaction tx(dm);
    if (!tx.active())
        return false;
    try {
        for (int id : ids) {
            // The where clause repeats the "not invoiced" test, so a note that already names a
            // bill changes 0 rows instead of 1 and the method stops before its commit.
            if (qv::run(dm.dbQXV2(),
                        QStringLiteral("update documents set B_ONLINE = 2, b_timbrado = 1, id_bill = ? where id = ? "
                                       "and coalesce(b_timbrado, 0) = 0 and coalesce(id_bill, 0) = 0"),
                        {o.billId, id})
                    .numRowsAffected() != 1)
                return false;
            // The number of rows changed is not checked here: a note may have no credit payments,
            // or several.
            qv::run(dm.dbQXV2(),
                    QStringLiteral("update DOCUMENTS_CRED_PAYMENT set b_facturado = 1, id_bill = ?, uuid = ? "
                                   "where id_doc = ?"),
                    {o.billId, o.uuid, id});
        }
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("marcarNotas: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return tx.commit();
}

} // namespace

std::vector<checkout::TaxTotal> totalesImpuesto(const ResultadoCfdi &x)
{
    std::vector<checkout::TaxTotal> totals;
    // One lambda serves both lists; the flag it stores is what later tells a retention from a
    // transferred tax in B_RETENCION.
    const auto add = [&](const std::vector<FilaImpuesto> &rows, bool retencion) {
        for (const FilaImpuesto &f : rows) {
            // A rate of "-1" marks an exempt group, written as the word "Exento"; other rates keep
            // their text. Amounts go to two decimals, so a tax of 1234.5678 becomes 1234.57.
            const bool exento = f.tasa_cuota == QLatin1String("-1");
            // The figures the invoice states, in cents: a later payment settling it takes what is left of them.
            totals.push_back({f.sumaIva.roundTo(-2).toCurrency(), f.base.roundTo(-2).toCurrency(),
                              exento ? QStringLiteral("Exento") : f.tasa_cuota,
                              f.factor, f.clave, retencion});
        }
    };
    add(x.memTraslado, false);
    add(x.retencionesPorTasa, true);
    return totals;
}

// lectura_totales_impuesto: the totals by tax of a stamped document, as statements.
SqlScript lectura_totales_impuesto(int nID, const std::vector<checkout::TaxTotal> &totals)
{
    // One insert per total, in the order given. No totals give an empty script, which the caller
    // tests for before executing it.
    SqlScript script;
    for (const checkout::TaxTotal &t : totals)
        script.append({QStringLiteral("insert into DOCUMENTS_TOTAL_IMP (ID_DOC, IMPORTE, TASAOCUOTA, TIPOFACTOR, "
                                      "IMPUESTO, BASE, B_RETENCION) values (?, ?, ?, ?, ?, ?, ?)"),
                       {nID, t.importe.toSql(), t.tasaOCuota, t.tipoFactor, t.impuesto, t.base.toSql(),
                        t.retencion ? 1 : 0}});
    return script;
}

ClavesVenta clavesVenta(TdmData &dm, int forma, int metodo, int usoCfdi)
{
    ClavesVenta c;
    // Only the payment form has a substitute; a method or use without a key stays empty in the
    // result.
    c.formaPago = claveDe(dm, "select clave from cat_pmtmtd where id = ?", forma);
    if (c.formaPago.isEmpty())
        c.formaPago = QStringLiteral("99");
    c.metodoPago = claveDe(dm, "select clave from sat_cat_metodopago where id = ?", metodo);
    c.usoCfdi = claveDe(dm, "select clave from sat_cat_usocfdi where id = ?", usoCfdi);
    return c;
}

int guardar_factura_electronica(TdmData &dm, const InvoiceRequest &r, const InvoiceOutcome &o, const QString &folio)
{
    return insertBillEctronic(dm, factura(r, o, folio));
}

InvoiceOutcome etapaFactura(TdmData &dm, const InvoiceRequest &r)
{
    // The outcome starts as "not stamped, no bill", so each early return below hands back a
    // refusal without setting anything.
    InvoiceOutcome o;
    CertificadoEmpresa cert;
    if (!certificado(dm, cert))
        return o;
    // Two cases have documents to mark: a document that is only stamped, and an invoice made from
    // notes (kind 4). For other sales the list stays empty and both the check and the marks are
    // skipped.
    const bool marcaNotas = r.stampOnly || r.kind == 4;
    const QList<int> notas = marcaNotas ? notasDe(r) : QList<int>();
    // Held from the folio's read to the marks on the notes, released on every way out:
    // no other till stamps these notes before they name this bill.
    TdmDatalocal::FolioGuard lock(*dmDatalocal);
    if (!lock.held())
        return o;
    QString folio;
    ResultadoCfdi xml;
    try {
        // The folio is read here but advanced only after the stamp succeeds, so a refused XML
        // leaves it free for the next invoice. The lock keeps another till from reading the same
        // number in between.
        folio = QString::number(nextFolio(dm.dbQXV2(), dm.FIDCompany, TipoFolio::Factura));
        xml = construir(dm, cert, r, folio);
    } catch (const DbError &e) {
        error(QStringLiteral("No se pudo leer el folio de la factura.\r\n") + QString::fromUtf8(e.what()));
        return o;
    }
    if (xml.path.isEmpty())
        return o;
    // The notes stay locked from their check to their marks; a stamp cannot be taken back.
    ScriptTransaction tx(dm);
    QString refusal;
    try {
        // A transaction that did not start is thrown as a DbError so that it takes the same way
        // out as a failed note check.
        if (!tx.active())
            throw DbError(tx.error().toStdString());
        if (marcaNotas)
            refusal = notasPorFacturar(dm, r, notas);
    } catch (const DbError &e) {
        refusal = qv::engineMessage(e, QStringLiteral("etapaFactura"));
    }
    if (!refusal.isEmpty()) {
        // Rolled back before the message, so the notes do not remain locked while the dialog waits
        // for the user.
        tx.rollback();
        TSpanishDialog::MessageDlg(refusal, mtWarning, mbOK, 0);
        return o;
    }
    try {
        o.files = timbrarDocumento(dm, TipoFolio::Factura, folio, xml.path, 0, r.retencion, r.expiration, r.notes);
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo timbrar la factura.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("etapaFactura")));
        // Emptied so that the test for a "uuid" key below reads this as not stamped.
        o.files.clear();
    }
    o.uuid = o.files.value(QStringLiteral("uuid"));
    // The presence of the key decides, not its text; from here on the invoice exists at the tax
    // service.
    o.stamped = o.files.contains(QStringLiteral("uuid"));
    if (!o.stamped) {
        // A folio an unanswered stamp spent stays spent.
        tx.commit();
        return o;
    }
    o.taxTotals = totalesImpuesto(xml);
    // A folio that could not be advanced is logged and the work goes on, because the stamped
    // invoice must still be stored.
    if (!updateFolio(dm.dbQXV2(), dm.FIDCompany, TipoFolio::Factura, folio.toInt()))
        TdmData::Bitacora(QStringLiteral("El folio %1 de la factura %2 no quedó guardado.").arg(folio, o.uuid));
    // Here the sales document already exists, so its tax rows can be written now under
    // r.idDocumento. In other cases the totals travel back in the outcome.
    if (r.kind == 0 && r.stampOnly) {
        const SqlScript totals = lectura_totales_impuesto(r.idDocumento, o.taxTotals);
        if (!totals.isEmpty() && !dm.executeScript(totals))
            TdmData::Bitacora(QStringLiteral("Los impuestos de la venta %1 no quedaron guardados.").arg(r.idDocumento));
    }
    o.billId = guardar_factura_electronica(dm, r, o, folio);
    // The order of the tests keeps a bill id of 0 from reaching the notes: marcarNotas() runs only
    // when the row was stored.
    const bool marcado = o.billId > 0 && (!marcaNotas || marcarNotas(dm, notas, o));
    // A failed commit takes the bill row with it, so its id is reset before the report; the UUID
    // and files stay in the outcome.
    if (!tx.commit()) {
        o.billId = 0;
        checkout::reportStampedNotStored(QStringLiteral("la factura electrónica"), o);
        return o;
    }
    // Tested after the commit, so the folio advance is kept even when the bill row could not be
    // written. A negative id is brought to 0, the value for "not stored".
    if (o.billId <= 0) {
        o.billId = 0;
        checkout::reportStampedNotStored(QStringLiteral("la factura electrónica"), o);
        return o;
    }
    // The bill itself is stored, so its id stays in the outcome and just the missing marks are
    // reported.
    if (!marcado)
        checkout::reportStampedNotStored(QStringLiteral("la marca de las notas facturadas"), o);
    return o;
}

void despuesDeGuardar(TdmData &dm, const InvoiceRequest &r, const InvoiceOutcome &o, bool mail)
{
    const QString zip = o.files.value(QStringLiteral("rutaZIP"));
    // The ZIP is removed only after a successful send; if no mail was asked for, or it failed, the
    // file remains. The PDF is opened in every case.
    if (mail && send_email(dm, r.client, zip, o.files.value(QStringLiteral("rutaPDF")),
                           o.files.value(QStringLiteral("rutaXML")), o.uuid))
        QFile::remove(zip);
    billPrint(o.files.value(QStringLiteral("rutaPDF")));
}

bool previoFactura(TdmData &dm, const InvoiceRequest &r)
{
    CertificadoEmpresa cert;
    if (!certificado(dm, cert)) {
        error(QStringLiteral("No se pudo generar los datos de certificado."));
        return false;
    }
    // "S/D" stands in the place of a folio, so no number is read and no folio lock is needed. A
    // global invoice still asks for its period, since construir() does that.
    const ResultadoCfdi xml = construir(dm, cert, r, QStringLiteral("S/D"));
    if (xml.path.isEmpty())
        return false;
    ImpresionCfdi p;
    p.AFilename = xml.path;
    p.bPreview = true;
    p.strNotas = r.notes;
    p.dtFecha = r.expiration;
    p.nIDRetencion = r.retencion;
    p.nIDReporte = 1006;
    try {
        GeneratePDFFromXML(dm, p);
        return true;
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo mostrar la factura.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("previoFactura")));
        return false;
    }
}

std::function<bool(Periodicidad &)> &pedirPeriodicidad()
{
    // A static local, built on first use and returned by reference, so a caller sets the dialog by
    // assigning to the result.
    static std::function<bool(Periodicidad &)> ask;
    return ask;
}

void installInvoiceStage()
{
    checkout::InvoiceSeams &s = checkout::invoiceSeams();
    // The lambdas read dmData when they are called, not here, so the stage can be installed before
    // the data module exists but not run before it.
    s.stamp = [](const InvoiceRequest &r) { return etapaFactura(*dmData, r); };
    s.afterSave = [](const InvoiceRequest &r, const InvoiceOutcome &o, bool mail) { despuesDeGuardar(*dmData, r, o, mail); };
    s.preview = [](const InvoiceRequest &r) { return previoFactura(*dmData, r); };
}

} // namespace qv::cfdi
