// The enciphered terminal connection file and the credential scrambling.

#include "core/secrets/ConnectionFileCipher.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

const QByteArray Salt = QByteArray::fromHex("0011223344556677");
const QByteArray Iv = QByteArray::fromHex("8899aabbccddeeff");

// An independent DES-CBC over the full blocks, through OpenSSL's own CBC mode.
QByteArray opensslCbc(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    EVP_CIPHER *des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size() + 8, '\0');
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, des, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(des);
    return out.left(n + m);
}

QByteArray md5Key(const QByteArray &salt, const QByteArray &phrase)
{
    unsigned char d[16];
    unsigned int len = 0;
    const QByteArray m = salt + phrase;
    EVP_Digest(m.constData(), size_t(m.size()), d, &len, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(d), 8);
}

} // namespace

// Header of salt and vector, key from MD5(salt + phrase), full blocks as DES-CBC computes them.
TEST(ConnectionCipher, KnownAnswerFromFixedSaltVectorAndPhrase)
{
    const QByteArray plain = "SERVIDOR|/srv/bd|QXDATA.FDB|SYSDBA|"; // 36 bytes: 4 full blocks and 4 more
    const QByteArray file = qv::encryptConnectionBytes(plain, "ABC", Salt, Iv);
    ASSERT_EQ(file.size(), 16 + plain.size());
    EXPECT_EQ(file.left(8), Salt);
    EXPECT_EQ(file.mid(8, 8), Iv);
    const QByteArray key = md5Key(Salt, "ABC");
    EXPECT_EQ(file.mid(16, 32), opensslCbc(plain.left(32), key, Iv));
    // The tail is the plain bytes XOR DES(last cipher block): the first bytes of one more CBC block of zeros.
    const QByteArray lastBlock = file.mid(16 + 24, 8);
    const QByteArray pad = opensslCbc(QByteArray(8, '\0'), key, lastBlock);
    QByteArray tail = plain.mid(32);
    for (int i = 0; i < tail.size(); ++i)
        tail[i] = char(tail[i] ^ pad[i]);
    EXPECT_EQ(file.mid(48), tail);
    EXPECT_EQ(qv::decryptConnectionBytes(file, "ABC").value(), plain);
}

// 37 plain bytes make 53 bytes, whose last 5 come from the partial-block rule and decrypt back.
TEST(ConnectionCipher, PartialLastBlockRoundTrips)
{
    for (const int size : {37, 0, 5, 8, 16}) {
        QByteArray plain(size, '\0');
        for (int i = 0; i < size; ++i)
            plain[i] = char('A' + i % 26);
        const QByteArray file = qv::encryptConnectionBytes(plain, "QVX");
        ASSERT_EQ(file.size(), 16 + size) << size;
        EXPECT_EQ(qv::decryptConnectionBytes(file, "QVX").value(), plain) << size;
        if (size == 37) {
            QByteArray changed = plain;
            changed[36] = 'z';
            const QByteArray other = qv::encryptConnectionBytes(changed, "QVX", file.left(8), file.mid(8, 8));
            EXPECT_EQ(other.left(48), file.left(48)) << "only the tail depends on the last byte";
            EXPECT_NE(other.right(5), file.right(5));
        }
    }
    EXPECT_FALSE(qv::decryptConnectionBytes(QByteArray(15, 'x'), "QVX").has_value());
}

// A file is written enciphered (no clear text on disk) and every write differs.
TEST(ConnectionFile, RoundTripOfAConnectionLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cadenadeconex.ini");
    const qv::ConnectionLine line{"CAJA-01", "/srv/binPTV/BD", "QXDATA.FDB", "SYSDBA", "m4ster|key", "/srv/timbrados"};
    EXPECT_FALSE(qv::writeConnectionFile(file, line, "QVX")) << "a field holding the separator cannot be carried";
    const qv::ConnectionLine good{"CAJA-01", "/srv/bin PTV/BD", "QXDATA.FDB", "SYSDBA", "", ""};
    ASSERT_TRUE(qv::writeConnectionFile(file, good, "QVX"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray first = raw.readAll();
    raw.close();
    EXPECT_FALSE(first.contains("QXDATA"));
    EXPECT_EQ(raw.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cadenadeconex.ini"}) << "no clear-text copy";

    const auto read = qv::readConnectionFile(file, "QVX");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->host, "CAJA-01");
    EXPECT_EQ(read->path, "/srv/bin PTV/BD");
    EXPECT_EQ(read->password, "") << "a blank field keeps its place";
    EXPECT_EQ(read->response, "S/D");

    ASSERT_TRUE(qv::writeConnectionFile(file, good, "QVX"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_NE(raw.readAll(), first) << "new salt and vector";
}

// A wrong pass phrase, a truncated or foreign file is refused with a message, not read as garbage.
TEST(ConnectionFile, WrongPhraseIsRefused)
{
    qvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("cadenadeconex.ini");
    ASSERT_TRUE(qv::writeConnectionFile(file, {"SRV", "/bd", "QXDATA.FDB", "SYSDBA", "clave", "S/D"}, "QVX"));
    for (const char *phrase : {"QVY", "ABC", "", "qvx"}) {
        messages.asked.clear();
        EXPECT_FALSE(qv::readConnectionFile(file, QString::fromLatin1(phrase)).has_value()) << phrase;
        EXPECT_TRUE(messages.saw("El archivo de conexión no es válido o fue creado con otra frase de acceso."));
    }
    EXPECT_FALSE(qv::readConnectionFile(dir.filePath("falta.ini"), "QVX").has_value());
    // Five fields only.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qv::encryptConnectionBytes("SRV|/bd|QXDATA.FDB|SYSDBA|clave\r\n", "QVX"));
    f.close();
    EXPECT_FALSE(qv::readConnectionFile(file, "QVX").has_value());
}

// The scrambling steps: decimal codes plus offset with ".", hexadecimal pairs, Base64.
TEST(CredentialScrambling, StepsAndRoundTrip)
{
    EXPECT_EQ(qv::encryp_text("", 5), "");
    EXPECT_EQ(qv::decryp_text("", 5), "");
    // "A" with offset 3: "68." -> "36382E" -> Base64.
    EXPECT_EQ(qv::encryp_text("A", 3), QString::fromLatin1(QByteArray("36382E").toBase64()));
    EXPECT_EQ(qv::texto_a_hex("68."), "36382E");
    EXPECT_EQ(qv::hex_a_texto("36382E"), "68.");
    const QByteArray secret = "correo@dominio.mx|p4ss'\xf1";
    for (const int offset : {0, 17, 300})
        EXPECT_EQ(qv::decryp_text_ansi(qv::encryp_text(secret, offset), offset), secret) << offset;
    EXPECT_EQ(qv::decryp_text(qv::encryp_text("\xf1", 4), 4), QString(QChar(0xf1)));
}

// Malformed scrambled texts raise a conversion error instead of yielding a value.
// The offset arithmetic never overflows, whatever the offset or the stored number.
TEST(CredentialScrambling, ExtremeOffsetsAndNumbersDoNotOverflow)
{
    for (int offset : {INT_MAX, INT_MIN, INT_MAX - 200, INT_MIN + 1}) {
        const QByteArray secret("\x00\x7f\xff clave", 9);
        EXPECT_EQ(qv::decryp_text_ansi(qv::encryp_text(secret, offset), offset), secret) << offset;
    }
    EXPECT_EQ(qv::encryp_text("A", INT_MAX), qv::base64_codificar(qv::texto_a_hex("2147483712.").toLatin1()));
    const auto scrambled = [](const char *numbers) { return qv::base64_codificar(qv::texto_a_hex(numbers).toLatin1()); };
    EXPECT_EQ(qv::decryp_text_ansi(scrambled("-9223372036854775808."), INT_MAX), QByteArray(1, char(1)));
    EXPECT_EQ(qv::decryp_text_ansi(scrambled("9223372036854775807."), INT_MIN), QByteArray(1, char(0xff)));
}

TEST(CredentialScrambling, MalformedTextRaisesAConversionError)
{
    EXPECT_THROW(qv::decryp_text("***", 1), qv::ConversionError);
    EXPECT_THROW(qv::decryp_text(qv::base64_codificar("ZZ"), 1), qv::ConversionError);
    EXPECT_THROW(qv::decryp_text(qv::base64_codificar(qv::texto_a_hex("6x.").toLatin1()), 1), qv::ConversionError);
    // Digits after the last "." are ignored.
    EXPECT_EQ(qv::decryp_text(qv::base64_codificar(qv::texto_a_hex("66.67").toLatin1()), 1), "A");
}
