/*
 * Cleans the values that go into the original chain and seals the finished chain with RSA and
 * SHA-256. Sealing prepares the work folder, writes the chain, signs its UTF-8 bytes and writes
 * the signature in binary and in Base64. The opened key is kept in one static SessionKey, so the
 * password is asked for again only when the key file or the certificate changes. That key and the
 * fixed file names are shared between calls without a lock, so two seals must not overlap.
 */
#include "ssl/Sello.h"

#include "ssl/ClaseOpenSSL.h"
#include "ssl/OpenSSLUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace qv::cfdi {

// A run of blanks is remembered and written as one space when the next character arrives. A
// leading run therefore becomes one space and a trailing run vanishes: "a \r\n b " gives "a b".
// Text made of blanks alone gives " ".
QString CompactarEspacios(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool blank = false;
    for (const QChar c : s) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            blank = true;
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out.isEmpty() && blank ? QStringLiteral(" ") : out;
}

// The pipe is removed because it separates values in the chain. Tabs become spaces first, since
// CompactarEspacios does not treat them as blanks: " A|B\t\tC " ends as "AB C".
QString LimpiarValor(const QString &s)
{
    QString v = s;
    v.remove(QLatin1Char('|'));
    for (QChar &c : v) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    // Only blanks and control characters are trimmed, as the SAT's rules do: a
    // non-breaking space stays in the value.
    qsizetype b = 0, e = v.size();
    while (b < e && v.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && v.at(e - 1).unicode() <= 0x20)
        --e;
    return CompactarEspacios(v.mid(b, e - b));
}

QString ValorParaCadena(const QString &s)
{
    const QString v = LimpiarValor(s);
    // An empty value adds nothing, not even its separator, while "A" gives "A|".
    return v.isEmpty() ? QString() : v + QLatin1Char('|');
}

// Removes the pipe alone; blanks and line breaks stay, unlike in LimpiarValor.
QString CfdiValue(const QString &s)
{
    QString v = s;
    v.remove(QLatin1Char('|'));
    return v;
}

bool ownerOnlyFolder(const QString &folder)
{
    // mkpath also succeeds on an existing folder, whose permissions are then narrowed as well.
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    // Removing first makes NewOnly create a new file, so no old permissions carry over. If the
    // removal fails, the open fails too.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Set while the file is still empty, before any content is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The flush is part of the result because a full disk may show up only when the buffer is
    // written out.
    return f.write(bytes) == bytes.size() && f.flush();
}

namespace {

// The key this session seals with: opened, decrypted and checked against its
// certificate once, then kept in memory only. Another file (path, size or time),
// or another certificate, opens and checks it again.
struct SessionKey {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QByteArray certificateDer;
    PrivateKey key;
};

SessionKey &sessionKey()
{
    // OpenSSL starts first, so its clean-up at exit runs after the key is freed.
    static SessionKey k = (OPENSSL_init_crypto(0, nullptr), SessionKey{});
    return k;
}

EVP_PKEY *openedKey(const LlaveSello &key, const QByteArray &certificateDer)
{
    SessionKey &s = sessionKey();
    const QFileInfo file(key.Ruta);
    if (s.key && s.path == key.Ruta && s.certificateDer == certificateDer && file.exists() &&
        s.modified == file.lastModified() && s.size == file.size())
        return s.key.get();
    // The old key is dropped before the new one is tried, and the fields are stored after the
    // match. A failure in between leaves no key, so the next call starts over.
    s.key.reset();
    TOpenSSL ssl;
    QString password = key.Clave ? key.Clave() : QString();
    // The lambda lets the password be overwritten both when the key opens and when opening throws.
    PrivateKey pkey = [&] {
        try {
            PrivateKey k = ssl.AbrirLlavePrivada(key.Ruta, password);
            password.fill(QLatin1Char('\0'));
            return k;
        } catch (...) {
            password.fill(QLatin1Char('\0'));
            throw;
        }
    }();
    TX509Certificate cert;
    cert.LoadFromBytes(certificateDer, TEncoding::DER);
    const EVP_PKEY *pub = cert.handle() ? X509_get0_pubkey(cert.handle()) : nullptr;
    // EVP_PKEY_eq returns 1 for equal public parts and zero or a negative number otherwise, hence
    // the comparison with 1.
    if (!pub || EVP_PKEY_eq(pkey.get(), pub) != 1)
        throw FacturaError(QStringLiteral("El sello digital no corresponde al certificado."));
    s.path = key.Ruta;
    s.modified = file.lastModified();
    s.size = file.size();
    s.certificateDer = certificateDer;
    s.key = std::move(pkey);
    return s.key.get();
}

} // namespace

QByteArray SellarCadenaOriginal(const QString &chain, const LlaveSello &key, const QByteArray &certificateDer,
                                const QString &workFolder)
{
    QString folder = workFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!ownerOnlyFolder(folder))
        throw FacturaError(QStringLiteral("No se pudo preparar la carpeta de trabajo: ") + folder);
    // Cleared before signing, so a failure later on cannot leave the seal of a previous document
    // beside the new chain.
    for (const char *name : {SignedChainFile, BinarySealFile, SealTextFile})
        QFile::remove(folder + QLatin1String(name));
    auto write = [&](const char *name, const QByteArray &bytes) {
        if (!writeOwnerOnly(folder + QLatin1String(name), bytes))
            throw FacturaError(QStringLiteral("No se pudo escribir el archivo: ") + folder + QLatin1String(name));
    };
    // This copy uses the local encoding and ends in a line break; the signature covers the UTF-8
    // bytes below, which have neither.
    write(ChainCopyFile, chain.toLocal8Bit() + "\r\n");
    const QByteArray utf8 = chain.toUtf8();
    write(SignedChainFile, utf8);

    // The same `utf8` bytes are written and signed. If the key cannot be opened, the chain files
    // remain but no seal file exists.
    const QByteArray signature = signDigest(openedKey(key, certificateDer), TTipoDigestionOpenSSL::tdSHA256, utf8);
    write(BinarySealFile, signature);
    const QByteArray seal = signature.toBase64();
    write(SealTextFile, seal);
    return seal;
}

QByteArray CmdExec(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    // A null input sends nothing, while an empty but non-null one still sends a line break.
    if (!input.isNull())
        p.write(input + "\n");
    // Ends the program's input. One that reads until end of file would otherwise keep waiting, and
    // the wait below has no time limit.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.readAll();
}

bool OpenCmdLine(const QString &program, const QStringList &arguments)
{
    // Returns once the program has been launched; true says nothing about how it ends.
    return QProcess::startDetached(program, arguments);
}

} // namespace qv::cfdi
