/*
 * Collects the statements of a script in order and turns them into the lines of the editor. The
 * Add methods all end in Add, which splits the text, records what the statement does and to which
 * object, and notes whether the script changes anything. Line numbers given while adding are
 * provisional: WriteToEditor sets them again, because it also writes the SET TERM and terminator
 * lines. ParseConnect goes the other way and reads the parts of a CONNECT line.
 */
#include "sqlexec.h"

#include "dbobj.h"
#include "skemcommon.h"

namespace skem::script {

using model::CRLF;
using model::QuoteLiteral;
using model::QuoteName;

// The table is indexed by the statement kind, so its order must follow the codes. A kind outside
// it gives an empty name.
QString stmtKindName(int kind)
{
    static const char *const names[] = {"Connect", "Statement", "Set", "Commit", "Comment",
                                        "Procedure", "Trigger", "CharSet", "Description"};
    return kind >= 0 && kind < int(std::size(names)) ? QLatin1String(names[kind]) : QString();
}

void TSQLExec::Clear()
{
    Items.clear();
    LineCounter = 0;
    HasChanges = false;
}

// The list owns the statement. The returned pointer stays good while more are added, as only the
// unique_ptr moves, and ends with Clear.
TStatement *TSQLExec::Add(const QString &text, int stmtKind, int action, int objectKind, const QString &name)
{
    auto s = std::make_unique<TStatement>();
    s->Lines = model::splitLines(text);
    s->StmtKind = stmtKind;
    s->Action = action;
    s->ObjectKind = objectKind;
    s->ObjectName = name;
    s->LineCount = int(s->Lines.size());
    s->FirstLine = LineCounter;
    // Leaves one line free after each statement. Lines count from 0, so after a first statement of
    // 3 lines the next starts at 4.
    LineCounter += s->LineCount + 1;
    // Connect, set, commit and comment statements do not count as changes, so a script made only
    // of these leaves HasChanges false.
    if (stmtKind == StmtStatement || stmtKind == StmtProcedure || stmtKind == StmtTrigger
        || stmtKind == StmtDescription)
        HasChanges = true;
    Items.push_back(std::move(s));
    return Items.back().get();
}

TStatement *TSQLExec::AddCommit()
{
    return Add(QStringLiteral("COMMIT WORK;"), StmtCommit, ActCommit, 0, QStringLiteral("COMMIT WORK"));
}

TStatement *TSQLExec::AddComment(const QString &text)
{
    return Add(text, StmtComment, ActComment, 0, QStringLiteral("/*  */"));
}

// Columns and parameters are named by their owner and subName, as in "T"."A"; for the other kinds
// subName is not used. An object kind without a case gives an empty text.
QString TSQLExec::DescriptionText(const QString &description, int objectKind, const QString &subName,
                                  const QString &objectName)
{
    QString target;
    switch (objectKind) {
    case model::ObjTable: target = QStringLiteral("TABLE ") + QuoteName(objectName); break;
    case model::ObjView: target = QStringLiteral("VIEW ") + QuoteName(objectName); break;
    case model::ObjProcedure: target = QStringLiteral("PROCEDURE ") + QuoteName(objectName); break;
    case model::ObjTrigger: target = QStringLiteral("TRIGGER ") + QuoteName(objectName); break;
    case model::ObjFunction: target = QStringLiteral("EXTERNAL FUNCTION ") + QuoteName(objectName); break;
    case model::ObjException: target = QStringLiteral("EXCEPTION ") + QuoteName(objectName); break;
    case model::ObjIndex: target = QStringLiteral("INDEX ") + QuoteName(objectName); break;
    case model::ObjDomain: target = QStringLiteral("DOMAIN ") + QuoteName(objectName); break;
    case model::ObjGenerator: target = QStringLiteral("SEQUENCE ") + QuoteName(objectName); break;
    case model::ObjRole: target = QStringLiteral("ROLE ") + QuoteName(objectName); break;
    case model::ObjPsqlFunction: target = QStringLiteral("FUNCTION ") + QuoteName(objectName); break;
    case model::ObjCollation: target = QStringLiteral("COLLATION ") + QuoteName(objectName); break;
    case model::ObjDatabase: target = QStringLiteral("DATABASE"); break;
    case model::ObjFunctionParameter:
        target = QStringLiteral("FUNCTION PARAMETER ") + QuoteName(objectName) + QLatin1Char('.')
                 + QuoteName(subName);
        break;
    case model::ObjField:
        target = QStringLiteral("COLUMN ") + QuoteName(objectName) + QLatin1Char('.') + QuoteName(subName);
        break;
    case model::ObjParameter:
        target = QStringLiteral("PROCEDURE PARAMETER ") + QuoteName(objectName) + QLatin1Char('.')
                 + QuoteName(subName);
        break;
    default: return QString();
    }
    // An empty description is written as NULL, which takes the stored comment away.
    return QStringLiteral("COMMENT ON ") + target + QStringLiteral(" IS") + CRLF
           + (description.isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(description)) + QLatin1Char(';');
}

TStatement *TSQLExec::AddDescription(const QString &description, int objectKind, const QString &subName,
                                     const QString &objectName)
{
    TStatement *s = Add(DescriptionText(description, objectKind, subName, objectName) + CRLF, StmtDescription,
                        ActDescription, objectKind, objectName);
    // The parts are kept beside the finished text, so they can be read without parsing the
    // statement.
    s->DescObject = objectName;
    s->DescField = subName;
    s->DescText = description;
    return s;
}

// Bodies contain semicolons, so procedures and triggers are ended by "^" instead. The terminator
// is switched only when the kind of statement changes, so a run of bodies shares one SET TERM.
// FirstLine of each statement and LineCounter are rewritten on every call, and LineCounter must
// grow with each line put out.
QStringList TSQLExec::WriteToEditor()
{
    QStringList out;
    LineCounter = 0;
    bool inBody = false;
    for (auto &s : Items) {
        const bool body = s->StmtKind == StmtProcedure || s->StmtKind == StmtTrigger;
        if (body && !inBody) {
            out << QStringLiteral("SET TERM ^ ;");
            ++LineCounter;
            inBody = true;
        } else if (!body && s->StmtKind != StmtComment && inBody) {
            // This line itself ends in "^", because that is still the terminator in force when it
            // is read.
            out << QStringLiteral("SET TERM ; ^");
            ++LineCounter;
            inBody = false;
        }
        s->FirstLine = LineCounter;
        out << s->Lines;
        LineCounter += s->Lines.size();
        if (body) {
            out << QStringLiteral("^") << QString();
            LineCounter += 2;
        }
    }
    return out;
}

QString TSQLExec::scriptText()
{
    return WriteToEditor().join(CRLF) + CRLF;
}

namespace {

// Reads the quoted literal that starts at the first quote from `from`; a doubled
// quote inside is one quote of the value (as ConnectLine writes it).
bool readLiteral(const QString &text, int from, QString *value, int *next)
{
    // Anything before the first quote is skipped. Without an opening or a closing quote the result
    // is false, and value and next keep what they held.
    const int open = text.indexOf(QLatin1Char('\''), from);
    if (open < 0)
        return false;
    QString result;
    for (int i = open + 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\'')) {
            // Looking one character ahead tells a doubled quote from the closing one: 'it''s'
            // gives it's.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                result += QLatin1Char('\'');
                ++i;
                continue;
            }
            *value = result;
            *next = i + 1;
            return true;
        }
        result += text.at(i);
    }
    return false;
}

} // namespace

// The literals are taken by their order as database, user and password; the words between them are
// not checked. Parts that are absent stay as ConnectParts sets them, so a line with only a
// database is still accepted.
ConnectParts TSQLExec::ParseConnect(const QString &line)
{
    ConnectParts parts;
    const int at = line.indexOf(QLatin1String("CONNECT '"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return parts;
    int next = 0;
    QString value;
    // Offset 8 is the quote at the end of the search text, after seven letters and a blank.
    if (!readLiteral(line, at + 8, &value, &next))
        return parts;
    parts.database = value;
    if (readLiteral(line, next, &value, &next)) {
        parts.userName = value;
        if (readLiteral(line, next, &value, &next))
            parts.password = value;
    }
    return parts;
}

QString TSQLExec::Caption(const TStatement &s)
{
    // Indexed by the action code, so the order must follow those codes. A null entry leaves the
    // object name alone; action 3 on T1 gives "T1: Drop...".
    static const char *const suffixes[] = {nullptr, ": Create...", ": Alter...", ": Drop...", ": Empty body...",
                                           ": Restore body...", ": Update...", ": Create empty...",
                                           ": Empty before drop...", nullptr, nullptr, ": Description..."};
    QString caption = s.ObjectName;
    if (s.Action >= 0 && s.Action < int(std::size(suffixes)) && suffixes[s.Action])
        caption += QLatin1String(suffixes[s.Action]);
    // With neither a name nor a suffix the first line stands in. value(0) gives an empty string
    // when there are no lines.
    if (caption.isEmpty())
        caption = s.Lines.value(0);
    return caption;
}

} // namespace skem::script
