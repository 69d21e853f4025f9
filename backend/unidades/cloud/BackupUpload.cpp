/*
 * Sends the zip of a backup to the cloud in one form post and judges the plain number sent back,
 * reporting a failed post to both the log and the user.
 */
#include "cloud/BackupUpload.h"

#include "cloud/CloudRequest.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::cloud {

bool send_httpfile(const QString &keyDigest, const QString &file, const QString &url)
{
    const Envelope e = envelope(keyDigest);
    CloudForm form;
    form.field("dataCadena", e.digest.toLatin1());
    form.field("datatm", e.time.toLatin1());
    form.field("clave32", keyDigest.toLatin1());
    form.file("fileImg", file, "application/zip");
    QByteArray reply;
    Failure why;
    // The one request that goes without the browser's User-Agent.
    PostOptions options;
    options.browserAgent = false;
    if (!httpRemote().post(url, form, reply, &why, options)) {
        TdmData::Bitacora(QStringLiteral("Envío de respaldo\n\r%1").arg(why.message));
        TSpanishDialog::MessageDlg(why.message, mtError, mbOK);
        return false;
    }
    bool ok = false;
    // The whole trimmed reply must be a number: "15" with a line break after it succeeds, while
    // "0", "-1", an empty body or "15 ok" give false with no message or log line.
    const qlonglong n = QString::fromUtf8(reply).trimmed().toLongLong(&ok);
    return ok && n > 0;
}

} // namespace qv::cloud
