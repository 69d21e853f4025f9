/*
 * Reads and rewrites single lines of an order on hold and decides what can be done with them when
 * stock is short. The reads fill plain structs, and stockCheck and adjustButtons turn quantities
 * into choices without touching a database. repriceScript only builds statements, so a caller can
 * run them alone or hand them to appendLines as its extra script. When several taxes apply,
 * building them also uses the local database for a moment, because the tax rows are computed there
 * and read back.
 */
#include "cashier/orders/OrderStock.h"

#include "cashier/accounts/AccountCharge.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>

namespace qv::orders {

namespace pk = qv::parking;

// A failed query is logged and an invalid value is passed over; both end at the terminal's clock,
// so the caller gets a date in either case.
QDateTime serverNow(const QSqlDatabase &main)
{
    try {
        const QDateTime t = scalar(main, QStringLiteral("select current_timestamp from rdb$database")).toDateTime();
        if (t.isValid())
            return t;
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    return QDateTime::currentDateTime();
}

QString stockStateText(int state)
{
    switch (state) {
    case SinVerificar:
        return QStringLiteral("SIN VERIFICAR");
    case Completo:
        return QStringLiteral("COMPLETO");
    case Compra:
        return QStringLiteral("COMPRA");
    case Sustituto:
        return QStringLiteral("SUSTITUTO");
    default:
        return {};
    }
}

// A virtual product is tested first, so its stock figure does not count. With 4 in stock and 10
// ordered the notice is Short and toBuy is 6; with a stock of -2 and 5 ordered toBuy is 7, since
// the negative stock is made up as well.
StockCheck stockCheck(bool isVirtual, double stock, double ordered)
{
    StockCheck c;
    if (isVirtual) {
        c = {StockNotice::Virtual, QStringLiteral("EL PRODUCTO ES DE TIPO VIRTUAL"), 60652, ordered, false};
    } else if (stock >= ordered) {
        c = {StockNotice::Enough, QStringLiteral("PRODUCTO CON EXISTENCIAS"), 0xDF00, 0, false};
    } else {
        c = {StockNotice::Short, QStringLiteral("EXISTENCIAS INSUFICIENTES"), 249, ordered - stock, false};
    }
    // The cut needs something to keep and something to drop: 4 of 10 offers it, 0 of 10 does not,
    // because the line would be left at zero.
    c.cutOffered = !isVirtual && stock > 0 && stock < ordered;
    return c;
}

std::optional<OrderLine> orderLine(const QSqlDatabase &main, int idEspera, int seq)
{
    // The values below are read by position, so a change in this column list has to be matched in
    // the indexes.
    QSqlQuery q = run(main,
                      QStringLiteral("select e.id_espera, e.seq, e.id_prod, e.desc_short, e.qty, e.qty_compra, "
                                     "e.qty_sustituido, e.desc_sustituido, e.price, e.tax, e.perc_desc, "
                                     "e.peso_individual, e.b_estatus_existencia, e.b_estatus_cocina "
                                     "from tbl_espera_items e where e.id_espera = ? and e.seq = ?"),
                      {idEspera, seq});
    if (!q.next())
        return std::nullopt;
    OrderLine l;
    l.idEspera = q.value(0).toInt();
    l.seq = q.value(1).toInt();
    l.product = q.value(2).toInt();
    l.desc = dbText(q.value(3));
    l.qty = q.value(4).toDouble();
    l.qtyCompra = q.value(5).toDouble();
    l.qtySustituido = q.value(6).toDouble();
    l.descSustituido = dbText(q.value(7));
    l.price = Currency::fromVariant(q.value(8));
    l.tax = Currency::fromVariant(q.value(9));
    l.percDesc = q.value(10).toDouble();
    l.pesoIndividual = q.value(11).toDouble();
    l.stockState = q.value(12).toInt();
    l.kitchenState = q.value(13).toInt();
    return l;
}

ProductStock productStock(const QSqlDatabase &main, int product)
{
    QSqlQuery q = run(main, QStringLiteral("select p.f_virtual, p.inv_qty from products p where p.id = ?"), {product});
    // A product with no row comes back as not virtual with stock 0, which stockCheck reports as
    // short for any quantity above 0.
    if (!q.next())
        return {};
    return {q.value(0).toInt() == 1, q.value(1).toDouble()};
}

namespace {

// The cascade's tax rows of a line of `product` at quantity `qty` on `base`,
// drawn by the working copy's own writer on a line number no line has.
SqlScript taxRowInserts(int idEspera, int seq, int product, double qty, double base)
{
    constexpr int Scratch = -1;
    // The rows are written under the scratch number, turned into bound inserts for the main
    // database and then cleared, so that they cannot mix with the rows of a later call.
    dmDatalocal->save_localimpuestos(Scratch, product, qty, base);
    SqlScript out;
    QSqlQuery q = run(dmData->dbLocal(),
                      QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, "
                                     "importe_individual, order_ from parts_impuestos "
                                     "where id_parts = ? order by id"),
                      {Scratch});
    while (q.next())
        out << SqlStatement{
            QStringLiteral("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, "
                           "tipofactor, impuesto, base, importe_individual, order_) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            {seq, idEspera, q.value(0).toDouble(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
             q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toInt()}};
    dmDatalocal->clear_impuestoslocales(Scratch);
    return out;
}

} // namespace

SqlScript repriceScript(const OrderLine &l, double n, double uncovered, bool taxIncluded, bool multiTax)
{
    accounts::PriceEditInput in =
        accounts::linePricing(l.product, dmData->getIdTax(l.product), multiTax, n, l.percDesc);
    // The stored price is without tax, so a tax-inclusive edit has to start from the sum: price
    // 100 and tax 16 are entered as 116.
    in.entered = taxIncluded ? l.price + l.tax : l.price;
    in.taxIncluded = taxIncluded;
    const accounts::PricedLine p = accounts::editLinePrice(in);
    SqlScript s;
    s << SqlStatement{
        QStringLiteral("update tbl_espera_items set qty = ?, precio_real = ?, unitario_neto = ?, "
                       "importe_neto = ?, price = ?, tax = ?, total = ?, cdescindividual = ?, "
                       "monto_desc = ?, peso_total = ?, b_estatus_existencia = 1, b_no_se_cubrio_qty = 1, "
                       "qty_no_cubierto = ? where id_espera = ? and seq = ?"),
        {n, p.precioReal.toSql(), p.unitarioNeto.toSql(), p.importeNeto.toSql(), p.price.toSql(), p.tax.toSql(),
         p.total.toSql(), p.descIndividual.toSql(), p.montoDesc.toSql(), n * l.pesoIndividual, uncovered, l.idEspera,
         l.seq}};
    // In this table id_parts holds the order and id_master the line's seq, the same way round as
    // in taxRowInserts. The old rows must go before the new ones are inserted, or the line would
    // carry both.
    s << SqlStatement{QStringLiteral("delete from tbl_espera_items_imp where id_parts = ? and id_master = ?"),
                      {l.idEspera, l.seq}};
    // The taxes are computed on the net amount less the discount: 200 with 20 off gives a base of
    // 180.
    if (multiTax)
        s << taxRowInserts(l.idEspera, l.seq, l.product, n, (p.importeNeto - p.montoDesc).toDouble());
    return s;
}

bool markComplete(TdmData &dm, int idEspera, int seq)
{
    return dm.executeScript(
        {{QStringLiteral("update tbl_espera_items set b_estatus_existencia = 1 where id_espera = ? and seq = ?"),
          {idEspera, seq}},
         {QStringLiteral("update tbl_espera set id_estatus_venta = 1 where id = ?"), {idEspera}}});
}

// Only the state and qty_compra change on the line; its ordered quantity and amounts stay until a
// later cut.
bool markToBuy(TdmData &dm, int idEspera, int seq, double qty)
{
    return dm.executeScript({{QStringLiteral("update tbl_espera_items set b_estatus_existencia = 2, qty_compra = ? "
                                             "where id_espera = ? and seq = ?"),
                              {qty, idEspera, seq}},
                             {QStringLiteral("update tbl_espera set id_estatus_venta = 1 where id = ?"), {idEspera}}});
}

bool completeLine(TdmData &dm, int idEspera, int seq)
{
    return dm.executeScript(
        {{QStringLiteral("update tbl_espera_items set b_estatus_existencia = 1 where id_espera = ? and seq = ?"),
          {idEspera, seq}}});
}

AdjustButtons adjustButtons(double bought, double toBuy)
{
    // With 5 to buy, 3 bought enables both adjustments and 5 bought enables only completion. With
    // nothing to buy, 0 bought already counts as complete.
    return {bought < toBuy, bought >= 0 && bought < toBuy, bought == toBuy};
}

pk::Round appendLines(QSqlDatabase db, int idEspera, pk::WorkingCopy wc, const QDateTime &when,
                      const QString &substitutedDesc, double substitutedQty, int stockState, const SqlScript &extra)
{
    // wc is a copy, so the caller's lines stay as they were. QSqlRecord::setValue ignores a name
    // the record does not have, so these three fields must exist in the working copy's records.
    for (QSqlRecord &l : wc.lines) {
        l.setValue(QStringLiteral("DESC_SUSTITUIDO"), substitutedDesc);
        l.setValue(QStringLiteral("QTY_SUSTITUIDO"), substitutedQty);
        l.setValue(QStringLiteral("B_ESTATUS_EXISTENCIA"), stockState);
    }
    return pk::appendRound(db, idEspera, wc, when, dmDatalocal->edicion_propia(idEspera), extra);
}

} // namespace qv::orders
