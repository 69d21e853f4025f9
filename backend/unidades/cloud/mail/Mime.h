#pragma once
// The MIME of the mails we send, built by hand so its layout stays fixed.
//
// Header values never carry CR or LF (a message whose sender, recipients or
// subject holds one is refused, so no header can be injected); non-ASCII
// subjects and file names go as RFC 2047 encoded words; texts are UTF-8.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::cloud::mail {

inline constexpr const char *Boundary = "limite_qv";

// False when the value holds a carriage return or a line feed.
bool headerValueOk(const QString &value);
// ASCII text as it is; anything else as "=?UTF-8?B?...?=".
QByteArray encodedWord(const QString &value);

// The provider API's raw message: From, To, Subject, MIME-Version, a multipart/mixed
// body with the UTF-8 text part, then the PDF and the XML when their files exist.
// nullopt (with the reason) when a header value holds CR or LF.
std::optional<QByteArray> build_raw_mime(const QString &sender, const QString &recipients, const QString &subject,
                                         const QString &xmlPath, const QString &pdfPath, const QString &text,
                                         QString *error = nullptr);

// Base64 of the text's UTF-8 bytes, url-safe, without padding or line breaks.
QByteArray base64url_text(const QByteArray &text);
// Standard Base64 of the file's bytes, CR LF after every 76 characters; empty when unreadable.
QByteArray file_base64(const QString &path);

struct SmtpAttachment {
    QString path;
    QByteArray contentId;
};

// The SMTP message: an HTML body with its plain-text alternative (both UTF-8) and
// the attachments, each with its content id. nullopt when a header value holds CR or LF.
std::optional<QByteArray> smtpMessage(const QString &sender, const QString &to, const QStringList &copies,
                                      const QString &subject, const QString &html,
                                      const QList<SmtpAttachment> &attachments, QString *error = nullptr);

} // namespace qv::cloud::mail
