/*
 * Opens password-encrypted PKCS#8 keys with libcrypto, extracts RSA moduli as text, and makes and
 * checks RSA signatures. AbrirLlavePrivada is the common way in for the private key: the modulus
 * and signing methods both go through it, so each such call reads and decrypts the file again and
 * frees the key on return. Failures become FacturaError types whose class tells a wrong password
 * from an unreadable file. signDigest and verifyDigest work on an already opened key or
 * certificate and must keep the same digest and padding to agree with each other.
 */
#include "ssl/ClaseOpenSSL.h"

#include "ssl/OpenSSLUtils.h"

#include <QFile>
#include <QFileInfo>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace qv::cfdi {

void PkeyFree::operator()(EVP_PKEY *k) const
{
    EVP_PKEY_free(k);
}

namespace {

const EVP_MD *digestOf(TTipoDigestionOpenSSL t)
{
    switch (t) {
    case TTipoDigestionOpenSSL::tdMD5: return EVP_md5();
    case TTipoDigestionOpenSSL::tdSHA1: return EVP_sha1();
    case TTipoDigestionOpenSSL::tdSHA256: return EVP_sha256();
    }
    // Reached only if a number outside the enumeration was cast to the type; SHA-256 is then used.
    return EVP_sha256();
}

// Clears the bytes of a password copy before it is freed.
struct Wiped {
    QByteArray bytes;
    // OPENSSL_cleanse is used because an optimizer may drop a plain memset on memory that is about
    // to be freed.
    ~Wiped() { OPENSSL_cleanse(bytes.data(), size_t(bytes.size())); }
};

} // namespace

PrivateKey TOpenSSL::AbrirLlavePrivada(const QString &Ruta, const QString &ClaveLlavePrivada)
{
    if (!QFileInfo::exists(Ruta))
        throw ENoExisteArchivoException();
    // The path is judged, not the content, and the text may stand anywhere in it: "Key.pem" and
    // "key.PEM.old" are both refused before the file is opened.
    if (Ruta.contains(QLatin1String(".PEM"), Qt::CaseInsensitive))
        throw ELlaveFormatoIncorrectoException();
    QFile file(Ruta);
    if (!file.open(QIODevice::ReadOnly))
        throw ELlaveLecturaException(QStringLiteral("Error al leer llave privada. Error reportado: ") + file.errorString());
    const QByteArray der = file.readAll();
    // Trimming serves this test alone; the password goes to the decryption with its blanks intact.
    if (ClaveLlavePrivada.trimmed().isEmpty())
        throw ELlavePrivadaClaveIncorrectaException(QStringLiteral("La clave de la llave privada esta vacia"));
    // The error readers below take the oldest entry of the queue, so one left by an earlier call
    // would be reported as the cause of this failure.
    ERR_clear_error();
    // d2i_X509_SIG moves the pointer it is given past what it parsed, hence a separate variable.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    // Parses just the outer wrapper, that is the algorithm and the encrypted bytes. A failure here
    // means the file has another format and says nothing about the password.
    X509_SIG *sig = d2i_X509_SIG(nullptr, &p, long(der.size()));
    if (!sig)
        throw ELlaveLecturaException(QStringLiteral("Error al leer llave privada. Error reportado: ") +
                                     pendingOpenSSLError());
    // Destroyed on every way out of the function, throws included, so this copy of the password is
    // wiped in each case.
    Wiped pass{ClaveLlavePrivada.toLocal8Bit()};
    PKCS8_PRIV_KEY_INFO *info = PKCS8_decrypt(sig, pass.bytes.constData(), int(pass.bytes.size()));
    X509_SIG_free(sig);
    if (!info) {
        // Peeked before pendingOpenSSLError(), which empties the queue and would leave no code to
        // examine.
        const unsigned long code = ERR_peek_error();
        const QString text = pendingOpenSSLError();
        const int reason = ERR_GET_REASON(code);
        // Reason numbers belong to the libcrypto library that raised them, so the same condition
        // may arrive under another number. Searching the text as well catches those cases.
        if (reason == EVP_R_BAD_DECRYPT || text.contains(QLatin1String("bad decrypt"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("cipherfinal error"), Qt::CaseInsensitive))
            throw ELlavePrivadaClaveIncorrectaException(QStringLiteral("La clave de la llave privada fue incorrecta"));
        if (reason == EVP_R_UNKNOWN_PBE_ALGORITHM || text.contains(QLatin1String("unknown pbe algorithm"), Qt::CaseInsensitive))
            throw ELlavePareceSerFiel();
        throw ELlaveLecturaException(
            QStringLiteral("Error desconocido al desencriptar llave privada. Error reportado: ") + text);
    }
    // The EVP_PKEY is built as a separate object, so `info` can be freed at once whether or not
    // the conversion worked.
    EVP_PKEY *key = EVP_PKCS82PKEY(info);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!key)
        throw ELlaveLecturaException(QStringLiteral("No fue posible leer la llave privada"));
    fArchivoLlavePrivada = Ruta;
    return PrivateKey(key);
}

QString TOpenSSL::modulusOf(const EVP_PKEY *key)
{
    // Must start null: EVP_PKEY_get_bn_param then allocates the number, and this function owns it
    // and frees it.
    BIGNUM *n = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1 || !n) {
        // A key without an RSA modulus is an ordinary answer here, so its error is cleared to keep
        // it out of a later, unrelated message.
        ERR_clear_error();
        return {};
    }
    char *hex = BN_bn2hex(n);
    BN_free(n);
    if (!hex)
        return {};
    const QString result = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    return result;
}

QString TOpenSSL::ObtenerModulusDeLlavePrivada(const QString &aRutaLlavePrivada, const QString &aClaveLlavePrivada)
{
    const PrivateKey key = AbrirLlavePrivada(aRutaLlavePrivada, aClaveLlavePrivada);
    return modulusOf(key.get());
}

QString TOpenSSL::ObtenerModulusDeCertificado(const QString &aRutaCertificado)
{
    TX509Certificate cert;
    cert.LoadFromFile(aRutaCertificado);
    // A borrowed pointer: it lives as long as `cert` and must not be freed.
    const EVP_PKEY *pub = X509_get0_pubkey(cert.handle());
    if (!pub)
        return {};
    // Tested before modulusOf, which would return an empty text for another key kind and lose this
    // more exact message.
    if (EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA)
        throw FacturaError(QStringLiteral("No se soporta la lectura de certificados que no son RSA"));
    const QString modulus = modulusOf(pub);
    if (modulus.isEmpty())
        throw FacturaError(QStringLiteral("No fue posible obtener el Modulus del Certificado"));
    return modulus;
}

std::unique_ptr<TX509Certificate> TOpenSSL::ObtenerCertificado(const QString &sArchivo)
{
    auto cert = std::make_unique<TX509Certificate>();
    try {
        // DER is forced, so a PEM file that ObtenerModulusDeCertificado accepts is refused here.
        cert->LoadFromFile(sArchivo, TEncoding::DER);
    } catch (const FacturaError &) {
        throw ECertificadoFallaLecturaException();
    }
    return cert;
}

QString TOpenSSL::HacerDigestion(const QString &ArchivoLlavePrivada, const QString &ClaveLlavePrivada,
                                 const QByteArray &sCadena, TTipoDigestionOpenSSL trTipo)
{
    const PrivateKey key = AbrirLlavePrivada(ArchivoLlavePrivada, ClaveLlavePrivada);
    return QString::fromLatin1(signDigest(key.get(), trTipo, sCadena).toBase64());
}

QByteArray signDigest(EVP_PKEY *key, TTipoDigestionOpenSSL digest, const QByteArray &data)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Belongs to `ctx` and is freed with it.
    EVP_PKEY_CTX *pctx = nullptr;
    size_t len = 0;
    // The first EVP_DigestSign call has no output buffer and just reports the largest signature
    // size; the second one signs. With a 2048-bit key the size is 256 bytes, which become 344
    // Base64 characters.
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, digestOf(digest), nullptr, key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) <= 0 ||
        EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) != 1)
        throw ELlaveLecturaException(QStringLiteral("No fue posible leer la llave privada"));
    QByteArray signature(qsizetype(len), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        throw ELlaveLecturaException(QStringLiteral("No fue posible leer la llave privada"));
    // The second call sets `len` to the bytes really written, which may be fewer than the reported
    // maximum.
    signature.resize(qsizetype(len));
    return signature;
}

bool verifyDigest(X509 *certificate, TTipoDigestionOpenSSL digest, const QByteArray &data, const QByteArray &signature)
{
    EVP_PKEY *pub = certificate ? X509_get0_pubkey(certificate) : nullptr;
    if (!pub)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY_CTX *pctx = nullptr;
    // A wrong signature and an error inside libcrypto both give false. Either may leave entries in
    // the queue, so it is cleared before returning.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), &pctx, digestOf(digest), nullptr, pub) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) > 0 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                     size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                     size_t(data.size())) == 1;
    ERR_clear_error();
    return ok;
}

} // namespace qv::cfdi
