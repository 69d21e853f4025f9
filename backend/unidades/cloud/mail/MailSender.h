#pragma once
// Mailing documents through the company's one outgoing account (config_databills
// row 1): by SMTP, or through the mail provider's send API with an OAuth access
// token refreshed when it has expired.
//
// - SMTP always goes over TLS 1.2 or later with the server's certificate verified:
//   implicit TLS when the stored connection style is "ConnectDirectSSL" or the port
//   is 465, STARTTLS (required, never dropped to plain text) otherwise. The stored
//   TLS version and role codes of older set-ups map onto this; none of them lowers it.
// - An account without host (SMTP) or user is not configured: the send is refused
//   with "cuenta de correo no configurada".
// - Stored secrets (password, tokens) are read and written with the credential
//   scrambling of TdmData::FKey.
// Every failure is shown to the user and gives false; nothing is retried.

#include <QString>
#include <QStringList>

class TdmData;

namespace qv::cloud::mail {

inline const QString NotConfigured = QStringLiteral("cuenta de correo no configurada");

// The subject a document kind gives, empty when it uses the default subject.
QString subjectForKind(int kind, const QString &pdfPath);

// `body` holds the HTML lines of the kind's body (TdmData.FstrEmail).
bool send_document_mail(TdmData &dm, const QString &attachment, const QString &recipients,
                        const QString &deleteAfter, int kind, bool test, const QString &xmlPath,
                        const QString &pdfPath, const QStringList &body = {});

struct SmtpJob {
    QString attachment, pdfPath, xmlPath;
    bool test = false;
    QString deleteAfter, subject, recipients, sender;
    int port = 0;
    QString host, password, user;
    QStringList body;
};
bool smtp_send(TdmData &dm, const SmtpJob &job);

bool gmail_send(const QString &sender, const QString &recipients, const QString &subject, const QString &xmlPath,
                const QString &pdfPath, const QString &token, const QString &text);
// A new access token stored in the account (valid 50 minutes); empty on failure.
QString gmail_refresh_token(TdmData &dm, const QString &refreshToken);

// The account's stored secrets: sealed with the installation key (SealedSecret.h);
// a value written before in the old scrambling still reads. storeSecret throws
// SecretError when there is no key.
QString storeSecret(TdmData &dm, const QString &clear);
QString readSecret(TdmData &dm, const QString &stored);

} // namespace qv::cloud::mail
