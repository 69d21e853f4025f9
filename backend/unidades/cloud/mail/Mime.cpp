/*
 * Builds complete MIME messages as byte arrays, one layout for the provider's API and another for
 * SMTP. Both builders first refuse header values with line breaks, then write headers, text and
 * attachments, and close with the end boundary. File contents are carried as base64, and non-ASCII
 * subjects and file names as encoded words. The API form still has to pass through
 * `base64url_text` before it is posted.
 */
#include "cloud/mail/Mime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace qv::cloud::mail {

namespace {

const QByteArray CRLF = "\r\n";

// Printable ASCII and tab only. A line break also gives false, so in `build_raw_mime` a text of
// several lines is labelled 8bit.
bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// A file name as a quoted header parameter: no quotes, no line breaks, encoded when not ASCII.
QByteArray fileNameParameter(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    name.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return '"' + encodedWord(name) + '"';
}

// 76 characters is the longest base64 line MIME allows. 100 bytes become 136 characters, written
// as lines of 76 and 60. Each line, the last included, ends in CRLF; empty data gives nothing.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray flat = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        out += flat.mid(i, 76);
        out += CRLF;
    }
    return out;
}

std::optional<QByteArray> refuse(QString *error)
{
    if (error)
        *error = QStringLiteral("Un encabezado del correo contiene un salto de línea.");
    return std::nullopt;
}

} // namespace

// A line break inside a value would end the header and start another one, or the body.
bool headerValueOk(const QString &value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

// ASCII passes unchanged, anything else becomes base64 of its UTF-8: "Año" gives
// "=?UTF-8?B?QcOxbw==?=".
QByteArray encodedWord(const QString &value)
{
    if (isAscii(value))
        return value.toLatin1();
    return "=?UTF-8?B?" + value.toUtf8().toBase64() + "?=";
}

std::optional<QByteArray> build_raw_mime(const QString &sender, const QString &recipients, const QString &subject,
                                         const QString &xmlPath, const QString &pdfPath, const QString &text,
                                         QString *error)
{
    if (!headerValueOk(sender) || !headerValueOk(recipients) || !headerValueOk(subject))
        return refuse(error);
    const QByteArray b = Boundary;
    QByteArray m;
    m += "From: " + sender.toUtf8() + CRLF;
    m += "To: " + recipients.toUtf8() + CRLF;
    m += "Subject: " + encodedWord(subject) + CRLF;
    m += "MIME-Version: 1.0" + CRLF;
    m += "Content-Type: multipart/mixed; boundary=\"" + b + "\"" + CRLF;
    // The empty line ends the headers; without it the first part would be read as more headers.
    m += CRLF;
    m += "--" + b + CRLF;
    m += "Content-Type: text/plain; charset=\"UTF-8\"" + CRLF;
    m += QByteArray("Content-Transfer-Encoding: ") + (isAscii(text) ? "7bit" : "8bit") + CRLF;
    m += CRLF;
    m += text.toUtf8() + CRLF + CRLF;
    // A blank path or a missing file adds no part and raises no error.
    const auto attach = [&](const QString &path, const char *type) {
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
            return;
        m += "--" + b + CRLF;
        m += QByteArray("Content-Type: ") + type + CRLF;
        m += "Content-Disposition: attachment; filename=" + fileNameParameter(path) + CRLF;
        m += "Content-Transfer-Encoding: base64" + CRLF;
        m += CRLF;
        m += file_base64(path) + CRLF + CRLF;
    };
    attach(pdfPath, "application/pdf");
    attach(xmlPath, "application/xml");
    // The trailing "--" marks the end of the whole message.
    m += "--" + b + "--";
    return m;
}

// Uses "-" and "_" in place of "+" and "/" and leaves out the "=" padding.
QByteArray base64url_text(const QByteArray &text)
{
    return text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray file_base64(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return base64Lines(f.readAll());
}

std::optional<QByteArray> smtpMessage(const QString &sender, const QString &to, const QStringList &copies,
                                      const QString &subject, const QString &html,
                                      const QList<SmtpAttachment> &attachments, QString *error)
{
    if (!headerValueOk(sender) || !headerValueOk(to) || !headerValueOk(subject))
        return refuse(error);
    // The copies share one Cc header, so a break in any of them refuses the message.
    for (const QString &c : copies)
        if (!headerValueOk(c))
            return refuse(error);
    // New for each message. Standard base64 has no underscore, so neither boundary can turn up
    // inside the encoded parts.
    const QByteArray mixed = "mixed_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QByteArray alt = "alt_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QString plain = html;
    // Breaks are turned into newlines before the tags are stripped, otherwise the lines would run
    // together: "<p>Hola<br>Ana</p>" becomes "Hola", newline, "Ana", newline.
    plain.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</p>"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("\n"));
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));

    QByteArray m;
    m += "From: " + sender.toUtf8() + CRLF;
    m += "To: " + to.toUtf8() + CRLF;
    if (!copies.isEmpty())
        m += "Cc: " + copies.join(QStringLiteral(", ")).toUtf8() + CRLF;
    m += "Subject: " + encodedWord(subject) + CRLF;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + CRLF;
    m += "MIME-Version: 1.0" + CRLF;
    m += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"" + CRLF + CRLF;
    m += "--" + mixed + CRLF;
    m += "Content-Type: multipart/alternative; boundary=\"" + alt + "\"" + CRLF + CRLF;
    // Plain text comes before HTML because mail readers show the last alternative they can handle.
    m += "--" + alt + CRLF + "Content-Type: text/plain; charset=\"utf-8\"" + CRLF
        + "Content-Transfer-Encoding: base64" + CRLF + CRLF + base64Lines(plain.toUtf8());
    m += "--" + alt + CRLF + "Content-Type: text/html; charset=\"utf-8\"" + CRLF
        + "Content-Transfer-Encoding: base64" + CRLF + CRLF + base64Lines(html.toUtf8());
    m += "--" + alt + "--" + CRLF;
    for (const SmtpAttachment &a : attachments) {
        QFile f(a.path);
        // A file that can't be opened is left out and the message is still built.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Lower case, so "F12.PDF" is also sent as application/pdf; other suffixes go as plain
        // bytes.
        const QString suffix = QFileInfo(a.path).suffix().toLower();
        const QByteArray type = suffix == QLatin1String("pdf")   ? "application/pdf"
                                : suffix == QLatin1String("xml") ? "application/xml"
                                : suffix == QLatin1String("zip") ? "application/zip"
                                                                 : "application/octet-stream";
        m += "--" + mixed + CRLF;
        m += "Content-Type: " + type + "; name=" + fileNameParameter(a.path) + CRLF;
        m += "Content-Disposition: attachment; filename=" + fileNameParameter(a.path) + CRLF;
        m += "Content-ID: <" + a.contentId + ">" + CRLF;
        m += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
        m += base64Lines(f.readAll());
    }
    m += "--" + mixed + "--" + CRLF;
    return m;
}

} // namespace qv::cloud::mail
