/*
 * Keeps the lines of an entry in the local table in_items until the entry is saved, and reads the
 * products they refer to from the main database. One column table, kColumns, drives the select,
 * insert and update texts and the values bound to them, so a line goes out and comes back in the
 * same order. addProductLine splits the cost, looks for a line to group with, asks about the
 * maximum and then updates or inserts. The two edit functions change only the InItem in memory;
 * storing it takes a call to updateLine.
 */
#include "inventory/entries/EntryLines.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlRecord>

namespace qv::inventory {

namespace {

// One column of in_items: how it is written from a line and read back into one.
struct ItemColumn {
    // The name is joined into the SQL text as it stands, while the value that get returns is
    // bound.
    const char *name;
    QVariant (*get)(const InItem &);
    void (*set)(InItem &, const QVariant &);
};

// The macro argument serves as both column name and member name, so a member listed this way must
// be spelled like its column.
#define QV_INT(field) {#field, [](const InItem &l) { return QVariant(l.field); }, [](InItem &l, const QVariant &v) { l.field = v.toInt(); }}
#define QV_DBL(field) {#field, [](const InItem &l) { return QVariant(l.field); }, [](InItem &l, const QVariant &v) { l.field = v.toDouble(); }}
#define QV_TXT(field) {#field, [](const InItem &l) { return QVariant(l.field); }, [](InItem &l, const QVariant &v) { l.field = qv::dbText(v); }}
#define QV_CUR(field) {#field, [](const InItem &l) { return l.field.toSql(); }, [](InItem &l, const QVariant &v) { l.field = Currency::fromVariant(v); }}

// The order here fixes the order of the select list, the insert marks and the bound values. A new
// column needs an InItem member, an entry here and a column in in_items, or the built statements
// fail. The two entries written out by hand keep null apart from a value: an invalid date is
// stored as null, and a null costo_leido comes back as nullopt instead of a cost of 0.
const ItemColumn kColumns[] = {
    QV_INT(id), QV_INT(id_prod), QV_DBL(qty), QV_CUR(price), QV_DBL(discount), QV_CUR(price_orig), QV_CUR(price_avg),
    QV_CUR(total), QV_TXT(desc_short), QV_TXT(code), QV_TXT(code_ex), QV_TXT(barcode), QV_CUR(tax), QV_DBL(qty_previo),
    QV_DBL(qty_last), QV_INT(b_talla), QV_INT(id_talla), QV_INT(B_RECIBIDO), QV_TXT(ClaveUnidad), QV_TXT(Unidad),
    QV_TXT(ClaveProdServ), QV_INT(b_relation), QV_INT(is_kit), QV_INT(b_caducidad), QV_INT(b_fechacad),
    {"dt_caducidad", [](const InItem &l) { return l.dt_caducidad.isValid() ? QVariant(l.dt_caducidad) : QVariant(); },
     [](InItem &l, const QVariant &v) { l.dt_caducidad = v.toDate(); }},
    QV_TXT(strdt_caducidad), QV_TXT(NO_LOTE), QV_INT(b_pesado), QV_INT(b_preciolote), QV_INT(id_prov), QV_INT(id_lote),
    QV_CUR(precio_costo), QV_CUR(precio_venta), QV_TXT(obs_), QV_DBL(costo_anteriorNeto), QV_DBL(costo_nuevo),
    QV_INT(b_updatecostprom), QV_DBL(price_nuevo), QV_DBL(tax_nuevo),
    {"costo_leido", [](const InItem &l) { return l.costo_leido ? l.costo_leido->toSql() : QVariant(); },
     [](InItem &l, const QVariant &v) { l.costo_leido = v.isNull() ? std::nullopt : std::optional(Currency::fromVariant(v)); }},
    QV_INT(b_costoleido),
};

#undef QV_INT
#undef QV_DBL
#undef QV_TXT
#undef QV_CUR

QString columnList()
{
    QStringList names;
    for (const ItemColumn &c : kColumns)
        names << QLatin1String(c.name);
    return names.join(QLatin1Char(','));
}

QVariantList valuesOf(const InItem &line)
{
    QVariantList v;
    for (const ItemColumn &c : kColumns)
        v << c.get(line);
    return v;
}

// Values are taken by position, so the query must have selected exactly columnList().
InItem lineOf(const QSqlQuery &q)
{
    InItem line;
    int i = 0;
    for (const ItemColumn &c : kColumns)
        c.set(line, q.value(i++));
    return line;
}

// The condition is appended to the SQL text, so callers pass a fixed one with a single mark and
// leave the searched value to the bound key. The left joins keep a product that has no tax or unit
// row; without a tax row the percentage is 0 and so is the rate. If several products match, the
// first row returned is taken.
std::optional<EntryProduct> readProduct(const QSqlDatabase &main, const QString &where, const QVariant &key)
{
    QSqlQuery q = run(main,
                      QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.price_cost, p.inv_qty, "
                                     "p.id_tax, coalesce(t.perc, 0), p.f_is_kit, p.f_is_weighted, p.b_tallas_colores, "
                                     "p.b_lote, u.name from products p left join cat_taxes t on t.id = p.id_tax "
                                     "left join cat_units u on u.id = p.id_unit where ") +
                          where,
                      {key});
    if (!q.next())
        return std::nullopt;
    EntryProduct p;
    p.id = q.value(0).toInt();
    p.code = dbText(q.value(1));
    p.code_ex = dbText(q.value(2));
    p.barcode = dbText(q.value(3));
    p.desc = dbText(q.value(4));
    p.priceCost = Currency::fromVariant(q.value(5));
    p.stock = q.value(6).toDouble();
    p.taxId = q.value(7).toInt();
    p.rate = rateOfPercent(q.value(8).toDouble());
    p.isKit = q.value(9).toInt() == 1;
    p.isWeighted = q.value(10).toInt() == 1;
    p.hasSizes = q.value(11).toInt() == 1;
    p.isLot = q.value(12).toInt() == 1;
    p.unitName = dbText(q.value(13));
    return p;
}

} // namespace

// An empty table gives 1, which leaves 0 free to mean no line in selectIDProdIn. The key is
// computed, not reserved, so the insert has to follow before another key is asked for.
int maxIDEntradas(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select coalesce(max(id),0) + 1 maximo from in_items"));
}

int selectIDProdIn(const QSqlDatabase &local, int product, int size)
{
    // When several lines match, for example after adding without grouping, the lowest key is
    // returned, so the oldest of them is the one that grows.
    if (size > 0)
        return scalarInt(local, QStringLiteral("select coalesce(min(id),0) from in_items where id_prod = ? and id_talla = ?"),
                         {product, size});
    return scalarInt(local, QStringLiteral("select coalesce(min(id),0) from in_items where id_prod = ?"), {product});
}

std::vector<InItem> readLines(const QSqlDatabase &local)
{
    std::vector<InItem> lines;
    QSqlQuery q = run(local, QStringLiteral("select %1 from in_items order by id").arg(columnList()));
    while (q.next())
        lines.push_back(lineOf(q));
    return lines;
}

std::optional<InItem> readLine(const QSqlDatabase &local, int id)
{
    QSqlQuery q = run(local, QStringLiteral("select %1 from in_items where id = ?").arg(columnList()), {id});
    if (!q.next())
        return std::nullopt;
    return lineOf(q);
}

void insertLine(const QSqlDatabase &local, const InItem &line)
{
    const QVariantList values = valuesOf(line);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    run(local, QStringLiteral("insert into in_items (%1) values (%2)").arg(columnList(), marks.join(QLatin1Char(','))),
        values);
}

void updateLine(const QSqlDatabase &local, const InItem &line)
{
    QStringList sets;
    // The id is among the assigned columns too and is rewritten with its own value; the extra id
    // appended to the values below fills the mark of the where clause.
    for (const ItemColumn &c : kColumns)
        sets << QLatin1String(c.name) + QStringLiteral(" = ?");
    QVariantList values = valuesOf(line);
    values << line.id;
    run(local, QStringLiteral("update in_items set %1 where id = ?").arg(sets.join(QLatin1Char(','))), values);
}

bool deleteLines(const QSqlDatabase &local, const QList<int> &ids)
{
    SqlScript script;
    for (int id : ids)
        script.append({QStringLiteral("delete from in_items where id = ?"), {id}});
    // A copy of a QSqlDatabase refers to the same connection, so the script still runs on the
    // local database.
    QSqlDatabase db = local;
    return runScript(db, script, ScriptOptions{});
}

Currency entryTotal(const QSqlDatabase &local)
{
    // The sum over no lines is null, which coalesce turns into 0.
    return Currency::fromVariant(scalar(local, QStringLiteral("select coalesce(sum(total),0) suma from in_items")));
}

void markReceived(const QSqlDatabase &local, bool received)
{
    run(local, QStringLiteral("update in_items set b_recibido = ?"), {received ? 1 : 0});
}

void clearLines(const QSqlDatabase &local)
{
    run(local, QStringLiteral("delete from in_items"));
}

std::optional<EntryProduct> productByBarcode(const QSqlDatabase &main, const QString &barcode)
{
    // A barcode match wins over a code match, even when the same text is also the code of another
    // product.
    if (auto byBarcode = readProduct(main, QStringLiteral("p.barcode = ?"), barcode.trimmed()))
        return byBarcode;
    // A shop without barcodes types the product's code in the same box.
    return readProduct(main, QStringLiteral("p.code = ?"), barcode.trimmed());
}

std::optional<EntryProduct> productById(const QSqlDatabase &main, int id)
{
    return readProduct(main, QStringLiteral("p.id = ?"), id);
}

bool exceedsMaximum(const QSqlDatabase &main, int product, double qty)
{
    QSqlQuery q = run(main, QStringLiteral("select p.inv_qty, p.inv_min, p.inv_max from products p where p.id = ?"),
                      {product});
    if (!q.next())
        return false;
    // A maximum of 0 is one never set: new products carry it, and every entry would warn.
    const double maximum = q.value(2).toDouble();
    // Reaching the maximum exactly is allowed: with a maximum of 10 and 8 in stock, adding 2
    // passes and adding 3 exceeds it.
    return maximum > 0 && q.value(0).toDouble() + qty > maximum;
}

AddOutcome addProductLine(const QSqlDatabase &main, const QSqlDatabase &local, const EntryProduct &product,
                          const AddRequest &request, const std::function<bool()> &confirmMaximum)
{
    // The question is put only when the maximum is exceeded; without a confirmMaximum function the
    // answer counts as no.
    const auto allowed = [&](double qty) { return !exceedsMaximum(main, product.id, qty) || (confirmMaximum && confirmMaximum()); };

    CostSplit cost = splitCost(request.enteredCost, product.priceCost, product.rate, request.discountPercent,
                               request.costsIncludeTax);
    const LotData lot = request.lot.value_or(LotData{});
    // A lot with its own prices replaces the split with one made from the lot's cost. The discount
    // is carried over as a recorded fraction but is not taken off that cost, and the product's old
    // cost is kept because the average below still weighs it.
    if (request.lot && lot.ownPrices)
        cost = [&] {
            CostSplit own = splitTypedCost(lot.costWithTax, product.rate, request.costsIncludeTax);
            own.discount = cost.discount;
            own.oldCostWithTax = cost.oldCostWithTax;
            return own;
        }();

    const int existing = selectIDProdIn(local, product.id, request.sizeId);
    if (existing > 0 && !request.noGroup && !product.isLot) {
        std::optional<InItem> line = readLine(local, existing);
        // The maximum is tested against the whole grouped quantity, since staged units are not in
        // the product's stock yet: a line of 4 that gets 3 more is tested with 7. Nothing has been
        // written when the answer is a refusal.
        const double qty = line->qty + request.qty;
        if (!allowed(qty))
            return AddOutcome::RefusedMaximum;
        line->qty = qty;
        line->total = (line->price + line->tax) * Currency::fromDouble(qty);
        updateLine(local, *line);
        return AddOutcome::Grouped;
    }
    if (!allowed(request.qty))
        return AddOutcome::RefusedMaximum;

    // Weighs the stock as it was read with the product, so the averages kept in the line belong to
    // that moment; applyQuantityEdit later works from the same figures through qty_previo and
    // costo_anteriorNeto.
    const AverageCost avg = averageCost(cost.oldCostWithTax, product.stock, cost.priceWithTax, request.qty, product.rate);
    InItem l;
    l.id = maxIDEntradas(local);
    l.id_prod = product.id;
    l.qty = request.qty;
    l.code = product.code;
    l.code_ex = product.code_ex;
    l.barcode = product.barcode;
    l.price = cost.price;
    l.tax = cost.tax;
    l.total = cost.priceWithTax * Currency::fromDouble(request.qty);
    l.price_orig = cost.priceWithTax;
    l.discount = cost.discount;
    l.desc_short = request.sizeText.isEmpty() ? product.desc : product.desc + QLatin1Char(' ') + request.sizeText;
    l.qty_previo = product.stock;
    l.qty_last = product.stock + request.qty;
    l.b_talla = product.hasSizes ? 1 : 0;
    l.id_talla = request.sizeId;
    l.is_kit = product.isKit ? 1 : 0;
    l.B_RECIBIDO = request.received;
    l.b_caducidad = product.isLot ? 1 : 0;
    // Without an expiry the date is only a filler, today, and b_fechacad = 0 marks it as such; the
    // save writes a null expiry date in that case.
    l.dt_caducidad = lot.hasExpiry ? lot.expiry : QDate::currentDate();
    l.strdt_caducidad = lot.hasExpiry ? lot.expiryText : QStringLiteral("S/D");
    l.NO_LOTE = lot.number;
    l.b_pesado = product.isWeighted ? 1 : 0;
    l.b_fechacad = lot.hasExpiry ? 1 : 0;
    l.b_preciolote = lot.ownPrices ? 1 : 0;
    l.id_prov = lot.ownPrices ? lot.supplier : 0;
    l.precio_costo = cost.priceWithTax;
    l.precio_venta = lot.ownPrices ? lot.salePrice : Currency();
    l.costo_anteriorNeto = cost.oldCostWithTax.toDouble();
    l.price_nuevo = avg.withoutTax.toDouble();
    l.tax_nuevo = avg.tax.toDouble();
    l.costo_nuevo = avg.withTax.toDouble();
    l.costo_leido = product.priceCost;
    // The flag is 1 only when the price came from the product's own cost. An entered cost above 0
    // or a lot's own prices set it to 0, and the save then does not compare the product's cost on
    // account of this flag.
    l.b_costoleido = request.enteredCost > Currency() || (request.lot && lot.ownPrices) ? 0 : 1;
    insertLine(local, l);
    return AddOutcome::Added;
}

void applyQuantityEdit(InItem &line, double qty, const QString &obs, Currency rate)
{
    line.qty = qty;
    line.total = (line.price + line.tax) * Currency::fromDouble(qty);
    // Starts from the stock noted when the line was added, so repeated edits do not pile up: with
    // 10 before, a quantity of 4 gives 14, and a later 6 gives 16.
    line.qty_last = line.qty_previo + qty;
    line.obs_ = obs;
    // Set before the averages because it is the unit cost that they weigh.
    line.precio_costo = line.price + line.tax;
    const AverageCost a =
        averageAtQuantities(line.precio_costo, qty, Currency::fromDouble(line.costo_anteriorNeto), line.qty_previo, rate);
    line.price_nuevo = a.withoutTax.toDouble();
    line.tax_nuevo = a.tax.toDouble();
    line.costo_nuevo = a.withTax.toDouble();
}

void applyCostEdit(InItem &line, const CostEdit &edit, Currency rate)
{
    const CostSplit s = splitTypedCost(edit.value, rate, edit.valueIncludesTax);
    line.price_orig = s.priceWithTax;
    line.price = s.price;
    line.tax = s.tax;
    line.total = line.price_orig * Currency::fromDouble(line.qty);
    line.desc_short = edit.desc;
    line.precio_costo = line.price_orig;
    // The price is now a typed one, so the save no longer ties it to the product's cost, unless
    // the average is marked for writing below.
    line.b_costoleido = 0;
    // The save writes the average only for a line marked so.
    line.b_updatecostprom = edit.averagePanel && edit.updateAverage ? 1 : 0;
    // Without the mark the line keeps the averages it already had.
    if (line.b_updatecostprom == 1) {
        line.price_nuevo = edit.priceNuevo.toDouble();
        line.tax_nuevo = edit.taxNuevo.toDouble();
        line.costo_nuevo = edit.costoNuevo.toDouble();
    }
}

} // namespace qv::inventory
