// The seal certificate and key: read in every encoding, refused for every reason the
// user must hear about, and the password never left behind.
#include "cfdi_fixture.h"

#include "ssl/ClaseCertificadoSellos.h"
#include "ssl/ClaseOpenSSL.h"
#include "ssl/OpenSSLUtils.h"

using namespace cfditest;
using namespace qv::cfdi;

namespace {

class Certificado : public InvoiceFixture {
protected:
    bool generate()
    {
        return generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, dmData->FRutaFileCertificado,
                                         dmData->FRutaFileKey, data);
    }
    void setPassword(const QString &p)
    {
        main(QStringLiteral("update cat_company set clave_key = ? where id = ?"), {p, dmData->FIDCompany});
    }
    QTemporaryDir dir;
    CertificadoEmpresa data;
};

} // namespace

// The SAT's test pair passes: its number, its DER bytes in Base64 and no password kept.
TEST_F(Certificado, SatTestPairFillsNumberAndBase64)
{
    ASSERT_TRUE(generate()) << qPrintable(messages->last());
    EXPECT_EQ(data.FNoCertificado_F, QLatin1String(SatNumber));
    QFile cer(satCer());
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.FCertificado_F, QString::fromLatin1(cer.readAll().toBase64()));
    EXPECT_EQ(data.fcertificado.RFCAlQuePertenece, QStringLiteral("EKU9003173C9"));
    EXPECT_TRUE(data.fcertificado.LlavePrivada.Clave.isEmpty());
    EXPECT_TRUE(messages->asked.empty());
}

// DER, PEM and PKCS#12 files give the same certificate; the PEM text comes back whole.
TEST_F(Certificado, EveryEncodingReadsTheSameCertificate)
{
    const QString pem = dir.path() + QStringLiteral("/c.pem"), p12 = dir.path() + QStringLiteral("/c.p12");
    ASSERT_EQ(runTool(QStringLiteral("openssl"), {"x509", "-inform", "DER", "-in", satCer(), "-out", pem}).exitCode, 0);
    ASSERT_EQ(runTool(QStringLiteral("openssl"), {"pkcs12", "-export", "-nokeys", "-in", pem, "-out", p12, "-passout", "pass:"})
                  .exitCode,
              0);
    TCertificadoSellos der(satCer());
    ASSERT_TRUE(der.FueLeido()) << qPrintable(der.RazonNoLeido());
    for (const QString &path : {pem, p12}) {
        TCertificadoSellos other(path);
        ASSERT_TRUE(other.FueLeido()) << qPrintable(path + other.RazonNoLeido());
        EXPECT_EQ(other.paraFacturar().NumeroSerie, QLatin1String(SatNumber));
        EXPECT_EQ(other.ComoBase64(), der.ComoBase64());
    }
    TX509Certificate x;
    x.LoadFromFile(satCer());
    QFile p(pem);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.AsBase64(), QString::fromLatin1(p.readAll()));
}

// Certificate problems end in false after the message that names them.
TEST_F(Certificado, CertificateRefusalsAreNamed)
{
    const MadeCertificate expired = makeCertificate(dir.path(), "vencido", {.daysFrom = -400, .daysTo = -30});
    const MadeCertificate future = makeCertificate(dir.path(), "futuro", {.daysFrom = 10, .daysTo = 400});
    const MadeCertificate fiel = makeCertificate(dir.path(), "fiel", {.fielUsage = true});
    const MadeCertificate longSerial = makeCertificate(dir.path(), "serie", {.serial = "300010000004000024341"});
    const QString missing = dir.path() + QStringLiteral("/no.cer");
    struct Case {
        QString cer;
        QString message;
    } cases[] = {
        {missing, QStringLiteral("No fue posible leer el certificado: No existe el archivo del certificado: ") + missing},
        {expired.cer, QStringLiteral("El certificado no está vigente: es válido del ")},
        {future.cer, QStringLiteral("El certificado no está vigente: es válido del ")},
        {fiel.cer, QStringLiteral("El certificado leido no es de sellos.")},
        {longSerial.cer, QStringLiteral("El número de serie del certificado es más largo")},
    };
    for (const Case &c : cases) {
        messages->asked.clear();
        dmData->FRutaFileCertificado = c.cer;
        EXPECT_FALSE(generate()) << qPrintable(c.cer);
        ASSERT_EQ(messages->asked.size(), 1u) << qPrintable(c.cer);
        EXPECT_TRUE(messages->last().contains(c.message)) << qPrintable(messages->last());
    }
    // The refusal of a certificate out of force names both of its dates.
    dmData->FRutaFileCertificado = expired.cer;
    generate();
    TCertificadoSellos e(expired.cer);
    EXPECT_TRUE(messages->last().contains(e.VigenteHasta().toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))));
}

// Key problems reach the caller as exceptions with the user's message.
TEST_F(Certificado, KeyRefusalsRaiseTheirMessages)
{
    const MadeCertificate other = makeCertificate(dir.path(), "otra", {.password = QString::fromLatin1(SatPassword)});
    const QString pemKey = dir.path() + QStringLiteral("/llave.PEM");
    QFile::copy(satKey(), pemKey);
    struct Case {
        QString key;
        QString password;
        QString message;
    } cases[] = {
        {satKey(), QStringLiteral("incorrecta"), QStringLiteral("La clave de la llave privada fue incorrecta")},
        {satKey(), QStringLiteral("   "), QStringLiteral("La clave de la llave privada esta vacia")},
        {pemKey, QString::fromLatin1(SatPassword), QStringLiteral("no el formato base64 .pem")},
        {dir.path() + QStringLiteral("/no.key"), QString::fromLatin1(SatPassword), QStringLiteral("El archivo de llave privada no existe")},
    };
    for (const Case &c : cases) {
        setPassword(c.password);
        dmData->FRutaFileKey = c.key;
        try {
            generate();
            ADD_FAILURE() << "no exception for " << qPrintable(c.message);
        } catch (const FacturaError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QLatin1String(SatPassword)));
        }
    }
    // A key of another certificate opens but is not the pair.
    setPassword(QString::fromLatin1(SatPassword));
    dmData->FRutaFileKey = other.key;
    messages->asked.clear();
    EXPECT_FALSE(generate());
    EXPECT_EQ(messages->last(), QStringLiteral("La llave privada no corresponde al certificado."));
}

// The working PEM copy of an older version is removed; nothing writes one again.
TEST_F(Certificado, LeftoverPemCopyIsRemoved)
{
    QDir().mkpath(work);
    QFile f(work + QStringLiteral("Key.pem"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("-----BEGIN PRIVATE KEY-----");
    f.close();
    generate_archivo_pem(work, data);
    EXPECT_EQ(data.FrutaFilePem, work + QStringLiteral("Key.pem"));
    EXPECT_FALSE(QFile::exists(data.FrutaFilePem));
}
