#pragma once
// Protection of stored database passwords.
//
// The key is 32 random bytes in a file of the user's configuration folder,
// created readable and writable by its owner only (a key file that others can
// read is narrowed to the owner before it is used). A protected value is
// AES-256-GCM: a fresh 12-byte nonce, the cipher text and the 16-byte tag, so a
// changed byte or another user's key makes open() fail instead of giving a
// wrong password. The key never leaves this class.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace skem::config {

class SecretKey
{
public:
    // Reads the key file, creating it when it does not exist. Throws
    // std::runtime_error when the file cannot be read or made.
    static SecretKey forFolder(const QString &folder);

    static QString keyFileName() { return QStringLiteral("skemtool.key"); }

    QByteArray seal(const QByteArray &plain) const;
    // nullopt when the value was not sealed with this key or was altered.
    std::optional<QByteArray> open(const QByteArray &sealed) const;

private:
    explicit SecretKey(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};

} // namespace skem::config
