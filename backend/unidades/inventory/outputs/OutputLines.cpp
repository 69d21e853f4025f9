/*
 * Builds, merges and checks the lines of an output. A product read from the main database becomes
 * a priced base line through outputLine; that line is then either merged or appended by
 * addOrMergeLine, or split by appendLotLines into one line per chosen lot. The lines live in the
 * local in_items table while stock stays in the main database, so availability is worked out by
 * reading both. Nothing here lowers stock: the lot offers subtract what in_items already holds,
 * and outputStockProblem compares the totals at the end.
 */
#include "inventory/outputs/OutputLines.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "inventory/entries/EntryCosts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qv::inventory {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The condition is joined into the SQL as it stands, so it must be fixed text with one
// placeholder; the key itself is bound. The left joins keep a product that has no unit or tax,
// whose percentage then reads as 0. If several rows match, the first one returned is used.
std::optional<OutputProduct> readProduct(const QSqlDatabase &main, const QString &where, const QVariant &key)
{
    QSqlQuery q = run(main,
                      QStringLiteral("select p.id, p.price_cost, p.DESC_SHORT, p.code, p.code_ex, p.barcode, "
                                     "p.B_TALLAS_COLORES, coalesce(t.perc, 0), p.CLV_PRODUCTOSAT, u.name, u.clave, "
                                     "p.f_is_kit, p.B_LOTE, p.F_IS_WEIGHTED from products p "
                                     "left join cat_units u on u.id = p.id_unit "
                                     "left join cat_taxes t on t.id = p.id_tax where ") +
                          where,
                      {key});
    if (!q.next())
        return std::nullopt;
    OutputProduct p;
    p.id = q.value(0).toInt();
    p.cost = Currency::fromVariant(q.value(1));
    p.desc = dbText(q.value(2));
    p.code = dbText(q.value(3));
    p.codeEx = dbText(q.value(4));
    p.barcode = dbText(q.value(5));
    p.hasSizes = q.value(6).toInt() == 1;
    p.taxPercent = q.value(7).toDouble();
    p.claveProdSat = dbText(q.value(8));
    p.unitName = dbText(q.value(9));
    p.unitKey = dbText(q.value(10));
    p.isKit = q.value(11).toInt() == 1;
    p.isLot = q.value(12).toInt() == 1;
    p.isWeighted = q.value(13).toInt() == 1;
    return p;
}

QString insufficient(const QString &desc)
{
    return QStringLiteral("El producto ") + desc + LineBreak + QStringLiteral("no cuenta con productos suficientes.");
}

} // namespace

// With tax included, a cost of 10 at 16 % gives price 10 / 1.16 = 8.6207, tax 1.3793 and priceOrig
// 10.0000. Without it, a cost of 100 gives 100, 16 and 116. priceOrig is summed from the rounded
// parts, so price + tax matches it exactly.
OutputPrice outputLinePrice(Currency cost, double taxPercent, bool costsIncludeTax)
{
    const Currency rate = rateOfPercent(taxPercent);
    OutputPrice r;
    r.price = costsIncludeTax ? cost / (Currency::fromUnits(1) + rate) : cost;
    r.tax = r.price * rate;
    r.priceOrig = r.price + r.tax;
    return r;
}

// The quantity becomes a Currency before the product is taken, so it is itself held to four
// decimals: 1.23456 x 100 gives 123.46, not 123.456.
Currency timesQty(double qty, Currency amount)
{
    return Currency::fromDouble(qty) * amount;
}

std::optional<OutputProduct> outputProductByBarcode(const QSqlDatabase &main, const QString &barcode)
{
    return readProduct(main, QStringLiteral("p.barcode = ?"), barcode.trimmed());
}

std::optional<OutputProduct> outputProductById(const QSqlDatabase &main, int id)
{
    return readProduct(main, QStringLiteral("p.id = ?"), id);
}

InItem outputLine(const OutputProduct &p, double qty, bool costsIncludeTax, int sizeId, const QString &sizeText)
{
    const OutputPrice price = outputLinePrice(p.cost, p.taxPercent, costsIncludeTax);
    InItem l;
    l.id_prod = p.id;
    l.code = p.code;
    l.code_ex = p.codeEx;
    l.barcode = p.barcode;
    l.qty = qty;
    l.price = price.price;
    l.tax = price.tax;
    l.price_orig = price.priceOrig;
    l.total = timesQty(qty, price.priceOrig);
    // The blank is added even without a size text, so a plain product's description ends in one.
    l.desc_short = p.desc + QLatin1Char(' ') + sizeText;
    l.b_talla = p.hasSizes ? 1 : 0;
    l.id_talla = sizeId;
    l.ClaveUnidad = p.unitKey;
    l.Unidad = p.unitName;
    l.ClaveProdServ = p.claveProdSat;
    l.is_kit = p.isKit ? 1 : 0;
    l.b_pesado = p.isWeighted ? 1 : 0;
    // Placeholder expiry for a line without a lot; appendLotLines replaces both the date and its
    // text with the lot's.
    l.dt_caducidad = QDate::currentDate();
    l.strdt_caducidad = QStringLiteral("S/D");
    return l;
}

double quantityTakenFromLot(const QSqlDatabase &local, int lot)
{
    return scalar(local, QStringLiteral("select coalesce(sum(qty),0) suma from in_items where id_lote = ?"), {lot})
        .toDouble();
}

std::vector<LotOffer> lotsOnOffer(const QSqlDatabase &main, const QSqlDatabase &local, int product)
{
    std::vector<LotOffer> lots;
    QSqlQuery q = run(main,
                      QStringLiteral("select l.id, l.id_in, l.date_captura, l.qty, l.dt_caducidad, l.no_lote, "
                                     "l.B_CADUCIDAD, l.PRECIO_COSTO, l.PRECIO_VENTA from products_lote l "
                                     "left join depot_in i on i.id = l.id_in where l.id_producto = ? order by l.id"),
                      {product});
    while (q.next()) {
        LotOffer o;
        o.id = q.value(0).toInt();
        o.entry = q.value(1).toInt();
        o.captured = q.value(2).toDate();
        // Stock in the main database is not lowered until the output is saved, so the lines
        // already captured are taken off here: a lot of 10 with 4 in in_items offers 6. The chosen
        // quantity, qty, stays 0 until someone fills it in.
        o.available = q.value(3).toDouble() - quantityTakenFromLot(local, o.id);
        o.expiry = q.value(4).toDate();
        o.number = dbText(q.value(5));
        o.bCaducidad = q.value(6).toInt();
        o.precioCosto = Currency::fromVariant(q.value(7));
        o.precioVenta = Currency::fromVariant(q.value(8));
        if (o.available > 0)
            lots.push_back(o);
    }
    return lots;
}

QString checkLotChoice(const std::vector<LotOffer> &lots)
{
    double sum = 0;
    for (const LotOffer &l : lots) {
        // Lots are checked in list order and the first excess ends the check. The limit is what is
        // left after the captured lines, so with 6 available a choice of 6 passes and 7 is
        // refused.
        if (l.qty > l.available)
            return QStringLiteral("La cantidad seleccionada del lote : ") + l.number + LineBreak +
                   QStringLiteral("es mayor al existente.");
        sum += l.qty;
    }
    if (sum <= 0)
        return QStringLiteral("No se ha seleccionado algún lote.");
    return {};
}

int appendLotLines(const QSqlDatabase &local, const InItem &base, const std::vector<LotOffer> &lots)
{
    int appended = 0;
    for (const LotOffer &lot : lots) {
        if (lot.qty <= 0)
            continue;
        InItem l = base;
        // The id is asked for again on each pass, after the previous line was inserted, so that it
        // takes that line into account.
        l.id = maxIDEntradas(local);
        l.qty = lot.qty;
        // The total uses the base line's price, which comes from the product; the lot's own cost
        // and sale price are only carried along in their fields.
        l.total = timesQty(lot.qty, l.price_orig);
        l.b_caducidad = lot.bCaducidad;
        l.dt_caducidad = lot.expiry;
        l.NO_LOTE = lot.number;
        l.strdt_caducidad = QLocale().toString(lot.expiry, QLocale::ShortFormat);
        l.id_lote = lot.id;
        l.precio_costo = lot.precioCosto;
        l.precio_venta = lot.precioVenta;
        insertLine(local, l);
        ++appended;
    }
    return appended;
}

// Meant for lines without a lot, since the match looks only at product and size. On a merge the
// stored line keeps its own price, tax and description, and only quantity and total change: 2
// units at 8.6207 + 1.3793 plus 3 more become 5 units with a total of 50. If the matched line
// cannot be read back, the new one is appended instead.
bool addOrMergeLine(const QSqlDatabase &local, const InItem &line)
{
    if (const int existing = selectIDProdIn(local, line.id_prod, line.id_talla); existing > 0) {
        if (std::optional<InItem> l = readLine(local, existing)) {
            l->qty += line.qty;
            l->total = timesQty(l->qty, l->price + l->tax);
            updateLine(local, *l);
            return true;
        }
    }
    InItem l = line;
    l.id = maxIDEntradas(local);
    insertLine(local, l);
    return false;
}

double quantityToCheck(const QSqlDatabase &local, const InItem &line, double newQty)
{
    if (line.b_caducidad != 1)
        return newQty;
    // Several lines may draw on one lot, so the edited line's old quantity is swapped for the new
    // one in the lot's sum: 7 taken in all, 3 of them by this line, changed to 5 gives 9. The
    // result is to be compared with the lot's full quantity, not with what is left of it.
    return quantityTakenFromLot(local, line.id_lote) - line.qty + newQty;
}

// Three passes run in order, lots, products, then variants, and the first shortage ends the check.
// Each pass sums its lines first, because two lines of 3 against a stock of 5 would each pass
// alone. A variant line without a lot counts twice, once towards its product and once towards its
// variant.
QString outputStockProblem(const QSqlDatabase &main, const QSqlDatabase &local)
{
    // A lot's lines against the lot; a lot line without its lot cannot leave.
    QSqlQuery lots = run(local, QStringLiteral("select id_lote, min(desc_short), coalesce(sum(qty),0) from in_items "
                                               "where b_caducidad = 1 group by id_lote order by min(id)"));
    while (lots.next()) {
        const int lot = lots.value(0).toInt();
        const QString desc = dbText(lots.value(1));
        // A null or zero id_lote reads as 0 and is refused before any stock is looked up.
        if (lot <= 0)
            return QStringLiteral("El producto ") + desc + LineBreak + QStringLiteral("no cuenta con un lote asignado.");
        const double left = scalar(main, QStringLiteral("select qty from products_lote where id = ?"), {lot}).toDouble();
        if (lots.value(2).toDouble() > left)
            return insufficient(desc);
    }
    // A product's other lines together, whatever their descriptions say.
    QSqlQuery products = run(local, QStringLiteral("select id_prod, coalesce(sum(qty),0), min(id) from in_items "
                                                   "where coalesce(b_caducidad,0) <> 1 group by id_prod order by min(id)"));
    while (products.next()) {
        const double stock =
            scalar(main, QStringLiteral("select inv_qty from products where id = ?"), {products.value(0)}).toDouble();
        // Asking for exactly the stock is allowed. The message takes its description from the
        // product's first line, the lowest id in the group.
        if (products.value(1).toDouble() > stock)
            return insufficient(
                dbText(scalar(local, QStringLiteral("select desc_short from in_items where id = ?"), {products.value(2)})));
    }
    // Each variant's lines together against the variant.
    QSqlQuery sizes = run(local, QStringLiteral("select id_talla, coalesce(sum(qty),0), min(desc_short) from in_items "
                                                "where id_talla > 0 group by id_talla order by min(id)"));
    while (sizes.next()) {
        const double stock = scalar(main, QStringLiteral("select EXISTENCIA from PRODUCTS_TALLASCOLORES where id = ?"),
                                    {sizes.value(0)})
                                 .toDouble();
        if (sizes.value(1).toDouble() > stock)
            return insufficient(dbText(sizes.value(2)));
    }
    return {};
}

std::optional<double> readQuantity(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('"'));
    if (t.isEmpty())
        return std::nullopt;
    // The last separator is the decimal one; any earlier one groups thousands.
    const int lastComma = t.lastIndexOf(QLatin1Char(',')), lastPoint = t.lastIndexOf(QLatin1Char('.'));
    // The comma comes last, so it is the decimal sign: "1.234,5" loses its point and becomes
    // 1234.5, and "1,234" reads as 1.234. A text such as "1,234,567" ends up with two points and
    // is refused.
    if (lastComma > lastPoint) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        if (t.count(QLatin1Char('.')) > 1)
            return std::nullopt;
    } else if (lastPoint >= 0) {
        // The point comes last, so commas are grouping: "1,234.5" becomes 1234.5. Text with
        // neither separator skips both branches.
        t.remove(QLatin1Char(','));
    }
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the terminal's regional settings are.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace qv::inventory
