/*
 * Loads a certificate once, in the constructor, and answers later questions from the fields filled
 * there. A load failure becomes state, a false FFueLeido and a reason text, instead of an
 * exception. Tipo() can read tcSellos even when nothing was loaded, so FueLeido() has to be asked
 * first. The pairing check does not use the loaded object: it reads the certificate file again
 * through TOpenSSL and compares RSA moduli as text.
 */
#include "ssl/ClaseCertificadoSellos.h"

#include "ssl/ClaseOpenSSL.h"

#include <QFileInfo>

namespace qv::cfdi {

TCertificadoSellos::TCertificadoSellos(const QString &aRutaCertificado)
{
    fCertificadoFacturas.Ruta = aRutaCertificado;
    try {
        fx509Certificado = std::make_unique<TX509Certificate>();
        if (!QFileInfo::exists(aRutaCertificado))
            throw EFECertificadoNoExisteException(aRutaCertificado);
        fx509Certificado->LoadFromFile(aRutaCertificado);
        // The dates and the serial read below can still throw; the catch block then takes this
        // back to false.
        FFueLeido = true;
        fTipoCertificado =
            fx509Certificado->hasFielKeyUsage() ? TFETipoCertificado::tcFIEL : TFETipoCertificado::tcSellos;
        FVigenteDesde = fCertificadoFacturas.VigenciaInicio = fx509Certificado->NotBefore();
        FVigenteHasta = fCertificadoFacturas.VigenciaFin = fx509Certificado->NotAfter();
        fCertificadoFacturas.NumeroSerie = fx509Certificado->SerialNumber();
        const QString subject = fx509Certificado->Subject();
        const QLatin1String mark("UniqueIdentifier=");
        const int at = int(subject.indexOf(mark));
        // Takes the 13 characters after the mark: a 13-character value fits whole, and
        // "AAA010101AAA / X" yields "AAA010101AAA ", trimmed to 12.
        if (at >= 0)
            fCertificadoFacturas.RFCAlQuePertenece = subject.mid(at + mark.size(), 13).trimmed().toUpper();
    } catch (const FacturaError &e) {
        FFueLeido = false;
        fx509Certificado.reset();
        QString pending;
        // An EOpenSSL emptied libcrypto's queue when it was built, so its text must come from the
        // exception. Other failures leave the queue to be read here.
        if (auto *ssl = dynamic_cast<const EOpenSSL *>(&e))
            pending = ssl->OpenSSLErrorMessage;
        else
            pending = pendingOpenSSLError();
        FRazonNoLeido = e.message() + QStringLiteral(" (") + pending + QLatin1Char(')');
    }
}

bool TCertificadoSellos::esParejaDe(const TFELlavePrivada &aLlavePrivada) const
{
    if (!QFileInfo::exists(aLlavePrivada.Ruta))
        throw FacturaError(QStringLiteral("El archivo de llave privada no existe"));
    TOpenSSL ssl;
    const QString keyModulus = ssl.ObtenerModulusDeLlavePrivada(aLlavePrivada.Ruta, aLlavePrivada.Clave);
    const QString certModulus = ssl.ObtenerModulusDeCertificado(fCertificadoFacturas.Ruta);
    // Both calls can return an empty text, and two empty texts would compare equal, so an empty
    // modulus is ruled out first.
    return !keyModulus.isEmpty() && keyModulus == certModulus;
}

QString TCertificadoSellos::ComoBase64() const
{
    if (!fx509Certificado || fx509Certificado->isNull())
        throw FacturaError(QStringLiteral("El certificado interno X509 fue nulo"));
    return QString::fromLatin1(fx509Certificado->der().toBase64());
}

bool TCertificadoSellos::Vigente(const QDateTime &now) const
{
    // Both limits are inclusive, and a certificate that was not read is not in force at any
    // moment.
    return FFueLeido && FVigenteDesde <= now && now <= FVigenteHasta;
}

} // namespace qv::cfdi
