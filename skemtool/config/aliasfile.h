#pragma once
// Database aliases and the alias file "skemalias.cfg".
//
// Every database is reached through an alias: its path, login, and the backup
// and restore files. The file is a header (version, count; 32-bit little-endian)
// and one entry of length-prefixed strings per alias. Versions 1 to 3 hold the
// password as plain bytes and are read as written; the program writes version 4,
// the layout of version 3 with the password sealed by the user's key
// (secretkey.h), so the file never holds a password in the clear. The file is
// rewritten as a whole through a temporary file and a rename: a failed write
// leaves the previous file as it was.
//
// Files live in the user's configuration folder (configFolder()).

#include <QtCore/QString>

#include <vector>

namespace skem::config {

struct TDbInfoRec
{
    QString DbPath;
    QString Alias;
    QString UserName;
    QString Password; // in memory only
    QString BackupFile;
    QString RestoreFile;
    // Set when a stored password could not be opened with this user's key.
    bool passwordLost = false;
};

using AliasList = std::vector<TDbInfoRec>;

// $XDG_CONFIG_HOME/skemtool (or ~/.config/skemtool); created when missing.
QString configFolder();

struct DatabasePathParts
{
    QString server;
    QString file;
};
// Server and file of an alias path. Besides the forms SplitDatabaseName knows,
// "host:/path" (one colon, a path after it) names a server here.
DatabasePathParts splitDatabasePath(const QString &dbPath);

// The file part of the path with its extension replaced by ".gbk".
QString defaultBackupFile(const QString &dbPath);
// The path's last part: the text after its last slash, backslash or colon.
QString defaultAliasName(const QString &dbPath);

// Sorts by alias name, letter case ignored; equal names keep their order.
void sortAliases(AliasList &list);
// The first alias of that name in list order, or nullptr.
const TDbInfoRec *findAlias(const AliasList &list, const QString &alias);

class TDbManager
{
public:
    static constexpr int WrittenVersion = 4;

    explicit TDbManager(QString folder = configFolder());

    QString AliasFileName() const;
    QString folder() const { return m_folder; }

    // Appends the file's aliases in file order; nothing when there is no file.
    // Throws std::runtime_error when the file cannot be read to its end, the
    // list then holding the aliases read before the fault.
    void LoadAliases(AliasList &list) const;
    // Rewrites the file. Throws std::runtime_error when it cannot be written.
    void SaveAliases(const AliasList &list) const;

private:
    QString m_folder;
};

} // namespace skem::config
