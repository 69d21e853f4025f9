/*
 * Builds and runs the main window of a point-of-sale program: a tabbed ribbon, a stack of work
 * areas, a status bar, and the login that comes before any data is shown. The constructor creates
 * the widgets, then FormCreate asks for the user and reads the switches; the first show event runs
 * FormShow, which applies rights and loads lists. Buttons, tabs, bars and list columns are reached
 * by name through maps, so one call to setShown can hide any of them. A ribbon click passes a
 * rights check, runs its member function and then re-applies rights if the user changed. Closing
 * goes through a backup, a synchronisation gate and the saving of the layout. Nearly all of it
 * leans on the shared dmData and dmDatalocal modules.
 */
#include "main/frm_main.h"
#include "cashier/usersw/frm_changeUsersoft.h"
#include "main/reports/frm_reports_panel.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_configimp.h"

#include "core/admin/frm_resetsistem.h"
#include "core/admin/frm_sql_editor.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/PriceRecalc.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/InstallationSettings.h"
#include "core/session/frm_confirmcancel.h"
#include "core/session/frm_login.h"
#include "core/session/frm_passwordconfirm.h"
#include "core/session/Config.h"
#include "core/session/SupervisorCheck.h"
#include "core/settings/frm_config_general.h"
#include "core/settings/frm_config_terminal.h"
#include "core/settings/frm_database_access.h"
#include "core/settings/frm_ticket_formats.h"
#include "core/ui/ViewLayout.h"
#include "core/ui/frm_splash.h"
#include "main/backup/BackupArchive.h"
#include "main/ribbon/InvoicingActions.h"
#include "main/ribbon/RibbonLayout.h"
#include "main/ribbon/RibbonRules.h"
#include "main/seams/MainSeams.h"
#include "main/startup/MainStartup.h"
#include "main/sync/SyncTriggers.h"
#include "cloud/CloudRequest.h"
#include "cloud/calls/OtherCalls.h"
#include "cloud/upload/Uploads.h"
#include "inventory/outputs/frm_out_editor.h"
#include "inventory/transfer/frm_TransferirEntreBD.h"
#include "products/catalogues/frm_catman.h"
#include "products/workshop/frm_asociaciones.h"
#include "products/workshop/frm_intaller.h"
#include "products/employees/frm_emp_editor.h"
#include "products/suppliers/frm_suppliers.h"
#include "sales/editor/frm_document_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QPixmap>
#include <QSplitter>
#include <QSqlTableModel>
#include <QStatusBar>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>
#include <tuple>
#include <unistd.h>

using namespace qv::mainwin;

TfrmMain *frmMain = nullptr;

namespace {

// The program ini file: beside the executable, named like it with ".ini".
QString programIni()
{
    // No separator is added, so programFolder must end in one. completeBaseName drops only the
    // last suffix: "shop.v2.bin" gives "shop.v2.ini". Both the constructor path and the destructor
    // use this name, so a change here moves the stored skin.
    return TdmData::programFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
           QStringLiteral(".ini");
}

// Takes the first "model name" line and returns what follows its first colon, later colons
// included: "model name : Chip A: 3" gives "Chip A: 3". If the file can't be opened or has no such
// line, the processor architecture is shown instead.
QString cpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        // readLine gives a null string at the end of the stream but an empty, non-null one for a
        // blank line. Testing for empty instead would stop the search at the first blank line.
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
            if (line.startsWith(QLatin1String("model name")))
                return line.section(QLatin1Char(':'), 1).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

qint64 physicalMemoryKb()
{
    // sysconf returns -1 when it can't tell, so both values are checked before use and the result
    // is then 0. The cast comes before the product so that it is done in 64 bits: 2,000,000 pages
    // of 4096 bytes make 8,192,000,000 bytes, or 8,000,000 Kb.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? qint64(pages) * size / 1024 : 0;
}

// A read-only grid that selects whole rows. The object name matters beyond styling: findChild
// calls, the stored layouts and the column rules all look the view up by it, so renaming one
// breaks those links without a build error.
QTableView *gridView(const char *name, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

// The status bar's bar follows a price recalculation; the window stays responsive.
qv::prices::RecalcProgress recalcProgress(QProgressBar *bar)
{
    // The three callbacks keep a plain pointer to the bar, so the bar must outlive the
    // recalculation that holds them. The bar is hidden at rest; start sets the range and shows it,
    // finish hides it again.
    qv::prices::RecalcProgress p;
    p.start = [bar](int maximum) {
        bar->setRange(0, maximum);
        bar->setValue(0);
        bar->show();
    };
    p.step = [bar](int position) {
        bar->setValue(position);
        // The recalculation runs on the interface thread, so events are pumped here or the window
        // would not repaint. User input is left out and stays queued, so that a click can't start
        // another operation halfway through the prices.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    p.finish = [bar] { bar->hide(); };
    return p;
}

// The buttons whose handler is built here; every other button stays disabled.
using Handler = void (TfrmMain::*)();
// The map is a static local, built on the first call and returned by reference, so find and end in
// makeAction refer to the same object. Each key must match the button's name in the ribbon table
// exactly; a mistyped key still compiles and simply leaves its button disabled.
const QMap<QString, Handler> &handlers()
{
    static const QMap<QString, Handler> map = {
        {QStringLiteral("cmdOperVentas"), &TfrmMain::cmdOperVentasClick},
        {QStringLiteral("lblDocNew"), &TfrmMain::lblDocNewClick},
        {QStringLiteral("cmdCatMan"), &TfrmMain::cmdCatManClick},
        {QStringLiteral("cmdconfig"), &TfrmMain::cmdconfigClick},
        {QStringLiteral("cmdBarberia"), &TfrmMain::cmdBarberiaClick},
        {QStringLiteral("cmdAsoc"), &TfrmMain::cmdAsocClick},
        {QStringLiteral("cmdInVh"), &TfrmMain::cmdInVhClick},
        {QStringLiteral("cmdConfigG"), &TfrmMain::cmdConfigGClick},
        {QStringLiteral("cmdSetup"), &TfrmMain::cmdSetupClick},
        {QStringLiteral("cmdSQLEditor"), &TfrmMain::cmdSQLEditorClick},
        {QStringLiteral("cmdListConex"), &TfrmMain::cmdListConexClick},
        {QStringLiteral("cmdRefresh"), &TfrmMain::cmdRefreshClick},
        {QStringLiteral("btnlrgserver"), &TfrmMain::btnlrgserverClick},
        {QStringLiteral("cmdClose"), &TfrmMain::cmdCloseClick},
        {QStringLiteral("cmdRespaldar"), &TfrmMain::cmdRespaldarClick},
        {QStringLiteral("lblInvIn"), &TfrmMain::lblInvInClick},
        {QStringLiteral("lblInvRecalc"), &TfrmMain::lblInvRecalcClick},
        {QStringLiteral("lblInvOut"), &TfrmMain::lblInvOutClick},
        {QStringLiteral("cmdajustarBD"), &TfrmMain::cmdajustarBDClick},
        {QStringLiteral("cmdAjustarBDC"), &TfrmMain::cmdAjustarBDCClick},
        {QStringLiteral("cmdAddUser"), &TfrmMain::cmdAddUserClick},
        {QStringLiteral("lblProvAdd"), &TfrmMain::lblProvAddClick},
        {QStringLiteral("cmdSinc1"), &TfrmMain::cmdSinc1Click},
        {QStringLiteral("cmdFiltro"), &TfrmMain::cmdFiltroClick},
        {QStringLiteral("cmdEstatus"), &TfrmMain::cmdEstatusClick},
        {QStringLiteral("cmdOnVirtual"), &TfrmMain::cmdOnVirtualClick},
        {QStringLiteral("cmdOffVirtual"), &TfrmMain::cmdOffVirtualClick},
        {QStringLiteral("lblProdAdd"), &TfrmMain::lblProdAddClick},
        {QStringLiteral("lblProdEdit"), &TfrmMain::lblProdEditClick},
        {QStringLiteral("cmdProdDelete"), &TfrmMain::cmdProdDeleteClick},
        {QStringLiteral("cmdExportEx"), &TfrmMain::cmdExportExClick},
        {QStringLiteral("dxBarLargeButton3"), &TfrmMain::dxBarLargeButton3Click},
        {QStringLiteral("lblClientAdd"), &TfrmMain::lblClientAddClick},
        {QStringLiteral("lblClientEdit"), &TfrmMain::lblClientEditClick},
        {QStringLiteral("lblClientDelete"), &TfrmMain::lblClientDeleteClick},
        {QStringLiteral("cmdRelationprod"), &TfrmMain::cmdRelationprodClick},
        {QStringLiteral("lblProvEdit"), &TfrmMain::lblProvEditClick},
        {QStringLiteral("lblProvDelete"), &TfrmMain::lblProvDeleteClick},
        {QStringLiteral("cmdVehiculosadd"), &TfrmMain::cmdVehiculosaddClick},
        {QStringLiteral("cmdVehiculosedit"), &TfrmMain::cmdVehiculoseditClick},
        {QStringLiteral("cmdVehiculosDelete"), &TfrmMain::cmdVehiculosDeleteClick},
        {QStringLiteral("cmdHistoricoV"), &TfrmMain::cmdHistoricoVClick},
        {QStringLiteral("cmdEditUser"), &TfrmMain::cmdEditUserClick},
        {QStringLiteral("cmdDeleteUser"), &TfrmMain::cmdDeleteUserClick},
        {QStringLiteral("dxBarLargeButton16"), &TfrmMain::dxBarLargeButton16Click},
        {QStringLiteral("dxBarLargeButton17"), &TfrmMain::dxBarLargeButton17Click},
        {QStringLiteral("cmdFormatProductos"), &TfrmMain::cmdFormatProductosClick},
        {QStringLiteral("cmdFormatClient"), &TfrmMain::cmdFormatClientClick},
        {QStringLiteral("cmdFormatProv"), &TfrmMain::cmdFormatProvClick},
        {QStringLiteral("cmdComfigB"), &TfrmMain::cmdComfigBClick},
        {QStringLiteral("cmdImportClientes"), &TfrmMain::cmdImportClientesClick},
        {QStringLiteral("cmdImportProv"), &TfrmMain::cmdImportProvClick},
        {QStringLiteral("cmdImport"), &TfrmMain::cmdImportClick},
        {QStringLiteral("cmdImportador"), &TfrmMain::cmdImportadorClick},
        {QStringLiteral("cmdProductosPre"), &TfrmMain::cmdProductosPreClick},
        {QStringLiteral("cmAjusteInv"), &TfrmMain::cmAjusteInvClick},
        {QStringLiteral("cmdSaldos"), &TfrmMain::cmdSaldosClick},
        {QStringLiteral("cmdPrinterTarjeta"), &TfrmMain::cmdPrinterTarjetaClick},
        {QStringLiteral("cmdLotes"), &TfrmMain::cmdLotesClick},
        {QStringLiteral("cmdImagenes"), &TfrmMain::cmdImagenesClick},
        {QStringLiteral("cmdRFotos"), &TfrmMain::cmdRFotosClick},
        {QStringLiteral("dxBarLargeButton6"), &TfrmMain::dxBarLargeButton6Click},
        {QStringLiteral("cmdEnvases"), &TfrmMain::cmdEnvasesClick},
        {QStringLiteral("cmdFilter"), &TfrmMain::cmdFilterClick},
        {QStringLiteral("cmdPrint"), &TfrmMain::cmdPrintClick},
        {QStringLiteral("cmdCancelbill"), &TfrmMain::cmdCancelbillClick},
        {QStringLiteral("cmdStatusCancel"), &TfrmMain::cmdStatusCancelClick},
        {QStringLiteral("cmdConsultaSoliitudes"), &TfrmMain::cmdConsultaSoliitudesClick},
        {QStringLiteral("cmdEnviarEmail"), &TfrmMain::cmdEnviarEmailClick},
        {QStringLiteral("cmPaymentSt"), &TfrmMain::cmPaymentStClick},
        {QStringLiteral("cmdApartado"), &TfrmMain::cmdApartadoClick},
        {QStringLiteral("cmdSendAdd"), &TfrmMain::cmdSendAddClick},
        {QStringLiteral("dxBarLargeButton15"), &TfrmMain::dxBarLargeButton15Click},
        {QStringLiteral("dxBarLargeButton10"), &TfrmMain::dxBarLargeButton10Click},
        {QStringLiteral("cmdCalendario"), &TfrmMain::cmdCalendarioClick},
        {QStringLiteral("cmdEmail"), &TfrmMain::cmdEmailClick},
        {QStringLiteral("cmdListpedidosonline"), &TfrmMain::cmdListpedidosonlineClick},
        {QStringLiteral("cmdFondoCaja"), &TfrmMain::cmdFondoCajaClick},
        {QStringLiteral("cmdMesas"), &TfrmMain::cmdMesasClick},
        {QStringLiteral("cmdCajero"), &TfrmMain::cmdCajeroClick},
        {QStringLiteral("cmdFinalizados"), &TfrmMain::cmdFinalizadosClick},
        {QStringLiteral("dxBarLargeButton7"), &TfrmMain::dxBarLargeButton7Click},
        {QStringLiteral("cmdAsignarChofer"), &TfrmMain::cmdAsignarChoferClick},
        {QStringLiteral("dxBarLargeButton11"), &TfrmMain::dxBarLargeButton11Click},
        {QStringLiteral("cmdentrega"), &TfrmMain::cmdentregaClick},
        {QStringLiteral("cmdConfigCobran"), &TfrmMain::cmdConfigCobranClick},
        {QStringLiteral("cmdComplexOper"), &TfrmMain::cmdComplexOperClick},
        {QStringLiteral("cmdBillMod"), &TfrmMain::cmdBillModClick},
        {QStringLiteral("btnInNube"), &TfrmMain::btnInNubeClick},
        {QStringLiteral("cmdRemoto"), &TfrmMain::cmdRemotoClick},
        {QStringLiteral("lblViewInHIst"), &TfrmMain::lblViewInHIstClick},
        {QStringLiteral("lblViewOutHist"), &TfrmMain::lblViewOutHistClick},
        {QStringLiteral("lblViewIOHist"), &TfrmMain::lblViewIOHistClick},
        {QStringLiteral("cmdRecoger"), &TfrmMain::cmdRecogerClick},
        {QStringLiteral("cmdRentalarge"), &TfrmMain::cmdRentalargeClick},
    };
    return map;
}

// Stored value name -> grid view name; "Warehouse.View" has no view.
const std::vector<std::pair<const char *, const char *>> &storedViews()
{
    // The first names are the keys under which layouts are stored, so changing one loses the
    // layouts users have saved. The entry without a view is skipped when m_views is filled, yet
    // saving still walks it and writes a value for it.
    static const std::vector<std::pair<const char *, const char *>> v = {
        {"Clients.View", "tvClients"}, {"Products.View", "tvProducts"},   {"Provs.View", "tvProvs"},
        {"Warehouse.View", nullptr},   {"Docs.View", "tvDocs"},           {"Docsout.View", "tvDocsOut"},
        {"Bills.View", "tvBill"},      {"Ingreso.View", "tvTickets"},     {"Listcomple.View", "tvListComple"},
        {"Vehiculos.View", "tvVehiculos"}, {"User.View", "tvUser"},       {"BillsDetail.View", "tvBillDetail"},
    };
    return v;
}

// An editor of one record opened for a new one (Tag 0, no id).
template <typename Editor>
void openNewRecord(QWidget *parent)
{
    // exec is modal, so the call returns only when the editor is closed. It does not report
    // whether the record was saved, which is why callers reload their list in either case.
    Editor editor(parent);
    editor.Tag = 0;
    editor.FID = 0;
    editor.exec();
}

} // namespace

// The order of the build steps matters. buildWorkAreas needs the central layout and the actions
// made by buildRibbon, and FormCreate comes last because it runs the login and then writes to the
// status labels, document pages and columns created before it. Calling it sooner would reach
// widgets that do not exist yet.
TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvex v2.0"));
    resize(1024, 700);
    memReporte = new qv::MemoryTable(this);
    buildRibbon();
    buildWorkAreas();
    buildStatusBar();
    buildLists();
    enableInstalledWindows();
    FormCreate();
    // Maximised, and with the screen's geometry too: a till with no window manager
    // has nobody else to maximise it.
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
    // The flag is added to the current state rather than replacing it, so other window state flags
    // are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmMain::~TfrmMain()
{
    // The callback set in FormCreate captures this window, so it must be cleared before the window
    // goes; a later folio wait would otherwise call into a destroyed object. It is cleared even
    // when the login was refused, since it is installed before the login.
    if (dmDatalocal)
        dmDatalocal->askFolioAdministrator = nullptr;
    // FBExit means that the login did not succeed. There is then no session whose skin should be
    // stored or whose folios should be released.
    if (FBExit)
        return;
    if (dmData) {
        QSettings ini(programIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("STYLE/SKIN"), dmData->FSkinName);
        // setValue changes only the settings object in memory. sync writes the file now, so that
        // the permissions on the next line apply to a file that exists and holds the new content.
        ini.sync();
        QFile::setPermissions(programIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!dmData->FrutaFilePem.trimmed().isEmpty())
            QFile::remove(dmData->FrutaFilePem);
    }
    releaseFolios();
}

// ---- Building the window ---------------------------------------------------------------------

void TfrmMain::buildRibbon()
{
    // Goes through the ribbon tables tab by tab, turning each button into a QAction, and fills
    // m_actions, m_bars, m_tabs and m_tabOf on the way. setShown, elementShown and mayRun depend
    // on these maps, so an element left out of them can't be hidden or checked by name.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnCentral"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dxRibbon = new QTabWidget(central);
    dxRibbon->setObjectName(QStringLiteral("dxRibbon"));
    dxRibbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Creates the action, connects it if handlers has an entry for its name, and registers it in
    // m_actions. Names must be unique, since a second insert under the same name replaces the
    // first and leaves that action out of reach of setShown.
    const auto makeAction = [this](const RibbonButton &b, QWidget *owner) {
        auto *a = new QAction(QString::fromUtf8(b.caption), owner);
        a->setObjectName(QLatin1String(b.name));
        const auto h = handlers().find(a->objectName());
        if (h != handlers().end())
            connect(a, &QAction::triggered, this, [this, fn = h.value(), name = a->objectName()] {
                // Rights are checked again at the moment of the click, because hiding alone would
                // not cover an action that is still visible after rights have changed. The order
                // is rights first, then the invoicing refusal, then the handler.
                if (!mayRun(name))
                    TSpanishDialog::MessageDlg(QStringLiteral("No cuenta con el permiso."), mtError, mbOK);
                else if (!invoicingRefused(name))
                    (this->*fn)();
                // A handler can end with another user at the till, for example after a forced user
                // change, so the check runs after each click. It also runs when the click was
                // refused, and returns at once if nothing differs.
                rightsFollowUser();
            });
        else
            a->setEnabled(false);
        m_actions.insert(a->objectName(), a);
        return a;
    };
    dxGaleria = new QMenu(QStringLiteral("Temas"), this);
    dxGaleria->setObjectName(QStringLiteral("dxGaleria"));
    // The menu is filled afresh each time it opens, and clear comes first or the styles would be
    // listed twice on the second opening. The caption may be altered for display, but the action
    // passes the untouched key to applySkin.
    connect(dxGaleria, &QMenu::aboutToShow, this, [this] {
        dxGaleria->clear();
        dxGaleria->addSection(galleryCaption(QStringLiteral("Skins")));
        for (const QString &key : QStyleFactory::keys())
            dxGaleria->addAction(galleryCaption(key), this, [this, key] { applySkin(key); });
    });
    for (const RibbonTab &tab : ribbonTabs()) {
        // Remembers which tab each button sits on. mayRun falls back to the tab's rule when a
        // button has no rule of its own; an entry that is only in the application menu has no tab
        // here.
        for (const RibbonBar &bar : tab.bars)
            for (const RibbonButton &b : bar.buttons)
                m_tabOf.insert(QLatin1String(b.name), QLatin1String(tab.name));
        auto *page = new QWidget(dxRibbon);
        page->setObjectName(QLatin1String(tab.name));
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        for (const RibbonBar &bar : tab.bars) {
            auto *tb = new QToolBar(QString::fromUtf8(bar.caption), page);
            tb->setObjectName(QLatin1String(bar.name));
            tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
            for (const RibbonButton &b : bar.buttons)
                tb->addAction(makeAction(b, tb));
            m_bars.insert(tb->objectName(), tb);
            row->addWidget(tb);
        }
        // The theme button joins a bar that must already be in m_bars at this point, since value
        // returns null for an unknown name. Moving that bar to a tab built later would make this
        // call fail.
        if (QLatin1String(tab.name) == QLatin1String("tabOperaciones")) {
            auto *gallery = new QToolButton(page);
            gallery->setObjectName(QStringLiteral("btnGaleria"));
            gallery->setText(dxGaleria->title());
            gallery->setMenu(dxGaleria);
            gallery->setPopupMode(QToolButton::InstantPopup);
            m_bars.value(QStringLiteral("dxBarManager1Bar5"))->addWidget(gallery);
        }
        row->addStretch();
        dxRibbon->addTab(page, QString::fromUtf8(tab.caption));
        m_tabs.insert(page->objectName(), page);
    }
    // Fixed height: the tab bar's own height plus 44 pixels for one row of text buttons. With a
    // tab bar of 26 pixels the ribbon takes 70, and the work area gets the rest.
    dxRibbon->setFixedHeight(dxRibbon->tabBar()->sizeHint().height() + 44);
    layout->addWidget(dxRibbon);
    setCentralWidget(central);

    m_appMenu = menuBar()->addMenu(QStringLiteral("Opciones"));
    m_appMenu->setObjectName(QStringLiteral("dxRibbonApplicationMenu"));
    m_appMenu->addMenu(dxGaleria);
    for (const RibbonButton &b : applicationMenu()) {
        // "Abrir servidor para App" is also a ribbon button: one action serves both.
        if (QAction *existing = m_actions.value(QLatin1String(b.name)))
            m_appMenu->addAction(existing);
        else
            m_appMenu->addAction(makeAction(b, m_appMenu));
    }
    // Hidden from the start, before any rule is applied. FormCreate shows cmdajustarBD again when
    // the terminal has two or more data sources.
    for (const char *hidden : {"cmdajustarBD", "cmdconvertirOnlineAventas", "cmdBarberia"})
        setShown(QLatin1String(hidden), false);
    // Connected after the pages are added, so adding the first one does not trigger it. FBShow
    // holds back tab_change until show_Form_Main has run, because hiding tabs during start-up can
    // change the current index while the user and the lists are not ready.
    connect(dxRibbon, &QTabWidget::currentChanged, this, [this](int index) {
        if (FBShow)
            tab_change(index);
    });
}

void TfrmMain::buildWorkAreas()
{
    QWidget *central = centralWidget();
    // The cast relies on buildRibbon having given the central widget a QVBoxLayout. If that layout
    // type changes, this line must change with it, as static_cast makes no check.
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    auto *area = new QWidget(central);
    area->setObjectName(QStringLiteral("pnWorkArea"));
    auto *stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    // Registers a work area under its object name and hides it. tab_change compares these keys
    // with the name returned by workAreaForTab, so the two sets of names must agree; an area whose
    // name is not returned stays hidden.
    const auto addArea = [&](QWidget *w) {
        stack->addWidget(w);
        m_areas.insert(w->objectName(), w);
        w->hide();
    };
    const auto gridArea = [&](const char *name, const char *view) {
        auto *w = new QWidget(area);
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        QTableView *v = gridView(view, w);
        l->addWidget(v);
        addArea(w);
        return v;
    };
    gridArea("gridClients", "tvClients");
    gridArea("gridVehiculos", "tvVehiculos");
    gridArea("gridProvs", "tvProvs");
    gridArea("gridUser", "tvUser");

    auto *products = new QWidget(area);
    products->setObjectName(QStringLiteral("pnProducts"));
    auto *pl = new QVBoxLayout(products);
    pl->setContentsMargins(0, 0, 0, 0);
    pnSearch = new QWidget(products);
    pnSearch->setObjectName(QStringLiteral("pnSearch"));
    auto *sl = new QHBoxLayout(pnSearch);
    sl->addWidget(new QLabel(QStringLiteral("Buscar"), pnSearch));
    auto *search = new QLineEdit(pnSearch);
    search->setObjectName(QStringLiteral("edSearch"));
    sl->addWidget(search);
    pnSearch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    pl->addWidget(pnSearch);
    // The grid's find panel (outside grid mode): the rows holding the text in any shown column.
    pnFindPanel = new QWidget(products);
    // This row and pnSearch do the same job in two modes. FormShow shows one of them according to
    // FBModoGrid, and tab_change puts the cursor in the one that is in use.
    pnFindPanel->setObjectName(QStringLiteral("pnFindPanel"));
    auto *fl = new QHBoxLayout(pnFindPanel);
    fl->setContentsMargins(2, 2, 2, 2);
    auto *find = new QLineEdit(pnFindPanel);
    find->setObjectName(QStringLiteral("edFindPanel"));
    find->setPlaceholderText(QStringLiteral("Buscar"));
    find->setClearButtonEnabled(true);
    fl->addWidget(find);
    auto *clear = new QPushButton(QStringLiteral("Limpiar"), pnFindPanel);
    clear->setObjectName(QStringLiteral("cmdFindPanelClear"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, find, &QLineEdit::clear);
    fl->addWidget(clear);
    pnFindPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    pl->addWidget(pnFindPanel);
    m_pricesSplitter = new QSplitter(products);
    m_pricesSplitter->setObjectName(QStringLiteral("cxSplitter1"));
    m_pricesSplitter->addWidget(gridView("tvProducts", m_pricesSplitter));
    pnPrecios = new QWidget(m_pricesSplitter);
    pnPrecios->setObjectName(QStringLiteral("pnPrecios"));
    m_pricesSplitter->addWidget(pnPrecios);
    // The list takes the height the search rows leave.
    pl->addWidget(m_pricesSplitter, 1);
    addArea(products);

    // Must run before the next line, which registers pcDocs, and before the reports panel is wired
    // below, which looks for the tvDocs grid inside the area.
    buildDocumentPages(area);
    addArea(pcDocs);

    auto *viewer = new QWidget(area);
    viewer->setObjectName(QStringLiteral("pnViewer"));
    auto *vl = new QVBoxLayout(viewer);
    vl->setContentsMargins(0, 0, 0, 0);
    // The panel works on memReporte, the same table that tab_change empties and refills on each
    // visit to the reports. The constructor creates that table before any building starts.
    m_reports = new TfrmReportsPanel(memReporte, viewer);
    m_reportView = m_reports->tvReportes;
    vl->addWidget(m_reports);
    m_reports->wire(m_actions);
    // Both grids are searched by name under the work area, so they have to exist by now. Placing
    // the viewer ahead of the products or document pages would pass null pointers here.
    m_reports->wireWindows(m_actions, area->findChild<QTableView *>(QStringLiteral("tvProducts")),
                             area->findChild<QTableView *>(QStringLiteral("tvDocs")), pcDocs);
    addArea(viewer);

    auto *options = new QWidget(area);
    options->setObjectName(QStringLiteral("pnOpcions"));
    auto *ol = new QHBoxLayout(options);
    pnAbonosEnlinea = new QWidget(options);
    pnAbonosEnlinea->setObjectName(QStringLiteral("pnAbonosEnlinea"));
    auto *al = new QVBoxLayout(pnAbonosEnlinea);
    al->addWidget(new QLabel(QStringLiteral("<b>Abonos realizados desde la nube</b>"), pnAbonosEnlinea));
    al->addWidget(gridView("tvAbOnline", pnAbonosEnlinea));
    auto *buttons = new QHBoxLayout;
    for (auto [name, caption] : {std::pair{"cmdUpdateAbOnline", "Actualizar "}, std::pair{"cmdAplicarAbono", "Aplicar"},
                                 std::pair{"cmdCancelar", "Cancelar"}}) {
        auto *b = new QToolButton(pnAbonosEnlinea);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setEnabled(false); // the online payments come with the cloud calls
        buttons->addWidget(b);
    }
    al->addLayout(buttons);
    pnAbonosEnlinea->hide();
    ol->addWidget(pnAbonosEnlinea);
    auto *info = new QWidget(options);
    info->setObjectName(QStringLiteral("pnlInfo"));
    auto *il = new QVBoxLayout(info);
    const auto label = [&](const char *name, const QString &text = {}) {
        auto *l = new QLabel(text, info);
        l->setObjectName(QLatin1String(name));
        il->addWidget(l);
        return l;
    };
    label("lblTitleSistema", QStringLiteral("<b>Información del sistema</b>"));
    for (const char *n : {"lblCPU", "lblRAM", "lblIdent", "lblOS"})
        label(n);
    label("lblTitleServidor", QStringLiteral("<b>Información del servidor</b>"));
    for (const char *n : {"lblEngine", "lblPageSize", "lblSweep"})
        label(n);
    label("lblTitleLinks", QStringLiteral("<b>Urls de contacto y video manuales</b>"));
    // Loaded once for the three addresses below; a change in the settings shows up after the
    // window is built again.
    const qv::InstallationSettings settings = qv::InstallationSettings::load();
    for (auto [name, address] : {std::pair{"linkEmpresa", settings.linkEmpresa},
                                 std::pair{"linkTicket", settings.linkTicket},
                                 std::pair{"lkManual", settings.linkManual}}) {
        // The address is placed in rich text twice, as target and as visible text, since arg fills
        // both places marked %1. It is escaped so that characters such as an ampersand or a quote
        // in it can't break the label's markup.
        QLabel *l = label(name, QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, &TfrmMain::linkClick);
    }
    il->addStretch();
    ol->addWidget(info, 1);
    auto *logo = new QLabel(options);
    logo->setObjectName(QStringLiteral("cxImage1"));
    ol->addWidget(logo);
    addArea(options);

    pnPTV = new QWidget(area);
    pnPTV->setObjectName(QStringLiteral("pnPTV"));
    // A layout created with a widget as parent installs itself on it, so no pointer needs keeping.
    // applyUserRights later adds the sale editor through pnPTV->layout().
    new QVBoxLayout(pnPTV);
    pnPTV->layout()->setContentsMargins(0, 0, 0, 0);
    addArea(pnPTV);
    layout->addWidget(area, 1);

    // Runs last because it collects views made in all the steps above. A name whose view isn't
    // found is left out, and restoring then skips it, as that loop walks m_views.
    for (const auto &[value, view] : storedViews())
        if (view)
            if (auto *v = findChild<QTableView *>(QLatin1String(view)))
                m_views.insert(QLatin1String(value), v);
}

void TfrmMain::buildStatusBar()
{
    // The first label shows the user and data origin, the second the stock alert. The second has a
    // stretch of 1 and takes the free width, while the permanent widgets keep to the right-hand
    // end.
    QStatusBar *sbMain = statusBar();
    sbMain->setObjectName(QStringLiteral("sbMain"));
    m_status0 = new QLabel(sbMain);
    m_status0->setObjectName(QStringLiteral("sbMainPanel0"));
    m_status1 = new QLabel(sbMain);
    m_status1->setObjectName(QStringLiteral("sbMainPanel1"));
    lbProgT = new QLabel(sbMain);
    lbProgT->setObjectName(QStringLiteral("lbProgT"));
    barSinc = new QProgressBar(sbMain);
    barSinc->setObjectName(QStringLiteral("barSinc"));
    barSinc->setMaximumWidth(160);
    barSinc->hide();
    sbMain->addWidget(m_status0);
    sbMain->addWidget(m_status1, 1);
    sbMain->addPermanentWidget(lbProgT);
    sbMain->addPermanentWidget(barSinc);
}

// Returns null for a name that was not registered, so callers must test the result.
QAction *TfrmMain::action(const QString &name) const
{
    return m_actions.value(name);
}

// Looks the name up as action, tab, bar, work area and then list column; the first match answers,
// and an unknown name gives false. Bars and areas use isHidden, which tells whether they were
// hidden themselves, so a bar on a tab that isn't in front still counts as shown. A tab also needs
// the ribbon itself to be visible.
bool TfrmMain::elementShown(const QString &name) const
{
    if (QAction *a = m_actions.value(name))
        return a->isVisible();
    if (QWidget *page = m_tabs.value(name))
        return dxRibbon->isVisible() && dxRibbon->isTabVisible(dxRibbon->indexOf(page));
    if (QToolBar *bar = m_bars.value(name))
        return !bar->isHidden();
    if (QWidget *area = m_areas.value(name))
        return !area->isHidden();
    QString view, field;
    if (columnElement(name, &view, &field))
        return !m_hiddenColumns.value(view).contains(field);
    return false;
}

// Splits an element name into view and field: "tvDocsUID_FACTURA" gives "tvDocs" and
// "UID_FACTURA". The name must be longer than the view's, so a bare "tvDocs" is not a column. The
// two outputs are written only when the result is true, and the field is in capitals so that later
// comparisons ignore case.
bool TfrmMain::columnElement(const QString &name, QString *view, QString *field) const
{
    // The longest view name wins: "tvDocsOut..." is not a column of "tvDocs".
    QString best;
    for (auto it = m_ruledViews.cbegin(); it != m_ruledViews.cend(); ++it)
        if (name.size() > it.key().size() && name.startsWith(it.key()) && it.key().size() > best.size())
            best = it.key();
    if (best.isEmpty())
        return false;
    *view = best;
    *field = name.mid(best.size()).toUpper();
    return true;
}

void TfrmMain::applyColumnRules(const QString &view)
{
    // Only views registered in m_ruledViews have rules; for another name nothing happens. The
    // position of a field in the row table is used as the column number in the grid, so both must
    // keep the same order.
    const auto it = m_ruledViews.constFind(view);
    if (it == m_ruledViews.cend())
        return;
    const QSet<QString> hidden = m_hiddenColumns.value(view);
    const QStringList fields = it->rows->fields();
    // There are three outcomes per field: hidden by a rule, shown by a rule, or never ruled. A
    // field of the last kind is left alone, so whatever else hid or showed that column still
    // holds.
    for (int c = 0; c < fields.size(); ++c) {
        const QString field = fields.at(c).toUpper();
        if (hidden.contains(field))
            it->view->setColumnHidden(c, true);
        else if (m_ruledFields.value(view).contains(field))
            it->view->setColumnHidden(c, false);
    }
}

// Tries action, tab, bar and then list column, and acts on the first match. A name that matches
// none is ignored without a message, so a misspelt element shows up only as a rule that has no
// effect. Work areas are not handled here; tab_change switches those.
void TfrmMain::setShown(const QString &name, bool shown)
{
    if (QAction *a = m_actions.value(name))
        a->setVisible(shown);
    else if (QWidget *page = m_tabs.value(name))
        dxRibbon->setTabVisible(dxRibbon->indexOf(page), shown);
    else if (QToolBar *bar = m_bars.value(name))
        bar->setVisible(shown);
    else {
        // A list column: the rule holds across every reload of its list.
        QString view, field;
        if (!columnElement(name, &view, &field))
            return;
        // The field is noted as ruled even when it is being shown. Without this, taking it out of
        // the hidden set would not bring the column back, because applyColumnRules leaves fields
        // without a rule untouched.
        m_ruledFields[view].insert(field);
        if (shown)
            m_hiddenColumns[view].remove(field);
        else
            m_hiddenColumns[view].insert(field);
        applyColumnRules(view);
    }
}

// ---- Start-up ----------------------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    FBExit = false;
    {
        QSettings ini(programIni(), QSettings::IniFormat);
        // The stored name need not be a style that exists here: applySkin keeps the current look
        // if it finds no match, but the name is still remembered and written back at the end.
        const QString skin = ini.value(QStringLiteral("STYLE/SKIN"), QStringLiteral("McSkin")).toString();
        if (dmData)
            dmData->FSkinName = skin;
        applySkin(skin);
    }
    setWindowTitle(QStringLiteral("Software OrvalisTools"));
    if (dmData && dmData->localDatabaseOpen())
        copyServiceAddresses(*dmData, qv::InstallationSettings::load().serviceAddresses);

    // A folio wait that gives up offers the administrator's release.
    if (dmDatalocal)
        dmDatalocal->askFolioAdministrator = [this] {
            // Returns the password typed, or a null string if the window is cancelled. Tag is set
            // before exec so that the dialog knows which right it has to ask for.
            TfrmconfirmCancel confirm(this);
            confirm.Tag = qv::session::RightAdministrador;
            return confirm.exec() == QDialog::Accepted ? confirm.password() : QString();
        };

    FBShow = false;
    Tfrmpassword login(this);
    // An accepted dialog is not enough: the main database must be open as well, since everything
    // after this reads from it.
    if (login.exec() != QDialog::Accepted || !dmData || !dmData->dbQXV2().isOpen()) {
        FBExit = true;
        // The window is built in the constructor, possibly before the event loop runs, and a
        // direct quit would then have no effect. Queued, it is carried out once the loop starts.
        // Until then FBExit keeps showEvent, closeEvent and the destructor from using a session
        // that never began.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // Changing source or transferring between sources needs at least two of them. With numberBD at
    // 1 the three buttons are hidden; with 2 they are shown, among them cmdajustarBD, which
    // buildRibbon had hidden.
    const bool several = dmDatalocal && dmDatalocal->numberBD() >= 2;
    for (const char *name : {"btnlrgserver", "cmdajustarBD", "cmdAjustarBDC"})
        setShown(QLatin1String(name), several);
    create_Form_Main();
    JvFormStorage1StoredValues0Restore();
}

void TfrmMain::create_Form_Main()
{
    // Also called after a change of data source, so each value is set outright, shown or hidden,
    // rather than relying on the start-up state. The database must be open.
    TdmData &dm = *dmData;
    if (!dm.FBPTV) {
        pcDocs->setCurrentIndex(0);
        setShown(QStringLiteral("cmdSQLEditor"), dm.FShowSQLEditor);
        fillInformationPanel();
    }
    // The module switches are copied to dmData before the visibility rules below read them. They
    // are also inputs of ribbonInputs, so later rights checks work with the same values.
    const qv::ModuleSettings m = qv::InstallationSettings::load().modules;
    dm.FBRefacionaria = m.refacionaria;
    dm.FBApartadointerno = m.apartadoInterno;
    dm.FBCustomBill = m.customBill;
    dm.FBNubeOrvalisTools = m.nube;
    dm.FBAppInventarios = m.appInventarios;
    dm.FB_TALO_VEX = m.taloVex;
    dm.FBoutique = m.boutique;

    setShown(QStringLiteral("cmdAsoc"), dm.FBRefacionaria);
    setShown(QStringLiteral("cmdentrega"), dm.FB_TALO_VEX && dm.FViewDataCosto);
    setShown(QStringLiteral("cmdStatusCancel"), dm.FBElectronicBills);
    setShown(QStringLiteral("cmdConsultaSoliitudes"), dm.FBElectronicBills);
    for (const char *column : {"tvDocsUID_FACTURA", "tvDocsTIPO_COMPROBANTE", "tvDocsTIPO_XML", "tvDocsFOLIO_FACTURA"})
        setShown(QLatin1String(column), dm.FBElectronicBills);
    for (const char *column : {"tvDocsSERIE", "tvDocsPLACA", "tvDocsMARCA", "tvDocsMODELO", "tvDocsCOLOR", "tvDocsMECANICO"})
        setShown(QLatin1String(column), dm.FBRefacionaria);
    expireCommissions(dm);

    m_status1->setText(stockAlertText(0));
    FRestock = false;
    FWelcome = true;
    RefreshStockStatus();

    // The setting is tested first, so the fund is looked up only where the till asks for it. If
    // the cashier cancels, nothing is written, and the question can come up again the next time
    // this method runs.
    if (dm.view_fondocaja_ptv() && openingFundMissing(dm, dm.FIdUser)) {
        TfrmEditorcaja fund(this);
        if (fund.exec() == QDialog::Accepted)
            dm.executeScript({openingFundStatement(dm.FIdUser, fund.monto())});
    }
}

void TfrmMain::fillInformationPanel()
{
    // A label that isn't found is skipped, so removing one from the panel needs no change here.
    const auto set = [this](const char *name, const QString &text) {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    set("lblCPU", cpuName());
    set("lblRAM", QString::number(physicalMemoryKb()) + QStringLiteral(" Kb"));
    set("lblIdent", QSysInfo::machineHostName());
    set("lblOS", QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    // The page size is divided by 1024 in whole numbers for display, so 8192 reads as 8 Kb.
    const ServerInfo info = serverInfo(*dmData);
    set("lblEngine", info.engine);
    set("lblPageSize", QStringLiteral("Tamaño de página: ") + QString::number(info.pageSize / 1024) + QStringLiteral(" Kb"));
    set("lblSweep", QStringLiteral("Intervalo de barrido: ") + QString::number(info.sweepInterval));
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A show event can arrive again after the window has been hidden, so m_shown limits FormShow
    // to the first one. After a refused login it must not run at all, because it queries the
    // database straight away.
    if (!m_shown && !FBExit) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // Later lines overrule earlier ones here. show_Form_Main applies the user's rights, and the
    // setShown calls after it then decide for their own elements, so moving them ahead of it could
    // let the rights table undo them.
    TdmData &dm = *dmData;
    setShown(QStringLiteral("barPedidosSDK"), false);
    setShown(QStringLiteral("tabPedidos"), dm.ver_calendario());
    setShown(QStringLiteral("cmdRentalarge"), dm.calendario_rentasInv());
    show_Form_Main();
    custom_viewproductos();
    releaseFolios();

    // The two search rows exclude each other: the search box serves grid mode, the find panel the
    // other mode.
    dm.FBModoGrid = dmDatalocal->modogrid();
    pnSearch->setVisible(dm.FBModoGrid);
    pnFindPanel->setVisible(!dm.FBModoGrid);

    setShown(QStringLiteral("cmdConfigCobran"),
             qv::scalarInt(dm.dbQXV2(), QStringLiteral("select first 1 b_activate_cred_corrida from config order by id")) == 1);
    // These start hidden and are shown below only if their condition holds, so a condition that
    // fails needs no branch of its own.
    setShown(QStringLiteral("cmdRespaldar"), false);
    setShown(QStringLiteral("cmdMesas"), false);
    setShown(QStringLiteral("dxconfigAppMesas"), false);
    if (dm.activate_mesas()) {
        setShown(QStringLiteral("dxconfigAppMesas"), true);
        setShown(QStringLiteral("cmdMesas"), true);
    }
    // The same pair of conditions decides in closeEvent whether a backup runs on closing. If one
    // changes, the other should change too, or the button and the automatic backup would disagree.
    if (dm.FBServer == 1 && dmDatalocal->validate_respaldo())
        setShown(QStringLiteral("cmdRespaldar"), true);

    setShown(QStringLiteral("cmdCalendario"), dm.ver_calendario());

    nameDocumentKinds(dm, dmDatalocal->memDocs);
    // An empty script means that there is nothing to update, and it is then not sent to the
    // database.
    const qv::SqlScript lots = lotStockScript(dm);
    if (!lots.isEmpty())
        dm.executeScript(lots);

    auto *logo = findChild<QLabel *>(QStringLiteral("cxImage1"));
    // The logo is fitted into 220 by 215 pixels with its proportions kept: an image of 440 by 400
    // becomes 220 by 200. If the file doesn't exist the label is emptied.
    if (QFileInfo::exists(dm.FLogo.trimmed()))
        logo->setPixmap(QPixmap::fromImage(dmdataPermisos->cargarlogotipo()).scaled(220, 215, Qt::KeepAspectRatio));
    else
        logo->clear();

    pnAbonosEnlinea->hide();
    if (dm.FBNubeOrvalisTools && dmdataPermisos->mostrar_panelabonosonline()) {
        // A third of the window plus 50 pixels: at a width of 1024 that is 341 + 50 = 391. It is
        // worked out once at this point and does not follow later resizing.
        pnAbonosEnlinea->setFixedWidth(width() / 3 + 50);
        pnAbonosEnlinea->show();
        cmdUpdateAbOnlineClick();
    }
    reloadProducts();

    setShown(QStringLiteral("cmdRecoger"), false);
    if (dmdataPermisos->show_datapasarRecoger()) {
        setShown(QStringLiteral("cmdRecoger"), true);
        createPickupList();
    }
}

void TfrmMain::show_Form_Main()
{
    // Runs at the first show, after another user takes over and after a change of data source, so
    // each step has to bear being repeated.
    TdmData &dm = *dmData;
    // From here on tab_change answers to the ribbon. This must be set before the rights are
    // applied, since hiding the current tab can move the ribbon to another one, whose work area
    // must then follow.
    FBShow = true;
    showProductSyncColumn(dm.FBNubeOrvalisTools);
    dm.FIDCompany = dm.Default_Company();
    // The company key stays in memory: no key file is written, FrutaFilePem stays blank.
    dmDatalocal->cerrar_operaciones();
    dmDatalocal->inciar_operaciones();
    setShown(QStringLiteral("cmdEnvases"), dm.Habilitar_tarifasprestamo());
    applyUserRights();

    // The third page of the document tabs, index 2, follows the electronic invoicing switch. It is
    // addressed by position, so inserting a page before it means changing this number.
    pcDocs->setTabVisible(2, dm.FBElectronicBills);
    setShown(QStringLiteral("cmdDocToBills"), dm.FBElectronicBills);

    setShown(QStringLiteral("cmdSinc1"), dm.FBNubeOrvalisTools);
    setShown(QStringLiteral("cmdListpedidosonline"), dm.FBNubeOrvalisTools);

    restartSyncTimer();
    // Read before the column is refreshed on the next line, which has to reflect the setting of
    // the current user or source.
    m_showFolioTmp = dm.bvalidate_generatepdftmp();
    applyFolioTmpColumn();

    dm.executeScript(closeOldSummariesScript());
    const qv::SqlScript loans = expiredLoansScript(dm);
    if (!loans.isEmpty())
        dm.executeScript(loans);
}

void TfrmMain::applyUserRights()
{
    TdmData &dm = *dmData;
    // The user and rights being applied are noted so that rightsFollowUser can tell later whether
    // either has changed. A new path that changes rights should come through here, or the two
    // notes go stale.
    m_rightsUser = dm.FIdUser;
    m_rightsMask = dm.GetCurrentPrivileges();
    showStatusUser();
    // In this mode the sale editor fills the window, without ribbon or work areas. Otherwise the
    // ribbon returns and the rights table is applied, which also selects the work area through
    // tab_change.
    if (dm.FBPTV) {
        for (QWidget *w : std::as_const(m_areas))
            w->hide();
        dxRibbon->hide();
        pnPTV->show();
        // Built once and kept, so a change of user goes on with the same editor instead of
        // stacking a second one in the layout.
        if (!m_ptvEditor) {
            m_ptvEditor = new TfrmDocEditor(pnPTV);
            m_ptvEditor->setObjectName(QStringLiteral("frmDocEditorPTV"));
            // The editor is a window of its own elsewhere; plain widget flags embed it in the
            // panel. Changing flags hides a widget, so show has to come after this.
            m_ptvEditor->setWindowFlags(Qt::Widget);
            m_ptvEditor->FnTypeDocPrev = 0;
            m_ptvEditor->Tag = 0;
            pnPTV->layout()->addWidget(m_ptvEditor);
            m_ptvEditor->show();
        }
    } else {
        pnPTV->hide();
        dxRibbon->show();
        setShown(QStringLiteral("cmdSendAdd"), dm.FBApartadointerno);
        ApplyPrivileges();
    }
    setShown(QStringLiteral("cmdAdminreport"), HasPrivilege(1));
    setShown(QStringLiteral("cmAjusteInv"), HasPrivilege(1));
    // Set only when both switches are on. Otherwise the button keeps whatever state the rights
    // table gave it.
    if (dm.FBElectronicBills && dm.FBCustomBill)
        setShown(QStringLiteral("cmdRBill"), HasPrivilege(1));
    // The product grid's cost, and with it the export's: the user's switch, not the first login's.
    setShown(QStringLiteral("tvProductsPRICE_COST"), dm.ver_precio_costo());
    setShown(QStringLiteral("barFormatos"), dm.Activar_formatos());
    // After the administrator's rule, as at start-up: the importers' switch decides.
    const bool importers = dm.Activar_importador();
    setShown(QStringLiteral("cmdImportador"), importers);
    setShown(QStringLiteral("cmAjusteInv"), importers);
}

void TfrmMain::rightsFollowUser()
{
    // Nothing is compared before the first show, after a refused login or with the database
    // closed, as when a change of source was abandoned.
    if (!dmData || FBExit || !FBShow || !dmData->dbQXV2().isOpen())
        return;
    // Both values are compared: the same user may have had rights edited, and another user may
    // hold an identical set. In the second case the status bar and the user's own switches must
    // still be refreshed.
    if (dmData->FIdUser != m_rightsUser || dmData->GetCurrentPrivileges() != m_rightsMask)
        applyUserRights();
}

void TfrmMain::showStatusUser()
{
    m_status0->setText(dmData->username(dmData->FIdUser) + QStringLiteral(" (") + dmData->FStrOrigenData +
                       QStringLiteral(")"));
    // Taken after the text is set, since the hint depends on it. Without a minimum, the stretching
    // label beside it could squeeze a long user name.
    m_status0->setMinimumWidth(m_status0->sizeHint().width());
}

bool TfrmMain::HasPrivilege(int bits) const
{
    // Without dmData there are no rights, so the answer is false rather than a crash. Callers pass
    // a mask: 1 for the administrator, or bit(n) for a single right.
    return dmData && hasPrivilege(dmData->GetCurrentPrivileges(), bits);
}

bool TfrmMain::mayRun(const QString &name) const
{
    if (!dmData)
        return false;
    // "Reconfigurar sistema" tells a non-administrator why itself.
    if (name == QLatin1String("cmdRefresh"))
        return true;
    // The table is worked out anew for each click from the same inputs ApplyPrivileges uses, so
    // hiding and refusing follow one set of rules. For a button without a row on a tab whose row
    // says hidden, the click is refused; with no row for either, it is allowed. If an element
    // appears twice, the first row counts here.
    const std::vector<ElementShown> table = privilegeTable(ribbonInputs());
    const auto rule = [&table](const QString &element) -> std::optional<bool> {
        for (const ElementShown &row : table)
            if (row.element == element)
                return row.shown;
        return std::nullopt;
    };
    // The button's own row, else the row of the tab it sits on.
    if (const auto own = rule(name))
        return *own;
    if (const auto tab = rule(m_tabOf.value(name)))
        return *tab;
    return true;
}

RibbonInputs TfrmMain::ribbonInputs() const
{
    // Needs dmData, which both callers must have checked or set up before. A new input to the
    // rights table has to be filled in here, or it reaches the table with its default value.
    const TdmData &dm = *dmData;
    RibbonInputs in;
    in.privileges = dm.GetCurrentPrivileges();
    in.appInventarios = dm.FBAppInventarios;
    in.viewDataCosto = dm.FViewDataCosto;
    in.apartadoInterno = dm.FBApartadointerno;
    in.refacionaria = dm.FBRefacionaria;
    in.viewAreaVentas = dm.FViewAreaVentas;
    in.server = dm.FBServer;
    return in;
}

void TfrmMain::ApplyPrivileges()
{
    const RibbonInputs in = ribbonInputs();
    for (const ElementShown &row : privilegeTable(in))
        setShown(row.element, row.shown);
    // Called directly because the current tab may be the same as before, and the ribbon then sends
    // no signal. The work area and its lists would otherwise keep what the previous user saw.
    tab_change(dxRibbon->currentIndex());
}

void TfrmMain::tab_change(int index)
{
    // With the sale editor filling the window there is no area to switch, and showing one would
    // put it beside the editor.
    if (!dmData || dmData->FBPTV)
        return;
    // The first tab has further rules of its own, applied after the rights table whenever the tab
    // is opened, so that these settings have the last word on its buttons.
    if (index == 0) {
        OperationsInputs in;
        in.precargado = dmData->validate_use_precargado();
        in.moduloCajero = dmdataPermisos->view_modulocajero();
        in.electronicBills = dmData->FBElectronicBills;
        in.moduloFactura = dmdataPermisos->view_modulofactura();
        for (const ElementShown &row : operationsButtons(in))
            setShown(row.element, row.shown);
    }
    // Every area is set, not just the old and the new one, so at most one is visible afterwards. A
    // name that matches no area hides them all.
    const QString shown = workAreaForTab(index);
    for (auto it = m_areas.cbegin(); it != m_areas.cend(); ++it)
        it.value()->setVisible(it.key() == shown);
    reloadRecordList(shown);
    if (index == 6)
        setShown(QStringLiteral("cmdRentalarge"), dmData->calendario_rentasInv());
    if (shown == QLatin1String("gridClients"))
        setShown(QStringLiteral("cmdRelationprod"), dmData->use_cat_prods_clientes());
    if (shown == QLatin1String("pnProducts")) {
        setShown(QStringLiteral("cmdComfigB"), dmData->bShowOptionsPurificadora());
        pnPrecios->setVisible(dmDatalocal->viewPreciospanelproductos());
        // Stock changes elsewhere (sales, other tills): the list is read again on every visit.
        reloadProducts();
        // The cursor goes to the box visible in the current mode, so that a search can be typed as
        // soon as the tab opens.
        QWidget *box = dmData->FBModoGrid ? static_cast<QWidget *>(findChild<QLineEdit *>(QStringLiteral("edSearch")))
                                          : findChild<QLineEdit *>(QStringLiteral("edFindPanel"));
        if (box)
            box->setFocus();
    }
    if (shown == QLatin1String("pcDocs"))
        EnableDocumentActions(pcDocs->currentIndex());
    if (shown == QLatin1String("pnViewer")) {
        // Rebuilt at each visit with the rights of the current user, so a user who takes over gets
        // their own list of reports. The order of the three fields must match the values appended
        // to each row.
        memReporte->clear();
        memReporte->setFields({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("id_internal")});
        for (const ReportEntry &r : reportList(*dmData, dmData->GetCurrentPrivileges()))
            memReporte->appendRow({r.id, r.name, r.idInternal});
        if (memReporte->rowCount() > 0)
            m_reportView->selectRow(0);
    }
}

void TfrmMain::RefreshStockStatus()
{
    // FRestockCount keeps the last count above zero. After a count of 3 and then 0, it still holds
    // 3, but FRestock is false and the text is made for 0; read the number only together with the
    // flag.
    const int count = stockAlertCount(*dmData);
    FRestock = count > 0;
    if (FRestock)
        FRestockCount = count;
    m_status1->setText(stockAlertText(FRestock ? FRestockCount : 0));
}

// ---- Look, layouts and links --------------------------------------------------------------------

QString TfrmMain::galleryCaption(const QString &name)
{
    // Alters captions only, not the keys by which styles are chosen. This first name must match in
    // case as well, while the two colours below match in any case: "blue" becomes "Localized BLUE
    // Skin". Other names come back unchanged.
    if (name == QLatin1String("Office Skins"))
        return QStringLiteral("Localized Group");
    if (name.compare(QLatin1String("Blue"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Localized BLUE Skin");
    if (name.compare(QLatin1String("Caramel"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Localized CARAMEL Skin");
    return name;
}

void TfrmMain::applySkin(const QString &name)
{
    // The name is kept even if no style matches, and the destructor stores it. Below, a style that
    // is already in use is not set again, which spares redrawing the whole window.
    if (dmData)
        dmData->FSkinName = name;
    // A skin this platform does not have keeps the current look.
    for (const QString &key : QStyleFactory::keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0 && qApp->style()->name().compare(key, Qt::CaseInsensitive) != 0)
            QApplication::setStyle(key);
}

void TfrmMain::JvFormStorage1StoredValues0Save()
{
    // Without the styles module there is nowhere to store the layout, so it is neither saved nor
    // restored.
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.writeInteger(QStringLiteral("frmMain\\Left"), x());
    s.writeInteger(QStringLiteral("frmMain\\Top"), y());
    s.writeInteger(QStringLiteral("frmMain\\Width"), width());
    s.writeInteger(QStringLiteral("frmMain\\Height"), height());
    s.writeInteger(QStringLiteral("frmMain\\pnPrecios.Width"), pnPrecios->width());
    // This walks the full list of names, not m_views, so a name without a view reaches
    // viewLayoutText as null. That function must therefore accept a null view.
    for (const auto &[value, view] : storedViews()) {
        QTableView *v = m_views.value(QLatin1String(value));
        s.writeString(QStringLiteral("frmMain\\views\\") + QLatin1String(value), qv::ui::viewLayoutText(v));
    }
    s.save();
}

void TfrmMain::JvFormStorage1StoredValues0Restore()
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    const int w = s.readInteger(QStringLiteral("frmMain\\Width"));
    const int h = s.readInteger(QStringLiteral("frmMain\\Height"));
    // A size is used only if both numbers are above zero, and it is capped: a stored 1920 by 1080
    // becomes 1024 by 768.
    if (w > 0 && h > 0)
        resize(qMin(w, 1024), qMin(h, 768));
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        qv::ui::restoreViewLayout(it.value(), s.readString(QStringLiteral("frmMain\\views\\") + it.key()));
}

void TfrmMain::linkClick(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

// ---- Buttons -------------------------------------------------------------------------------------

void TfrmMain::cmdOperVentasClick()
{
    // Zeros and an empty account ask for a new document; they are set before exec, while the
    // editor can still read them. Whatever the outcome, afterDocumentEditor runs next and may
    // change the user.
    TfrmDocEditor editor(this);
    editor.FDisableMesas = false;
    editor.FnTypeDocPrev = 0;
    editor.Tag = 0;
    editor.FPMT = 0;
    editor.FNO_CUENTA.clear();
    editor.exec();
    afterDocumentEditor();
}

void TfrmMain::lblDocNewClick()
{
    // One button serves the document pages: page 0 opens a sale, page 1 an expense, and other
    // pages do nothing. Both the right and the sales area switch are required.
    if (!HasPrivilege(bit(14)) || !dmData->FViewAreaVentas)
        return;
    if (pcDocs->currentIndex() == 1) {
        // The expense editor is reached through a hook; if none has been set, the click does
        // nothing.
        if (const auto &expense = qv::mainwin::documentWindows().editExpense)
            expense(this, 0, 0);
        return;
    }
    if (pcDocs->currentIndex() != 0)
        return;
    // The sale screen may be open only once, so a second request is answered with a warning.
    if (dmStyles && dmStyles->FBShowFormDocments) {
        TSpanishDialog::MessageDlg(QStringLiteral("El módulo de punto de venta se abrió previamente."), mtWarning, mbOK);
        return;
    }
    cmdOperVentasClick();
}

void TfrmMain::afterDocumentEditor()
{
    // A till set to force a user change asks for the next user when the sale screen
    // closes; Esc or "Cancelar" asks again rather than end the program or leave the
    // last cashier working. With nobody to take over, that cashier stays.
    if (dmData->change_user_close_ptv()) {
        // The loop ends when somebody has logged in or the dialog offered no employees. With two
        // employees and a press of Esc, switched is false and anyone true, so it asks again; with
        // an empty list it ends after one round, and the cashier stays.
        bool switched = false;
        bool anyone = true;
        while (!switched && anyone) {
            TfrmChangeUsersoft change(this);
            switched = change.exec() == QDialog::Accepted;
            anyone = !change.employees.empty();
        }
        if (switched)
            show_Form_Main();
    }
    if (QSqlTableModel *company = dmData->sharedTable(QStringLiteral("CAT_COMPANY")))
        company->select();
}

void TfrmMain::cmdCatManClick()
{
    if (!HasPrivilege(bit(17)))
        return;
    TfrmCatMan catalogues(this);
    catalogues.exec();
}

// The printers of the kitchen print areas, for every user.
void TfrmMain::cmdconfigClick()
{
    Tfrmconfigimp areas(this);
    areas.FIDUser = 0;
    areas.exec();
}

// Quick sales one after another; the window stays open after each charge.
void TfrmMain::cmdBarberiaClick()
{
    qv::accounts::openCaptureWindow(this, qv::accounts::QuickSaleMain, 0, {}, true);
}

void TfrmMain::cmdAsocClick()
{
    TfrmAdminasociaciones associations(this);
    associations.exec();
}

void TfrmMain::cmdInVhClick()
{
    TfrminTaller intake(this);
    intake.exec();
}

void TfrmMain::cmdSQLEditorClick()
{
    // The editor has a rule of its own for who may use it, asked here instead of HasPrivilege, so
    // that the rule stays in one place.
    if (!dmData || !TfrmSQLEditor::allowedFor(dmData->GetCurrentPrivileges()))
        return;
    TfrmSQLEditor editor(this);
    editor.exec();
}

void TfrmMain::cmdListConexClick()
{
    if (!HasPrivilege(1))
        return;
    TfrmSelectConexiones connections(this);
    connections.exec();
}

void TfrmMain::cmdRefreshClick()
{
    // Reached by anyone who sees the menu: the refusal is this handler's own.
    if (!HasPrivilege(1)) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cuenta no es de administrador."), mtInformation, mbOK);
        return;
    }
    Tfrmpasswordconfirm confirm(this);
    // Two answers are needed: the dialog accepted and FBContinue set. Either one missing stops the
    // reset before its window is even created.
    if (confirm.exec() != QDialog::Accepted || !confirm.FBContinue)
        return;
    Tfrmresetsistem reset(this);
    reset.exec();
}

void TfrmMain::btnlrgserverClick()
{
    QSqlDatabase db = dmData->dbQXV2();
    if (db.isOpen()) {
        // Pending work is committed before the connection closes, since it could be lost
        // otherwise. The local variable is only a handle to the shared connection, so closing it
        // closes it for the whole program.
        db.commit();
        db.close();
    }
    // Rows of the previous source must not be acted on by id in the next one.
    closeAllLists();
    Tfrmpassword login(this);
    if (login.exec() != QDialog::Accepted || !dmData->dbQXV2().isOpen())
        return; // the main connection stays closed until a source is picked again
    // Repeats the start-up sequence for the new source: switches first, then rights and
    // operations, then products. FormShow itself is not called again, as showEvent runs it once.
    create_Form_Main();
    show_Form_Main();
    custom_viewproductos();
    releaseFolios();
    reloadProducts();
}

void TfrmMain::closeAllLists()
{
    // The chosen product and its query go as well as the rows, because either could still lead to
    // a record of the previous source after the grids are empty.
    dmData->FIDProd = 0;
    dmData->sqlProdView.clear();
    for (qv::MemoryTable *rows : std::as_const(m_lists))
        rows->clear();
    for (int list = 0; list < DocListCount; ++list)
        closeDocumentList(DocList(list));
    memReporte->clear();
    memAbonosonline->clear();
    if (auto *prices = findChild<qv::MemoryTable *>(QStringLiteral("sqlPrices")))
        prices->clear();
}

void TfrmMain::cmdCloseClick()
{
    // close leads to closeEvent, which calls cerrar_operaciones again while the database is open.
    // The call must therefore bear being made twice in a row.
    if (dmData && dmData->dbQXV2().isOpen())
        dmDatalocal->cerrar_operaciones();
    close();
}

void TfrmMain::lblInvInClick()
{
    if (!HasPrivilege(bit(11)))
        return;
    auto *grid = findChild<QTableView *>(QStringLiteral("tvProducts"));
    // Repainting is held back while stock is being entered. It has to be switched on again whether
    // or not the entry was completed, or the grid would stay frozen, so no return may be added in
    // between.
    grid->setUpdatesEnabled(false);
    if (dmdataPermisos->moduloEntradasInventarios())
        afterStockMove(true);
    grid->setUpdatesEnabled(true);
}

void TfrmMain::afterStockMove(bool probeCloud)
{
    RefreshStockStatus();
    reloadProducts();
    TdmData &dm = *dmData;
    // The tests go from cheap to costly: the module switch, the run-time setting, and the
    // connection probe last, so no network call is made where the cloud is not in use. Entries ask
    // for the probe and outputs do not. Only today's movements are sent.
    if (dm.FBNubeOrvalisTools && qv::cloud::SendOnlineRunTime(dm) && (!probeCloud || qv::cloud::verificarconexion()))
        updateDataOnline(QDate::currentDate(), QDate::currentDate());
}

void TfrmMain::lblInvRecalcClick()
{
    if (!HasPrivilege(bit(13)))
        return;
    // The first argument is false for the whole list; cmdajustarBDClick passes true to treat the
    // products that were just brought over.
    dmdataPermisos->recalcular_precios(false, true, recalcProgress(barSinc));
    RefreshStockStatus();
}

void TfrmMain::lblInvOutClick()
{
    if (!HasPrivilege(bit(12)))
        return;
    if (qv::inventory::ui::runOutputModule(this))
        afterStockMove(false);
}

// Products (tag 0) or clients (tag 1) of another data source of this terminal.
static bool transferBetweenDatabases(QWidget *parent, int tag, bool &pricesChanged)
{
    TfrmTransferirEntreBD transfer(parent);
    transfer.Tag = tag;
    const bool done = transfer.exec() == QDialog::Accepted;
    // Copied before the dialog is destroyed on return. It is filled in on a cancelled transfer
    // too, so callers look at the result first.
    pricesChanged = transfer.FBUpdatePrices;
    return done;
}

void TfrmMain::cmdajustarBDClick()
{
    bool onlyNew = false;
    if (!transferBetweenDatabases(this, 0, onlyNew))
        return;
    // The products that came over first, then the shop's own recalculation as its
    // button runs it. With none flagged the first pass would be that same full one,
    // asked twice.
    if (onlyNew)
        dmdataPermisos->recalcular_precios(true, true, recalcProgress(barSinc));
    // Called as the button, so its own check of right 13 applies: a user without it gets the first
    // pass for the transferred products but not the full recalculation.
    lblInvRecalcClick();
    reloadProducts();
}

void TfrmMain::cmdAjustarBDCClick()
{
    bool pricesChanged = false;
    if (transferBetweenDatabases(this, 1, pricesChanged))
        reloadRecordList(QStringLiteral("gridClients"));
}

void TfrmMain::cmdAddUserClick()
{
    if (!HasPrivilege(bit(18)))
        return;
    openNewRecord<TfrmEmpEditor>(this);
    reloadRecordList(QStringLiteral("gridUser"));
}

void TfrmMain::lblProvAddClick()
{
    if (!HasPrivilege(bit(4)))
        return;
    openNewRecord<TfrmProvEditor>(this);
    reloadRecordList(QStringLiteral("gridProvs"));
}

std::function<void(const QString &)> TfrmMain::waitHook(TfrmSplash *&wait)
{
    // The hook holds a reference to the caller's pointer, so that variable must live as long as
    // the hook does. The first text creates the window, later ones change its label, and an empty
    // text deletes it: "A", "B" and then an empty text use a single window.
    return [&wait, this](const QString &text) {
        if (text.isEmpty()) {
            delete wait;
            wait = nullptr;
            return;
        }
        if (!wait)
            wait = new TfrmSplash(this);
        if (auto *l = wait->findChild<QLabel *>(QStringLiteral("lblEspere")))
            l->setText(text);
        wait->show();
        // The work that follows blocks the event loop, so events are handled here to get the new
        // text painted first.
        QCoreApplication::processEvents();
    };
}

bool TfrmMain::runBackup()
{
    BackupHooks hooks;
    hooks.chooseDestination = [this] {
        TfrmEditorRespaldo destination(this);
        // -1 stands for a cancelled choice; any other value is the destination picked in the
        // dialog.
        return destination.exec() == QDialog::Accepted ? destination.respaldo() : -1;
    };
    TfrmSplash *wait = nullptr;
    hooks.wait = waitHook(wait);
    const BackupResult r = cmdRespaldar(*dmData, *dmDatalocal, hooks);
    // Covers a backup that ended without sending the empty text that removes the window. After a
    // normal end the pointer is null, and deleting null does nothing.
    delete wait;
    return r == BackupResult::Done;
}

void TfrmMain::cmdRespaldarClick()
{
    if (dmData->FBServer != 1)
        return;
    runBackup();
}

// ---- Closing -------------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // m_closing keeps a second close event, which can arrive while the backup handles events or
    // shows its dialog, from starting the same steps again. After a refused login or with the
    // database closed, these steps are skipped and the window just closes.
    if (!FBExit && dmData && dmData->dbQXV2().isOpen() && !m_closing) {
        m_closing = true;
        dmDatalocal->cerrar_operaciones();
        if (dmData->FBServer == 1 && dmDatalocal->validate_respaldo())
            runBackup();
        // When the gate refuses, the event is ignored and the window stays open. m_closing is
        // cleared so that the next attempt goes through all the steps again.
        if (!syncCloseGate()) {
            m_closing = false;
            event->ignore();
            return;
        }
        // Saved only once closing is certain, and while the grids still exist to be measured.
        JvFormStorage1StoredValues0Save();
        m_closing = false;
    }
    releaseFolios();
    QMainWindow::closeEvent(event);
}

void TfrmMain::releaseFolios()
{
    // Checks everything itself, so it can be called at start, on a change of source, on closing
    // and from the destructor, in any state. With the database closed it does nothing.
    if (dmData && dmDatalocal && dmData->dbQXV2().isOpen())
        dmDatalocal->desbloquearRegFolios();
}
