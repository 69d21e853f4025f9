/*
 * Builds five small dialogs in code and carries values between their widgets and the caller; no
 * statement runs from here. Four of them end in the same OK and Cancel row, and the caller reads
 * the result from the public widgets or from record() and lines(). The table picker works while it
 * is open instead: its buttons call two functions given to the constructor. Show Tables empties
 * both lists and expects the names back through fillTables, the arrows shift items between the
 * lists, and Move Data passes on the names in the right list.
 */
#include "skem_dialogs.h"

#include "sqlhighlighter.h"

#include <QtCore/QEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace skem::ui {

namespace {

// Returns the pointer it was given, so a box can be created, named and stored in its field in one
// expression.
QLineEdit *named(QLineEdit *edit, const char *name)
{
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A file name box: the line edit and a button that opens a file dialog.
QWidget *fileBox(QLineEdit *edit, const QString &filter)
{
    // Created without a parent: adding the box to a layout of the dialog gives it one. The line
    // edit in turn becomes a child of the box.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(28);
    row->addWidget(edit);
    row->addWidget(browse);
    // The edit is the context object, so the connection ends when the edit is destroyed and the
    // lambda cannot use a dead pointer.
    QObject::connect(browse, &QPushButton::clicked, edit, [edit, filter] {
        const QString file = QFileDialog::getOpenFileName(edit, QString(), edit->text(), filter);
        // A cancelled file dialog returns an empty string; the path typed before is then kept.
        if (!file.isEmpty())
            edit->setText(file);
    });
    return box;
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Both buttons get fixed object names, which stay the same whatever caption the platform style
    // or translation shows.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TDbInfoDlg::TDbInfoDlg(QWidget *parent, const QString &defaultPassword) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDbInfoDlg"));
    setWindowTitle(QStringLiteral("Register alias..."));
    edtDbPath = named(new QLineEdit, "edtDbPath");
    edtAlias = named(new QLineEdit, "edtAlias");
    edtUserName = named(new QLineEdit(QStringLiteral("SYSDBA")), "edtUserName");
    edtPassword = named(new QLineEdit(defaultPassword), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtBackupFile = named(new QLineEdit, "edtBackupFile");
    edtRestoreFile = named(new QLineEdit, "edtRestoreFile");
    // textEdited fires for typing but not for setText, so the setText inside the handler does not
    // call it again. It also means that a name loaded by setRecord keeps its case. setText moves
    // the cursor to the end, hence the saved position: without it, a letter typed in the middle
    // would throw the cursor to the end of the name.
    connect(edtUserName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = edtUserName->cursorPosition();
        edtUserName->setText(text.toUpper());
        edtUserName->setCursorPosition(cursor);
    });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Database Path..."),
                 fileBox(edtDbPath, QStringLiteral("GDB-files (*.GDB *.gdb *.fdb *.FDB);;All Files(*)")));
    form->addRow(QStringLiteral("Alias..."), edtAlias);
    form->addRow(QStringLiteral("Username..."), edtUserName);
    form->addRow(QStringLiteral("Password..."), edtPassword);
    const QString gbk = QStringLiteral("GBK-files (*.GBK *.gbk);;All Files(*)");
    form->addRow(QStringLiteral("Backup to File..."), fileBox(edtBackupFile, gbk));
    form->addRow(QStringLiteral("Restore from File..."), fileBox(edtRestoreFile, gbk));
    // The widgets in the form have no parent until the form is added to this layout, which belongs
    // to the dialog; from then on the dialog deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // Installed last, when the boxes that fillEmptyBoxes reads and writes all exist.
    for (QLineEdit *edit : {edtDbPath, edtBackupFile, edtRestoreFile})
        edit->installEventFilter(this);
    resize(520, height());
}

// Leaving one of the three watched boxes fills in the defaults. The event is only observed and
// goes on to the base class, so the edit still handles its own loss of focus.
bool TDbInfoDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        fillEmptyBoxes();
    return QDialog::eventFilter(watched, event);
}

// Text already present is never replaced, so calling this repeatedly does no harm. A box that the
// user clears is filled again at the next call, as long as there is a path.
void TDbInfoDlg::fillEmptyBoxes()
{
    const QString path = edtDbPath->text().trimmed();
    if (path.isEmpty())
        return;
    if (edtAlias->text().isEmpty())
        edtAlias->setText(config::defaultAliasName(path));
    if (edtBackupFile->text().isEmpty())
        edtBackupFile->setText(config::defaultBackupFile(path));
    // Must come after the backup box is filled, because the value is copied from there: a backup
    // name the user typed becomes the restore name too, rather than the default made from the
    // path.
    if (edtRestoreFile->text().isEmpty())
        edtRestoreFile->setText(edtBackupFile->text());
}

void TDbInfoDlg::setRecord(const config::TDbInfoRec &rec)
{
    edtDbPath->setText(rec.DbPath);
    edtAlias->setText(rec.Alias);
    edtUserName->setText(rec.UserName);
    edtPassword->setText(rec.Password);
    edtBackupFile->setText(rec.BackupFile);
    edtRestoreFile->setText(rec.RestoreFile);
}

// Builds a fresh record from the six boxes. The texts are taken as they stand, with no trimming or
// checking.
config::TDbInfoRec TDbInfoDlg::record() const
{
    config::TDbInfoRec rec;
    rec.DbPath = edtDbPath->text();
    rec.Alias = edtAlias->text();
    rec.UserName = edtUserName->text();
    rec.Password = edtPassword->text();
    rec.BackupFile = edtBackupFile->text();
    rec.RestoreFile = edtRestoreFile->text();
    return rec;
}

TEditSQLDlg::TEditSQLDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditSQLDlg"));
    setWindowTitle(QStringLiteral("Edit SQL"));
    SynMemo = new QPlainTextEdit;
    SynMemo->setObjectName(QStringLiteral("SynMemo"));
    SynMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SynMemo->setFont(QFont(QStringLiteral("Monospace")));
    new SqlHighlighter(SynMemo->document());
    m_position = new QLabel;
    m_modified = new QLabel;
    auto *status = new QHBoxLayout;
    status->addWidget(m_position);
    status->addWidget(m_modified);
    status->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SynMemo);
    layout->addLayout(status);
    layout->addWidget(okCancel(this));
    connect(SynMemo, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = SynMemo->textCursor();
        // Blocks and columns count from 0 in Qt and are shown from 1. Each number is padded to
        // five places, so the start of the text reads "    1:    1" and the label keeps its length
        // while the cursor moves.
        m_position->setText(QStringLiteral("%1:%2").arg(c.blockNumber() + 1, 5).arg(c.positionInBlock() + 1, 5));
    });
    connect(SynMemo, &QPlainTextEdit::modificationChanged, this,
            [this](bool changed) { m_modified->setText(changed ? QStringLiteral("Modified") : QString()); });
    resize(640, 420);
}

// Joins the lines into one text and marks it unmodified, so that "Modified" appears only for edits
// made after loading.
void TEditSQLDlg::setLines(const QStringList &lines)
{
    SynMemo->setPlainText(lines.join(QLatin1Char('\n')));
    SynMemo->document()->setModified(false);
}

// Splits at each line break, so an empty editor gives a list with one empty string, not an empty
// list. An entry given to setLines with a line break inside comes back as two entries.
QStringList TEditSQLDlg::lines() const
{
    return SynMemo->toPlainText().split(QLatin1Char('\n'));
}

TGenMaskDlg::TGenMaskDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TGenMaskDlg"));
    setWindowTitle(QStringLiteral("Generator mask..."));
    cbMask = new QComboBox;
    cbMask->setObjectName(QStringLiteral("cbMask"));
    cbMask->setEditable(true);
    cbMask->addItems({QStringLiteral("GEN_%"), QStringLiteral("%_ID")});
    // On an editable combo box this sets only the edit text; the current index stays on the first
    // item, "GEN_%". The mask must therefore be read with currentText(), which also covers a mask
    // typed by hand.
    cbMask->setCurrentText(QStringLiteral("%_ID"));
    rbCheckOnly = new QRadioButton(QStringLiteral("Check values only"));
    rbCheckOnly->setObjectName(QStringLiteral("rbCheckOnly"));
    // The choice that only checks is preselected, so updating takes a deliberate click. The two
    // radio buttons exclude each other because they end up with the same parent, the dialog.
    rbCheckOnly->setChecked(true);
    rbUpdate = new QRadioButton(QStringLiteral("Update generator values"));
    rbUpdate->setObjectName(QStringLiteral("rbUpdate"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Generator mask:"), cbMask);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rbCheckOnly);
    layout->addWidget(rbUpdate);
    layout->addWidget(okCancel(this));
}

// Offers the four constraint kinds, all ticked at the start like the defaults of DropKinds. The
// database box is read-only and starts empty: it is there for the caller to show which database is
// meant.
TSelCtrDlg::TSelCtrDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelCtrDlg"));
    setWindowTitle(QStringLiteral("Drop Constraints..."));
    edtDataBase = named(new QLineEdit, "edtDataBase");
    edtDataBase->setReadOnly(true);
    auto box = [](const char *caption, const char *name) {
        auto *b = new QCheckBox(QLatin1String(caption));
        b->setObjectName(QLatin1String(name));
        b->setChecked(true);
        return b;
    };
    cbPrimaryKeys = box("Primary Keys", "cbPrimaryKeys");
    cbUniques = box("Unique's", "cbUniques");
    cbForeignKeys = box("Foreign Keys", "cbForeignKeys");
    cbChecks = box("Checks", "cbChecks");
    auto *group = new QGroupBox(QStringLiteral("Drop Constraints..."));
    auto *g = new QVBoxLayout(group);
    for (QCheckBox *b : {cbPrimaryKeys, cbUniques, cbForeignKeys, cbChecks})
        g->addWidget(b);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("DataBase:"), edtDataBase);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
}

TSyncTablDlg::TSyncTablDlg(QWidget *parent, std::function<void(TSyncTablDlg *)> showTables,
                           std::function<void(TSyncTablDlg *, const QStringList &)> moveData)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TSyncTablDlg"));
    setWindowTitle(QStringLiteral("Sync Tables..."));
    edtMaster = named(new QLineEdit, "edtMaster");
    edtTarget = named(new QLineEdit, "edtTarget");
    edtMaster->setReadOnly(true);
    edtTarget->setReadOnly(true);
    BtnShowTables = new QPushButton(QStringLiteral("Show Tables"));
    BtnShowTables->setObjectName(QStringLiteral("BtnShowTables"));
    BtnMoveData = new QPushButton(QStringLiteral("Move Data"));
    BtnMoveData->setObjectName(QStringLiteral("BtnMoveData"));
    lbSource = new QListWidget;
    lbSource->setObjectName(QStringLiteral("lbSource"));
    // Both lists sort by text, so an item that is moved across lands in its alphabetical place and
    // not at the end.
    lbSource->setSortingEnabled(true);
    lbDest = new QListWidget;
    lbDest->setObjectName(QStringLiteral("lbDest"));
    lbDest->setSortingEnabled(true);
    auto arrow = [](const char *text, const char *name) {
        auto *b = new QPushButton(QLatin1String(text));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *right = arrow(">", "BtnRight");
    QPushButton *left = arrow("<", "BtnLeft");
    QPushButton *allRight = arrow(">>", "BtnAllRight");
    QPushButton *allLeft = arrow("<<", "BtnAllLeft");
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("BtnClose"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Master DataBase:"), edtMaster);
    form->addRow(QStringLiteral("Target DataBase:"), edtTarget);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton *b : {right, left, allRight, allLeft})
        arrows->addWidget(b);
    arrows->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(lbSource);
    lists->addLayout(arrows);
    lists->addWidget(lbDest);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnShowTables);
    buttons->addWidget(BtnMoveData);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(right, &QPushButton::clicked, this, [this] { moveOne(lbSource, lbDest); });
    connect(left, &QPushButton::clicked, this, [this] { moveOne(lbDest, lbSource); });
    connect(allRight, &QPushButton::clicked, this, [this] { moveAll(lbSource, lbDest); });
    connect(allLeft, &QPushButton::clicked, this, [this] { moveAll(lbDest, lbSource); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The function is captured by value and outlives the constructor's argument. Both lists are
    // emptied before the call because fillTables appends; otherwise a table could be listed twice,
    // or stand on both sides.
    connect(BtnShowTables, &QPushButton::clicked, this, [this, showTables] {
        lbSource->clear();
        lbDest->clear();
        showTables(this);
    });
    connect(BtnMoveData, &QPushButton::clicked, this, [this, moveData] {
        if (lbDest->count() == 0)
            return;
        // Disabled before the call, so that a second click cannot start the same move again. The
        // function receives the dialog and can enable the button through it.
        BtnMoveData->setEnabled(false);
        moveData(this, tablesToMove());
    });
    resize(560, 420);
}

void TSyncTablDlg::fillTables(const QString &master, const QString &target, const QStringList &tables)
{
    edtMaster->setText(master);
    edtTarget->setText(target);
    lbSource->addItems(tables);
    // Selects the first table, because moveOne does nothing without a current row.
    if (lbSource->count() > 0)
        lbSource->setCurrentRow(0);
}

// takeItem releases the item from its list and addItem hands it to the other, so one object
// changes owner without a copy. It becomes the current item there, and the opposite arrow can send
// it straight back.
void TSyncTablDlg::moveOne(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    if (row < 0)
        return;
    QListWidgetItem *item = from->takeItem(row);
    to->addItem(item);
    to->setCurrentItem(item);
    // Keeps a row selected for repeated clicks. With A, B, C and B taken, row 1 is now C; with C
    // taken, row 2 is past the end and min(2, 1) selects B.
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
}

void TSyncTablDlg::moveAll(QListWidget *from, QListWidget *to)
{
    // Takes row 0 until the list is empty, since every removal shifts the remaining rows up.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    if (to->count() > 0)
        to->setCurrentRow(0);
}

// Returns the names in the order shown, which is the sorted order and not the order in which the
// user picked them.
QStringList TSyncTablDlg::tablesToMove() const
{
    QStringList names;
    for (int i = 0; i < lbDest->count(); ++i)
        names << lbDest->item(i)->text();
    return names;
}

} // namespace skem::ui
