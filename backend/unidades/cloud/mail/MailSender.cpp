/*
 * Turns a document and the stored account into a sent mail. `send_document_mail` reads the
 * account, picks the subject and branches on `tipo`: 0 fills an `SmtpJob` for `smtp_send`, 1 gets
 * an access token, refreshed when flagged as expired, and calls `gmail_send`. Both paths build the
 * whole message in memory before any transfer starts. Errors are shown to the user at the place
 * where they occur, so callers need only the result.
 */
#include "cloud/mail/MailSender.h"

#include "cloud/mail/Https.h"
#include "cloud/mail/MailSettings.h"
#include "cloud/mail/Mime.h"
#include "cloud/mail/OAuthHelper.h"
#include "core/db/DbValues.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/SealedSecret.h"
#include "Curl.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace qv::cloud::mail {

namespace {

const QString TestSubject = QStringLiteral("COMPROBACION_DE_CORREO");
const QString TestBody = QStringLiteral("CORREO DE PRUEBA DESDE ORVALISTOOLS");
const QString Lf = QStringLiteral("\n\r");

void show(const QString &text, TMsgDlgType type = mtError)
{
    TSpanishDialog::MessageDlg(text, type, mbOK);
}

// Only semicolons separate. " a@x ; ;b@x" gives "a@x" and "b@x": blank entries are dropped, so an
// empty result means there is no recipient at all.
QStringList splitAddresses(const QString &list)
{
    QStringList out;
    for (const QString &a : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            out.append(a.trimmed());
    return out;
}

// The message being uploaded and how much of it has been handed over; `at` never passes the size
// of `data`.
struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

// libcurl calls this until it returns 0, which marks the end of the message. With 100000 bytes and
// a 65536-byte buffer the calls give 65536, 34464 and then 0.
size_t feed(char *buffer, size_t size, size_t n, void *state)
{
    auto *u = static_cast<Upload *>(state);
    const size_t left = size_t(u->data.size() - u->at);
    const size_t take = std::min(left, size * n);
    memcpy(buffer, u->data.constData() + u->at, take);
    u->at += qsizetype(take);
    return take;
}

// Decides only which of two wordings the user sees. A refused login counts as a connection
// problem, since it happens before the message is handed over.
bool connectPhase(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

} // namespace

QString storeSecret(TdmData &, const QString &clear)
{
    return sealSecret(clear);
}

// Gives an empty text both when nothing is stored and when the value cannot be opened, so callers
// can't tell the two apart.
QString readSecret(TdmData &dm, const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // A value recognised as sealed returns from this block in every case and is never tried with
    // the old scrambling.
    if (isSealedSecret(stored)) {
        try {
            return openSealedSecret(stored).value_or(QString());
        } catch (const SecretError &) {
            return QString();
        }
    }
    try { // written before values were sealed
        return QString::fromUtf8(decryp_text_ansi(stored, dm.FKey));
    } catch (const ConversionError &) {
        return QString(); // a damaged value is no secret, never its scrambled text
    }
}

// Kinds 1 to 3 append the PDF's file name: kind 1 with "/tmp/F12.pdf" gives "Factura adjunta :
// F12.pdf". A blank path leaves the text ending after the colon. Kind 4 has no case, so like
// unknown kinds it gets the account's subject.
QString subjectForKind(int kind, const QString &pdfPath)
{
    const QString file = pdfPath.trimmed().isEmpty() ? QString() : QFileInfo(pdfPath).fileName();
    switch (kind) {
    case 0: return TestSubject;
    case 1: return QStringLiteral("Factura adjunta : ") + file;
    case 2: return QStringLiteral("Factura cancelada : ") + file;
    case 3: return QStringLiteral("Complemento de pago adjunto : ") + file;
    case 5: return QStringLiteral("Devolución adjunto");
    case 6: return QStringLiteral("Cotización adjunto");
    case 7: return QStringLiteral("Pedido adjunto");
    case 8: return QStringLiteral("Nota de venta adjunto");
    case 9: return QStringLiteral("Apartado adjunto");
    case 10: return QStringLiteral("Salida de apartado adjunto");
    case 11: return QStringLiteral("Reporte adjunto");
    default: return QString();
    }
}

bool send_document_mail(TdmData &dm, const QString &attachment, const QString &recipients,
                        const QString &deleteAfter, int kind, bool test, const QString &xmlPath,
                        const QString &pdfPath, const QStringList &body)
{
    QSqlRecord account;
    try {
        QSqlQuery q = dm.sqlDataEmail();
        if (q.next())
            account = q.record();
    } catch (const DbError &e) {
        show(QStringLiteral("Error al leer la cuenta de correo: ") + QString::fromUtf8(e.what()));
        return false;
    }
    const auto value = [&account](const char *column) { return account.value(QLatin1String(column)); };
    const auto textOf = [&](const char *column) { return dbText(value(column)).trimmed(); };
    // The record has no fields when the query gave no row; a failed query has already returned
    // above.
    if (account.isEmpty()) {
        show(NotConfigured, mtWarning);
        return false;
    }
    // The kind's own subject wins even in a test. `test` matters here only for kinds without one,
    // where it replaces the stored str_asunto.
    QString subject = subjectForKind(kind, pdfPath);
    if (subject.isEmpty())
        subject = test ? TestSubject : textOf("str_asunto");
    const int type = value("tipo").toInt();
    const QString user = textOf("str_usuario");
    if (type == 0) {
        if (user.isEmpty() || textOf("str_server").isEmpty()) {
            show(NotConfigured, mtWarning);
            return false;
        }
        SmtpJob job;
        job.attachment = attachment;
        job.pdfPath = pdfPath;
        job.xmlPath = xmlPath;
        job.test = test;
        job.deleteAfter = deleteAfter;
        job.subject = subject;
        job.recipients = recipients;
        job.sender = user;
        job.port = value("no_puerto").toInt();
        job.host = textOf("str_server");
        job.password = readSecret(dm, dbText(value("str_password")));
        job.user = user;
        job.body = body;
        return smtp_send(dm, job);
    }
    if (type == 1) {
        if (user.isEmpty()) {
            show(NotConfigured, mtWarning);
            return false;
        }
        // For an API account str_password holds the access token. When `vencido` is 1 a new token
        // takes its place, and `gmail_refresh_token` also writes that one to the row.
        QString token = readSecret(dm, dbText(value("str_password")));
        if (value("vencido").toInt() == 1)
            token = gmail_refresh_token(dm, readSecret(dm, dbText(value("refresh_token_gmail"))));
        // The general attachment stands in when no PDF path was given. The subject is passed twice
        // below, as header and as message text.
        const QString pdf = pdfPath.trimmed().isEmpty() ? attachment : pdfPath;
        return gmail_send(user, recipients, subject, xmlPath, pdf, token, subject);
    }
    return true;
}

// The job carries what the caller decided, while copies and connection style are read here from
// row 1. If that read fails, `account` stays empty: no stored copies are added and the port alone
// decides the kind of TLS.
bool smtp_send(TdmData &dm, const SmtpJob &job)
{
    QSqlRecord account;
    try {
        QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select b_send_copia, email_copy, b_connect from "
                                                      "config_databills where id = 1"));
        if (q.next())
            account = q.record();
    } catch (const DbError &) {
    }
    const QStringList to = splitAddresses(job.recipients);
    if (to.isEmpty()) {
        show(QStringLiteral("Error al enviar el mensaje de correo : ") + Lf + QStringLiteral("EArgument") + Lf
             + QStringLiteral("Sin destinatarios."));
        return false;
    }
    // The first address is the To, the rest become copies. Recipients "a;b;c" with b_send_copia 1
    // and email_copy "d" give To a, Cc b, c, d.
    QStringList copies = to.mid(1);
    if (!account.isEmpty() && account.value(0).toInt() == 1)
        copies += splitAddresses(dbText(account.value(1)));

    QList<SmtpAttachment> files;
    // The PDF and XML travel only beside a main attachment. A main file that is missing stops the
    // mail, whereas a missing PDF or XML is left out and the mail still goes.
    if (!job.attachment.trimmed().isEmpty()) {
        if (!QFileInfo(job.attachment).isFile()) {
            show(QStringLiteral("No se encontró el archivo adjunto.") + Lf + job.attachment, mtWarning);
            return false;
        }
        files.append({job.attachment, "ArchivosAdjuntos"});
        if (!job.pdfPath.trimmed().isEmpty() && QFileInfo(job.pdfPath).isFile())
            files.append({job.pdfPath, "ArchivoPDF"});
        if (!job.xmlPath.trimmed().isEmpty() && QFileInfo(job.xmlPath).isFile())
            files.append({job.xmlPath, "ArchivoXML"});
    }
    // A test mail ignores the lines of `job.body`.
    const QString html = job.test ? TestBody : job.body.join(QStringLiteral("\r\n"));
    QString error;
    const auto message = smtpMessage(job.sender, to.first(), copies, job.subject, html, files, &error);
    if (!message) {
        show(QStringLiteral("Error al enviar el mensaje de correo : ") + Lf + QStringLiteral("EArgument") + Lf + error);
        return false;
    }

    // Style 3 or port 465 means TLS from the first byte. Port 0 with style 3 gives smtps on 465,
    // port 0 with another style gives smtp on 587, and port 25 stays 25 with STARTTLS.
    const bool implicitTls = (!account.isEmpty() && account.value(2).toInt() == 3) || job.port == 465;
    const int port = job.port > 0 ? job.port : (implicitTls ? 465 : 587);
    const QByteArray url = (implicitTls ? "smtps://" : "smtp://") + job.host.toUtf8() + ':' + QByteArray::number(port);
    const MailSettings settings = MailSettings::load();
    QString missing;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&missing);
    if (!lib) {
        show(QStringLiteral("Error al conectar con el servidor: ") + Lf + missing);
        return false;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) {
        show(QStringLiteral("Error al conectar con el servidor: ") + Lf + QStringLiteral("ECurl") + Lf
             + QStringLiteral("curl_easy_init"));
        return false;
    }
    CURL *c = curl.get();
    curl_slist *rcpt = nullptr;
    // The server delivers to this envelope list, not to the To and Cc headers, so the copies must
    // be repeated here. `to.mid(0, 1)` is the To address as a list of one.
    for (const QString &a : to.mid(0, 1) + copies)
        rcpt = lib->slist_append(rcpt, ('<' + a.toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(rcpt, lib->slist_free_all);
    const QByteArray from = '<' + job.sender.toUtf8() + '>';
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    const QByteArray ca = QFile::encodeName(settings.caFile);
    // curl holds plain pointers to `upload`, `buffer` and the recipient list, so they must all
    // outlive `easy_perform`.
    Upload upload{*message, 0};
    char buffer[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(c, CURLOPT_URL, url.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A server that offers no STARTTLS makes the transfer fail before the password or the message
    // is sent.
    lib->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    lib->easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        lib->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // With no user set no login is attempted.
    if (!user.isEmpty()) {
        lib->easy_setopt(c, CURLOPT_USERNAME, user.constData());
        lib->easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    lib->easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    lib->easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    lib->easy_setopt(c, CURLOPT_READFUNCTION, feed);
    lib->easy_setopt(c, CURLOPT_READDATA, &upload);
    lib->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(settings.timeoutMs));
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode rc = lib->easy_perform(c);
    bool sent = rc == CURLE_OK;
    if (!sent) {
        // curl's own detail is preferred; the buffer starts zeroed, so an empty one falls back to
        // the general text for the code.
        const QString why = QString::fromUtf8(buffer[0] ? buffer : lib->easy_strerror(rc));
        const QString cls = QStringLiteral("ECurl%1").arg(int(rc));
        show((connectPhase(rc) ? QStringLiteral("Error al conectar con el servidor: ")
                               : QStringLiteral("Error al enviar el mensaje de correo : "))
             + Lf + cls + Lf + why);
    } else {
        show(QStringLiteral("El correo ha sido enviado."), mtInformation);
    }
    // Runs after a failed transfer as well as a good one. The returns further up, before the
    // transfer, leave the file in place. The message already holds its own copy of the
    // attachments.
    if (!job.deleteAfter.trimmed().isEmpty() && QFile::exists(job.deleteAfter))
        QFile::remove(job.deleteAfter);
    return sent;
}

// `error` is filled by whichever step fails, the building or the request, and both end in the same
// message.
bool gmail_send(const QString &sender, const QString &recipients, const QString &subject, const QString &xmlPath,
                const QString &pdfPath, const QString &token, const QString &text)
{
    QString error;
    const auto raw = build_raw_mime(sender, recipients, subject, xmlPath, pdfPath, text, &error);
    QByteArray reply;
    if (raw) {
        // The base64url alphabet has no quote or backslash, so the text fits into the JSON string
        // without escaping.
        const QByteArray body = "{\"raw\": \"" + base64url_text(*raw) + "\"}";
        const QString url = MailSettings::load().apiHost + QStringLiteral("/gmail/v1/users/me/messages/send");
        if (httpsPost(url, body, "application/json", {"Authorization: Bearer " + token.toUtf8()}, reply, &error))
            return true;
    }
    show(QStringLiteral("Error al enviar correo: ") + error);
    return false;
}

QString gmail_refresh_token(TdmData &dm, const QString &refreshToken)
{
    const MailSettings settings = MailSettings::load();
    TGoogleOAuthHelper helper(settings.clientId, settings.clientSecret);
    // The tests run in this order: an empty refresh token never leads to a request, and an answer
    // without an access token counts as a failure.
    if (refreshToken.isEmpty() || !helper.RefreshAccessToken(refreshToken) || helper.accessToken().isEmpty()) {
        show(QStringLiteral("No se pudo generar el nuevo token para gmail"));
        return QString();
    }
    // The sealed text goes to the row, in both token columns, while the caller gets the clear
    // token for the mail in hand. The refresh token in the row is left as it was.
    const QString stored = storeSecret(dm, helper.accessToken());
    dm.executeScript({{QStringLiteral("update config_databills set str_password = ?, access_token_gmail = ?, "
                                      "time_end_token = dateadd(50 minute to current_timestamp) where id = 1"),
                       {stored, stored}}});
    return helper.accessToken();
}

} // namespace qv::cloud::mail
