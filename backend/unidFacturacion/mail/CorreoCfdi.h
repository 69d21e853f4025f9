#pragma once
// Printing and mailing of stamped documents: the PDF in the viewer, the ZIP of a
// stamped document (PDF then XML, deflated, bare names), the HTML bodies built from
// the stored mail formats, and the mail itself.
//
// Mail goes through the document mail dispatcher of the cloud unit
// (cloud/mail/MailSender.h): the company's one account, TLS with the server's
// certificate verified, the password never logged.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TdmData;

namespace qv::cfdi {

// Group "correo" of the installation settings.
struct AjustesCorreo {
    QString visorPdf;        // program that shows PDF files; blank: the desktop's default
    static AjustesCorreo load();
    bool save() const;
};

// Shows a PDF: the viewer with the path as its one argument, not waited for; the
// desktop's default application when no viewer is set or it does not start.
// "No se encontró el archivo." when the file is missing (false).
bool billPrint(const QString &strFile);

// Writes the archive anew (an older one is replaced) with the files in order,
// deflated, under their bare names. False when it cannot be written.
bool zipArchivos(const QString &zipPath, const QStringList &files);

QString EmailCliente(const QSqlDatabase &db, int nID);
// The HTML of a mail from CAT_FORMAT_MAIL row nID, one element per line; an
// invoice or complement body (2, 4) adds a line break, a cancellation one the folio.
QStringList create_email_cotizacion(const QSqlDatabase &db);
QStringList create_email_factura(const QSqlDatabase &db, int nID);
QStringList create_email_cancelar(const QSqlDatabase &db, const QString &uid);

// The text as the one line of a file (the system's 8-bit code page, CR LF), replaced.
bool save_To_File(const QString &strRutawithFile, const QString &strContenido);

// Zips the PDF and XML into strRutaZip and has the dispatcher mail it to the client
// as an invoice with the invoice body. False when the archive or the mail failed
// (the archive stays).
bool send_email(TdmData &dm, int nIDCliente, const QString &strRutaZip, const QString &strRutapdf,
                const QString &strRutaxml, const QString &struuid);
// The cancellation notice of a UUID to an address; false when it could not be sent.
bool send_email_cancelacion(TdmData &dm, const QString &strEmail, const QString &uuid);

} // namespace qv::cfdi
