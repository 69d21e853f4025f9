/*
 * Stages kit parts and colour variants in the terminal's local tables, while the main database is
 * only read, for unit prices and supplies. Kit additions of every kind share one insert builder
 * and go through runLocal, and kitParts reads them back with the rowid that later changes and
 * deletions need. A recipe is first built in memory, by adding supplies and then setting their
 * quantities, and reaches kit_parts only through addSupplies. Variants get their ids locally and
 * carry b_new, which decides whether a deletion must also be reported for the main database.
 */
#include "products/editor/ProductParts.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "products/editor/PriceRules.h"

#include <algorithm>

namespace qv::products {

namespace {

// The ten bound values must keep the order of the columns; NO_FRAC_UNIDAD is a literal 0 between
// them, and only changeKitPart gives it another value. The name is cut to 250 characters and the
// unit to 55 before binding. Callers that pass no amounts store zero for both prices.
SqlStatement kitRow(int idProd, double qty, int nTipo, const QString &name, int bCustom, Currency unitario = {},
                    Currency precio = {}, const QString &unit = {}, double agranel = 0, double presentacion = 0)
{
    return {QStringLiteral("insert into kit_parts (id_prod, qty, nTipo, name_desc, b_custom, unitario, precio, "
                           "NO_FRAC_UNIDAD, unidad, qty_agranel, qty_presentacion) values (?,?,?,?,?,?,?,0,?,?,?)"),
            {idProd, qty, nTipo, name.left(250), bCustom, unitario.toSql(), precio.toSql(), unit.left(55), agranel,
             presentacion}};
}

} // namespace

// The rowid is the only key that tells rows apart, since every ingredient row has id_prod -1.
// Ordering by it keeps the list stable between reads. The value indexes below follow the column
// order of the select.
std::vector<KitPart> kitParts(const QSqlDatabase &local)
{
    std::vector<KitPart> rows;
    QSqlQuery q = run(local, QStringLiteral("select rowid, id_prod, qty, nTipo, name_desc, b_custom, unitario, precio, "
                                            "NO_FRAC_UNIDAD, unidad, qty_agranel, qty_presentacion from kit_parts "
                                            "order by rowid"));
    while (q.next()) {
        KitPart p;
        p.rowId = q.value(0).toLongLong();
        p.idProd = q.value(1).toInt();
        p.qty = q.value(2).toDouble();
        p.nTipo = q.value(3).toInt();
        p.nameDesc = dbText(q.value(4));
        p.bCustom = q.value(5).toInt();
        p.unitario = Currency::fromVariant(q.value(6));
        p.precio = Currency::fromVariant(q.value(7));
        p.noFrac = q.value(8).toInt();
        p.unidad = dbText(q.value(9));
        p.qtyAgranel = q.value(10).toDouble();
        p.qtyPresentacion = q.value(11).toDouble();
        rows.push_back(p);
    }
    return rows;
}

// precio already includes the quantity, so it is summed as it stands. Only product rows carry an
// amount: 2 pieces at 10.50 plus an ingredient and a category give 21.00.
Currency sum_amountkits(const QSqlDatabase &local)
{
    Currency total;
    for (const KitPart &p : kitParts(local))
        total += p.precio;
    return total;
}

// When config has tax_included = 1 the stored price is taken as final; otherwise the product's tax
// is added, so 100 at 16 percent gives 116.00. The left joins keep the product's row when it has
// no tax or no main price, and a missing percentage counts as 0.
Currency kitUnitPrice(const QSqlDatabase &main, int productId)
{
    const QVariant v = scalar(main,
                              QStringLiteral("select iif(c.tax_included = 1, round(coalesce(pp.price,0),2), "
                                             "round(pp.price + (pp.price * (cast(coalesce(t.perc,0) as float)/100)),2)) "
                                             "from products p "
                                             "left join PRODUCTS_PRICES pp on pp.id_product = p.id and pp.is_main = 1 "
                                             "left join cat_taxes t on t.id = p.id_tax "
                                             "left join config c on c.id = 1 where p.id = ?"),
                              {productId});
    return Currency::fromVariant(v).roundTo(-2);
}

// Kits are refused first, so a kit never nests in another. The duplicate check is limited to nTipo
// 0 because id_prod also holds category ids: product 5 and category 5 may stand side by side. The
// unit price is stored beside the rounded total, for example 33.33 and, for 3 pieces rounded to
// whole units, 100.
Refusal addKitProduct(const QSqlDatabase &main, const QSqlDatabase &local, int productId, bool productIsKit, double qty,
                      const QString &desc, const QString &unit, int roundingDigit)
{
    if (productIsKit)
        return {QStringLiteral("No se puede incluir un kit dentro de un kit."), true};
    if (scalarInt(local, QStringLiteral("select count(*) from kit_parts where id_prod = ? and nTipo = 0"), {productId}) > 0)
        return {QStringLiteral("El producto ya se encuentra en la lista."), false};
    const Currency unitario = kitUnitPrice(main, productId);
    const Currency precio = (unitario * Currency::fromDouble(qty)).roundTo(roundingDigit);
    if (!runLocal(local, {kitRow(productId, qty, 0, desc, 0, unitario, precio, unit)}))
        return {QStringLiteral("No se finalizo la operación realize de nuevo"), false};
    return {};
}

// Here id_prod holds the category's id, so the duplicate check looks at nTipo 1 rows only. The row
// is stored without prices and adds nothing to the suggested kit price.
Refusal addKitCategory(const QSqlDatabase &local, int categoryId, double qty, const QString &name)
{
    if (scalarInt(local, QStringLiteral("select count(id_prod) from kit_parts where id_prod = ? and nTipo = 1"),
                  {categoryId}) > 0)
        return {QStringLiteral("Esta categoría ya esta agregado."), true};
    runLocal(local, {kitRow(categoryId, qty, 1, name, 0)});
    return {};
}

// The names "A" and "B" become one row "A + B" when combined, and two rows otherwise, each with
// quantity 1. The separate rows go in one script and so in one transaction: all are stored or
// none. An empty combined name adds no row.
void addIngredients(const QSqlDatabase &local, const QStringList &names, bool combined)
{
    SqlScript script;
    if (combined) {
        const QString joined = names.join(QStringLiteral(" + "));
        if (!joined.isEmpty())
            script.append(kitRow(-1, 1, -1, joined, 0));
    } else {
        for (const QString &n : names)
            script.append(kitRow(-1, 1, -1, n, 0));
    }
    runLocal(local, script);
}

// A quantity of 3 by halves is stored as "3 Ing personalizado (Mitades)" with qty 3 and b_custom
// 2; without halves b_custom is 1.
void addCustomIngredients(const QSqlDatabase &local, int qty, bool halves)
{
    QString name = QString::number(qty) + QStringLiteral(" Ing personalizado");
    if (halves)
        name += QStringLiteral(" (Mitades)");
    runLocal(local, {kitRow(-1, qty, -1, name, halves ? 2 : 1)});
}

// The bulk stock is calculated in the query: 4 presentations of 2.5 give 10.
std::vector<Supply> supplies(const QSqlDatabase &main)
{
    std::vector<Supply> rows;
    QSqlQuery q = run(main, QStringLiteral("select p.id, p.inv_qty, p.desc_short, p.presentacion, "
                                           "(p.inv_qty * p.presentacion) qty_agranel, u.name unidad from cat_cats c "
                                           "left join products p on p.id_cat = c.id "
                                           "left join cat_units u on u.id = p.id_unit where c.b_notventa = 1"));
    // The fields are filled by position, and the select's order differs from the struct's: column
    // 3, the presentation, goes last, after the bulk quantity and the unit.
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toDouble(), dbText(q.value(2)), q.value(4).toDouble(),
                        dbText(q.value(5)), q.value(3).toDouble()});
    return rows;
}

// Touches only the list in memory. The new row starts with both quantities at 0 and takes the
// supply's presentation size, which setRecipeQuantity needs to convert the bulk amount.
QString addRecipeRow(std::vector<RecipeRow> &recipe, const Supply &s)
{
    if (std::any_of(recipe.begin(), recipe.end(), [&](const RecipeRow &r) { return r.idProd == s.id; }))
        return QStringLiteral("El producto ya se encuentra capturado");
    recipe.push_back({s.id, s.unidad, 0, s.desc, 0, s.qtyPresentacion});
    return {};
}

// Converts bulk into presentations: 500 with a presentation of 1000 gives a quantity of 0.5. The
// zero test guards the division, and a refusal leaves the row as it was.
QString setRecipeQuantity(RecipeRow &row, double bulk)
{
    if (bulk <= 0)
        return QStringLiteral("No se ha capturado un valor valido");
    if (row.qtyPresentacion == 0)
        return QStringLiteral("El insumo no tiene presentación capturada.");
    row.qtyAgranel = bulk;
    row.qty = bulk / row.qtyPresentacion;
    return {};
}

// All supplies go in one transaction. Both the presentations and the bulk amount are stored, with
// the unit; the prices stay at zero, so supplies do not change sum_amountkits.
void addSupplies(const QSqlDatabase &local, const std::vector<RecipeRow> &recipe)
{
    SqlScript script;
    for (const RecipeRow &r : recipe)
        script.append(kitRow(r.idProd, r.qty, 100, r.desc, 0, {}, {}, r.unidad, r.qtyAgranel, r.qtyPresentacion));
    runLocal(local, script);
}

// The total is recalculated from the unit price stored when the part was added, without reading
// the main database again: 10.50 with a new quantity of 3 gives 31.50. Rows stored at price zero
// remain at zero.
bool changeKitPart(const QSqlDatabase &local, qint64 rowId, double qty, int fraction)
{
    const Currency unitario = Currency::fromVariant(scalar(local, QStringLiteral("select unitario from kit_parts "
                                                                                  "where rowid = ?"),
                                                           {rowId}));
    const Currency precio = unitario * Currency::fromDouble(qty);
    return runLocal(local, {{QStringLiteral("update kit_parts set qty = ?, precio = ?, NO_FRAC_UNIDAD = ? where rowid = ?"),
                             {qty, precio.toSql(), fraction, rowId}}});
}

bool deleteKitPart(const QSqlDatabase &local, qint64 rowId)
{
    return runLocal(local, {{QStringLiteral("delete from kit_parts where rowid = ?"), {rowId}}});
}

bool clearKitParts(const QSqlDatabase &local)
{
    return runLocal(local, {{QStringLiteral("delete from kit_parts"), {}}});
}

// A fraction of 8 gives 0.125 and 3 gives 0.33333. Zero is refused before the division.
std::optional<double> fractionQuantity(int fraction)
{
    if (fraction <= 0)
        return std::nullopt;
    return RoundTo(1.0 / fraction, -5);
}

// ---- Variants ------------------------------------------------------------------------

namespace {

// variantRow reads these columns by position, so a change in their order must be made there too.
const char *VariantColumns = "id, code_color, clv_color, b_existe, desc_, precio_venta, precio_mayoreo, existencia, "
                             "tallas, b_new";

Variant variantRow(const QSqlQuery &q)
{
    Variant v;
    v.id = q.value(0).toInt();
    v.codeColor = dbText(q.value(1));
    v.clvColor = dbText(q.value(2));
    v.bExiste = q.value(3).toInt();
    v.desc = dbText(q.value(4));
    v.precioVenta = Currency::fromVariant(q.value(5));
    // A null wholesale price stays absent instead of becoming 0, so that "no price" and "price
    // zero" remain different when the row is written back.
    if (!q.value(6).isNull())
        v.precioMayoreo = Currency::fromVariant(q.value(6));
    v.existencia = q.value(7).toDouble();
    v.tallas = dbText(q.value(8));
    v.bNew = q.value(9).toInt();
    return v;
}

// An invalid QVariant is bound as SQL null.
QVariant optionalMoney(const std::optional<Currency> &c)
{
    return c ? c->toSql() : QVariant();
}

} // namespace

std::vector<Variant> variants(const QSqlDatabase &local)
{
    std::vector<Variant> rows;
    QSqlQuery q = run(local,
                      QStringLiteral("select %1 from tbl_tallascolores order by id").arg(QLatin1String(VariantColumns)));
    while (q.next())
        rows.push_back(variantRow(q));
    return rows;
}

std::optional<Variant> variant(const QSqlDatabase &local, int id)
{
    QSqlQuery q = run(local, QStringLiteral("select %1 from tbl_tallascolores where id = ?").arg(QLatin1String(VariantColumns)),
                      {id});
    if (!q.next())
        return std::nullopt;
    return variantRow(q);
}

// Texts are trimmed, and all but the colour code are put in upper case, for the stored row only; v
// keeps what was typed. v gets its id and b_new only after the insert succeeds, so a refused new
// variant still has id 0 and can be stored again.
QString storeVariant(const QSqlDatabase &local, Variant &v)
{
    if (v.codeColor.trimmed().isEmpty())
        return QStringLiteral("No se ha capturado el color.");
    // Both statements share these eight values in this order; the id is appended as the ninth, for
    // the insert's id column or the update's where clause.
    const QVariantList values{v.codeColor.trimmed(), v.clvColor.trimmed().toUpper(), v.desc.trimmed().toUpper(),
                              v.precioVenta.toSql(), optionalMoney(v.precioMayoreo), v.existencia,
                              v.tallas.trimmed().toUpper(), v.bExiste};
    QString error;
    // A copied QSqlDatabase still refers to the same connection, so the script runs on the
    // terminal's file.
    QSqlDatabase db = local;
    if (v.id == 0) {
        // The first variant gets id 1, and after ids 1, 2 and 5 comes 6.
        const int id = scalarInt(local, QStringLiteral("select (coalesce(max(id),0) + 1) from tbl_tallascolores"));
        if (!runScript(db, {{QStringLiteral("insert into tbl_tallascolores (code_color, clv_color, desc_, precio_venta, "
                                            "precio_mayoreo, existencia, tallas, b_existe, id, b_new) "
                                            "values (?,?,?,?,?,?,?,?,?,1)"),
                             values + QVariantList{id}}},
                       {}, &error))
            return error.isEmpty() ? QStringLiteral("No se finalizo la operación realize de nuevo") : error;
        v.id = id;
        v.bNew = 1;
        return {};
    }
    // b_new is left out on purpose of the columns set: a variant added in this session stays
    // marked as new however often it is edited.
    if (!runScript(db, {{QStringLiteral("update tbl_tallascolores set code_color = ?, clv_color = ?, desc_ = ?, "
                                        "precio_venta = ?, precio_mayoreo = ?, existencia = ?, tallas = ?, b_existe = ? "
                                        "where id = ?"),
                         values + QVariantList{v.id}}},
                   {}, &error))
        return error.isEmpty() ? QStringLiteral("No se finalizo la operación realize de nuevo") : error;
    return {};
}

// The copy is marked b_new 1 even when its source is a saved variant, so deleting it later is not
// reported as a deletion of a saved row. Nullopt means the source row is missing or the insert was
// refused.
std::optional<int> repeatVariant(const QSqlDatabase &local, int id)
{
    const std::optional<Variant> v = variant(local, id);
    if (!v)
        return std::nullopt;
    const int next = scalarInt(local, QStringLiteral("select (coalesce(max(id),0) + 1) from tbl_tallascolores"));
    if (!runLocal(local, {{QStringLiteral("insert into tbl_tallascolores (id, code_color, clv_color, desc_, precio_venta, "
                                          "precio_mayoreo, existencia, tallas, b_existe, b_new) "
                                          "values (?,?,?,?,?,NULL,?,?,?,1)"),
                           {next, v->codeColor.trimmed(), v->clvColor.trimmed(), v->desc.trimmed(),
                            v->precioVenta.toSql(), v->existencia, v->tallas.trimmed(), v->bExiste}}}))
        return std::nullopt;
    return next;
}

// The row is read before it is deleted, because b_new is gone afterwards.
bool deleteVariant(const QSqlDatabase &local, int id, QList<int> &deleted)
{
    const std::optional<Variant> v = variant(local, id);
    if (!v)
        return false;
    if (!runLocal(local, {{QStringLiteral("delete from tbl_tallascolores where id = ?"), {id}}}))
        return false;
    // Only saved variants are reported, and only once the local delete has succeeded; a new one
    // has no row in the main database to remove.
    if (v->bNew == 0)
        deleted << id;
    return true;
}

} // namespace qv::products
