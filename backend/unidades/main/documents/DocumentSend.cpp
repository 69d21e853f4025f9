/*
 * Mails documents by two routes. A sales document is looked up by class in sendKindFor, then
 * printed, mailed and cleaned up within sendSalesDocument. A stamped document is known by the base
 * path from stampedBase: writeStampedZip makes base.zip, which has to exist before
 * sendStampedDocument attaches it, and the mail kind comes from invoiceMailKind or
 * complementMailKind.
 */
#include "main/documents/DocumentSend.h"

#include "cloud/mail/MailSender.h"
#include "core/modules/dm_data.h"
#include "main/backup/BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::mainwin::docs {

std::optional<SendKind> sendKindFor(int docClass)
{
    switch (docClass) {
    case 0:
        return SendKind{"Nota_", 1002, 8};
    case 2:
        return SendKind{"Pedido_", 1001, 7};
    case 3:
        return SendKind{"Cotización_", 700, 6};
    case 5:
        return SendKind{"Apartado_", 1003, 9};
    case 6:
        return SendKind{"Devolución_", 1, 5};
    case 7:
        return SendKind{"Salida_apartado_", 1004, 10};
    default:
        return std::nullopt;
    }
}

bool kindRefused(int docClass)
{
    return docClass == -1 || docClass == -3 || docClass == -4 || docClass == -7 || docClass == -8;
}

bool sendSalesDocument(TdmData &dm, int id, int docClass, int folio, const QString &email)
{
    // Looked up before printing, so a class without an entry, such as 1, ends here with no PDF
    // made.
    const std::optional<SendKind> kind = sendKindFor(docClass);
    if (!kind)
        return false;
    const QString pdf =
        dm.printToFileSend(id, kind->reportId, QString::fromUtf8(kind->prefix) + QString::number(folio));
    bool sent = false;
    // An empty name from the print step means there is nothing to attach: no mail is tried and the
    // result stays false.
    if (!pdf.isEmpty())
        sent = qv::cloud::mail::send_document_mail(dm, pdf, email.trimmed(), QString(), kind->mailKind, false,
                                                   QString(), QString());
    if (!pdf.isEmpty() && QFileInfo::exists(pdf))
        QFile::remove(pdf);
    return sent;
}

// fileName() drops any directory part of the uuid, so the files lie directly in the folder: on
// Windows, C:\docs with uuid sub/A1 gives C:/docs/A1.
QString stampedBase(const QString &folder, const QString &uuid)
{
    return QDir::fromNativeSeparators(folder) + QLatin1Char('/') + QFileInfo(uuid.trimmed()).fileName();
}

bool writeStampedZip(const QString &base, QString *error)
{
    if (QFileInfo(base).isFile())
        QFile::remove(base);
    const QString xml = base + QStringLiteral(".xml");
    const QString pdf = base + QStringLiteral(".pdf");
    return writeZip(base + QStringLiteral(".zip"), {{xml, QFileInfo(xml).fileName()}, {pdf, QFileInfo(pdf).fileName()}},
                    error);
}

int invoiceMailKind(int statusFactura)
{
    // States other than 1 and 2 give 0, which sendStampedDocument answers with false before any
    // mail call.
    return statusFactura == 1 ? 1 : statusFactura == 2 ? 2 : 0;
}

int complementMailKind(int stCancelado)
{
    return stCancelado == 1 ? 2 : 3;
}

bool sendStampedDocument(TdmData &dm, const QString &base, const QString &email, int mailKind)
{
    if (mailKind == 0)
        return false;
    if (mailKind == 2)
        return qv::cloud::mail::send_document_mail(dm, QString(), email.trimmed(), QString(), 2, false, QString(),
                                                   QString());
    return qv::cloud::mail::send_document_mail(dm, base + QStringLiteral(".zip"), email.trimmed(), QString(), mailKind,
                                               false, base + QStringLiteral(".xml"), base + QStringLiteral(".pdf"));
}

} // namespace qv::mainwin::docs
