#pragma once
// Record types of electronic invoicing: the seal certificate and its key as the
// settings name them, and the kind of certificate read.
//
// `Clave` is the key's password, read from CAT_COMPANY.clave_key only where the key
// is opened: it is never logged, shown or written anywhere.
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace qv::cfdi {

// Every failure of the certificate and key routines: the message is the user's.
class FacturaError : public std::runtime_error {
public:
    explicit FacturaError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct TFELlavePrivada {
    QString Ruta;  // the DER PKCS#8 .key file
    QString Clave; // its password
};

struct TFECertificado {
    QString Ruta; // the .cer file
    TFELlavePrivada LlavePrivada;
    QDateTime VigenciaInicio;
    QDateTime VigenciaFin;
    QString NumeroSerie;       // the certificate number, 20 digits for the SAT
    QString RFCAlQuePertenece; // upper case
};

enum class TFETipoCertificado { tcSellos = 0, tcFIEL = 1 };

class EFECertificadoNoExisteException : public FacturaError {
public:
    explicit EFECertificadoNoExisteException(const QString &path)
        : FacturaError(QStringLiteral("No existe el archivo del certificado: ") + path)
    {
    }
};

} // namespace qv::cfdi
