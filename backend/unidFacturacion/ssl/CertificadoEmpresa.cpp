/*
 * Checks a company's seal certificate and key before a document is built, then copies the results
 * into a CertificadoEmpresa. The certificate has to be readable, of seal kind and in force before
 * the key password is queried and the key opened. A certificate problem or a mismatched pair is
 * shown in a dialog and returns false, while key problems travel up as FacturaError. `out` is
 * written after the last check has passed, so a refusal leaves it as it was.
 */
#include "ssl/CertificadoEmpresa.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/SealedSecret.h"
#include "ssl/ClaseCertificadoSellos.h"

#include <QFile>

namespace qv::cfdi {

QString companyKeyPassword(const QSqlDatabase &main, int idCompany)
{
    return qv::companyKeyPassword(main, idCompany);
}

LlaveSello companyKey(const QSqlDatabase &main, int idCompany, const QString &rutaKey)
{
    // The lambda holds its own copies of the database handle and the id, so the password is
    // queried each time Clave is called and not when this struct is built.
    return {rutaKey, [main, idCompany] { return companyKeyPassword(main, idCompany); }};
}

namespace {

QString localText(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

void inform(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtInformation, mbOK, 0);
}

} // namespace

bool generate_data_certificado(const QSqlDatabase &main, int idCompany, const QString &rutaCertificado,
                               const QString &rutaKey, CertificadoEmpresa &out, const QDateTime &now)
{
    TCertificadoSellos cert(rutaCertificado);
    if (!cert.FueLeido()) {
        inform(QStringLiteral("No fue posible leer el certificado: ") + cert.RazonNoLeido() + QStringLiteral(" (") +
               rutaCertificado + QLatin1Char(')'));
        return false;
    }
    if (cert.Tipo() != TFETipoCertificado::tcSellos) {
        inform(QStringLiteral("El certificado leido no es de sellos."));
        return false;
    }
    if (!cert.Vigente(now)) {
        inform(QStringLiteral("El certificado no está vigente: es válido del %1 al %2.")
                   .arg(localText(cert.VigenteDesde()), localText(cert.VigenteHasta())));
        return false;
    }
    TFELlavePrivada key{rutaKey, companyKeyPassword(main, idCompany)};
    const bool pair = cert.esParejaDe(key);
    key.Clave.fill(QLatin1Char('\0'));
    if (!pair) {
        inform(QStringLiteral("La llave privada no corresponde al certificado."));
        return false;
    }
    out.fcertificado = cert.paraFacturar();
    // Replaces the key record with the path and an empty password, so the copy that lives on in
    // `out` carries no secret.
    out.fcertificado.LlavePrivada = {rutaKey, {}};
    out.FNoCertificado_F = out.fcertificado.NumeroSerie;
    out.FCertificado_F = cert.ComoBase64();
    // certificado() cannot be null here: the constructor drops the certificate only on the path
    // that leaves FueLeido() false.
    out.certificadoDer = cert.certificado()->der();
    return true;
}

void generate_archivo_pem(const QString &pathTmp, CertificadoEmpresa &out)
{
    // No separator is added, so pathTmp has to end with one: "/tmp/" gives "/tmp/Key.pem", but
    // "/tmp" gives "/tmpKey.pem".
    out.FrutaFilePem = pathTmp + QStringLiteral("Key.pem");
    if (QFile::exists(out.FrutaFilePem))
        QFile::remove(out.FrutaFilePem);
}

} // namespace qv::cfdi
