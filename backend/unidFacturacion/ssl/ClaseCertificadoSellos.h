#pragma once
// The checks invoicing needs of a seal certificate: read (any encoding), of seal
// kind and not an advanced-signature one (by its key-usage bits), and paired with
// the company's key (equal RSA moduli).
#include "ssl/FacturaTipos.h"
#include "ssl/OpenSSLUtils.h"

#include <memory>

namespace qv::cfdi {

class TCertificadoSellos {
public:
    // Never throws: a failure leaves FueLeido() false with the reason in RazonNoLeido().
    explicit TCertificadoSellos(const QString &aRutaCertificado);

    // Equal moduli of the key (opened with its password) and the certificate. Throws
    // "El archivo de llave privada no existe" when the key file is missing, and every
    // exception of TOpenSSL::AbrirLlavePrivada.
    bool esParejaDe(const TFELlavePrivada &aLlavePrivada) const;
    // The DER bytes in Base64 on one line; throws when no certificate is held.
    QString ComoBase64() const;

    const TFECertificado &paraFacturar() const { return fCertificadoFacturas; }
    TFETipoCertificado Tipo() const { return fTipoCertificado; }
    bool Vigente(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    QDateTime VigenteDesde() const { return FVigenteDesde; }
    QDateTime VigenteHasta() const { return FVigenteHasta; }
    bool FueLeido() const { return FFueLeido; }
    QString RazonNoLeido() const { return FRazonNoLeido; }
    const TX509Certificate *certificado() const { return fx509Certificado.get(); }

private:
    std::unique_ptr<TX509Certificate> fx509Certificado;
    TFETipoCertificado fTipoCertificado = TFETipoCertificado::tcSellos;
    TFECertificado fCertificadoFacturas;
    bool FFueLeido = false;
    QString FRazonNoLeido;
    QDateTime FVigenteDesde;
    QDateTime FVigenteHasta;
};

} // namespace qv::cfdi
