/*
 * Holds the one set of invoicing functions that sales code calls, and the helpers around a stamped
 * document. reportStampedNotStored builds its text with stampedNotStoredText, then logs and shows
 * it.
 */
#include "sales/checkout/InvoiceStage.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::checkout {

InvoiceSeams &invoiceSeams()
{
    // A static local is created on the first call and shared by all later ones, so a function
    // installed through the returned reference is seen by every caller.
    static InvoiceSeams seams;
    return seams;
}

QString stampedNotStoredText(const QString &step, const QString &uuid, const QMap<QString, QString> &files)
{
    QString text = QStringLiteral("El documento se timbró con el UUID ") + uuid +
                   QStringLiteral(", pero no se pudo guardar ") + step +
                   QStringLiteral(". Los archivos timbrados se conservan:");
    for (const char *key : {"rutaXML", "rutaPDF", "rutaFolder"}) {
        // QMap::value gives an empty string for an absent key, so files that were not produced add
        // no line.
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

ReadCheck notesAsLoaded(const QSqlDatabase &db, const QList<int> &notes)
{
    ReadCheck read;
    try {
        for (int id : notes)
            read.readRow(db, QStringLiteral("documents"), id,
                         {QStringLiteral("id_status"), QStringLiteral("b_timbrado"), QStringLiteral("id_bill"),
                          QStringLiteral("amount_total"), QStringLiteral("amount_payment"),
                          QStringLiteral("amount_saldo")});
    } catch (const DbError &e) {
        // Unread: stated missing, so no invoice rests on them.
        TdmData::Bitacora(QStringLiteral("notesAsLoaded: ") + QString::fromUtf8(e.what()));
        // Rows read before the error are dropped too. If the second of three notes fails, all
        // three are stated missing.
        read = ReadCheck();
        for (int id : notes)
            read.rowMissing(QStringLiteral("documents"), id);
    }
    return read;
}

} // namespace qv::checkout
