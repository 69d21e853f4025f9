/*
 * Enciphers one connection line into a small binary file and reads it back, and separately
 * scrambles short texts by a numeric offset. Writing joins the fields, derives a DES key from a
 * fresh salt and the pass phrase, chains the blocks and replaces the target file in one step.
 * Reading runs the same path backwards, and the field check at its end decides whether the bytes
 * were a connection line. The scrambling functions form a second chain, from decimal numbers
 * through hexadecimal to Base64, and share nothing with the file cipher.
 */
#include "core/secrets/ConnectionFileCipher.h"

#include "core/seams/SpanishMessageDialog.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace qv {

namespace {

constexpr int Block = 8;

// DES lives in OpenSSL 3's legacy provider; loading it alone would hide the
// default algorithms (MD5, SHA-256) from the same library context.
const EVP_CIPHER *desEcb()
{
    // The fetched cipher is shared by all threads and kept for the life of the process. A failed
    // fetch leaves it null and is not tried again, so each DesBlock made afterwards reports not
    // ok.
    static std::once_flag once;
    static EVP_CIPHER *cipher = nullptr;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    });
    return cipher;
}

// One DES block cipher keyed once; the key is cleansed with the context.
class DesBlock {
public:
    DesBlock(const unsigned char key[Block], bool encrypt)
    {
        const EVP_CIPHER *c = desEcb();
        m_ctx = EVP_CIPHER_CTX_new();
        // Padding is off because run() hands over exactly one block and expects one back. With
        // padding on, decryption would hold back the block and report n == 0, which run() counts
        // as failure.
        m_ok = c && m_ctx && EVP_CipherInit_ex(m_ctx, c, nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_ctx, 0) == 1;
    }
    ~DesBlock() { EVP_CIPHER_CTX_free(m_ctx); }
    DesBlock(const DesBlock &) = delete;
    DesBlock &operator=(const DesBlock &) = delete;
    bool ok() const { return m_ok; }
    bool run(const unsigned char in[Block], unsigned char out[Block])
    {
        int n = 0;
        return m_ok && EVP_CipherUpdate(m_ctx, out, &n, in, Block) == 1 && n == Block;
    }

private:
    EVP_CIPHER_CTX *m_ctx = nullptr;
    bool m_ok = false;
};

// Leaves `key` untouched when it returns false, so a caller must not use the buffer then. The salt
// comes before the phrase in the hashed bytes; swapping them would make existing files unreadable.
bool deriveKey(const QByteArray &salt, const QString &passPhrase, unsigned char key[Block])
{
    QByteArray material = salt + passPhrase.toLatin1();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const bool ok = EVP_Digest(material.constData(), size_t(material.size()), digest, &len, EVP_md5(), nullptr) == 1 &&
                    len == 16;
    // An MD5 digest has 16 bytes, of which the first 8 become the DES key. The joined phrase and
    // the whole digest are wiped on success and failure alike.
    if (ok)
        memcpy(key, digest, Block);
    OPENSSL_cleanse(material.data(), size_t(material.size()));
    OPENSSL_cleanse(digest, sizeof digest);
    return ok;
}

// CBC over the full blocks; the tail is XORed with DES(V) of the last cipher block.
std::optional<QByteArray> cbc(const QByteArray &in, const unsigned char key[Block], const QByteArray &iv, bool encrypt)
{
    DesBlock cipher(key, encrypt);
    // The tail is XORed with an enciphered block in both directions, since XOR undoes itself.
    // Deciphering therefore still needs a context keyed for encryption, beside the one that runs
    // the full blocks.
    DesBlock tailCipher(key, true);
    if (!cipher.ok() || !tailCipher.ok())
        return std::nullopt;
    QByteArray out(in.size(), '\0');
    unsigned char v[Block];
    // Reads 8 bytes from `iv` without checking its length, so callers must ensure it. When the
    // input is shorter than one block, the vector also supplies the tail's pad.
    memcpy(v, iv.constData(), Block);
    const auto *src = reinterpret_cast<const unsigned char *>(in.constData());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    // For 21 bytes this is 21 / 8 * 8 = 16: the loop handles the blocks at 0 and 8, and 5 bytes
    // are left for the tail. The output keeps the input's length of 21.
    const qsizetype full = in.size() / Block * Block;
    unsigned char buf[Block];
    for (qsizetype at = 0; at < full; at += Block) {
        if (encrypt) {
            for (int i = 0; i < Block; ++i)
                buf[i] = src[at + i] ^ v[i];
            if (!cipher.run(buf, dst + at))
                return std::nullopt;
            // The next block is chained to the cipher block just produced, not to the plain one.
            memcpy(v, dst + at, Block);
        } else {
            if (!cipher.run(src + at, buf))
                return std::nullopt;
            for (int i = 0; i < Block; ++i)
                dst[at + i] = buf[i] ^ v[i];
            // When deciphering, the cipher block is the input. Taking `dst` here would chain on
            // plain text and spoil each block after the first.
            memcpy(v, src + at, Block);
        }
    }
    // In both directions `v` now holds the last full cipher block, so the pad comes out the same
    // and the tail round-trips.
    if (full < in.size()) {
        unsigned char pad[Block];
        if (!tailCipher.run(v, pad))
            return std::nullopt;
        for (qsizetype i = full; i < in.size(); ++i)
            dst[i] = src[i] ^ pad[i - full];
        OPENSSL_cleanse(pad, sizeof pad);
    }
    OPENSSL_cleanse(buf, sizeof buf);
    return out;
}

QString decodeLineText(const QByteArray &bytes)
{
    // The choice is made for the whole text. A byte 0xF1 followed by a plain letter is not valid
    // UTF-8, so all of it is read again as Latin-1, where 0xF1 is "ñ". Latin-1 accepts any byte,
    // so undecipherable bytes also get through here and must be refused by parseConnectionLine.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes); // a line written on an 8-bit code page
}

const QString InvalidFileMessage =
    QStringLiteral("El archivo de conexión no es válido o fue creado con otra frase de acceso.");

} // namespace

QByteArray encryptConnectionBytes(const QByteArray &plain, const QString &passPhrase, const QByteArray &salt,
                                  const QByteArray &iv)
{
    // An empty result means failure and cannot be mistaken for success: even an empty `plain`
    // yields the 16 bytes of salt and vector.
    if (salt.size() != Block || iv.size() != Block)
        return {};
    unsigned char key[Block];
    if (!deriveKey(salt, passPhrase, key))
        return {};
    const auto body = cbc(plain, key, iv, true);
    OPENSSL_cleanse(key, sizeof key);
    if (!body)
        return {};
    return salt + iv + *body;
}

QByteArray encryptConnectionBytes(const QByteArray &plain, const QString &passPhrase)
{
    QByteArray salt(Block, '\0'), iv(Block, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), Block) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), Block) != 1)
        return {};
    return encryptConnectionBytes(plain, passPhrase, salt, iv);
}

std::optional<QByteArray> decryptConnectionBytes(const QByteArray &file, const QString &passPhrase)
{
    // Exactly 16 bytes is accepted and deciphers to nothing, which parseConnectionLine then
    // refuses because it finds one field instead of six.
    if (file.size() < 2 * Block)
        return std::nullopt;
    unsigned char key[Block];
    if (!deriveKey(file.left(Block), passPhrase, key))
        return std::nullopt;
    auto plain = cbc(file.mid(2 * Block), key, file.mid(Block, Block), false);
    OPENSSL_cleanse(key, sizeof key);
    return plain;
}

QByteArray formatConnectionLine(const ConnectionLine &l)
{
    // A blank response is stored as "S/D" and therefore reads back as "S/D", not as blank. The
    // other fields are joined as they are.
    const QStringList fields = {l.host, l.path, l.name, l.user, l.password,
                                l.response.trimmed().isEmpty() ? QStringLiteral("S/D") : l.response};
    return fields.join(QLatin1Char('|')).toUtf8();
}

std::optional<ConnectionLine> parseConnectionLine(const QByteArray &plain)
{
    const QString text = decodeLineText(plain);
    QString line;
    // "\r\n" stands first in the pattern so that it counts as one break. If no line has text,
    // `line` stays empty and fails the field count below.
    for (const QString &candidate : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (!candidate.trimmed().isEmpty()) {
            line = candidate;
            break;
        }
    }
    // Bytes deciphered with a wrong phrase usually contain control characters, which are refused
    // here before the fields are counted. A tab inside a field is refused as well.
    for (const QChar c : line)
        if (!c.isPrint())
            return std::nullopt;
    // Empty parts are kept, so "srv||db|u|p|S/D" still has six fields, with a blank path in second
    // place.
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() != 6)
        return std::nullopt;
    return ConnectionLine{f[0], f[1], f[2], f[3], f[4], f[5]};
}

bool writeConnectionFile(const QString &fileName, const ConnectionLine &line, const QString &passPhrase)
{
    // A "|" inside a field would give seven fields on reading, and a line break would cut the line
    // short. Both are refused before anything is written.
    for (const QString &field : {line.host, line.path, line.name, line.user, line.password, line.response})
        if (field.contains(QLatin1Char('|')) || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')))
            return false;
    QByteArray plain = formatConnectionLine(line) + "\r\n";
    const QByteArray cipher = encryptConnectionBytes(plain, passPhrase);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (cipher.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and puts it in place only at commit(). Each early
    // return below drops that file and leaves an existing connection file as it was.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set before the first write, so the content is never on disk with wider permissions.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (out.write(cipher) != cipher.size())
        return false;
    return out.commit();
}

std::optional<ConnectionLine> readConnectionFile(const QString &fileName, const QString &passPhrase)
{
    QFile in(fileName);
    std::optional<ConnectionLine> line;
    if (in.open(QIODevice::ReadOnly)) {
        auto plain = decryptConnectionBytes(in.readAll(), passPhrase);
        if (plain) {
            line = parseConnectionLine(*plain);
            OPENSSL_cleanse(plain->data(), size_t(plain->size()));
        }
    }
    if (!line)
        TSpanishDialog::MessageDlg(InvalidFileMessage, mtError, mbOK);
    return line;
}

QString base64_codificar(const QByteArray &text)
{
    return QString::fromLatin1(text.toBase64());
}

QByteArray base64_decodificar(const QString &text)
{
    // Blanks around the text are tolerated, but with the abort flag a foreign character inside it,
    // even a line break, fails the whole decoding instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ConversionError("texto Base64 no válido");
    return *decoded;
}

QString texto_a_hex(const QByteArray &text)
{
    return QString::fromLatin1(text.toHex().toUpper());
}

QByteArray hex_a_texto(const QString &text)
{
    // QByteArray::fromHex skips characters it does not know, which would shift the remaining pairs
    // without any error. The length and each character are therefore checked first.
    if (text.size() % 2 != 0)
        throw ConversionError("texto hexadecimal incompleto");
    for (const QChar c : text)
        if (!isxdigit(c.unicode()) || c.unicode() > 127)
            throw ConversionError("texto hexadecimal no válido");
    return QByteArray::fromHex(text.toLatin1());
}

QString encryp_text(const QByteArray &text, int offset)
{
    if (text.isEmpty())
        return {};
    QByteArray numbers;
    for (const char ch : text) {
        // With offset 10, "A" (65) becomes "75.", then hexadecimal "37352E", then Base64
        // "MzczNTJF". The cast keeps bytes above 127 positive, and the 64-bit sum keeps a large
        // offset from overflowing.
        numbers += QByteArray::number(qint64(static_cast<unsigned char>(ch)) + offset);
        numbers += '.';
    }
    return base64_codificar(texto_a_hex(numbers).toLatin1());
}

QByteArray decryp_text_ansi(const QString &text, int offset)
{
    const QByteArray numbers = hex_a_texto(QString::fromLatin1(base64_decodificar(text)));
    QByteArray out;
    QByteArray digits;
    for (const char ch : numbers) {
        if (ch != '.') {
            digits += ch;
            continue;
        }
        // A number is taken when its "." arrives, and the encoder ends each number with one. Blank
        // stretches between two dots are skipped.
        if (!digits.trimmed().isEmpty()) {
            bool ok = false;
            const qlonglong n = digits.trimmed().toLongLong(&ok);
            if (!ok)
                throw ConversionError("número no válido en el texto");
            // n - offset in 128 bits: any stored number and any offset, never an overflow.
            const __int128 code = ((__int128(n) - offset) % 256 + 256) % 256;
            // The C++ remainder keeps the sign, hence the added 256: a stored 5 with offset 10
            // gives -5, then 251. A wrong offset is not detected; it just yields other bytes.
            out += char(static_cast<unsigned char>(code));
        }
        digits.clear();
    }
    return out;
}

// Reads the bytes as Latin-1. Text scrambled from UTF-8 has to be taken from decryp_text_ansi and
// decoded by the caller, as revealStoredPassword does.
QString decryp_text(const QString &text, int offset)
{
    return QString::fromLatin1(decryp_text_ansi(text, offset));
}

} // namespace qv
