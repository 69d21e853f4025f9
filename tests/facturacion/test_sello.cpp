// The original chain's value cleaning and the in-process seal.
#include "cfdi_fixture.h"

#include "ssl/Sello.h"

using namespace cfditest;
using namespace qv::cfdi;

// Values reach the chain cleaned as the SAT's rules normalise white space; "|" never.
TEST(CadenaOriginal, ValuesAreCleanedForTheChain)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("    "), QString()},
        {QStringLiteral("a|b"), QStringLiteral("ab|")},
        {QStringLiteral("  A\r\n\tB  C "), QStringLiteral("A B C|")},
        {QStringLiteral("Ñandú  café"), QStringLiteral("Ñandú café|")},
        {QStringLiteral("|"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValorParaCadena(c.in), c.out) << qPrintable(c.in);
    EXPECT_EQ(CompactarEspacios(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(CompactarEspacios(QStringLiteral("A \r\n B  ")), QStringLiteral("A B"));
    EXPECT_EQ(CfdiValue(QStringLiteral("Caja | 2  piezas")), QStringLiteral("Caja  2  piezas"));
    CadenaOriginal c;
    c.add(QStringLiteral("4.0")).add(QString()).add(QStringLiteral("S/D"));
    EXPECT_EQ(c.finished(), QStringLiteral("||4.0|S/D||"));
}

class Sello : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
        key = companyKey(dmData->dbQXV2(), dmData->FIDCompany, satKey());
    }
    QByteArray file(const char *name)
    {
        QFile f(work + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    CertificadoEmpresa cert;
    LlaveSello key;
    QTemporaryDir dir;
};

// The seal signs the chain's UTF-8 bytes: the same bytes the signing command gives,
// verified by the certificate, with its support files and no key file left.
TEST_F(Sello, SealIsTheCommandLineSignatureOfTheUtf8Chain)
{
    const QString chain = QStringLiteral("||4.0|Ñandú café|Cañón|");
    const QByteArray seal = SellarCadenaOriginal(chain, key, cert.certificadoDer, work);
    EXPECT_TRUE(sealVerifies(chain.toUtf8(), seal, satCer(), dir.path()));
    EXPECT_FALSE(seal.contains('\n'));

    const QString pem = dir.path() + QStringLiteral("/k.pem"), data = dir.path() + QStringLiteral("/c.txt"),
                  sig = dir.path() + QStringLiteral("/s.bin");
    ASSERT_EQ(runTool(QStringLiteral("openssl"), {"pkcs8", "-inform", "DER", "-in", satKey(), "-passin",
                                                  QStringLiteral("pass:") + QLatin1String(SatPassword), "-out", pem})
                  .exitCode,
              0);
    QFile d(data);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(chain.toUtf8());
    d.close();
    ASSERT_EQ(runTool(QStringLiteral("openssl"), {"dgst", "-sha256", "-out", sig, "-sign", pem, data}).exitCode, 0);
    QFile s(sig);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(seal), s.readAll());

    EXPECT_EQ(file(SignedChainFile), chain.toUtf8());
    EXPECT_EQ(file(ChainCopyFile), chain.toLocal8Bit() + "\r\n");
    EXPECT_EQ(file(SealTextFile), seal);
    EXPECT_EQ(file(BinarySealFile), QByteArray::fromBase64(seal));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("Key.pem")));
    EXPECT_EQ(QFile::permissions(work) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(work + QLatin1String(SealTextFile)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A seal that the certificate does not verify raises, and no stale seal stays behind.
TEST_F(Sello, SealOfAnotherCertificateRaisesAndLeavesNoSeal)
{
    SellarCadenaOriginal(QStringLiteral("||primero||"), key, cert.certificadoDer, work);
    ASSERT_TRUE(QFile::exists(work + QLatin1String(SealTextFile)));
    const MadeCertificate other = makeCertificate(dir.path(), "otra");
    QFile o(other.cer);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_THROW(SellarCadenaOriginal(QStringLiteral("||segundo||"), key, o.readAll(), work), FacturaError);
    EXPECT_FALSE(QFile::exists(work + QLatin1String(SealTextFile)));
    EXPECT_FALSE(QFile::exists(work + QLatin1String(BinarySealFile)));
}

// The key is opened and checked once per session: later seals with the same key file
// and certificate neither ask for the password nor open the file; a rewritten key
// file is opened again, and a key that does not open is never kept.
TEST_F(Sello, KeyOpenedOncePerSession)
{
    const QString copy = dir.path() + QStringLiteral("/sesion.key");
    ASSERT_TRUE(QFile::copy(satKey(), copy));
    int asked = 0;
    QString password = QString::fromLatin1(SatPassword);
    const LlaveSello counted{copy, [&] {
                                 ++asked;
                                 return password;
                             }};
    const QString chain = QStringLiteral("||4.0|uno||");
    const QByteArray first = SellarCadenaOriginal(chain, counted, cert.certificadoDer, work);
    const QByteArray second = SellarCadenaOriginal(chain, counted, cert.certificadoDer, work);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(sealVerifies(chain.toUtf8(), second, satCer(), dir.path()));
    EXPECT_EQ(file(SealTextFile), second);

    // The file rewritten (a new time) with a wrong password set meanwhile: opened again, refused.
    QFile touched(copy);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    password = QStringLiteral("otra");
    EXPECT_THROW(SellarCadenaOriginal(chain, counted, cert.certificadoDer, work), FacturaError);
    EXPECT_THROW(SellarCadenaOriginal(chain, counted, cert.certificadoDer, work), FacturaError);
    EXPECT_EQ(asked, 3);
    password = QString::fromLatin1(SatPassword);
    EXPECT_EQ(SellarCadenaOriginal(chain, counted, cert.certificadoDer, work), first);
    EXPECT_EQ(asked, 4);
}
