/*
 * Keeps a per-folder key file and uses its key to encrypt and authenticate short byte strings with
 * OpenSSL. forFolder reads the key or creates it, and the resulting object seals and opens values
 * without going back to the file. Problems with the key file or with sealing throw, while a value
 * that cannot be opened gives nullopt, so callers can treat the two differently.
 */
#include "secretkey.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace skem::config {

namespace {

// These sizes fix both the key file and the layout of sealed values. Changing one makes existing
// key files or stored passwords unreadable.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// An empty result means the file could not be opened, for whatever reason; forFolder then tries to
// create it. A file that opens but yields fewer than 32 bytes throws, so a damaged key is not
// silently replaced.
QByteArray readKey(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat st {};
    // The mask 077 picks the group and other permission bits: 0644 leaves 044, so the mode is set
    // to 0600.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    QByteArray key(KeySize, '\0');
    const ssize_t n = ::read(fd, key.data(), KeySize);
    ::close(fd);
    if (n != KeySize)
        throw std::runtime_error("the password key file is damaged: " + path.toStdString());
    return key;
}

} // namespace

SecretKey SecretKey::forFolder(const QString &folder)
{
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(keyFileName()));
    QByteArray key = readKey(path);
    if (!key.isEmpty())
        return SecretKey(key);
    key.resize(KeySize);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        throw std::runtime_error("no random bytes for the password key");
    // O_EXCL: when another instance made the key meanwhile, use that one.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        QByteArray other = readKey(path);
        // The exclusive create also fails for reasons other than an existing file, such as a
        // folder without write permission. No readable key then exists, and the call throws.
        if (other.isEmpty())
            throw std::runtime_error("cannot create the password key file " + path.toStdString());
        return SecretKey(other);
    }
    // fsync puts the key on disk before the caller can store anything sealed with it.
    const bool written = ::write(fd, key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write the password key file " + path.toStdString());
    return SecretKey(key);
}

QByteArray SecretKey::seal(const QByteArray &plain) const
{
    // Layout is nonce, cipher text, tag. GCM keeps the length of the plain text, so 6 bytes give
    // 34: nonce at 0 to 11, cipher text at 12 to 17, tag at 18 to 33.
    QByteArray out(NonceSize + plain.size() + TagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    if (RAND_bytes(nonce, NonceSize) != 1)
        throw std::runtime_error("no random bytes for a password nonce");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    auto *cipher = nonce + NonceSize;
    // The chain stops at the first failing call, and its order matters: the tag exists only after
    // EncryptFinal. Twelve bytes is GCM's default nonce length, so no call sets it.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                   reinterpret_cast<const unsigned char *>(m_key.constData()), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        throw std::runtime_error("password protection failed");
    return out;
}

std::optional<QByteArray> SecretKey::open(const QByteArray &sealed) const
{
    // 28 bytes is the smallest sealed value, that of an empty plain text. The check also keeps
    // cipherSize from going negative.
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const int cipherSize = int(sealed.size()) - NonceSize - TagSize;
    QByteArray plain(cipherSize, '\0');
    QByteArray tag = sealed.right(TagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // DecryptUpdate produces bytes before they are verified. DecryptFinal compares the tag, which
    // must be set before it, and plain is returned only when that succeeds.
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(m_key.constData()), nonce) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, nonce + NonceSize,
                             cipherSize) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &len) != 1)
        return std::nullopt;
    return plain;
}

} // namespace skem::config
