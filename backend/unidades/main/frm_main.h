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

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "main/documents/DocumentLists.h"
#include "main/lists/ProductList.h"
#include "main/ribbon/RibbonRules.h"

#include <QDate>
#include <QMainWindow>
#include <QHash>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class TfrmDocEditor;
class TfrmFlotante;
class TfrmReportsPanel;
class TfrmSplash;
namespace qv { class MemoryTable; }
namespace qv::products { class CaptionedList; }
namespace qv::mainwin { class SyncCloseGate; }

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
    // Everything the logged user's rights show, hide or enable in this window:
    // the layout, the privilege table, the cost column, templates and importers.
    // Run on every change of user or data source, however the user arrived.
    void applyUserRights();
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
    void cmdBarberiaClick();
    void cmdAsocClick();
    void cmdInVhClick();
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
    void lblInvOutClick();
    void cmdajustarBDClick();
    void cmdAjustarBDCClick();
    void cmdAddUserClick();
    void lblProvAddClick();
    void linkClick(const QString &address);

    // Cloud synchronisation (main/sync/SyncTriggers.h). The timer is on only on the
    // server terminal with the cloud module and a positive number of minutes.
    QTimer *tSincronizar = nullptr;
    int FMinutosSubir = 0;
    void tSincronizarTimer();
    void updateDataOnline(const QDate &end, const QDate &start);
    void cmdSinc1Click();
    // Step 3 of the close query; false refuses the close.
    bool syncCloseGate();

    // Online payments (main/sync/OnlinePayments.h).
    qv::MemoryTable *memAbonosonline = nullptr;
    void cmdUpdateAbOnlineClick();
    void cmdAplicarAbonoClick();
    void cmdCancelarClick();
    // The credit payment window for a cloud payment: true on OK. Installed where
    // that window exists; while unset "Aplicar" is disabled.
    std::function<bool(QWidget *parent, int idDoc, bool stamped, bool withBill, qv::Currency amount, qint64 onlineId)>
        applyOnlinePayment;

    // The product list (main/lists/ProductList.h); the mode is cmdEstatus's Tag.
    int productMode() const { return m_productQuery.active ? 1 : 0; }
    const qv::mainwin::ProductListQuery &productQuery() const { return m_productQuery; }
    void reloadProducts();
    void cmdBuscarClick();
    void cxButton2Click();
    void cmdFiltroClick();
    void cmdEstatusClick();
    void SetProductsVirtual(int value);
    void cmdOnVirtualClick() { SetProductsVirtual(1); }
    void cmdOffVirtualClick() { SetProductsVirtual(0); }
    void lblProdAddClick();
    void lblProdEditClick();
    void cmdProdDeleteClick();
    void cmdExportExClick();
    void dxBarLargeButton3Click();
    // The product cloud calls of the list; tests replace them.
    std::function<qv::mainwin::ProductCloud()> productCloud;

    // The client, supplier, vehicle and user lists (main/lists/RecordLists.h).
    void reloadRecordList(const QString &area);
    // The ID of the focused row of a record list (0 when it is empty).
    int focusedId(const char *view) const;
    QVariant focusedValue(const char *area, const QString &field) const;
    void focusRecord(const char *area, int id);
    void lblClientAddClick();
    void lblClientEditClick();
    void lblClientDeleteClick();
    void cmdRelationprodClick();
    void lblProvEditClick();
    void lblProvDeleteClick();
    void cmdVehiculosaddClick();
    void cmdVehiculoseditClick();
    void cmdVehiculosDeleteClick();
    void cmdHistoricoVClick();
    void cmdEditUserClick();
    void cmdDeleteUserClick();
    void dxBarLargeButton16Click();
    void cmdSaldosClick();
    void cmdPrinterTarjetaClick();
    void cmdLotesClick();
    void cmdImagenesClick();
    void cmdRFotosClick();
    void cmdEnvasesClick();
    // The price panel: the focused product's sale prices.
    void loadPrices();
    void dxBarLargeButton17Click();

    // The "Formatos" bar.
    void cmdFormatProductosClick();
    void cmdFormatClientClick();
    void cmdFormatProvClick();

    // "LLenado de garrafones".
    void cmdComfigBClick();
    // The three "Importar" buttons (clients, suppliers, products).
    void cmdImportClientesClick() { importSheet(0); }
    void cmdImportProvClick() { importSheet(1); }
    void cmdImportClick() { importSheet(2); }
    void importSheet(int kind);
    // The product grid: importer, preloaded catalogue, inventory adjustment.
    void cmdImportadorClick() { productGrid(0); }
    void cmdProductosPreClick() { productGrid(1); }
    void cmAjusteInvClick() { productGrid(2); }
    void productGrid(int tag);

    // The "Área de ventas" tab (frm_main_documents.cpp, rules in main/documents).
    enum DocList { sqlQryDocs, sqlDocsOut, sqlDocsOutDetail, sqlFacturas, sqlFacturasItems, sqlComplementos, sqlTickets,
                   DocListCount };
    qv::MemoryTable *documentRows(DocList list) const;
    bool documentListOpen(DocList list) const;
    void cmdFilterClick();
    void pcDocsChange(int index);
    void EnableDocumentActions(int page);
    void tvDocsFocusedRecordChanged();
    void cmdPrintClick();
    void dxBarLargeButton6Click();
    void cmdDocToBillsClick();
    void cmdDocToNoteClick();
    void cmdAddpagoClick();
    void cmdPagosClick();
    void cmdConsultarClick();
    void lblDocRetClick();
    void cmdAplicarDevClick();
    void cmdPaymnetClick();
    void cmdNoteCClick();
    void cmdApartadoClick();
    void cmdSendAddClick();
    void cmPaymentStClick();
    void tvDocsFOLIO_TMPPropertiesButtonClick();
    void cmdCancelbillClick();
    void cmdStatusCancelClick();
    void cmdRBillClick();
    void cmdSaveBillsClick();
    void cmdEnviarEmailClick();
    void send_emailData();

    // Windows of other modules and programs beside the executable (frm_main_navigation.cpp).
    void dxBarLargeButton15Click();
    void dxBarLargeButton10Click();
    void cmdCalendarioClick();
    void cmdEmailClick();
    void cmdListpedidosonlineClick();
    void cmdFondoCajaClick();
    void cmdMesasClick();
    void cmdCajeroClick();
    void cmdFinalizadosClick();
    void dxBarLargeButton7Click();
    void cmdAsignarChoferClick();
    void dxBarLargeButton11Click();
    void cmdentregaClick();
    void cmdConfigCobranClick();
    void cmdComplexOperClick();
    void cmdBillModClick();
    void cmdCartaporteClick();
    void cmdConsultaSoliitudesClick();
    void btnInNubeClick();
    void cmdRemotoClick();
    void lblViewInHIstClick();
    void lblViewOutHistClick();
    void lblViewIOHistClick();
    void cmdRecogerClick();
    void cmdRentalargeClick();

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
    // Whether the user's rights and the modules let a button run now (its row of
    // the privilege table, else its tab's): every ribbon handler passes here.
    bool mayRun(const QString &name) const;
    qv::mainwin::RibbonInputs ribbonInputs() const;
    QHash<QString, QString> m_tabOf; // ribbon button -> its tab
    // A list column named as its view and field ("tvProductsPRICE_COST").
    bool columnElement(const QString &name, QString *view, QString *field) const;
    void applyColumnRules(const QString &view);
    struct RuledView {
        QTableView *view = nullptr;
        const qv::MemoryTable *rows = nullptr;
    };
    QMap<QString, RuledView> m_ruledViews;
    QHash<QString, QSet<QString>> m_hiddenColumns; // view -> fields a rule hides
    QHash<QString, QSet<QString>> m_ruledFields;   // view -> fields some rule names
    void fillInformationPanel();
    void applySkin(const QString &name);
    void afterDocumentEditor();
    void releaseFolios();
    void showStatusUser();
    bool runBackup();
    // The wait window of a long call: shown with a text, freed with "".
    std::function<void(const QString &)> waitHook(TfrmSplash *&wait);
    void buildLists();
    QList<qv::mainwin::ProductRow> selectedProducts() const;
    bool productsEmpty() const;
    // The focused product's row of sqlProdView; the first shown one when the focus is on none.
    int focusedProductRow() const;
    void focusProduct(int id);
    // A list export: only the columns the grid shows.
    void exportShownColumns(const QTableView *view);
    // Empties every list of the window (a change of data source).
    void closeAllLists();
    // The columns of the product list the server settings and the user's rights allow.
    void custom_viewproductos();

    struct DocumentList {
        qv::MemoryTable *rows = nullptr;
        QTableView *view = nullptr;
        qv::products::CaptionedList *model = nullptr;
        qv::SqlStatement query;
        bool open = false;
    };
    DocumentList m_docLists[DocListCount];
    QTabWidget *tsFacturacion = nullptr;
    void buildDocumentPages(QWidget *area);
    qv::mainwin::docs::UserScope documentScope() const;
    bool openDocumentList(DocList list, const qv::SqlStatement &query);
    void closeDocumentList(DocList list);
    void openDocumentDetail(DocList master, DocList detail, qv::SqlStatement (*query)(int, int));
    // Runs the list's statement again and focuses the row with that id.
    void reopenDocumentList(DocList list, int focusId = -1);
    int focusedDocRow(DocList list) const;
    QVariant focusedDocValue(DocList list, const char *field) const;
    int focusedDocInt(DocList list, const char *field) const;
    QString focusedDocText(DocList list, const char *field) const;
    DocList electronicList() const;
    bool documentWindowAvailable(const QString &name, int page) const;
    void setDocumentAction(const QString &name, bool enabled, int page);
    void finalUploadStep();
    void openDocumentEditorFor(int docClass);
    bool cancelFocusedDocument();
    bool cancelFocusedInvoice();
    bool cancelFocusedComplement();
    void reverseCancelledComplement(int id, const QString &auditReason);
    bool m_showFolioTmp = false;
    void applyFolioTmpColumn();
    void showProductSyncColumn(bool shown);
    void restartSyncTimer();
    bool writeKeyFile();
    void enableInstalledWindows();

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
    QWidget *pnFindPanel = nullptr;
    // Rows of the product list that hold the find panel's text; the rest hidden.
    void applyFindPanel();
    // After a saved entry or output: stock alert, list, and today's upload.
    void afterStockMove(bool probeCloud);
    QWidget *pnAbonosEnlinea = nullptr;
    QTableView *m_reportView = nullptr;
    TfrmReportsPanel *m_reports = nullptr;
    qv::MemoryTable *memReporte = nullptr;
    QMap<QString, QTableView *> m_views; // stored layout name -> grid view
    QLabel *m_status0 = nullptr, *m_status1 = nullptr, *lbProgT = nullptr;
    QProgressBar *barSinc = nullptr;
    TfrmDocEditor *m_ptvEditor = nullptr;
    TfrmFlotante *m_pickups = nullptr; // created once when the pick-up date setting is on
    void createPickupList();
    bool m_shown = false;
    bool m_closing = false;
    // The session the rights were last applied for; a window that changed the
    // user (a sale screen's switch, the floor plan's) makes them apply again.
    int m_rightsUser = -1;
    int m_rightsMask = -1;
    void rightsFollowUser();
    qv::mainwin::ProductListQuery m_productQuery;
    qv::products::CaptionedList *m_productList = nullptr;
    QMap<QString, qv::MemoryTable *> m_lists;  // work area -> its rows
    QMap<QString, QTableView *> m_listViews;   // work area -> its grid
    std::unique_ptr<qv::mainwin::SyncCloseGate> m_syncGate;
};

extern TfrmMain *frmMain;
