#pragma once
// The main window of skemtool: aliases, compare settings, log panes, the
// update script and the views of the last compare, the Backup/Restore tab and
// the Tools menu.
//
// Handlers stay short: they read the boxes into a request and hand the work to
// the work thread (SkemWorker); the work reports back through the window's
// host, in the order of its calls. While work runs, the session belongs to the
// work thread; the window reads it only when the work waits on the window or
// has finished. Message boxes and dialogs go through hooks when tests set them.

#include "aliasfile.h"
#include "skemsession.h"
#include "skemsettings.h"

#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>
#include <set>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;
class QStatusBar;

namespace skem::script {
struct TStatement;
}
namespace skem::model {
class TDbObj;
}

namespace skem::ui {

class SkemWorker;
class WindowHost;
class WindowServiceHost;

class TSKEMForm : public QMainWindow
{
    Q_OBJECT
public:
    // `folder` holds the alias file and the ini (the user's configuration folder).
    explicit TSKEMForm(const QString &folder = config::configFolder(), QWidget *parent = nullptr);
    ~TSKEMForm() override;

    // Test hooks: a message box, a Yes/No question, a modal dialog (the hook sets
    // its boxes and its result instead of exec()).
    std::function<void(const QString &)> messageHook;
    std::function<bool(const QString &)> questionHook;
    std::function<void(QDialog *)> dialogHook;

    bool isBusy() const;
    session::SkemSession &session();
    config::AliasList &aliases() { return m_aliases; }

    // Handlers (component names of the window).
    void CompareBtnClick();
    void UpdateBtnClick();
    void BtnBatchUpdateClick();
    void CmdTerminateExecute();
    void CmdClearLogExecute();
    void CmdWindowSizeExecute();
    void cbCmpAllClick();
    void cbMScriptClick();
    void FilenameEditMAfterDialog(const QString &file);
    void BRComboBoxChange(QComboBox *combo);
    void CmdAddAlias();
    void CmdCpyAlias();
    void CmdEdtAlias();
    void CmdDelAlias();
    void RefreshAliasCombo(QComboBox *combo);
    void refillBatchList();
    void refillBackupBatchList();

    // Update script page.
    void ShowStatementSequence();
    void ShowStatementTree();
    void CmdStatSeqTreeExecute();
    void TreeViewChange();
    void CmdItemEnableExecute();
    void CmdItemDisableExecute();
    void toggleSelectedStatement();
    void CmdItemEdtExecute();
    void CmdItemMoveUpExecute();
    void CmdItemMoveDnExecute();
    void CmdUpdScriptSaveExecute();

    // Backup/Restore tab.
    void BtnBackupClick();
    void BtnRestoreClick();
    void BtnBatchBRClick();
    void cbBatchBRClick();
    void BtnValidateClick();
    void BtnBatchValidateClick();

    // Tools.
    void CmdSyncDataExecute();
    void CmdSyncTablesExecute();
    void CmdGenUpdateExecute();
    void CmdDropCtrExecute();

    // Log panes (window thread).
    void LogLine(const QString &message);
    void LogRaw(const QString &message);
    void LogSummary(const QString &message);
    void showMessage(const QString &message);
    bool askQuestion(const QString &question);

    // Filled by the compare (window thread, the work waiting).
    void BuildDbTree();
    void TreeViewDbChange();
    void showScript(const QStringList &lines, const QStringList &notes);
    void setStatementImage(script::TStatement *statement, int image);

    int FUpdateTreeMode = 0;
    int FMarkedLine = 0;
    std::set<int> FDiffLines;
    bool FBatchRunning = false;

    // Components.
    QTabWidget *PageControl;
    QTabWidget *PageControlCmp;
    QListWidget *DBListBox;
    QPlainTextEdit *LogMemoSum;
    QPlainTextEdit *LogMemo;
    QPlainTextEdit *SynMemoM;
    QComboBox *MComboBox;
    QComboBox *TComboBox;
    QComboBox *BRComboBox;
    QLabel *lblMPath;
    QLabel *lblTPath;
    QLabel *lblMStatus;
    QLabel *lblTStatus;
    QLabel *lblBRPath;
    QPushButton *CompareBtn;
    QPushButton *UpdateBtn;
    QPushButton *BtnBatchUpdate;
    QCheckBox *cbBreakOnError;
    QCheckBox *cbBatch;
    QCheckBox *cbMScript;
    QLineEdit *FilenameEditM;
    QLineEdit *EditScriptCharset;
    QTabWidget *PageControlOpt;
    QWidget *TabTargets;
    QListWidget *CheckListBoxCompSel;
    QProgressBar *Gauge;
    QCheckBox *cbCmpAll;
    std::vector<QCheckBox *> kindBoxes; // in mask bit order
    QCheckBox *cbDbCharSet;
    QCheckBox *cbFldCharSet;
    QCheckBox *cbShowDbTree;
    QCheckBox *cbShowMetadata;
    QCheckBox *cbRepeat;
    QCheckBox *cbLogDate;
    QCheckBox *cbLogTime;
    QCheckBox *cbFullLog;

    QTreeWidget *TreeView;
    QPlainTextEdit *UpdMemo;
    QPlainTextEdit *ErrorMemo;
    QLabel *lblLine;
    QLabel *lblCaret;
    QLineEdit *EditFileNameUpd;
    QAction *CmdStatSeqTree;
    QAction *CmdItemEnable;
    QAction *CmdItemDisable;
    QAction *CmdItemEdt;
    QAction *CmdItemMoveUp;
    QAction *CmdItemMoveDn;
    QAction *CmdUpdScriptSave;

    QPlainTextEdit *MemoMetaDataM;
    QPlainTextEdit *MemoMetaDataT;
    QTreeWidget *TreeViewDb;
    QPlainTextEdit *MemoTreeM;
    QPlainTextEdit *MemoTreeT;

    QPushButton *BtnBackup;
    QPushButton *BtnRestore;
    QPushButton *BtnBatchBR;
    QPushButton *BtnValidate;
    QPushButton *BtnBatchValidate;
    QCheckBox *cbVerbose;
    QCheckBox *cbBatchBackup;
    QCheckBox *cbBatchRestore;
    QListWidget *CheckListBoxBR;
    QTabWidget *PageControlBR;
    QWidget *TabBRDatabases;
    QPlainTextEdit *MemoService;
    QLabel *StatusBarBR;
    std::vector<QCheckBox *> backupBoxes;
    std::vector<QCheckBox *> restoreBoxes;
    std::vector<QCheckBox *> validateBoxes;

    QAction *CmdAddAliasAct;
    QAction *CmdCpyAliasAct;
    QAction *CmdEdtAliasAct;
    QAction *CmdDelAliasAct;
    QAction *CmdClearLog;
    QAction *CmdWindowSize;
    QAction *CmdTerminate;
    QAction *CmdSyncData;
    QAction *CmdSyncTables;
    QAction *CmdGenUpdate;
    QAction *CmdDropCtr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class WindowHost;
    friend class WindowServiceHost;

    void buildOptionsTab();
    void buildCompareTab();
    QWidget *buildLogPage();
    QWidget *buildScriptPage();
    void buildScriptPage(QWidget *page);
    void buildBackupTab();
    void buildActions();
    void loadSettings();
    void saveSettings();
    void saveAliases();
    void applyLayout();
    int execDialog(QDialog *dialog);
    void startWork(std::function<void(session::SkemSession &)> job, std::function<void()> done = {});

    std::optional<config::TDbInfoRec> aliasNamed(const QString &name) const;
    session::CompareRequest compareRequest() const;
    exec::RunOptions runOptions() const;
    void showCompareLog();
    // Appends the alias, selects it, refreshes the alias lists and saves them.
    void addAliasRecord(const config::TDbInfoRec &rec);

    script::TStatement *statementOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *addStatementNode(QTreeWidgetItem *parent, script::TStatement *s, const QString &text);
    void markEditorLine(int line);
    void replaceEditorLines(int first, int count, const QStringList &lines);
    void moveStatement(int direction);
    bool statementMovable(const script::TStatement *s) const;

    QTreeWidgetItem *addObjectNode(QTreeWidgetItem *parent, model::TDbObj *object, int state, bool first,
                                   model::TDbObj *masterTwin);
    void addDependencyNodes(QTreeWidgetItem *node, model::TDbObj *object);
    void colourDiffLines();

    QString m_folder;
    config::TDbManager m_dbManager;
    config::AliasList m_aliases; // the alias list, DBListBox's order
    config::SkemSettings m_settings;
    std::unique_ptr<SkemWorker> m_worker;
    std::unique_ptr<WindowHost> m_host;
    std::unique_ptr<WindowServiceHost> m_serviceHost;
    std::vector<std::unique_ptr<model::TDbObj>> m_treeObjects;
    std::map<model::TDbObj *, model::TDbObj *> m_twins; // tree object -> master counterpart
    int m_windowSizeTag = 0;
    bool m_batchBRRunning = false;
};

} // namespace skem::ui
