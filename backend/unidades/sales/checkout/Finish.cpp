/*
 * Takes a document from the editor's fields to a stored record. finishDocument first runs prepare,
 * which makes the checks, opens the dialogs and gathers the answers in a Working. If an invoice is
 * ticked it is stamped next, because the document stores the bill id, UUID and tax totals that
 * come back. documentInput then merges form, Working and local lines for writeDocument, and
 * afterSave does what needs the new document's id, such as printing and the instalment plan. The
 * form is never changed: values that differ from it travel in Working, a copy of the form or the
 * outcome.
 */
#include "sales/checkout/Finish.h"

#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/ReadCheck.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/session/InvoicingRight.h"
#include "sales/checkout/InstalmentPlan.h"
#include "sales/checkout/InvoiceChecks.h"
#include "sales/checkout/WorkingCopyDocument.h"
#include "sales/parking/ParkedRecords.h"
#include "sales/selection/Selection.h"

#include <algorithm>
#include <tuple>
#include <QSqlQuery>

namespace qv::checkout {

namespace {

// A line break inside a message: LF then CR.
const QString Break = QStringLiteral("\n\r");

void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }
void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }
bool confirm(const QString &text)
{
    // Only an explicit Yes goes on; No and any other result count as a refusal.
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

// A setting asks for a window this till does not have: the sale cannot be completed.
bool missingWindow(const char *window)
{
    // The result is false on purpose, so that a check can show the message and stop in one return
    // statement.
    error(QString::fromUtf8(MissingWindow).arg(QString::fromUtf8(window)));
    return false;
}

// Whether one product has the stock the working copy asks of it.
bool productHasStock(int product, bool mesas)
{
    const double needed = dmDatalocal->suma_productos_parts(product) + dmDatalocal->suma_partes_producto(product);
    // The columns are read by position below: 0 stock on hand, 1 virtual flag, 2 name, 3 stock
    // left after waiting records. Column 3 takes off what those records hold directly and as kit
    // components, leaving out type 4. With 10 on hand, 3 held directly and 2 kits waiting that use
    // 2 each, it is 10 - 3 - 4 = 3.
    QSqlQuery q = run(dmData->dbQXV2(),
                      QStringLiteral(
                          "select p.inv_qty, p.f_virtual, p.desc_short, p.inv_qty "
                          "- coalesce((select sum(i.qty) from tbl_espera_items i join tbl_espera e on e.id = "
                          "i.id_espera where i.id_prod = p.id and e.tipo_oper <> 4), 0) "
                          "- coalesce((select sum(k.qty * i.qty) from tbl_espera_items_kit k join tbl_espera_items i "
                          "on i.id_espera = k.id_espera and i.seq = k.seq join tbl_espera e on e.id = i.id_espera "
                          "where k.id_producto = p.id and e.tipo_oper <> 4), 0) qty_real "
                          "from PRODUCTS p where p.id = ?"),
                      {product});
    // A product not found in PRODUCTS, or one flagged virtual, passes without a stock comparison.
    if (!q.next() || q.value(1).toInt() == 1)
        return true;
    // With mesas set, goods held by waiting records no longer count as available. Needing 5 with
    // 10 on hand and 7 held passes without mesas (10 >= 5) and fails with it (5 > 3).
    const bool enough = mesas ? needed <= q.value(3).toDouble() : q.value(0).toDouble() >= needed;
    if (!enough)
        info(QStringLiteral("El producto ") + dbText(q.value(2)) + QStringLiteral(" no cuenta con stock suficiente."));
    return enough;
}

// What prepare decides and the dialogs answer, kept apart from the form. documentInput,
// printAfterSave and afterSave read it later, so a dialog that was not needed simply leaves its
// defaults here.
struct Working {
    int seller = 0;
    Currency sellerPercent;
    int driver = 0;
    WorkshopChoice workshop;
    bool pickup = false;
    QDate pickupDate;
    QTime pickupTime;
    // The plan is accepted before the save but can only be stored once the document has an id;
    // this flag carries that over to afterSave.
    bool planPending = false;
    BalanceChoice balance;
    // True only when the applied amount is above zero; accepting the balances dialog with nothing
    // applied leaves it false.
    bool balancesApplied = false;
    ChargeResult charge;
    bool printTicket = false;
    bool noStock = false;
    bool stockByOrder = false;
    // Both are set at the end of prepare, from the kind and the payment method.
    int status = 0, pmtForm = 0;
    QString relatedUuid; // the invoice substituted ("Relacionar factura")
};

// Turns a blank form (-1) into 0, so that the charge dialog does not get a negative tender.
int preselectedTender(int forma) { return forma < 0 ? 0 : forma; }

// May come back invalid; documentInput then uses a rate of 1.
QVariant exchangeRate(int currency)
{
    return scalar(dmData->dbQXV2(), QStringLiteral("select cambio from cat_stmoneda where id = ?"), {currency});
}

// Call it after prepare: the lines are read from the local database here, by which time prepare
// has written the serial numbers into them. The form passed in should already hold the notes as
// the pick-up dialog left them.
DocumentInput documentInput(const FinishForm &f, const Working &w)
{
    DocumentInput in;
    in.company = dmData->FIDCompany;
    in.kind = f.kind;
    in.client = f.client;
    in.status = w.status;
    in.pmtForm = w.pmtForm;
    // Kinds 0 and 4 cannot get here with a blank method; for the others -1 is written as 0.
    in.paymentMethod = std::max(f.metodo, 0);
    in.user = dmData->FIdUser;
    in.seller = w.seller;
    in.sellerPercent = w.sellerPercent.toDouble();
    in.turno = dmData->FIDTurno;
    in.total = f.total;
    in.sub = f.sub;
    in.tax = f.tax;
    in.totalComparativo = f.totalComparativo;
    if (f.captureVisible && f.capture.isValid())
        in.captureDate = f.capture;
    in.paymentDate = QDate::currentDate();
    in.time = QTime::currentTime();
    in.expires = f.expiration;
    in.delivery = f.delivery;
    in.lines = readWorkingCopy(dmData->dbLocal(), f.multiTax);
    // The highest currency id of the lines, at least 1. prepare has refused a mix of currencies,
    // so the maximum is the id they share: lines with 2 and 2 give 2, lines with 0 give 1.
    in.wordsCurrency = 1;
    for (const DocumentLine &l : in.lines)
        in.wordsCurrency = std::max(in.wordsCurrency, l.idMoneda);
    const QVariant rate = exchangeRate(in.wordsCurrency);
    in.cambioG = rate.isValid() ? Currency::fromVariant(rate) : Currency::fromUnits(1);
    in.vehicle = w.workshop.vehicle;
    in.mechanic = w.workshop.mechanic;
    in.account = f.account;
    in.notes = f.notes;
    // The retention counts only while its box is both shown and ticked. A blank choice (-1) ends
    // as 0, the same as none.
    in.retention = f.retVisible && f.retChecked && f.retencion > 0 ? f.retencion : 0;
    in.usoCfdi = f.usoCfdi;
    in.orderInTaller = w.workshop.serviceSheet;
    in.ordenEntrega = f.ordenEntrega;
    in.stockByOrder = w.stockByOrder;
    in.noStock = w.noStock;
    in.idOnline = f.idOnline;
    in.dateOnline = f.dateOnline;
    // Order of service: only a sale from a waiting account eats in or is delivered.
    if (f.idEspera > 0)
        in.tipoServicio = f.tipoOper == 1 ? 1 : (f.tipoOper == 2 || f.tipoOper == 3) ? 2 : 0;
    in.mesa = f.mesa;
    in.userComanda = f.userMesa;
    in.chofer = w.driver;
    // Without a confirmed rental the pick-up fields of the input keep their defaults.
    if (w.pickup) {
        in.pickupDate = w.pickupDate;
        in.pickupTime = w.pickupTime;
    }
    in.tenders = w.charge.tenders;
    in.balanceAmount = w.balance.applied;
    in.received = w.charge.received;
    in.change = w.charge.change;
    // The rows go along only when something was really applied, so a zero amount uses up no
    // balance.
    if (w.balancesApplied)
        in.balances = w.balance.rows;
    in.tipTender = w.charge.tipTender;
    in.tipAmount = w.charge.tipAmount;
    // The sheet is recorded on the document either way, but is passed for closing only when the
    // vehicle leaves.
    in.closeWorkshopSheet = w.workshop.vehicleLeaves ? w.workshop.serviceSheet : 0;
    // A note charged from a parked record takes the record with it.
    if (f.kind == 0 && !f.stampOnly && f.idEspera > 0 && !f.esperaName.trimmed().isEmpty())
        in.parkedId = f.idEspera;
    for (const QString &order : f.pedidos)
        in.takenOrders.push_back(order.toInt());
    in.takenAsLoaded = f.pedidosAsLoaded;
    return in;
}

// The checks and dialogs up to the status of the kind; false: stopped.
bool prepare(const FinishForm &f, const FinishDialogs &d, Working &w, FinishOutcome &out)
{
    // The order of the steps is what the user sees: a stop at one step means the later dialogs are
    // not opened. Answers go into w as they come, and out receives the focus and the replaced
    // notes.
    const bool sellers = dmData->activate_vendedor();
    w.noStock = f.noStockVisible && f.noStockChecked;
    // Unpaid notes may only be invoiced with method 2, the one treated as credit further down.
    if (dmData->FBElectronicBills && f.billPendientes == 1 && f.metodo != 2) {
        error(QStringLiteral("Cuando se seleccionan notas que estan sin pagar no se puede generar una factura pagada."));
        return false;
    }
    if (scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts")) == 0) {
        error(QStringLiteral("No se tienen productos en la lista."));
        return false;
    }
    if (!dmdataPermisos->fecha_server_igual_caja())
        return false;
    // Mind the sense of the result: true from validate_lotes stops the sale, as does true from
    // validar_codigos_productos below, while validar_prods_prov_QVTE stops it with false.
    if (f.kind == 0 && !dmData->FBDescCNEG && !f.stampOnly && dmDatalocal->validate_lotes(0))
        return false;
    if (dmDatalocal->validate_chars() > 0) {
        error(QStringLiteral("Algunos conceptos tienen caracteres no válidos."));
        return false;
    }
    // Counted here, but a mix is refused only after the seller and driver steps.
    const int currencies = dmDatalocal->numero_monedas_tmp();
    if (dmData->FBElectronicBills && f.billChecked && dmDatalocal->validar_codigos_productos())
        return false;
    if (f.kind == 0 && !f.stampOnly) {
        if (!dmDatalocal->validar_prods_prov_QVTE())
            return false;
        if (f.waterPanelVisible && f.noStockChecked &&
            !confirm(QStringLiteral("Se tiene seleccionado la opción para no descontar existencias.") + Break +
                     QStringLiteral("¿Está seguro de guardar la venta?")))
            return false;
        if (sellers) {
            int seller = 0;
            Currency percent;
            // An unset dialog and a cancelled one both become -1, and so stop the finish without a
            // message.
            if (!(d.seller && d.seller(seller, percent)))
                seller = -1;
            if (seller < 0)
                return false;
            w.seller = seller;
            w.sellerPercent = percent;
        }
        // A delivered order already has its driver on the waiting record, so nobody is asked; a
        // record without one gives 0. With tag 45 and no record the driver stays 0.
        if (f.tag == 45 && f.idEspera > 0) {
            w.driver = scalarInt(dmData->dbQXV2(),
                                 QStringLiteral("select coalesce(id_repartiror, 0) from tbl_espera where id = ?"),
                                 {f.idEspera});
        } else if (f.tag != 45 && dmData->activate_selectchofer()) {
            if (!d.driver)
                return missingWindow("selección de chofer");
            int driver = 0;
            if (!d.driver(driver))
                return false;
            w.driver = driver;
        }
    }
    if (currencies > 1) {
        error(QStringLiteral("Todos los conceptos deben de manejar un solo tipo de moneda."));
        return false;
    }
    // Besides checking, this can fill in the UUID of the related invoice, which finishDocument
    // passes to the invoice request.
    if (f.billVisible && f.billChecked && !invoiceChecks(f, w.relatedUuid))
        return false;
    if (!f.stampOnly && !validarExistenciasDocumento(f.kind, f.mesas))
        return false;
    if (f.captureVisible && f.capture.isValid() && !confirm(QStringLiteral("¿Esta seguro de cambiar la fecha de captura?")))
        return false;
    // These kinds need both a method and a form. Other kinds may leave them blank, and the blanks
    // become 0 or the fixed form set in the switch below.
    if (f.kind == 0 || f.kind == 4) {
        if (f.metodo < 0) {
            error(QStringLiteral("Es obligatorio seleccionar el método de pago."));
            out.focus = FinishFocus::Metodo;
            return false;
        }
        if (f.forma < 0) {
            error(QStringLiteral("Es obligatorio seleccionar el forma de pago para el documento."));
            out.focus = FinishFocus::Forma;
            return false;
        }
    }
    if (f.expiraVisible && !f.expiration.isValid()) {
        error(QStringLiteral("La fecha de expiración es obligatoria."));
        out.focus = FinishFocus::Expiration;
        return false;
    }
    if (f.entregaVisible && !f.delivery.isValid()) {
        error(QStringLiteral("La fecha de entrega es obligatoria."));
        out.focus = FinishFocus::Delivery;
        return false;
    }
    if (f.tag == 0 && (f.clientLabel.trimmed().isEmpty() || f.client <= 0)) {
        error(QStringLiteral("El nombre del cliente es obligatorio."));
        return false;
    }
    // Only the blank value -1 is refused; 0 is a valid choice and means that no retention is
    // written.
    if (f.retVisible && f.retEnabled && f.retencion < 0) {
        error(QStringLiteral("El Tipo de retención IVA debe seleccionarse."));
        return false;
    }
    if (dmdataPermisos->show_datapasarRecoger() && !f.stampOnly && dmData->validateProductosRenta()) {
        // Today and the current time are what the dialog starts from. It works on local copies, so
        // cancelling leaves out.notes as finishDocument set it from the form.
        QDate date = QDate::currentDate();
        QTime time = QTime::currentTime();
        QString notes = out.notes;
        if (!d.pickup)
            return missingWindow("datos de renta");
        if (!d.pickup(date, time, notes))
            return false;
        w.pickup = true;
        w.pickupDate = date;
        w.pickupTime = time;
        out.notes = notes;
    }
    if (!f.stampOnly && f.client > 0 && dmData->select_vehiculos(f.client) > 0) {
        if (!d.workshop)
            return missingWindow("taller");
        WorkshopChoice choice;
        const DialogAnswer a = d.workshop(f.client, choice);
        // Only Cancel stops. Other goes on with the sale but drops the choice, leaving vehicle,
        // mechanic and sheet at 0.
        if (a == DialogAnswer::Cancel)
            return false;
        if (a == DialogAnswer::Ok)
            w.workshop = choice;
    }
    if (f.billVisible && f.billChecked && !confirm(QStringLiteral("¿Está seguro de la información que desea facturar?"))) {
        info(QStringLiteral("La operación fue cancelada."));
        return false;
    }
    // Serial numbers typed again for every finish.
    dmData->executeScriptLocal({{QStringLiteral("update parts set no_serial = ''"), {}}});
    // Kind 4 and stamp-only runs write no new document, so they ask for no serial numbers.
    if (f.kind != 4 && !f.stampOnly && dmData->Habilitar_noSeries()) {
        QSqlQuery q = run(dmData->dbLocal(),
                          QStringLiteral("select id_prod, seq, desc_short, qty from parts where is_serial = 1 order by seq"));
        while (q.next()) {
            QString codes;
            // The dialog opens once per line, not per unit, and gets the quantity cut to a whole
            // number: 2.7 is passed as 2.
            if (!(d.serials && d.serials(dbText(q.value(2)), int(q.value(3).toDouble()), q.value(0).toInt(), codes))) {
                out.focus = FinishFocus::Codebar;
                return false;
            }
            // The codes go into the local line by its seq, so the final read of the working copy
            // can take them from there.
            dmData->executeScriptLocal(
                {{QStringLiteral("update parts set no_serial = ? where seq = ?"), {codes, q.value(1).toInt()}}});
        }
    }
    // A note gets a plan only with method 2; kind 3 gets one whatever its method.
    if ((f.kind == 0 || f.kind == 3) && !f.stampOnly && activate_corrida() && (f.metodo == 2 || f.kind == 3)) {
        if (!d.instalmentPlan)
            return missingWindow("plan de pagos");
        if (!d.instalmentPlan(f.client, f.total)) {
            out.focus = FinishFocus::Codebar;
            return false;
        }
        // A note's down payment is asked for after the save: without its window the plan could not be stored.
        if (f.kind == 0 && !d.downPayment && hasDownPayment())
            return missingWindow("anticipo");
        w.planPending = true;
    }
    // Starts as the full total; the balances dialog may replace it with what is left to pay, and
    // the charge dialog then asks for that amount.
    Currency toCharge = f.total;
    if (f.kind == 0 && f.metodo == 1 && !f.stampOnly) {
        if (f.saldoChecked && f.saldoVisible) {
            BalanceChoice b;
            if (!(d.balances && d.balances(f.client, f.total, b)))
                return false;
            toCharge = b.toCharge;
            w.balance = b;
            // Kept apart from the choice itself because later steps, such as the credit note, must
            // run only if a balance was really used.
            w.balancesApplied = b.applied > Currency();
        }
        ChargeResult c;
        if (!(d.charge && d.charge({preselectedTender(f.forma), toCharge, f.billVisible && f.billChecked}, c)))
            return false;
        w.charge = c;
        w.printTicket = c.print;
    }
    // A note only being stamped is already in the client's debt: it lends nothing more.
    if (f.metodo == 2 && f.kind == 0 && !f.stampOnly) {
        // The limit is tested before calling creditLimitMessage, so a client with no limit set is
        // not asked for a debt figure.
        const Currency limit = dmData->limite_creditocliente(f.client);
        if (limit > Currency()) {
            const QString message = creditLimitMessage(limit, dmData->adeudos_cliente(f.client), f.total);
            if (!message.isEmpty()) {
                info(message);
                return false;
            }
        }
    }
    w.pmtForm = f.forma < 0 ? 0 : f.forma;
    switch (f.kind) {
    case 0:
        // Method 1 gives status 1, paid; any other method leaves the note at 0, unpaid.
        w.status = f.metodo == 1 ? 1 : 0;
        // An unpaid note is printed regardless; a paid one follows the choice made in the charge
        // dialog.
        if (w.status == 0)
            w.printTicket = true;
        if (f.ordenEntrega)
            w.stockByOrder = dmData->descontar_ventas_con_ordenes();
        break;
    // Kinds 2 and 3 share status 4 and form 7, whatever form the editor had selected.
    case 2:
    case 3:
        w.status = 4;
        w.pmtForm = 7;
        break;
    case 4:
        w.status = 1;
        break;
    case 5:
        w.status = 0;
        w.pmtForm = 7; // a layaway is always written with form 7
        break;
    default:
        break;
    }
    return true;
}

// Prints what the kind calls for. It needs a stored document, since the print calls work from its
// id, and afterSave leaves it out when an invoice was ticked.
void printAfterSave(const FinishForm &f, const Working &w, int doc)
{
    switch (f.kind) {
    case 0:
        if (w.printTicket) {
            // The distributor layout needs both the shop setting and a client marked as
            // distributor; otherwise the normal ticket is used.
            const bool distributor = dmData->b_Formatodistribuidor() && dmData->b_cliente_distribuidor(f.client);
            dmData->printDocument(doc, distributor ? 1034 : 1002, otrasImpresoras(), false);
            if (w.status == 0 && dmData->ver_pagare())
                dmData->printer_pagare(doc);
        }
        // Does not depend on the ticket: a paid note with some cash in it opens the drawer even if
        // printing was declined.
        if (w.charge.tenders[Efectivo] > Currency() && w.status == 1) {
            try {
                dmData->AbrirCajon(AppConfig.FPrnTickets);
            } catch (const std::exception &e) {
                // The sale is already stored, so a drawer that fails to open is only logged and
                // the remaining steps go on.
                TdmData::Bitacora(QStringLiteral("cajón: ") + QString::fromUtf8(e.what()));
            }
        }
        break;
    case 2:
        if (dmData->PrintPedido())
            dmData->printDocument(doc, 1001, false, false);
        else
            info(QStringLiteral("El pedido fue realizado con exito."));
        break;
    case 3:
        dmData->printDocument(doc, 700, false, false);
        break;
    case 5:
        dmData->printDocument(doc, 1003, false, false);
        break;
    default:
        break;
    }
}

void afterSave(const FinishForm &f, const FinishDialogs &d, const Working &w, FinishOutcome &out)
{
    const DocumentResult &r = out.document;
    // Only a saved sale asks another branch for its goods.
    if (const auto &stage = checkoutSeams().stageRemoteSales; stage && out.saved &&
        scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts where id_sucursal > 0")) > 0)
        stage(f.clientLabel, r.folio);
    if (const auto &push = checkoutSeams().cloudPush)
        push(r.id, r.stockProducts);
    // The steps below use the stored document, so a failed save ends here and leaves the working
    // copy uncleaned.
    if (!out.saved)
        return;
    // Comes after the staging above, which still looks at the lines in parts.
    cleanUpAfterSale(*dmData, f.client);
    // An invoice is shown as its PDF instead of a ticket.
    if (!(f.billVisible && f.billChecked))
        printAfterSave(f, w, r.id);
    // A paid counter note, not from a parked record, stays as a quick sale for the kitchen when the shop keeps them.
    if (f.kind == 0 && !f.stampOnly && f.accountButtonVisible && f.esperaName.trimmed().isEmpty() && f.metodo == 1
        && d.keepQuickSale && dmData->guardar_ventarapida_tmp())
        d.keepQuickSale(r.id);
    // Through the till's own lock record, so that the next reopening takes the lock again.
    if (f.kind != 0 && f.idEspera > 0 && !f.esperaName.trimmed().isEmpty())
        dmDatalocal->liberar_edicion(f.idEspera);
    // The plan is stored under the document's id; an invoiced sale also passes the UUID of its
    // invoice.
    if (w.planPending)
        storeInstalmentPlan(r.id, !out.invoice.uuid.trimmed().isEmpty(), out.invoice.uuid, d.downPayment);
}

// The stamped invoice names the document it became; a failed save keeps the
// stamped files and says where they are.
void linkStampedDocument(FinishOutcome &out)
{
    if (!out.saved) {
        reportStampedNotStored(QStringLiteral("la venta"), out.invoice);
        return;
    }
    // The id_doc = 0 condition keeps a bill that already belongs to a document from being moved to
    // another. If the update fails the sale stands, and the log names the pair so that they can be
    // linked by hand.
    if (!dmData->executeScript({{QStringLiteral("update electronic_bill set id_doc = ? where id = ? and id_doc = 0"),
                                 {out.document.id, out.invoice.billId}}}))
        TdmData::Bitacora(QStringLiteral("La factura %1 no quedó ligada a la venta %2.")
                              .arg(out.invoice.uuid)
                              .arg(out.document.id));
}

// Balances in favour applied to a stamped sale, themselves not stamped, are
// given back to the invoice as a credit note.
void offerBalancesCreditNote(const FinishForm &f, const Working &w, const FinishOutcome &out)
{
    const auto &note = checkoutSeams().balancesCreditNote;
    // Stamped balances are left out here because finishDocument has already put their UUIDs in the
    // invoice request; one balance is thus not handled both ways.
    if (!note || !out.saved || !w.balancesApplied || w.balance.stamped || out.invoice.uuid.trimmed().isEmpty())
        return;
    QStringList ids;
    for (const AppliedBalance &b : w.balance.rows)
        ids << QString::number(b.idDoc);
    note(f.client, w.balance.applied, ids.join(QLatin1Char(',')), out.invoice.uuid.trimmed());
}

// The mail flag is set if either the shop setting or the invoice form asks for it.
void invoiceAfterSave(const InvoiceRequest &request, const FinishOutcome &out, const FinishForm &form)
{
    if (const auto &after = invoiceSeams().afterSave)
        after(request, out.invoice, dmData->FBSendEmailAuto || form.invoice.sendMail);
}

} // namespace

bool validarExistenciasDocumento(int kind, bool mesas)
{
    // Only notes are checked, and not even those when FBDescCNEG is set.
    if (dmData->FBDescCNEG || kind != 0)
        return true;
    QSqlQuery q = run(dmData->dbLocal(), QStringLiteral("select seq, id_prod, is_kit from parts where id_type_inv < 1 "
                                                        "order by seq"));
    while (q.next()) {
        const int seq = q.value(0).toInt();
        // A plain line is checked by its own product. A line with components, or one marked as a
        // kit, is checked by its components instead, so a kit with no component rows passes.
        if (dmDatalocal->contar_partes_regSeq(seq) <= 0 && !q.value(2).toBool()) {
            if (!productHasStock(q.value(1).toInt(), mesas))
                return false;
            continue;
        }
        QSqlQuery parts = run(dmData->dbLocal(),
                              QStringLiteral("select id_producto from parts_parts where id_producto > 0 and seq = ?"),
                              {seq});
        while (parts.next())
            if (!productHasStock(parts.value(0).toInt(), mesas))
                return false;
    }
    return true;
}

QString creditLimitMessage(Currency limit, Currency debt, Currency total)
{
    // Reaching the limit exactly is allowed. With a limit of 1000 and a debt of 800, a total of
    // 200 fits, while 300 makes 1100 and gives the message with 200 still permitted. If the debt
    // is already above the limit, the permitted figure is negative.
    if (limit <= Currency() || !(limit < debt + total))
        return {};
    return QStringLiteral("El cliente ha superado su límte de crédito :") + Break + QStringLiteral("Límite de crédito : ") +
           formatMoney(limit) + Break + QStringLiteral("Deuda actual : ") + formatMoney(debt) + Break +
           QStringLiteral("Crédito permitido : ") + formatMoney(limit - debt);
}

std::pair<QString, QString> savedAuditReason(int kind, const QString &client)
{
    // Starts with a space because the folio goes right before it, as in "con folio 15 Cliente :
    // ...".
    const QString tail = QStringLiteral(" Cliente : ") + client;
    switch (kind) {
    case 0:
        return {QStringLiteral("Se guardo la nota de venta con folio "), tail};
    case 2:
        return {QStringLiteral("Se guardo el pedido con folio "), tail};
    case 3:
        return {QStringLiteral("Se guardo la cotización con folio "), tail};
    default:
        return {};
    }
}

bool otrasImpresoras()
{
    try {
        return !selection::activeOtherPrinters(dmData->dbLocal()).isEmpty();
    } catch (const DbError &e) {
        // A failed read counts as no extra printer, so the ticket of a stored sale is still
        // printed.
        TdmData::Bitacora(QStringLiteral("otras_impresoras: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

CheckoutSeams &checkoutSeams()
{
    // One object for the whole program, created on the first call. Installers assign to its
    // members through the reference, and the functions here look them up at each use.
    static CheckoutSeams seams;
    return seams;
}

namespace {

// What stands between a converted note (or notes to invoice) and its invoice.
QString invoiceMissing()
{
    // An empty answer means that nothing blocks invoicing, so the only thing left to ask for is
    // the tick itself.
    const QString missing = qv::session::invoicingMissing(*dmData);
    return missing.isEmpty() ? QStringLiteral("Marque \"Uso de factura\" para finalizar la factura.") : missing;
}

} // namespace

FinishOutcome finishDocument(const FinishForm &form, const FinishDialogs &dialogs)
{
    FinishOutcome out;
    out.notes = form.notes;
    Working w;
    // Declared outside the try because the step after the save still needs it, even when an error
    // was caught.
    InvoiceRequest request;
    // Only an invoice finishes these: without one nothing would be written, so say why.
    if ((form.kind == 4 || form.stampOnly) && !(form.billVisible && form.billChecked)) {
        error(invoiceMissing());
        return out;
    }
    try {
        if (!prepare(form, dialogs, w, out))
            return out;
        out.printTicket = w.printTicket;
        // The invoice and the document must carry the same notes, including those changed in the
        // pick-up dialog, so both are built from this copy.
        FinishForm f = form;
        f.notes = out.notes;
        const bool bill = form.billVisible && form.billChecked;
        if (bill) {
            request = invoiceRequest(f, w.relatedUuid,
                                     w.balancesApplied && w.balance.stamped ? stampedBalanceUuids(w.balance.rows)
                                                                            : QStringList());
            // Stamping comes before the document is written. If no invoice was stored, the run
            // ends here with no document.
            out.invoice = invoiceSeams().stamp(request);
            if (!out.invoice.stored())
                return out;
        }
        // These runs end here, without writeDocument or afterSave: no new document exists to
        // print, clean up after or link.
        if (form.kind == 4 || form.stampOnly) {
            // Nothing more is written: the notes or the document were marked with the bill.
            out.saved = bill;
            if (bill)
                invoiceAfterSave(request, out, form);
            return out;
        }
        DocumentInput in = documentInput(f, w);
        if (bill) {
            in.stamped = true;
            in.billId = out.invoice.billId;
            in.uuid = out.invoice.uuid;
            in.taxTotals = out.invoice.taxTotals;
        } else {
            // Without an invoice the tax totals are worked out from the lines; with one, those of
            // the stamp are used so that both agree.
            in.taxTotals = lineTaxTotals(in.lines);
        }
        // The folio is known only inside the transaction: the audit reason names it there.
        std::tie(in.auditBeforeFolio, in.auditAfterFolio) = savedAuditReason(f.kind, f.clientLabel);
        // The record's lines and its account ticket are taken while it still exists.
        QString accountPdf;
        if (in.parkedId > 0) {
            in.parkedAuditReason = QStringLiteral("Se cobro la cuenta : ") + f.esperaName;
            in.parkedAuditDetail = parking::recordLinesText(dmData->dbQXV2(), in.parkedId);
            if (dmData->bvalidate_generatepdftmp())
                accountPdf = dmDatalocal->printDocument_espera(in.parkedId, false, false, true);
        }
        // Set before the call, so that an exception inside writeDocument still counts as an
        // attempt and the user gets the message below.
        out.wrote = true;
        out.document = writeDocument(*dmData, in);
        out.saved = out.document.ok();
        // The PDF was made before the write, while the record existed, but can only be filed now
        // that the document has an id.
        if (out.saved && !accountPdf.isEmpty())
            dmDatalocal->savePdfBlob(in.parkedId, out.document.id, accountPdf, QStringLiteral("0"));
        if (bill)
            linkStampedDocument(out);
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("finish: ") + QString::fromUtf8(e.what()));
        // An error raised after a successful write leaves saved true, so the invoice is not
        // reported as lacking its sale.
        if (out.invoice.stored() && !out.saved)
            reportStampedNotStored(QStringLiteral("la venta"), out.invoice);
    }
    // Also reached after a caught error; out.saved then decides which steps run.
    afterSave(form, dialogs, w, out);
    if (out.wrote && !out.saved)
        info(out.document.changedMeanwhile ? ChangedMeanwhileMessage : QString::fromLatin1(NotProcessed));
    // Runs even if the document failed, since the stamped invoice exists all the same.
    if (out.invoice.stored())
        invoiceAfterSave(request, out, form);
    offerBalancesCreditNote(form, w, out);
    return out;
}

} // namespace qv::checkout
