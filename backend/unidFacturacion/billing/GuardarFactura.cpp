/*
 * Checks a captured invoice, turns it into a CFDI XML and either previews it as a PDF or has it
 * stamped and stored. previo and guardar share the same path: file checks, certificate, totales,
 * then construir. guardar goes on under the folio lock, where the stamped bill is first written
 * into the caller's FacturaPendiente and then handed to almacenar. That order matters: a bill that
 * fails to store stays pending, and the next save stores it without stamping. terminar empties the
 * working copy, so it must run only after almacenar has succeeded.
 */
#include "billing/GuardarFactura.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "mail/CorreoCfdi.h"
#include "printout/CfdiPrintout.h"
#include "sales/checkout/InvoiceStage.h"
#include "ssl/CertificadoEmpresa.h"
#include "stamping/TimbreIncierto.h"
#include "stamping/Timbrado.h"

#include <QDir>
#include <QFile>

namespace qv::billing {

namespace {

const QString Break = QStringLiteral("\n\r");

// Returns false after the message so that a check can end with "return fail(...)". guardar returns
// a struct instead, so it ignores the value and returns its result as filled so far.
bool fail(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK, 0);
    return false;
}

// The write test runs only when `writable` is set: the preview asks just that the folder exists,
// while the save also needs to write there. The label must name the folder, because the message is
// that label, the path and the reason.
bool folder(const QString &label, const QString &path, bool writable)
{
    if (!QDir(path).exists())
        return fail(label + Break + path + QStringLiteral(" no existe."));
    if (writable && !TdmData::IsDirectoryWriteable(path))
        return fail(label + Break + path + QStringLiteral(" no es de escritura."));
    return true;
}

// The key, the certificate and the work folder. The seal is made in the program
// itself, so no outside SSL program is looked for.
bool archivosSello(TdmData &dm, bool writable)
{
    if (!QFile::exists(dm.FRutaFileKey))
        return fail(QStringLiteral("El archivo Key no se encontró en : ") + Break + dm.FRutaFileKey);
    if (!QFile::exists(dm.FRutaFileCertificado))
        return fail(QStringLiteral("El Certificado no se encontró en : ") + Break + dm.FRutaFileCertificado);
    return folder(QStringLiteral("La ruta temporal de operaciones para facturas : "), dm.PATH_TMP, writable);
}

// Fills `cert` from the company's certificate and key. A FacturaError is shown with its own text
// and becomes false, so the caller must not use `cert` after a false result.
bool certificado(TdmData &dm, cfdi::CertificadoEmpresa &cert)
{
    try {
        return cfdi::generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey, cert);
    } catch (const cfdi::FacturaError &e) {
        fail(e.message());
        return false;
    }
}

// The form of payment's id, 0 when it is not a whole number.
int formaId(const CapturaFactura &c)
{
    bool ok = false;
    const int id = c.formaTexto.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Maps the capture and its totals to the XML builder's arguments. The subtotal goes in before the
// discount, which travels in its own field; passing a subtotal already reduced would take the
// discount off twice. `folio` is text because the preview passes "S/D" where the save passes a
// number.
cfdi::ArgumentosCfdi argumentos(TdmData &dm, const CapturaFactura &c, const Totales &t, const QString &folio)
{
    cfdi::ArgumentosCfdi a;
    a.nIDCliente = c.cliente;
    a.nNoFolio = folio;
    // The capture holds the form's id, while the XML needs its key, so the key is looked up here.
    // Text such as "abc" gives id 0 through formaId. A lookup that yields no key, or a blank one,
    // falls back to "99" below.
    a.strFormaPago = dbText(scalar(dm.dbQXV2(), QStringLiteral("select clave from cat_pmtmtd where id = ?"), {formaId(c)}))
                         .trimmed();
    if (a.strFormaPago.isEmpty())
        a.strFormaPago = QStringLiteral("99");
    a.strClaveUsoCDFI = c.usoClave.trimmed();
    a.cSubTotalNeto = t.sub;
    a.cDescuento = t.descuento;
    a.strMetodopago = c.metodoClave.trimmed();
    a.strTipoDocumento = QStringLiteral("I");
    a.strUuidRelacionados = QStringList{QString()};
    a.bMaxPrecicion = c.precision;
    a.bChangetime = true;
    a.dtDate = c.fecha;
    a.dtTime = c.hora;
    return a;
}

// The module's totals at its digit, outside of which the program keeps its own.
Totales totales(TdmData &dm, const CapturaFactura &c)
{
    return calculando_totales(dm.dbLocal(), c.multiImpuesto, digitoModulo(c.multiImpuesto, c.precision));
}

// The XML of the capture, or an empty path after the message of a failure. The
// builder leaves the rounding digit as it found it.
cfdi::ResultadoCfdi construir(TdmData &dm, cfdi::CertificadoEmpresa &cert, const CapturaFactura &c, const Totales &t,
                              const QString &folio)
{
    // The digit is set to the value it already has; the object is here for its destructor, which
    // puts that value back after create_xml on the normal return and on the exception path alike.
    DigitosModulo scope(dm.FNO_DIGITS, dm.FNO_DIGITS);
    try {
        return cfdi::create_xml(dm, cert, argumentos(dm, c, t, folio));
    } catch (const std::exception &e) {
        fail(QStringLiteral("No se pudo generar el XML de la factura.\r\n") + QString::fromUtf8(e.what()));
        return {};
    }
}

// The invoice total as the XML carries it: less the withheld taxes of the client.
Currency totalDocumento(const Totales &t, const cfdi::ResultadoCfdi &x)
{
    cfdi::Dec6 retenido;
    // Each withheld tax is rounded to cents before it is added, not the sum afterwards. With a
    // total of 1160.00 and withheld taxes of 106.666667 and 100.00, the sum is 106.67 + 100.00 =
    // 206.67 and the document total is 953.33.
    for (const cfdi::FilaImpuesto &r : x.memRetenciones)
        retenido += r.sumaIva.roundTo(-2);
    return t.total - retenido.toCurrency();
}

// Mail when asked (the archive goes once sent), an empty capture with the default
// client, and the PDF in the viewer.
void terminar(TdmData &dm, int cliente, const QMap<QString, QString> &files, const QString &uuid)
{
    const QString zip = files.value(QStringLiteral("rutaZIP"));
    // The mail is tried only when automatic sending is on, and the ZIP is removed only when
    // send_email returns true; otherwise the archive stays on disk.
    if (dm.FBSendEmailAuto && cfdi::send_email(dm, cliente, zip, files.value(QStringLiteral("rutaPDF")),
                                               files.value(QStringLiteral("rutaXML")), uuid))
        QFile::remove(zip);
    dm.ClearTempParts();
    cfdi::billPrint(files.value(QStringLiteral("rutaPDF")));
}

// Stores the pending bill and reports whether it worked; a positive id means stored. On failure
// `pendiente` is left as it is, so the stamped bill can be stored later. On success it is emptied,
// so callers must copy out beforehand whatever they still need from it.
bool almacenar(TdmData &dm, FacturaPendiente &pendiente, ResultadoGuardado &r)
{
    r.billId = cfdi::insertBillEctronic(dm, pendiente.factura);
    r.stored = r.billId > 0;
    if (!r.stored) {
        checkout::reportStampedNotStored(QStringLiteral("la factura electrónica"), pendiente.factura.uuid, pendiente.files);
        return false;
    }
    pendiente = {};
    return true;
}

} // namespace

bool previo(TdmData &dm, const CapturaFactura &c)
{
    if (qv::scalarInt(dm.dbLocal(), QStringLiteral("select count(*) from parts")) == 0)
        return fail(QStringLiteral("No se tienen productos en la lista."));
    if (c.rfc.trimmed().isEmpty())
        return fail(QStringLiteral("El cliente seleccionado no cuenta con un RFC."));
    if (!archivosSello(dm, false))
        return false;
    if (c.metodoClave.trimmed().isEmpty())
        return fail(QStringLiteral("Es obligatorio seleccionar el estado del documento."));
    if (!c.formaElegida)
        return fail(QStringLiteral("Es obligatorio seleccionar el método de pago para el documento."));
    // From here on the preview does the same work as the save, with the same totals and the same
    // builder, so the PDF shows the figures that a save of this capture would stamp.
    const Totales t = totales(dm, c);
    cfdi::CertificadoEmpresa cert;
    if (!certificado(dm, cert))
        return fail(QStringLiteral("No se pudo generar los datos de certificado."));
    const cfdi::ResultadoCfdi xml = construir(dm, cert, c, t, QStringLiteral("S/D"));
    if (xml.path.isEmpty())
        return false;
    cfdi::ImpresionCfdi p;
    p.AFilename = xml.path;
    p.bPreview = true;
    p.nIDReporte = 1006;
    p.dtFecha = QDate::currentDate();
    p.strNotas = c.notas;
    try {
        cfdi::GeneratePDFFromXML(dm, p);
        return true;
    } catch (const std::exception &e) {
        return fail(QStringLiteral("No se pudo mostrar la factura.\r\n") + QString::fromUtf8(e.what()));
    }
}

// Runs in a fixed order: checks, the user's confirmation, a pending bill if there is one, then a
// new stamp. The returned flags tell the stages apart: neither set means nothing was stamped,
// `stamped` alone means the bill waits in `pendiente`, and both mean it is finished.
ResultadoGuardado guardar(TdmData &dm, const CapturaFactura &c, FacturaPendiente &pendiente)
{
    ResultadoGuardado r;
    if (c.rfc.trimmed().isEmpty()) {
        fail(QStringLiteral("El cliente seleccionado no cuenta con un RFC."));
        return r;
    }
    if (!dm.FBElectronicBills) {
        fail(QStringLiteral("La facturación no esta activada para este sistema."));
        return r;
    }
    if (!archivosSello(dm, true) ||
        !folder(QStringLiteral("La ruta de resguardo para facturas : "), dm.FRutaFolderResponse, true))
        return r;
    if (c.metodoClave.trimmed().isEmpty()) {
        fail(QStringLiteral("Es obligatorio seleccionar el método de pago."));
        return r;
    }
    if (!c.formaElegida) {
        fail(QStringLiteral("Es obligatorio seleccionar el forma de pago para el documento."));
        return r;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de la información que desea facturar?"), mtConfirmation,
                                   mbYes | mbNo, 0) != mrYes) {
        TSpanishDialog::MessageDlg(QStringLiteral("La operación fue cancelada."), mtInformation, mbOK, 0);
        return r;
    }

    // A stamp kept from an earlier save is stored, never stamped again.
    if (pendiente.valid) {
        r.stamped = true;
        r.uuid = pendiente.factura.uuid;
        r.folio = pendiente.factura.strFolio;
        r.files = pendiente.files;
        // The client is copied, like the folio, UUID and files above, because almacenar empties
        // `pendiente` on success and terminar runs after it. It is the pending bill's client,
        // which may differ from the one now chosen on screen.
        const int cliente = pendiente.factura.nIDCliente;
        if (almacenar(dm, pendiente, r))
            terminar(dm, cliente, r.files, r.uuid);
        return r;
    }

    cfdi::CertificadoEmpresa cert;
    if (!certificado(dm, cert))
        return r;
    const Totales t = totales(dm, c);
    {
        // The lock must cover reading the folio, stamping with it and moving the counter;
        // otherwise two terminals could read the same number. Its block ends before terminar, so
        // mailing and opening the PDF do not keep other terminals waiting.
        TdmDatalocal::FolioGuard lock(*dmDatalocal);
        if (!lock.held())
            return r;
        cfdi::ResultadoCfdi xml;
        try {
            r.folio = QString::number(cfdi::nextFolio(dm.dbQXV2(), dm.FIDCompany, cfdi::TipoFolio::Factura));
        } catch (const DbError &e) {
            fail(QStringLiteral("No se pudo leer el folio de la factura.\r\n") + QString::fromUtf8(e.what()));
            return r;
        }
        xml = construir(dm, cert, c, t, r.folio);
        if (xml.path.isEmpty())
            return r;
        try {
            r.files = cfdi::timbrarDocumento(dm, cfdi::TipoFolio::Factura, r.folio, xml.path, 0, 0, QDate::currentDate(),
                                             c.notas);
        } catch (const std::exception &e) {
            fail(QStringLiteral("No se pudo timbrar la factura.\r\n") + QString::fromUtf8(e.what()));
            // Clearing the map removes any "uuid" entry, and that entry is the sole test for a
            // stamp just below. An exception therefore leads to the same exit as a result without
            // a UUID, with the counter not moved.
            r.files.clear();
        }
        r.stamped = r.files.contains(QStringLiteral("uuid"));
        if (!r.stamped) {
            TSpanishDialog::MessageDlg(QStringLiteral("La factura no puedo realizarse"), mtInformation, mbOK, 0);
            return r;
        }
        r.uuid = r.files.value(QStringLiteral("uuid"));
        // The stamped folio is spent whatever happens to its rows.
        cfdi::updateFolio(dm.dbQXV2(), dm.FIDCompany, cfdi::TipoFolio::Factura, r.folio.toInt());

        // The bill is built directly inside the caller's object, and reset first so that no field
        // of an earlier bill remains in it.
        cfdi::FacturaElectronica &f = pendiente.factura;
        f = {};
        f.nIDDoc = 0;
        f.cSubtotal = t.sub;
        f.cTax = t.tax;
        // Subtotal and tax need not add up to this total, since the discount and the withheld
        // taxes are taken off only here. A subtotal of 100.00, discount of 10.00, tax of 14.40 and
        // 5.00 withheld give 99.40.
        f.cTotal = totalDocumento(t, xml);
        f.strRutapdf = r.files.value(QStringLiteral("rutaPDF"));
        f.strFolderMain = r.files.value(QStringLiteral("rutaFolder"));
        f.uuid = r.uuid;
        f.cadenaQR = r.files.value(QStringLiteral("cadenaQR"));
        f.strFolio = r.folio;
        f.nIDCliente = c.cliente;
        f.nIDFormapago = formaId(c);
        f.nIDMetodopago = c.metodo;
        f.nIdusocfdi = c.usoCfdi;
        // The concepts just stamped, whatever the capture holds when they are stored.
        f.lineas = cfdi::lineasDeTrabajo(dm.dbLocal());
        pendiente.files = r.files;
        // Marked valid only once the bill and its files are complete, and before the attempt to
        // store. If almacenar fails, the caller is left holding a bill that can be stored as it
        // stands.
        pendiente.valid = true;
        if (!almacenar(dm, pendiente, r))
            return r;
    }
    terminar(dm, c.cliente, r.files, r.uuid);
    return r;
}

// Asks nothing when no stamped bill is waiting. Otherwise only an explicit Yes allows closing,
// because the pending bill lives in the caller's object and not in the database.
bool puedeCerrar(const FacturaPendiente &pendiente)
{
    if (!pendiente.valid)
        return true;
    return TSpanishDialog::MessageDlg(QStringLiteral("La factura con UUID %1 quedó timbrada y no se ha guardado; "
                                                     "\"Guardar\" la guarda sin timbrarla de nuevo. ¿Desea cerrar de "
                                                     "todos modos?")
                                          .arg(pendiente.factura.uuid),
                                      mtWarning, mbYes | mbNo, 0) == mrYes;
}

// Empties the lines and logs the client's name. It does not receive the pending bill, so a stamped
// invoice still waiting to be stored is not affected by a cancel.
void cancelarCaptura(TdmData &dm, const QString &clientName)
{
    dm.ClearTempParts();
    dmDatalocal->insert_historial(
        QStringLiteral("SE CANCELÓ LA FACTURA ANTES DE FINALIZARLA [MÓDULO FACTURACIÓN]. ") + clientName, 22, QString(), 0);
}

} // namespace qv::billing
