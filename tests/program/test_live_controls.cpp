// Every control is alive: on a shop set up by the wizard with every module
// switched on, each button the ribbon and its application menu show, each
// choice of the sales editor's options, each button and key of the cashier
// screen, of the inventory entry and output, of the order board, of the billing
// module and of the restaurant start (with a table's state dialog, the list of
// accounts and an account's menu) either opens its window, shows its message
// or changes what the window shows, or it is disabled by a rule the tables name.
// A user with few rights sees only what the privilege table lets through. Every
// window the walk visits has the typed number table typed into its number boxes.

#include "live_controls.h"
#include "number_boxes.h"
#include "shop_fixture.h"
#include "../core/ui/test_frm_helpers.h"

#include "cashier/frm_mesas.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "core/modules/dm_datalocal.h"
#include "core/secrets/SealedSecret.h"
#include "main/ribbon/InvoicingActions.h"
#include "main/ribbon/RibbonLayout.h"
#include "main/ribbon/RibbonRules.h"
#include "report_view.h"

#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <map>
#include <optional>

using namespace qvtest::shop;
using qvtest::live::Control;
using qvtest::live::Does;
using qvtest::live::Outcome;

namespace {

// Every switch that shows a module or a button of the back office.
const char *const EveryModuleOn =
    "update config set b_showareaventas = 1, b_showdatacosto = 1, b_mod_ad_ptv = 1, b_mod_ad_bill = 1, "
    "b_mesas = 1, use_cat_prod_precargados = 1, b_venta_agua_garrafones = 1, b_calendario_renta = 1, "
    "b_cats_prods_cliente = 1, b_showcalendar_p = 1, b_servicios_prestamo = 1, b_show_dt_recoger_ped = 1";

class LiveControls : public ShopDay {
protected:
    // The wizard's shop with every module on, a product, a client and a
    // supplier, and the stamping access in the program folder.
    void setUpShop()
    {
        ASSERT_TRUE(runFirstRunWizard());
        qvtest::createDataModules();
        ASSERT_TRUE(dmData->conectar_BD(1));
        qvtest::exec(dmData->dbQXV2(), QString::fromLatin1(EveryModuleOn));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, code, barcode, desc_short, id_unit, "
                                                      "id_tax, b_activate, inv_qty, clv_productosat) values (500, "
                                                      "'JAB', '750100', 'JABON', 1, 1, 1, 10, '53131608')"));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, "
                                                      "price, is_main) values (500, 1, 'Precio público', 20, 1)"));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_clients (id, name, b_main) values "
                                                      "(70, 'Ferretería Ruiz', 0)"));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_provs (id, name, rfc) values "
                                                      "(7, 'Aceros del Norte', 'ANO010101AAA')"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set b_respaldar = 1"));
        if (limitedMask >= 0) {
            limitedUser = qvtest::addEmployee(QStringLiteral("cajera"), QStringLiteral("clave-cajera"), limitedMask);
            qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_ptv = ? where id = ?"),
                         {limitedPtv ? 1 : 0, limitedUser});
        }
        dmData->dbQXV2().commit();
        qvtest::deleteDataModules();
        ASSERT_TRUE(qv::writeBillAccessFile(folder->path() + QStringLiteral("configdatabill.bill"), "usuario@pac",
                                            "token", "https://127.0.0.1:9/api"));
    }

    QTabWidget *ribbon() const { return mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon")); }

    // The tab as a user clicks its header.
    void openTab(int index)
    {
        QTabBar *bar = ribbon()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(ribbon()->currentIndex(), index);
    }

    // The visible controls of a ribbon tab, by object name, as its bars show them.
    std::vector<QAction *> shownOnTab(int index) const
    {
        std::vector<QAction *> shown;
        for (QToolBar *bar : ribbon()->widget(index)->findChildren<QToolBar *>()) {
            if (bar->isHidden())
                continue;
            for (QAction *a : bar->actions())
                if (a->isVisible() && !qobject_cast<QWidgetAction *>(a) && !a->objectName().isEmpty())
                    shown.push_back(a);
        }
        return shown;
    }

    // Presses the ribbon button of `a` as a user clicks it.
    Outcome pressRibbon(QAction *a)
    {
        QWidget *button = nullptr;
        for (QToolBar *bar : mainWindow->findChildren<QToolBar *>())
            if (bar->actions().contains(a))
                button = bar->widgetForAction(a);
        return qvtest::live::press([&] {
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                a->trigger();
        }, *messages);
    }

    // Every control shown on every visible tab and in the application menu meets its
    // row of `table`; a shown control with no row fails, as one with no outcome does.
    void checkEveryShownControl(const std::vector<Control> &table, QStringList *seen = nullptr)
    {
        std::map<QString, const Control *> byName;
        for (const Control &c : table)
            byName[QString::fromLatin1(c.name)] = &c;
        const auto check = [&](QAction *a, const std::function<Outcome()> &run) {
            const QString name = a->objectName();
            if (seen)
                *seen << name;
            const auto it = byName.find(name);
            if (it == byName.end()) {
                const Outcome o = a->isEnabled() ? run() : Outcome{};
                ADD_FAILURE() << "no expectation for " << qPrintable(name) << " \"" << qPrintable(a->text())
                              << "\" (" << (a->isEnabled() ? "enabled" : "disabled") << "): "
                              << qPrintable(o.describe());
                return;
            }
            const Control &c = *it->second;
            if (c.arrange)
                c.arrange();
            const bool enabled = a->isEnabled();
            const Outcome o = enabled ? run() : Outcome{};
            EXPECT_TRUE(qvtest::live::meets(c, enabled, o));
            messages->answers.clear();
        };
        for (int i = 0; i < ribbon()->count(); ++i) {
            if (!ribbon()->isTabVisible(i))
                continue;
            openTab(i);
            for (QAction *a : shownOnTab(i)) {
                SCOPED_TRACE(ribbon()->tabText(i).toStdString());
                // A press may move to another tab: every control is pressed from its own.
                if (ribbon()->currentIndex() != i)
                    openTab(i);
                if (a->isVisible())
                    check(a, [&] { return pressRibbon(a); });
            }
        }
        QMenu *menu = mainWindow->findChild<QMenu *>(QStringLiteral("dxRibbonApplicationMenu"));
        ASSERT_NE(menu, nullptr);
        QAction *close = nullptr;
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || a->menu() || a->isSeparator())
                continue;
            // "Salir" ends the run, so it goes last.
            if (a->objectName() == QLatin1String("cmdClose")) {
                close = a;
                continue;
            }
            check(a, [&] { return qvtest::live::press([a] { a->trigger(); }, *messages); });
        }
        if (close)
            check(close, [&] { return qvtest::live::press([close] { close->trigger(); }, *messages); });
    }

    void checkWindow(const std::function<void(const qvtest::live::WindowBody &)> &open,
                     const std::vector<Control> &table)
    {
        qvtest::live::checkWindow(open, table, *messages);
    }

    int focusedProduct() const
    {
        auto *view = mainWindow->findChild<QTableView *>(QStringLiteral("tvProducts"));
        return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    }

    // Opens the window the ribbon button `action` opens, runs `body` on it and
    // closes it after.
    std::function<void(const qvtest::live::WindowBody &)> openedBy(const char *action, const char *window)
    {
        return [this, action, window](const qvtest::live::WindowBody &body) {
            onModalOver(mainWindow.get(), [body, window](QWidget *w) {
                QApplication::setActiveWindow(w);
                Outcome shown;
                shown.windows << qvtest::live::windowName(w);
                EXPECT_TRUE(shown.opened(QLatin1String(window)))
                    << qPrintable(qvtest::live::windowName(w));
                QPointer<QWidget> guard(w);
                body(w);
                if (guard && guard->isVisible()) {
                    if (auto *d = qobject_cast<QDialog *>(guard.data()))
                        d->reject();
                    else
                        guard->close();
                }
                if (guard && guard->isVisible())
                    guard->hide();
            });
            mainWindow->action(QLatin1String(action))->trigger();
        };
    }

    // Every window the walker visits has the number table typed into its boxes, once a window.
    void SetUp() override
    {
        ShopDay::SetUp();
        qvtest::live::visitHook() = [typed = std::make_shared<QSet<QString>>()](QWidget *w) {
            const QString name = qvtest::live::windowName(w);
            if (typed->contains(name))
                return;
            typed->insert(name);
            qvtest::numbers::typeTable(w, qPrintable(name));
        };
    }
    void TearDown() override
    {
        qvtest::live::visitHook() = {};
        ShopDay::TearDown();
    }

    int limitedMask = -1;
    bool limitedPtv = false; // the user's layout is the point of sale alone
    int limitedUser = 0;
};

// The rule of the privilege table for a ribbon element: its own row, else its tab's row.
bool allowedByTable(const std::vector<qv::mainwin::ElementShown> &table, const QString &button, const QString &tab)
{
    const auto rule = [&](const QString &element) -> std::optional<bool> {
        for (const auto &row : table)
            if (row.element == element)
                return row.shown;
        return std::nullopt;
    };
    if (const auto tabRule = rule(tab); tabRule && !*tabRule)
        return false;
    return rule(button).value_or(true);
}

QString tabOf(const QString &button)
{
    for (const auto &tab : qv::mainwin::ribbonTabs())
        for (const auto &bar : tab.bars)
            for (const auto &b : bar.buttons)
                if (button == QLatin1String(b.name))
                    return QLatin1String(tab.name);
    return {};
}

Control says(const char *name, const char *text)
{
    return Control{name, Does::Says, text};
}

const char *const EmptyDocuments = "La vista actual no contiene documentos. Por favor aplique un criterio ";

bool noDocument()
{
    return qvtest::mainValue("select count(*) from documents").toInt() == 0;
}

std::function<bool()> onDocumentPage(TfrmMain *&w, int page)
{
    return [&w, page] { return w->findChild<QTabWidget *>(QStringLiteral("pcDocs"))->currentIndex() == page; };
}

QvReportUi::PageView *viewerOf(TfrmMain *w)
{
    return w->findChild<QvReportUi::PageView *>(QStringLiteral("ppViewer"));
}

// What each control of the back office does on the shop of the fixture.
std::vector<Control> backOffice(TfrmMain *&w, qvtest::MessageRecorder &messages)
{
    // A question of a deletion is answered No: the records stay for the controls after it.
    const auto declined = [&messages](const char *name, const char *question) {
        return Control{name, Does::Says, question, {}, [&messages] { messages.answers.push_back(mrNo); }};
    };
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const auto says = [](const char *name, const char *text) { return Control{name, Does::Says, text}; };
    return {
        // Operaciones
        opens("cmdOperVentas", "TfrmDocEditor"),
        opens("cmdBillMod", "TfrmBillModulo"),
        opens("cmdComplexOper", "Tfrmeditorcomplemento"),
        opens("cmdCajero", "TfrmModuloCaja"),
        opens("dxBarLargeButton7", "TfrmDocOutEditor"),
        opens("cmdImportador", "TfrmExcelStringGrid"),
        opens("cmdProductosPre", "TfrmExcelStringGrid"),
        opens("cmAjusteInv", "TfrmExcelStringGrid"),
        opens("cmdMesas", "Tfrmmesas"),
        opens("cmdFormatProv", "QFileDialog"),
        opens("cmdFormatProductos", "QFileDialog"),
        opens("cmdFormatClient", "QFileDialog"),
        // Pedidos
        opens("dxBarLargeButton15", "Tfrmadminpedidos"),
        opens("dxBarLargeButton10", "TfrmAddTmpPedidos"),
        opens("cmdFinalizados", "TfrmListaEspera"),
        opens("cmdCalendario", "Tfrmcalendar"),
        opens("cmdAsignarChofer", "TfrmEditorEntregaAlmacen"),
        opens("dxBarLargeButton11", "TfrmListDocs"),
        // Clientes: the focused client is the fixture's.
        opens("lblClientAdd", "TfrmClientEditor"),
        opens("lblClientEdit", "TfrmClientEditor"),
        // The focused client is the public in general, which the system needs.
        says("lblClientDelete", "El cliente seleccionado no puede ser eliminado de la base de datos"),
        opens("cmdImportClientes", "TfrmImportprod"),
        opens("cmdSaldos", "TfrmEditorsaldos"),
        opens("cmdRelationprod", "TfrmAdminProductosRelacion"),
        opens("dxBarLargeButton16", "QFileDialog"),
        opens("cmdRFotos", "TfrmImagenes"),
        opens("cmdPrinterTarjeta", "QvReportUi::PreviewWindow"),
        // Vehículos: none yet.
        opens("cmdVehiculosadd", "TfrmVehicleEditor"),
        says("cmdVehiculosedit", "No hay vehículos registrados en la base de datos."),
        says("cmdVehiculosDelete", "No hay vehículos registrados en la base de datos."),
        opens("cmdInVh", "TfrminTaller"),
        says("cmdHistoricoV", "No hay vehículos registrados en la base de datos."),
        // Proveedores
        opens("lblProvAdd", "TfrmProvEditor"),
        opens("lblProvEdit", "TfrmProvEditor"),
        declined("lblProvDelete", "¿Está seguro de eliminar al proveedor seleccionado?"),
        opens("cmdImportProv", "TfrmImportprod"),
        opens("dxBarLargeButton17", "QFileDialog"),
        // Productos: the focused product is the fixture's soap.
        opens("lblProdAdd", "TfrmProductEditor"),
        opens("lblProdEdit", "TfrmProductEditor"),
        declined("cmdProdDelete", "¿"),
        opens("cmdImagenes", "TfrmImagenes"),
        opens("cmdConsutarprecios", "TfrmConsultaPrecios"),
        opens("cmdExportEx", "QFileDialog"),
        opens("cmdImport", "TfrmImportprod"),
        opens("dxBarLargeButton3", "TfrmListnotqty"),
        opens("cmdHistoricoprod", "TfrmhistProductos"),
        Control{"cmdOnVirtual", Does::Changes, "marks the product virtual",
                [] { return qvtest::mainValue("select f_virtual from products where id = 500").toInt() == 1; }},
        Control{"cmdOffVirtual", Does::Changes, "marks the product not virtual",
                [] { return qvtest::mainValue("select f_virtual from products where id = 500").toInt() == 0; }},
        opens("cmdEnvases", "TfrmlistaEnvases"),
        says("cmdLotes", "El producto no esta configurado para lotes."),
        opens("cmdFiltro", "TfrmFilterprod"),
        Control{"cmdEstatus", Does::Changes, "deactivates the focused product",
                [] {
                    const bool off = qvtest::mainValue("select b_activate from products where id = 500").toInt() == 0;
                    // Active again for the tabs after, which list the active products.
                    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set b_activate = 1 where id = 500"));
                    return off;
                }},
        // Almacén
        opens("lblInvIn", "TfrmInEditor"),
        opens("lblInvOut", "TfrmOutEditor"),
        says("lblInvRecalc", "Se recalcularon un total de 1 precios."),
        opens("lblMassEdit", "TfrmMassEditor"),
        opens("lblViewInHIst", "TfrmInHist"),
        opens("lblViewOutHist", "TfrmOutHist"),
        opens("lblViewIOHist", "TfrmViewIOHist"),
        opens("cmdAjuste", "TfrmListaAjustes"),
        opens("cmdAsoc", "TfrmAdminasociaciones"),
        opens("cmdentrega", "TfrmAreaEntrega"),
        opens("cmdRentalarge", "TfrmcalendarRenta"),
        opens("cmdComfigB", "TfrmconfigAddbotellones"),
        // Área de ventas on its first page, the sales documents, with none yet.
        opens("lblDocNew", "TfrmDocEditor"),
        opens("cmdFilter", "TfrmFilterDocIn"),
        says("cmdPrint", "No hay documentos en la vista actual."),
        says("dxBarLargeButton6", "No se encontro información para exportar en la lista."),
        Control{"cmPaymentSt", Does::Off, "acts on the receipts page only", onDocumentPage(w, 0)},
        says("cmdCancelbill", EmptyDocuments),
        says("cmdEnviarEmail", EmptyDocuments),
        Control{"cmdApartado", Does::Off, "no document in the list to edit", noDocument},
        Control{"cmdSendAdd", Does::Off, "no layaway in the list to deliver", noDocument},
        says("cmdInfodetail", EmptyDocuments),
        Control{"cmdStatusCancel", Does::Off, "acts on the electronic documents' page only", onDocumentPage(w, 0)},
        // The cancellation service is asked first; this shop has not filed its key's password.
        says("cmdConsultaSoliitudes", "Es necesario capturar"),
        // Reportes, before any report is run.
        opens("cmdEditorReportes", "QvReportUi::DesignerWindow"),
        opens("cmdAdminreport", "Tfrmconfigformatocortecaja"),
        Control{"cmdZoomP", Does::Changes, "the viewer's zoom up by 10", [&w] { return viewerOf(w)->zoom() == 110; }},
        Control{"cmdZoomN", Does::Changes, "the viewer's zoom down by 10", [&w] { return viewerOf(w)->zoom() == 100; }},
        Control{"cmdZoom75", Does::Changes, "the viewer at 75 %", [&w] { return viewerOf(w)->zoom() == 75; }},
        says("cmdHelpReport", "Información del reporte : "),
        Control{"cmdFirst", Does::Off, "no report in the viewer", [&w] { return viewerOf(w)->pageCount() == 0; }},
        Control{"cmdPriori", Does::Off, "no report in the viewer", [&w] { return viewerOf(w)->pageCount() == 0; }},
        Control{"cmdNext", Does::Off, "no report in the viewer", [&w] { return viewerOf(w)->pageCount() == 0; }},
        Control{"cmdLast", Does::Off, "no report in the viewer", [&w] { return viewerOf(w)->pageCount() == 0; }},
        // No printer on this machine; "Enviar" asks the file's name first.
        says("cmdPrintReport", "No hay impresora predeterminada."),
        opens("dxBarLargeButton1", "QInputDialog"),
        // Usuarios
        opens("cmdAddUser", "TfrmEmpEditor"),
        opens("cmdEditUser", "TfrmEmpEditor"),
        // The focused user is the one logged in.
        says("cmdDeleteUser", "No puede eliminar al usuario con el que inició la sesión."),
        opens("cmdconfig", "Tfrmconfigimp"),
        // Configuraciones
        opens("cmdConfigG", "TfrmConfigG"),
        opens("cmdSetup", "TfrmConfig"),
        opens("cmdConfigCobran", "Tfrmconfigcobranza"),
        opens("cmdCatMan", "TfrmCatMan"),
        opens("cmdEmail", "TfrmEditorEmail"),
        opens("cmdSQLEditor", "TfrmSQLEditor"),
        opens("cmdRespaldar", "TfrmEditorRespaldo"),
        opens("cmdListConex", "TfrmSelectConexiones"),
        says("cmdRemoto", "No se pudo ejecutar la aplicación"),
        // The application menu.
        opens("cmdSinc1", "Tfrmfilterdate"),
        opens("cmdListpedidosonline", "Tfrmlistonlinepedidos"),
        says("btnInNube", "No se pudo ejecutar la aplicación"),
        opens("cmdRefresh", "Tfrmpasswordconfirm"),
        opens("cmdFondoCaja", "TfrmEditorFondoCaja"),
        opens("dxBarLargeButton9", "TfrmReprintsNotes"),
        opens("cmdRecoger", "TfrmFlotante"),
        Control{"cmdClose", Does::Changes, "closes the back office", [&w] { return !w->isVisible(); }},
    };
}

} // namespace

// The administrator of a shop with every module on: every shown control is alive.
TEST_F(LiveControls, EveryShownControlOfTheBackOfficeIsAlive)
{
    setUpShop();
    startProgram();
    ASSERT_TRUE(dmData->FBElectronicBills);
    TfrmMain *w = mainWindow.get();
    QStringList seen;
    checkEveryShownControl(backOffice(w, *messages), &seen);
    // The modules are on: their buttons were among those pressed.
    for (const char *module : {"cmdCajero", "cmdMesas", "cmdBillMod", "cmdComplexOper", "cmdProductosPre",
                               "cmdVehiculosadd", "cmdRentalarge", "cmdComfigB", "cmdEnvases", "cmdConsultaSoliitudes",
                               "cmdSinc1", "cmdRespaldar"})
        EXPECT_TRUE(seen.contains(QLatin1String(module))) << module;
}

// A cashier with the rights to take stock in and to sell from the sales area
// sees only what the privilege table lets through, and each of it works.
TEST_F(LiveControls, AUserWithFewRightsSeesOnlyWhatTheTableAllows)
{
    using qv::mainwin::bit;
    limitedMask = bit(11) | bit(14) | bit(7);
    setUpShop();
    startProgram(QStringLiteral("cajera"), QStringLiteral("clave-cajera"));
    qv::mainwin::RibbonInputs in;
    in.privileges = limitedMask;
    in.appInventarios = dmData->FBAppInventarios;
    in.viewDataCosto = dmData->FViewDataCosto;
    in.apartadoInterno = dmData->FBApartadointerno;
    in.refacionaria = dmData->FBRefacionaria;
    in.viewAreaVentas = dmData->FViewAreaVentas;
    in.server = dmData->FBServer;
    const auto table = qv::mainwin::privilegeTable(in);
    for (const auto &row : table)
        if (!row.element.startsWith(QLatin1String("tv")))
            EXPECT_EQ(mainWindow->elementShown(row.element), row.shown) << qPrintable(row.element);
    QStringList seen;
    TfrmMain *w = mainWindow.get();
    std::vector<Control> controls = backOffice(w, *messages);
    for (Control &c : controls)
        // Without the right to cancel, an employee who has it confirms first.
        if (QLatin1String(c.name) == QLatin1String("cmdCancelbill"))
            c = Control{"cmdCancelbill", Does::Opens, "TfrmconfirmCancel"};
        // Without the invoicing right, every stamping action says so.
        else if (qv::mainwin::isInvoicingAction(QLatin1String(c.name)))
            c = Control{c.name, Does::Says, "Su usuario no tiene permiso para facturar."};
    checkEveryShownControl(controls, &seen);
    for (const QString &name : seen)
        EXPECT_TRUE(name == QLatin1String("cmdClose") || tabOf(name).isEmpty() ||
                    allowedByTable(table, name, tabOf(name)))
            << qPrintable(name) << " is shown against the privilege table";
    for (const char *denied : {"lblClientAdd", "lblProdEdit", "lblInvOut", "cmdCatMan", "cmdConfigG", "cmdAddUser"})
        EXPECT_FALSE(seen.contains(QLatin1String(denied))) << denied;
    for (const char *granted : {"lblProdAdd", "lblInvIn", "lblViewInHIst", "lblDocNew", "cmdSetup"})
        EXPECT_TRUE(seen.contains(QLatin1String(granted))) << granted;
}

double cartQty()
{
    return qvtest::localValue("select coalesce(sum(qty), 0) from parts where id_prod = 500").toDouble();
}

// The box with the focus, once the window has given it (offscreen the focus
// arrives with the window's activation).
QWidget *focusIn(QWidget *window)
{
    for (int i = 0; i < 200; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (f && window->isAncestorOf(f))
            return f;
        QTest::qWait(10);
    }
    return nullptr;
}

// Every choice of the sales editor's "Opciones", each through the menu as the
// user goes: "Opciones", then the choice.
void checkOptionsMenu(QWidget *editor, qvtest::MessageRecorder &messages)
{
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const std::vector<Control> options = {
        opens("SpeedButton7", "TfrmListDocs"),  // "Convertir a factura"
        opens("SpeedButton6", "TfrmListDocs"),  // "Convertir a nota"
        opens("cmdLoadInfo", "TfrmMultiSelectDatos"),
        opens("SpeedButton4", "TfrmlistBillComplementos"),
        opens("prodRapido", "TfrmEditorspeedproduct"),
        // No printer here: the last note is sent and the failure said.
        Control{"cmdLastventas", Does::Says, "No se pudo imprimir"},
        opens("cmdSaldo", "TfrmEditornewsaldo"),
        opens("SpeedButton13", "TfrmConsultaPrecios"),
        opens("cmdCatalogos", "TfrmCatMan"),
        opens("cmdCambio", "TfrmMonedas"),
        opens("cmdFondoCaja", "TfrmAddcaja"),
        opens("cmdSalidaCaja", "TfrmAddcaja"),
        Control{"cmdOtherbd", Does::Off, "the terminal has one data source",
                [] { return qvtest::localValue("select count(*) from config").toInt() == 1; }},
        opens("cmdCorte", "Tfrmfiltercut"),
        opens("cmdIn", "TfrmInEditor"),
        opens("spnDevolver", "TfrmListDocs"),
        Control{"cmdClose", Does::Changes, "closes the menu, the editor stays",
                [editor] {
                    QWidget *modal = QApplication::activeModalWidget();
                    return editor->isVisible() && !(modal && modal->inherits("TfrmMenuPtv"));
                }},
    };
    qvtest::live::checkMenu(editor->findChild<QAbstractButton *>(QStringLiteral("cmdOpciones")), "TfrmMenuPtv",
                            options, messages, editor);
}

// The sales document editor's "Opciones": each choice of its menu opens its
// window or acts, or is off by the menu's own rule.
TEST_F(LiveControls, EveryOptionOfTheSalesEditorIsAlive)
{
    setUpShop();
    startProgram();
    openedBy("cmdOperVentas", "TfrmDocEditor")([&](QWidget *editor) { checkOptionsMenu(editor, *messages); });
}

// The main window's other layout: for a point-of-sale user the sales editor fills
// it, with no ribbon; its options are as alive as in the editor's own window.
TEST_F(LiveControls, ThePointOfSaleLayoutShowsOnlyTheEditorAndItsOptionsAreAlive)
{
    limitedMask = 1;
    limitedPtv = true;
    setUpShop();
    startProgram(QStringLiteral("cajera"), QStringLiteral("clave-cajera"));
    ASSERT_TRUE(dmData->FBPTV);
    EXPECT_FALSE(ribbon()->isVisible());
    EXPECT_TRUE(mainWindow->elementShown(QStringLiteral("pnPTV")));
    for (const char *area : {"gridClients", "gridProvs", "pnProducts", "pcDocs", "pnViewer", "pnOpcions"})
        EXPECT_FALSE(mainWindow->elementShown(QLatin1String(area))) << area;
    QWidget *editor = mainWindow->findChild<QWidget *>(QStringLiteral("frmDocEditorPTV"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    checkOptionsMenu(editor, *messages);
}

// The cashier screen with a soap in the cart: each button, and each key that
// stands for one, does what the button does; Esc, as "CERRAR SISTEMA", leaves
// the screen with the sale kept for its next opening.
TEST_F(LiveControls, EveryButtonOfTheCashierScreenIsAlive)
{
    setUpShop();
    startProgram();
    QWidget *screen = nullptr;
    double qty = 0;
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const auto keepQty = [&qty] { qty = cartQty(); };
    const auto closedWithTheSale = [&screen] { return !screen->isVisible() && cartQty() == 2; };
    std::vector<Control> till = {
        says("SpeedButton3", "Cobre, guarde o cancele la venta en curso antes de abrir las mesas"),
        opens("cmdCliente", "TfrmClientAdmin"),
        Control{"SpeedButton2", Does::Changes, "puts the focus in the quantity box",
                [&screen] {
                    auto *box = screen->findChild<QWidget *>(QStringLiteral("spnQty"));
                    QWidget *f = QApplication::focusWidget();
                    return f && (f == box || box->isAncestorOf(f));
                }},
        Control{"cmdEscaner", Does::Changes, "searches by name instead of code",
                [&screen] { return static_cast<TfrmModuloCaja *>(screen)->searchMode() == 1; },
                // From the code box, which the user clicks into first.
                [&screen] { QTest::mouseClick(screen->findChild<QLineEdit *>(QStringLiteral("edCodebar")), Qt::LeftButton); }},
        opens("cmdCategorias", "TfrmAddServiciosTouch"),
        opens("cmdCarr", "TfrmQty"),
        Control{"cmdinc", Does::Changes, "one less of the line", [&qty] { return cartQty() == qty - 1; }, keepQty},
        Control{"cmdDec", Does::Changes, "one more of the line", [&qty] { return cartQty() == qty + 1; }, keepQty},
        // Asks first (answered Yes).
        Control{"cmdDelete", Does::Changes, "the line is taken out", [] { return cartQty() == 0; }, {}, true},
        opens("cmdEdit", "TfrmProductEditorEx"),
        says("cmdPantalla", "Solo cuenta con un monitor activo"),
        opens("cmdLetra", "TfrmQty"),
        Control{"cmdClose", Does::Closes, "closes the screen, the sale kept", closedWithTheSale},
        // No printer here: the last note is sent and the failure said.
        says("cmdPrintlastFolio", "No se pudo imprimir"),
        opens("SpeedButton7", "Tfrmfiltercut"),
        opens("SpeedButton9", "TfrmListDocs"),
        // The waiting orders ask to let the sale in the cart go first (answered Yes).
        Control{"SpeedButton6", Does::Opens, "TfrmListaEspera", {}, {}, true},
        opens("SpeedButton1", "TfrmEditorsaveTmp"),
        opens("cmdOk", "Tfrmformapagocajero"),
        // Asks first (answered Yes).
        Control{"cmdCancel", Does::Changes, "the sale is cancelled", [] { return cartQty() == 0; }, {}, true},
    };
    const auto withALine = [&](const qvtest::live::WindowBody &body) {
        openedBy("cmdCajero", "TfrmModuloCaja")([&](QWidget *window) {
            screen = window;
            ASSERT_NE(focusIn(window), nullptr);
            if (cartQty() == 0)
                for (int i = 0; i < 2; ++i) {
                    typeText(QStringLiteral("750100"));
                    pressKey(Qt::Key_Return);
                }
            ASSERT_EQ(cartQty(), 2) << qPrintable(messages->last());
            body(window);
        });
    };
    checkWindow(withALine, till);
    const auto rowOf = [&till](const char *button) -> const Control * {
        for (const Control &c : till)
            if (qstrcmp(c.name, button) == 0)
                return &c;
        ADD_FAILURE() << "no row for " << button;
        return nullptr;
    };
    // Esc has no button: it leaves the screen as "CERRAR SISTEMA" does.
    const Control esc{"Esc", Does::Closes, "closes the screen, the sale kept", closedWithTheSale};
    // The keys of the screen, each pressed in the box that has the focus.
    const std::vector<std::pair<QKeySequence, const Control *>> keys = {
        {Qt::Key_F5, rowOf("SpeedButton1")},
        {Qt::Key_F6, rowOf("cmdOk")},
        {Qt::Key_F8, rowOf("cmdPrintlastFolio")},
        {Qt::Key_F10, rowOf("cmdCategorias")},
        {Qt::Key_F11, rowOf("cmdEscaner")},
        {QKeySequence(Qt::CTRL | Qt::Key_F1), rowOf("cmdCarr")},
        {QKeySequence(Qt::CTRL | Qt::Key_F2), rowOf("cmdinc")},
        {QKeySequence(Qt::CTRL | Qt::Key_F3), rowOf("cmdDec")},
        {QKeySequence(Qt::CTRL | Qt::Key_F4), rowOf("cmdEdit")},
        {QKeySequence(Qt::CTRL | Qt::Key_F6), rowOf("cmdLetra")},
        {QKeySequence(Qt::CTRL | Qt::Key_F7), rowOf("cmdPantalla")},
        // Those that empty the cart or close the screen, each in an opening of its own.
        {Qt::Key_F4, rowOf("SpeedButton6")},
        {Qt::Key_F7, rowOf("cmdCancel")},
        {QKeySequence(Qt::CTRL | Qt::Key_F5), rowOf("cmdDelete")},
        {Qt::Key_F9, rowOf("cmdClose")},
        {Qt::Key_Escape, &esc},
    };
    const auto pressIn = [&](QWidget *window, const QKeySequence &key, const Control &c) {
        SCOPED_TRACE(key.toString().toStdString());
        if (c.arrange)
            c.arrange();
        QApplication::setActiveWindow(window);
        const QKeyCombination k = key[0];
        const Outcome o = qvtest::live::press([&] {
            QWidget *f = focusIn(window);
            QTest::keyClick(f ? f : window, k.key(), k.keyboardModifiers());
        }, *messages);
        messages->answers.clear();
        EXPECT_TRUE(qvtest::live::meets(c, true, o));
    };
    const auto ownOpening = [](const Control &c) { return c.alone || c.does == Does::Closes; };
    withALine([&](QWidget *window) {
        for (const auto &[key, c] : keys)
            if (c && !ownOpening(*c))
                pressIn(window, key, *c);
    });
    for (const auto &[key, c] : keys) {
        if (!c || !ownOpening(*c))
            continue;
        withALine([&](QWidget *window) { pressIn(window, key, *c); });
        if (c->does != Does::Closes)
            continue;
        // The next opening shows the sale the key left.
        openedBy("cmdCajero", "TfrmModuloCaja")([&](QWidget *again) {
            SCOPED_TRACE(key.toString().toStdString());
            EXPECT_EQ(cartQty(), 2);
            EXPECT_EQ(static_cast<TfrmModuloCaja *>(again)->partsModel->rowCount(), 1);
        });
    }
}

// The inventory entry and output editors, as "Entrada" and "Salida" open them.
TEST_F(LiveControls, EveryButtonOfTheInventoryEditorsIsAlive)
{
    setUpShop();
    startProgram();
    QWidget *editor = nullptr;
    bool searchShown = false;
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const std::vector<Control> entry = {
        opens("cmdProds", "TfrmProvAdmin"),
        opens("tbCats", "TfrmCatMan"),
        opens("cmdProductos", "TfrmProductAdmin"),
        opens("cmdDescargar", "TfrmTraspasos"),
        opens("cmdXml", "QFileDialog"),
        opens("cmdAddItemEx", "TfrmSelectProductQty"),
        Control{"cxButton1", Does::Changes, "shows or hides the product search",
                [&] { return editor->findChild<QWidget *>(QStringLiteral("pnSearch"))->isVisibleTo(editor) != searchShown; },
                [&] { searchShown = editor->findChild<QWidget *>(QStringLiteral("pnSearch"))->isVisibleTo(editor); }},
        says("cmdEdit", "No hay productos seleccionados para entrada"),
        says("cmdRemoveItem", "No hay productos seleccionados para entrada"),
        opens("cmdAddItem", "TfrmProductEditor"),
        says("cmdPrint", "Es obligatorio introducir el motivo de la entrada."),
        Control{"cmdCerrar", Does::Closes, "closes the entry"},
    };
    checkWindow([&](const qvtest::live::WindowBody &body) {
        openedBy("lblInvIn", "TfrmInEditor")([&](QWidget *w) {
            editor = w;
            body(w);
        });
    }, entry);
    const std::vector<Control> output = {
        opens("cmdCatalogos", "TfrmCatMan"),
        opens("cmdAdd", "TfrmSelectProductQty"),
        opens("cmdDescargar", "TfrmListaventasonline"),
        says("cmdEliminar", "No hay productos seleccionados para salida."),
        says("cmdGuardar", "Es obligatorio introducir el motivo de la entrada."),
        Control{"cmdCancelar", Does::Closes, "closes the output"},
    };
    checkWindow(openedBy("lblInvOut", "TfrmOutEditor"), output);
}

// The order tracking board on a day with no orders, and the billing module with
// no concept yet.
TEST_F(LiveControls, EveryButtonOfTheOrderBoardAndTheBillingModuleIsAlive)
{
    setUpShop();
    startProgram();
    QWidget *board = nullptr;
    int scrolled = 0;
    const auto bar = [&board] { return board->findChild<QScrollArea *>()->horizontalScrollBar(); };
    const auto chargedList = [&board] {
        return board->findChild<QPushButton *>(QStringLiteral("btnFiltrarCobros"))->parentWidget()->findChild<QListWidget *>();
    };
    const auto noOrder = [](const char *name) {
        return Control{name, Does::Off, "no order on the board",
                       [] { return qvtest::mainValue("select count(*) from tbl_espera").toInt() == 0; }};
    };
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const std::vector<Control> orders = {
        opens("btnNuevo", "TfrmAddTmpPedidos"),
        noOrder("btnRevisar"), noOrder("btnRevisarPedido"), noOrder("btnConcentrado"), noOrder("btnIndividual"),
        noOrder("btnRevisarDetalle"), noOrder("btnImprimir"), noOrder("btnEnviar"), noOrder("btnEntregado"),
        noOrder("btnFacturar"), noOrder("btnCobrar"),
        // A row left on the charged list goes: the list is read again for the dates.
        Control{"btnFiltrarCobros", Does::Changes, "reads the charged records of the dates again",
                [&] { return chargedList()->count() == 0; }, [&] { chargedList()->addItem(QStringLiteral("viejo")); }},
        Control{"btnPrimero", Does::Off, "the board shows its first column", [&] { return bar()->value() == bar()->minimum(); }},
        Control{"btnAnterior", Does::Off, "the board shows its first column", [&] { return bar()->value() == bar()->minimum(); }},
        Control{"btnSiguiente", Does::Changes, "scrolls the board right", [&] { return bar()->value() > scrolled; },
                [&] { scrolled = bar()->value(); }},
        Control{"btnUltimo", Does::Changes, "scrolls to the last column", [&] { return bar()->value() == bar()->maximum(); }},
    };
    checkWindow([&](const qvtest::live::WindowBody &body) {
        openedBy("dxBarLargeButton15", "Tfrmadminpedidos")([&](QWidget *w) {
            board = w;
            body(w);
        });
    }, orders);
    QWidget *module = nullptr;
    const auto found = [&module] {
        return module->findChild<QTableView *>(QStringLiteral("tvSearchprodBill"))->model()->rowCount();
    };
    const auto concepts = [] { return qvtest::localValue("select count(*) from parts").toInt(); };
    const std::vector<Control> billing = {
        opens("cmdOk", "TfrmClientAdmin"),
        // "Buscar" after the user typed a part of the name into the search box.
        Control{"spnBusqueda", Does::Changes, "lists the products found", [&] { return found() == 1; },
                [&] {
                    auto *box = module->findChild<QLineEdit *>(QStringLiteral("edSearch"));
                    QTest::mouseClick(box, Qt::LeftButton);
                    typeText(QStringLiteral("JAB"), box);
                }},
        Control{"cmdRefreshS", Does::Changes, "reads the last search again", [&] { return found() == 1; }},
        // "Agregar producto" on the found product the user clicks.
        Control{"cmdClear", Does::Changes, "adds the product found as a concept", [&] { return concepts() == 1; },
                [&] {
                    auto *grid = module->findChild<QTableView *>(QStringLiteral("tvSearchprodBill"));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(0, 1)).center());
                }},
        opens("cmdAdd", "TfrmSelectProductEx2"),
        opens("cmdProds", "TfrmProductAdmin"),
        Control{"cmdEdit", Does::Opens, "TfrmProductEditorEx"},
        Control{"cmdAjustar", Does::Opens, "TfrmadminEdditTotal"},
        // The preview and the stamp need the seal's key, which this shop has not set up.
        says("cmdPrevio", "El archivo Key no se encontró en"),
        says("btnSave", "El archivo Key no se encontró en"),
        // Each in an opening of its own: the concept they take out stays in the module's working copy.
        Control{"cmdDel", Does::Changes, "asks, then takes the concept out", [&] { return concepts() == 0; },
                [&] {
                    if (concepts() == 0)
                        qvtest::live::click(module->findChild<QAbstractButton *>(QStringLiteral("cmdClear")));
                },
                true},
        Control{"cmdCancel", Does::Changes, "asks, then empties the capture", [&] { return concepts() == 0; }, {}, true},
    };
    checkWindow([&](const qvtest::live::WindowBody &body) {
        openedBy("cmdBillMod", "TfrmBillModulo")([&](QWidget *w) {
            module = w;
            body(w);
        });
    }, billing);
}

// The restaurant start mode: the floor plan is the program's main window, its
// user chosen on its own login. A waiter with every right of the plan, a free
// table and one account open at the counter with a line of its first kitchen
// round: the top bar, the state dialog of the table, the list of accounts beside
// the plan and the menu of the listed account.
TEST_F(LiveControls, EveryButtonOfTheRestaurantStartIsAlive)
{
    setUpShop();
    qvtest::createDataModules();
    qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set bModoSoftware = 1"));
    // The plan's login offers the employees of the user switch.
    ASSERT_TRUE(dmData->conectar_BD(1));
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_change_user_close_ptv = 1, "
                                                  "b_transfer_comanda = 1, b_div_partes_iguales_com = 1, "
                                                  "b_unir_comandas = 1, b_comandero_cobrar = 1, b_deltmp = 1"));
    const int admin = qvtest::mainValue("select id from cat_employees where username = ?", {Admin}).toInt();
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into tbl_espera (id, name, id_cliente, id_user, tipo, "
                                                  "tipo_oper, id_mesa, b_pagado, b_edit_mode, date_) values (900, "
                                                  "'BARRA JUAN', 0, ?, 0, 1, 0, 0, 0, current_date)"),
                 {admin});
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_mesas (id, no_mesa, name, estatus) values "
                                                  "(1, 1, 'MESA 1', 0)"));
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty, "
                                                  "desc_short, price, tax, total, precio_real, no_comanda) values "
                                                  "(900, 1, 500, 1, 'JABON', 20, 0, 20, 20, 1)"));
    dmData->dbQXV2().commit();
    ASSERT_EQ(mainWindowKindFor(dmDatalocal->validate_tiposoftware()), MainWindowKind::Tables);
    auto plan = std::make_unique<Tfrmmesas>();
    plan->Tag = 100;
    onNextModal([admin](QWidget *login) {
        auto *card = login->findChild<QPushButton *>(QStringLiteral("card%1").arg(admin));
        if (!card) {
            ADD_FAILURE() << "the administrator is not offered";
            static_cast<QDialog *>(login)->reject();
            return;
        }
        QTest::mouseClick(card, Qt::LeftButton);
        typeText(AdminPassword, login->findChild<QLineEdit *>(QStringLiteral("edPwd")));
        clickOn(login, "cmdOk");
    });
    plan->show();
    for (int i = 0; i < 2000 && !plan->loaded(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(plan->loaded()) << qPrintable(messages->last());
    Tfrmmesas *w = plan.get();
    ASSERT_TRUE(w->pnLista->isVisible());
    ASSERT_EQ(w->qryTickets->rowCount(), 1);
    const auto opens = [](const char *name, const char *window) { return Control{name, Does::Opens, window}; };
    const auto accountKept = [] {
        return qvtest::mainValue("select count(*) from tbl_espera where id = 900").toInt() == 1;
    };

    // What the plan prints goes to PDF files.
    printToPdf(QStringLiteral("plan"));
    qsizetype tickets = 0;
    // The account's menu, from "Ver opciones para la cuenta" on the listed account.
    const std::vector<Control> menu = {
        opens("cmdconsultar", "Tfrmcobrar"),
        // Closed without a product: the menu stays.
        opens("cmdAdd", "TfrmAddServicios"),
        // The plan asks before it cancels; answered No.
        Control{"cmdCancel", Does::Says, "¿Desea eliminar el registro BARRA JUAN?", {},
                [this] { messages->answers.push_back(mrNo); }},
        Control{"cmdPrint", Does::Changes, "prints the account's ticket",
                [this, &tickets] {
                    return printed.size() > tickets && reportText(printed.back()).contains(QStringLiteral("JABON"));
                },
                [this, &tickets] { tickets = printed.size(); }},
        opens("cmdDiv", "TfrmeditarDivunir"),
        opens("cmdDivIguales", "TfrmEditordivpartesiguales"),
        opens("cmdUnir", "Tfrmcuentasabiertas"),
        opens("cmdTrans", "TfrmEditorTransferir"),
        // The plan charges the account in the charge window, which is closed unsaved.
        opens("cmdPayment", "Tfrmcobrar"),
        opens("cmdCancelprod", "Tfrmcobrar"),
        opens("cmdEditcuenta", "Tfrmcobrar"),
        Control{"btnClose", Does::Changes, "closes the menu, carrying out nothing",
                [w, accountKept] {
                    QWidget *modal = QApplication::activeModalWidget();
                    return accountKept() && w->isVisible() && !(modal && modal->inherits("TfrmEditorplaca"));
                }},
        // The reprint of the account's first round asks first (answered Yes).
        says("Comanda1", "¿Está seguro de imprimir de nuevo la comanda?"),
    };
    bool listShown = false;
    std::vector<Control> floor = {
        opens("cmdPos", "TfrmAddServicios"),
        opens("cmdIn", "TfrmAddcaja"),
        opens("cmdOut", "TfrmAddcaja"),
        opens("cxButton11", "Tfrmfiltercut"),
        // It hides the list the buttons after it act on: pressed last.
        Control{"cmdPedidos", Does::Changes, "shows or hides the list of accounts",
                [&] { return w->pnLista->isVisibleTo(w) != listShown; },
                [&] { listShown = w->pnLista->isVisibleTo(w); }, true},
        opens("cmdConfig", "TfrmConfig"),
        opens("cmdBill", "TfrmDocEditor"),
        opens("cmProductos", "TfrmProductAdmin"),
        // A stale row on the list of accounts goes: the open accounts are read again.
        Control{"cxButton1", Does::Changes, "reads the open accounts again",
                [&] { return w->qryTickets->rowCount() == 1 && w->qryTickets->row(0).id == 900; },
                [&] { w->qryTickets->append(qv::plan::AccountRow{}); }},
        // The list's buttons.
        opens("cmdCobrar", "TfrmEditorsaveTmp"),
        opens("cxButton12", "TfrmClientAdmin"),
        opens("cmdComent", "TfrmNotasparteskit"),
        opens("cmdOpciones", "TfrmEditorplaca"),
        Control{"cmdCloseM", Does::Closes, "leaves the module",
                [w] { return !w->isVisible() && !w->userSwitchRefused(); }},
        // A user switch left without a user keeps the one who was working, and the plan.
        opens("cmdUser", "TfrmChangeUsersoft"),
    };
    // The state dialog of the free table, from a click on its tile; each choice on the table free again.
    const auto tableState = [] { return qvtest::mainValue("select estatus from cat_mesas where id = 1").toInt(); };
    const auto freeTable = [] {
        for (const char *sql : {"delete from tbl_espera_items where id_espera in "
                                "(select id from tbl_espera where id_mesa = 1)",
                                "delete from tbl_espera where id_mesa = 1",
                                "update cat_mesas set estatus = 0 where id = 1"})
            qvtest::exec(dmData->dbQXV2(), QLatin1String(sql));
        dmData->dbQXV2().commit();
    };
    // From another state: "disponible" is pressed on a dirty table.
    const auto marks = [&](const char *name, int state) {
        return Control{name, Does::Changes, "puts the table in its state",
                       [&tableState, state] { return tableState() == state; },
                       [&freeTable, state] {
                           freeTable();
                           if (state == 0) {
                               qvtest::exec(dmData->dbQXV2(),
                                            QStringLiteral("update cat_mesas set estatus = 3 where id = 1"));
                               dmData->dbQXV2().commit();
                           }
                       }};
    };
    const std::vector<Control> states = {
        // An account opened on the table, and its capture window (closed without a product).
        Control{"cmdAsig", Does::Opens, "TfrmAddServicios", {}, freeTable},
        marks("cmdDisponible", 0),
        marks("cmdReserv", 2),
        marks("cmdSucio", 3),
        marks("cmdFuera", 4),
        // The name is asked; the question closed, the rename is cancelled.
        Control{"cmdEdit", Does::Says, "Operación cancelada por el usuario.", {}, freeTable},
        Control{"cmdCancelar", Does::Changes, "closes the dialog, the table as it was",
                [&tableState] {
                    QWidget *modal = QApplication::activeModalWidget();
                    return tableState() == 0 && !(modal && modal->inherits("TfrmchangeStatus"));
                },
                freeTable},
    };
    ASSERT_EQ(w->ListaSchedeL1.size(), 1);
    QLabel *tile = w->ListaSchedeL1.front();
    qvtest::live::checkMenu([tile] { QTest::mouseClick(tile, Qt::LeftButton); }, "TfrmchangeStatus", states,
                            *messages, w);
    freeTable();

    // The comment and the menu act on the focused account: with none shown (the find
    // box matching nothing) they are off, and back when the text is gone.
    {
        auto *find = w->findChild<QLineEdit *>(QStringLiteral("edFind"));
        ASSERT_NE(find, nullptr);
        QApplication::setActiveWindow(w);
        QTest::mouseClick(find, Qt::LeftButton);
        typeText(QStringLiteral("zzz"), find);
        const std::vector<Control> none = {
            Control{"cmdComent", Does::Off, "no account in the list", [w] { return w->found->rowCount() == 0; }},
            Control{"cmdOpciones", Does::Off, "no account in the list", [w] { return w->found->rowCount() == 0; }},
        };
        for (const Control &c : none)
            EXPECT_TRUE(
                qvtest::live::meets(c, w->findChild<QAbstractButton *>(QLatin1String(c.name))->isEnabled(), {}));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(find, Qt::Key_Backspace);
        EXPECT_TRUE(w->cmdComent->isEnabled() && w->cmdOpciones->isEnabled());
    }
    // Each choice of the menu, from the first (and only) account of the list, clicked first.
    QTest::mouseClick(w->tvTk->viewport(), Qt::LeftButton, {},
                      w->tvTk->visualRect(w->tvTk->model()->index(0, 1)).center());
    qvtest::live::checkMenu(w->cmdOpciones, "TfrmEditorplaca", menu, *messages, w);
    EXPECT_TRUE(accountKept());
    // A window closed by one of its buttons is shown again for the next.
    checkWindow([w](const qvtest::live::WindowBody &body) {
        if (!w->isVisible())
            w->show();
        QApplication::setActiveWindow(w);
        body(w);
    }, floor);
    plan->hide();
}
