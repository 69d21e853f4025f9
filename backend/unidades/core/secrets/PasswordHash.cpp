/*
 * Turns a password into a self-describing hash text and checks typed passwords against stored
 * ones. Hashing draws a salt, derives the digest and joins scheme, count, salt and digest;
 * checking splits the stored text and derives again with the salt and count found there. A stored
 * text that does not parse as a hash is compared as clear text, and the result tells the caller
 * which form matched.
 */
#include "core/secrets/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qv {

namespace {

constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;
// Bounds both a requested count and one read from a stored text, so a damaged column cannot keep a
// login computing for very long.
constexpr int MaxIterations = 10000000;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(DigestBytes, '\0');
    // An empty array signals failure, as a successful derivation has 32 bytes.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), DigestBytes, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, digest;
};

bool parse(const QString &stored, Parsed *p)
{
    // "$" does not occur in Base64, so a well-formed text splits into exactly four parts. `*p` may
    // be partly filled when parsing fails, so it is used only after true.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    p->iterations = parts[1].toInt(&ok);
    if (!ok || p->iterations < 1 || p->iterations > MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The digest must have exactly 32 bytes, but the salt may have any length above zero, so
    // changing SaltBytes leaves stored texts valid.
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != DigestBytes)
        return false;
    p->salt = *salt;
    p->digest = *digest;
    return true;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    // A count outside the range is replaced by the default, since parse() would refuse a text made
    // with it.
    if (iterations < 1 || iterations > MaxIterations)
        iterations = DefaultPasswordIterations;
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {};
    const QByteArray digest = derive(password.toUtf8(), salt, iterations);
    if (digest.isEmpty())
        return {};
    return Scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest.toBase64());
}

bool verifyPassword(const QString &password, const QString &stored)
{
    Parsed p;
    if (!parse(stored.trimmed(), &p))
        return false;
    const QByteArray digest = derive(password.toUtf8(), p.salt, p.iterations);
    // The sizes are compared first because CRYPTO_memcmp reads that many bytes from both. A failed
    // derivation is empty and so never matches. The comparison takes the same time wherever the
    // bytes differ.
    return digest.size() == p.digest.size() && CRYPTO_memcmp(digest.constData(), p.digest.constData(), digest.size()) == 0;
}

bool isPasswordHash(const QString &stored)
{
    Parsed p;
    return parse(stored.trimmed(), &p);
}

StoredPassword checkStoredPassword(const QString &password, const QString &stored)
{
    if (password.isEmpty() || stored.isEmpty())
        return StoredPassword::NoMatch;
    // A column that parses as a hash is never compared as clear text; otherwise typing the stored
    // hash itself would be accepted.
    if (isPasswordHash(stored))
        return verifyPassword(password, stored) ? StoredPassword::Hash : StoredPassword::NoMatch;
    const QByteArray a = password.toUtf8(), b = stored.toUtf8();
    // Unlike the hash form, the clear text is not trimmed, so blanks around it count.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0
               ? StoredPassword::ClearText
               : StoredPassword::NoMatch;
}

} // namespace qv
