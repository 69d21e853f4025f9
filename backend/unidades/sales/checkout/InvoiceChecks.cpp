/*
 * Decides whether an invoice can go ahead and turns the editor's form into the request that the
 * invoicing functions receive. invoiceChecks serves the finish and previewInvoice serves the
 * preview; both stop at the first check that fails, after its message has been shown. They share
 * the checks of the RFC, the seal files and the substituted invoice, but run them in a different
 * order. The stamping and preview functions are reached through invoiceSeams(), and an unset one
 * is reported as invoicing not being active.
 */
#include "sales/checkout/InvoiceChecks.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QDir>
#include <QFile>

namespace qv::checkout {

namespace {

// A line break inside a message: LF then CR.
const QString Break = QStringLiteral("\n\r");

// The result is false in every case, which lets a check be written as `condition || fail(...)` or
// `return fail(...)` and show its message only when it fails.
bool fail(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK);
    return false;
}

// A folder of the stamped files: it must exist and, for a stamp, take files.
bool folderUsable(const QString &label, const QString &path, bool writable)
{
    if (!QDir(path).exists())
        return fail(label + Break + path + QStringLiteral(" no existe."));
    if (writable && !TdmData::IsDirectoryWriteable(path))
        return fail(label + Break + path + QStringLiteral(" no es de escritura."));
    return true;
}

// The key, the certificate and the work folder; the seal is made in the program
// itself, so no external SSL program is looked for.
bool sealFilesReady(bool stamping)
{
    if (!QFile::exists(dmData->FRutaFileKey))
        return fail(QStringLiteral("El archivo Key no se encontró en : ") + Break + dmData->FRutaFileKey);
    if (!QFile::exists(dmData->FRutaFileCertificado))
        return fail(QStringLiteral("El Certificado no se encontró en : ") + Break + dmData->FRutaFileCertificado);
    // `stamping` only decides whether the work folder must also accept files. The preview passes
    // false, so a folder that exists but is read-only does not stop it.
    return folderUsable(QStringLiteral("La ruta temporal de operaciones para facturas : "), dmData->PATH_TMP, stamping);
}

// The answer is taken only when the dialog returns true, and is trimmed, so an OK with only blanks
// counts as no selection. The final test is on relatedUuid itself: after a cancelled or unset
// dialog, a value the caller had already put there still passes.
bool askRelated(QString &relatedUuid)
{
    QString uuid;
    if (const auto &ask = invoiceSeams().askRelatedUuid; ask && ask(uuid))
        relatedUuid = uuid.trimmed();
    return !relatedUuid.isEmpty() || fail(QStringLiteral("No seleccionó una factura cancelada a sustituir."));
}

bool hasRfc(const FinishForm &f)
{
    return !f.rfc.trimmed().isEmpty() || fail(QStringLiteral("El cliente seleccionado no cuenta con un RFC."));
}

} // namespace

bool invoiceChecks(const FinishForm &f, QString &relatedUuid)
{
    // The substituted invoice is asked for first, so the user sees this dialog before any message
    // about the RFC, activation or the seal files.
    if (f.invoice.relacionar && !askRelated(relatedUuid))
        return false;
    if (!hasRfc(f))
        return false;
    // Both are needed: the setting that turns electronic bills on and a stamping function
    // installed in the seams.
    if (!dmData->FBElectronicBills || !invoiceSeams().stamp)
        return fail(QStringLiteral("La facturación no esta activada para este sistema."));
    return sealFilesReady(true) &&
           folderUsable(QStringLiteral("La ruta de resguardo para facturas : "), dmData->FRutaFolderResponse, true);
}

// Takes the newest electronic_bill row of each balance's document. Balances with document id 0 and
// documents without a UUID add nothing, and a repeated UUID is kept once: balances from documents
// 5, 5 and 9, each stamped, give two entries in the order of the balances.
QStringList stampedBalanceUuids(const std::vector<AppliedBalance> &balances)
{
    QStringList uuids;
    for (const AppliedBalance &b : balances) {
        const QString uuid = dbText(scalar(dmData->dbQXV2(),
                                           QStringLiteral("select first 1 uid from electronic_bill where id_doc = ? "
                                                          "and id_doc > 0 order by id desc"),
                                           {b.idDoc}))
                                 .trimmed();
        if (!uuid.isEmpty() && !uuids.contains(uuid))
            uuids << uuid;
    }
    return uuids;
}

InvoiceRequest invoiceRequest(const FinishForm &f, const QString &relatedUuid, const QStringList &balanceUuids)
{
    InvoiceRequest r;
    r.kind = f.kind;
    r.stampOnly = f.stampOnly;
    r.idDocumento = f.invoice.idDocumento;
    r.notas = f.invoice.notas;
    r.notesAsLoaded = f.invoice.notesAsLoaded;
    r.client = f.client;
    r.rfc = f.rfc;
    r.metodo = f.metodo;
    r.forma = f.forma;
    r.usoCfdi = f.usoCfdi;
    // The id is passed on only when the field is shown, checked and above 0. An unselected value
    // such as -1 becomes 0, which the request reads as no retention.
    r.retencion = f.retVisible && f.retChecked && f.retencion > 0 ? f.retencion : 0;
    r.account = f.account;
    r.notes = f.notes;
    r.condicionPago = f.invoice.condicionPago;
    r.sub = f.sub;
    r.tax = f.tax;
    r.total = f.total;
    r.subTotalNeto = f.invoice.subTotalNeto;
    r.descuento = f.invoice.descuento;
    r.sumRetencion = f.invoice.sumRetencion;
    // The relation key and its UUIDs are set together in either branch, and both stay empty when
    // there is nothing to relate. With both kinds present the balances win and the substituted
    // invoice is left out.
    if (!balanceUuids.isEmpty()) {
        r.uuidsRelacionados = balanceUuids;
        r.claveRelacion = QStringLiteral("02");
    } else if (!relatedUuid.trimmed().isEmpty()) {
        r.uuidsRelacionados << relatedUuid.trimmed();
        r.claveRelacion = QStringLiteral("04");
    }
    // A hidden or invalid capture date leaves r.capture null. The expiry date below is copied
    // without a validity test; previewInvoice refuses an invalid one before it gets here.
    if (f.captureVisible && f.capture.isValid())
        r.capture = f.capture;
    if (f.expiraVisible)
        r.expiration = f.expiration;
    return r;
}

bool previewInvoice(const FinishForm &form, FinishFocus &focus)
{
    // Reset first, so that a check without a field of its own does not leave the focus of an
    // earlier attempt.
    focus = FinishFocus::None;
    const auto failAt = [&](FinishFocus where, const QString &text) {
        focus = where;
        return fail(text);
    };
    if (scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts")) == 0)
        return fail(QStringLiteral("No se tienen productos en la lista."));
    // Each of these shows its own message, so a plain false is enough here.
    if (!hasRfc(form) || !sealFilesReady(false))
        return false;
    // Kinds without a payment method (orders, quotations, layaways) are previewed with form 7.
    const bool paid = form.kind == 0 || form.kind == 4;
    // Negative means nothing selected, and 0 is accepted. The same holds for the payment form
    // below.
    if (paid && form.metodo < 0)
        return failAt(FinishFocus::Metodo, QStringLiteral("Es obligatorio seleccionar el estado del documento."));
    if (paid && form.forma < 0)
        return failAt(FinishFocus::Forma, QStringLiteral("Es obligatorio seleccionar el método de pago para el documento."));
    if (form.expiraVisible && !form.expiration.isValid())
        return failAt(FinishFocus::Expiration, QStringLiteral("La fecha de expiración es obligatoria."));
    if (form.entregaVisible && !form.delivery.isValid())
        return failAt(FinishFocus::Delivery, QStringLiteral("La fecha de entrega es obligatoria."));
    // The client is required only for tag 0, and needs both a visible name and an id of at least
    // 1.
    if (form.tag == 0 && (form.clientLabel.trimmed().isEmpty() || form.client < 1))
        return fail(QStringLiteral("El nombre del cliente es obligatorio."));
    if (form.retVisible && form.retEnabled && form.retencion < 0)
        return fail(QStringLiteral("El Tipo de retención IVA debe seleccionarse."));
    QString related;
    // Asked after the form's own checks, so the user does not pick an invoice only to be told that
    // a field is missing.
    if (form.invoice.relacionar && !askRelated(related))
        return false;
    const auto &preview = invoiceSeams().preview;
    if (!preview)
        return fail(QStringLiteral("La facturación no esta activada para este sistema."));
    // The form is const and stays the caller's, so form 7 is set on a copy.
    FinishForm f = form;
    if (!paid)
        f.forma = 7;
    // No balance UUIDs are passed, so a previewed invoice can only be related by substitution or
    // not at all.
    return preview(invoiceRequest(f, related, {}));
}

} // namespace qv::checkout
