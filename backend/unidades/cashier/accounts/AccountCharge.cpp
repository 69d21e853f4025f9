/*
 * Carries an open account through an edit session: its stored lines are copied into the terminal's
 * local tables, changed there and written back as a whole. openAccountCopy has to win the edit
 * lock first; removeWorkingLine and applyLinePrice then change only the local copy, addressing
 * lines by seq. saveAccountChanges reads that copy and hands it to writeBackAccount, which claims
 * the lock again and replaces the stored lines in one transaction. The audit row and the kitchen
 * tickets follow only after it succeeds. closeAccountCopy ends the session by emptying the copy
 * and giving up the lock.
 */
#include "cashier/accounts/AccountCharge.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "sales/editor/DocEditor.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <cmath>

namespace pk = qv::parking;

namespace qv::accounts {

// Starts from the all-on defaults of ChargeControls and switches off what the mode forbids. Only
// the default branch, which takes Charge, DeliverOrder and unknown tags, consults mayEditPrices;
// EditPrices turns price editing on without it, and CancelProducts turns it off even for a user
// who has it.
ChargeControls chargeControls(int tag, bool mayEditPrices)
{
    ChargeControls c;
    switch (tag) {
    case ViewProducts:
        c.buttonColumn = c.clientBar = false;
        c.editPrice = c.deleteLine = c.saveChanges = c.charge = c.cancel = false;
        break;
    case CancelProducts:
        c.cancel = c.charge = c.editPrice = false;
        break;
    case EditPrices:
        c.cancel = c.charge = c.deleteLine = false;
        c.editPrice = true;
        break;
    default:
        c.editPrice = mayEditPrices;
        break;
    }
    c.stockSwitch = tag == DeliverOrder;
    return c;
}

// ---- Opening and closing ------------------------------------------------------------------

Opening openAccountCopy(int idEspera)
{
    if (!dmDatalocal->tomar_edicion(idEspera)) {
        // A taker racing this one may not have committed yet: the record's existence decides.
        const bool exists =
            scalarInt(dmData->dbQXV2(), QStringLiteral("select count(*) from tbl_espera where id = ?"), {idEspera}) > 0;
        return exists ? Opening::Busy : Opening::Missing;
    }
    dmData->ClearTempParts();
    dmdataPermisos->load_partes_kit_local(idEspera);
    qv::editor::cargarDataespera(idEspera);
    return Opening::Opened;
}

void closeAccountCopy(int idEspera)
{
    dmData->ClearTempParts();
    if (!dmDatalocal->liberar_edicion(idEspera))
        TdmData::Bitacora(QStringLiteral("La cuenta %1 quedó marcada en edición.").arg(idEspera));
}

std::optional<ChargeClient> chargeClient(const QSqlDatabase &main, int id)
{
    // An id that is not found gives nothing; it does not fall back to the main client. Should
    // several clients carry b_main, the lowest id wins.
    QSqlQuery q = id != 0 ? run(main, QStringLiteral("select id, name from cat_clients where id = ?"), {id})
                          : run(main, QStringLiteral("select first 1 id, name from cat_clients where b_main = 1 "
                                                     "order by id"));
    if (!q.next())
        return std::nullopt;
    return ChargeClient{q.value(0).toInt(), dbText(q.value(1))};
}

// ---- Working-copy edits -------------------------------------------------------------------

RemovedLine removeWorkingLine(int seq)
{
    RemovedLine r;
    const QSqlDatabase local = dmData->dbLocal();
    // Read before deleting: the audit text needs the quantity and name, and the tax rows hang on
    // parts.id instead of seq. An unknown seq returns removed = false with an empty detail.
    QSqlQuery q = run(local, QStringLiteral("select id, qty, desc_short from parts where seq = ?"), {seq});
    if (!q.next())
        return r;
    const int id = q.value(0).toInt();
    r.detail = QStringLiteral("Cantidad : ") + QString::number(qv::RoundTo(q.value(1).toDouble(), -2), 'g', 15)
        + QStringLiteral("  Producto : ") + dbText(q.value(2));
    r.removed = dmData->executeScriptLocal({{QStringLiteral("delete from parts where seq = ?"), {seq}},
                                            {QStringLiteral("delete from parts_parts where seq = ?"), {seq}},
                                            {QStringLiteral("delete from parts_impuestos where id_parts = ?"), {id}}});
    return r;
}

QString removalReason(const QString &detail, const QString &cuenta, const QString &motivo)
{
    QString reason = QStringLiteral("Se eliminó ") + detail + QStringLiteral(" de la cuenta ") + cuenta;
    if (!motivo.trimmed().isEmpty())
        reason += QStringLiteral("\n\r") + motivo;
    return reason;
}

PriceEditInput linePricing(int product, int lineTax, bool multiTax, double qty, double percDesc)
{
    PriceEditInput in;
    in.qty = qty;
    // Brings the discount to a whole percent; in the default rounding mode a half goes to the even
    // number, so 12.5 becomes 12.
    in.percDesc = std::nearbyint(percDesc);
    in.roundDigit = dmData->FNO_DIGITS;
    if (multiTax) {
        // The lambdas hold the product by value and look amounts up only when called, so they may
        // outlive this function but need dmDatalocal alive.
        in.baseOf = [product](Currency g) { return Currency::fromDouble(dmDatalocal->price_notimpuestos(product, g)); };
        in.taxOf = [product](Currency b) { return Currency::fromDouble(dmDatalocal->sum_impuestos(product, b)); };
    } else {
        const int tax = product > 0 ? dmData->getIdTax(product) : lineTax;
        in.rate = dmData->GetTaxPerc(tax) / 100.0;
    }
    return in;
}

bool applyLinePrice(int seq, const LinePriceEdit &e, bool multiTax)
{
    const QSqlDatabase local = dmData->dbLocal();
    QSqlQuery q = run(local, QStringLiteral("select id, id_prod, id_tax, qty, perc_desc, peso_individual, clv_producto, "
                                            "AREA_ENTREGA, B_OBJIMP_ from parts where seq = ?"),
                      {seq});
    if (!q.next())
        return false;
    const int id = q.value(0).toInt(), product = q.value(1).toInt();
    const double qty = q.value(3).toDouble();
    PriceEditInput in = linePricing(product, q.value(2).toInt(), multiTax, qty, q.value(4).toDouble());
    in.entered = e.entered;
    in.taxIncluded = e.taxIncluded;
    const PricedLine p = editLinePrice(in);
    // With satAndArea off, the values read above are written back unchanged, which lets one update
    // statement serve both cases.
    const QString objImp = e.satAndArea ? QStringLiteral("0%1").arg(e.objImpIndex + 1) : dbText(q.value(8));
    const QString clave = e.satAndArea && e.changeClaveSat ? e.claveSat : dbText(q.value(6));
    const QString area = e.satAndArea && e.areaShown ? e.area : dbText(q.value(7));
    const bool ok = dmData->executeScriptLocal(
        {{QStringLiteral("update parts set clv_producto = ?, precio_real = ?, unitario_neto = ?, importe_neto = ?, "
                         "price = ?, tax = ?, total = ?, cDescIndividual = ?, monto_desc = ?, desc_short = ?, obs_ = ?, "
                         "peso_total = ?, B_OBJIMP_ = ?, AREA_ENTREGA = ? where seq = ?"),
          {clave, p.precioReal.toSql(), p.unitarioNeto.toSql(), p.importeNeto.toSql(), p.price.toSql(), p.tax.toSql(),
           p.total.toSql(), p.descIndividual.toSql(), p.montoDesc.toSql(), e.desc, e.notes,
           qv::RoundTo(qty * q.value(5).toDouble(), dmData->FNO_DIGITS), objImp, area, seq}}});
    // The tax rows are rebuilt only after the line was written, from the net amount less its
    // discount: 100 with 10 off passes 90.
    if (ok && multiTax)
        dmDatalocal->save_localimpuestos(id, product, qty, (p.importeNeto - p.montoDesc).toDouble());
    return ok;
}

// ---- Writing back ---------------------------------------------------------------------------

WriteBack writeBackAccount(QSqlDatabase db, int idEspera, const QList<int> &cancelled, const pk::WorkingCopy &wc,
                           bool ticketsOfCancelled, bool kitParts)
{
    WriteBack w;
    w.ok = pk::inTransaction(db, &w.error, [&] {
        // Written back only while the account is there and still this terminal's.
        switch (pk::claimEditLock(db, idEspera)) {
        case pk::Lock::Won: break;
        case pk::Lock::Busy: throw DbError(EnEdicion);
        case pk::Lock::Missing: throw DbError(NoExisteCuenta);
        }
        if (!cancelled.isEmpty()) {
            QStringList marks;
            QVariantList values{QString::fromUtf8(PrefijoCancelado), idEspera};
            for (int seq : cancelled) {
                marks << QStringLiteral("?");
                values << seq;
            }
            run(db,
                QStringLiteral("update tbl_espera_items set desc_short = cast(? as varchar(20)) || desc_short "
                               "where id_espera = ? and seq in (")
                    + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
            // Has to run between the marking and the deletes: earlier the lines lack their prefix,
            // later they are gone.
            if (ticketsOfCancelled)
                w.cancelledTickets = pk::roundTickets(db, idEspera, -100, cancelled, kitParts);
        }
        run(db, QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {idEspera});
        run(db, QStringLiteral("delete from tbl_espera_items_kit where id_espera = ?"), {idEspera});
        // In this table id_parts holds the account and id_master the line's seq, so this clears
        // the tax rows of the whole account.
        run(db, QStringLiteral("delete from tbl_espera_items_imp where id_parts = ?"), {idEspera});
        pk::insertWorkingLines(db, idEspera, wc, 1, 0, {});
    });
    // The tickets may have been read before a later statement failed; without this a rolled-back
    // cancellation would still hand tickets to the caller.
    if (!w.ok)
        w.cancelledTickets.clear();
    return w;
}

SaveChanges saveAccountChanges(int idEspera, const QString &cuenta, const QList<int> &cancelled, int tag)
{
    SaveChanges s;
    QString changes;
    const pk::WorkingCopy wc = pk::readWorkingCopy(dmData->dbLocal());
    // Compared before the write-back, while the stored lines still show the old state; afterwards
    // there would be no difference to record.
    dmDatalocal->compare_localyservertmp(idEspera, changes);
    const bool print = !cancelled.isEmpty() && tag != DeliverOrder && dmDatalocal->print_cancelaciones_res();
    const bool kitParts = dmDatalocal->print_partskitsnote();
    WriteBack w;
    {
        // The block limits the lock to the transaction; the audit row and the printing come after
        // its release.
        QMutexLocker lock(&dmData->scriptLock());
        w = writeBackAccount(dmData->dbQXV2(), idEspera, cancelled, wc, print, kitParts);
    }
    if (!w.ok) {
        TdmData::Bitacora(QStringLiteral("Cuenta %1 no guardada: %2").arg(idEspera).arg(w.error));
        s.error = w.error;
        return s;
    }
    s.ok = true;
    dmDatalocal->insert_historial(QStringLiteral("SE EDITÓ CUENTA : ") + cuenta, 5, changes, idEspera);
    // The batch is assembled by hand with Lock::Won, because writeBackAccount already claimed the
    // lock.
    if (print)
        pk::printKitchenBatch(idEspera, {pk::Lock::Won, w.cancelledTickets}, kitParts, true);
    dmData->ClearTempParts();
    return s;
}

} // namespace qv::accounts
