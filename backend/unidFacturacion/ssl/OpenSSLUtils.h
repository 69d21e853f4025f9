#pragma once
// One X.509 certificate read with libcrypto: DER, PEM or PKCS#12 (no password),
// found by trying them in that order when the encoding is `auto`.
//
// The whole file is read and the whole PEM text is given back (no fixed buffer);
// a serial number longer than a SAT certificate number (20 characters) is refused,
// since the number goes to the XML as it stands.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <openssl/types.h>
#include <stdexcept>

#include "ssl/FacturaTipos.h"

namespace qv::cfdi {

// An error of the certificate wrapper, with libcrypto's oldest pending error
// (taken from its queue, which is emptied) when there is one.
class EOpenSSL : public FacturaError {
public:
    explicit EOpenSSL(const QString &message);
    unsigned long OpenSSLError = 0;
    QString OpenSSLErrorMessage;
};

// The text of libcrypto's oldest pending error, emptying the queue; empty when none.
QString pendingOpenSSLError(unsigned long *code = nullptr);

enum class TEncoding { Auto = 0, PEM = 1, DER = 2, SMIME = 3, NETSCAPE = 4, PKCS12 = 5 };

// The longest serial accepted: the twenty digits of a SAT certificate number.
inline constexpr int MaxSerialLength = 20;

class TX509Certificate {
public:
    TX509Certificate() = default;
    ~TX509Certificate();
    TX509Certificate(const TX509Certificate &) = delete;
    TX509Certificate &operator=(const TX509Certificate &) = delete;

    // Throws EOpenSSL (or FacturaError when the file cannot be opened).
    void LoadFromFile(const QString &FileName, TEncoding Encoding = TEncoding::Auto);
    // Takes a certificate already in memory (DER, PEM or PKCS#12 bytes).
    void LoadFromBytes(const QByteArray &bytes, TEncoding Encoding = TEncoding::Auto, const QString &name = {});

    bool isNull() const { return fCertificate == nullptr; }
    X509 *handle() const { return fCertificate; }

    QString Text() const;        // libcrypto's printable dump
    QString AsBase64() const;    // the PEM text, whole
    QByteArray der() const;      // the DER bytes
    QString Subject() const;     // one-line form ("/CN=.../x500UniqueIdentifier=...")
    QString Issuer() const;
    // The serial's bytes as 8-bit characters up to the first zero; throws EOpenSSL
    // when longer than MaxSerialLength.
    QString SerialNumber() const;
    QDateTime NotBefore() const; // UTC
    QDateTime NotAfter() const;
    // Both data-encipherment and key-agreement key-usage bits: an advanced-signature
    // certificate, never a seal certificate.
    bool hasFielKeyUsage() const;
    // Verifies against a store of the given certificates; throws EOpenSSL when the
    // store cannot be built.
    bool IsTrusted(const QList<const TX509Certificate *> &CACertificate) const;

private:
    X509 *fCertificate = nullptr;
};

} // namespace qv::cfdi
