/*
 * Works out product prices from cost, tax and percentage, and keeps the prices, time modifiers and
 * taxes under edit in tables of the local database. The arithmetic functions take the rules as a
 * PriceSettings and touch no database; recalc_prices and load_price_lists join them to the staged
 * rows. The queries on the main database only read, while changes go to prices_shadow,
 * PRICE_DEFINITIONS_MODS and tmp_impuesto through runLocal. A modifier belongs to a price through
 * id_pd, which holds the price's id_pdef.
 */
#include "products/editor/PriceRules.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/session/Config.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qv::products {

// The copy is a second handle on the same connection, so the script runs on the caller's database.
bool runLocal(const QSqlDatabase &local, const SqlScript &script)
{
    QSqlDatabase db = local;
    return runScript(db, script, {});
}

namespace {

// A percentage with eight decimals, as an exact multiplier.
__int128 percentScaled(double percent)
{
    // Rounding to an integer here keeps the noise of the double out of the money arithmetic: 12.5
    // becomes 1250000000.
    return __int128(std::llround(percent * 1e8));
}

// Divides once, at the end, so there is a single rounding. A raw amount of 1000000 at 16 percent
// is 1000000 * 1600000000 / 10000000000 = 160000. The product needs 128 bits: at 16 percent, 64
// bits would overflow from a raw amount of about 5.8 thousand million.
Currency fromPercentOf(Currency base, double percent)
{
    return Currency::fromRaw(divideHalfEven(__int128(base.raw()) * percentScaled(percent), __int128(100) * 100000000));
}

// 1 + t / 100 as an amount.
Currency taxFactor(double taxPercent)
{
    // For a tax of 16 this is 1.16; dividing by it takes an included tax out of an amount.
    return Currency::fromUnits(1) + fromPercentOf(Currency::fromUnits(1), taxPercent);
}

} // namespace

// Only the multi-tax flag needs the database. If reading it fails, the failure is logged and the
// flag keeps its default, so the editor still gets usable settings.
PriceSettings PriceSettings::current(TdmData &dm)
{
    PriceSettings s;
    s.costIncludesTax = Config::TaxIncludedCosto();
    s.saleIncludesTax = Config::TaxIncluded();
    s.percentOnTyped = Config::PercTGInclude();
    try {
        s.multiTax = dm.multi_impuesto_activado();
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("Editor de productos: CONFIG no se leyó: %1").arg(QString::fromUtf8(e.what())));
    }
    return s;
}

// 100 at 30 percent gives 130; a negative percentage lowers the amount.
Currency withPercent(Currency base, double percent)
{
    return base + fromPercentOf(base, percent);
}

// The amount a price percentage is applied to. With a tax of 16, a cost of 116 that includes it
// gives 100 if sale prices exclude tax and 116 if they include it; a cost of 100 without tax gives
// 100 or 116 likewise.
Currency priceBase(Currency cost, double taxPercent, const PriceSettings &s)
{
    // In these modes the typed cost is the base and the tax is not looked at, which lets the
    // callers pass 0 for it under multi-tax.
    if (s.multiTax || s.percentOnTyped)
        return cost;
    Currency n, w;
    if (s.costIncludesTax) {
        n = cost / taxFactor(taxPercent);
        // Taken straight from the cost, since dividing and multiplying back could change the last
        // decimal.
        w = cost;
    } else {
        n = cost;
        w = withPercent(n, taxPercent);
    }
    return s.saleIncludesTax ? w : n;
}

// Prepares both amounts for profitPercent. In multi-tax mode, unless percentages go on the typed
// amounts, included tax is taken out: with a tax of 16, cost 116 and final price 232 become 100
// and 200, a profit of 100 percent. In the other modes both stay as typed.
PercentBasis percentBasis(Currency cost, Currency final, double taxPercent, const PriceSettings &s)
{
    PercentBasis b{cost, final};
    if (s.multiTax && !s.percentOnTyped) {
        if (s.costIncludesTax)
            b.cost = cost / taxFactor(taxPercent);
        if (s.saleIncludesTax)
            b.final = final / taxFactor(taxPercent);
    }
    return b;
}

std::optional<double> profitPercent(const PercentBasis &b)
{
    // A zero or negative cost has no meaningful percentage, and zero would divide by zero; callers
    // must handle the empty result.
    if (b.cost <= Currency())
        return std::nullopt;
    // Both amounts are raw, so their scale cancels out: cost 80 and final price 100 give 25.
    return double((b.final - b.cost).raw()) / double(b.cost.raw()) * 100.0;
}

// ---- prices_shadow ------------------------------------------------------------

namespace {

// The order is a contract: priceRow reads by these positions, priceValues lists its values in the
// same order, and the inserts have one placeholder per column. A new column has to be added in all
// of them and in updateStagedPrice.
const char *PriceColumns = "id, id_product, id_pdef, price_name, percent, price, is_main, id_cat, B_PROVEEDOR, "
                           "b_concat, value_inc, validate_qty, b_comparativo, b_tarifarenta";

PriceRow priceRow(const QSqlQuery &q)
{
    PriceRow r;
    r.id = q.value(0).toInt();
    r.idProduct = q.value(1).toInt();
    r.idPdef = q.value(2).toInt();
    r.name = dbText(q.value(3));
    r.percent = q.value(4).toDouble();
    r.price = Currency::fromVariant(q.value(5));
    r.isMain = q.value(6).toInt();
    r.idCat = q.value(7).toInt();
    r.bProveedor = q.value(8).toInt();
    r.bConcat = q.value(9).toInt();
    r.valueInc = Currency::fromVariant(q.value(10));
    r.validateQty = q.value(11).toInt();
    r.bComparativo = q.value(12).toInt();
    r.bTarifaRenta = q.value(13).toInt();
    return r;
}

QVariantList priceValues(const PriceRow &r)
{
    // The name is cut to 25 characters on every write through here, so a longer one comes back
    // shortened from stagedPrices.
    return {r.id,     r.idProduct,         r.idPdef,      r.name.left(25),  r.percent,
            r.price.toSql(), r.isMain,     r.idCat,       r.bProveedor,     r.bConcat,
            r.valueInc.toSql(), r.validateQty, r.bComparativo, r.bTarifaRenta};
}

} // namespace

std::vector<PriceRow> stagedPrices(const QSqlDatabase &local)
{
    std::vector<PriceRow> rows;
    QSqlQuery q = run(local, QStringLiteral("select %1 from prices_shadow order by id").arg(QLatin1String(PriceColumns)));
    while (q.next())
        rows.push_back(priceRow(q));
    return rows;
}

// A row with id 0 gets the next free number, 1 in an empty table, and the caller finds it in
// row.id afterwards.
bool stagePrice(const QSqlDatabase &local, PriceRow &row)
{
    if (row.id == 0)
        row.id = scalarInt(local, QStringLiteral("select coalesce(max(id),0) + 1 from prices_shadow"));
    return runLocal(local, {{QStringLiteral("insert into prices_shadow (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                 .arg(QLatin1String(PriceColumns)),
                             priceValues(row)}});
}

bool updateStagedPrice(const QSqlDatabase &local, const PriceRow &row)
{
    QVariantList v = priceValues(row);
    // priceValues puts the id first, but the update needs it last, for its where clause.
    v.removeFirst();
    v << row.id;
    return runLocal(local, {{QStringLiteral("update prices_shadow set id_product = ?, id_pdef = ?, price_name = ?, "
                                            "percent = ?, price = ?, is_main = ?, id_cat = ?, B_PROVEEDOR = ?, "
                                            "b_concat = ?, value_inc = ?, validate_qty = ?, b_comparativo = ?, "
                                            "b_tarifarenta = ? where id = ?"),
                             v}});
}

// Takes the price's time modifiers along, so none is left pointing at a price that is gone.
bool deleteStagedPrice(const QSqlDatabase &local, int idPdef)
{
    return runLocal(local, {{QStringLiteral("delete from PRICE_DEFINITIONS_MODS where id_pd = ?"), {idPdef}},
                            {QStringLiteral("delete from prices_shadow where id_pdef = ?"), {idPdef}}});
}

// Goes by row id and only clears the flag on the other rows; the given row keeps whatever it had.
// set_main_price goes by id_pdef and also sets the flag.
bool keepOnlyMain(const QSqlDatabase &local, int id)
{
    return runLocal(local, {{QStringLiteral("update prices_shadow set is_main = 0 where id <> ?"), {id}}});
}

// Clearing first leaves no other price marked. If no row has this id_pdef, the product ends up
// without a main price, which has_main_price can tell.
bool set_main_price(const QSqlDatabase &local, int idPdef)
{
    return runLocal(local, {{QStringLiteral("update prices_shadow set is_main = 0"), {}},
                            {QStringLiteral("update prices_shadow set is_main = 1 where id_pdef = ?"), {idPdef}}});
}

bool has_main_price(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select count(is_main) from prices_shadow where is_main = 1")) > 0;
}

// The prices themselves stay. Afterwards recalc_prices must be called with in.fixed set, or it
// would bring every price down to the bare base.
bool fixStagedPrices(const QSqlDatabase &local)
{
    return runLocal(local, {{QStringLiteral("update prices_shadow set percent = 0"), {}}});
}

// Replaces all staged prices with a single main one at 0 percent, so the total is the price itself
// and not a result of cost plus percentage.
bool kitTotalAsOnlyPrice(const QSqlDatabase &local, Currency total)
{
    return runLocal(local, {{QStringLiteral("delete from prices_shadow"), {}},
                            {QStringLiteral("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, "
                                            "is_main, price, b_proveedor) values (1, 0, -1, ?, 0, 1, ?, 0)"),
                             {QStringLiteral("PRECIO PÚBLICO"), total.toSql()}}});
}

namespace {

// A tax that cannot be read counts as 0 percent, so prices are still calculated, as if untaxed.
double taxPercentFor(TdmData &dm, int taxId)
{
    try {
        return dm.GetTaxPerc(taxId);
    } catch (const DbError &) {
        return 0;
    }
}

} // namespace

// Sets every staged price to the base plus its own percentage: with a base of 100, rows at 30 and
// 50 percent become 130 and 150. Fixed prices are left alone.
void recalc_prices(TdmData &dm, const PriceInputs &in)
{
    if (in.fixed)
        return;
    const PriceSettings s = PriceSettings::current(dm);
    const Currency base = priceBase(in.cost, s.multiTax ? 0 : taxPercentFor(dm, in.taxId), s);
    SqlScript script;
    for (const PriceRow &r : stagedPrices(dm.dbLocal()))
        script.append({QStringLiteral("update prices_shadow set price = ? where id = ?"),
                       {withPercent(base, r.percent).toSql(), r.id}});
    runLocal(dm.dbLocal(), script);
}

void load_price_lists(TdmData &dm, const PriceInputs &in)
{
    if (in.fixed)
        return;
    // Custom prices keep their rows and percentages and only follow the cost; the others are
    // replaced by the definitions.
    if (in.custom) {
        recalc_prices(dm, in);
        return;
    }
    // The supplier's own list is used only if the option is on and the supplier has prices
    // assigned. When that check fails with a database error, the general definitions are used.
    bool bySupplier = false;
    try {
        bySupplier = Config::UsePriceProv() && dm.validate_priceasignadoProv(in.supplierId);
    } catch (const DbError &) {
    }
    // Both tables are read through the same select list, so the positions below hold for either
    // one.
    const QString select = QStringLiteral("select p.id, p.name, p.percent, p.is_main, p.f_autocreate, p.B_COMPARATIVO ");
    QSqlQuery q = bySupplier ? run(dm.dbQXV2(), select + QStringLiteral("from price_forproveedor p where p.id_provedor = ? "
                                                                        "order by p.id"),
                                   {in.supplierId})
                             : run(dm.dbQXV2(), select + QStringLiteral("from price_definitions p order by p.id"));
    const PriceSettings s = PriceSettings::current(dm);
    const Currency base = priceBase(in.cost, s.multiTax ? 0 : taxPercentFor(dm, in.taxId), s);
    // The delete travels in the same script as the inserts, so the staged rows stay untouched
    // until all definitions have been read.
    SqlScript script = {{QStringLiteral("delete from prices_shadow"), {}}};
    int id = 0;
    while (q.next()) {
        // Only definitions marked for automatic creation are staged. Numbering counts just those:
        // flags 1, 0, 1 give the ids 1 and 2.
        if (q.value(4).toInt() != 1)
            continue;
        PriceRow r;
        r.id = ++id;
        r.idPdef = q.value(0).toInt();
        r.name = dbText(q.value(1));
        r.percent = q.value(2).toDouble();
        r.price = withPercent(base, r.percent);
        r.isMain = q.value(3).toInt();
        r.bComparativo = q.value(5).toInt();
        r.bProveedor = bySupplier ? 1 : 0;
        script.append({QStringLiteral("insert into prices_shadow (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                           .arg(QLatin1String(PriceColumns)),
                       priceValues(r)});
    }
    runLocal(dm.dbLocal(), script);
}

QString moneyText(Currency value)
{
    // "$,.00": grouped thousands, two decimals, the same on every terminal.
    QLocale c(QLocale::English, QLocale::UnitedStates);
    // The rounding is done on the Currency, before the conversion to double, so toString only
    // formats: 1234.5 becomes $1,234.50.
    return QStringLiteral("$") + c.toString(value.roundTo(-2).toDouble(), 'f', 2);
}

// Gives one line such as "Costo : $100.00|MAYOREO : $130.00". The prices come in id order, so
// equal staged prices give equal text and two snapshots can be compared.
QString priceSnapshot(const QSqlDatabase &local, Currency cost)
{
    QString s = QStringLiteral("Costo : ") + moneyText(cost);
    for (const PriceRow &r : stagedPrices(local))
        s += QStringLiteral("|") + r.name + QStringLiteral(" : ") + moneyText(r.price);
    return s;
}

// ---- Time modifiers --------------------------------------------------------------

namespace {

// modifierRow depends on this order: the days sit at positions 4 to 10, Monday first, and the
// amount at 11.
const char *ModColumns = "ID_M, ID_PD, TIME_FROM, TIME_TO, F_MON, F_TUE, F_WED, F_THU, F_FRI, F_SAT, F_SUN, PRICE_MOD";

// Cutting to eight characters drops fractions, so "08:30:00.000" reads as 08:30:00. Text without
// seconds such as "08:30" fails that format and is read by the second one; anything else gives an
// invalid QTime.
QTime timeOf(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    QTime t = QTime::fromString(s.left(8), QStringLiteral("hh:mm:ss"));
    return t.isValid() ? t : QTime::fromString(s, QStringLiteral("hh:mm"));
}

TimeModifier modifierRow(const QSqlQuery &q)
{
    TimeModifier m;
    m.idM = q.value(0).toInt();
    m.idPd = q.value(1).toInt();
    m.from = timeOf(q.value(2));
    m.to = timeOf(q.value(3));
    for (int i = 0; i < 7; ++i)
        m.days[size_t(i)] = q.value(4 + i).toInt() == 1 ? 1 : 0;
    m.amount = Currency::fromVariant(q.value(11));
    return m;
}

} // namespace

std::vector<TimeModifier> modifiersOf(const QSqlDatabase &local, int idPd)
{
    std::vector<TimeModifier> rows;
    QSqlQuery q = run(local, QStringLiteral("select %1 from PRICE_DEFINITIONS_MODS where id_pd = ? order by ID_M")
                                 .arg(QLatin1String(ModColumns)),
                      {idPd});
    while (q.next())
        rows.push_back(modifierRow(q));
    return rows;
}

std::optional<TimeModifier> modifier(const QSqlDatabase &local, int idM)
{
    QSqlQuery q = run(local, QStringLiteral("select %1 from PRICE_DEFINITIONS_MODS where ID_M = ?")
                                 .arg(QLatin1String(ModColumns)),
                      {idM});
    if (!q.next())
        return std::nullopt;
    return modifierRow(q);
}

// Returns the reason a modifier cannot be stored, or an empty text if it can. It compares with the
// staged modifiers of the same price only, so different prices may share hours.
QString modifierRefusal(const QSqlDatabase &local, const TimeModifier &m)
{
    if (std::all_of(m.days.begin(), m.days.end(), [](int d) { return d == 0; }))
        return QStringLiteral("Se debe de seleccionar almenos un día.");
    // A window cannot run past midnight: 22:00 to 02:00 is refused and has to be entered as two
    // modifiers.
    if (m.from > m.to)
        return QStringLiteral("La hora inicial debe ser menor a la hora final.");
    for (const TimeModifier &other : modifiersOf(local, m.idPd)) {
        // An edited modifier is already in the table and would otherwise collide with itself. A
        // new one has idM 0, which no stored row gets, as numbering starts at 1.
        if (other.idM == m.idM)
            continue;
        // Windows clash only on a common day: 09:00 to 12:00 on Monday and 12:00 to 14:00 on
        // Monday are refused, but the second is accepted on Tuesday.
        bool sharedDay = false;
        for (size_t i = 0; i < 7; ++i)
            sharedDay = sharedDay || (m.days[i] == 1 && other.days[i] == 1);
        // Both ends count at sale time, so touching windows meet.
        if (sharedDay && m.from <= other.to && other.from <= m.to)
            return QStringLiteral("El horario se cruza con otro modificador del mismo precio.");
    }
    return {};
}

// Inserts when idM is 0 and hands the new number back in m; otherwise updates that row, leaving
// its price link as it is. Overlaps are not checked here, so modifierRefusal has to be asked
// first.
bool storeModifier(const QSqlDatabase &local, TimeModifier &m)
{
    // Times, days and amount are in the order both statements expect; the insert puts the ids in
    // front and the update appends the id for its where clause.
    QVariantList v{m.from.toString(QStringLiteral("hh:mm:ss")), m.to.toString(QStringLiteral("hh:mm:ss"))};
    for (int d : m.days)
        v << d;
    v << m.amount.toSql();
    if (m.idM == 0) {
        m.idM = scalarInt(local, QStringLiteral("select coalesce(max(id_m),0) + 1 from PRICE_DEFINITIONS_MODS"));
        return runLocal(local, {{QStringLiteral("insert into PRICE_DEFINITIONS_MODS (id_m, id_p, id_pd, time_from, "
                                                "time_to, f_mon, f_tue, f_wed, f_thu, f_fri, f_sat, f_sun, price_mod) "
                                                "values (?,0,?,?,?,?,?,?,?,?,?,?,?)"),
                                 QVariantList{m.idM, m.idPd} + v}});
    }
    return runLocal(local, {{QStringLiteral("update PRICE_DEFINITIONS_MODS set time_from = ?, time_to = ?, f_mon = ?, "
                                            "f_tue = ?, f_wed = ?, f_thu = ?, f_fri = ?, f_sat = ?, f_sun = ?, "
                                            "price_mod = ? where id_m = ?"),
                             v << m.idM}});
}

bool deleteModifier(const QSqlDatabase &local, int idM)
{
    return runLocal(local, {{QStringLiteral("delete from PRICE_DEFINITIONS_MODS where ID_M = ?"), {idM}}});
}

// ---- tmp_impuesto ------------------------------------------------------------------

int CopyImpuestosToLocal(const QSqlDatabase &main, const QSqlDatabase &local, int product)
{
    // The left join keeps a product's tax even when its cat_taxes row no longer exists; the
    // descriptive fields are then null.
    QSqlQuery q = run(main, QStringLiteral("select i.id, i.id_producto, i.id_tax, t.clave, t.name, t.perc, "
                                           "t.valor_tasa, t.factor from products_impuestos i "
                                           "left join cat_taxes t on t.id = i.id_tax where i.id_producto = ? "
                                           "order by i.id"),
                      {product});
    SqlScript script = {{QStringLiteral("delete from tmp_impuesto"), {}}};
    int n = 0;
    while (q.next()) {
        ++n;
        // Rows are renumbered from 1 in the order of the main table, and id_relacion receives the
        // product's id. The values are picked by position and do not follow the select's order, so
        // a change to one list must be matched in the other.
        script.append({QStringLiteral("insert into tmp_impuesto (id, id_relacion, id_tax, desc_, tasa, factor, clave, "
                                      "percent) values (?,?,?,?,?,?,?,?)"),
                       {n, q.value(1).toInt(), q.value(2).toInt(), dbText(q.value(4)), dbText(q.value(6)),
                        dbText(q.value(7)), dbText(q.value(3)).trimmed(), q.value(5).toDouble()}});
    }
    // A result of 0 covers both a product without taxes and a script that did not succeed.
    return runLocal(local, script) ? n : 0;
}

std::vector<TaxRow> stagedTaxes(const QSqlDatabase &local)
{
    std::vector<TaxRow> rows;
    QSqlQuery q = run(local, QStringLiteral("select id, id_relacion, id_tax, desc_, tasa, factor, clave, percent "
                                            "from tmp_impuesto order by id"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), dbText(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6)), q.value(7).toDouble(), 0});
    return rows;
}

// Allows one staged tax per clave, compared without outer spaces, and returns the refusal text or
// an empty one.
QString stageTax(const QSqlDatabase &local, const TaxRow &tax)
{
    if (scalarInt(local, QStringLiteral("select count(*) from tmp_impuesto where trim(clave) = ?"),
                  {tax.clave.trimmed()}) > 0)
        return QStringLiteral("Esta categoría de impuesto ya esta agregado.");
    // One above the highest id: with 1 and 3 left after a deletion, the next is 4.
    const int id = scalarInt(local, QStringLiteral("select coalesce(max(id),0) + 1 from tmp_impuesto"));
    runLocal(local, {{QStringLiteral("insert into tmp_impuesto (id, id_relacion, id_tax, desc_, tasa, factor, clave, "
                                     "percent) values (?,0,?,?,?,?,?,?)"),
                      {id, tax.idTax, tax.desc, tax.tasa, tax.factor, tax.clave.trimmed(), tax.percent}}});
    return {};
}

bool deleteStagedTax(const QSqlDatabase &local, int id)
{
    return runLocal(local, {{QStringLiteral("delete from tmp_impuesto where id = ?"), {id}}});
}

bool clearStagedTaxes(const QSqlDatabase &local)
{
    return runLocal(local, {{QStringLiteral("delete from tmp_impuesto"), {}}});
}

// Tags 1 and 2 narrow the list to one clave each and leave out withholdings; any other tag lists
// the whole table.
std::vector<TaxRow> taxList(const QSqlDatabase &main, int tag)
{
    QString sql = QStringLiteral("select t.id, t.clave, t.name, t.perc, t.valor_tasa, t.factor, t.tipo from cat_taxes t");
    QVariantList values;
    if (tag == 1 || tag == 2) {
        sql += QStringLiteral(" where trim(t.clave) = ? and t.b_retencion = 0");
        values << (tag == 1 ? QStringLiteral("002") : QStringLiteral("003"));
    }
    std::vector<TaxRow> rows;
    QSqlQuery q = run(main, sql + QStringLiteral(" order by t.id"), values);
    while (q.next())
        rows.push_back({0, 0, q.value(0).toInt(), dbText(q.value(2)), dbText(q.value(4)), dbText(q.value(5)),
                        dbText(q.value(1)).trimmed(), q.value(3).toDouble(), q.value(6).toInt()});
    return rows;
}

} // namespace qv::products
