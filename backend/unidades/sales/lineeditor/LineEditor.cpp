/*
 * Computes and stores the kit parts, prices and texts behind the line dialogs, without opening any
 * window. Part rows are read and written through `local`, while products, taxes and price levels
 * come from `main`, so the two connections must not be swapped. One price rule, finalPrice, serves
 * both a single product and the list of levels, and partPrice serves both adding a part and
 * changing its quantity. The check functions only return verdicts; asking the user and showing
 * messages is left to the dialogs.
 */
#include "sales/lineeditor/LineEditor.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/money/MoneyText.h"
#include "core/modules/dm_data.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace qv::lineeditor {

namespace {

// Reads by position, so the indexes must follow the column order of the select in kitPartsOfLine;
// a column inserted in the middle shifts the ones after it.
KitPart readPart(const QSqlQuery &q)
{
    KitPart p;
    p.id = q.value(0).toInt();
    p.seq = q.value(1).toInt();
    p.qty = q.value(2).toDouble();
    p.tipo = q.value(3).toInt();
    p.desc = dbText(q.value(4));
    p.idProducto = q.value(5).toInt();
    p.unitario = Currency::fromVariant(q.value(6));
    p.precio = Currency::fromVariant(q.value(7));
    p.noFracUnidad = q.value(8).toInt();
    p.notas = dbText(q.value(9));
    return p;
}

// Takes the config row with the lowest id. A null value converts to 0, so prices are then treated
// as not including tax.
bool taxIncludedInSalePrices(const QSqlDatabase &main)
{
    return scalar(main, QStringLiteral("select first 1 tax_included from config order by id")).toInt() == 1;
}

// The inner join finds nothing for a product without a matching tax; the result then converts to 0
// percent and the price stays as it is.
double singleTaxPercent(const QSqlDatabase &main, int productId)
{
    return scalar(main,
                  QStringLiteral("select t.perc from products p join cat_taxes t on t.id = p.id_tax where p.id = ?"),
                  {productId})
        .toDouble();
}

// Evaluated by the database inside each insert, giving 1 on an empty table. An id can return:
// after deleting row 7 when 6 is the next highest, the next part is 7 again, so an id should not
// be kept beyond its row.
const QString kNextPartId = QStringLiteral("(select coalesce(max(id), 0) + 1 from parts_parts)");

} // namespace

std::vector<KitPart> kitPartsOfLine(const QSqlDatabase &local, int seq, bool hideSupplies)
{
    QString sql = QStringLiteral("select id, seq, qty, tipo, desc_, id_producto, unitario, precio, NO_FRAC_UNIDAD, "
                                 "notas_ from parts_parts where seq = ?");
    // In SQL a null tipo does not satisfy `<> 100` either, so such a row is left out together with
    // the supplies.
    if (hideSupplies)
        sql += QStringLiteral(" and tipo <> 100");
    sql += QStringLiteral(" order by id");
    QSqlQuery q = run(local, sql, {seq});
    std::vector<KitPart> rows;
    while (q.next())
        rows.push_back(readPart(q));
    return rows;
}

// An empty list sums to zero, which checkLineEditorSave takes as nothing to compare with the
// price.
Currency kitPartsSum(const std::vector<KitPart> &parts)
{
    Currency sum;
    for (const KitPart &p : parts)
        sum += p.precio;
    return sum;
}

// For example, 9.99 without tax at 16 percent gives 11.5884 and ends as 11.59; with tax included
// it stays 9.99. Rounding comes after the tax, so the tax is not worked out on a rounded figure.
Currency finalPrice(double price, bool taxIncluded, double taxPercent)
{
    const double gross = taxIncluded ? price : price + price * taxPercent / 100.0;
    return Currency::fromDouble(TdmData::FnRound(gross, -2));
}

Currency productFinalPrice(const QSqlDatabase &main, int productId)
{
    // The main price sorts first and the lowest id settles ties; comparative prices are excluded,
    // with null counted as not comparative.
    const QVariant price = scalar(main,
                                  QStringLiteral("select first 1 price from products_prices where id_product = ? "
                                                 "and coalesce(b_comparativo, 0) = 0 order by is_main desc, id"),
                                  {productId});
    // A product without a usable price row yields zero instead of an error.
    if (!price.isValid())
        return {};
    const bool included = taxIncludedInSalePrices(main);
    return finalPrice(price.toDouble(), included, included ? 0.0 : singleTaxPercent(main, productId));
}

// For example, 0.333 x 1.2345 = 0.4110885, which becomes 0.41109 before it is turned into
// Currency.
Currency partPrice(double qty, Currency unitario)
{
    // Five decimals do not fit Currency's four: round the exact decimal product, then keep four.
    return Currency::fromDouble(RoundTo(qty * unitario.toDouble(), -5));
}

AddPartResult addProductPart(QSqlDatabase &local, const QSqlDatabase &main, int seq, int productId, double qty,
                             const QString &desc)
{
    // Both refusals come before the insert, so a refused product leaves the table untouched. The
    // kit test runs first: a kit already on the line answers RefusedKit, not AlreadyListed.
    if (scalar(main, QStringLiteral("select f_is_kit from products where id = ?"), {productId}).toInt() == 1)
        return AddPartResult::RefusedKit;
    if (scalar(local, QStringLiteral("select count(*) from parts_parts where seq = ? and id_producto = ?"),
               {seq, productId})
            .toInt()
        > 0)
        return AddPartResult::AlreadyListed;
    // The unit price is stored with the row, and later quantity changes start from that stored
    // value instead of asking for the product's price again.
    const Currency unit = productFinalPrice(main, productId);
    run(local,
        QStringLiteral("insert into parts_parts(id, seq, qty, tipo, desc_, id_producto, unitario, precio, "
                       "NO_FRAC_UNIDAD) values (%1, ?, ?, 0, ?, ?, ?, ?, 1)")
            .arg(kNextPartId),
        {seq, qty, desc, productId, unit.toSql(), partPrice(qty, unit).toSql()});
    return AddPartResult::Added;
}

void addIngredientParts(QSqlDatabase &local, int seq, const QStringList &names, bool combine)
{
    // With `combine`, the names "A" and "B" become the single row "A + B". An empty list still
    // gives one row with empty text when combined, and no rows otherwise.
    const QStringList rows = combine ? QStringList{names.join(QStringLiteral(" + "))} : names;
    // Each insert works out its own next id, so the rows keep the order of the names when
    // kitPartsOfLine sorts by id.
    for (const QString &text : rows)
        run(local,
            QStringLiteral("insert into parts_parts(id, seq, qty, tipo, desc_, id_producto) "
                           "values (%1, ?, 1, -1, ?, 0)")
                .arg(kNextPartId),
            {seq, text});
}

void deletePart(QSqlDatabase &local, int id)
{
    run(local, QStringLiteral("delete from parts_parts where id = ?"), {id});
}

void setPartQuantity(QSqlDatabase &local, int id, double qty, int fraction)
{
    // The unit price comes from the row itself, so precio is rebuilt from the new quantity even if
    // the product's price has changed since. It is written in the same update as qty, which keeps
    // the two in step.
    const Currency unit = Currency::fromVariant(
        scalar(local, QStringLiteral("select unitario from parts_parts where id = ?"), {id}));
    run(local, QStringLiteral("update parts_parts set qty = ?, precio = ?, NO_FRAC_UNIDAD = ? where id = ?"),
        {qty, partPrice(qty, unit).toSql(), fraction, id});
}

void setPartNotes(QSqlDatabase &local, int id, const QString &notes)
{
    run(local, QStringLiteral("update parts_parts set notas_ = ? where id = ?"), {notes, id});
}

QString moneyText(Currency amount, int decimals)
{
    // The absolute value is formatted so that the sign can go before the currency symbol: with two
    // decimals, -1234.5 becomes "-$1,234.50". The fixed English locale keeps comma and point the
    // same on every machine.
    const QString digits = QLocale(QLocale::English).toString(std::abs(amount.toDouble()), 'f', decimals);
    return (amount < Currency() ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

QString costText(Currency price) { return moneyText(price, 6); }

NumberBounds costBounds()
{
    NumberBounds b = amountBounds(QStringLiteral("El precio"));
    // Mirrors the upper limit, so a negative price may be as large as a positive one.
    b.minimum = -b.maximum;
    return b;
}

std::optional<Currency> costFromText(const QString &text)
{
    return readTypedNumber(text, costBounds()).value;
}

LineEditorVerdict checkLineEditorSave(const LineEditorInput &in)
{
    LineEditorVerdict v;
    const TypedNumber typed = readTypedNumber(in.priceText, costBounds());
    v.price = typed.value.value_or(Currency());
    // Compared even when usePrice is off. Unreadable text counts as price 0 here, so shown parts
    // adding up to 50 report a mismatch as well as any refusal of the text.
    v.partsMismatch = in.partsShown && in.partsSum > Currency() && in.partsSum != v.price;
    // The first condition met wins: a missing description hides a price problem. The price tests
    // need usePrice, and unreadable text is caught before the sign and zero tests, which would
    // otherwise see its substitute 0.
    if (in.useDesc && in.desc.trimmed().isEmpty()) {
        v.check = LineEditorCheck::DescriptionRequired;
    } else if (in.usePrice && !typed.ok()) {
        v.check = LineEditorCheck::PriceRefused;
        v.refusal = typed.refusal;
    } else if (in.usePrice && v.price < Currency()) {
        v.check = LineEditorCheck::NegativePrice;
    } else if (in.usePrice && v.price.isZero()) {
        v.check = in.pricesAtZeroAllowed ? LineEditorCheck::ConfirmZeroPrice : LineEditorCheck::ZeroPriceRefused;
    }
    return v;
}

std::vector<PriceLevel> priceLevels(const QSqlDatabase &main, int productId)
{
    // Tax mode and percentage belong to the product, not the level, so they are read once before
    // the loop.
    const bool included = taxIncludedInSalePrices(main);
    const double perc = included ? 0.0 : singleTaxPercent(main, productId);
    QSqlQuery q = run(main,
                      QStringLiteral("select id_pdef, price_name, percent, price, b_concat, value_inc, "
                                     "validate_qty, b_tarifarenta from products_prices "
                                     "where id_product = ? and coalesce(b_comparativo, 0) = 0 order by id"),
                      {productId});
    std::vector<PriceLevel> rows;
    while (q.next()) {
        PriceLevel p;
        p.idPdef = q.value(0).toInt();
        p.priceName = dbText(q.value(1));
        p.percent = q.value(2).toDouble();
        p.precioFinal = finalPrice(q.value(3).toDouble(), included, perc);
        p.bConcat = q.value(4).toInt();
        p.valueInc = Currency::fromVariant(q.value(5));
        p.validateQty = q.value(6).toInt();
        p.bTarifaRenta = q.value(7).toInt();
        rows.push_back(p);
    }
    return rows;
}

// With percent 25 and a lot cost of 80 the result is 100. With percent 0, a final price of 120, an
// original cost of 90 and a lot cost of 95, the margin of 30 gives 125. A negative percent also
// takes the second path.
Currency lotPrice(const PriceLevel &level, Currency costOriginal, Currency costLote)
{
    if (level.percent > 0)
        return Currency::fromDouble(costLote.toDouble() * (1.0 + level.percent / 100.0));
    return costLote + (level.precioFinal - costOriginal);
}

// For example, "A" and "B" give "A + B", and with tipo 2 " 1/2 -> A +  1/2 -> B", where the
// leading space and the double space come from the two fixed pieces.
QString slotText(const QStringList &names, int tipo)
{
    QString text;
    for (const QString &name : names) {
        if (!text.isEmpty())
            text += QStringLiteral(" + ");
        if (tipo == 2)
            text += QStringLiteral(" 1/2 -> ");
        text += name;
    }
    return text;
}

SlotsCheck checkSlots(const std::vector<IngredientSlot> &ingredientSlots)
{
    // Tested apart from the loop, which would find no blank slot in an empty list and let it pass
    // as Ok.
    if (ingredientSlots.empty())
        return SlotsCheck::Empty;
    for (const IngredientSlot &s : ingredientSlots)
        if (s.desc.trimmed().isEmpty())
            return SlotsCheck::Incomplete;
    return SlotsCheck::Ok;
}

OpenPriceCheck checkOpenPrice(double qty, Currency price)
{
    // Written as a negation so that a NaN is refused too; `qty <= 0` would let it through.
    // Quantity comes first, so when both values are zero the quantity is the one reported.
    if (!(qty > 0))
        return OpenPriceCheck::ZeroQuantity;
    if (price <= Currency())
        return OpenPriceCheck::ZeroPrice;
    return OpenPriceCheck::Ok;
}

} // namespace qv::lineeditor
