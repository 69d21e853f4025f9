/*
 * Turns the terminal's cart tables into in-memory document lines and works out the cart's
 * comparative total and exchange rate. Each cart row becomes one line, and its kit and tax rows
 * are then fetched with statements reused from line to line. The main cart query is read by column
 * position, so the select list and the assignments below it form one contract. The totals are
 * computed separately, with the sums taken from the local database and the rate from the main one.
 */
#include "sales/checkout/WorkingCopyDocument.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::checkout {

// Returns an empty vector for an empty cart. With multiTax off the tax table is not read and each
// line's taxes stay empty.
std::vector<DocumentLine> readWorkingCopy(const QSqlDatabase &local, bool multiTax)
{
    std::vector<DocumentLine> lines;
    // The columns a document line takes, read below one after the other in this order: the record's
    // look-up by name walks every column for every value, and the driver converts every column it fetches.
    QSqlQuery q = run(local,
                      QStringLiteral("select seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, "
                                     "qty, price, total, tax, desc_short, desc_long, com_perc, marca, unitario_neto, "
                                     "importe_neto, precio_real, precio_comparativo, monto_desc, cDescIndividual, "
                                     "perc_desc, price_ex, id_moneda, cambio, clv_iva, tasa_cuota_iva, factor_iva, "
                                     "b_talla, id_talla, obs_, id_type_inv, is_serial, no_serial, impuestos, "
                                     "B_PRESTAMO_P, id_tax, NO_LOTE, b_caducidad, strdt_caducidad, dt_caducidad, "
                                     "id_lote, id_proveedor, id_precio, str_precio, AREA_ENTREGA, B_TARIFARENTA, "
                                     "B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, f_virtual, id from parts order by seq"));
    // The kit and tax reads are prepared once for the whole cart.
    PreparedStatements parts(local);
    while (q.next()) {
        int at = 0;
        // Each call takes the next column, so a column added to or removed from the select needs
        // the same change at the same place below; one missed read shifts every later field.
        const auto next = [&q, &at] { return q.value(at++); };
        const auto text = [&next] { return dbText(next()); };
        const auto integer = [&next] { return next().toInt(); };
        const auto number = [&next] { return next().toDouble(); };
        const auto money = [&next] { return Currency::fromVariant(next()); };
        // A fresh line on each pass, so kit, taxes and expiry date never carry over from the row
        // before.
        DocumentLine l;
        l.seq = integer();
        l.idProd = integer();
        l.code = text();
        l.codeEx = text();
        l.barcode = text();
        l.claveUnidad = text();
        l.claveProducto = text();
        l.unid = text();
        l.qty = number();
        l.price = money();
        l.total = money();
        l.tax = money();
        l.descShort = text();
        l.descLong = text();
        l.comPerc = number();
        l.marca = text();
        l.unitarioNeto = money();
        l.importeNeto = money();
        l.precioReal = money();
        l.precioComparativo = money();
        l.montoDesc = money();
        l.descIndividual = money();
        l.percDesc = number();
        l.priceEx = money();
        l.idMoneda = integer();
        l.cambio = money();
        l.claveIva = text();
        l.tasaCuotaIva = text();
        l.factorIva = text();
        // Flags are true only for exactly 1; a null column converts to 0 and reads as false.
        l.talla = integer() == 1;
        l.idTalla = integer();
        l.obs = text();
        l.idTypeInv = integer();
        l.serial = integer() == 1;
        l.serials = text();
        l.impuestos = text();
        l.prestamo = integer() == 1;
        l.idTax = integer();
        l.noLote = text();
        l.lote = integer() == 1;
        // The text column strdt_caducidad decides whether the line has an expiry date; its own
        // text is not kept.
        const bool withExpiry = !text().trimmed().isEmpty();
        // Taken even when the date is not wanted: skipping it would put dt_caducidad into idLote
        // and shift the fields after it.
        const QVariant expiry = next();
        if (withExpiry)
            l.caducidad = expiry.toDate();
        l.idLote = integer();
        l.idProveedor = integer();
        l.idPrecio = integer();
        l.strPrecio = text();
        l.areaEntrega = text();
        l.rentaActiva = integer() == 1;
        l.cuentaPredial = integer() == 1;
        l.noCuentaPredial = text();
        l.isVirtual = integer() == 1;
        // The row id is selected last and kept out of the line; it is only the key to the tax
        // rows. Kit rows are keyed by seq instead, so the two lookups must not swap keys.
        const int lineId = integer();
        QSqlQuery &k = parts.run(QStringLiteral("select id_producto, qty, desc_, tipo from parts_parts where seq = ? "
                                                "order by tipo, id"),
                                 {l.seq});
        // The statement is run again for the next cart line, so its rows are copied out here,
        // ordered by tipo and then by id.
        while (k.next())
            l.kit.push_back({k.value(0).toInt(), k.value(1).toDouble(), dbText(k.value(2)), k.value(3).toInt()});
        if (multiTax) {
            QSqlQuery &t = parts.run(QStringLiteral("select importe, base, tasaocuota, tipofactor, impuesto, order_ "
                                                    "from parts_impuestos where id_parts = ? order by order_ desc"),
                                     {lineId});
            // Taxes arrive with the highest order_ first, and that order is kept in the line.
            while (t.next())
                l.taxes.push_back({Currency::fromVariant(t.value(0)), Currency::fromVariant(t.value(1)),
                                   dbText(t.value(2)), dbText(t.value(3)), dbText(t.value(4)), t.value(5).toInt()});
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// The total and the currency come from one pass over the cart; the rate then depends on the
// currency found.
WorkingCopyTotals readWorkingCopyTotals(const QSqlDatabase &local, const QSqlDatabase &main)
{
    WorkingCopyTotals t;
    // An aggregate without grouping always yields one row, and coalesce turns an empty cart into
    // total 0 and currency 1. Two units at 10.00 and one at 5.50 give 25.50.
    QSqlQuery sums = run(local, QStringLiteral("select coalesce(sum(qty * precio_comparativo), 0), "
                                               "coalesce(max(id_moneda), 1) from parts"));
    sums.next();
    t.totalComparativo = Currency::fromVariant(sums.value(0));
    // The highest id stands for the whole cart: lines in currencies 1 and 2 use the rate of 2. An
    // id of 0 or less falls back to 1 in the look-up.
    const int currency = sums.value(1).toInt();
    // The rate is the catalogue's, never changed by the checkout: a read-only look-up forces no write.
    const auto rates = CommittedReads(main).rows(
        QStringLiteral("select cambio from cat_stmoneda where status = 1 and id = ?"), {currency > 0 ? currency : 1});
    // No row means the currency is inactive or unknown; the zero used then fails the test below.
    const Currency rate = rates.empty() ? Currency() : Currency::fromVariant(rates.front().value(0));
    // A zero or negative rate is dropped and the default of 1 stays, so the rate returned is
    // always above zero.
    if (rate > Currency())
        t.cambio = rate;
    return t;
}

} // namespace qv::checkout
