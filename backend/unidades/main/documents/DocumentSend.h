#pragma once
// "Enviar por correo" of the document list: a sales document goes as a PDF of its
// template, a stamped invoice or payment complement as a ZIP of its XML and PDF.
//
// The PDF of a sales document is written to the temporary folder and deleted
// once the mail went (or failed). The ZIP stays in the document's folder, beside
// its XML and PDF, with the XML first and both under their bare file names.
#include <QString>
#include <optional>

class TdmData;

namespace qv::mainwin::docs {

// What a sales document of a class sends: the PDF's name before the folio, its
// template and the mail kind.
struct SendKind
{
    const char *prefix;
    int reportId;
    int mailKind;
};
std::optional<SendKind> sendKindFor(int docClass);
// Kinds that cannot be mailed at all ("El tipo de documento seleccionado no se puede enviar por correo.").
bool kindRefused(int docClass);

// Prints document `id` to prefix + folio + ".pdf", mails it to `email` with the
// kind's mail kind and deletes the PDF. A class without a kind sends nothing.
// True when a mail went.
bool sendSalesDocument(TdmData &dm, int id, int docClass, int folio, const QString &email);

// folder + separator + the uuid's file part: the stamped document's files
// without extension.
QString stampedBase(const QString &folder, const QString &uuid);
// Deletes a file named exactly `base`, then writes base + ".zip" with base +
// ".xml" and base + ".pdf", deflated under their file names.
bool writeStampedZip(const QString &base, QString *error = nullptr);

// Mail kinds of stamped documents: an invoice in force 1, cancelled 2, other
// states nothing (0); a complement cancelled 2, any other 3.
int invoiceMailKind(int statusFactura);
int complementMailKind(int stCancelado);
// Sends a stamped document: kind 2 without attachment, others with the ZIP and
// the XML and PDF paths. True when a mail went.
bool sendStampedDocument(TdmData &dm, const QString &base, const QString &email, int mailKind);

} // namespace qv::mainwin::docs
