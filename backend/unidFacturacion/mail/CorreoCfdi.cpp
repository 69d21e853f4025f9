#include "mail/CorreoCfdi.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "stamping/Timbrado.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <curl/curl.h>
#include <zip.h>

namespace qv::cfdi {

namespace {

// The mail format row: its text lines and its picture address; empty when missing.
struct Formato {
    QStringList lines;
    QString logo;
};

Formato formato(const QSqlDatabase &db, int id)
{
    Formato f;
    QSqlQuery q = qv::run(db, QStringLiteral("select body_email, top_logo from cat_format_mail where id = ?"), {id});
    if (q.next()) {
        QString body = qv::dbText(q.value(0));
        body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (!body.isEmpty())
            f.lines = body.split(QLatin1Char('\n'));
        f.logo = qv::dbText(q.value(1));
    }
    return f;
}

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

struct Payload {
    QByteArray data;
    qsizetype at = 0;
};

size_t readPayload(char *buffer, size_t size, size_t n, void *user)
{
    auto *p = static_cast<Payload *>(user);
    const qsizetype take = std::min<qsizetype>(qsizetype(size * n), p->data.size() - p->at);
    memcpy(buffer, p->data.constData() + p->at, size_t(take));
    p->at += take;
    return size_t(take);
}

// Header values stay on one line.
QString oneLine(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

QByteArray mimeMessage(const CuentaCorreo &c, const QString &to, const QString &subject, const QStringList &html,
                       const QStringList &attachments)
{
    const QByteArray boundary = "=_qv_" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16);
    QByteArray m;
    m += "From: " + oneLine(c.from).toUtf8() + "\r\n";
    m += "To: " + oneLine(to).toUtf8() + "\r\n";
    if (c.sendCopy && !c.copy.trimmed().isEmpty())
        m += "Cc: " + oneLine(c.copy).toUtf8() + "\r\n";
    m += "Subject: =?UTF-8?B?" + oneLine(subject).toUtf8().toBase64() + "?=\r\n";
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const auto wrapped = [](const QByteArray &b64) {
        QByteArray out;
        for (qsizetype i = 0; i < b64.size(); i += 76)
            out += b64.mid(i, 76) + "\r\n";
        return out;
    };
    m += wrapped(html.join(QStringLiteral("\r\n")).toUtf8().toBase64());
    for (const QString &path : attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        m += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + name +
             "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
             "\"\r\n\r\n";
        m += wrapped(f.readAll().toBase64());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace

AjustesCorreo AjustesCorreo::load()
{
    AjustesCorreo a;
    a.visorPdf = valorInstalacion(QStringLiteral("correo/visorPdf"), a.visorPdf).toString();
    a.caFile = valorInstalacion(QStringLiteral("correo/caFile"), a.caFile).toString();
    a.timeoutMs = valorInstalacion(QStringLiteral("correo/timeoutMs"), a.timeoutMs).toInt();
    return a;
}

bool AjustesCorreo::save() const
{
    return guardarInstalacion({{QStringLiteral("correo/visorPdf"), visorPdf},
                               {QStringLiteral("correo/caFile"), caFile},
                               {QStringLiteral("correo/timeoutMs"), timeoutMs}});
}

bool billPrint(const QString &strFile)
{
    if (!QFile::exists(strFile)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró el archivo."), mtInformation, mbOK, 0);
        return false;
    }
    const QString viewer = AjustesCorreo::load().visorPdf.trimmed();
    if (!viewer.isEmpty() && QProcess::startDetached(viewer, {strFile}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(strFile));
}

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
        const zip_int64_t index = src ? zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(z);
            QFile::remove(zipPath);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) != 0) {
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
    return body(formato(db, 3), {QStringLiteral("Folio : ") + uid.toHtmlEscaped()});
}

bool save_To_File(const QString &strRutawithFile, const QString &strContenido)
{
    QFile f(strRutawithFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = strContenido.toLocal8Bit() + "\r\n";
    return f.write(bytes) == bytes.size();
}

bool leerCuentaCorreo(TdmData &dm, CuentaCorreo &c)
{
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select str_server, no_puerto, str_usuario, str_password, email, "
                                                      "email_copy, b_send_copia, str_asunto from config_databills "
                                                      "where id = 1"));
    if (!q.next())
        return false;
    c.server = qv::dbText(q.value(0)).trimmed();
    c.port = q.value(1).toInt();
    try {
        c.user = QString::fromUtf8(decryp_text_ansi(qv::dbText(q.value(2)), dm.FKey));
        c.password = QString::fromUtf8(decryp_text_ansi(qv::dbText(q.value(3)), dm.FKey));
    } catch (const std::exception &) {
        return false;
    }
    c.from = qv::dbText(q.value(4)).trimmed();
    c.copy = qv::dbText(q.value(5)).trimmed();
    c.sendCopy = q.value(6).toInt() == 1;
    c.subject = qv::dbText(q.value(7));
    return !c.server.isEmpty();
}

bool enviarCorreo(const CuentaCorreo &cuenta, const QString &to, const QString &subject, const QStringList &html,
                  const QStringList &attachments, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (to.trimmed().isEmpty())
        return fail(QStringLiteral("El cliente no tiene una dirección de correo."));
    const AjustesCorreo ajustes = AjustesCorreo::load();
    const int port = cuenta.port > 0 ? cuenta.port : 587;
    const QByteArray url =
        QStringLiteral("%1://%2:%3").arg(port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"), cuenta.server).arg(port).toUtf8();
    Payload payload{mimeMessage(cuenta, to, subject, html, attachments), 0};
    CURL *c = curl_easy_init();
    if (!c)
        return fail(QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
    const QByteArray user = cuenta.user.toUtf8(), password = cuenta.password.toUtf8(),
                     from = ("<" + oneLine(cuenta.from) + ">").toUtf8(), ca = ajustes.caFile.toUtf8();
    curl_slist *rcpt = curl_slist_append(nullptr, ("<" + oneLine(to.trimmed()) + ">").toUtf8().constData());
    if (cuenta.sendCopy && !cuenta.copy.trimmed().isEmpty())
        rcpt = curl_slist_append(rcpt, ("<" + oneLine(cuenta.copy) + ">").toUtf8().constData());
    char buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(c, CURLOPT_READDATA, &payload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(ajustes.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK)
        return fail(QString::fromUtf8(buffer[0] ? buffer : curl_easy_strerror(rc)));
    return true;
}

namespace {

bool sendWith(TdmData &dm, const QString &to, const QString &fallbackSubject, const QStringList &html,
              const QStringList &attachments)
{
    CuentaCorreo cuenta;
    QString why;
    try {
        if (!leerCuentaCorreo(dm, cuenta))
            why = QStringLiteral("No se encontró la cuenta de correo configurada.");
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    if (why.isEmpty() && enviarCorreo(cuenta, to, cuenta.subject.trimmed().isEmpty() ? fallbackSubject : cuenta.subject,
                                      html, attachments, &why))
        return true;
    TdmData::Bitacora(QStringLiteral("Correo no enviado a ") + to + QStringLiteral(": ") + why);
    TSpanishDialog::MessageDlg(QStringLiteral("No se pudo enviar el correo.\r\n") + why, mtError, mbOK, 0);
    return false;
}

} // namespace

bool send_email(TdmData &dm, int nIDCliente, const QString &strRutaZip, const QString &strRutapdf,
                const QString &strRutaxml, const QString &struuid)
{
    Q_UNUSED(struuid)
    QString to;
    QStringList html;
    try {
        to = EmailCliente(dm.dbQXV2(), nIDCliente);
        html = create_email_factura(dm.dbQXV2(), 2);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
        return false;
    }
    if (!zipArchivos(strRutaZip, {strRutapdf, strRutaxml})) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo crear el archivo ") + strRutaZip, mtError, mbOK, 0);
        return false;
    }
    return sendWith(dm, to, QStringLiteral("Factura electrónica"), html, {strRutaZip});
}

bool send_email_cancelacion(TdmData &dm, const QString &strEmail, const QString &uuid)
{
    QStringList html;
    try {
        html = create_email_cancelar(dm.dbQXV2(), uuid);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
        return false;
    }
    return sendWith(dm, strEmail, QStringLiteral("Cancelación de factura ") + uuid, html, {});
}

} // namespace qv::cfdi
