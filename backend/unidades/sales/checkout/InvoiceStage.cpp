#include "sales/checkout/InvoiceStage.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::checkout {

InvoiceSeams &invoiceSeams()
{
    static InvoiceSeams seams;
    return seams;
}

QString stampedNotStoredText(const QString &step, const QString &uuid, const QMap<QString, QString> &files)
{
    QString text = QStringLiteral("El documento se timbró con el UUID ") + uuid +
                   QStringLiteral(", pero no se pudo guardar ") + step +
                   QStringLiteral(". Los archivos timbrados se conservan:");
    for (const char *key : {"rutaXML", "rutaPDF", "rutaFolder"}) {
        const QString path = files.value(QLatin1String(key));
        if (!path.isEmpty())
            text += QStringLiteral("\r\n") + path;
    }
    return text;
}

void reportStampedNotStored(const QString &step, const QString &uuid, const QMap<QString, QString> &files)
{
    const QString text = stampedNotStoredText(step, uuid, files);
    TdmData::Bitacora(text);
    TSpanishDialog::MessageDlg(text, mtError, mbOK, 0);
}

} // namespace qv::checkout
