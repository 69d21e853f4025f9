/*
 * Builds one form from the branch key's envelope, the phone and the two invoice files, posts it
 * and returns the service's answer as text.
 */
#include "cloud/calls/WhatsApp.h"

#include "cloud/CloudRequest.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

namespace qv::cloud {

std::optional<QString> sendInvoiceWhatsApp(TdmData &dm, const QString &pdfPath, const QString &xmlPath,
                                           const QString &phone)
{
    QString key, url;
    try {
        key = branchKey(dm);
        url = serviceUrl(dm, GeneralService);
    } catch (const DbError &) {
        // A database error while reading the key or the address ends here without a log entry,
        // unlike a failed post.
        return std::nullopt;
    }
    CloudForm form = envelopeForm(envelope(key));
    form.field("tipoLista", "25")
        .field("telefono", phone)
        .file("facturapdf", pdfPath, "application/pdf")
        .file("facturaxml", xmlPath, "application/xml");
    QByteArray reply;
    Failure why;
    if (!httpExt().post(url, form, reply, &why)) {
        logFailure(QStringLiteral("No se pudo enviar el documento por WhatsApp"), why);
        return std::nullopt;
    }
    // The text is not examined: a value means the request went through, not that the service
    // accepted the document.
    return QString::fromUtf8(reply);
}

} // namespace qv::cloud
