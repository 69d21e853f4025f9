/*
 * Reads the rows for the selection dialogs, decides whether a choice stands, and writes lot
 * corrections. A dialog loads rows, lets the user choose, then asks a refusal function, whose
 * empty answer means accepted. Nothing is kept here between calls; the sale working copy is
 * consulted through dmDatalocal and lot changes go through executeScript. Rows are filled by
 * position, so the columns of a select and the fields of its struct must keep the same order.
 */
#include "sales/selection/Selection.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

namespace qv::selection {

std::vector<SizeRow> sizeRows(const QSqlDatabase &main, int product)
{
    std::vector<SizeRow> rows;
    QSqlQuery q = run(main,
                      QStringLiteral("select t.id, t.clv_color, t.desc_, t.tallas, t.precio_venta, t.precio_mayoreo, "
                                     "t.existencia from PRODUCTS_TALLASCOLORES t where t.id_producto = ? order by t.id"),
                      {product});
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
                        Currency::fromVariant(q.value(4)), Currency::fromVariant(q.value(5)), q.value(6).toDouble()});
    return rows;
}

SizeChoice chooseSize(const SizeRow &row, bool wholesale, bool isService, bool skipStockCheck)
{
    SizeChoice c;
    // The check uses the rounded stock: 0.6 becomes 1 and passes, 0.4 becomes 0 and is refused.
    const double stock = RoundTo(row.stock, 0);
    if (!skipStockCheck && stock < 1 && !isService) {
        c.refusal = QStringLiteral("El producto seleccionado no tiene existencias.");
        return c;
    }
    // This is the whole rounded stock, not a quantity asked for, and it can be 0 or negative for
    // services or when the check is skipped.
    c.FQty = stock;
    c.FIDT = row.id;
    QString desc;
    if (!row.color.trimmed().isEmpty())
        desc = QStringLiteral("Color : ") + row.color;
    if (!row.tallas.trimmed().isEmpty())
        desc += QStringLiteral(" Talla : ") + row.tallas;
    // Removes the leading space left when there is a size but no colour. "Rojo" and "M" give
    // "(Color : Rojo Talla : M)"; with both blank the description is empty, without parentheses.
    desc = desc.trimmed();
    c.FDesc = desc.isEmpty() ? QString() : QLatin1Char('(') + desc + QLatin1Char(')');
    c.Fprice = wholesale ? row.wholesale : row.retail;
    c.FColor_ = row.color;
    c.FTallas_ = row.tallas;
    return c;
}

QStringList activeOtherPrinters(const QSqlDatabase &local)
{
    QStringList names;
    QSqlQuery q = run(local, QStringLiteral("select name_print from config_otherprint where activate = 1"));
    while (q.next())
        names << dbText(q.value(0));
    return names;
}

// The limit counts only for tags 100 and 10000, and a quantity equal to it is accepted. Other tags
// refuse nothing but 0.
QString quantityRefusal(int tag, double qty, double limit)
{
    if (qty == 0)
        return QStringLiteral("El valor no puede ser 0.");
    if (tag == 100 && qty > limit)
        return QStringLiteral("La cantidad capturada es mayor al número de productos activos.");
    if (tag == 10000 && qty > limit)
        return QStringLiteral("La cantidad capturada es mayor al que se encuentra\n\r en la cuenta principal.");
    return {};
}

std::vector<UnpaidLine> unpaidLines(const QSqlDatabase &main, int document)
{
    std::vector<UnpaidLine> lines;
    // Fully paid lines are left out. A line of 5 with 2 paid has 3 active, and its quantity to pay
    // starts at 0 until the user chooses one.
    QSqlQuery q = run(main,
                      QStringLiteral("select dp.id, dp.qty, dp.desc_short, (dp.price + dp.tax) precio_unitario, "
                                     "dp.qty_pagado, (dp.qty - dp.qty_pagado) activos, dp.unid from documents_parts dp "
                                     "where dp.id_doc = ? and (dp.qty > dp.qty_pagado) order by dp.id"),
                      {document});
    while (q.next())
        lines.push_back({q.value(0).toInt(), q.value(1).toDouble(), dbText(q.value(2)), Currency::fromVariant(q.value(3)),
                         q.value(4).toDouble(), q.value(5).toDouble(), 0, dbText(q.value(6))});
    return lines;
}

// Unit prices already include tax, so 2 units at 10.50 add 21.00.
Currency chosenTotal(const std::vector<UnpaidLine> &lines)
{
    Currency total;
    for (const UnpaidLine &l : lines)
        if (l.qty_x_pagar > 0)
            total += Currency::fromDouble(l.qty_x_pagar) * l.unitario;
    return total;
}

// Paying exactly the balance is accepted; a total of 0 or less counts as nothing selected.
QString unpaidRefusal(Currency total, Currency balance)
{
    if (total <= Currency())
        return QStringLiteral("No se ha seleccionado productos.");
    if (total > balance)
        return QStringLiteral("El total no puede ser mayor al saldo.");
    return {};
}

// Names pair by position with unpaidLineValues, so a column must be added or moved in both
// functions.
QStringList unpaidLineFields()
{
    return {QStringLiteral("id_parts"),    QStringLiteral("qty"),         QStringLiteral("desc_"),
            QStringLiteral("unitario"),    QStringLiteral("qty_payment"), QStringLiteral("qty_activos"),
            QStringLiteral("qty_x_pagar"), QStringLiteral("unidad")};
}

QVariantList unpaidLineValues(const UnpaidLine &l)
{
    return {l.id_parts, l.qty, l.desc_, QVariant::fromValue(l.unitario), l.qty_payment, l.qty_activos, l.qty_x_pagar,
            l.unidad};
}

std::vector<LotRow> lotRows(const QSqlDatabase &main, int product)
{
    std::vector<LotRow> rows;
    // The left join keeps lots without a matching supplier; their supplier name is then blank.
    QSqlQuery q = run(main,
                      QStringLiteral("select l.id, l.id_in, l.date_captura, l.qty, l.dt_caducidad, l.no_lote, p.name, "
                                     "l.precio_costo, l.precio_venta, l.id_proveedor, l.B_CADUCIDAD from products_lote l "
                                     "left join cat_provs p on p.id = l.id_proveedor where l.id_producto = ? order by l.id"),
                      {product});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDate(), q.value(3).toDouble(),
                        q.value(4).toDate(), dbText(q.value(5)), dbText(q.value(6)), Currency::fromVariant(q.value(7)),
                        Currency::fromVariant(q.value(8)), q.value(9).toInt(), q.value(10).toInt()});
    return rows;
}

// Both figures are rounded before subtracting: stock 10.4 and lots 7.6 give 10 - 8 = 2, not 2.8. A
// product without lots counts 0 in lots.
LotSummary lotSummary(const QSqlDatabase &main, int product)
{
    LotSummary s;
    s.FqtyP = RoundTo(scalar(main, QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble(), 0);
    s.FqtyL = RoundTo(scalar(main, QStringLiteral("select coalesce(sum(qty),0) inv_lote from PRODUCTS_LOTE where "
                                                  "ID_PRODUCTO = ?"),
                             {product})
                          .toDouble(),
                      0);
    s.FqtyD = s.FqtyP - s.FqtyL;
    return s;
}

// Checks two limits: the quantity listed for the lot, and its stock against what the sale already
// holds. With a lot of 5, 3 in the sale and 3 more needed, 5 < 6 refuses even though the listed 5
// covers the 3.
QString lotRefusal(bool anyLots, double lotQty, double needed, double lotStock, double inSale)
{
    if (!anyLots)
        return QStringLiteral("No se ha encontrado lotes en la lista.");
    if (lotQty < needed || lotStock < inSale + needed)
        return QStringLiteral("La cantidad de productos del lote es menor al requerido.");
    return {};
}

// The difference is added to the quantity in the database, not to one read earlier; a negative
// difference lowers it.
bool adjustLot(TdmData &dm, int lotId, double difference)
{
    return dm.executeScript(
        {{QStringLiteral("update PRODUCTS_LOTE set qty = qty + cast(? as double precision) where id = ?"), {difference, lotId}}});
}

// The lot must be updated first, because the second statement sums the product's lots and has to
// include the new quantity.
bool saveLotChanges(TdmData &dm, int lotId, int product, double qty, Currency salePrice)
{
    return dm.executeScript(
        {{QStringLiteral("update PRODUCTS_LOTE set qty = ?, precio_venta = ? where id = ?"), {qty, salePrice.toSql(), lotId}},
         {QStringLiteral("update products set inv_qty = (select coalesce(sum(qty),0) from PRODUCTS_LOTE where "
                         "id_producto = ?) where id = ?"),
          {product, product}}});
}

std::vector<Ingredient> ingredientRows(const QSqlDatabase &main, int tag, int category)
{
    std::vector<Ingredient> rows;
    // Category is ignored here and qty is reported as 0. Tags other than 0 take the product query
    // below.
    if (tag == 0) {
        QSqlQuery q = run(main, QStringLiteral("select id, name from cat_ingredientes order by id"));
        while (q.next())
            rows.push_back({q.value(0).toInt(), false, dbText(q.value(1)), 0});
        return rows;
    }
    QSqlQuery q = run(main, QStringLiteral("select p.id, p.desc_short, p.inv_qty, p.f_virtual from products p where "
                                           "p.id_cat = ? order by p.id"),
                      {category});
    while (q.next()) {
        const int id = q.value(0).toInt();
        const bool service = q.value(3).toInt() == 1;
        // Units already in the working copy, as lines or as kit parts, count as taken. With 5
        // held, a stock of 5 is left out and 6 is listed; the row still reports the full 6.
        // Services skip this test.
        const double held = dmDatalocal->suma_productos_parts(id) + dmDatalocal->suma_partes_producto(id);
        if (service || q.value(2).toDouble() > held)
            rows.push_back({id, false, dbText(q.value(1)), q.value(2).toDouble()});
    }
    return rows;
}

// The combined text is written before the count is checked, so it also changes when too many are
// ticked: three names with a limit of 2 give "A + B + C" and a refusal. An empty list leaves it
// untouched.
QString ingredientRefusal(const std::vector<Ingredient> &rows, int maxCount, QString &combined)
{
    if (rows.empty())
        return QStringLiteral("No se cuenta con una lista ingredientes.");
    QStringList names;
    for (const Ingredient &i : rows)
        if (i.ticked)
            names << i.name;
    combined = names.join(QStringLiteral(" + "));
    if (names.isEmpty())
        return QStringLiteral("No se ha seleccionado ingredientes.");
    if (names.size() > maxCount)
        return QStringLiteral("El límite de ingredientes es de %1.").arg(maxCount);
    return {};
}

// The cancellation goes on only when the related notes are cancelled too.
QString cancelBillRefusal(bool cancelNotes)
{
    return cancelNotes ? QString() : QStringLiteral("No se ha seleccionado la opción de cancelación para notas.");
}

} // namespace qv::selection
