/*
 * Derives names and paths for database aliases and converts the alias list to and from its binary
 * file. Loading reads the whole file into memory and walks it with a bounds-checked cursor,
 * filling in fields that older versions lack. Saving builds the complete image in memory before it
 * touches the disk. Both directions must keep the same field order, and both fetch the user's key
 * from the manager's folder when the first password needs it.
 */
#include "aliasfile.h"

#include "secretkey.h"
#include "skemcommon.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace skem::config {

QString configFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/skemtool");
    QDir().mkpath(folder);
    return folder;
}

DatabasePathParts splitDatabasePath(const QString &dbPath)
{
    // Matches a host without colon, slash, backslash or @, followed by a colon and a path that
    // starts with a slash: "srv:/data/emp.fdb" gives "srv" and "/data/emp.fdb". Other forms go on
    // to SplitDatabaseName.
    static const QRegularExpression hostAndPath(QStringLiteral("^([^:/\\\\@]+):(/.*)$"));
    const QRegularExpressionMatch m = hostAndPath.match(dbPath.trimmed());
    if (m.hasMatch())
        return {m.captured(1), m.captured(2)};
    const model::DatabaseNameParts parts = model::SplitDatabaseName(dbPath);
    return {parts.server, parts.path};
}

QString defaultBackupFile(const QString &dbPath)
{
    const QString file = splitDatabasePath(dbPath).file;
    if (file.isEmpty())
        return QString();
    const int slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last separator. "/data/emp.fdb"
    // becomes "/data/emp.gbk", while "/data.d/emp" has its dot at 5 and its slash at 7 and becomes
    // "/data.d/emp.gbk".
    return (dot > slash ? file.left(dot) : file) + QStringLiteral(".gbk");
}

QString defaultAliasName(const QString &dbPath)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\:]"));
    const QString path = dbPath.trimmed();
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole text. The extension
    // stays: "srv:/data/emp.fdb" gives "emp.fdb".
    return path.mid(path.lastIndexOf(separators) + 1);
}

void sortAliases(AliasList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const TDbInfoRec &a, const TDbInfoRec &b) {
        return a.Alias.compare(b.Alias, Qt::CaseInsensitive) < 0;
    });
}

// Letter case matters here, although sortAliases ignores it. The pointer refers into the list and
// is valid only until the list is changed or destroyed.
const TDbInfoRec *findAlias(const AliasList &list, const QString &alias)
{
    for (const TDbInfoRec &rec : list)
        if (rec.Alias == alias)
            return &rec;
    return nullptr;
}

namespace {

// Cursor over the file's bytes. Each read checks the remaining length first and moves m_pos past
// what it took, so the calls must follow the order of the fields in the file.
class Reader
{
public:
    explicit Reader(QByteArray data) : m_data(std::move(data)) {}
    qint32 integer()
    {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray bytes()
    {
        // The length prefix is signed, so a negative value is refused before it reaches need(),
        // where it would pass the bounds check. Zero is valid and gives an empty string.
        const qint32 length = integer();
        if (length < 0)
            throw std::runtime_error("alias file: negative string length");
        need(length);
        QByteArray out = m_data.mid(m_pos, length);
        m_pos += length;
        return out;
    }

private:
    void need(qsizetype n) const
    {
        if (m_pos + n > m_data.size())
            throw std::runtime_error("alias file: read beyond the end of the file");
    }
    QByteArray m_data;
    qsizetype m_pos = 0;
};

void writeInt(QByteArray &out, qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    out.append(b, 4);
}

// Counterpart of Reader::bytes(): a 4-byte length in bytes, not characters, then the text without
// a terminator. "abc" takes 7 bytes.
void WriteStr(QByteArray &out, const QByteArray &text)
{
    writeInt(out, qint32(text.size()));
    out.append(text);
}

} // namespace

TDbManager::TDbManager(QString folder) : m_folder(std::move(folder)) {}

QString TDbManager::AliasFileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("skemalias.cfg"));
}

void TDbManager::LoadAliases(AliasList &list) const
{
    QFile file(AliasFileName());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the alias file: " + file.errorString().toStdString());
    Reader in(file.readAll());
    const qint32 version = in.integer();
    const qint32 count = in.integer();
    // Older files were written in an 8-bit code page; ours in UTF-8.
    auto text = [version](const QByteArray &b) {
        return version >= 4 ? QString::fromUtf8(b) : QString::fromLatin1(b);
    };
    // Fetched at the first sealed password, because forFolder creates a key file when there is
    // none. A list without sealed passwords leaves the folder untouched.
    std::optional<SecretKey> key;
    for (qint32 i = 0; i < count; ++i) {
        TDbInfoRec rec;
        rec.DbPath = text(in.bytes());
        rec.Alias = text(in.bytes());
        rec.UserName = text(in.bytes());
        const QByteArray password = in.bytes();
        // The file has no backup path before version 2 and no restore path before version 3.
        // Nothing may be read for them then, or the cursor would run into the next entry; the
        // values are derived instead.
        if (version >= 2)
            rec.BackupFile = text(in.bytes());
        else
            rec.BackupFile = defaultBackupFile(rec.DbPath);
        if (version >= 3)
            rec.RestoreFile = text(in.bytes());
        else
            rec.RestoreFile = rec.BackupFile;
        // A password that does not open marks this one record and loading goes on, whereas an
        // exception from forFolder ends the load.
        if (version >= 4 && !password.isEmpty()) {
            if (!key)
                key = SecretKey::forFolder(m_folder);
            if (std::optional<QByteArray> plain = key->open(password))
                rec.Password = QString::fromUtf8(*plain);
            else
                rec.passwordLost = true;
        } else {
            rec.Password = text(password);
        }
        list.push_back(std::move(rec));
    }
}

void TDbManager::SaveAliases(const AliasList &list) const
{
    std::optional<SecretKey> key;
    // The image is complete before the file is opened, so a failure to get the key or to seal a
    // password leaves the existing file alone.
    QByteArray out;
    writeInt(out, WrittenVersion);
    writeInt(out, qint32(list.size()));
    for (const TDbInfoRec &rec : list) {
        WriteStr(out, rec.DbPath.toUtf8());
        WriteStr(out, rec.Alias.toUtf8());
        WriteStr(out, rec.UserName.toUtf8());
        // An empty password is stored as an empty string, not sealed; LoadAliases relies on this
        // to tell "no password" from a sealed one.
        if (rec.Password.isEmpty()) {
            WriteStr(out, QByteArray());
        } else {
            if (!key)
                key = SecretKey::forFolder(m_folder);
            WriteStr(out, key->seal(rec.Password.toUtf8()));
        }
        WriteStr(out, rec.BackupFile.toUtf8());
        WriteStr(out, rec.RestoreFile.toUtf8());
    }
    QDir().mkpath(m_folder);
    QSaveFile file(AliasFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        // The message is copied before cancelWriting, so it describes the failed open or write.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error("cannot write the alias file: " + reason);
    }
    // Other users have no business reading even sealed passwords.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit())
        throw std::runtime_error("cannot write the alias file: " + file.errorString().toStdString());
}

} // namespace skem::config
