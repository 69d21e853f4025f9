// The "Update Script" page: the statement view, the script editor, and the
// statement commands.
#include "skem_dialogs.h"
#include "skem_frm.h"
#include "skem_worker.h"
#include "scriptrun.h"
#include "dbobj.h"
#include "sqlexec.h"
#include "sqlhighlighter.h"

#include <QtCore/QFile>
#include <QtGui/QTextBlock>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace skem::ui {

using script::TStatement;

namespace {

// Shows the update script twice, as rows in TreeView and as text in UpdMemo, and keeps both in
// step with the session's statement list. A statement row stores a pointer to its statement; the
// statement points back through TreeNode and knows its place in the editor through FirstLine.
// showScript fills the editor and rebuilds the rows as a flat sequence or as groups by object
// kind, and selecting a row runs TreeViewChange, which updates the editor mark, the actions and
// the error box. Editing and moving change the statement, the editor lines and the FirstLine of
// the other statements they displace. Commands that change a statement do nothing while work is
// running.
constexpr int StatementRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int ImageEnabled = 16;
constexpr int ImageDisabled = 17;
constexpr int ImageError = 23;

// Commits and comments get no row in either view and are jumped over by moves, but they stay in
// the statement list and keep their own FirstLine.
bool isBookkeeping(const TStatement *s)
{
    return s->StmtKind == script::StmtCommit || s->StmtKind == script::StmtComment;
}

void applyLook(QTreeWidgetItem *item, const TStatement *s)
{
    // An error text takes precedence over Disabled for the image, while Disabled takes precedence
    // for the text colour: a disabled statement with an error gets image 23 in grey.
    const int image = !s->ErrorText.isEmpty() ? ImageError : s->Disabled ? ImageDisabled : ImageEnabled;
    item->setData(0, ImageRole, image);
    item->setForeground(0, s->Disabled ? QBrush(Qt::gray) : image == ImageError ? QBrush(Qt::red) : QBrush());
}

} // namespace

void TSKEMForm::buildScriptPage(QWidget *page)
{
    // The window owns the actions, so the tool bar and the context menu can share them and one
    // setEnabled() call changes both places.
    auto action = [this](const QString &caption, const char *name, auto slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    CmdStatSeqTree = action(QStringLiteral("Statements Sequence / Statements Tree"), "CmdStatSeqTree",
                            &TSKEMForm::CmdStatSeqTreeExecute);
    CmdItemEnable = action(QStringLiteral("Enable Statement"), "CmdItemEnable", &TSKEMForm::CmdItemEnableExecute);
    CmdItemDisable = action(QStringLiteral("Disable Statement"), "CmdItemDisable", &TSKEMForm::CmdItemDisableExecute);
    CmdItemEdt = action(QStringLiteral("Edit Statement..."), "CmdItemEdt", &TSKEMForm::CmdItemEdtExecute);
    CmdItemMoveUp = action(QStringLiteral("Move Up"), "CmdItemMoveUp", &TSKEMForm::CmdItemMoveUpExecute);
    CmdItemMoveDn = action(QStringLiteral("Move Down"), "CmdItemMoveDn", &TSKEMForm::CmdItemMoveDnExecute);
    CmdUpdScriptSave = action(QStringLiteral("Save Update Script"), "CmdUpdScriptSave",
                              &TSKEMForm::CmdUpdScriptSaveExecute);
    // These depend on a selected statement or a file name, and TreeViewChange or the file name box
    // enables them later. The move actions stay enabled because moveStatement makes its own
    // checks.
    for (QAction *a : {CmdItemEnable, CmdItemDisable, CmdItemEdt, CmdUpdScriptSave})
        a->setEnabled(false);

    lblLine = new QLabel(QStringLiteral("Line: 0"));
    lblLine->setObjectName(QStringLiteral("lblLine"));
    EditFileNameUpd = new QLineEdit;
    EditFileNameUpd->setObjectName(QStringLiteral("EditFileNameUpd"));
    auto *bar = new QToolBar;
    bar->addWidget(lblLine);
    bar->addActions({CmdStatSeqTree, CmdItemEnable, CmdItemDisable, CmdItemEdt, CmdItemMoveUp, CmdItemMoveDn,
                     CmdUpdScriptSave});
    bar->addWidget(new QLabel(QStringLiteral("  Save To:")));
    bar->addWidget(EditFileNameUpd);

    TreeView = new QTreeWidget;
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->installEventFilter(this);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    UpdMemo = new QPlainTextEdit;
    UpdMemo->setObjectName(QStringLiteral("UpdMemo"));
    UpdMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    UpdMemo->setFont(QFont(QStringLiteral("Monospace")));
    new SqlHighlighter(UpdMemo->document());
    ErrorMemo = new QPlainTextEdit;
    ErrorMemo->setObjectName(QStringLiteral("ErrorMemo"));
    ErrorMemo->setReadOnly(true);
    ErrorMemo->setMaximumHeight(90);
    ErrorMemo->hide();
    lblCaret = new QLabel;
    lblCaret->setObjectName(QStringLiteral("lblCaret"));
    auto *editorBox = new QWidget;
    auto *editorLayout = new QVBoxLayout(editorBox);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(UpdMemo, 1);
    editorLayout->addWidget(ErrorMemo);
    editorLayout->addWidget(lblCaret);
    auto *split = new QSplitter;
    split->addWidget(TreeView);
    split->addWidget(editorBox);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(TreeView, &QTreeWidget::currentItemChanged, this, &TSKEMForm::TreeViewChange);
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, &TSKEMForm::CmdItemEdtExecute);
    connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        // The menu offers just the one of the two actions that would change the current statement;
        // a group row has no statement and gets neither.
        if (const TStatement *s = statementOf(TreeView->currentItem()))
            menu.addAction(s->Disabled ? CmdItemEnable : CmdItemDisable);
        menu.addActions({CmdItemEdt, CmdItemMoveUp, CmdItemMoveDn});
        // For a scroll area such as a tree, Qt reports the menu position in viewport coordinates,
        // so the viewport does the mapping, not the tree.
        menu.exec(TreeView->viewport()->mapToGlobal(at));
    });
    // Typing makes the script worth saving, but only if there is a name to save to. Code that
    // fills the editor under a QSignalBlocker skips this step and must set the action itself if it
    // needs to.
    connect(UpdMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!EditFileNameUpd->text().isEmpty())
            CmdUpdScriptSave->setEnabled(true);
    });
    connect(UpdMemo, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = UpdMemo->textCursor();
        // Block and column count from 0 in Qt and are shown from 1, each padded to five
        // characters.
        lblCaret->setText(QStringLiteral("%1:%2").arg(c.blockNumber() + 1, 5).arg(c.positionInBlock() + 1, 5));
    });
    connect(EditFileNameUpd, &QLineEdit::textChanged, this,
            [this](const QString &name) { CmdUpdScriptSave->setEnabled(!name.isEmpty()); });
}

TStatement *TSKEMForm::statementOf(QTreeWidgetItem *item) const
{
    // Group rows never had StatementRole set, so their data converts to 0 and the result is null,
    // the same as for no item. Callers use null to mean "no statement here".
    return item ? reinterpret_cast<TStatement *>(item->data(0, StatementRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *TSKEMForm::addStatementNode(QTreeWidgetItem *parent, TStatement *s, const QString &text)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
    item->setText(0, exec::withoutConnectPassword(text));
    // The row holds a bare address and owns nothing, so rows must be rebuilt whenever the
    // statements they point to are replaced.
    item->setData(0, StatementRole, QVariant::fromValue(quintptr(s)));
    applyLook(item, s);
    s->TreeNode = item;
    return item;
}

void TSKEMForm::showScript(const QStringList &lines, const QStringList &notes)
{
    {
        // With signals blocked, loading a script does not count as an edit and does not enable
        // Save.
        const QSignalBlocker block(UpdMemo);
        QStringList text = lines;
        // Notes go below the script, so they do not shift the lines that FirstLine refers to.
        if (!notes.isEmpty())
            text << notes;
        UpdMemo->setPlainText(text.join(QLatin1Char('\n')));
    }
    ErrorMemo->hide();
    // Forgets the old mark; rebuilding the rows below selects the first one and sets a new mark if
    // it has a statement.
    FMarkedLine = 0;
    if (FUpdateTreeMode == 1)
        ShowStatementTree();
    else
        ShowStatementSequence();
}

void TSKEMForm::ShowStatementSequence()
{
    // clear() and setCurrentItem() would otherwise run TreeViewChange in the middle of the
    // rebuild. It is called once by hand at the end instead.
    const QSignalBlocker block(TreeView);
    TreeView->clear();
    for (auto &s : session().statements.Items) {
        // clear() has deleted the old rows, so the old pointer dangles. Bookkeeping statements
        // keep the null, which setStatementImage relies on.
        s->TreeNode = nullptr;
        s->InTree = false;
        if (isBookkeeping(s.get()))
            continue;
        addStatementNode(nullptr, s.get(), s->Lines.value(0));
    }
    if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    TreeViewChange();
}

void TSKEMForm::ShowStatementTree()
{
    const QSignalBlocker block(TreeView);
    TreeView->clear();
    auto &items = session().statements.Items;
    // Both fields are reset for the whole list before any group is filled: InTree later tells
    // "Other..." what has already been placed, and TreeNode would point to deleted rows.
    for (auto &s : items) {
        s->InTree = false;
        s->TreeNode = nullptr;
    }
    using namespace model;
    // No kind appears in two groups, so a statement gets at most one row here. That matters
    // because TreeNode can hold only one.
    const struct { const char *caption; int image; std::vector<int> kinds; } groups[] = {
        {"Domains", 0, {ObjDomain}},          {"Functions", 6, {ObjFunction, ObjPsqlFunction}},
        {"Tables", 1, {ObjTable, ObjField}},  {"Views", 2, {ObjView}},
        {"Generators", 3, {ObjGenerator}},    {"Exceptions", 7, {ObjException}},
        {"Procedures", 4, {ObjProcedure}},    {"Triggers", 5, {ObjTrigger}},
        {"Indices", 8, {ObjIndex}},           {"Primary Keys", 18, {ObjPrimaryKey}},
        {"Unique constraints", 20, {ObjUnique}}, {"Foreign Keys", 19, {ObjForeignKey}},
        {"Check constraints", 21, {ObjCheck}}, {"Roles", 9, {ObjRole}},
        {"Grants", 15, {ObjGrant}},
    };
    for (const auto &g : groups) {
        auto *group = new QTreeWidgetItem(TreeView, {QLatin1String(g.caption)});
        group->setData(0, ImageRole, g.image);
        for (auto &s : items) {
            if (std::find(g.kinds.begin(), g.kinds.end(), s->ObjectKind) == g.kinds.end() || isBookkeeping(s.get()))
                continue;
            addStatementNode(group, s.get(), script::TSQLExec::Caption(*s));
            s->InTree = true;
        }
        // Deleting an item also takes it out of the tree, so only groups with statements remain.
        if (group->childCount() == 0)
            delete group;
    }
    auto *other = new QTreeWidgetItem(TreeView, {QStringLiteral("Other...")});
    for (auto &s : items) {
        // Collects what no group took, leaving out connect statements as well as commits and
        // comments. A connect statement can therefore have a row in the sequence view and none
        // under this node.
        if (s->InTree || s->Action == script::ActCommit || s->Action == script::ActComment
            || s->StmtKind == script::StmtConnect || isBookkeeping(s.get()))
            continue;
        addStatementNode(other, s.get(), script::TSQLExec::Caption(*s));
        s->InTree = true;
    }
    if (other->childCount() == 0)
        delete other;
    // The top rows of this view are group headings, so the selection starts on a row without a
    // statement and the statement actions start disabled.
    if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    TreeViewChange();
}

void TSKEMForm::CmdStatSeqTreeExecute()
{
    if (isBusy())
        return;
    CmdStatSeqTree->setEnabled(false);
    // The statement is remembered, not its row, because the rebuild deletes all rows. If the new
    // view has no row for it, TreeNode is null and the first row stays selected.
    const TStatement *remembered = statementOf(TreeView->currentItem());
    if (FUpdateTreeMode == 0) {
        FUpdateTreeMode = 1;
        ShowStatementTree();
    } else {
        FUpdateTreeMode = 0;
        ShowStatementSequence();
    }
    if (remembered && remembered->TreeNode)
        TreeView->setCurrentItem(static_cast<QTreeWidgetItem *>(remembered->TreeNode));
    CmdStatSeqTree->setEnabled(true);
}

// Takes a line number counted from 1; 0 or a line past the end just clears the mark, since the new
// list replaces the old selections.
void TSKEMForm::markEditorLine(int line)
{
    FMarkedLine = line;
    QList<QTextEdit::ExtraSelection> marks;
    const QTextBlock block = UpdMemo->document()->findBlockByNumber(line - 1);
    if (line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(palette().button());
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        // The cursor selects no text; FullWidthSelection is what stretches the background over the
        // whole line.
        mark.cursor = QTextCursor(block);
        marks << mark;
        UpdMemo->setTextCursor(QTextCursor(block));
        // QPlainTextEdit scrolls in lines, not pixels, and wrapping is off, so this value brings
        // the marked line to the top where the range allows it.
        UpdMemo->verticalScrollBar()->setValue(line - 1);
    }
    UpdMemo->setExtraSelections(marks);
}

void TSKEMForm::TreeViewChange()
{
    TStatement *s = statementOf(TreeView->currentItem());
    CmdItemEdt->setEnabled(s != nullptr);
    if (!s) {
        CmdItemEnable->setEnabled(false);
        CmdItemDisable->setEnabled(false);
        ErrorMemo->hide();
        return;
    }
    // FirstLine counts from 0, the label and markEditorLine from 1: a FirstLine of 4 shows "Line:
    // 5" and marks block 4.
    lblLine->setText(QStringLiteral("Line: ") + QString::number(s->FirstLine + 1));
    markEditorLine(s->FirstLine + 1);
    CmdItemEnable->setEnabled(s->Disabled);
    CmdItemDisable->setEnabled(!s->Disabled);
    ErrorMemo->setPlainText(s->ErrorText);
    ErrorMemo->setVisible(!s->ErrorText.isEmpty());
    // Repaints the row from the statement's present state, which is why the enable, disable and
    // toggle commands only set the flag and then call this method.
    applyLook(TreeView->currentItem(), s);
}

void TSKEMForm::CmdItemEnableExecute()
{
    if (TStatement *s = statementOf(TreeView->currentItem()); s && !isBusy()) {
        s->Disabled = false;
        TreeViewChange();
    }
}

void TSKEMForm::CmdItemDisableExecute()
{
    if (TStatement *s = statementOf(TreeView->currentItem()); s && !isBusy()) {
        s->Disabled = true;
        TreeViewChange();
    }
}

void TSKEMForm::toggleSelectedStatement()
{
    if (TStatement *s = statementOf(TreeView->currentItem()); s && !isBusy()) {
        s->Disabled = !s->Disabled;
        TreeViewChange();
    }
}

// Replaces `count` editor lines from `first`, counted from 0; a count of 0 inserts before that
// line. It changes only the text, so callers must correct FirstLine themselves.
void TSKEMForm::replaceEditorLines(int first, int count, const QStringList &lines)
{
    QTextDocument *doc = UpdMemo->document();
    QTextCursor c(doc);
    const QTextBlock start = doc->findBlockByNumber(first);
    if (!start.isValid()) {
        c.movePosition(QTextCursor::End);
        c.insertText(QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        return;
    }
    c.setPosition(start.position());
    if (count > 0) {
        const QTextBlock last = doc->findBlockByNumber(first + count - 1);
        // A block's length includes its line separator. Taking off 1 leaves that separator in
        // place, so the following line is not joined to the new text.
        c.setPosition(last.isValid() ? last.position() + last.length() - 1 : doc->characterCount() - 1,
                      QTextCursor::KeepAnchor);
        c.insertText(exec::withoutConnectPasswords(lines).join(QLatin1Char('\n')));
    } else {
        c.insertText(exec::withoutConnectPasswords(lines).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

void TSKEMForm::CmdItemEdtExecute()
{
    TStatement *s = statementOf(TreeView->currentItem());
    if (!s || isBusy())
        return;
    TEditSQLDlg dialog(this);
    dialog.setLines(s->Lines);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // The old count must be taken before Lines is replaced: it says how many editor lines to
    // remove and how far later statements move.
    const int oldCount = int(s->Lines.size());
    s->Lines = dialog.lines();
    s->LineCount = int(s->Lines.size());
    replaceEditorLines(s->FirstLine, oldCount, s->Lines);
    const int shift = int(s->Lines.size()) - oldCount;
    if (shift != 0)
        for (auto &other : session().statements.Items)
            if (other->FirstLine > s->FirstLine)
                other->FirstLine += shift;
    // Sequence rows show the statement's first line, which may just have changed; rows in the
    // grouped view show a Caption instead.
    if (auto *item = TreeView->currentItem(); item && FUpdateTreeMode == 0)
        item->setText(0, exec::withoutConnectPassword(s->Lines.value(0)));
    if (!EditFileNameUpd->text().isEmpty())
        CmdUpdScriptSave->setEnabled(true);
    TreeViewChange();
}

bool TSKEMForm::statementMovable(const TStatement *s) const
{
    return s && !isBookkeeping(s);
}

// Swaps the selected statement with the nearest movable one in the given direction, -1 for up and
// +1 for down. It works only in the sequence view, where row order is script order.
void TSKEMForm::moveStatement(int direction)
{
    if (FUpdateTreeMode != 0 || isBusy())
        return;
    TStatement *moved = statementOf(TreeView->currentItem());
    if (!moved)
        return;
    auto &items = session().statements.Items;
    int at = -1;
    for (int i = 0; i < int(items.size()); ++i)
        if (items[size_t(i)].get() == moved)
            at = i;
    if (at < 0)
        return;
    int other = -1;
    // Steps over commits and comments, which keep their index. With A, commit, B, moving B up
    // gives B, commit, A.
    for (int i = at + direction; i >= 0 && i < int(items.size()); i += direction)
        if (statementMovable(items[size_t(i)].get())) {
            other = i;
            break;
        }
    if (other < 0)
        return;
    TStatement *neighbour = items[size_t(other)].get();
    std::swap(items[size_t(at)], items[size_t(other)]);

    // X stands before Y in the editor; each takes the other's place.
    TStatement *x = direction < 0 ? neighbour : moved;
    TStatement *y = direction < 0 ? moved : neighbour;
    const int fx = x->FirstLine;
    const int fy = y->FirstLine;
    const int nx = int(x->Lines.size());
    const int ny = int(y->Lines.size());
    {
        const QSignalBlocker block(UpdMemo);
        // The lower statement is replaced first, so the lines at fx have not moved when their turn
        // comes. The other order would leave fy wrong whenever the two lengths differ.
        replaceEditorLines(fy, ny, x->Lines);
        replaceEditorLines(fx, nx, y->Lines);
    }
    // Statements in between, skipped commits and comments included, move by the difference in
    // length. Those after Y stay put because the total number of lines is unchanged.
    for (auto &s : items)
        if (s.get() != x && s.get() != y && s->FirstLine > fx && s->FirstLine < fy)
            s->FirstLine += ny - nx;
    y->FirstLine = fx;
    x->FirstLine = fy + ny - nx;

    auto *movedNode = static_cast<QTreeWidgetItem *>(moved->TreeNode);
    auto *otherNode = static_cast<QTreeWidgetItem *>(neighbour->TreeNode);
    if (movedNode && otherNode) {
        const QSignalBlocker block(TreeView);
        // The rows stay where they are and exchange their statements, so both directions of the
        // link, StatementRole and TreeNode, must be rewritten together.
        for (auto [node, s] : {std::pair{movedNode, neighbour}, std::pair{otherNode, moved}}) {
            node->setText(0, exec::withoutConnectPassword(s->Lines.value(0)));
            node->setData(0, StatementRole, QVariant::fromValue(quintptr(s)));
            applyLook(node, s);
            s->TreeNode = node;
        }
        // The moved statement now sits in the neighbour's row, so selecting that row lets repeated
        // moves carry the same statement along.
        TreeView->setCurrentItem(otherNode);
    }
    // The editor's signals were blocked during the swap, so its textChanged handler did not do
    // this.
    if (!EditFileNameUpd->text().isEmpty())
        CmdUpdScriptSave->setEnabled(true);
    TreeViewChange();
}

void TSKEMForm::CmdItemMoveUpExecute()
{
    moveStatement(-1);
}

void TSKEMForm::CmdItemMoveDnExecute()
{
    moveStatement(+1);
}

void TSKEMForm::CmdUpdScriptSaveExecute()
{
    const QString name = EditFileNameUpd->text();
    if (name.isEmpty())
        return;
    QFile file(name);
    // Saves the editor's text, not the statement list, so hand edits and notes are written too.
    // Lines end in CR LF, and the file is not opened in text mode, so they are written unchanged.
    const QByteArray bytes
        = exec::withoutConnectPasswords(UpdMemo->toPlainText().split(QLatin1Char('\n'))).join(QStringLiteral("\r\n")).toUtf8();
    // QFile buffers its writes, so a full byte count alone does not prove success; flush() brings
    // out late errors such as a full disk. On failure Save stays enabled for another try.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()) {
        LogLine(QStringLiteral("Update-script saved to: ") + name);
        CmdUpdScriptSave->setEnabled(false);
    } else {
        LogLine(file.errorString());
    }
}

// Sets the look directly from `image` without touching ErrorText or Disabled. The next applyLook
// on this row, for instance when it is selected, works the look out again from those fields.
void TSKEMForm::setStatementImage(TStatement *statement, int image)
{
    auto *node = static_cast<QTreeWidgetItem *>(statement->TreeNode);
    // Statements without a row in the current view, such as commits, are passed over.
    if (!node)
        return;
    node->setData(0, ImageRole, image);
    node->setForeground(0, image == ImageError ? QBrush(Qt::red) : statement->Disabled ? QBrush(Qt::gray) : QBrush());
}

} // namespace skem::ui
