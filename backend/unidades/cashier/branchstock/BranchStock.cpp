/*
 * Asks the cloud service about other branches and turns its answers into rows and sale lines. The
 * three requests go through post and differ in tipoLista: 0 for branches, 1 for stock, 2 for
 * prices. Answers are read by position, so the order of the values matters everywhere. Stock
 * passes through the local table tbl_productosonline: a search refills it, branchStockRows reads
 * it back, and one of those rows, with a price, becomes a line in parts through addBranchLine. The
 * promotion functions use the main database alone and need no cloud.
 */
#include "cashier/branchstock/BranchStock.h"

#include "cloud/CloudRequest.h"
#include "cloud/calls/ListObjects.h"
#include "cloud/calls/OtherCalls.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlRecord>

namespace qv::cashier {

namespace {

// The columns of tbl_productosonline in the order the service's values fill them;
// true marks a number.
const std::pair<const char *, bool> StockColumns[] = {
    {"id_producto", true}, {"id_sucursal", true}, {"code", false},       {"barcode", false},   {"code_ex", false},
    {"desc_short", false}, {"inv_qty", true},     {"price_cost", true},  {"perc_tax", true},   {"clv_iva", false},
    {"clv_unidad", false}, {"clv_producto", false}, {"strUnidad", false}, {"last_update", false}, {"TasaSat", false},
    {"FactorSat", false},  {"cambio", true},      {"moneda", false},     {"marca", false},     {"categoria", false},
    {"grupo1", false},     {"grupo2", false},     {"notas", false},      {"img_url1", false},  {"img_url2", false},
    {"img_url3", false},   {"img_url4", false},   {"img_url5", false}};

// Wraps the fields in the keyed envelope and posts them to the general service. A database error
// while reading the key or the address counts as an unanswered request, so callers handle one kind
// of failure, false, and no DbError from those two reads reaches them.
bool post(TdmData &dm, qv::cloud::CloudForm &fields, QByteArray &reply)
{
    QString key, url;
    try {
        key = qv::cloud::branchKey(dm).trimmed();
        url = qv::cloud::serviceUrl(dm, qv::cloud::GeneralService);
    } catch (const qv::DbError &) {
        return false;
    }
    if (key.isEmpty())
        return false;
    qv::cloud::CloudForm form = qv::cloud::envelopeForm(qv::cloud::envelope(key));
    form.append(fields);
    return qv::cloud::httpExt().post(url, form, reply);
}

// Accepts a number sent as a JSON number or as text: 12.5 and " 12.5 " both give 12.5. Text that
// does not parse gives 0, so a numeric column gets a number rather than stray text.
QVariant numberOf(const nlohmann::ordered_json &v)
{
    if (v.is_number())
        return v.get<double>();
    bool ok = false;
    const double d = qv::cloud::listText(v).trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(0);
}

// Rounds to two decimals after adding the tax, not before. A price of 100 at 16 percent shows as
// 116.00, or as 100.00 when prices already include tax.
qv::Currency shownPrice(qv::Currency price, double taxPercent, bool taxIncluded)
{
    if (taxIncluded)
        return price.roundTo(-2);
    return (price + price * qv::Currency::fromDouble(taxPercent / 100.0)).roundTo(-2);
}

} // namespace

// An empty list can mean the module is off, the user lacks the right, the request failed or there
// are no branches; the caller cannot tell which. An object with fewer than two values is not
// added, and the callback answers false for it.
std::vector<Branch> loadBranches(TdmData &dm)
{
    std::vector<Branch> branches;
    if (!dm.FBNubeOrvalisTools || !dmDatalocal->validate_ventaIntraSucursal(dm.FIdUser))
        return branches;
    qv::cloud::CloudForm fields;
    fields.field("tipoLista", "0");
    QByteArray reply;
    if (!post(dm, fields, reply))
        return branches;
    qv::cloud::readListObjects(reply, [&branches](const qv::cloud::ListValues &v) {
        if (v.size() < 2)
            return false;
        branches.push_back({int(qv::cloud::listInt(*v[0])), qv::cloud::listText(*v[1]).toUpper()});
        return true;
    });
    return branches;
}

// The table is emptied before the request, so a failed search leaves no products of an earlier
// branch to be sold by mistake. A result of 0 therefore covers both an unanswered request and a
// search with no matches.
int searchBranchStock(TdmData &dm, int branchId, int filterKind, const QString &text)
{
    dm.executeScriptLocal({{QStringLiteral("delete from tbl_productosonline"), {}}});
    qv::cloud::CloudForm fields;
    fields.field("tipoLista", "1").field("id_sucursal", branchId).field("tipoFiltro", filterKind).field("paramFiltro", text);
    QByteArray reply;
    if (!post(dm, fields, reply))
        return 0;
    QStringList columns, marks;
    for (const auto &[column, numeric] : StockColumns) {
        columns << QLatin1String(column);
        marks << QStringLiteral("?");
    }
    // Column names and marks come from the same pass over StockColumns, and the values below
    // follow that order too. A new column belongs at the position where the service sends its
    // value.
    const QString insert = QStringLiteral("insert into tbl_productosonline (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    int stored = 0;
    qv::cloud::readListObjects(reply, [&](const qv::cloud::ListValues &v) {
        QVariantList values;
        for (size_t i = 0; i < std::size(StockColumns); ++i) {
            // A shorter object still gives a full row: the columns it does not reach are stored as
            // null, and values beyond the last column are ignored.
            if (i >= v.size())
                values << QVariant();
            else
                values << (StockColumns[i].second ? numberOf(*v[i]) : QVariant(qv::cloud::listText(*v[i])));
        }
        // A product the terminal's file refuses is reported there and the others go on.
        if (dm.executeScriptLocal({{insert, values}}))
            ++stored;
        return true;
    });
    return stored;
}

std::vector<QVariantMap> branchStockRows(TdmData &dm)
{
    std::vector<QVariantMap> rows;
    QSqlQuery q = qv::run(dm.dbLocal(), QStringLiteral("select * from tbl_productosonline"));
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        // Keys are put in lower case because map lookups are case sensitive: strUnidad has to be
        // asked for as "strunidad", whatever case the database reports.
        for (int c = 0; c < r.count(); ++c)
            row.insert(r.fieldName(c).toLower(), q.value(c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<BranchPrice> branchPrices(TdmData &dm, int productId, int branchId, bool *complete)
{
    std::vector<BranchPrice> prices;
    qv::cloud::CloudForm fields;
    fields.field("tipoLista", "2").field("idProducto", productId).field("id_sucursal", branchId);
    QByteArray reply;
    bool whole = post(dm, fields, reply);
    if (whole) {
        bool shortObject = false;
        whole = qv::cloud::readListObjects(reply, [&](const qv::cloud::ListValues &v) {
            // Remembers that the stop was asked for here, so the list counts as incomplete even if
            // the reader itself reports success. Prices already added stay in the list.
            shortObject = v.size() < 3;
            if (shortObject)
                return false;
            prices.push_back({int(qv::cloud::listInt(*v[0])), qv::cloud::listText(*v[1]),
                              qv::Currency::fromDouble(numberOf(*v[2]).toDouble())});
            return true;
        }) && !shortObject;
    }
    if (complete)
        *complete = whole;
    return prices;
}

// Works back from a price that includes tax. With price 116, 16 percent and quantity 2, unit is
// 116 / 1.16 = 100, tax 16, realPrice 116, importe 200, taxNeto 32 and total 232. The total is
// taken from realPrice times quantity, not from importe plus taxNeto, so it stays close to the
// price the customer was shown. roundDigit is negative for decimals, as in roundTo(-2).
BranchLine branchLine(qv::Currency price, int percTax, double qty, int roundDigit)
{
    const qv::Currency p = price.roundTo(roundDigit);
    const qv::Currency r = qv::Currency::fromDouble(percTax / 100.0);
    const qv::Currency q = qv::Currency::fromDouble(qty);
    BranchLine l;
    l.unit = p / (qv::Currency::fromUnits(1) + r);
    l.tax = r * l.unit;
    l.realPrice = l.unit + l.tax;
    l.importe = q * l.unit;
    l.taxNeto = r * l.importe;
    l.total = (l.realPrice * q).roundTo(roundDigit);
    return l;
}

// Expects a row from branchStockRows, with its lower-case keys. The bound values must keep the
// order of the column list, whose fixed entries (zero discounts, no kit, f_virtual 1) take no
// mark. The branch's own product id goes to id_prodonline, while id_prod gets the negative local
// one.
int addBranchLine(TdmData &dm, const QVariantMap &product, qv::Currency price, double qty)
{
    const BranchLine l = branchLine(price, product.value(QStringLiteral("perc_tax")).toInt(), qty, dm.FNO_DIGITS);
    const int id = dmDatalocal->minIDLocalParts();
    const QString desc = qv::dbText(product.value(QStringLiteral("desc_short")));
    const QString moneda = qv::dbText(product.value(QStringLiteral("moneda")));
    const auto text = [&product](const char *name) { return qv::dbText(product.value(QLatin1String(name))); };
    dm.executeScriptLocal(
        {{QStringLiteral("insert into parts (id_prod, seq, code, code_ex, barcode, clv_unidad, clv_producto, unid, "
                         "desc_short, desc_long, clv_iva, tasa_cuota_iva, factor_iva, qty, unitario_neto, price, tax, "
                         "precio_real, importe_neto, perc_desc, cDescIndividual, monto_desc, tax_neto, total, is_kit, "
                         "price_ex, id_moneda, cambio, moneda, f_virtual, b_talla, id_talla, qty_inv, id_sucursal, "
                         "id_prodonline) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, "
                         "0, ?, ?, ?, ?, 1, 0, 0, ?, ?, ?)"),
          {id, dmDatalocal->seq_partslocal(), text("code"), text("code_ex"), text("barcode"), text("clv_unidad"),
           text("clv_producto"), text("strunidad"), desc, desc, text("clv_iva"), text("tasasat"), text("factorsat"), qty,
           l.unit.toSql(), l.unit.toSql(), l.tax.toSql(), l.realPrice.toSql(), l.importe.toSql(), l.taxNeto.toSql(),
           l.total.toSql(), qv::Currency::fromVariant(product.value(QStringLiteral("price_cost"))).toSql(),
           qv::cloud::id_moneda(dm, moneda), qv::Currency::fromVariant(product.value(QStringLiteral("cambio"))).toSql(),
           moneda, product.value(QStringLiteral("inv_qty")).toDouble(), product.value(QStringLiteral("id_sucursal")).toInt(),
           product.value(QStringLiteral("id_producto")).toInt()}}});
    return id;
}

// The left join keeps a product without a tax row, which then counts as 0 percent. A product with
// no main price returns a default amount instead of failing.
qv::Currency shownMainPrice(TdmData &dm, int productId)
{
    const bool included = qv::scalarInt(dm.dbQXV2(), QStringLiteral("select first 1 tax_included from config order by id")) == 1;
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select first 1 pp.price, coalesce(t.perc, 0) from products_prices pp "
                                         "join products p on p.id = pp.id_product left join cat_taxes t on t.id = p.id_tax "
                                         "where pp.id_product = ? and pp.is_main = 1"),
                          {productId});
    if (!q.next())
        return {};
    return shownPrice(qv::Currency::fromVariant(q.value(0)), q.value(1).toDouble(), included);
}

// Follows the relation from the main product (id_p_m) to its related ones (id_p_d), in the order
// of the relation's ids. Each price is a separate lookup by shownMainPrice, so it follows the same
// tax rule as the main product.
std::vector<Promotion> promotions(TdmData &dm, int productId)
{
    std::vector<Promotion> list;
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select r.id_p_d, p.desc_short from product_ids_relation r "
                                         "join products p on p.id = r.id_p_d where r.id_p_m = ? order by r.id"),
                          {productId});
    while (q.next()) {
        const int id = q.value(0).toInt();
        list.push_back({id, qv::dbText(q.value(1)), shownMainPrice(dm, id)});
    }
    return list;
}

} // namespace qv::cashier
