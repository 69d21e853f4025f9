/*
 * Holds the process-wide settings and the text routines on which statement generation rests:
 * quoting names and literals, tidying bodies, splitting lines and taking connection strings apart.
 * What QuoteName returns depends on CurrentDialect at the moment of the call, so a text must be
 * built while the dialect it is meant for is set.
 */
#include "skemcommon.h"

#include <QRegularExpression>

namespace skem::model {

int CurrentDialect = 3;
std::uint16_t CompareMask = MaskAll;
std::function<void(const QString &)> LogProc;
bool FTerminated = false;
QString DefaultAdminPassword;

void log(const QString &message)
{
    // Calling an empty std::function would throw, so a message without a hook is dropped.
    if (LogProc)
        LogProc(message);
}

QString QuoteName(const QString &name)
{
    if (CurrentDialect != 3)
        return name;
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString QuoteLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString BareOrQuotedName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch() ? name : QuoteName(name);
}

QString CompactBody(const QString &text)
{
    QString result = text;
    // One replace pass takes only the blank next to the break, so the loop runs until none is
    // left. It must come first: a line of blanks becomes an empty line here, which the second loop
    // then removes.
    while (result.contains(QLatin1String(" \r\n")))
        result.replace(QLatin1String(" \r\n"), CRLF);
    while (result.contains(QLatin1String("\r\n\r\n")))
        result.replace(QLatin1String("\r\n\r\n"), CRLF);
    return result;
}

DatabaseNameParts SplitDatabaseName(const QString &connection)
{
    DatabaseNameParts parts;
    const QString text = connection.trimmed();
    // Two colons mean a server before a path with a drive letter: "srv:C:\db.fdb" gives "srv" and
    // "C:\db.fdb".
    if (text.count(QLatin1Char(':')) == 2) {
        const int colon = text.indexOf(QLatin1Char(':'));
        parts.protocol = 0;
        parts.server = text.left(colon);
        parts.path = text.mid(colon + 1);
    } else if (text.startsWith(QLatin1String("\\\\"))) {
        const int slash = text.indexOf(QLatin1Char('\\'), 2);
        parts.protocol = 2;
        parts.server = slash < 0 ? text.mid(2) : text.mid(2, slash - 2);
        parts.path = slash < 0 ? QString() : text.mid(slash);
    } else if (text.contains(QLatin1Char('@'))) {
        const int at = text.indexOf(QLatin1Char('@'));
        parts.protocol = 1;
        parts.server = text.left(at);
        parts.path = text.mid(at + 1);
    } else {
        parts.protocol = 3;
        parts.path = text;
    }
    return parts;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            // CR LF counts as one break, so its LF must not add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QString EndSource(const QString &source)
{
    // Without a line break lastIndexOf gives -1, so the whole text is the last line. A "--" inside
    // a literal also adds a break, which is only white space after the source.
    const qsizetype lineStart = source.lastIndexOf(QLatin1Char('\n')) + 1;
    if (!QStringView(source).mid(lineStart).contains(QLatin1String("--")))
        return source;
    return source + CRLF;
}

} // namespace skem::model
