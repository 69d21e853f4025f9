// The ribbon buttons that open the entry window of another module, the two
// programs beside the executable, and the steps after the settings windows.
#include "main/frm_main.h"
#include "accounts/documents/frm_ListDocs.h"
#include "accounts/payrun/frm_configcobranza.h"
#include "accounts/warehouse/frm_AreaEntrega.h"
#include "accounts/warehouse/frm_EditorEntregaAlmacen.h"

#include "billing/frm_bill_modulo.h"
#include "cashier/board/frm_calendar.h"
#include "cashier/cash/frm_EditorFondoCaja.h"
#include "cashier/containers/frm_envases.h"
#include "cashier/frm_mesas.h"
#include "cashier/orders/frm_AddTmpPedidos.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "cashier/waiting/frm_ListaEspera.h"
#include "cloud/board/frm_adminpedidos.h"
#include "cloud/mail/frm_editor_email.h"
#include "cloud/orders/frm_listonlinepedidos.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/settings/frm_config_general.h"
#include "core/settings/frm_config_terminal.h"
#include "inventory/history/frm_in_hist.h"
#include "inventory/history/frm_out_hist.h"
#include "inventory/kardex/frm_view_io_hist.h"
#include "inventory/rentals/frm_Flotante.h"
#include "main/navigation/AfterSteps.h"
#include "main/navigation/ExternalPrograms.h"
#include "main/ribbon/RibbonRules.h"
#include "main/seams/MainSeams.h"
#include "main/sync/SyncTriggers.h"
#include "sales/seams/SalesSeams.h"
#include "tools/frm_archivos_cfdi.h"
#include "transfer/frm_cfdi_traslado.h"
#include "cloud/calls/OtherCalls.h"

#include <QAction>
#include <QCoreApplication>
#include <QTableView>
#include <QTimer>

using namespace qv::mainwin;

namespace {

// The window lives on the stack: exec() blocks until it is closed and it is destroyed on return,
// so a caller learns nothing of what happened in it. Handlers that must prepare a window or read a
// field from it afterwards build it themselves, as cmdMesasClick and lblViewInHIstClick do.
template <typename Window> void openWindow(QWidget *parent)
{
    Window w(parent);
    w.exec();
}

// Takes the program's setting and turns a false from startProgram into one warning; a successful
// start says nothing.
void startBeside(const QString &setting)
{
    if (!startProgram(setting))
        TSpanishDialog::MessageDlg(QString::fromUtf8(ProgramNotStarted), mtWarning, mbOK);
}

} // namespace

void TfrmMain::dxBarLargeButton15Click()
{
    openWindow<Tfrmadminpedidos>(this);
}

void TfrmMain::dxBarLargeButton10Click()
{
    qv::orders::ui::openOrderCapture(this);
}

void TfrmMain::cmdCalendarioClick()
{
    qv::board::ui::openOrderCalendar(this, qv::board::Calendar, 0);
}

void TfrmMain::cmdEmailClick()
{
    openWindow<TfrmEditorEmail>(this);
}

void TfrmMain::cmdListpedidosonlineClick()
{
    openWindow<Tfrmlistonlinepedidos>(this);
}

void TfrmMain::cmdFondoCajaClick()
{
    openWindow<TfrmEditorFondoCaja>(this);
}

void TfrmMain::cmdEnvasesClick()
{
    openWindow<TfrmlistaEnvases>(this);
}

void TfrmMain::cmdMesasClick()
{
    // Built by hand rather than through openWindow, because the label has to carry the user before
    // exec() blocks.
    Tfrmmesas mesas(this);
    mesas.lbUser->setText(dmData->FStrUser);
    mesas.exec();
    // However the plan was left, the program goes on with whoever is logged in now.
    applyUserRights();
}

void TfrmMain::cmdCajeroClick()
{
    qv::till::ui::openCashierScreen(this);
}

void TfrmMain::cmdFinalizadosClick()
{
    qv::waiting::showFinished(this);
}

void TfrmMain::dxBarLargeButton7Click()
{
    // The function is empty until a unit installs it, and the click then does nothing.
    // enableInstalledWindows turns the button off in the same case.
    if (const auto &w = documentWindows().editExpense)
        w(this, 0, 0);
}

void TfrmMain::cmdAsignarChoferClick()
{
    openWindow<TfrmEditorEntregaAlmacen>(this);
}

void TfrmMain::dxBarLargeButton11Click()
{
    openWindow<TfrmListDocs>(this);
}

void TfrmMain::cmdentregaClick()
{
    openWindow<TfrmAreaEntrega>(this);
    // openWindow gives back no result, so the product list is read again however the window was
    // closed.
    reloadProducts();
}

void TfrmMain::cmdConfigCobranClick()
{
    openWindow<TfrmConfigcobranza>(this);
}

void TfrmMain::cmdComplexOperClick()
{
    if (const auto &w = documentWindows().complements)
        w(this);
}

void TfrmMain::cmdBillModClick()
{
    openWindow<TfrmBillModulo>(this);
}

void TfrmMain::cmdCartaporteClick()
{
    openWindow<TfrmCfdiTraslado>(this);
}

void TfrmMain::cmdConsultaSoliitudesClick()
{
    // Asked before the window is built: when the answer is false the user gets the warning and the
    // requests window does not open.
    if (!qv::cloud::validate_cancel(*dmData)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No cuenta con el servicio de cancelación contacte a Orvalis. "),
                                   mtWarning, mbOK);
        return;
    }
    openWindow<Tfrmconsultasolicitudes>(this);
}

void TfrmMain::btnInNubeClick()
{
    startBeside(ExternalPrograms::load().appServer);
}

void TfrmMain::cmdRemotoClick()
{
    startBeside(ExternalPrograms::load().remoteSupport);
}

void TfrmMain::lblViewInHIstClick()
{
    // The flag is copied out of the window before the inner block ends, since FBrefresh dies with
    // it. The block also makes sure the window is gone before the product list is reloaded.
    bool received = false;
    {
        TfrmInHist history(this);
        history.exec();
        received = history.FBrefresh;
    }
    if (received)
        reloadProducts();
}

void TfrmMain::lblViewOutHistClick()
{
    openWindow<TfrmOutHist>(this);
}

void TfrmMain::lblViewIOHistClick()
{
    const QList<ProductRow> rows = selectedProducts();
    // An empty list and a list without a selection end with the same message. Without the check on
    // rows, front() below would run on an empty list, which is undefined.
    if (productsEmpty() || rows.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay productos en la base de datos."), mtError, mbOK);
        return;
    }
    TfrmViewIOHist movements(this);
    // Only the first selected product is shown, however many are marked. Its id must be set before
    // exec(), which does not return until the window closes.
    movements.FPID = rows.front().id;
    movements.exec();
}

// The floating pick-up list lives as long as this window; it shows itself when lines are due.
void TfrmMain::createPickupList()
{
    // Created once and kept. This window is its Qt parent and deletes it, so nothing here has to.
    // cmdRecogerClick makes the same test, so either method may run first.
    if (!m_pickups)
        m_pickups = new TfrmFlotante(this);
    if (dmdataPermisos->show_pasarRecogerHoy())
        m_pickups->show();
}

void TfrmMain::cmdRecogerClick()
{
    if (!m_pickups)
        m_pickups = new TfrmFlotante(this);
    // Calling show() on a widget that is already visible has no effect, so an open list has to be
    // refreshed explicitly to show current lines.
    if (m_pickups->isVisible())
        m_pickups->refresh(); // showing it loads it
    m_pickups->show();
    // Brings a list that was open behind other windows to the front, which show() alone does not
    // do.
    m_pickups->raise();
}

void TfrmMain::cmdRentalargeClick()
{
    // This is a local copy of the selection. The first row's id is used again after the calendar
    // closes, when the selection in the list may have changed.
    const QList<ProductRow> rows = selectedProducts();
    if (productsEmpty() || rows.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No existen datos en la lista."), mtInformation, mbOK);
        return;
    }
    const auto &calendar = qv::salesSeams().showRentalCalendar;
    // No calendar installed: the click ends without a message.
    if (!calendar)
        return;
    calendar(this, rows.front().id, rows.front().desc);
    // The rentals booked there change what the list shows.
    focusProduct(rows.front().id);
}

// Buttons whose window comes from a unit that installs it: off until it does.
void TfrmMain::enableInstalledWindows()
{
    const DocumentWindows &w = documentWindows();
    // Both this field and the button states below are taken at the moment of the call, so the
    // units must have installed their windows first. A window installed later shows up only when
    // this method runs again.
    applyOnlinePayment = w.cloudPayment;
    for (auto [name, installed] :
         {std::pair{"dxBarLargeButton7", bool(w.editExpense)}, std::pair{"cmdComplexOper", bool(w.complements)},
          std::pair{"cmdRentalarge", bool(qv::salesSeams().showRentalCalendar)}})
        if (QAction *a = action(QLatin1String(name)))
            a->setEnabled(installed);
}

void TfrmMain::cmdConfigGClick()
{
    // Without this right the click ends with no message.
    if (!HasPrivilege(bit(16)))
        return;
    // Any count other than 0 refuses the settings window, so the general settings are not edited
    // while client computers are still connected.
    if (dmDatalocal->count_conexbd_notmi() != 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("Por favor cierre el sistema en las computadoras clientes."),
                                   mtWarning, mbOK);
        return;
    }
    // Kept until the end of the method, because the price recalculation step reads a field of this
    // window after it has closed.
    TfrmConfigG config(this);
    if (config.exec() != QDialog::Accepted)
        return;
    TdmData &dm = *dmData;
    // The steps capture dm and config by reference, so they must have run before this method
    // returns. Their order matters: the configuration is loaded first because later steps decide
    // from fields of dm such as FBNubeOrvalisTools and FViewAreaVentas.
    runAfterSteps(QStringLiteral("Configuración general"),
                  {{"configuración",
                    [&] {
                        dm.LoadConfig();
                        // The timer stays stopped while the list and the buttons change;
                        // restartSyncTimer, two steps further on, decides whether it runs again.
                        tSincronizar->stop();
                        return true;
                    }},
                   {"columna de sincronización",
                    [&] {
                        showProductSyncColumn(dm.FBNubeOrvalisTools);
                        custom_viewproductos();
                        return true;
                    }},
                   {"sincronización",
                    [&] {
                        setShown(QStringLiteral("cmdSinc1"), dm.FBNubeOrvalisTools);
                        setShown(QStringLiteral("cmdListpedidosonline"), dm.FBNubeOrvalisTools);
                        restartSyncTimer();
                        return true;
                    }},
                   {"precios de proveedor",
                    [&] {
                        // With supplier prices in use the left side is true and nothing is
                        // deleted. With them off, every row of price_forproveedor is deleted each
                        // time the settings are accepted, and the step succeeds only if that
                        // script does.
                        return Config::UsePriceProv() ||
                               dm.executeScript({{QStringLiteral("delete from price_forproveedor"), {}}});
                    }},
                   {"recálculo de precios",
                    [&] {
                        // The recalculation runs as if its label had been clicked, and only when
                        // the settings window set the flag.
                        if (config.FB_RecalculatePrice)
                            lblInvRecalcClick();
                        return true;
                    }},
                   {"pestañas",
                    [&] {
                        // The tab needs both the setting and the user's right; either one missing
                        // hides it.
                        setShown(QStringLiteral("tabDocumentos"), dm.FViewAreaVentas && HasPrivilege(bit(14)));
                        // Must be set before the next call, because applyFolioTmpColumn takes no
                        // argument and reads this field.
                        m_showFolioTmp = dm.bvalidate_generatepdftmp();
                        applyFolioTmpColumn();
                        setShown(QStringLiteral("tabPedidos"), dm.ver_calendario());
                        return true;
                    }},
                   {"bitácora", [&] {
                        dmDatalocal->insert_historial(QStringLiteral("SE MODIFICÓ LA CONFIGURACIÓN GENERAL"), 11);
                        return true;
                    }}});
}

void TfrmMain::cmdSetupClick()
{
    TfrmConfig config(this);
    // Leaving the window any other way than by accepting it skips every step below.
    if (config.exec() != QDialog::Accepted)
        return;
    TdmData &dm = *dmData;
    runAfterSteps(QStringLiteral("Configuración terminal"),
                  {{"configuración de la terminal",
                    [&] {
                        dm.LoadTermConfig();
                        tSincronizar->stop();
                        setShown(QStringLiteral("cmdSinc1"), true);
                        restartSyncTimer();
                        return true;
                    }},
                   {"respaldo",
                    [&] {
                        // The button shows only on a terminal with FBServer 1. On others the
                        // second test is not even asked, because && stops at the first false.
                        setShown(QStringLiteral("cmdRespaldar"), dm.FBServer == 1 && dmDatalocal->validate_respaldo());
                        return true;
                    }},
                   {"llave", [&] { return !dm.FBElectronicBills || writeKeyFile(); }},
                   {"modo de cuadrícula",
                    [&] {
                        // Stored in dm first, since both rows below take their visibility from it
                        // with opposite signs and so exactly one of them is shown.
                        dm.FBModoGrid = dmDatalocal->modogrid();
                        // One search row or the other, as at start-up.
                        pnSearch->setVisible(dm.FBModoGrid);
                        pnFindPanel->setVisible(!dm.FBModoGrid);
                        return true;
                    }},
                   {"bitácora", [&] {
                        dmDatalocal->insert_historial(QStringLiteral("SE MODIFICÓ LA CONFIGURACIÓN LOCAL"), 12);
                        return true;
                    }}});
}

// On the server terminal the timer runs every FMinutosSubir minutes, read again.
void TfrmMain::restartSyncTimer()
{
    TdmData &dm = *dmData;
    // Stopped before anything is read, so a terminal that no longer qualifies is left with the
    // timer off and not with its old interval.
    tSincronizar->stop();
    FMinutosSubir = qv::cloud::refresh_minutossincronizar(dm);
    const int interval = syncTimerInterval(dm.FBNubeOrvalisTools, dm.FBServer, FMinutosSubir);
    // QTimer counts in milliseconds, so five minutes has to arrive here as 300000. An interval of
    // 0 would make it fire whenever the event loop is idle, so 0 or less means that it is not
    // started.
    if (interval > 0) {
        tSincronizar->setInterval(interval);
        tSincronizar->start();
    }
}

// The company key stays in memory (no key file is written): nothing to renew.
bool TfrmMain::writeKeyFile()
{
    // The constant true lets the key step of cmdSetupClick succeed whether or not
    // FBElectronicBills is set.
    return true;
}

void TfrmMain::showProductSyncColumn(bool shown)
{
    setShown(QStringLiteral("tvProductsB_ONLINE"), shown);
}

void TfrmMain::applyFolioTmpColumn()
{
    setShown(QStringLiteral("tvDocsFOLIO_TMP"), m_showFolioTmp);
}
