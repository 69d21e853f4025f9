/*
 * Wraps one libcrypto X509 pointer: loads it from a file or from memory, reads its fields, and
 * verifies it against a list of issuers. Loading from a file ends in LoadFromBytes, which tries
 * the encodings in turn and is where the pointer is replaced. On an empty object the text and byte
 * getters return empty values, while the two date getters throw. Failures raise EOpenSSL, whose
 * constructor drains libcrypto's error queue, so the message text must afterwards be taken from
 * the exception.
 */
#include "ssl/OpenSSLUtils.h"

#include <QFile>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <memory>

namespace qv::cfdi {

namespace {

struct BioFree {
    void operator()(BIO *b) const { BIO_free_all(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

QString bioText(BIO *bio)
{
    char *data = nullptr;
    // `data` points into the BIO's own memory, so the text is copied into the QString while the
    // BIO is still alive.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? QString::fromLatin1(data, int(n)) : QString();
}

QString nameOneLine(const X509_NAME *name)
{
    if (!name)
        return {};
    // Given no buffer, X509_NAME_oneline allocates one of the needed size, which has to go back
    // through OPENSSL_free.
    char *text = X509_NAME_oneline(name, nullptr, 0);
    if (!text)
        return {};
    const QString result = QString::fromUtf8(text);
    OPENSSL_free(text);
    return result;
}

QDateTime asn1Time(const ASN1_TIME *time)
{
    struct tm t {};
    // The null test matters: ASN1_TIME_to_tm turns a null time into the current time, so a missing
    // date would pass for today's.
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        throw EOpenSSL(QStringLiteral("Invalid ASN1 date format."));
    // tm_year counts from 1900 and tm_mon from 0: the values 124, 0 and 15 mean 15 January 2024.
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                     Qt::UTC);
}

} // namespace

QString pendingOpenSSLError(unsigned long *code)
{
    // Takes the oldest entry, usually the closest to the root cause; the newer ones are then
    // discarded.
    const unsigned long e = ERR_get_error();
    if (code)
        *code = e;
    ERR_clear_error();
    if (e == 0)
        return {};
    char buf[256] = {};
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

EOpenSSL::EOpenSSL(const QString &message) : FacturaError(message)
{
    OpenSSLErrorMessage = pendingOpenSSLError(&OpenSSLError);
}

TX509Certificate::~TX509Certificate()
{
    X509_free(fCertificate);
}

void TX509Certificate::LoadFromFile(const QString &FileName, TEncoding Encoding)
{
    // Refused before the file is touched; LoadFromBytes repeats the test for callers that come in
    // with bytes.
    if (Encoding == TEncoding::SMIME)
        throw EOpenSSL(QStringLiteral("Bad certificate encoding."));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FacturaError(QStringLiteral("Unable to read certificate file"));
    LoadFromBytes(file.readAll(), Encoding, FileName);
}

void TX509Certificate::LoadFromBytes(const QByteArray &bytes, TEncoding Encoding, const QString &name)
{
    if (Encoding == TEncoding::SMIME)
        throw EOpenSSL(QStringLiteral("Bad certificate encoding."));
    // The old certificate goes before parsing starts, so a failed load leaves the object null and
    // not holding the previous certificate.
    X509_free(fCertificate);
    fCertificate = nullptr;
    const bool any = Encoding == TEncoding::Auto;
    // Each attempt gets a new BIO, since a failed parse may have consumed part of the last one.
    // The BIO reads `bytes` in place without copying them.
    auto bio = [&] { return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size()))); };
    if (any || Encoding == TEncoding::DER) {
        Bio b = bio();
        fCertificate = d2i_X509_bio(b.get(), nullptr);
    }
    if (!fCertificate && (any || Encoding == TEncoding::PEM)) {
        Bio b = bio();
        // The AUX reader accepts trusted-certificate PEM blocks as well as plain ones.
        fCertificate = PEM_read_bio_X509_AUX(b.get(), nullptr, nullptr, nullptr);
    }
    if (!fCertificate && (any || Encoding == TEncoding::PKCS12)) {
        Bio b = bio();
        if (PKCS12 *p12 = d2i_PKCS12_bio(b.get(), nullptr)) {
            // A bundle without a key files its certificate among the others.
            for (const char *pass : {"", static_cast<const char *>(nullptr)}) {
                // Fresh nulls on each turn make the frees below harmless when parsing fails.
                EVP_PKEY *key = nullptr;
                X509 *cert = nullptr;
                STACK_OF(X509) *others = nullptr;
                // PKCS#12 derives different keys from an empty password and from an absent one, so
                // a bundle made without a password may open with just one of the two.
                if (PKCS12_parse(p12, pass, &key, &cert, &others) == 1) {
                    // Shifting takes the certificate out of the stack, so freeing the stack below
                    // does not free it too.
                    if (!cert && others && sk_X509_num(others) > 0)
                        cert = sk_X509_shift(others);
                }
                EVP_PKEY_free(key);
                sk_X509_pop_free(others, X509_free);
                if (cert) {
                    fCertificate = cert;
                    break;
                }
            }
            PKCS12_free(p12);
        }
    }
    // NETSCAPE matches none of the branches above and so ends here as well.
    if (!fCertificate)
        throw EOpenSSL(QStringLiteral("Unable to read certificate from file ") + name + QLatin1Char('.'));
    // Under Auto, a PEM or PKCS#12 load succeeds after failed attempts whose errors are still
    // queued.
    ERR_clear_error();
}

QString TX509Certificate::Text() const
{
    if (!fCertificate)
        return {};
    Bio b(BIO_new(BIO_s_mem()));
    X509_print(b.get(), fCertificate);
    return bioText(b.get());
}

QString TX509Certificate::AsBase64() const
{
    if (!fCertificate)
        return {};
    Bio b(BIO_new(BIO_s_mem()));
    // Writes the BEGIN and END lines too; the bare one-line Base64 is made from der() instead.
    if (PEM_write_bio_X509(b.get(), fCertificate) != 1)
        return {};
    return bioText(b.get());
}

QByteArray TX509Certificate::der() const
{
    if (!fCertificate)
        return {};
    unsigned char *out = nullptr;
    // With a null `out` i2d_X509 allocates the buffer, so it is copied and then released with
    // OPENSSL_free.
    const int n = i2d_X509(fCertificate, &out);
    if (n <= 0)
        return {};
    QByteArray result(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    return result;
}

QString TX509Certificate::Subject() const
{
    return fCertificate ? nameOneLine(X509_get_subject_name(fCertificate)) : QString();
}

QString TX509Certificate::Issuer() const
{
    return fCertificate ? nameOneLine(X509_get_issuer_name(fCertificate)) : QString();
}

QString TX509Certificate::SerialNumber() const
{
    if (!fCertificate)
        return {};
    const ASN1_INTEGER *serial = X509_get0_serialNumber(fCertificate);
    const int n = ASN1_STRING_length(serial);
    const auto *data = reinterpret_cast<const char *>(ASN1_STRING_get0_data(serial));
    int len = 0;
    // The serial's bytes are taken as characters, not as a number: bytes 33 30 30 31 in
    // hexadecimal give "3001". The bound `n` is needed because a serial may hold no zero byte.
    while (len < n && data[len] != 0)
        ++len;
    // Twenty characters pass and twenty-one throw.
    if (len > MaxSerialLength)
        throw EOpenSSL(QStringLiteral("El número de serie del certificado es más largo que un número de certificado."));
    return QString::fromLatin1(data, len);
}

QDateTime TX509Certificate::NotBefore() const
{
    return asn1Time(fCertificate ? X509_get0_notBefore(fCertificate) : nullptr);
}

QDateTime TX509Certificate::NotAfter() const
{
    return asn1Time(fCertificate ? X509_get0_notAfter(fCertificate) : nullptr);
}

bool TX509Certificate::hasFielKeyUsage() const
{
    if (!fCertificate)
        return false;
    const uint32_t usage = X509_get_key_usage(fCertificate);
    // X509_get_key_usage returns UINT32_MAX when the extension is absent. That value has every bit
    // set and would otherwise count as an advanced-signature certificate.
    return usage != UINT32_MAX && (usage & KU_DATA_ENCIPHERMENT) && (usage & KU_KEY_AGREEMENT);
}

bool TX509Certificate::IsTrusted(const QList<const TX509Certificate *> &CACertificate) const
{
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    if (!store)
        throw EOpenSSL(QStringLiteral("Error creating X509_STORE."));
    for (const TX509Certificate *ca : CACertificate) {
        // The store takes its own reference to each certificate, so the caller's objects keep
        // theirs.
        if (!ca || !ca->handle() || X509_STORE_add_cert(store.get(), ca->handle()) != 1)
            throw EOpenSSL(QStringLiteral("Unable to store X.509 cetrtificate."));
    }
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    // The last argument passes no extra chain, so the issuers needed to reach a root must all be
    // in CACertificate.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), fCertificate, nullptr) != 1)
        throw EOpenSSL(QStringLiteral("Error creating X509_STORE_CTX."));
    const bool ok = X509_verify_cert(ctx.get()) == 1;
    ERR_clear_error();
    return ok;
}

} // namespace qv::cfdi
