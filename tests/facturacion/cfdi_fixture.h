/*
 * Validates written invoices by handing them to xmllint, xsltproc and openssl, and prepares the
 * data those checks need. The path runs from a row of the bills table to its XML, then through the
 * schema and arithmetic checks, the original chain and the seal, with the intermediate files left
 * in a work folder the caller names. Schemas, stylesheet and test certificate are looked up under
 * one root folder. The invoice fixture fills the test database on top of a base fixture, so its
 * setup has to run before a test adds lines or builds arguments. Certificates with other dates,
 * identifiers or key usage are generated through the OpenSSL library instead of the tools.
 */
#pragma once
// Fixtures of the invoicing tests: the SAT's files (schemas, chain stylesheet, test
// certificate), certificates made on the spot for the refusals, and a connected
// program folder with the test company, a client and working-copy lines.

#include "cfdi/CfdiXml.h"
#include "cfdi_rules.h"
#include "core/modules/dm_data.h"
#include "ssl/CertificadoEmpresa.h"
#include "test_working_copy_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace cfditest {

// An empty environment variable counts as unset, because qgetenv returns an empty array in both
// cases, and the path compiled in is then used.
inline QString satDir()
{
    const QByteArray env = qgetenv("QV_SAT_DIR");
    return env.isEmpty() ? QStringLiteral(QV_SAT_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}
inline QString satCer() { return satDir() + QStringLiteral("/csd/EKU9003173C9.cer"); }
inline QString satKey() { return satDir() + QStringLiteral("/csd/EKU9003173C9.key"); }
inline const char *SatPassword = "12345678a";
inline const char *SatNumber = "30001000000500003416";

// Result of one tool run. Callers compare exitCode with 0, and -1 stands for a process that did
// not end normally.
struct Tool {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool with the SAT catalogue so the schemas' public addresses resolve offline.
inline Tool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    // Starts from the inherited environment so that PATH and the rest still apply, and adds just
    // the catalogue variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), satDir() + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Blocks for at most 120 seconds. The output is read after the wait, when the tool has written
    // it.
    p.waitForFinished(120000);
    // A crashed tool has no meaningful exit code, so it becomes -1 and cannot be mistaken for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// xmllint against cfdv40 (and the schemas of the stamp, Pagos 2.0 and Carta Porte 3.1), then the
// filling guide's arithmetic (cfdi_rules.h): empty when both hold, the errors otherwise.
inline QString schemaErrors(const QString &xmlPath, const QString &workDir)
{
    const QString base = satDir() + QStringLiteral("/www.sat.gob.mx/sitio_internet/cfd/");
    const QString wrapper = workDir + QStringLiteral("/wrapper.xsd");
    // xmllint takes a single schema file, so a small wrapper imports the four namespaces. It is
    // written the first time a work folder is used and reused afterwards; a change to the import
    // list has no effect in a folder that already holds the old wrapper.
    QFile w(wrapper);
    if (!w.exists()) {
        w.open(QIODevice::WriteOnly);
        w.write(QStringLiteral("<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/cfd/4\" schemaLocation=\"%1\"/>\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/TimbreFiscalDigital\" schemaLocation=\"%2\"/>\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/Pagos20\" schemaLocation=\"%3\"/>\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/CartaPorte31\" schemaLocation=\"%4\"/>\n"
                               "</xs:schema>\n")
                    .arg(base + QStringLiteral("4/cfdv40.xsd"),
                         base + QStringLiteral("TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd"),
                         base + QStringLiteral("Pagos/Pagos20.xsd"), base + QStringLiteral("CartaPorte/CartaPorte31.xsd"))
                    .toUtf8());
        w.close();
    }
    // With --nonet nothing is fetched from the network, so the schemas' public addresses have to
    // resolve through the catalogue set by runTool.
    const Tool t = runTool(QStringLiteral("xmllint"),
                           {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), wrapper, xmlPath});
    // The arithmetic is checked even when the schema fails, so one run reports both kinds of
    // error.
    const QString rules = ruleErrors(xmlPath);
    // The tool's stderr is used only on failure, since xmllint also writes its "validates" line
    // there when the document is good.
    return (t.exitCode == 0 ? QString() : QString::fromUtf8(t.err)) + rules;
}

// The chain of the SAT's stylesheet over a written file.
inline QByteArray satChain(const QString &xmlPath)
{
    const Tool t = runTool(QStringLiteral("xsltproc"),
                           {QStringLiteral("--nonet"),
                            satDir() + QStringLiteral("/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"),
                            xmlPath});
    // A failed transformation is recorded without stopping the test; whatever was printed is still
    // returned, and the seal check then works on that.
    EXPECT_EQ(t.exitCode, 0) << t.err.constData();
    return t.out;
}

// The seal checked by the command-line tool with the certificate's public key.
inline bool sealVerifies(const QByteArray &chain, const QByteArray &sealBase64, const QString &cerPath, const QString &workDir)
{
    // The names are fixed, so a later call overwrites the files of the previous one. Two checks
    // running at once need different work folders.
    const QString pub = workDir + QStringLiteral("/pub.pem"), data = workDir + QStringLiteral("/chain.bin"),
                  sig = workDir + QStringLiteral("/sig.bin");
    // Extracts the public key as PEM from the DER certificate, because dgst -verify takes a key
    // and not a certificate.
    if (runTool(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                            QStringLiteral("-in"), cerPath, QStringLiteral("-noout"),
                                            QStringLiteral("-pubkey"), QStringLiteral("-out"), pub})
            .exitCode != 0)
        return false;
    // Both files are closed before openssl starts, since QFile buffers its writes and the tool
    // could otherwise read them incomplete.
    QFile d(data), s(sig);
    d.open(QIODevice::WriteOnly);
    d.write(chain);
    d.close();
    s.open(QIODevice::WriteOnly);
    // The Sello attribute is Base64 text, while dgst -signature expects the raw signature bytes.
    s.write(QByteArray::fromBase64(sealBase64));
    s.close();
    return runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"),
                                               pub, QStringLiteral("-signature"), sig, data})
               .exitCode == 0;
}

// Every CFDI the bills table names passes the schemas and the filling guide, and
// its seal verifies over the SAT's chain with the company's certificate.
inline void expectStampedCfdisValid(const QSqlDatabase &db, const QString &cerPath, const QString &workDir)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select str_ruta, uid from electronic_bill order by id")));
    // Counts the documents checked, so that an empty table fails at the end instead of passing
    // with nothing verified.
    int checked = 0;
    while (q.next()) {
        // Both columns are trimmed so that padding spaces do not end up inside the path.
        const QString xml = q.value(0).toString().trimmed() + QLatin1Char('/') + q.value(1).toString().trimmed() +
                            QStringLiteral(".xml");
        SCOPED_TRACE(xml.toStdString());
        // A fatal assertion leaves this function at once, so the rows after a missing file are not
        // checked.
        ASSERT_TRUE(QFile::exists(xml));
        EXPECT_EQ(schemaErrors(xml, workDir).toStdString(), "");
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader r(&f);
        // Moves to the root element, the one that carries Sello.
        r.readNextStartElement();
        const QByteArray seal = r.attributes().value(QStringLiteral("Sello")).toLatin1();
        EXPECT_TRUE(sealVerifies(satChain(xml), seal, cerPath, workDir));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A certificate and its encrypted key made here, for the cases the SAT's pair cannot show.
struct MadeCertificate {
    // Both members are paths of files already written, not their contents.
    QString cer;
    QString key;
};

// What a made certificate can vary. The defaults give one valid from yesterday for a year; a
// negative daysTo gives one that has expired.
struct CertificateShape {
    QString subjectUid = QStringLiteral("AAA010101AAA / XAXX010101000");
    // The characters themselves become the bytes of the serial number, so the twenty digits here
    // take twenty bytes, the first of them 0x33 for "3".
    QByteArray serial = "30001000000400002434";
    int daysFrom = -1;  // validity start, days from now
    int daysTo = 365;
    // Adds data encipherment and key agreement to the two signing usages, which is the difference
    // the extension below writes.
    bool fielUsage = false;
    QString password = QStringLiteral("clave123");
};

inline MadeCertificate makeCertificate(const QString &folder, const QString &name, const CertificateShape &shape = {})
{
    // Builds a self-signed certificate in memory, writes it as DER and writes its key as encrypted
    // PKCS#8. The OpenSSL setters used here copy or reference what they are given, so each local
    // object is still freed by this function.
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *x = X509_new();
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions such
    // as key usage.
    X509_set_version(x, 2);
    ASN1_INTEGER *serial = ASN1_INTEGER_new();
    ASN1_STRING_set(serial, shape.serial.constData(), int(shape.serial.size()));
    X509_set_serialNumber(x, serial);
    ASN1_INTEGER_free(serial);
    // The offset is in seconds from now, so -1 day becomes -86400 and lands in the past.
    X509_gmtime_adj(X509_getm_notBefore(x), long(shape.daysFrom) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(x), long(shape.daysTo) * 86400);
    X509_NAME *n = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("PRUEBA SA DE CV"), -1, -1, 0);
    const QByteArray uid = shape.subjectUid.toUtf8();
    X509_NAME_add_entry_by_txt(n, "x500UniqueIdentifier", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(uid.constData()), -1, -1, 0);
    // The issuer is the subject itself, so n has to be complete by this point: entries added to
    // the subject later would be missing from the issuer.
    X509_set_issuer_name(x, n);
    X509_set_pubkey(x, key);
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_key_usage,
                                              shape.fielUsage ? "digitalSignature,nonRepudiation,dataEncipherment,keyAgreement"
                                                             : "digitalSignature,nonRepudiation");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    X509_sign(x, key, EVP_sha256());
    MadeCertificate made{folder + QLatin1Char('/') + name + QStringLiteral(".cer"),
                         folder + QLatin1Char('/') + name + QStringLiteral(".key")};
    BIO *c = BIO_new_file(made.cer.toLocal8Bit().constData(), "wb");
    i2d_X509_bio(c, x);
    BIO_free(c);
    const QByteArray pass = shape.password.toUtf8();
    BIO *k = BIO_new_file(made.key.toLocal8Bit().constData(), "wb");
    i2d_PKCS8PrivateKey_bio(k, key, EVP_aes_256_cbc(), const_cast<char *>(pass.constData()), int(pass.size()), nullptr, nullptr);
    BIO_free(k);
    X509_free(x);
    EVP_PKEY_free(key);
    return made;
}

// A connected program folder whose company is the SAT's test taxpayer, with its
// certificate and key in the terminal settings.
class InvoiceFixture : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        // The base setup has to come first: the statements below use its database and the current
        // company id.
        SaleFixture::SetUp();
        // The stored key password is the one that belongs to the key file assigned below, so the
        // program can open the pair.
        main(QStringLiteral("update cat_company set rfc = 'EKU9003173C9', nombre = 'ESCUELA KEMPER URGATE', cp = '42501', "
                            "id_regimenfiscal = 1, clave_key = ?, serie_factura = 'A', uuid_bill = 'cuenta-7' where id = ?"),
             {QString::fromLatin1(SatPassword), dmData->FIDCompany});
        // Id 50 is the client that invoice() names; the two have to change together.
        main(QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, id_retisr) "
                            "values (50, 'CLIENTE DE PRUEBA', 'XIQB891116QE4', '86400', 3, 0, 0)"));
        dmData->FRutaFileCertificado = satCer();
        dmData->FRutaFileKey = satKey();
        work = dmData->PATH_TMP;
    }
    // A working-copy line with its single tax (single-tax mode columns).
    struct CfdiLine {
        int seq;
        double qty;
        double unit;
        QString desc = QStringLiteral("Producto");
        QString clvIva = QStringLiteral("002");
        QString factor = QStringLiteral("Tasa");
        QString rate = QStringLiteral("0.160000");
        double discount = 0;
        QString objImp = QString();
    };
    void addCfdiLine(const CfdiLine &l)
    {
        // The discount is not subtracted here: 2 units at 10 give 20 in both importe_neto and
        // total, and the discount travels in its own column.
        const double amount = l.qty * l.unit;
        // The sequence number also serves as row id and product id, so it has to be distinct for
        // each line of a sale. A null objImp is stored as SQL NULL, which keeps "not set" apart
        // from a written value.
        local(QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, clv_producto, "
                             "unitario_neto, importe_neto, monto_desc, clv_iva, factor_iva, tasa_cuota_iva, price, tax, "
                             "total, B_OBJIMP_) values (?,?,?,?,?,?, 'PIEZA', 'H87', '01010101', ?,?,?,?,?,?,?,0,?,?)"),
              {l.seq, l.seq, l.seq, QStringLiteral("C%1").arg(l.seq), l.qty, l.desc, l.unit, amount, l.discount, l.clvIva,
               l.factor, l.rate, l.unit, amount, l.objImp.isNull() ? QVariant() : QVariant(l.objImp)});
    }
    // A paid invoice to the fixture's client.
    static qv::cfdi::ArgumentosCfdi invoice(qv::Currency subtotal, qv::Currency discount = {})
    {
        // Only the amounts vary. The client id has to match the row inserted in SetUp.
        qv::cfdi::ArgumentosCfdi a;
        a.nIDCliente = 50;
        a.nNoFolio = QStringLiteral("15");
        a.strFormaPago = QStringLiteral("01");
        a.strClaveUsoCDFI = QStringLiteral("G03");
        a.strMetodopago = QStringLiteral("PUE");
        a.cSubTotalNeto = subtotal;
        a.cDescuento = discount;
        return a;
    }
    QString work;
};

} // namespace cfditest
