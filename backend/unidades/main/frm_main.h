#pragma once
// TfrmMain: the ribbon main window, the hub from which every module opens.
//
// Created once by start-up, it logs the user in (the program ends quietly when
// the login is cancelled), then builds one of two layouts for that user: the
// back office (the ribbon, a QTabWidget of QToolBars, over one work area per
// tab) or, for a point-of-sale-only user, the sales document editor filling the
// window. What the ribbon shows comes from RibbonRules.h; the data steps of
// start-up from MainStartup.h; the backup from BackupArchive.h. A button whose
// window is not built yet keeps its visibility and stays disabled.

#include <QMainWindow>
#include <QMap>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolBar;
class TfrmDocEditor;
class TfrmReportsPanel;
namespace qv { class MemoryTable; }

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Start-up ended the program (login cancelled): destruction does nothing of its own.
    bool FBExit = false;
    // False until show_Form_Main has run; a ribbon tab change does nothing meanwhile.
    bool FBShow = false;
    bool FRestock = false;
    int FRestockCount = 0;
    bool FWelcome = false;

    // The data-source part of start-up; also after a change of data source.
    void create_Form_Main();
    // The user part of start-up: layout, privileges, daily summaries.
    void show_Form_Main();
    // The privilege and module table on the ribbon (back-office layout only).
    void ApplyPrivileges();
    // bit 0 of the user's mask, or every bit of `bits`.
    bool HasPrivilege(int bits) const;
    // Shows and loads the work area of a ribbon tab.
    void tab_change(int index);
    void RefreshStockStatus();

    // Ribbon elements by objectName: a button, a tab page or a bar.
    QAction *action(const QString &name) const;
    bool elementShown(const QString &name) const;

    // Handlers of the buttons built here.
    void cmdOperVentasClick();
    void lblDocNewClick();
    void cmdCatManClick();
    void cmdconfigClick();
    void cmdConfigGClick();
    void cmdSetupClick();
    void cmdSQLEditorClick();
    void cmdListConexClick();
    void cmdRefreshClick();
    void btnlrgserverClick();
    void cmdCloseClick();
    void cmdRespaldarClick();
    void lblInvInClick();
    void lblInvRecalcClick();
    void cmdAddUserClick();
    void lblProvAddClick();
    void linkClick(const QString &address);

    // Kept for the existing callers.
    void openSqlEditor() { cmdSQLEditorClick(); }
    void openSystemReset() { cmdRefreshClick(); }

    // The skin gallery's caption of a skin or group name.
    static QString galleryCaption(const QString &name);

    // Grid layouts to and from persist.xml ("frmMain\").
    void JvFormStorage1StoredValues0Save();
    void JvFormStorage1StoredValues0Restore();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void buildRibbon();
    void buildWorkAreas();
    void buildStatusBar();
    void setShown(const QString &name, bool shown);
    void fillInformationPanel();
    void applySkin(const QString &name);
    void afterDocumentEditor();
    void releaseFolios();
    void showStatusUser();
    bool runBackup();

    QTabWidget *dxRibbon = nullptr;
    QMenu *m_appMenu = nullptr;
    QMenu *dxGaleria = nullptr;
    QMap<QString, QAction *> m_actions;
    QMap<QString, QWidget *> m_tabs;
    QMap<QString, QToolBar *> m_bars;
    QMap<QString, QWidget *> m_areas;
    QWidget *pnPTV = nullptr;
    QTabWidget *pcDocs = nullptr;
    QSplitter *m_pricesSplitter = nullptr;
    QWidget *pnPrecios = nullptr;
    QWidget *pnSearch = nullptr;
    QWidget *pnAbonosEnlinea = nullptr;
    QTableView *m_reportView = nullptr;
    TfrmReportsPanel *m_reports = nullptr;
    qv::MemoryTable *memReporte = nullptr;
    QMap<QString, QTableView *> m_views; // stored layout name -> grid view
    QLabel *m_status0 = nullptr, *m_status1 = nullptr, *lbProgT = nullptr;
    QProgressBar *barSinc = nullptr;
    TfrmDocEditor *m_ptvEditor = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};

extern TfrmMain *frmMain;
