/*
 * Builds the main window of a tool that compares a master database, or a master SQL script, with a
 * target and then updates that target. Button handlers copy widget state into a request, pass a
 * job to SkemWorker through startWork, and restore the controls in its callback. Jobs reach the
 * widgets through WindowHost and WindowServiceHost. The records in m_aliases feed the list box,
 * the combos and the batch lists, so a change there must be followed by a refresh. The constructor
 * has to create actions and pages before it fills combos or applies settings, because those steps
 * run handlers that touch several pages.
 */
#include "skem_frm.h"

#include "skem_dialogs.h"
#include "skem_hosts.h"
#include "skem_worker.h"
#include "script_text.h"
#include "skemcommon.h"
#include "sqlhighlighter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace skem::ui {

namespace {

// The box is created without a parent; it gets one when the caller's layout is installed on a
// widget, so a caller has to place it. The initial state is set before a caller can connect
// anything, so it triggers no handler.
QCheckBox *checkBox(const QString &caption, const char *name, bool checked = false)
{
    auto *b = new QCheckBox(caption);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Wrapping is off so that one text line takes one step of the vertical scroll bar. pairPanes
// relies on this when it copies a scroll value from one memo to another.
QPlainTextEdit *memo(const char *name, bool sql = false, bool readOnly = true)
{
    auto *m = new QPlainTextEdit;
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(readOnly);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (sql) {
        m->setFont(QFont(QStringLiteral("Monospace")));
        new SqlHighlighter(m->document());
    }
    return m;
}

// Keeps two panes at the same place while one of them is used.
void pairPanes(QPlainTextEdit *a, QPlainTextEdit *b)
{
    // Wires one direction only; the two calls at the end make the pairing mutual. The receiving
    // pane is the context object of the connections, so they end when either pane is destroyed.
    auto follow = [](QPlainTextEdit *from, QPlainTextEdit *to) {
        // The pane being scrolled must have the focus or lie under the mouse. Without that test
        // the setValue on the other pane would come back as a scroll event of its own and the
        // panes would drive each other.
        QObject::connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to, [from, to](int v) {
            if (from->hasFocus() || from->underMouse())
                to->verticalScrollBar()->setValue(v);
        });
        QObject::connect(from, &QPlainTextEdit::cursorPositionChanged, to, [from, to] {
            // setTextCursor below makes the other pane report a cursor change too. That pane has
            // no focus, so the echo stops here.
            if (!from->hasFocus())
                return;
            const QTextCursor c = from->textCursor();
            const QTextBlock block = to->document()->findBlockByNumber(c.blockNumber());
            // The other text may be shorter and have no line with this number; its cursor then
            // stays where it was.
            if (!block.isValid())
                return;
            // The cursor starts at column 0 of the matching line and moves right to the same
            // column, cut to the line's end. block.length() counts the line separator, hence the
            // minus one: from column 30 to a line of 12 characters, length() is 13 and the cursor
            // stops at 12.
            QTextCursor other(block);
            other.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                               std::min(c.positionInBlock(), block.length() - 1));
            to->setTextCursor(other);
            // setTextCursor may scroll the pane just far enough to reveal the cursor, so the
            // scroll position is copied afterwards to bring both panes level again.
            to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
        });
    };
    follow(a, b);
    follow(b, a);
}

// Uses the modification time of the executable on disk, so the stamp in the window title changes
// when that file is replaced.
QString executableStamp()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

void WindowHost::gauge(int position, int maximum)
{
    // The lambda captures the window pointer and plain values instead of the host, so it does not
    // depend on the host object when it runs.
    toWindowAsync(m_w, [w = m_w, position, maximum] {
        // The maximum goes first because QProgressBar ignores a value outside its current range. A
        // negative maximum becomes 0, which also keeps the clamp bounds in order: position 120 of
        // 100 shows 100, and position 5 of -1 gives value 0 with maximum 0.
        w->Gauge->setMaximum(std::max(maximum, 0));
        w->Gauge->setValue(std::clamp(position, 0, std::max(maximum, 0)));
    });
}

void WindowHost::connected(bool master)
{
    toWindowAsync(m_w, [w = m_w, master] { (master ? w->lblMStatus : w->lblTStatus)->setText(QStringLiteral("Ok")); });
}

void WindowHost::showMetadata(const QString &masterText, const QString &targetText)
{
    toWindowAsync(m_w, [w = m_w, masterText, targetText] {
        w->MemoMetaDataM->setPlainText(masterText);
        w->MemoMetaDataT->setPlainText(targetText);
    });
}

void WindowHost::batchSelect(int index, const QString &alias)
{
    toWindowWait(m_w, [w = m_w, index, alias] {
        w->CheckListBoxCompSel->setCurrentRow(index);
        // findText gives -1 for an alias the combo does not hold, which leaves the combo without a
        // selection and the path label empty.
        w->TComboBox->setCurrentIndex(w->TComboBox->findText(alias));
        // Called directly because the combo emits no change signal when it already stands on this
        // alias, and the path label would then not be refreshed.
        w->BRComboBoxChange(w->TComboBox);
    });
}

void WindowHost::batchItemDone(int index)
{
    toWindowAsync(m_w, [w = m_w, index] {
        // index is a row of the list as displayed. item() returns null for a row that does not
        // exist, for example after the list was refilled with fewer entries, and the call then
        // does nothing.
        if (QListWidgetItem *item = w->CheckListBoxCompSel->item(index))
            item->setCheckState(Qt::Unchecked);
    });
}

void WindowServiceHost::serviceLog(const QString &line)
{
    toWindowAsync(m_w, [w = m_w, line] { w->MemoService->appendPlainText(line); });
}

void WindowServiceHost::serviceStatus(const QString &text)
{
    toWindowAsync(m_w, [w = m_w, text] { w->StatusBarBR->setText(text); });
}

void WindowServiceHost::clearCompareLog()
{
    toWindowAsync(m_w, [w = m_w] { w->LogMemo->clear(); });
}

void WindowServiceHost::batchSelect(int index)
{
    // One index serves both the combo and the check list, as both are filled from m_aliases in the
    // same sequence. A change to the order of one would make this select two different databases.
    toWindowWait(m_w, [w = m_w, index] {
        w->BRComboBox->setCurrentIndex(index);
        w->BRComboBoxChange(w->BRComboBox);
        w->CheckListBoxBR->setCurrentRow(index);
    });
}

void WindowServiceHost::batchItemDone(int index)
{
    toWindowAsync(m_w, [w = m_w, index] {
        if (QListWidgetItem *item = w->CheckListBoxBR->item(index))
            item->setCheckState(Qt::Unchecked);
    });
}

TSKEMForm::TSKEMForm(const QString &folder, QWidget *parent)
    : QMainWindow(parent), m_folder(folder), m_dbManager(folder)
{
    setObjectName(QStringLiteral("TSKEMForm"));
    // The order matters: the window host takes the worker's pointer and the service host takes the
    // window host's pointer.
    m_worker = std::make_unique<SkemWorker>();
    m_host = std::make_unique<WindowHost>(this, m_worker.get());
    m_serviceHost = std::make_unique<WindowServiceHost>(this, m_host.get());
    // LogProc lives outside the window while the lambda holds this, so the destructor has to reset
    // it. Messages go through toWindowAsync because LogLine writes to widgets.
    model::LogProc = [this](const QString &message) {
        m_host->terminated();
        toWindowAsync(this, [this, message] { LogLine(message); });
    };

    setWindowTitle(QStringLiteral("Skemora v.") + session::ProgramVersion + QStringLiteral("   ") + executableStamp());
    // Comes before the pages because the Options page puts these actions into the context menu of
    // the alias list.
    buildActions();
    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The size presets go below what the pages would like; their panes scroll.
    PageControl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setCentralWidget(PageControl);
    // The order of the build calls sets the tab order. Options becomes index 0 and Compare index
    // 1, and showCompareLog and FilenameEditMAfterDialog switch to Compare by that number.
    buildOptionsTab();
    buildCompareTab();
    buildBackupTab();

    // The text is copied out of the exception at once, as the exception is gone when the timer
    // fires. The zero timer holds the message back until the event loop runs, so no dialog opens
    // inside the constructor.
    try {
        m_dbManager.LoadAliases(m_aliases);
    } catch (const std::exception &e) {
        // The aliases read before the fault stay; the rest of the start goes on.
        QTimer::singleShot(0, this, [this, text = QString::fromLocal8Bit(e.what())] { showMessage(text); });
    }
    // Sorting has to come before DBListBox is filled. A row number of that list is used directly
    // as an index into m_aliases, so both must keep the same order from here on.
    config::sortAliases(m_aliases);
    for (const config::TDbInfoRec &rec : m_aliases)
        DBListBox->addItem(rec.Alias);
    // RefreshAliasCombo blocks signals and, with nothing selected before, leaves the combo at -1.
    // The first alias is therefore chosen here, as a start value that loadSettings may replace.
    for (QComboBox *combo : {MComboBox, TComboBox, BRComboBox}) {
        RefreshAliasCombo(combo);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        BRComboBoxChange(combo);
    }
    refillBackupBatchList();
    loadSettings();
    CmdWindowSizeExecute();
    // A stored mode of 1 is not just left in the field: the field goes back to 0 and the command
    // is run from there.
    if (FUpdateTreeMode == 1) {
        FUpdateTreeMode = 0;
        CmdStatSeqTreeExecute();
    }
    // saveSettings stores a script name only while the script box is ticked, so a non-empty name
    // also means that script mode was on.
    if (!m_settings.MasterScript.isEmpty()) {
        cbMScript->setChecked(true);
        // setChecked does not emit clicked, so the handler has to be called by hand to switch the
        // controls.
        cbMScriptClick();
        FilenameEditM->setText(m_settings.MasterScript);
        if (QFileInfo::exists(m_settings.MasterScript))
            FilenameEditMAfterDialog(m_settings.MasterScript);
    }
    // Loading a master script above switches to the Compare page and its Script tab, so the start
    // pages are selected after it.
    PageControl->setCurrentIndex(0);
    PageControlCmp->setCurrentIndex(0);
    PageControlOpt->setCurrentIndex(0);
    PageControlBR->setCurrentIndex(0);
    cbMScriptClick();
    cbBatchBRClick();
    // Stays off until a compare has finished with a file name for the update script in place; see
    // CompareBtnClick.
    CmdUpdScriptSave->setEnabled(false);
    applyLayout();
}

TSKEMForm::~TSKEMForm()
{
    if (m_worker) {
        m_worker->requestTerminate();
        // Events keep running during the wait so that window calls queued by the job, and its
        // callback, can still be carried out. A plain blocking wait would hang if the job were
        // itself waiting for the window.
        while (m_worker->busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The widgets are still alive here, since child widgets are destroyed by the base class after
    // this body. saveSettings reads its values from them.
    saveSettings();
    saveAliases();
    // The stored lambda refers to this window and must be gone before the window is.
    model::LogProc = nullptr;
    m_worker.reset();
}

bool TSKEMForm::isBusy() const
{
    return m_worker->busy();
}

session::SkemSession &TSKEMForm::session()
{
    return m_worker->session();
}

void TSKEMForm::buildActions()
{
    // Creates an action owned by the window and connects it to a member function. The same action
    // object is later placed in toolbar, menu and context menu, so enabling or disabling it once
    // changes it in all those places.
    auto action = [this](const QString &caption, const char *name, auto slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    CmdAddAliasAct = action(QStringLiteral("New Database Alias..."), "CmdAddAlias", &TSKEMForm::CmdAddAlias);
    CmdCpyAliasAct = action(QStringLiteral("Copy Database Alias..."), "CmdCpyAlias", &TSKEMForm::CmdCpyAlias);
    CmdEdtAliasAct = action(QStringLiteral("Edit Database Alias..."), "CmdEdtAlias", &TSKEMForm::CmdEdtAlias);
    CmdDelAliasAct = action(QStringLiteral("Delete Database Alias..."), "CmdDelAlias", &TSKEMForm::CmdDelAlias);
    CmdClearLog = action(QStringLiteral("Clear Log"), "CmdClearLog", &TSKEMForm::CmdClearLogExecute);
    CmdWindowSize = action(QStringLiteral("-> 800x600"), "CmdWindowSize", &TSKEMForm::CmdWindowSizeExecute);
    CmdTerminate = action(QStringLiteral("Terminate"), "CmdTerminate", &TSKEMForm::CmdTerminateExecute);
    // Enabled by startWork for the length of a job.
    CmdTerminate->setEnabled(false);
    CmdSyncData = action(QStringLiteral("Sync Data..."), "CmdSyncData", &TSKEMForm::CmdSyncDataExecute);
    CmdSyncTables = action(QStringLiteral("Sync Tables..."), "CmdSyncTables", &TSKEMForm::CmdSyncTablesExecute);
    CmdGenUpdate = action(QStringLiteral("Update Generator values..."), "CmdGenUpdate", &TSKEMForm::CmdGenUpdateExecute);
    CmdDropCtr = action(QStringLiteral("Drop Constraints..."), "CmdDropCtr", &TSKEMForm::CmdDropCtrExecute);

    QToolBar *bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->addActions({CmdAddAliasAct, CmdCpyAliasAct, CmdEdtAliasAct, CmdDelAliasAct});
    bar->addSeparator();
    bar->addAction(CmdClearLog);
    bar->addAction(CmdWindowSize);
    bar->addSeparator();
    bar->addAction(CmdTerminate);
    QMenu *database = menuBar()->addMenu(QStringLiteral("Database"));
    database->addActions({CmdAddAliasAct, CmdCpyAliasAct, CmdEdtAliasAct, CmdDelAliasAct});
    QMenu *tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->addActions({CmdSyncData, CmdSyncTables, CmdGenUpdate, CmdDropCtr});
}

void TSKEMForm::buildOptionsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabOptions"));
    DBListBox = new QListWidget;
    DBListBox->setObjectName(QStringLiteral("DBListBox"));
    // With this policy Qt builds the context menu from the actions added to the widget itself, so
    // no menu code is needed.
    DBListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBListBox->addActions({CmdAddAliasAct, CmdCpyAliasAct, CmdEdtAliasAct, CmdDelAliasAct});
    // Lets eventFilter turn Insert, Enter and Delete in the list into the alias commands.
    DBListBox->installEventFilter(this);
    connect(DBListBox, &QListWidget::itemDoubleClicked, this, &TSKEMForm::CmdEdtAlias);
    LogMemoSum = memo("LogMemoSum");
    auto *logs = new QTabWidget;
    logs->addTab(LogMemoSum, QStringLiteral("Summary..."));
    auto *right = new QGroupBox(QStringLiteral("Log..."));
    (new QVBoxLayout(right))->addWidget(logs);
    auto *split = new QSplitter;
    split->addWidget(DBListBox);
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(tab))->addWidget(split);
    PageControl->addTab(tab, QStringLiteral("Options"));
}

QWidget *TSKEMForm::buildLogPage()
{
    auto *logPage = new QWidget;
    LogMemo = memo("LogMemo");
    // LogLine reads the date and time boxes at the moment it writes, so a change affects later
    // lines and leaves the existing ones as they are.
    cbLogDate = checkBox(QStringLiteral("Date"), "cbLogDate", true);
    cbLogTime = checkBox(QStringLiteral("Time"), "cbLogTime", true);
    cbFullLog = checkBox(QStringLiteral("Full Log"), "cbFullLog", true);
    auto *logBoxes = new QHBoxLayout;
    logBoxes->addWidget(cbLogDate);
    logBoxes->addWidget(cbLogTime);
    logBoxes->addWidget(cbFullLog);
    logBoxes->addStretch();
    auto *logLayout = new QVBoxLayout(logPage);
    logLayout->addLayout(logBoxes);
    logLayout->addWidget(LogMemo);
    return logPage;
}

QWidget *TSKEMForm::buildScriptPage()
{
    auto *scriptPage = new QWidget;
    cbMScript = checkBox(QStringLiteral("Master DB Script:"), "cbMScript");
    FilenameEditM = new QLineEdit;
    FilenameEditM->setObjectName(QStringLiteral("FilenameEditM"));
    auto *browse = button(QStringLiteral("..."), "BtnMScriptFile");
    browse->setFixedWidth(28);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), FilenameEditM->text(),
                                                          QStringLiteral("SQL-files (*.sql *.SQL);;All Files(*)"));
        // The dialog returns an empty string when it is cancelled; the current name and script
        // text then stay.
        if (!file.isEmpty()) {
            FilenameEditM->setText(file);
            FilenameEditMAfterDialog(file);
        }
    });
    // The set a script was written in when its CREATE DATABASE names none.
    auto *charsetLabel = new QLabel(QStringLiteral("Character set:"));
    EditScriptCharset = new QLineEdit;
    EditScriptCharset->setObjectName(QStringLiteral("EditScriptCharset"));
    EditScriptCharset->setMaximumWidth(110);
    charsetLabel->setBuddy(EditScriptCharset);
    // Editable, unlike the other memos built here. compareRequest takes the script lines from this
    // memo, so edits made by hand go into the compare even though the file is not changed.
    SynMemoM = memo("SynMemoM", true, false);
    auto *scriptRow = new QHBoxLayout;
    scriptRow->addWidget(cbMScript);
    scriptRow->addWidget(FilenameEditM);
    scriptRow->addWidget(browse);
    scriptRow->addWidget(charsetLabel);
    scriptRow->addWidget(EditScriptCharset);
    auto *scriptLayout = new QVBoxLayout(scriptPage);
    scriptLayout->addLayout(scriptRow);
    scriptLayout->addWidget(SynMemoM);
    return scriptPage;
}

void TSKEMForm::buildCompareTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabCompare"));
    PageControlCmp = new QTabWidget;
    PageControlCmp->setObjectName(QStringLiteral("PageControlCmp"));
    (new QVBoxLayout(tab))->addWidget(PageControlCmp);

    // "Databases" page.
    auto *dbPage = new QWidget;
    dbPage->setObjectName(QStringLiteral("TabDatabases"));
    MComboBox = new QComboBox;
    MComboBox->setObjectName(QStringLiteral("MComboBox"));
    TComboBox = new QComboBox;
    TComboBox->setObjectName(QStringLiteral("TComboBox"));
    lblMPath = new QLabel(QStringLiteral("DataBase"));
    lblMPath->setObjectName(QStringLiteral("lblMPath"));
    lblTPath = new QLabel(QStringLiteral("DataBase"));
    lblTPath->setObjectName(QStringLiteral("lblTPath"));
    lblMStatus = new QLabel(QStringLiteral("??"));
    lblMStatus->setObjectName(QStringLiteral("lblMStatus"));
    lblTStatus = new QLabel(QStringLiteral("??"));
    lblTStatus->setObjectName(QStringLiteral("lblTStatus"));
    CompareBtn = button(QStringLiteral("Compare"), "CompareBtn");
    UpdateBtn = button(QStringLiteral("Update"), "UpdateBtn");
    // Becomes available when a compare ends as Finished, because an update works on the result of
    // that compare.
    UpdateBtn->setEnabled(false);
    cbBreakOnError = checkBox(QStringLiteral("Break on error"), "cbBreakOnError");
    cbBatch = checkBox(QStringLiteral("Batch Compare && Update"), "cbBatch");
    BtnBatchUpdate = button(QStringLiteral("> Start"), "BtnBatchUpdate");
    BtnBatchUpdate->setEnabled(false);
    Gauge = new QProgressBar;
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setTextVisible(false);

    auto *grid = new QGridLayout;
    auto *masterLabel = new QLabel(QStringLiteral("Master DB:"));
    masterLabel->setObjectName(QStringLiteral("lblMaster"));
    auto *targetLabel = new QLabel(QStringLiteral("Target DB:"));
    targetLabel->setObjectName(QStringLiteral("lblTarget"));
    grid->addWidget(masterLabel, 0, 0);
    grid->addWidget(MComboBox, 0, 1);
    grid->addWidget(lblMStatus, 0, 2);
    grid->addWidget(lblMPath, 1, 1);
    grid->addWidget(targetLabel, 2, 0);
    grid->addWidget(TComboBox, 2, 1);
    grid->addWidget(lblTStatus, 2, 2);
    grid->addWidget(lblTPath, 3, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CompareBtn);
    buttons->addWidget(UpdateBtn);
    buttons->addWidget(cbBreakOnError);
    buttons->addStretch();
    buttons->addWidget(cbBatch);
    buttons->addWidget(BtnBatchUpdate);

    // Option pages.
    PageControlOpt = new QTabWidget;
    PageControlOpt->setObjectName(QStringLiteral("PageControlOpt"));
    auto *objects = new QWidget;
    objects->setObjectName(QStringLiteral("TabObjects"));
    auto *objGrid = new QGridLayout(objects);
    cbCmpAll = checkBox(QStringLiteral("ALL Objects"), "cbCmpAll", true);
    objGrid->addWidget(cbCmpAll, 0, 0);
    // The position in this table is the bit number in the compare mask and the index into the
    // arrays in loadSettings and saveSettings. A new kind has to be put at the same place in all
    // three, and the 16 entries already fill the 16-bit mask.
    const std::pair<const char *, const char *> kinds[] = {
        {"Domain", "cbCmpDmn"},      {"Function (UDF)", "cbCmpFnc"}, {"Generator", "cbCmpCnr"},
        {"Exception", "cbCmpExc"},   {"Table", "cbCmpTbl"},          {"View", "cbCmpViw"},
        {"Procedure", "cbCmpPrc"},   {"Trigger", "cbCmpTrg"},        {"Index", "cbCmpIdx"},
        {"Role", "cbCmpRol"},        {"Grant", "cbCmpGnt"},          {"Primary Key", "cbCmpPrk"},
        {"Foreign Key", "cbCmpFrk"}, {"Unique", "cbCmpUnq"},         {"Check", "cbCmpChk"},
        {"Description", "cbCmpDsc"},
    };
    int n = 0;
    for (const auto &[caption, name] : kinds) {
        QCheckBox *b = checkBox(QLatin1String(caption), name, true);
        kindBoxes.push_back(b);
        // Row 0 belongs to the ALL box, and the kinds run down two columns of eight. Table, n = 4,
        // lands in row 5 of column 0; Role, n = 9, lands in row 2 of column 1.
        objGrid->addWidget(b, 1 + n % 8, n / 8);
        ++n;
    }
    // clicked comes from the user and not from setChecked, so restoring the ALL box from the
    // settings does not overwrite the single kinds.
    connect(cbCmpAll, &QCheckBox::clicked, this, &TSKEMForm::cbCmpAllClick);
    PageControlOpt->addTab(objects, QStringLiteral("Objects"));
    // The page is created here but not added to the tabs. cbMScriptClick inserts it in batch mode
    // and takes it out again.
    TabTargets = new QWidget;
    TabTargets->setObjectName(QStringLiteral("TabTargets"));
    CheckListBoxCompSel = new QListWidget;
    CheckListBoxCompSel->setObjectName(QStringLiteral("CheckListBoxCompSel"));
    // Because of the sorting, a row here need not match the index in m_aliases. Code that needs
    // the record has to look it up by the row's text, as BtnBatchUpdateClick does.
    CheckListBoxCompSel->setSortingEnabled(true);
    // Lets a double click anywhere on a row change its tick. The flag test leaves out the row of
    // the master database, which cbMScriptClick disables.
    connect(CheckListBoxCompSel, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    auto *targetsLayout = new QVBoxLayout(TabTargets);
    targetsLayout->addWidget(new QLabel(QStringLiteral("Select Target Databases...")));
    targetsLayout->addWidget(CheckListBoxCompSel);
    auto *cmpOptions = new QWidget;
    cmpOptions->setObjectName(QStringLiteral("TabCompareOptions"));
    cbDbCharSet = checkBox(QStringLiteral("Database: DEFAULT CHARACTER SET"), "cbDbCharSet", true);
    cbFldCharSet = checkBox(QStringLiteral("Fields: CHARACTER SET && COLLATE"), "cbFldCharSet", true);
    cbShowDbTree = checkBox(QStringLiteral("Show DB-Tree"), "cbShowDbTree", true);
    cbShowMetadata = checkBox(QStringLiteral("Show Metadata"), "cbShowMetadata", true);
    cbRepeat = checkBox(QStringLiteral("Repeat Compare && Update (max. 3 pass)"), "cbRepeat", true);
    auto *optLayout = new QVBoxLayout(cmpOptions);
    for (QCheckBox *b : {cbDbCharSet, cbFldCharSet, cbShowDbTree, cbShowMetadata, cbRepeat})
        optLayout->addWidget(b);
    optLayout->addStretch();
    PageControlOpt->addTab(cmpOptions, QStringLiteral("Compare Options"));

    // Log and master script pages.
    auto *logPages = new QTabWidget;
    logPages->setObjectName(QStringLiteral("PageControlLog"));
    logPages->addTab(buildLogPage(), QStringLiteral("Log"));
    logPages->addTab(buildScriptPage(), QStringLiteral("Script"));

    auto *dbLayout = new QVBoxLayout(dbPage);
    dbLayout->addLayout(grid);
    dbLayout->addLayout(buttons);
    dbLayout->addWidget(PageControlOpt);
    dbLayout->addWidget(Gauge);
    dbLayout->addWidget(logPages, 1);
    PageControlCmp->addTab(dbPage, QStringLiteral("Databases"));

    auto *updPage = new QWidget;
    updPage->setObjectName(QStringLiteral("TabUpdateScript"));
    // This is the overload that fills a given widget with the update script controls. The one
    // without an argument, used above, builds the master script page.
    buildScriptPage(updPage);
    PageControlCmp->addTab(updPage, QStringLiteral("Update Script"));

    auto *metaPage = new QWidget;
    metaPage->setObjectName(QStringLiteral("TabMetadata"));
    MemoMetaDataM = memo("MemoMetaDataM", true);
    MemoMetaDataT = memo("MemoMetaDataT", true);
    auto *metaSplit = new QSplitter;
    metaSplit->setObjectName(QStringLiteral("SplitterMeta"));
    for (auto [pane, caption] : {std::pair{MemoMetaDataM, "Master"}, std::pair{MemoMetaDataT, "Target"}}) {
        auto *box = new QGroupBox(QLatin1String(caption));
        (new QVBoxLayout(box))->addWidget(pane);
        metaSplit->addWidget(box);
    }
    pairPanes(MemoMetaDataM, MemoMetaDataT);
    (new QVBoxLayout(metaPage))->addWidget(metaSplit);
    PageControlCmp->addTab(metaPage, QStringLiteral("Metadata"));

    auto *treePage = new QWidget;
    treePage->setObjectName(QStringLiteral("TabDbTree"));
    TreeViewDb = new QTreeWidget;
    TreeViewDb->setObjectName(QStringLiteral("TreeViewDb"));
    TreeViewDb->setHeaderHidden(true);
    MemoTreeM = memo("MemoTreeM", true);
    MemoTreeT = memo("MemoTreeT", true);
    auto *panes = new QSplitter(Qt::Vertical);
    panes->setObjectName(QStringLiteral("SplitterTree"));
    for (auto [pane, caption] : {std::pair{MemoTreeM, "Master"}, std::pair{MemoTreeT, "Target"}}) {
        auto *box = new QGroupBox(QLatin1String(caption));
        (new QVBoxLayout(box))->addWidget(pane);
        panes->addWidget(box);
    }
    pairPanes(MemoTreeM, MemoTreeT);
    auto *treeSplit = new QSplitter;
    treeSplit->addWidget(TreeViewDb);
    treeSplit->addWidget(panes);
    treeSplit->setStretchFactor(1, 2);
    (new QVBoxLayout(treePage))->addWidget(treeSplit);
    connect(TreeViewDb, &QTreeWidget::currentItemChanged, this, &TSKEMForm::TreeViewDbChange);
    PageControlCmp->addTab(treePage, QStringLiteral("DB Tree"));

    connect(CompareBtn, &QPushButton::clicked, this, &TSKEMForm::CompareBtnClick);
    connect(UpdateBtn, &QPushButton::clicked, this, &TSKEMForm::UpdateBtnClick);
    connect(BtnBatchUpdate, &QPushButton::clicked, this, &TSKEMForm::BtnBatchUpdateClick);
    connect(cbMScript, &QCheckBox::clicked, this, &TSKEMForm::cbMScriptClick);
    // Shares the handler of the script box because the two modes decide together which controls
    // are usable.
    connect(cbBatch, &QCheckBox::clicked, this, &TSKEMForm::cbMScriptClick);
    // A new master changes which row of the target list must be disabled, so the mode handler runs
    // as well as the label update. In batch mode that handler refills the list, which clears the
    // ticks set so far.
    connect(MComboBox, &QComboBox::currentIndexChanged, this, [this] {
        cbMScriptClick();
        BRComboBoxChange(MComboBox);
    });
    connect(TComboBox, &QComboBox::currentIndexChanged, this, [this] { BRComboBoxChange(TComboBox); });
    PageControl->addTab(tab, QStringLiteral("Compare"));
}

void TSKEMForm::applyLayout()
{
    // The tree pointer is tested because a resize can arrive before that tree exists. One third of
    // the width goes to the tree side and the rest to the other: 1000 pixels become 333 and 667.
    if (auto *split = TreeView ? qobject_cast<QSplitter *>(TreeView->parentWidget()) : nullptr)
        split->setSizes({width() / 3, width() - width() / 3});
    for (const char *name : {"SplitterMeta", "SplitterTree"})
        if (auto *split = findChild<QSplitter *>(QLatin1String(name))) {
            const int total = split->orientation() == Qt::Horizontal ? split->width() : split->height();
            // The second half is computed as the remainder so that an odd pixel is not lost: 401
            // becomes 200 and 201. As this runs on each resize, a divider moved by hand returns to
            // the middle then.
            split->setSizes({total / 2, total - total / 2});
        }
}

void TSKEMForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

bool TSKEMForm::eventFilter(QObject *watched, QEvent *event)
{
    // These keys call the alias commands directly and so bypass the disabled state of the actions.
    // FBatchRunning is what blocks them during a batch run. Returning true keeps the list from
    // handling the key as well.
    if (watched == DBListBox && event->type() == QEvent::KeyPress && !FBatchRunning) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Insert: CmdAddAlias(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: CmdEdtAlias(); return true;
        case Qt::Key_Delete: CmdDelAlias(); return true;
        default: break;
        }
    }
    if (watched == TreeView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        // The key is consumed, so the tree does not apply its own meaning of Space on top of this.
        toggleSelectedStatement();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TSKEMForm::loadSettings()
{
    m_settings = config::SkemSettings::load(m_folder);
    const config::SkemSettings &s = m_settings;
    // A stored alias that no longer exists gives -1 and leaves the first alias, chosen by the
    // constructor, selected.
    const int master = MComboBox->findText(s.MasterAlias);
    if (master >= 0)
        MComboBox->setCurrentIndex(master);
    const int target = TComboBox->findText(s.TargetAlias);
    if (target >= 0)
        TComboBox->setCurrentIndex(target);
    cbDbCharSet->setChecked(s.DbCharSet);
    cbFldCharSet->setChecked(s.FldCharSet);
    cbCmpAll->setChecked(s.CmpAll);
    // Must keep the order of the kinds table in buildCompareTab, as the boxes are matched by
    // position and not by name.
    const bool kinds[] = {s.CmpDmn, s.CmpFnc, s.CmpCnr, s.CmpExc, s.CmpTbl, s.CmpViw, s.CmpPrc, s.CmpTrg,
                          s.CmpIdx, s.CmpRol, s.CmpGnt, s.CmpPrk, s.CmpFrk, s.CmpUnq, s.CmpChk, s.CmpDsc};
    for (size_t i = 0; i < kindBoxes.size(); ++i)
        kindBoxes[i]->setChecked(kinds[i]);
    cbShowDbTree->setChecked(s.ShowDbTree);
    cbShowMetadata->setChecked(s.ShowMetadata);
    cbRepeat->setChecked(s.RepeatCompareUpdate);
    cbLogDate->setChecked(s.LogDate);
    cbLogTime->setChecked(s.LogTime);
    cbFullLog->setChecked(s.FullLog);
    cbBreakOnError->setChecked(s.BreakOnError);
    EditFileNameUpd->setText(s.UpdateScript);
    // Only the number is taken over here; the constructor acts on it after this call.
    FUpdateTreeMode = s.UpdateTreeMode;
    // Kept in the model, from where the dialogs for a new or copied alias take their start value.
    model::DefaultAdminPassword = s.DefaultAdminPassword;
}

void TSKEMForm::saveSettings()
{
    // Writes into the settings that were loaded at the start. Values without a widget, such as
    // DefaultAdminPassword, are therefore saved again as they were read.
    config::SkemSettings &s = m_settings;
    s.MasterAlias = MComboBox->currentText();
    s.TargetAlias = TComboBox->currentText();
    // An empty name records that script mode was off; the constructor uses this to decide whether
    // to load a script.
    s.MasterScript = cbMScript->isChecked() ? FilenameEditM->text() : QString();
    s.UpdateScript = EditFileNameUpd->text();
    s.DbCharSet = cbDbCharSet->isChecked();
    s.FldCharSet = cbFldCharSet->isChecked();
    s.CmpAll = cbCmpAll->isChecked();
    // Pointers to the fields in the order of the kinds table, the counterpart of the array in
    // loadSettings.
    bool *kinds[] = {&s.CmpDmn, &s.CmpFnc, &s.CmpCnr, &s.CmpExc, &s.CmpTbl, &s.CmpViw, &s.CmpPrc, &s.CmpTrg,
                     &s.CmpIdx, &s.CmpRol, &s.CmpGnt, &s.CmpPrk, &s.CmpFrk, &s.CmpUnq, &s.CmpChk, &s.CmpDsc};
    for (size_t i = 0; i < kindBoxes.size(); ++i)
        *kinds[i] = kindBoxes[i]->isChecked();
    s.ShowDbTree = cbShowDbTree->isChecked();
    s.ShowMetadata = cbShowMetadata->isChecked();
    s.RepeatCompareUpdate = cbRepeat->isChecked();
    s.LogDate = cbLogDate->isChecked();
    s.LogTime = cbLogTime->isChecked();
    s.FullLog = cbFullLog->isChecked();
    s.BreakOnError = cbBreakOnError->isChecked();
    s.WindowSizeTag = m_windowSizeTag;
    s.UpdateTreeMode = FUpdateTreeMode;
    try {
        s.save(m_folder);
    } catch (const std::exception &e) {
        // A failed save is reported in the summary log without a dialog, and the window carries on
        // closing.
        LogSummary(QString::fromLocal8Bit(e.what()));
    }
}

void TSKEMForm::saveAliases()
{
    try {
        m_dbManager.SaveAliases(m_aliases);
    } catch (const std::exception &e) {
        showMessage(QString::fromLocal8Bit(e.what()));
    }
}

int TSKEMForm::execDialog(QDialog *dialog)
{
    // With a hook set, the dialog is not run modally; the hook has to accept or reject it. A
    // dialog it leaves untouched has the result 0, which is Rejected, so callers treat it as
    // cancelled.
    if (dialogHook) {
        dialogHook(dialog);
        return dialog->result();
    }
    return dialog->exec();
}

void TSKEMForm::showMessage(const QString &message)
{
    // The message is logged before it is shown, so it stays readable after the box is closed. This
    // needs LogMemo, so the method cannot be used before the Compare page is built.
    LogMemo->appendPlainText(QStringLiteral("!!! Error: ") + message);
    if (messageHook)
        messageHook(message);
    else
        QMessageBox::warning(this, windowTitle(), message);
}

bool TSKEMForm::askQuestion(const QString &question)
{
    if (questionHook)
        return questionHook(question);
    return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TSKEMForm::LogLine(const QString &message)
{
    QString prefix;
    // Read once, so that the lines of a longer message all carry the same time.
    const QDateTime now = QDateTime::currentDateTime();
    if (cbLogDate->isChecked())
        prefix += now.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ');
    if (cbLogTime->isChecked())
        prefix += now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ');
    // An empty message is replaced by a space so that it still leaves a line with its prefix in
    // the log.
    for (const QString &line : model::splitLines(message.isEmpty() ? QStringLiteral(" ") : message))
        LogMemo->appendPlainText(prefix + line);
    LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

// Writes the text without date or time, whatever the two boxes say.
void TSKEMForm::LogRaw(const QString &message)
{
    LogMemo->appendPlainText(message);
    LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

void TSKEMForm::LogSummary(const QString &message)
{
    LogMemoSum->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                + QLatin1Char(' ') + message);
}

std::optional<config::TDbInfoRec> TSKEMForm::aliasNamed(const QString &name) const
{
    // Returns a copy of the record. A pointer into m_aliases could be left dangling when an alias
    // is added or deleted while a caller still uses it.
    if (const config::TDbInfoRec *rec = config::findAlias(m_aliases, name))
        return *rec;
    return std::nullopt;
}

// Takes a snapshot of the widgets so that the job works on its own data and does not read the
// window while it runs. master and target stay empty when nothing is selected or the name is not
// found.
session::CompareRequest TSKEMForm::compareRequest() const
{
    session::CompareRequest r;
    r.scriptMode = cbMScript->isChecked();
    r.masterScriptFile = FilenameEditM->text();
    r.masterScriptLines = SynMemoM->toPlainText().split(QLatin1Char('\n'));
    if (MComboBox->currentIndex() >= 0)
        r.master = aliasNamed(MComboBox->currentText());
    if (TComboBox->currentIndex() >= 0)
        r.target = aliasNamed(TComboBox->currentText());
    quint16 mask = 0;
    // Each ticked kind sets the bit of its position in kindBoxes. Domain (0) and Table (4) alone
    // give 1 + 16 = 17; with all 16 boxes ticked the mask is 65535.
    for (size_t i = 0; i < kindBoxes.size(); ++i)
        if (kindBoxes[i]->isChecked())
            mask |= quint16(1u << i);
    r.mask = mask;
    r.dbCharSet = cbDbCharSet->isChecked();
    r.fldCharSet = cbFldCharSet->isChecked();
    r.showMetadata = cbShowMetadata->isChecked();
    r.showDbTree = cbShowDbTree->isChecked();
    r.fullLog = cbFullLog->isChecked();
    return r;
}

exec::RunOptions TSKEMForm::runOptions() const
{
    return {cbBreakOnError->isChecked(), cbFullLog->isChecked()};
}

void TSKEMForm::showCompareLog()
{
    PageControl->setCurrentIndex(1);
    PageControlCmp->setCurrentIndex(0);
    if (auto *logs = findChild<QTabWidget *>(QStringLiteral("PageControlLog")))
        logs->setCurrentIndex(0);
    LogMemo->setFocus();
}

// Does not check for a job already running, so callers test isBusy first. The optional done
// function runs after Terminate is switched off again and may touch widgets.
void TSKEMForm::startWork(std::function<void(session::SkemSession &)> job, std::function<void()> done)
{
    CmdTerminate->setEnabled(true);
    m_worker->run(std::move(job), [this, done = std::move(done)] {
        CmdTerminate->setEnabled(false);
        if (done)
            done();
    });
}

void TSKEMForm::CompareBtnClick()
{
    // The button is disabled during its own job, but other jobs share the same worker, so the
    // state is tested as well.
    if (isBusy())
        return;
    const session::CompareRequest request = compareRequest();
    CompareBtn->setEnabled(false);
    UpdateBtn->setEnabled(false);
    // The tree and the two containers describe the previous compare and are emptied together, so
    // no old result is on show while the new one is being made.
    TreeViewDb->clear();
    m_treeObjects.clear();
    m_twins.clear();
    lblMStatus->setText(QStringLiteral("??"));
    lblTStatus->setText(QStringLiteral("??"));
    showCompareLog();
    // Shared pointers let the job hand its result to the callback, as both run after this method
    // has returned. The start value Failed keeps Update disabled if the job ends without setting
    // an outcome.
    auto outcome = std::make_shared<session::CompareOutcome>(session::CompareOutcome::Failed);
    auto terminated = std::make_shared<bool>(false);
    startWork([this, request, outcome, terminated](session::SkemSession &s) {
        *outcome = s.CompareDatabases(request, *m_host);
        *terminated = m_host->terminated();
    }, [this, outcome, terminated] {
        CompareBtn->setEnabled(true);
        // Update depends on the outcome alone, while storing the script and the closing log line
        // also require that the run was not terminated.
        UpdateBtn->setEnabled(*outcome == session::CompareOutcome::Finished);
        if (*outcome == session::CompareOutcome::Finished && !*terminated) {
            // The save action is of use only when a file name for the update script has been
            // entered.
            if (!EditFileNameUpd->text().isEmpty())
                CmdUpdScriptSave->setEnabled(true);
            CmdUpdScriptSaveExecute();
            LogLine(QStringLiteral("< Compare finished! >"));
        }
    });
}

void TSKEMForm::UpdateBtnClick()
{
    if (isBusy())
        return;
    CompareBtn->setEnabled(false);
    // Not enabled again in the callback: once an update has run, a new compare is needed before
    // the next one.
    UpdateBtn->setEnabled(false);
    showCompareLog();
    const exec::RunOptions options = runOptions();
    // The batch box may have been ticked while the update ran. Compare then stays off, because in
    // batch mode the Start button takes its place.
    startWork([this, options](session::SkemSession &s) { s.UpdateTarget(*m_host, options); },
              [this] { CompareBtn->setEnabled(!cbBatch->isChecked()); });
}

void TSKEMForm::BtnBatchUpdateClick()
{
    if (isBusy())
        return;
    session::BatchRequest request;
    request.compare = compareRequest();
    request.breakOnError = cbBreakOnError->isChecked();
    request.repeat = cbRepeat->isChecked();
    request.run = runOptions();
    // Each entry carries the row number, so that the row can be selected and unticked later, and a
    // copy of the alias record. With rows 1 and 3 ticked the request holds two items, numbered 1
    // and 3. Rows whose alias is not found are left out.
    for (int i = 0; i < CheckListBoxCompSel->count(); ++i) {
        QListWidgetItem *item = CheckListBoxCompSel->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (std::optional<config::TDbInfoRec> rec = aliasNamed(item->text()))
            request.items.push_back({i, *rec});
    }
    BtnBatchUpdate->setEnabled(false);
    // Adding an alias refills the target list, and the row numbers stored in the request would
    // then point to other databases. The actions are blocked for the run, and FBatchRunning does
    // the same for the keys.
    for (QAction *a : {CmdAddAliasAct, CmdCpyAliasAct, CmdEdtAliasAct, CmdDelAliasAct})
        a->setEnabled(false);
    FBatchRunning = true;
    TreeViewDb->clear();
    m_treeObjects.clear();
    m_twins.clear();
    startWork([this, request](session::SkemSession &s) { s.BatchCompareUpdate(request, *m_host); }, [this] {
        for (QAction *a : {CmdAddAliasAct, CmdCpyAliasAct, CmdEdtAliasAct, CmdDelAliasAct})
            a->setEnabled(true);
        BtnBatchUpdate->setEnabled(cbBatch->isChecked());
        FBatchRunning = false;
    });
}

void TSKEMForm::CmdTerminateExecute()
{
    // This is a request and does not wait. The controls come back when the job has ended and its
    // callback runs.
    m_worker->requestTerminate();
    LogLine(QStringLiteral("Terminate..."));
}

void TSKEMForm::CmdClearLogExecute()
{
    LogMemo->clear();
}

void TSKEMForm::CmdWindowSizeExecute()
{
    // The tag selects the size to apply now and next is the tag for the following call. Tag 0
    // gives 808x578, tag 1 gives 1032x746, tag 2 gives 648x480, and then it starts again at 0. The
    // clamp keeps a tag outside 0 to 2 from reading past the table.
    static const struct { int w, h, next; const char *caption; } steps[] = {
        {808, 578, 1, "-> 640x480"}, {1032, 746, 2, "-> 640x480"}, {648, 480, 0, "-> 800x600"}};
    const auto &step = steps[std::clamp(m_windowSizeTag, 0, 2)];
    resize(step.w, step.h);
    move(-4, -4);
    m_windowSizeTag = step.next;
    CmdWindowSize->setText(QLatin1String(step.caption));
    CmdWindowSize->setToolTip(QLatin1String(step.caption));
}

void TSKEMForm::cbCmpAllClick()
{
    for (QCheckBox *b : kindBoxes)
        b->setChecked(cbCmpAll->isChecked());
}

// Brings the controls in line with the script and batch boxes. It also serves as the handler for a
// change of master and is called at start, so it has to give the right state when run repeatedly.
void TSKEMForm::cbMScriptClick()
{
    const bool script = cbMScript->isChecked();
    const bool batch = cbBatch->isChecked();
    MComboBox->setEnabled(!script);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblMaster")))
        label->setEnabled(!script);
    FilenameEditM->setEnabled(script);
    // At most one of the two start buttons is enabled, depending on the mode, and neither is while
    // a job runs.
    CompareBtn->setEnabled(!batch && !isBusy());
    BtnBatchUpdate->setEnabled(batch && !isBusy());
    // The index is -1 when the page is not in the tabs. The tests below prevent a second insertion
    // or the removal of a wrong page. removeTab does not delete the widget, so it can be inserted
    // again.
    const int targetsTab = PageControlOpt->indexOf(TabTargets);
    if (batch) {
        if (targetsTab < 0)
            PageControlOpt->insertTab(1, TabTargets, QStringLiteral("Target Databases"));
        PageControlOpt->setCurrentWidget(TabTargets);
        // Has to come before the loop at the end, which marks the master's row in the new entries.
        refillBatchList();
    } else {
        if (targetsTab >= 0)
            PageControlOpt->removeTab(targetsTab);
        PageControlOpt->setCurrentIndex(0);
    }
    // In batch mode the target is set row by row through WindowHost::batchSelect, so the user
    // cannot choose one here.
    TComboBox->setEnabled(!batch);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTarget")))
        label->setEnabled(!batch);
    for (int i = 0; i < CheckListBoxCompSel->count(); ++i) {
        QListWidgetItem *item = CheckListBoxCompSel->item(i);
        // The master cannot be its own target.
        const bool isMaster = !script && batch && item->text() == MComboBox->currentText();
        // The enabled flag is also given back, so that a former master becomes available as a
        // target again. In script mode no row is held back, since the master is then a script and
        // not one of the aliases.
        item->setFlags(isMaster ? item->flags() & ~Qt::ItemIsEnabled : item->flags() | Qt::ItemIsEnabled);
        if (isMaster)
            item->setCheckState(Qt::Unchecked);
    }
}

void TSKEMForm::refillBatchList()
{
    CheckListBoxCompSel->clear();
    for (const config::TDbInfoRec &rec : m_aliases) {
        auto *item = new QListWidgetItem(rec.Alias);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the view draw a check box. A refill leaves all rows
        // unticked, so earlier choices are lost.
        item->setCheckState(Qt::Unchecked);
        CheckListBoxCompSel->addItem(item);
    }
}

// Also run by RefreshAliasCombo, so a change to the aliases clears the ticks in the backup list as
// well.
void TSKEMForm::refillBackupBatchList()
{
    CheckListBoxBR->clear();
    for (const config::TDbInfoRec &rec : m_aliases) {
        auto *item = new QListWidgetItem(rec.Alias);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        CheckListBoxBR->addItem(item);
    }
}

void TSKEMForm::FilenameEditMAfterDialog(const QString &file)
{
    QFile f(file);
    // If the file cannot be opened, the memo keeps its former text and the page still changes.
    if (f.open(QIODevice::ReadOnly)) {
        const ddl::TScriptText script = ddl::ReadScriptText(f.readAll(), EditScriptCharset->text());
        // The text is shown even when reading reported a problem; the message follows, so the user
        // can look at what was read.
        SynMemoM->setPlainText(script.text);
        if (!script.ok)
            showMessage(script.error);
    }
    PageControl->setCurrentIndex(1);
    PageControlCmp->setCurrentIndex(0);
    if (auto *logs = findChild<QTabWidget *>(QStringLiteral("PageControlLog")))
        logs->setCurrentIndex(1);
}

void TSKEMForm::BRComboBoxChange(QComboBox *combo)
{
    // Any combo other than the two on the Compare page is taken to be the one on the backup page.
    QLabel *label = combo == MComboBox ? lblMPath : combo == TComboBox ? lblTPath : lblBRPath;
    const std::optional<config::TDbInfoRec> rec
        = combo->currentIndex() >= 0 ? aliasNamed(combo->currentText()) : std::nullopt;
    label->setText(rec ? rec->DbPath : QString());
}

void TSKEMForm::RefreshAliasCombo(QComboBox *combo)
{
    const int position = combo->currentIndex();
    const QString text = combo->currentText();
    // Clearing and filling would otherwise send change signals for intermediate states, and for
    // the master combo these would run cbMScriptClick. As the signals are blocked, the label is
    // updated by the direct call below.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const config::TDbInfoRec &rec : m_aliases)
        combo->addItem(rec.Alias);
    // The selection follows the name first and the position second. With A, B, C and B selected,
    // deleting B selects C, now at position 1. Deleting C while it is selected leaves position 2
    // of 2 entries, so nothing is selected. A renamed alias keeps its place through the position.
    const int found = text.isEmpty() ? -1 : combo->findText(text);
    if (found >= 0)
        combo->setCurrentIndex(found);
    else if (position >= 0 && position < combo->count())
        combo->setCurrentIndex(position);
    else
        combo->setCurrentIndex(-1);
    BRComboBoxChange(combo);
    refillBackupBatchList();
}

void TSKEMForm::addAliasRecord(const config::TDbInfoRec &rec)
{
    // The record goes to the end of both m_aliases and DBListBox, which keeps row and index equal.
    // The list is sorted again at the next start.
    m_aliases.push_back(rec);
    DBListBox->addItem(rec.Alias);
    DBListBox->setCurrentRow(DBListBox->count() - 1);
    for (QComboBox *combo : {MComboBox, TComboBox, BRComboBox})
        RefreshAliasCombo(combo);
    refillBatchList();
    saveAliases();
}

void TSKEMForm::CmdAddAlias()
{
    TDbInfoDlg dialog(this, model::DefaultAdminPassword);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    addAliasRecord(dialog.record());
}

void TSKEMForm::CmdCpyAlias()
{
    TDbInfoDlg dialog(this, model::DefaultAdminPassword);
    const int row = DBListBox->currentRow();
    // Without a selected row this acts like adding a new alias, with the dialog at its start
    // values.
    if (row >= 0) {
        dialog.setWindowTitle(QStringLiteral("Add Alias (Copy)..."));
        dialog.setRecord(m_aliases[size_t(row)]);
    }
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    addAliasRecord(dialog.record());
}

void TSKEMForm::CmdEdtAlias()
{
    const int row = DBListBox->currentRow();
    if (row < 0)
        return;
    TDbInfoDlg dialog(this);
    dialog.setWindowTitle(QStringLiteral("Edit Alias..."));
    dialog.setRecord(m_aliases[size_t(row)]);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // Replaced in place, without sorting, so the row number stays valid for the lines that follow.
    m_aliases[size_t(row)] = dialog.record();
    DBListBox->item(row)->setText(m_aliases[size_t(row)].Alias);
    for (QComboBox *combo : {MComboBox, TComboBox, BRComboBox})
        RefreshAliasCombo(combo);
    saveAliases();
}

void TSKEMForm::CmdDelAlias()
{
    const int row = DBListBox->currentRow();
    if (row < 0)
        return;
    if (!askQuestion(QStringLiteral("Delete alias: ") + m_aliases[size_t(row)].Alias + QStringLiteral("?")))
        return;
    m_aliases.erase(m_aliases.begin() + row);
    // takeItem removes the row but hands the item to the caller, who has to delete it. The same
    // row was just erased from m_aliases, so list and vector still match.
    delete DBListBox->takeItem(row);
    // Selects the entry that moved up into the gap, or the new last one: after deleting row 2 of
    // rows 0 to 2, row 1 is selected.
    if (DBListBox->count() > 0)
        DBListBox->setCurrentRow(std::min(row, DBListBox->count() - 1));
    for (QComboBox *combo : {MComboBox, TComboBox, BRComboBox})
        RefreshAliasCombo(combo);
    saveAliases();
}

} // namespace skem::ui
