#include "cloud/BackupUpload.h"

#include "cloud/CloudRequest.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::cloud {

bool send_httpfile(const QString &keyDigest, const QString &file, const QString &url)
{
    const Envelope e = envelope(keyDigest);
    const FormFields fields = {{"dataCadena", e.digest.toLatin1()},
                               {"datatm", e.time.toLatin1()},
                               {"clave32", keyDigest.toLatin1()}};
    QByteArray reply;
    QString error;
    if (!postForm(url, fields, {"fileImg", file, "application/zip"}, reply, &error)) {
        TdmData::Bitacora(QStringLiteral("Envío de respaldo\n\r%1").arg(error));
        TSpanishDialog::MessageDlg(error, mtError, mbOK);
        return false;
    }
    bool ok = false;
    const qlonglong n = QString::fromUtf8(reply).trimmed().toLongLong(&ok);
    return ok && n > 0;
}

} // namespace qv::cloud
