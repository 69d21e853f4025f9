/*
 * Reads a product for sale, splits its price into net and tax, and writes and updates its line in
 * the working copy. readSaleProduct fills a SaleProduct, splitPrice and discountedPrice work out
 * the unit figures, and appendLine multiplies them by the quantity and inserts the row. A later
 * change of quantity goes through rewriteQuantity, which starts from the unit values stored in the
 * line rather than from the product. Ingredients and kit parts are rows of their own, tied to the
 * line by seq and written before it, so a caller has to pass their result through keepLineParts
 * before appending the line.
 */
#include "sales/workingcopy/SaleLine.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/PriceModifierSql.h"
#include "core/modules/ProductStockSql.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>

namespace qv::sales {

namespace {

Currency fromDouble(double v) { return Currency::fromDouble(v); }

} // namespace

// The order of the columns is a contract with readSaleProduct, which reads them by position. The
// left joins let a product without main price, currency, unit, tax or brand still be found; a
// missing price then reads as 0 and a missing exchange rate as 1.
QString saleProductSql(bool byBarcode)
{
    return QStringLiteral(
        "select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.desc_long, p.id_brand, p.id_tax, p.id_moneda, "
        "p.id_prov, p.inv_qty, p.price_cost, p.f_is_kit, p.f_virtual, p.f_is_weighted, p.b_tallas_colores, "
        "p.b_lote, p.f_price_volatile, p.b_seriealize, p.b_relation, p.b_tarifa_prestamo, p.b_cuenta_predial, "
        "p.no_cuenta_predial, p.obj_impuesto, p.clv_productosat, p.c_peso_individual, p.pic_big, "
        "pp.id_pdef, round(coalesce(pp.price,0),6) precio_venta, pp.price_name, pp.b_concat, pp.value_inc, "
        "pp.validate_qty, pp.percent, pp.b_tarifarenta, coalesce(s.cambio,1) cambio, s.desc_ moneda_, "
        "u.clave clave_unidad, u.name nombre_unidad, t.clave clave_tax, t.valor_tasa, t.factor, t.name2, t.perc, "
        "b.name marca, iif(exists(select 1 from products_prices c where c.id_product = p.id and c.b_comparativo = 1), "
        "1, 0) comparativo, (")
        + qv::priceModifierSql(QStringLiteral("p.id"), QStringLiteral("pp.id_pdef"), qv::serverWeekdayFlagSql(),
                               qv::serverTimeSql())
        + QStringLiteral(") price_mod, ") + qv::netStockSql() + QStringLiteral(
        " qty_real from products p "
        "left join cat_stmoneda s on s.id = p.id_moneda "
        "left join products_prices pp on pp.id_product = p.id and pp.is_main = 1 "
        "left join cat_units u on u.id = p.id_unit "
        "left join cat_taxes t on t.id = p.id_tax "
        "left join cat_brands b on b.id = p.id_brand ")
        + (byBarcode ? QStringLiteral("where upper(trim(p.barcode)) = upper(trim(?))") : QStringLiteral("where p.id = ?"));
}

// A barcode matches regardless of case and outer spaces. Otherwise the key is turned into a
// number, and text that is not one becomes id 0. Only the first row found is used.
std::optional<SaleProduct> readSaleProduct(const QSqlDatabase &main, const QString &key, bool byBarcode)
{
    const QString sql = saleProductSql(byBarcode);
    QVariant bound = byBarcode ? QVariant(key) : QVariant(key.trimmed().toInt());
    QSqlQuery q = qv::run(main, sql, {bound});
    if (!q.next())
        return std::nullopt;
    SaleProduct p;
    int i = 0;
    // Each call reads one column and moves on, so the assignments below must keep the order of the
    // select. A column added or removed there needs the same change here, at the same place.
    auto next = [&q, &i] { return q.value(i++); };
    p.id = next().toInt();
    p.code = qv::dbText(next());
    p.codeEx = qv::dbText(next());
    p.barcode = qv::dbText(next());
    p.descShort = qv::dbText(next());
    p.descLong = qv::dbText(next());
    p.idBrand = next().toInt();
    p.idTax = next().toInt();
    p.idMoneda = next().toInt();
    p.idProv = next().toInt();
    p.invQty = next().toDouble();
    p.priceCost = Currency::fromVariant(next());
    p.isKit = next().toInt() == 1;
    p.isVirtual = next().toInt() != 0;
    p.isWeighted = next().toInt() == 1;
    p.sizes = next().toInt() == 1;
    p.lot = next().toInt() == 1;
    p.volatilePrice = next().toInt() == 1;
    p.serial = next().toInt();
    p.relation = next().toInt();
    p.tarifaPrestamo = next().toInt();
    p.cuentaPredial = next().toInt();
    p.noCuentaPredial = qv::dbText(next());
    p.objImpuesto = qv::dbText(next());
    p.claveSat = qv::dbText(next());
    p.pesoIndividual = next().toDouble();
    p.picture = next();
    p.idPdef = next().toInt();
    p.precioVenta = Currency::fromVariant(next());
    p.priceName = qv::dbText(next());
    p.bConcat = next().toInt();
    p.valueInc = Currency::fromVariant(next());
    p.validateQty = next().toInt();
    p.percent = next().toDouble();
    p.bTarifaRenta = next().toInt();
    p.cambio = Currency::fromVariant(next());
    p.moneda = qv::dbText(next());
    p.claveUnidad = qv::dbText(next());
    p.nombreUnidad = qv::dbText(next());
    p.claveTax = qv::dbText(next());
    p.valorTasa = qv::dbText(next());
    p.factor = qv::dbText(next());
    p.name2 = qv::dbText(next());
    p.taxPerc = next().toDouble();
    p.brand = qv::dbText(next());
    p.hasComparative = next().toInt() == 1;
    // rounded as the price's own look-up rounds it
    p.priceModifier = Currency::fromDouble(TdmData::FnRound(next().toDouble(), -6));
    p.qtyReal = next().toDouble();
    // Qt binds a null QString as NULL; an empty one makes the line store an empty text instead.
    if (p.moneda.isNull())
        p.moneda = QStringLiteral("");
    return p;
}

// Joins tax key, name and rate: "002", "IVA" and "0.16" give "002 IVA 0.16". Without a rate the
// key is left out too and the name stands alone.
QString untrimmedTaxLabel(const SaleProduct &p)
{
    const bool rate = !p.valorTasa.trimmed().isEmpty();
    QString s;
    if (rate)
        s = p.claveTax + QLatin1Char(' ');
    s += p.name2;
    if (rate)
        s += QLatin1Char(' ') + p.valorTasa;
    return s;
}

QString taxLabel(const SaleProduct &p)
{
    return untrimmedTaxLabel(p).trimmed();
}

// Returns a unit price before tax and its tax. With several taxes, dmDatalocal works out both from
// the product's own taxes and ratePercent is ignored. With one, a price of 116 including 16
// percent is divided by 1.16 into 100 and 16, while 100 without tax stays 100 and gets 16 on top.
UnitPrice splitPrice(int productId, Currency price, bool taxIncluded, bool multiTax, double ratePercent)
{
    UnitPrice u;
    if (multiTax) {
        u.price = taxIncluded ? fromDouble(dmDatalocal->price_notimpuestos(productId, price)) : price;
        u.tax = fromDouble(dmDatalocal->sum_impuestos(productId, u.price));
        return u;
    }
    const Currency rate = fromDouble(ratePercent / 100.0);
    u.price = taxIncluded ? price / (fromDouble(1) + rate) : price;
    u.tax = u.price * rate;
    return u;
}

// Takes the discount off the price with tax and splits the result again, so net and tax shrink
// together: 100 + 16 less 10 percent is 104.40, which at 16 percent gives 90 + 14.40.
UnitPrice discountedPrice(int productId, UnitPrice unit, double percent, bool multiTax, double ratePercent)
{
    if (percent <= 0)
        return unit;
    const Currency gross = unit.price + unit.tax;
    const Currency discounted = gross - gross * fromDouble(percent / 100.0);
    // An untaxed unit has nothing to split, so the whole discounted price is net.
    if (unit.tax <= Currency())
        return {discounted, Currency()};
    return splitPrice(productId, discounted, true, multiTax, ratePercent);
}

// Works out the line's amounts and inserts it; l.product must be set. With 2 units, a net of 100,
// 10 off each, 16 percent tax and a charged price of 90 + 14.40, importe is 200, montoDesc 20,
// taxNeto 28.80 and total 208.80. A database error is thrown to the caller.
void appendLine(QSqlDatabase &local, const NewLine &l)
{
    const SaleProduct &p = *l.product;
    const Currency qty = fromDouble(l.qty);
    const Currency importe = qty * l.unitarioNeto;
    const Currency montoDesc = qty * l.descIndividual;
    const Currency taxNeto = fromDouble(l.ratePercent / 100.0) * (importe - montoDesc);
    // The total comes from the price after discount, while importe above comes from the one before
    // it. noDigits is a power of ten, so -2 rounds to cents.
    const Currency total = (qty * (l.unit.price + l.unit.tax)).roundTo(l.noDigits);
    const double peso = qv::RoundTo(p.pesoIndividual, l.noDigits);
    // Values are bound by position: the column list, the question marks and the values must change
    // together. A comparison price that is not positive is replaced by precioReal.
    qv::run(local,
            QStringLiteral(
                "insert into parts (id, seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, qty, "
                "desc_short, desc_long, marca, unitario_neto, importe_neto, perc_desc, cDescIndividual, monto_desc, "
                "tax_neto, clv_iva, tasa_cuota_iva, factor_iva, price, tax, precio_real, precio_comparativo, total, "
                "is_kit, price_ex, foto, id_moneda, cambio, moneda, f_virtual, b_talla, id_talla, qty_inv, "
                "id_type_inv, is_serial, b_print, impuestos, B_PRESTAMO_P, peso_individual, peso_total, b_pesado, "
                "id_tax, b_caducidad, dt_caducidad, NO_LOTE, strdt_caducidad, id_lote, id_proveedor, id_precio, "
                "str_precio, obs_, B_TARIFARENTA, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, B_OBJIMP_) values "
                "(?,?,?,?,?,?,?,?,?,?, ?,?,?,?,?,?,?,?, ?,?,?,?,?,?,?,?,?, ?,?,?,?,?,?,?,?,?,?, ?,?,?,?,?,?,?,?, "
                "?,?,?,?,?,?,?,?, ?,?,?,?,?,?)"),
            {l.id, l.seq, p.id, p.code, p.codeEx, p.barcode, p.claveUnidad, p.claveSat, p.nombreUnidad, l.qty,
             l.descShort, l.descLong, l.marca, l.unitarioNeto.toSql(), importe.toSql(), l.percDesc,
             l.descIndividual.toSql(), montoDesc.toSql(), taxNeto.toSql(), p.claveTax, p.valorTasa,
             p.factor.trimmed(), l.unit.price.toSql(), l.unit.tax.toSql(), l.precioReal.toSql(),
             (l.comparativo > Currency() ? l.comparativo : l.precioReal).toSql(), total.toSql(), p.isKit ? 1 : 0,
             l.priceEx.toSql(), p.picture, l.idMoneda, l.cambio.toSql(), l.moneda, p.isVirtual ? 1 : 0,
             p.sizes ? 1 : 0, l.idTalla, l.qtyInv, l.idTypeInv, p.serial, 0, l.impuestos, p.tarifaPrestamo, peso,
             qv::RoundTo(peso * l.qty, l.noDigits), p.isWeighted ? 1 : 0, p.idTax, l.lot ? 1 : 0, l.dtCaducidad,
             l.noLote, l.strDtCaducidad, l.idLote, l.idProveedor, l.idPrecio, l.strPrecio, l.obs, l.bTarifaRenta,
             p.cuentaPredial, p.noCuentaPredial, l.objImpuesto});
}

// For callers that cannot let the error through. Parts may already be stored under this seq, so
// delete_tmpdatos runs before the error is logged and the user is told to try again.
bool appendOrReport(QSqlDatabase &local, const NewLine &line)
{
    try {
        appendLine(local, line);
        return true;
    } catch (const qv::DbError &e) {
        dmDatalocal->delete_tmpdatos(line.seq);
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
        return false;
    }
}

namespace {

// Recomputes the amounts of a line for a new quantity from its stored unit values. With price 90,
// tax 14.40, net 100 and discount 10, a quantity of 3 gives a total of 313.20, an importe of 300,
// a monto of 30 and a base of 270. If no line has the seq, nothing is written and a default
// GrownLine comes back.
GrownLine rewriteQuantity(QSqlDatabase &local, int seq, double newQty, std::optional<double> ratePercent,
                          int noDigits)
{
    QSqlQuery q = qv::run(local,
                          QStringLiteral("select id, price, tax, unitario_neto, cDescIndividual, peso_individual "
                                         "from parts where seq = ?"),
                          {seq});
    GrownLine g;
    if (!q.next())
        return g;
    g.id = q.value(0).toInt();
    g.qty = newQty;
    const Currency n = fromDouble(newQty);
    const Currency price = Currency::fromVariant(q.value(1)), tax = Currency::fromVariant(q.value(2));
    const Currency importe = n * Currency::fromVariant(q.value(3));
    const Currency monto = n * Currency::fromVariant(q.value(4));
    const double peso = qv::RoundTo(q.value(5).toDouble() * newQty, noDigits);
    g.base = importe - monto;
    QString sql = QStringLiteral("update parts set qty = ?, total = ?, importe_neto = ?, monto_desc = ?, peso_total = ?");
    QVariantList values{newQty, (n * (price + tax)).roundTo(noDigits).toSql(), importe.toSql(), monto.toSql(), peso};
    // The column and its value are both added at the end, which keeps the two lists in step.
    // Without a rate tax_neto keeps its stored value.
    if (ratePercent) {
        sql += QStringLiteral(", tax_neto = ?");
        values << (fromDouble(*ratePercent / 100.0) * g.base).toSql();
    }
    // The seq goes in last because the where clause holds the last question mark.
    values << seq;
    qv::run(local, sql + QStringLiteral(" where seq = ?"), values);
    return g;
}

} // namespace

// Adds to what the line holds: a stored 2 and a qty of 1 are rewritten as 3.
GrownLine growLine(QSqlDatabase &local, int seq, double qty, double ratePercent, int noDigits)
{
    const double current = qv::scalar(local, QStringLiteral("select qty from parts where seq = ?"), {seq}).toDouble();
    return rewriteQuantity(local, seq, current + qty, ratePercent, noDigits);
}

// Sets the quantity outright instead of adding to it, and passes no rate, so tax_neto is not
// rewritten.
GrownLine setLineQuantity(QSqlDatabase &local, int seq, double n, int noDigits)
{
    return rewriteQuantity(local, seq, n, std::nullopt, noDigits);
}

// ---- Ingredients and kit parts ----------------------------------------------

namespace {

// The id is worked out inside the insert, so rows run one after another in a script get
// consecutive ids; an empty table starts at 1.
const QString kPartInsert = QStringLiteral(
    "insert into parts_parts(id,seq,qty,tipo,desc_,id_producto) "
    "values((select coalesce(max(id),0) + 1 from parts_parts),?,?,?,?,?)");

qv::SqlStatement partRow(int seq, double qty, int tipo, const QString &desc, int product)
{
    return {kPartInsert, {seq, qty, tipo, desc, product}};
}

// An empty script counts as written, so a product without parts goes on like any other.
PartsResult runBatch(const qv::SqlScript &script)
{
    if (script.isEmpty())
        return PartsResult::Written;
    return dmData->executeScriptLocal(script) ? PartsResult::Written : PartsResult::Failed;
}

} // namespace

// A bConcat of 1 or 200 writes the price's name as a single row, and 2 writes one row per
// ingredient picked. Other values, or a picker accepted with nothing chosen, write no rows and
// still return Written.
PartsResult writeIngredients(int seq, int bConcat, const QString &priceName, int validateQty, const PartsDialogs &dlg)
{
    qv::SqlScript script;
    if (bConcat == 1 || bConcat == 200) {
        script << partRow(seq, 1, -1, priceName, 0);
    } else if (bConcat == 2) {
        std::vector<PickedItem> chosen;
        if (!dlg.pickIngredients || !dlg.pickIngredients(validateQty, chosen))
            return PartsResult::Cancelled;
        for (const auto &c : chosen)
            script << partRow(seq, 1, -1, c.name, 0);
    }
    return runBatch(script);
}

// Handles the customisable slots first and the remaining components after, in two separate
// batches. If the second fails, the rows of the first are already stored, and it is keepLineParts
// that removes them.
PartsResult writeKitParts(int seq, int kitId, const PartsDialogs &dlg)
{
    const QSqlDatabase main = dmData->dbQXV2();
    std::vector<PartsDialogs::Slot> slotList;
    QSqlQuery c = qv::run(main, QStringLiteral("select id, b_custom, qty from products_kits "
                                               "where id_prodmain = ? and b_custom > 0 order by id"),
                          {kitId});
    // The description starts empty for the dialog to fill, and the quantity loses its fraction:
    // 2.5 becomes 2.
    while (c.next())
        slotList.push_back({c.value(0).toInt(), QString(), c.value(1).toInt(), int(c.value(2).toDouble())});
    if (!slotList.empty()) {
        if (!dlg.fillSlots || !dlg.fillSlots(slotList))
            return PartsResult::Cancelled;
        qv::SqlScript script;
        for (const auto &s : slotList) {
            // One slot left blank cancels the whole product. Nothing has been written yet, as the
            // batch runs only after the loop.
            if (s.desc.trimmed().isEmpty())
                return PartsResult::Cancelled;
            script << partRow(seq, 1, -1, s.desc, -1);
        }
        if (runBatch(script) == PartsResult::Failed)
            return PartsResult::Failed;
    }
    qv::SqlScript script;
    QSqlQuery k = qv::run(main, QStringLiteral("select id, id_prod, qty, ntipo, name_desc, no_frac_unidad, unitario, "
                                               "precio from products_kits where id_prodmain = ? and "
                                               "coalesce(b_custom,0) = 0 order by id"),
                          {kitId});
    while (k.next()) {
        const int ntipo = k.value(3).toInt();
        const double qty = k.value(2).toDouble();
        // For these types the row stands for a choice: id_prod and the quantity go to the picker,
        // and each product picked becomes a row with quantity 1. Cancelling here adds no rows for
        // this component but does not cancel the kit.
        if (ntipo > 0 && ntipo != 100) {
            std::vector<PickedItem> chosen;
            if (dlg.pickCategoryProducts && dlg.pickCategoryProducts(k.value(1).toInt(), int(qty), chosen))
                for (const auto &ch : chosen)
                    script << partRow(seq, 1, ntipo, ch.name, ch.id);
            continue;
        }
        // Other components are copied with the quantity the kit's definition gives them; the
        // quantity of the line does not enter here.
        script << qv::SqlStatement{
            QStringLiteral("insert into parts_parts(id,seq,qty,tipo,desc_,id_producto,unitario,precio,NO_FRAC_UNIDAD) "
                           "values((select coalesce(max(id),0) + 1 from parts_parts),?,?,?,?,?,?,?,?)"),
            {seq, qty, ntipo, qv::dbText(k.value(4)), k.value(1).toInt(), Currency::fromVariant(k.value(6)).toSql(),
             Currency::fromVariant(k.value(7)).toSql(), k.value(5).toInt()}};
    }
    return runBatch(script);
}

// Tells the caller whether to go on and append the line. Anything but Written clears what is
// stored under the seq; only a failure is reported, since after a cancel the user already knows.
bool keepLineParts(PartsResult result, int seq)
{
    if (result == PartsResult::Written)
        return true;
    dmDatalocal->delete_tmpdatos(seq);
    if (result == PartsResult::Failed)
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudieron guardar los ingredientes o los componentes del "
                                                  "producto; no se agregó al documento."),
                                   mtInformation, mbOK);
    return false;
}

} // namespace qv::sales
