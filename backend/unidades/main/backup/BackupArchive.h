#pragma once
// The backup of the server terminal: the main database file, the terminal's
// file and the program copy zipped into one archive, kept where the user says
// or sent to the branch's cloud backup address.
//
// - The archive holds exactly three deflated entries without folders, in this
//   order: the main database under its file name, "local.ABS", the program copy
//   under the executable's file name.
// - The main file is copied while the engine holds it frozen ("ALTER DATABASE
//   BEGIN BACKUP"), so a terminal attaching meanwhile writes to the delta file
//   and cannot tear the copy; the copy is then fixed up (nbackup -F) so that it
//   opens alone. Where the engine refuses that lock the file is zipped as it is,
//   and the check that no other computer is attached is the only guard.
// - Both connections are closed while the archive is written and opened again
//   afterwards, also when writing failed; a write error is told after that and
//   leaves no audit row.

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class TdmData;
class TdmDatalocal;

namespace qv::mainwin {

struct ZipEntry {
    QString file; // what is read
    QString name; // the entry's name
};
// Writes the entries, deflated, in order, replacing an existing archive; false
// with the reason (the partial archive removed) when a file cannot be read or written.
bool writeZip(const QString &archive, const std::vector<ZipEntry> &entries, QString *error = nullptr);

// "yymmddHHmmss" of a moment, the archive's proposed name.
QString backupStamp(const QDateTime &now);
// binPTV/versionSoft/<executable file name> of the program folder.
QString programCopyPath();

// What the backup asks of the screen.
struct BackupHooks {
    // The destination dialog (only with the cloud module): -1 cancelled, 0 local, 1 cloud.
    std::function<int()> chooseDestination;
    // The wait window: shows the text, or hides with an empty one.
    std::function<void(const QString &)> wait;
    // The upload; unset is qv::cloud::send_httpfile.
    std::function<bool(const QString &keyDigest, const QString &file, const QString &url)> upload;
};

enum class BackupResult {
    NotRun,       // not enabled, a check refused, declined or cancelled
    Done,         // archive written (and sent when asked)
    UploadFailed, // archive written, the upload failed
    WriteFailed,  // the archive could not be written
};

// The "Respaldar" action, also run by the main window's close. `archive` gets
// the archive's path once one is chosen.
BackupResult cmdRespaldar(TdmData &dm, TdmDatalocal &dl, const BackupHooks &hooks, QString *archive = nullptr);

} // namespace qv::mainwin
