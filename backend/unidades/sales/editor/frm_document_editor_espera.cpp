// TfrmDocEditor: parking the sale ("Guardar"), reopening a parked record
// ("Editar"), cancelling, the "En espera" tab and the options menu.

#include "sales/editor/frm_document_editor.h"

#include "core/admin/AuditLog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/frm_confirmcancel.h"
#include "sales/charge/frm_Addcaja.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/parking/DocumentOptions.h"
#include "sales/parking/ParkedRecords.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateTime>
#include <QLabel>
#include <QMutexLocker>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace ed = qv::editor;
namespace pk = qv::parking;
using qv::Currency;

namespace {

void error(const QString &t) { TSpanishDialog::MessageDlg(t, mtError, mbOK); }
void info(const QString &t) { TSpanishDialog::MessageDlg(t, mtInformation, mbOK); }
// Anything other than an explicit Yes, including a dialog dismissed some other way, counts as No.
bool yes(const QString &t) { return TSpanishDialog::MessageDlg(t, mtConfirmation, mbYes | mbNo) == mrYes; }

// Shown when the edit lock of a record cannot be had, both on reopening it and on appending lines
// to it.
const QString kEnEdicion = QStringLiteral("Otra términal/usuario esta trabajando con la mesa seleccionada.");

} // namespace

// The cmdCuenta button doubles as the setting. isHidden() reports only an explicit hide, so the
// answer holds while the button's tab is in the background, where isVisible() would be false.
bool TfrmDocEditor::areaPrinting() const { return !cmdCuenta->isHidden(); }

// The row is handed out by value, so a caller can go on using its id and name after
// select_pedidos() has reloaded the list. No focus, or an index past the last row, gives an empty
// optional.
std::optional<ed::ParkedRow> TfrmDocEditor::focusedParked() const
{
    const QModelIndex i = tvTk->currentIndex();
    if (!i.isValid() || i.row() >= m_parked->rowCount())
        return std::nullopt;
    return m_parked->row(i.row());
}

// Matches on the record id and not on the row position, so the same record is found again after a
// reload has moved it.
void TfrmDocEditor::focusParked(int id)
{
    selectFirstRow(tvTk, m_parked->rowCount(), [this, id](int r) { return m_parked->row(r).id == id; });
}

// ---- "Guardar" ------------------------------------------------------------------------------

void TfrmDocEditor::cmdSaveClick()
{
    // The lines of an invoice of notes are notes, not products: nothing to park.
    if (kind() == ed::FacturarNotas)
        return;
    // Method 2 is the credit method: procesar_dataespera() sets it for payment form 6. Only notes
    // are refused here; other kinds go on to be parked.
    if (metodoPago() == 2 && kind() == ed::Nota) {
        error(QStringLiteral("No se puede guardar el registro si es a crédito."));
        return;
    }
    // The dialogs opened while saving run their own event loop, and a tick of the timer there
    // would reload the list underneath them. Each early exit of guardar_cuentaespera() comes back
    // here, so the timer is restarted even when nothing was saved.
    timerPendientes->stop();
    guardar_cuentaespera();
    edCodebar->setFocus();
    restartTimer();
}

// Parks the working list in one of three ways: rewriting the record that was reopened, appending
// to a waiting record picked by the user, or opening a new one. limpiar_documento() is reached
// only after save_dataespera() has returned an id, so a cancelled dialog, a failed check or a
// failed save leaves the lines in place.
void TfrmDocEditor::guardar_cuentaespera()
{
    // Defaults only: the delivery date of the picked record, or the date and time from the parking
    // dialog, replace them further down.
    Fdate_ = QDate::currentDate();
    Ftime_ = QTime::currentTime();
    bool emptyAccount = false;
    if (dmDatalocal->count_regpartes() <= 0) {
        // An empty list can be parked only where area printing is on, and then only as a
        // deliberately opened empty account.
        if (!areaPrinting()) {
            error(QStringLiteral("No se tienen productos en la lista."));
            return;
        }
        if (!yes(QStringLiteral("No se tienen productos en la lista ¿Desea abrir una cuenta vacía?")))
            return;
        emptyAccount = true;
    }
    QString name, notes;
    int tipo = 0, record = 0;
    bool advance = false, append = false;
    // A non-blank FstrName is the sign that a parked record is loaded. It is read once here, so
    // the placeholder name set further down cannot turn an append into a rewrite.
    const bool existing = !FstrName.trimmed().isEmpty();
    if (existing) {
        name = FstrName;
        tipo = FnTipoOper;
        notes = edMemo->toPlainText();
        record = FIDEspera;
    } else {
        bool chosen = false;
        const auto &pick = qv::salesSeams().pickWaitingRecord;
        // An empty account has no lines to append, so it skips the picker and goes to the details
        // of a new record.
        if (pick && !emptyAccount && dmDatalocal->Valite_docEspera()) {
            qv::WaitingChoice c;
            if (!pick(this, c))
                return;
            // Only choice type 1 appends to the picked record; with any other type the code falls
            // through to the new record dialog.
            if (c.tipo == 1) {
                name = c.name;
                record = c.id;
                Fdate_ = c.dtEntrega;
                // The placeholder stays in FstrName only during the select_productos_renta()
                // check. It is cleared when that check fails and, when it passes, just before the
                // save.
                FstrName = QStringLiteral("Update");
                append = chosen = true;
            }
        }
        if (!chosen) {
            qv::ParkDetails d;
            d.restaurant = areaPrinting();
            d.cliente = lbCliente->text();
            d.notas = edMemo->toPlainText();
            d.desc = lbCliente->text();
            d.date = Fdate_;
            d.time = Ftime_;
            // With no dialog installed the defaults filled in above are used as they are; a dialog
            // that returns false cancels the whole save.
            if (const auto &ask = qv::salesSeams().askParkDetails; ask && !ask(this, d))
                return;
            name = d.desc;
            tipo = d.tipo;
            notes = d.notas;
            Fdate_ = d.date;
            Ftime_ = d.time;
            advance = d.cobrar;
            // The amount and form of the advance travel in members because save_dataespera()
            // receives only the yes/no flag.
            m_advanceAmount = d.monto;
            m_advanceForm = d.formaPago;
        }
    }
    // Runs after the dialogs because they may change Fdate_. A new record has no id yet and is
    // checked as 0.
    if (!dmdataPermisos->select_productos_renta(existing || append ? record : 0, Fdate_)) {
        if (append) {
            FstrName.clear();
            select_pedidos();
        }
        return;
    }
    if (existing || append) {
        // Kept so a failed save can be undone. For example, appending to record 41 with nothing
        // loaded moves FIDEspera from 0 to 41, and a result of 0 puts it back to 0.
        const int keepId = FIDEspera;
        const QString keepName = FstrName;
        if (append) {
            FIDEspera = record;
            FstrName.clear();
        }
        // Both cases pass existing as true; the append flag is what tells an append from a rewrite
        // inside save_dataespera().
        const int id = save_dataespera(name, tipo, advance, append, record, true, notes);
        if (id == 0) {
            // Nothing stored: the lines, the record loaded and its lock stay.
            FIDEspera = keepId;
            FstrName = append ? QString() : keepName;
            return;
        }
        record = id;
    } else {
        record = save_dataespera(name, tipo, advance, false, 0, false, notes);
        if (record == 0)
            return;
    }
    // Prints only when the record has something pending for the kitchen, and marks it as printed
    // afterwards, so saving again with nothing pending does not repeat the ticket.
    if (areaPrinting() && pendientes_impresiondataespera(record)) {
        dmDatalocal->printDocument_espera(record, false, true);
        marcar_impresodataespera(record, 1);
    }
    // A rewrite gives up the lock taken on reopening only here, once the record is stored and
    // printed. An append has already settled its own lock inside save_dataespera().
    if (existing)
        dmDatalocal->liberar_edicion(record);
    select_pedidos();
    focusParked(record);
    FPMT = 0;
    edCuenta->clear();
    selectCliente(0);
    // The working list is dropped only now that the record holds its lines.
    limpiar_documento();
    Tag = 0;
    aplicateshow(0);
    calcular_totales();
}

// Parks a sale as a new quick sale record named after its document, for example "Ticket - 120" for
// document 120. An id of 0 means it was not stored, so nothing is printed, but the list is
// reloaded either way.
void TfrmDocEditor::guardar_ventarapida(int document)
{
    Fdate_ = QDate::currentDate();
    Ftime_ = QTime::currentTime();
    const int record = save_dataespera(QStringLiteral("Ticket - %1").arg(document), pk::VentaRapida, false, false, 0,
                                       false, QString());
    if (record > 0)
        dmDatalocal->printDocument_espera(record, false, true);
    select_pedidos();
}

// Stores the working list and returns the record id, or 0 once the user has been told why it
// failed. Success also writes a history entry. Clearing the editor or restoring its fields is left
// to the caller.
int TfrmDocEditor::save_dataespera(const QString &name, int tipoOper, bool advance, bool append, int idEspera,
                                   bool existing, const QString &notes)
{
    pk::ParkRequest p;
    // The existing flag is looked at first: false gives New whatever append says, true with append
    // gives Append, and true without it gives Rewrite.
    p.mode = !existing ? pk::ParkMode::New : append ? pk::ParkMode::Append : pk::ParkMode::Rewrite;
    p.idEspera = idEspera;
    p.idCliente = FCID;
    p.name = name;
    p.tipo = kind();
    p.tipoOper = tipoOper;
    p.notas = notes;
    // An online user above 0 switches four fields together: the user, the online flag, the online
    // id and the date. They must stay in step, or the record would mix an online order with the
    // local user.
    p.idUser = FIDUserOnline > 0 ? FIDUserOnline : dmData->FIdUser;
    p.bOnline = FIDUserOnline > 0 ? 1 : 0;
    p.idOnline = FIDUserOnline > 0 ? FIDIDOnline : 0;
    p.date = FIDUserOnline > 0 ? FDateOnline : QDate::currentDate();
    p.dateE = Fdate_;
    p.timeE = Ftime_;
    // An advance is taken only when the record is opened; a rewrite or an append drops the flag
    // even if the caller passed it.
    p.advance = advance && !existing;
    p.advanceAmount = m_advanceAmount;
    p.advanceForm = m_advanceForm;
    p.today = QDate::currentDate();
    // Only a rewrite replaces a record this terminal loaded earlier, so only it hands over what
    // was read at that time.
    if (p.mode == pk::ParkMode::Rewrite)
        p.read = m_parkedRead;
    // Built before park() writes, because the history must describe the record as it stood against
    // the working list; afterwards the old lines would be gone.
    const QString before = p.mode == pk::ParkMode::Rewrite ? pk::changeText(dmData->dbQXV2(), dmData->dbLocal(), idEspera)
                                                           : QString();
    // An append takes the record's edit lock for its line numbers.
    const bool takeLock = p.mode == pk::ParkMode::Append && !dmDatalocal->edicion_propia(idEspera);
    if (takeLock && !dmDatalocal->tomar_edicion(idEspera)) {
        TSpanishDialog::MessageDlg(kEnEdicion, mtWarning, mbOK);
        return 0;
    }
    pk::ParkResult r;
    {
        // The mutex covers just the copy of the working list and the write. It is released before
        // any message opens, so a dialog left on screen does not hold up other users of the
        // connection.
        QMutexLocker lock(&dmData->scriptLock());
        r = pk::park(dmData->dbQXV2(), p, pk::readWorkingCopy(dmData->dbLocal()));
    }
    // Released before the result is examined, so none of the failure returns below can leave
    // behind a lock taken here.
    if (takeLock)
        dmDatalocal->liberar_edicion(idEspera);
    // The specific refusals come first, since the general test on a zero id below would otherwise
    // hide their reason from the cashier.
    if (r.busy) {
        TSpanishDialog::MessageDlg(kEnEdicion, mtWarning, mbOK);
        return 0;
    }
    if (r.changedMeanwhile) {
        TdmData::Bitacora(QStringLiteral("Registro en espera no guardado: otra terminal lo modificó"));
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return 0;
    }
    if (r.idEspera == 0) {
        TdmData::Bitacora(QStringLiteral("Registro en espera no guardado: ") + r.error);
        error(p.mode == pk::ParkMode::New
                  ? QStringLiteral("No se pudo guardar el registro en espera.")
                  : QStringLiteral("No se pudo guardar el registro en espera; los productos siguen en la lista."));
        return 0;
    }
    QString detail;
    // Each mode records a different detail: an append the working list, a rewrite the text
    // prepared before the write, and a new record what is read back under the id park() returned.
    switch (p.mode) {
    case pk::ParkMode::Append:
        dmDatalocal->load_detalletemporaltbllocal(detail);
        dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::ProductosAgregadosCuenta) + name,
                                      qv::audit::ProductosAgregadosCuenta, detail, r.idEspera);
        break;
    case pk::ParkMode::Rewrite:
        dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::CuentaEditada) + name, qv::audit::CuentaEditada, before,
                                      r.idEspera);
        break;
    case pk::ParkMode::New:
        dmDatalocal->load_detalletemporal(r.idEspera, detail);
        dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::CuentaAbierta) + name, qv::audit::CuentaAbierta, detail,
                                      r.idEspera);
        break;
    }
    return r.idEspera;
}

bool TfrmDocEditor::pendientes_impresiondataespera(int id) { return pk::pendingKitchen(dmData->dbQXV2(), id); }

// A value of 1 marks the record as printed; cmdCuentaClick() writes 0 to make it pending again.
// The mutex is taken here, so the caller must not already be holding it.
void TfrmDocEditor::marcar_impresodataespera(int id, int value)
{
    QMutexLocker lock(&dmData->scriptLock());
    pk::markPrinted(dmData->dbQXV2(), id, value);
}

// ---- Reopening and cancelling ------------------------------------------------------------------

void TfrmDocEditor::procesar_dataespera()
{
    const auto focused = focusedParked();
    if (!focused)
        return;
    const ed::ParkedRow r = *focused;
    // A record is loaded only into an empty editor; otherwise its lines would mix with a sale in
    // progress or with another loaded record.
    if (dmDatalocal->count_regpartes() > 0 || FIDEspera > 0) {
        info(QStringLiteral("Exiten datos en la lista de ventas."));
        return;
    }
    // A quick sale record belongs to a ticket already charged, so reopening it could charge it
    // twice.
    if (r.tipoOper == pk::VentaRapida) {
        info(QStringLiteral("El ticket ya fue cobrado"));
        return;
    }
    // Only an online order that already has a note needs this extra consent; a folio of 0 goes
    // straight on.
    if (const int folio = pk::noteOfOnlineOrder(dmData->dbQXV2(), r.idOnline); folio > 0
        && !yes(QStringLiteral("El registro fue procesado en la nota ") + QString::number(folio) + QStringLiteral("\n\r")
                + QStringLiteral("¿Desea procesar el registro ") + r.name + QStringLiteral("?")))
        return;
    // Read once and used twice: it chooses the question the user sees and then the way the lock is
    // taken, so the lock is forced only after the user agreed to override the other terminal.
    const bool marked = dmDatalocal->status_edicionTemporales(r.id);
    if (!yes(marked ? QStringLiteral("Otra términal esta trabajando con el registro ¿desea editarlo?")
                    : QStringLiteral("¿Desea procesar el folio ") + QString::number(r.id) + QStringLiteral(" - ") + r.name
                          + QStringLiteral("?")))
        return;
    if (!panelCalendar->isHidden()) {
        const int bags = dmDatalocal->numero_bolsas(r.id);
        // The bags are confirmed only from two upwards and only when a dialog is installed.
        // Refusing here costs nothing, as no lock has been taken yet.
        const auto &confirm = qv::salesSeams().confirmBags;
        if (bags >= 2 && confirm && !confirm(this, bags))
            return;
    }
    // The lock first: a terminal that took the record meanwhile keeps it.
    const bool locked = marked ? dmDatalocal->forzar_edicion(r.id) : dmDatalocal->tomar_edicion(r.id);
    if (!locked) {
        TSpanishDialog::MessageDlg(kEnEdicion, mtWarning, mbOK);
        // Another terminal took the record while the questions were open, so the list is reloaded
        // to show its current state.
        select_pedidos();
        return;
    }
    FIDEspera = r.id;
    if (!dmdataPermisos->load_partes_kit_local(r.id)) {
        dmDatalocal->liberar_edicion(r.id);
        info(QStringLiteral("Las partes del kit no se cargarón de forma correcta."));
        return;
    }
    // The flag stays up while the lines and header are restored and comes down before
    // calcular_totales(), so the final totals are worked out in the normal state.
    FBRecuperate = true;
    cargar_dataespera();
    setKind(r.tipo);
    chBill->setChecked(r.idTipoDoc == 1);
    // Form 6 is credit and maps to method 2 with the text CRÉDITO; any other form, such as 1, maps
    // to method 1 with EFECTIVO.
    setMetodoPago(r.idFormaPago == 6 ? 2 : 1);
    setFormaPago(r.idFormaPago);
    edCondicionp->setText(r.idFormaPago == 6 ? QStringLiteral("CRÉDITO") : QStringLiteral("EFECTIVO"));
    select_pedidos();
    focusParked(r.id);
    FBRecuperate = false;
    calcular_totales();
    edCodebar->clear();
    edCodebar->setFocus();
}

void TfrmDocEditor::cmdProcesarClick()
{
    timerPendientes->stop();
    procesar_dataespera();
    restartTimer();
}

void TfrmDocEditor::cmdCancelClick()
{
    timerPendientes->stop();
    // Where the setting asks for it, this confirmation comes before the plain question, and both
    // must be accepted for the sale to be cleared.
    if (dmdataPermisos->Cancelar_ptv_confirmacion()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 1;
        if (confirm.exec() != QDialog::Accepted) {
            restartTimer();
            return;
        }
    }
    if (yes(QStringLiteral("¿Está seguro de cancelar la operación?"))) {
        // Cancelling a reopened record does not delete it: only its edit lock is released, and it
        // stays parked as it was last stored.
        if (!FstrName.trimmed().isEmpty() && FIDEspera > 0) {
            const int id = FIDEspera;
            if (dmDatalocal->liberar_edicion(id)) {
                select_pedidos();
                focusParked(id);
            }
        }
        // The lines are read for the history before limpiar_documento() empties them; later there
        // would be nothing left to record.
        QString detail;
        dmDatalocal->load_detalletemporaltbllocal(detail);
        dmDatalocal->insert_historial(QStringLiteral("SE CANCELÓ LA VENTA ANTES DE FINALIZARLA. ") + lbCliente->text(),
                                      qv::audit::VentaAbandonada, detail);
        FSumRentencion = Currency();
        FPMT = 0;
        edCuenta->clear();
        selectCliente(0);
        limpiar_documento();
        Tag = 0;
        aplicateshow(0);
        calcular_totales();
        edCodebar->setFocus();
        m_emptyText->setText(dmDatalocal->last_datosfolio());
    }
    // Reached after both a Yes and a No, so the timer runs again and the barcode box is emptied
    // either way.
    restartTimer();
    edCodebar->clear();
}

// ---- "En espera" -----------------------------------------------------------------------------

void TfrmDocEditor::tabESperaShow()
{
    timerPendientes->stop();
    select_pedidos();
    restartTimer();
}

void TfrmDocEditor::timerPendientesTimer()
{
    if (Tag == 45)
        return;
    // With no online orders to report, the list is left alone and the cashier's focus and
    // scrolling are not disturbed.
    const int n = dmData->verificate_existeonlinepedidos();
    if (n <= 0)
        return;
    const auto focused = focusedParked();
    // The id is remembered because new orders can shift the rows; 0 stands for no focused row.
    const int keep = focused ? focused->id : 0;
    select_pedidos();
    if (keep)
        focusParked(keep);
    if (FViewNotif) {
        // The alert shows for 15 seconds without stopping the cashier.
        showAlert(QStringLiteral("Se encontró ") + QString::number(n) + QStringLiteral(" registros en espera."));
    }
}

void TfrmDocEditor::cmdRefreshClick()
{
    timerPendientes->stop();
    // The online orders are fetched before the reload so that the list can include them. With no
    // sync installed this is a plain reload.
    if (const auto &sync = qv::salesSeams().syncTodayOnline)
        sync();
    select_pedidos();
    restartTimer();
}

void TfrmDocEditor::cmdFilterClick()
{
    const auto &pick = qv::salesSeams().pickKindFilter;
    if (!pick)
        return;
    timerPendientes->stop();
    // The answer becomes a range of kinds: 0 asks for 0 to 10000, a kind such as 3 asks for 3 to
    // 3, and a negative value leaves the list as it is.
    const int i = pick(this);
    if (i == 0)
        select_pedidos(false, 0, 10000);
    else if (i > 0)
        select_pedidos(false, i, i);
    restartTimer();
}

void TfrmDocEditor::cmdAdminCuentaClick()
{
    const auto &menu = qv::salesSeams().openAccountMenu;
    const auto focused = focusedParked();
    if (!focused || !menu)
        return;
    timerPendientes->stop();
    // Refers to the local copy and not to the list's own row, so it stays valid when an action
    // below reloads the list.
    const ed::ParkedRow &r = *focused;
    switch (menu(this, r.id, r.name)) {
    case 0: procesar_dataespera(); break;
    case 1: cmdEraseClick(); break;
    case 2: {
        int mesa = 0;
        QString name;
        const auto &pickTable = qv::salesSeams().pickFreeTable;
        if (pickTable && pickTable(this, mesa, name)) {
            pk::TableMove moved;
            {
                // The inner block frees the mutex before either message is shown.
                QMutexLocker lock(&dmData->scriptLock());
                moved = pk::transferTable(dmData->dbQXV2(), r.id, mesa, name);
            }
            if (moved == pk::TableMove::TableTaken)
                info(pk::TableTakenMessage);
            else if (moved == pk::TableMove::Failed)
                error(QStringLiteral("No se pudo cambiar la cuenta de mesa; intente de nuevo."));
        }
        break;
    }
    case 3: dmDatalocal->printDocument_espera(r.id, dmDatalocal->otras_impresoras(), false); break;
    default: break;
    }
    // Runs after each choice, including an unknown one, because the actions above may have changed
    // or removed the record.
    select_pedidos();
    focusParked(r.id);
    restartTimer();
}

void TfrmDocEditor::cmdPrinttmpClick()
{
    const auto r = focusedParked();
    if (!r)
        return;
    timerPendientes->stop();
    // Only an order already sent needs consent to print again; refusing still restarts the timer.
    if (r->tipoOper == pk::Enviado && !yes(QStringLiteral("El registro ya fue enviado ¿Desea imprimir nuevamente?"))) {
        restartTimer();
        return;
    }
    dmDatalocal->printDocument_espera(r->id, dmDatalocal->otras_impresoras(), false);
    restartTimer();
}

void TfrmDocEditor::cmdCuentaClick()
{
    const auto r = focusedParked();
    if (!r)
        return;
    timerPendientes->stop();
    // A record already printed is first set back to pending. If the user refuses or that write
    // fails, nothing is printed.
    if (!pendientes_impresiondataespera(r->id)) {
        if (!yes(QStringLiteral("El registro tiene estatus de impreso ¿Desea imprimir nuevamente?")))
            return;
        // This lock ends with the enclosing block, before the printing and before
        // marcar_impresodataespera(), which takes the same mutex itself.
        QMutexLocker lock(&dmData->scriptLock());
        if (!pk::markPrinted(dmData->dbQXV2(), r->id, 0))
            return;
    }
    dmDatalocal->printDocument_espera(r->id, false, true);
    // Here the mark is a question, whereas guardar_cuentaespera() sets it without asking.
    if (yes(QStringLiteral("¿Desea marcar ") + r->name + QStringLiteral(" con estatus de impreso?")))
        marcar_impresodataespera(r->id, 1);
}

void TfrmDocEditor::cmdEstatusClick()
{
    const auto r = focusedParked();
    if (!r)
        return;
    timerPendientes->stop();
    const QString label = QString::number(r->id) + QStringLiteral(" - ") + r->name;
    // The record's type decides the next step: kitchen status for the dining room, marking as sent
    // for a pending delivery, and removal from the list for a quick sale.
    switch (r->tipoOper) {
    case pk::ParaComedor:
        if (const auto &f = qv::salesSeams().showKitchenStatus; f && f(this, r->id, r->name)) {
            select_pedidos();
            focusParked(r->id);
        }
        break;
    case pk::PorEnviar:
        if (yes(QStringLiteral("¿Desea marcar el registro ") + label + QStringLiteral(" como enviado?"))) {
            {
                QMutexLocker lock(&dmData->scriptLock());
                pk::markSent(dmData->dbQXV2(), r->id);
            }
            select_pedidos();
            focusParked(r->id);
        }
        break;
    case pk::Enviado:
        TSpanishDialog::MessageDlg(QStringLiteral("El pedido ya fue enviado?"), mtConfirmation, mbYes | mbNo);
        break;
    case pk::VentaRapida:
        if (yes(QStringLiteral("¿Desea marcar el registro ") + label
                + QStringLiteral(" como entregado? . Al hacerlo se eliminará de la lista"))) {
            QString detail;
            // The detail must be read before the record is deleted, and the history entry is
            // written only if the deletion succeeded.
            dmDatalocal->load_detalletemporal(r->id, detail);
            if (dmData->delete_dataespera(r->id))
                dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::EliminacionCuentaTrasEntrega) + r->name,
                                              qv::audit::CuentaEliminada, detail, r->id);
            select_pedidos();
        }
        break;
    default: break;
    }
}

void TfrmDocEditor::cmdSearchClick()
{
    if (m_parked->rowCount() == 0)
        return;
    bool ok = false;
    // Blank text, text with letters such as "12a", zero and negative numbers are ignored without a
    // message.
    const int n = edSearchtmp->text().trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return;
    // A number that names no listed record says so and stops, instead of
    // offering whatever row has the focus.
    int row = -1;
    for (int r = 0; r < m_parked->rowCount(); ++r)
        if (m_parked->row(r).id == n)
            row = r;
    if (row < 0) {
        info(QStringLiteral("No se encontró el registro ") + QString::number(n) + QStringLiteral(" en la lista."));
        return;
    }
    // The row is selected first because procesar_dataespera() works on the focused row, not on the
    // number typed.
    tvTk->selectRow(row);
    const ed::ParkedRow r = m_parked->row(row);
    // A paid record is handed over: printed, deleted and logged. An unpaid one is reopened in the
    // editor to be charged.
    if (dmDatalocal->validar_pagado(n)) {
        const int bags = dmDatalocal->numero_bolsas(n);
        const auto &confirm = qv::salesSeams().confirmBags;
        if (bags >= 2 && confirm && !confirm(this, bags))
            return;
        if (yes(QStringLiteral("¿Desea entregar el registro ") + r.name + QStringLiteral("?"))) {
            dmDatalocal->printDocument_espera(n, false, false);
            QString detail;
            // Printing and reading the detail both need the stored record, so they come before its
            // deletion.
            dmDatalocal->load_detalletemporal(n, detail);
            if (dmData->delete_dataespera(n))
                dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::EliminacionTrasEntrega) + r.name,
                                              qv::audit::CuentaEliminada, detail, n);
            select_pedidos();
        }
    } else {
        timerPendientes->stop();
        procesar_dataespera();
    }
    edSearchtmp->clear();
}

void TfrmDocEditor::cmdPedidosClick()
{
    if (const auto &f = qv::salesSeams().openOrderCalendar)
        f(this);
}

// ---- Options menu ------------------------------------------------------------------------------

void TfrmDocEditor::cmdOpcionesClick()
{
    const auto &menu = qv::salesSeams().openOptionsMenu;
    if (!menu)
        return;
    ejecutar_opcion(menu(this));
}

// Modes 0 and 2 load the chosen document's header into the editor, and modes 1 and 2 untick the
// invoice box. Mode 2 therefore does both, while mode 1 changes nothing but the box.
void TfrmDocEditor::convertir_documento(int mode)
{
    qv::ConvertChoice c;
    const auto &pick = qv::salesSeams().pickDocumentToConvert;
    if (!pick || !pick(this, mode, c))
        return;
    if (mode == 0 || mode == 2) {
        limpiar_documento();
        Tag = 1;
        FnTypeDocPrev = c.typeDocPrev;
        FID = c.id;
        FCID = c.cid;
        // A note keeps its form, so its invoice takes the method the form belongs to (a
        // sale on credit is never invoiced as paid in cash); a quotation leaves its
        // undefined or credit form behind.
        FPMT = c.typeDocPrev != ed::Nota && (c.pmt == 6 || c.pmt == 7) ? 0 : c.pmt;
        FNO_CUENTA = c.noCuenta;
        aplicateshow(0);
        lbNameC->setText(pk::conversionHeading(c.typeDocPrev));
        calcular_totales();
    }
    // isVisible() requires both controls to be really on screen, parents included, so an invoice
    // box the user cannot see is not changed.
    if ((mode == 1 || mode == 2) && gbBillUseCfdi->isVisible() && chBill->isVisible())
        chBill->setChecked(false);
    refreshLines();
}

void TfrmDocEditor::ejecutar_opcion(int code)
{
    const auto &s = qv::salesSeams();
    switch (code) {
    case 1: convertir_documento(0); break;
    case 2: convertir_documento(2); break;
    case 10: convertir_documento(1); break;
    case 3: {
        // Seeded with the current client; the picker may replace it, and the result is selected
        // only after the editor has been cleared.
        int client = FCID;
        QList<int> documents;
        // Documents are loaded only while Tag is 0, so not on top of a conversion, which sets Tag
        // to 1.
        if (Tag != 0 || !s.pickDocumentsToLoad || !s.pickDocumentsToLoad(this, client, documents))
            break;
        limpiar_documento();
        selectCliente(client);
        FstrListPedidos.clear();
        // The id list and the read check restart together, so the new sale does not depend on
        // documents loaded earlier.
        FPedidosLeidos = qv::ReadCheck();
        for (int id : documents) {
            FstrListPedidos << QString::number(id);
            try {
                // The document's state is noted before its lines are loaded, so a change made
                // between the two does not pass as already read.
                FPedidosLeidos.add(qv::checkout::takenAsLoaded(dmData->dbQXV2(), id));
            } catch (const qv::DbError &e) {
                // Unread: the sale cannot rest on it.
                TdmData::Bitacora(QString::fromUtf8(e.what()));
                FPedidosLeidos.rowMissing(QStringLiteral("documents"), id);
            }
            // The lines are loaded even when the read above failed; the missing row recorded there
            // marks the document as unread.
            cargar_documento(id);
        }
        calcular_totales();
        break;
    }
    case 4:
        if (s.openPendingPayments)
            s.openPendingPayments(this);
        break;
    case 5: {
        qv::SpeedProduct p;
        // The quick product is unavailable with multiple taxes; the dialog is not even opened
        // then.
        if (FMultiImpuesto || !s.askSpeedProduct || !s.askSpeedProduct(this, p))
            break;
        pk::agregarProductoRapido(p);
        refreshLines();
        calcular_totales();
        break;
    }
    case 6:
        dmData->ClearTempParts();
        if (s.loadSaleFromOtherDb)
            s.loadSaleFromOtherDb(this);
        refreshLines();
        calcular_totales();
        break;
    case 7: dmDatalocal->print_lastFolio_nota(); break;
    case 8:
        if (s.newBalanceInFavour && s.newBalanceInFavour(this, FCID))
            selectCliente(FCID);
        break;
    case 11:
        if (s.consultPrices)
            s.consultPrices(this);
        break;
    case 13:
        if (s.openCatalogues)
            s.openCatalogues(this);
        // A category added there is a card at once.
        fillCategoryCards();
        break;
    case 15: {
        // The dialog starts from the stored rate and edits it in place; the script runs only if it
        // was accepted.
        Currency rate = pk::dollarRate(dmData->dbQXV2());
        if (s.editDollarRate && s.editDollarRate(this, rate))
            dmData->executeScript(pk::dollarRateScript(rate));
        break;
    }
    // Both movements share one dialog and one insert. Code 17, the cash out, differs only in its
    // title and in the true passed as the last argument.
    case 16:
    case 17: {
        TfrmAddcaja dlg(this);
        dlg.lbCliente->setText(code == 16 ? QStringLiteral("Entrada de caja") : QStringLiteral("Salida de caja"));
        if (dlg.exec() != QDialog::Accepted)
            break;
        int id = 0;
        {
            QMutexLocker lock(&dmData->scriptLock());
            id = pk::insertCashMovement(dmData->dbQXV2(), dmData->FIdUser, Currency::fromDouble(dlg.FMonto), code == 17);
        }
        // The ticket of the movement just written, only when it was written.
        if (id > 0)
            dmDatalocal->printCajaoper(id, false);
        break;
    }
    default: break;
    }
}

void TfrmDocEditor::Modificar1Click()
{
    if (!dmData->VerifyAccess(0x400000)) {
        error(QStringLiteral("No cuenta con el permiso."));
        return;
    }
    const int seq = focusedSeq();
    // Two sources are needed: the stored line gives the id and quantity, and the row on screen
    // gives the unit price and total shown to the user.
    const auto line = ed::lineBySeq(seq);
    const auto &edit = qv::salesSeams().editLineTotal;
    if (!line || !edit)
        return;
    const auto row = std::find_if(m_lines->rows().begin(), m_lines->rows().end(), [seq](const LineRow &r) { return r.seq == seq; });
    Currency unit;
    // The dialog returns the new unit price through its last argument; the iterator is tested
    // first because the row may no longer be on screen.
    if (row == m_lines->rows().end() || !edit(this, line->qty, row->unit, row->total, unit))
        return;
    if (pk::modificarPrecio(line->id, unit, FMultiImpuesto)) {
        // The sequence number goes along with the refresh so that the edited line can keep the
        // focus.
        refreshLines(seq);
        calcular_totales();
    }
}
