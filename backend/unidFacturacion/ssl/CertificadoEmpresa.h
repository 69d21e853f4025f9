#pragma once
// The company's seal certificate and key as every CFDI builder needs them.
//
// generate_data_certificado runs before each build: it reads the certificate of the
// terminal settings, refuses an advanced-signature certificate, one that is not in
// force (the message names its dates: the SAT rejects a seal made with it) and a
// key that does not open or does not belong to it. The key password comes from
// CAT_COMPANY.clave_key and is read only where the key is opened (here and in the
// seal); it is kept nowhere else.
#include "ssl/FacturaTipos.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv::cfdi {

// Where the seal finds the key: the .key file and how to read its password when it opens it.
struct LlaveSello {
    QString Ruta;
    std::function<QString()> Clave;
};

struct CertificadoEmpresa {
    TFECertificado fcertificado; // LlavePrivada.Clave stays empty
    QString FNoCertificado_F;    // the certificate number
    QString FCertificado_F;      // the DER certificate in Base64 on one line
    QString FrutaFilePem;        // PATH_TMP + "Key.pem": never written, removed when left by an old version
    QByteArray certificadoDer;   // to verify every seal before its document is written
    QByteArray fSelloDigitalCalculado_F; // the seal of the last document
};

// CAT_COMPANY.clave_key of the company; empty when null. Throws qv::DbError.
QString companyKeyPassword(const QSqlDatabase &main, int idCompany);
// The key of the company's settings with its password read from the company row.
LlaveSello companyKey(const QSqlDatabase &main, int idCompany, const QString &rutaKey);

// True with `out` filled, or false after an information message for a certificate
// problem. Key problems (missing file, ".pem" file, empty or wrong password, FIEL key,
// unreadable file) throw FacturaError with their message; `out` then keeps its values.
bool generate_data_certificado(const QSqlDatabase &main, int idCompany, const QString &rutaCertificado,
                               const QString &rutaKey, CertificadoEmpresa &out,
                               const QDateTime &now = QDateTime::currentDateTimeUtc());
// Fixes FrutaFilePem and deletes a file of that name left in the work folder.
void generate_archivo_pem(const QString &pathTmp, CertificadoEmpresa &out);

} // namespace qv::cfdi
