#pragma once
// The update script as an ordered list of statements.
//
// The comparison never writes text directly: it appends statements that keep their
// text, their kind, what they do to which object and where they stand in the
// script. Procedure and trigger bodies (kinds Procedure and Trigger) contain
// semicolons; WriteToEditor puts them between "SET TERM ^ ;" and "SET TERM ; ^"
// and ends each with "^". No statement ever carries a password.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace skem::script {

enum StmtKindCode : int {
    StmtConnect = 0,
    StmtStatement = 1,
    StmtSet = 2,
    StmtCommit = 3,
    StmtComment = 4,
    StmtProcedure = 5,
    StmtTrigger = 6,
    StmtCharSet = 7,
    StmtDescription = 8,
};

enum ActionCode : int {
    ActNone = 0,
    ActCreate = 1,
    ActAlter = 2,
    ActDrop = 3,
    ActEmptyBody = 4,
    ActRestoreBody = 5,
    ActUpdate = 6,
    ActCreateEmpty = 7,
    ActEmptyBeforeDrop = 8,
    ActCommit = 9,
    ActComment = 10,
    ActDescription = 11,
};

// "Connect", "Statement", ... by kind.
QString stmtKindName(int kind);

struct TStatement
{
    QStringList Lines;
    int StmtKind = StmtStatement;
    int FirstLine = 0;
    int LineCount = 0;
    bool Disabled = false;
    int ObjectKind = 0;
    int Action = ActNone;
    QString ObjectName;
    QString DescObject;
    QString DescField;
    QString DescText;
    // For a statement that empties a working procedure of the target: the
    // statement that puts its own header and body back, run when the run ends
    // before the procedure got a real body again.
    QString UndoText;
    // Owned by the statement view and the run.
    void *TreeNode = nullptr;
    QString ErrorText;
    bool InTree = false;

    QString text() const { return Lines.join(QLatin1String("\r\n")); }
};

struct ConnectParts
{
    QString database;
    QString userName = QStringLiteral("SYSDBA");
    QString password; // empty: the caller supplies the target set's password
};

class TSQLExec
{
public:
    TSQLExec() = default;
    TSQLExec(const TSQLExec &) = delete;
    TSQLExec &operator=(const TSQLExec &) = delete;

    std::vector<std::unique_ptr<TStatement>> Items;
    int LineCounter = 0;
    bool HasChanges = false;

    void Clear();
    TStatement *Add(const QString &text, int stmtKind, int action = ActNone, int objectKind = 0,
                    const QString &name = QString());
    TStatement *AddCommit();
    // Section comments come enclosed in "/* " and " */"; "\r\n" is an empty line.
    TStatement *AddComment(const QString &text);
    // The statement that sets the description of an object (of a column or
    // parameter when subName is given); an empty description clears it.
    TStatement *AddDescription(const QString &description, int objectKind, const QString &subName,
                               const QString &objectName);

    // The whole list as script lines, renumbering FirstLine.
    QStringList WriteToEditor();
    // The script text as saved (lines joined with CR LF).
    QString scriptText();

    static ConnectParts ParseConnect(const QString &line);
    static QString Caption(const TStatement &statement);
    // The description statement text; empty for an object kind without descriptions.
    static QString DescriptionText(const QString &description, int objectKind, const QString &subName,
                                   const QString &objectName);

    int count() const { return int(Items.size()); }
    TStatement *at(int i) const { return Items[size_t(i)].get(); }
};

} // namespace skem::script
