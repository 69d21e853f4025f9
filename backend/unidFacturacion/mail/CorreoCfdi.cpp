/*
 * Opens stamped PDFs, packs documents into a ZIP and composes the HTML mails that go out with
 * them. A mail body starts as a row of cat_format_mail, read by formato, which body wraps in a
 * fixed page together with a tail given by the create_email functions. The send functions gather
 * that HTML first, show a message and return false if the database fails, and then leave delivery
 * to cloud::mail::send_document_mail.
 */
#include "mail/CorreoCfdi.h"
#include "core/db/EngineError.h"

#include "cloud/mail/MailSender.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "stamping/Timbrado.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <zip.h>

namespace qv::cfdi {

namespace {

// Document kinds of the mail dispatcher.
constexpr int MailFactura = 1;
constexpr int MailCancelacion = 2;

// The mail format row: its text lines and its picture address; empty when missing.
struct Formato {
    QStringList lines;
    QString logo;
};

// Reads one format row; an id without a row gives an empty Formato, from which body still builds a
// complete page.
Formato formato(const QSqlDatabase &db, int id)
{
    Formato f;
    QSqlQuery q = qv::run(db, QStringLiteral("select body_email, top_logo from cat_format_mail where id = ?"), {id});
    if (q.next()) {
        QString body = qv::dbText(q.value(0));
        body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Splitting an empty string would yield one empty element, and body would turn it into a
        // stray line break.
        if (!body.isEmpty())
            f.lines = body.split(QLatin1Char('\n'));
        f.logo = qv::dbText(q.value(1));
    }
    return f;
}

// Puts the page together in order: head, optional picture, format lines, tail, closing tags. A
// stored text "Hola\r\nAdiós" arrives here as two lines and leaves as "Hola<br>" and "Adiós<br>".
// The tail is added as given, so the caller supplies its own markup and escaping.
QStringList body(const Formato &f, const QStringList &tail)
{
    QStringList h{QStringLiteral("<html>"),
                  QStringLiteral("<head>"),
                  QStringLiteral("<title>Correo</title>"),
                  QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
                  QStringLiteral("<style type=\"text/css\">"),
                  QStringLiteral("</style>"),
                  QStringLiteral("</head>"),
                  QStringLiteral("<center>"),
                  QStringLiteral("<body>")};
    // A blank address leaves out the picture; otherwise it is escaped because it sits inside a
    // quoted attribute.
    if (!f.logo.trimmed().isEmpty())
        h << QStringLiteral("<img src=\"%1\" align=\"middle\">").arg(f.logo.toHtmlEscaped());
    h << QStringLiteral("<table width=\"570\" border=\"0\" cellpadding=\"5\" cellspacing=\"1\">")
      << QStringLiteral("<tr>") << QStringLiteral("<td colspan=\"3\" align=\"left\" valign=\"top\">")
      << QStringLiteral("<a name=\"2\"></a><br><br><br>");
    for (const QString &l : f.lines)
        h << l + QStringLiteral("<br>");
    h << tail;
    h << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</body>")
      << QStringLiteral("</center>") << QStringLiteral("</html>");
    return h;
}

} // namespace

AjustesCorreo AjustesCorreo::load()
{
    AjustesCorreo a;
    a.visorPdf = valorInstalacion(QStringLiteral("correo/visorPdf"), a.visorPdf).toString();
    return a;
}

bool AjustesCorreo::save() const
{
    return guardarInstalacion({{QStringLiteral("correo/visorPdf"), visorPdf}});
}

bool billPrint(const QString &strFile)
{
    if (!QFile::exists(strFile)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró el archivo."), mtInformation, mbOK, 0);
        return false;
    }
    const QString viewer = AjustesCorreo::load().visorPdf.trimmed();
    // The path travels as one list element, so spaces in it do not split it. A viewer that fails
    // to start falls through to the desktop's default application.
    if (!viewer.isEmpty() && QProcess::startDetached(viewer, {strFile}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(strFile));
}

// Builds the archive in two stages: the loop registers the sources, and zip_close reads them and
// writes the file. The inputs must therefore stay in place until the close, and a read error can
// surface there. On failure the function removes whatever is at zipPath.
bool zipArchivos(const QString &zipPath, const QStringList &files)
{
    QFile::remove(zipPath);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const QString &path : files) {
        zip_source_t *src = zip_source_file(z, QFile::encodeName(path).constData(), 0, -1);
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        // Two inputs with the same bare name share one entry, and the later one wins.
        const zip_int64_t index = src ? zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive takes ownership of a source only when the add succeeds; after a failed
            // add it must be freed here.
            if (src)
                zip_source_free(src);
            zip_discard(z);
            QFile::remove(zipPath);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the handle allocated, so it has to be discarded to release it.
        zip_discard(z);
        QFile::remove(zipPath);
        return false;
    }
    return true;
}

QString EmailCliente(const QSqlDatabase &db, int nID)
{
    return qv::dbText(qv::scalar(db, QStringLiteral("select c.email from cat_clients c where c.id = ?"), {nID}));
}

QStringList create_email_cotizacion(const QSqlDatabase &db) { return body(formato(db, 1), {}); }

QStringList create_email_factura(const QSqlDatabase &db, int nID)
{
    return body(formato(db, nID), {QStringLiteral("<br>")});
}

QStringList create_email_cancelar(const QSqlDatabase &db, const QString &uid)
{
    // The folio comes from the caller and is escaped before it enters the HTML.
    return body(formato(db, 3), {QStringLiteral("Folio : ") + uid.toHtmlEscaped()});
}

bool save_To_File(const QString &strRutawithFile, const QString &strContenido)
{
    QFile f(strRutawithFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The byte count is taken after conversion and includes the line end, so "ABC" must write 5
    // bytes; a short write or -1 gives false.
    const QByteArray bytes = strContenido.toLocal8Bit() + "\r\n";
    return f.write(bytes) == bytes.size();
}

bool send_email(TdmData &dm, int nIDCliente, const QString &strRutaZip, const QString &strRutapdf,
                const QString &strRutaxml, const QString &struuid)
{
    Q_UNUSED(struuid)
    QString to;
    QStringList html;
    try {
        // Address and body are read before the ZIP is made, so a database failure leaves no new
        // archive behind.
        to = EmailCliente(dm.dbQXV2(), nIDCliente);
        html = create_email_factura(dm.dbQXV2(), 2);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("send_email")), mtError,
                                   mbOK, 0);
        return false;
    }
    if (!zipArchivos(strRutaZip, {strRutapdf, strRutaxml})) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo crear el archivo ") + strRutaZip, mtError, mbOK, 0);
        return false;
    }
    return cloud::mail::send_document_mail(dm, strRutaZip, to, QString(), MailFactura, false, strRutaxml, strRutapdf,
                                           html);
}

bool send_email_cancelacion(TdmData &dm, const QString &strEmail, const QString &uuid)
{
    QStringList html;
    try {
        html = create_email_cancelar(dm.dbQXV2(), uuid);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("send_email_cancelacion")),
                                   mtError, mbOK, 0);
        return false;
    }
    // The empty strings stand for ZIP, XML and PDF paths: the notice carries no documents.
    return cloud::mail::send_document_mail(dm, QString(), strEmail, QString(), MailCancelacion, false, QString(),
                                           QString(), html);
}

} // namespace qv::cfdi
