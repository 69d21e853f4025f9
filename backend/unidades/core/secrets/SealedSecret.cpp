/*
 * Seals short secrets with AES-256-GCM under a key file of this installation and stores them as
 * compact text that fits character columns. Sealing obtains the key, enciphers and packs the bytes
 * into symbols; opening reverses this and gives nothing when the text is damaged or another key
 * was used. The first character marks a sealed text, so older unsealed values can be told apart
 * and still read. The key is created when first needed, and it travels to other terminals together
 * with the connection pass phrase in a small carried file.
 */
#include "core/secrets/SealedSecret.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace qv {

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Columns limit characters, not bytes, so 13 bits per character save room: a 5-byte secret seals
// to 33 bytes, which takes 22 characters here against 44 in Base64.
constexpr int SymbolBits = 13;
constexpr char16_t FirstSymbol = 0x4E00;  // 8192 symbols, all in the unified ideographs
constexpr char16_t Mark = 0xE000;         // a private-use character: never typed, never a password's first
constexpr int PassPhraseLetters = 24;
const QString CarriedHeader = QStringLiteral("qvdesk-instalacion 1");

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray readKeyFile(const QByteArray &path)
{
    // An empty array means the file could not be opened, which installationKey() takes as a cue to
    // create one. A file that opens but is too short throws instead, because a new key would leave
    // everything sealed under the old one unreadable.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat st {};
    // The mask 077 covers the rights of group and others: mode 0644 leaves 044, so the file is
    // narrowed to 0600.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    QByteArray key(KeySize, '\0');
    const ssize_t n = ::read(fd, key.data(), KeySize);
    ::close(fd);
    if (n != KeySize)
        throw SecretError("the installation key file is damaged");
    return key;
}

// Replaces a key that is already there, unlike installationKey(), which creates the file only when
// none exists.
bool writeKeyFile(const QString &fileName, const QByteArray &key)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return out.write(key) == key.size() && out.commit();
}

QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    // The layout is nonce, cipher text, tag. GCM keeps the length of the plain text, so 5 bytes
    // give 12 + 5 + 16 = 33. The pointers below lead into this buffer, which must not be resized
    // while they are in use.
    QByteArray out(NonceSize + plain.size() + TagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Drawn anew for each sealing, since GCM loses its protection when a nonce repeats under the
    // same key. The same secret therefore gives a different text each time.
    if (RAND_bytes(nonce, NonceSize) != 1)
        throw SecretError("no random bytes for a nonce");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    auto *cipher = nonce + NonceSize;
    // The steps depend on their order: the tag exists only after the final call, and it is written
    // directly behind the cipher text.
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        throw SecretError("sealing failed");
    return out;
}

std::optional<QByteArray> unseal(const QByteArray &key, const QByteArray &sealed)
{
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const int cipherSize = int(sealed.size()) - NonceSize - TagSize;
    QByteArray plain(cipherSize, '\0');
    QByteArray tag = sealed.right(TagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // The tag has to be set before the final call, which is where it is checked. The update step
    // has already written unverified plain text by then, so a failure wipes the buffer.
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, nonce + NonceSize,
                             cipherSize) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &len) != 1) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

// The mark tells how many bits of the last symbol are filling.
QString toSymbols(const QByteArray &bytes)
{
    QString out;
    quint32 acc = 0;
    int bits = 0;
    // At most 12 bits wait when a byte arrives, so 20 bits at most are in use and the 32-bit
    // accumulator suffices; older bits shift out at the top and are masked off.
    for (const char c : bytes) {
        acc = (acc << 8) | quint8(c);
        bits += 8;
        while (bits >= SymbolBits) {
            bits -= SymbolBits;
            out += QChar(char16_t(FirstSymbol + ((acc >> bits) & ((1u << SymbolBits) - 1))));
        }
    }
    int filling = 0;
    if (bits > 0) {
        // For 33 bytes, 264 bits fill 20 symbols and leave 4 bits. The 21st symbol is completed
        // with 13 - 4 = 9 zero bits, and the mark becomes 0xE000 + 9.
        filling = SymbolBits - bits;
        out += QChar(char16_t(FirstSymbol + ((acc << filling) & ((1u << SymbolBits) - 1))));
    }
    return QChar(char16_t(Mark + filling)) + out;
}

std::optional<QByteArray> fromSymbols(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const int filling = text[0].unicode() - Mark;
    if (filling < 0 || filling >= SymbolBits)
        return std::nullopt;
    // 22 characters with a filling of 9 give 21 * 13 - 9 = 264 bits, or 33 bytes. With one symbol
    // lost it would be 251 bits, not whole bytes, and the text is refused.
    const qsizetype totalBits = (text.size() - 1) * SymbolBits - filling;
    if (totalBits < 0 || totalBits % 8 != 0)
        return std::nullopt;
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const int v = text[i].unicode() - FirstSymbol;
        if (v < 0 || v >= (1 << SymbolBits))
            return std::nullopt;
        acc = (acc << SymbolBits) | quint32(v);
        bits += SymbolBits;
        // The size limit matters at the last symbol: a filling of 8 to 12 bits would otherwise
        // come out as an extra byte.
        while (bits >= 8 && out.size() < totalBits / 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
        // Drops the bits already turned into bytes, so that they do not build up under the next
        // shift.
        acc &= (1u << bits) - 1;
    }
    return out;
}

QString randomPassPhrase()
{
    QString phrase;
    unsigned char bytes[PassPhraseLetters];
    // Bytes from 234 (9 x 26) up are drawn again, so every letter is equally likely.
    while (phrase.size() < PassPhraseLetters) {
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw SecretError("no random bytes for a pass phrase");
        // Byte 233 gives 233 % 26 = 25, "Z", the end of the ninth full round. When bytes were
        // dropped, the outer loop draws another batch, and surplus letters are ignored.
        for (const unsigned char b : bytes)
            if (b < 234 && phrase.size() < PassPhraseLetters)
                phrase += QChar(char16_t(u'A' + b % 26));
    }
    OPENSSL_cleanse(bytes, sizeof bytes);
    return phrase;
}

} // namespace

QString installationKeyFileName()
{
    return TdmData::programFolder() + QStringLiteral("binPTV/BD/instalacion.key");
}

// Returns the existing key or creates it on first use, so even opening or exporting a secret can
// create the file. Throws SecretError when no key can be had, which callers have to expect.
QByteArray installationKey()
{
    const QString fileName = installationKeyFileName();
    const QByteArray path = QFile::encodeName(fileName);
    QByteArray key = readKeyFile(path);
    if (!key.isEmpty())
        return key;
    key.resize(KeySize);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        throw SecretError("no random bytes for the installation key");
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // O_EXCL: when another process of this till made the key meanwhile, that one holds.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // The file exists by now or cannot be created. A key written by another process is read and
    // used; a file that still cannot be opened raises an error and is not overwritten.
    if (fd < 0) {
        QByteArray other = readKeyFile(path);
        if (other.isEmpty())
            throw SecretError("the installation key file cannot be made");
        return other;
    }
    // fsync makes sure the key has reached the disk before anything is sealed with it, since a
    // secret sealed under a lost key cannot be recovered.
    const bool written = ::write(fd, key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        throw SecretError("the installation key file cannot be written");
    return key;
}

QString sealSecret(const QString &clear, int maxCharacters)
{
    if (clear.isEmpty())
        return QString();
    QByteArray plain = clear.toUtf8();
    const QString text = toSymbols(seal(installationKey(), plain));
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    // The limit counts the whole text including the mark, and zero or less means no limit.
    // Throwing is better than letting a column cut the text, because a shortened one can no longer
    // be opened.
    if (maxCharacters > 0 && text.size() > maxCharacters)
        throw SecretError("the secret is too long for its column");
    return text;
}

// Looks at the first character only, 0xE000 to 0xE00C for fillings of 0 to 12. True does not mean
// that the text can be opened.
bool isSealedSecret(const QString &stored)
{
    return !stored.isEmpty() && stored[0].unicode() >= Mark && stored[0].unicode() < Mark + SymbolBits;
}

std::optional<QString> openSealedSecret(const QString &stored)
{
    if (!isSealedSecret(stored))
        return std::nullopt;
    const auto bytes = fromSymbols(stored);
    if (!bytes)
        return std::nullopt;
    // nullopt stands for a damaged text or a different key, while a key file that cannot be used
    // throws SecretError. Callers handle both.
    auto plain = unseal(installationKey(), *bytes);
    if (!plain)
        return std::nullopt;
    const QString clear = QString::fromUtf8(*plain);
    OPENSSL_cleanse(plain->data(), size_t(plain->size()));
    return clear;
}

QString companyKeyPassword(const QSqlDatabase &main, int idCompany)
{
    const QString stored = dbText(scalar(main, QStringLiteral("select clave_key from cat_company where id = ?"), {idCompany}));
    // A value without the mark is returned as stored. A sealed one that cannot be opened gives an
    // empty text, so the caller never receives the sealed symbols as a password.
    if (!isSealedSecret(stored))
        return stored;
    try {
        return openSealedSecret(stored).value_or(QString());
    } catch (const SecretError &) {
        return QString();
    }
}

bool writeBillAccessFile(const QString &fileName, const QString &user, const QString &token, const QString &url)
{
    QByteArray text;
    try {
        // The three values are sealed as one text without a length limit. A sealing error returns
        // before the file is opened, so an existing file stays untouched.
        text = sealSecret(user + QLatin1Char('|') + token + QLatin1Char('|') + url).toUtf8();
    } catch (const SecretError &) {
        return false;
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return out.write(text) == text.size() && out.commit();
}

std::optional<QString> readBillAccessText(const QByteArray &stored)
{
    const QString text = QString::fromUtf8(stored).trimmed();
    // The mark alone chooses the format. A marked text that fails to open is not tried as the old
    // scrambling.
    if (isSealedSecret(text)) {
        try {
            return openSealedSecret(text);
        } catch (const SecretError &) {
            return std::nullopt;
        }
    }
    try { // the old scrambling of 8-bit text
        return QString::fromLatin1(
            decryp_text_ansi(QString::fromLatin1(stored), InstallationSettings::load().billAccessOffset));
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

bool writeCarriedInstallation(const QString &folder)
{
    QByteArray text;
    try {
        // Three lines in a fixed order: header, key in Base64, pass phrase.
        // readCarriedInstallation takes them by position, so both functions must change together.
        text = (CarriedHeader + QLatin1Char('\n') + QString::fromLatin1(installationKey().toBase64()) +
                QLatin1Char('\n') + InstallationSettings::load().connectionPassPhrase + QLatin1Char('\n'))
                   .toUtf8();
    } catch (const SecretError &) {
        return false;
    }
    QSaveFile out(QDir(folder).filePath(QLatin1String(CarriedKeyFileName)));
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ok = out.write(text) == text.size() && out.commit();
    }
    // Reached whether or not the file was written, so the key and phrase are wiped from this
    // buffer in both cases.
    OPENSSL_cleanse(text.data(), size_t(text.size()));
    return ok;
}

std::optional<CarriedInstallation> readCarriedInstallation(const QString &connectionFile)
{
    QFile in(QFileInfo(connectionFile).absoluteDir().filePath(QLatin1String(CarriedKeyFileName)));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.read(4096);
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    // The closing line break yields a fourth, empty part, hence "at least three". Trimming each
    // line also accepts files with "\r\n" breaks.
    if (lines.size() < 3 || lines[0].trimmed() != CarriedHeader)
        return std::nullopt;
    const auto key =
        QByteArray::fromBase64Encoding(lines[1].trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString phrase = lines[2].trimmed();
    if (!key || key.decoded.size() != KeySize || phrase.isEmpty())
        return std::nullopt;
    return CarriedInstallation{key.decoded, phrase};
}

QString connectionPassPhraseFor(const QString &connectionFile)
{
    // The phrase carried beside the connection file takes precedence, so that file can be read
    // before this terminal has adopted anything.
    if (const auto carried = readCarriedInstallation(connectionFile))
        return carried->passPhrase;
    return InstallationSettings::load().connectionPassPhrase;
}

bool adoptCarriedInstallation(const QString &connectionFile)
{
    const auto carried = readCarriedInstallation(connectionFile);
    // Finding no usable carried installation counts as success, as there is nothing to adopt.
    return !carried || adoptCarriedInstallation(*carried);
}

bool adoptCarriedInstallation(const CarriedInstallation &carried)
{
    // The key goes first, and secrets sealed here under a former key no longer open afterwards. If
    // saving the phrase then fails, the new key is already in place; calling again with the same
    // data completes the work.
    if (!writeKeyFile(installationKeyFileName(), carried.key))
        return false;
    InstallationSettings s = InstallationSettings::load();
    if (s.connectionPassPhrase == carried.passPhrase)
        return true;
    s.connectionPassPhrase = carried.passPhrase;
    return s.save();
}

bool ensureInstallationPassPhrase()
{
    InstallationSettings s = InstallationSettings::load();
    // A phrase equal to the built-in default counts as not yet chosen and is replaced by a random
    // one. Later calls find a different phrase and change nothing. Connection files enciphered
    // with the default need that old phrase to be read.
    if (s.connectionPassPhrase != InstallationSettings().connectionPassPhrase)
        return true;
    try {
        s.connectionPassPhrase = randomPassPhrase();
    } catch (const SecretError &) {
        return false;
    }
    return s.save();
}

} // namespace qv
