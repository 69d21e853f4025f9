/*
 * Prices ad-hoc and edited lines of the local working copy, and handles the dollar rate and till
 * movements on the caller's connection. speedLine is arithmetic alone, and agregarProductoRapido
 * stores its result as a new row of parts. modificarPrecio reprices an existing row through
 * sales::splitPrice. insertCashMovement runs its own transaction, while dollarRateScript only
 * builds the statement and leaves running it to the caller.
 */
#include "sales/parking/DocumentOptions.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/workingcopy/SaleLine.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::parking {

QString conversionHeading(int typeDocPrev)
{
    QString h = QStringLiteral("CONVERTIR ");
    if (typeDocPrev == 0)
        h += QStringLiteral("NOTA A FACTURA");
    else if (typeDocPrev == 3)
        h += QStringLiteral("COTIZACIÓN A NOTA");
    return h;
}

// At 16 percent, quantity 2 and two digits, a sale price of 116 with tax included gives price 100,
// tax 16 and total 232. Without tax included it gives price 116, tax 18.56 and total 269.12, and a
// cost of 50 becomes 58.
SpeedLine speedLine(const SpeedProduct &p, int roundDigit)
{
    const Currency venta = p.venta.roundTo(roundDigit);
    // The rate becomes a four-decimal amount, 0.1600 for 16 percent, whereas the division that
    // removes the tax uses the rate as a double.
    const Currency t = Currency::fromDouble(p.perc / 100.0);
    SpeedLine l;
    l.price = p.taxIncluded ? Currency::fromDouble(venta.toDouble() / (1 + p.perc / 100.0)) : venta;
    l.tax = l.price * t;
    l.cost = p.taxIncluded ? p.cost : p.cost + p.cost * t;
    // Only the total is rounded to roundDigit; price and tax keep their four decimals, so small
    // differences don't build up with the quantity.
    l.total = ((l.price + l.tax) * Currency::fromDouble(p.qty)).roundTo(roundDigit);
    return l;
}

int agregarProductoRapido(const SpeedProduct &p)
{
    const SpeedLine l = speedLine(p, dmData->FNO_DIGITS);
    const int seq = dmDatalocal->seq_partslocal();
    const Currency qty = Currency::fromDouble(p.qty);
    const Currency importe = qty * l.price;
    // The net unit price goes into both unitario_neto and price, and price_ex takes the cost.
    // tax_neto is worked out from the net amount of the whole line, not from the unit tax.
    qv::run(dmData->dbLocal(),
            QStringLiteral("insert into parts (id, seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, "
                           "qty, desc_short, desc_long, unitario_neto, importe_neto, perc_desc, cDescIndividual, monto_desc, "
                           "tax_neto, clv_iva, tasa_cuota_iva, factor_iva, price, tax, precio_real, total, is_kit, price_ex, "
                           "id_moneda, cambio, moneda, f_virtual, b_talla, id_talla, qty_inv, peso_individual, peso_total, "
                           "id_tax) values (?,?,?,'S/D','S/D','S/D',?,?,?,?,?,?,?,?,0,0,0,?,?,?,?,?,?,?,?,0,?,?,?,?,1,0,0,0,"
                           "0,0,?)"),
            {dmDatalocal->id_partslocal(), seq, dmDatalocal->minIDLocalParts(), p.clvUnidad, p.clvProducto, p.unidad,
             p.qty, p.desc, p.desc, l.price.toSql(), importe.toSql(), (importe * Currency::fromDouble(p.perc / 100.0)).toSql(),
             p.clvTax, p.tasa, p.factor, l.price.toSql(), l.tax.toSql(), (l.price + l.tax).toSql(), l.total.toSql(),
             l.cost.toSql(), p.idMoneda, p.cambio.toSql(), p.moneda, p.idTax});
    return seq;
}

bool modificarPrecio(int id, Currency unit, bool multiTax)
{
    QSqlDatabase local = dmData->dbLocal();
    QSqlQuery q = qv::run(local, QStringLiteral("select id_prod, qty, peso_individual from parts where id = ?"), {id});
    if (!q.next())
        return false;
    const int product = q.value(0).toInt();
    const double qty = q.value(1).toDouble();
    // With several taxes no single rate applies, so none is looked up and splitPrice relies on the
    // multiTax flag.
    const double rate = multiTax ? 0 : dmData->GetTaxPerc(dmData->getIdTax(product));
    const sales::UnitPrice u = sales::splitPrice(product, unit, true, multiTax, rate);
    const Currency n = Currency::fromDouble(qty);
    const Currency importe = u.price * n;
    // Clearing the three discount columns together with the price keeps an old discount from
    // remaining on the new amount. For quantity 3, a split into 100 and 16 stores importe_neto 300
    // and total 348.
    qv::run(local,
            QStringLiteral("update parts set precio_real = ?, unitario_neto = ?, importe_neto = ?, price = ?, tax = ?, "
                           "total = ?, cDescIndividual = 0, monto_desc = 0, perc_desc = 0, peso_total = ? where id = ?"),
            {(u.price + u.tax).toSql(), u.price.toSql(), importe.toSql(), u.price.toSql(), u.tax.toSql(),
             ((u.price + u.tax) * n).roundTo(dmData->FNO_DIGITS).toSql(),
             RoundTo(q.value(2).toDouble() * qty, dmData->FNO_DIGITS), id});
    // Runs after the update and passes the new net amount of the line, before tax.
    if (multiTax)
        dmDatalocal->save_localimpuestos(id, product, qty, importe.toDouble());
    return true;
}

Currency dollarRate(const QSqlDatabase &db)
{
    return Currency::fromVariant(qv::scalar(db, QStringLiteral("select cambio from cat_stmoneda where id = 2")));
}

SqlScript dollarRateScript(Currency rate)
{
    return {{QStringLiteral("update cat_stmoneda set cambio = ? where id = 2"), {rate.toSql()}}};
}

int insertCashMovement(QSqlDatabase db, int idUser, Currency amount, bool withdrawal)
{
    // The amount is stored as given; the direction is kept only in b_tipo, 1 for a withdrawal and
    // 0 for an entry.
    if (!db.transaction())
        return 0;
    try {
        const int id = qv::insertReturning(db,
                                           QStringLiteral("insert into tbl_fondocaja (id_user, id_payment, date_, amount, "
                                                          "id_user_change, comment_, time_, b_tipo) values (?, 0, "
                                                          "current_date, ?, ?, '', current_time, ?)"),
                                           {idUser, amount.toSql(), idUser, withdrawal ? 1 : 0}, QStringLiteral("id"))
                           .toInt();
        // The id counts only once committed. A refused commit falls through to the same rollback
        // and 0 as a failed insert.
        if (db.commit())
            return id;
    } catch (const qv::DbError &) {
    }
    db.rollback();
    return 0;
}

} // namespace qv::parking
