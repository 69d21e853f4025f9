#pragma once
// Private keys of seal certificates: the encrypted PKCS#8 .key file opened with its
// password in memory (the decrypted key never reaches the disk), RSA moduli to
// prove a key belongs to a certificate, and signatures.
//
// The password is never part of a message or a log line.
#include "ssl/FacturaTipos.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/types.h>

namespace qv::cfdi {

class ENoExisteArchivoException : public FacturaError {
public:
    ENoExisteArchivoException() : FacturaError(QStringLiteral("El archivo de llave privada no existe.")) {}
};
class ELlaveFormatoIncorrectoException : public FacturaError {
public:
    ELlaveFormatoIncorrectoException()
        : FacturaError(QStringLiteral(
              "La llave privada debe de ser el archivo binario (.key, .cer) y no el formato base64 .pem"))
    {
    }
};
class ELlaveLecturaException : public FacturaError {
public:
    using FacturaError::FacturaError;
};
class ELlavePrivadaClaveIncorrectaException : public FacturaError {
public:
    using FacturaError::FacturaError;
};
class ELlavePareceSerFiel : public FacturaError {
public:
    ELlavePareceSerFiel() : FacturaError(QStringLiteral("Al parecer la llave privada pertenece a la FIEL")) {}
};
class ECertificadoFallaLecturaException : public FacturaError {
public:
    ECertificadoFallaLecturaException() : FacturaError(QStringLiteral("No fue posible leer certificado")) {}
};

struct PkeyFree {
    void operator()(EVP_PKEY *k) const;
};
using PrivateKey = std::unique_ptr<EVP_PKEY, PkeyFree>;

class TX509Certificate;

enum class TTipoDigestionOpenSSL { tdMD5 = 0, tdSHA1 = 1, tdSHA256 = 2 };

class TOpenSSL {
public:
    // Opens and decrypts a DER PKCS#8 key. Throws ENoExisteArchivoException,
    // ELlaveFormatoIncorrectoException (a ".pem" path, not read), ELlaveLecturaException,
    // ELlavePrivadaClaveIncorrectaException (empty or wrong password) or ELlavePareceSerFiel.
    PrivateKey AbrirLlavePrivada(const QString &Ruta, const QString &ClaveLlavePrivada);
    // Upper-case hexadecimal RSA modulus; empty when the key has none.
    QString ObtenerModulusDeLlavePrivada(const QString &aRutaLlavePrivada, const QString &aClaveLlavePrivada);
    static QString modulusOf(const EVP_PKEY *key);
    // Throws "No se soporta la lectura de certificados que no son RSA" for another key kind.
    QString ObtenerModulusDeCertificado(const QString &aRutaCertificado);
    // A DER certificate; ECertificadoFallaLecturaException when it cannot be read.
    std::unique_ptr<TX509Certificate> ObtenerCertificado(const QString &sArchivo);
    // Signs the bytes' digest with the key and returns the signature in Base64.
    QString HacerDigestion(const QString &ArchivoLlavePrivada, const QString &ClaveLlavePrivada,
                           const QByteArray &sCadena, TTipoDigestionOpenSSL trTipo);

    QString fArchivoLlavePrivada;
};

// RSA PKCS#1 v1.5 signature of the digest of `data`; throws ELlaveLecturaException.
QByteArray signDigest(EVP_PKEY *key, TTipoDigestionOpenSSL digest, const QByteArray &data);
// True when `signature` is the certificate key's signature of `data`.
bool verifyDigest(X509 *certificate, TTipoDigestionOpenSSL digest, const QByteArray &data, const QByteArray &signature);

} // namespace qv::cfdi
