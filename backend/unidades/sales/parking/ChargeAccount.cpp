/*
 * Turns an open account or a parked record into a sale note by filling a checkout::DocumentInput
 * and handing it to writeDocument. Two paths lead there. chargeAccount checks stock, collects
 * seller and payment through the dialogs, has writeAccountNote build the note from the working
 * copy in the local database, then prints, opens the drawer and clears the working copy.
 * convertParkedToNote asks nothing: it reads the parked rows of the main database through
 * recordLines, computes the totals itself and requests no stock movement. Both note builders
 * report failures as an error text in NoteResult, which chargeAccount logs and turns into false.
 */
#include "sales/parking/ChargeAccount.h"

#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "sales/checkout/WorkingCopyDocument.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QSqlQuery>

namespace qv::parking {

namespace {

Currency money(const QVariant &v) { return Currency::fromVariant(v); }

// The lines of a parked record as document lines, with their kit rows and,
// with several taxes, their tax rows.
std::vector<checkout::DocumentLine> recordLines(const QSqlDatabase &main, int idEspera, bool multiTax)
{
    std::vector<checkout::DocumentLine> out;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, qty, "
                                         "price, total, tax, desc_short, com_perc, marca, unitario_neto, importe_neto, "
                                         "precio_real, monto_desc, cdescindividual, perc_desc, price_ex, id_moneda, cambio, "
                                         "clv_iva, tasa_cuota_iva, factor_iva, b_talla, id_talla, obs_, id_type_inv, "
                                         "is_serial, id_tax, no_lote, id_lote, id_proveedor, id_precio, str_precio, "
                                         "b_cuenta_predial, no_cuenta_predial, b_caducidad, dt_caducidad "
                                         "from tbl_espera_items where id_espera = ? order by seq"),
                          {idEspera});
    while (q.next()) {
        checkout::DocumentLine l;
        // next() reads the columns strictly by position, so these assignments must keep the order
        // of the select list. A column added in the middle of one must be added at the same place
        // in the other, or each later field takes its neighbour's value.
        int i = 0;
        const auto next = [&] { return q.value(i++); };
        l.seq = next().toInt();
        l.idProd = next().toInt();
        l.code = dbText(next());
        l.codeEx = dbText(next());
        l.barcode = dbText(next());
        l.claveUnidad = dbText(next());
        l.claveProducto = dbText(next());
        l.unid = dbText(next());
        l.qty = next().toDouble();
        l.price = money(next());
        l.total = money(next());
        l.tax = money(next());
        l.descShort = dbText(next());
        l.comPerc = next().toDouble();
        l.marca = dbText(next());
        l.unitarioNeto = money(next());
        l.importeNeto = money(next());
        l.precioReal = money(next());
        l.montoDesc = money(next());
        l.descIndividual = money(next());
        l.percDesc = next().toDouble();
        l.priceEx = money(next());
        l.idMoneda = next().toInt();
        l.cambio = money(next());
        l.claveIva = dbText(next());
        l.tasaCuotaIva = dbText(next());
        l.factorIva = dbText(next());
        l.talla = next().toInt() == 1;
        l.idTalla = next().toInt();
        l.obs = dbText(next());
        l.idTypeInv = next().toInt();
        l.serial = next().toInt() == 1;
        l.idTax = next().toInt();
        l.noLote = dbText(next());
        l.idLote = next().toInt();
        l.idProveedor = next().toInt();
        l.idPrecio = next().toInt();
        l.strPrecio = dbText(next());
        l.cuentaPredial = next().toInt() == 1;
        l.noCuentaPredial = dbText(next());
        l.lote = next().toInt() == 1;
        const QVariant caducidad = next();
        if (!caducidad.isNull() && caducidad.toDate().isValid())
            l.caducidad = caducidad.toDate();
        QSqlQuery k = qv::run(main, QStringLiteral("select id_producto, qty, desc_, ntipo from tbl_espera_items_kit "
                                                   "where id_espera = ? and seq = ? order by ntipo"),
                              {idEspera, l.seq});
        while (k.next())
            l.kit.push_back({k.value(0).toInt(), k.value(1).toDouble(), dbText(k.value(2)), k.value(3).toInt()});
        if (multiTax) {
            QSqlQuery t = qv::run(main, QStringLiteral("select importe, base, tasaocuota, tipofactor, impuesto, order_ "
                                                       "from tbl_espera_items_imp where id_master = ? and id_parts = ? "
                                                       "order by order_ desc"),
                                  {l.seq, idEspera});
            while (t.next())
                l.taxes.push_back({money(t.value(0)), money(t.value(1)), dbText(t.value(2)), dbText(t.value(3)),
                                   dbText(t.value(4)), t.value(5).toInt()});
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace

// Checks the working copy against stock and stops at the first group that fails. Lines that match
// in all the grouped columns are summed: 3 and 4 pieces are tested as 7 and fail against a stock
// of 5, although each would pass alone. Lines with f_virtual other than 0 are left out.
StockCheck checkAccountStock(const QSqlDatabase &main, const QSqlDatabase &local,
                             const std::function<bool(int sizeRow, double qty)> &sizesChecked)
{
    QSqlQuery g = qv::run(local, QStringLiteral("select id_prod, desc_short, b_caducidad, id_lote, b_talla, id_talla, "
                                                "sum(qty) from parts where f_virtual = 0 group by id_prod, desc_short, "
                                                "b_caducidad, id_lote, b_talla, id_talla"));
    while (g.next()) {
        const QString desc = dbText(g.value(1));
        const bool lot = g.value(2).toInt() == 1;
        const int idLote = g.value(3).toInt();
        const double qty = g.value(6).toDouble();
        if (lot && idLote <= 0)
            return {false, QStringLiteral("El producto ") + desc + QStringLiteral(" no tiene lote asignado."),
                    StockCheck::NoLot, desc};
        // Lines with sizes are decided by the callback alone, so the product's own quantity is not
        // looked up. Their failure carries no message; chargeAccount then returns false without
        // showing one.
        if (g.value(4).toInt() == 1) {
            if (!sizesChecked(g.value(5).toInt(), qty))
                return {false, {}, StockCheck::Size, desc};
            continue;
        }
        const double available =
            lot ? qv::scalar(main, QStringLiteral("select qty from products_lote where id = ?"), {idLote}).toDouble()
                : qv::scalar(main, QStringLiteral("select inv_qty from products where id = ?"), {g.value(0).toInt()}).toDouble();
        if (qty > available)
            return {false, QStringLiteral("El producto ") + desc + QStringLiteral(" no cuenta con existencias suficientes."),
                    StockCheck::Short, desc};
    }
    return {};
}

// Everything read from the databases is gathered inside the try, so a DbError ends the call before
// writeDocument is reached. A credit note differs from a paid one in status and payment method,
// and leaves seller, tenders, received, change and tip at zero or at their defaults.
NoteResult writeAccountNote(TdmData &dm, const AccountCharge &c)
{
    NoteResult result;
    checkout::DocumentInput in;
    in.terminal = 0;
    try {
        in.lines = checkout::readWorkingCopy(dm.dbLocal(), c.multiTax);
        const checkout::WorkingCopyTotals totals = checkout::readWorkingCopyTotals(dm.dbLocal(), dm.dbQXV2());
        in.totalComparativo = totals.totalComparativo;
        in.cambioG = totals.cambio;
        in.parkedAuditDetail = recordLinesText(dm.dbQXV2(), c.idEspera);
    } catch (const qv::DbError &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    in.kind = 0;
    in.client = c.client;
    in.status = c.credit ? 0 : 1;
    in.pmtForm = 0;
    in.paymentMethod = c.credit ? 2 : 1;
    in.user = dm.FIdUser;
    in.seller = c.credit ? 0 : c.seller;
    in.sellerPercent = c.credit ? 0 : c.sellerPercent;
    in.turno = dm.FIDTurno;
    in.total = c.total;
    in.sub = c.sub;
    in.tax = c.tax;
    in.paymentDate = in.expires = in.delivery = QDate::currentDate();
    in.time = QTime::currentTime();
    in.mesa = c.mesa;
    in.userComanda = c.waiter;
    in.chofer = c.chofer;
    in.ordenEntrega = c.send;
    in.stockByOrder = true;
    // The sense is reversed: decrement asks for stock to be taken, noStock for it to be left
    // alone.
    in.noStock = !c.decrement;
    in.kitRowsWithoutStock = true;
    in.descontadoFollowsStock = true;
    if (!c.credit) {
        in.tenders = c.tenders;
        in.received = c.received;
        in.change = c.change;
        in.tipTender = c.tipTender;
        in.tipAmount = c.tipAmount;
    }
    in.parkedId = c.idEspera;
    in.parkedAuditReason = QString::fromUtf8(audit::text::CuentaCobrada) + c.cuenta;
    const checkout::DocumentResult r = checkout::writeDocument(dm, in);
    result.idDoc = r.id;
    result.folio = r.folio;
    result.error = r.error;
    return result;
}

// Charges one account from start to end; true means the note was written. The stock check and the
// dialogs come first, so a shortage or a cancelled payment returns false before this function has
// created a record.
bool chargeAccount(const ChargeRequest &req, const ChargeDialogs &dialogs)
{
    // With FBDescCNEG set the stock check is skipped altogether.
    if (!dmData->FBDescCNEG) {
        const StockCheck stock = checkAccountStock(dmData->dbQXV2(), dmData->dbLocal(), [](int row, double qty) {
            return dmData->validateExistenciaTallas(row, qty, 0);
        });
        if (!stock.ok) {
            if (!stock.message.isEmpty())
                TSpanishDialog::MessageDlg(stock.message, mtInformation, mbOK);
            return false;
        }
    }
    AccountCharge c;
    c.idEspera = req.idEspera;
    c.client = req.client;
    c.total = req.total;
    c.sub = req.sub;
    c.tax = req.tax;
    c.mesa = req.mesa;
    c.waiter = req.waiter;
    c.cuenta = req.cuenta;
    c.multiTax = req.multiTax;
    c.credit = req.credit;
    c.decrement = req.decrement;
    c.chofer = req.chofer;
    c.send = req.send;
    bool print = true;
    if (!req.credit) {
        if (dmData->activate_vendedor()) {
            int seller = 0;
            Currency percent;
            // Naming a seller is optional: an unset dialog, a cancel or an id of 0 leaves the
            // seller at its default and the charge goes on. The payment dialog below is not
            // optional, and an unset or cancelled one ends the call.
            if (dialogs.seller && dialogs.seller(seller, percent) && seller > 0) {
                c.seller = seller;
                c.sellerPercent = percent.toDouble();
            }
        }
        checkout::ChargeResult paid;
        if (!(dialogs.charge && dialogs.charge({checkout::Efectivo, req.total, false}, paid)))
            return false;
        print = paid.print;
        c.tenders = paid.tenders;
        c.received = paid.received;
        c.change = paid.change;
        c.tipTender = paid.tipTender;
        c.tipAmount = paid.tipAmount;
    }
    // A quick sale has no parked record yet, so one is made now, after the payment was accepted.
    // Its id replaces the requested one because the PDF, the note and the audit detail all go by
    // c.idEspera; 0 means it could not be made.
    if (req.quickSale) {
        c.idEspera = dmDatalocal->insert_tbl_espera_ventaR(req.client);
        if (c.idEspera == 0)
            return false;
        dmDatalocal->save_dataespera(c.idEspera);
    }
    // Made while the record still exists; a PDF that failed is simply not kept.
    const bool keepPdf =
        qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(b_savepdftemp, 0) from config where id = 1")) == 1;
    const QString pdf = keepPdf ? dmDatalocal->printDocument_espera(c.idEspera, false, false, true) : QString();
    const NoteResult r = writeAccountNote(*dmData, c);
    if (!r.ok()) {
        TdmData::Bitacora(QStringLiteral("Cuenta %1 no cobrada: %2").arg(c.idEspera).arg(r.error));
        return false;
    }
    checkout::cleanUpAfterSale(*dmData, req.client);
    if (print)
        dmData->printDocument(r.idDoc, 1002);
    if (!pdf.isEmpty())
        dmDatalocal->savePdfBlob(c.idEspera, r.idDoc, pdf, req.cuenta);
    // The drawer opens only when cash is part of the payment, so a sale paid wholly by other means
    // leaves it shut. The note already exists by now, so an exception from the drawer is logged
    // and does not turn the result into false.
    if (!req.credit && c.tenders[checkout::Efectivo] > Currency()) {
        try {
            dmData->AbrirCajon(AppConfig.FPrnTickets);
        } catch (const std::exception &e) {
            TdmData::Bitacora(QStringLiteral("cajón: ") + QString::fromUtf8(e.what()));
        }
    }
    dmData->ClearTempParts();
    return true;
}

// Builds a note straight from a parked record without reading the working copy. The record's
// header supplies client, payment form, notes and online data; a missing record gives an error
// text and no document.
NoteResult convertParkedToNote(TdmData &dm, int idEspera, bool multiTax)
{
    NoteResult result;
    checkout::DocumentInput in;
    in.terminal = 0;
    try {
        const QSqlDatabase main = dm.dbQXV2();
        QSqlQuery h = qv::run(main, QStringLiteral("select id_online, date_, notas_, id_formapago, id_cliente, id_user "
                                                   "from tbl_espera where id = ?"),
                              {idEspera});
        if (!h.next()) {
            result.error = QStringLiteral("No existe el registro en espera.");
            return result;
        }
        in.idOnline = h.value(0).toInt();
        in.dateOnline = h.value(1).toDate();
        in.notes = dbText(h.value(2));
        in.pmtForm = h.value(3).toInt();
        in.client = h.value(4).toInt();
        in.userOnline = h.value(5).toInt();
        in.lines = recordLines(main, idEspera, multiTax);
    } catch (const qv::DbError &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    const int digit = dm.FNO_DIGITS;
    Currency sub, tax;
    // The two modes round at different points. With multiTax the net amounts and tax rows are
    // added as they stand and rounded once at the end. Otherwise each line is rounded first: with
    // two decimals, two lines of 10.004 give 10.00 + 10.00 = 20.00, not the 20.01 of a rounded
    // sum.
    for (const checkout::DocumentLine &l : in.lines) {
        if (multiTax) {
            sub += l.importeNeto;
            for (const checkout::LineTax &t : l.taxes)
                tax += t.importe;
        } else {
            // "Exento" in any letter case means no tax; other text is parsed as a factor, not a
            // percentage. A net amount of 100.00 with no discount and "0.16" gives 16.00 of tax.
            const bool exento = l.tasaCuotaIva.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0;
            const Currency rate = exento ? Currency() : Currency::fromDouble(l.tasaCuotaIva.toDouble());
            sub += l.importeNeto.roundTo(digit);
            tax += ((l.importeNeto - l.montoDesc) * rate).roundTo(digit);
        }
    }
    in.sub = sub.roundTo(digit);
    in.tax = tax.roundTo(digit);
    // Added from the rounded parts, so subtotal plus tax always equals the total.
    in.total = in.sub + in.tax;
    in.kind = 0;
    in.status = 1;
    in.paymentMethod = 1;
    in.user = dm.FIdUser;
    in.turno = dm.FIDTurno;
    in.wordsCurrency = 1;
    in.paymentDate = in.expires = in.delivery = QDate::currentDate();
    in.time = QTime::currentTime();
    in.noStock = true;
    in.kitRowsWithoutStock = true;
    // pmtForm indexes the tenders array, so a stored value outside it, such as -1, falls back to
    // Efectivo. The whole total goes to that one tender and received equals it, which leaves no
    // change to give.
    const int tender = in.pmtForm >= 0 && in.pmtForm < checkout::TenderCount ? in.pmtForm : checkout::Efectivo;
    in.tenders[size_t(tender)] = in.total;
    in.received = in.total;
    in.parkedId = idEspera;
    const checkout::DocumentResult r = checkout::writeDocument(dm, in);
    result.idDoc = r.id;
    result.folio = r.folio;
    result.error = r.error;
    return result;
}

} // namespace qv::parking
