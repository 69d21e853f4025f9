#pragma once
// Process-wide values and text routines shared by every layer of skemtool.
//
// skemtool runs on one thread: the SQL dialect in use, the object-kind mask, the
// log hook and the terminate flag are plain process-wide values. Every name that a
// generated statement writes goes through QuoteName (double quotes in dialect 3,
// embedded double quotes doubled); every text written inside a SQL literal goes
// through QuoteLiteral (single quotes doubled). Model objects hold texts with
// single, not doubled, quotes.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace skem::model {

inline const QString CRLF = QStringLiteral("\r\n");

// The SQL dialect that extraction and statement generation use at the moment (1, 2 or 3).
extern int CurrentDialect;

// Object-kind mask bits (`CompareMask`), as set by the compare check boxes.
enum MaskBit : std::uint16_t {
    MaskDomains = 0x0001,
    MaskFunctions = 0x0002,
    MaskGenerators = 0x0004,
    MaskExceptions = 0x0008,
    MaskTables = 0x0010,
    MaskViews = 0x0020,
    MaskProcedures = 0x0040,
    MaskTriggers = 0x0080,
    MaskIndexes = 0x0100,
    MaskRoles = 0x0200,
    MaskGrants = 0x0400,
    MaskPrimaryKeys = 0x0800,
    MaskForeignKeys = 0x1000,
    MaskUniques = 0x2000,
    MaskChecks = 0x4000,
    MaskDescriptions = 0x8000,
    MaskAll = 0xFFFF,
};
extern std::uint16_t CompareMask;

// Log hook: one message per call. Does nothing until the window installs a routine.
extern std::function<void(const QString &)> LogProc;
void log(const QString &message);

// Set by "Terminate"; long loops test it.
extern bool FTerminated;

// The configured default administrator password that a metadata set starts with
// (an installation setting; no value is built in).
extern QString DefaultAdminPassword;

// Sets CurrentDialect for a scope and restores it afterwards.
class DialectScope
{
public:
    explicit DialectScope(int dialect) : m_saved(CurrentDialect) { CurrentDialect = dialect; }
    ~DialectScope() { CurrentDialect = m_saved; }
    DialectScope(const DialectScope &) = delete;
    DialectScope &operator=(const DialectScope &) = delete;

private:
    int m_saved;
};

// The name in double quotes (embedded double quotes doubled) in dialect 3, else unchanged.
QString QuoteName(const QString &name);

// The text as a SQL string literal: enclosed in single quotes, embedded ones doubled.
QString QuoteLiteral(const QString &text);

// A name that is a plain upper-case identifier is written bare, any other through QuoteName.
QString BareOrQuotedName(const QString &name);

// A stored source (a default, a computed or check expression) as it can be
// followed by more text: when its last line ends in a "--" comment, a line break
// ends it, so the comment cannot swallow a ",", ")" or ";" written after it.
QString EndSource(const QString &source);

// Removes every blank before a line break and every empty line.
QString CompactBody(const QString &text);

struct DatabaseNameParts
{
    QString server;
    QString path;
    int protocol = 3; // 0 TCP, 1 SPX, 2 named pipes, 3 local
};
DatabaseNameParts SplitDatabaseName(const QString &connection);

// Splits a text into lines the way a string list takes a text: at CR LF, CR or LF,
// a final line break starting no further line.
QStringList splitLines(const QString &text);

} // namespace skem::model
