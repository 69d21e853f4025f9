/*
 * Keeps the lines of an invoice being prepared in the local parts table: adds products, changes
 * quantities, prices and concepts, deletes lines and reads them back with their totals. The
 * editing calls that take a digit put a DigitosModulo on FNO_DIGITS before they work on the line.
 * With several taxes per product, a line's taxes live in parts_impuestos under the line's id, and
 * calculando_totales reads them from there, so a change to quantity or price must save them again
 * before totals are taken. Otherwise the totals use the tax columns of parts itself. Editproducto
 * alone writes to the product in the main database.
 */
#include "billing/BillModulo.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "sales/workingcopy/InvoiceFigures.h"
#include "sales/workingcopy/SaleLine.h"

namespace qv::billing {

using cfdi::Dec6;

namespace {

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK, 0); }

bool isExento(const QString &factor)
{
    return factor.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0;
}

// Finds the summary row for a tax key, factor and rate, or adds an empty one. Exempt lines share
// one row per key whatever their rate says, stored as "Exento" with rate "-1". Other rates are
// compared as text, so "0.16" and "0.160000" give two rows. The reference is good only until the
// next call, since adding a row may move the vector.
FilaResumen &filaDe(std::vector<FilaResumen> &rows, const QString &clave, const QString &factor, const QString &tasa)
{
    const bool exento = isExento(factor);
    for (FilaResumen &r : rows)
        if (r.clave == clave && (exento ? r.factor == QLatin1String("Exento") : (r.factor == factor && r.tasa_cuota == tasa)))
            return r;
    rows.push_back({clave, exento ? QStringLiteral("Exento") : factor, exento ? QStringLiteral("-1") : tasa, {}, {}});
    return rows.back();
}

// The single tax rate of a line's product, as a fraction (the line's own tax when
// the product is gone).
double tasaDe(int productId, int idTax)
{
    const int tax = productId > 0 ? dmData->getIdTax(productId) : idTax;
    // The stored figure is a percentage: 16 becomes 0.16. The line's own idTax also serves when
    // the product yields no positive tax id.
    return dmData->GetTaxPerc(tax > 0 ? tax : idTax) / 100.0;
}

// Does nothing in single-tax mode, where the totals work from the rate held in the parts row.
void impuestosDeLinea(const sales::GrownLine &g, int productId, bool multiImpuesto)
{
    if (multiImpuesto)
        dmDatalocal->save_localimpuestos(g.id, productId, g.qty, g.base.toDouble());
}

} // namespace

// The result is a power of ten for the rounding calls: -6 keeps six decimals, -2 keeps cents.
// Several taxes per product force six decimals even when precision is off.
int digitoModulo(bool multiImpuesto, bool precision)
{
    return multiImpuesto || precision ? -6 : -2;
}

// Goes through the lines once, adding amounts and discounts and grouping taxes into memTraslado,
// then rounds the sums to cents. The digit decides both how each line is rounded and which tax
// formula is used, so it should be the one the lines were written with.
Totales calculando_totales(const QSqlDatabase &local, bool multiImpuesto, int digit)
{
    Totales t;
    Dec6 sub, desc;
    QSqlQuery q = qv::run(local, QStringLiteral("select id, importe_neto, monto_desc, clv_iva, factor_iva, tasa_cuota_iva, "
                                                "qty, unitario_neto, cDescIndividual from parts order by seq"));
    while (q.next()) {
        const Dec6 importe = Dec6::fromDouble(q.value(1).toDouble());
        const Dec6 monto = Dec6::fromDouble(q.value(2).toDouble());
        if (digit == -6) {
            // As the invoice of six decimals writes its concepts.
            const sales::SixDecimalConcept c =
                sales::sixDecimalConcept(q.value(6).toDouble(), q.value(7).toDouble(), q.value(8).toDouble(),
                                      q.value(2).toDouble());
            sub += Dec6::fromRaw(c.importe);
            desc += Dec6::fromRaw(c.descuento);
        } else {
            // At two decimals the invoice's discount is what takes the amount to the net.
            sub += importe.roundTo(digit);
            // With amount 10.006 and discount 1.002, the amount rounds to 10.01 and the net 9.004
            // to 9.00, so the discount counted is 1.01. Rounding the discount alone would give
            // 1.00 and miss the net by a cent.
            desc += importe.roundTo(digit) - (importe - monto).roundTo(digit);
        }
        if (multiImpuesto) {
            QSqlQuery i = qv::run(local,
                                  QStringLiteral("select impuesto, tipofactor, tasaocuota, importe, base from parts_impuestos "
                                                 "where id_parts = ? order by order_ desc, id"),
                                  {q.value(0)});
            while (i.next()) {
                const QString factor = qv::dbText(i.value(1)).trimmed();
                FilaResumen &r = filaDe(t.memTraslado, qv::dbText(i.value(0)).trimmed(), factor,
                                        qv::dbText(i.value(2)).trimmed());
                // Each tax row is brought to the digit before it is added, so the group is a sum
                // of rounded figures. An exempt row adds its base but no tax.
                r.base += Dec6::fromDouble(i.value(4).toDouble(), digit);
                if (!isExento(factor))
                    r.sumaIva += Dec6::fromDouble(i.value(3).toDouble(), digit);
            }
        } else {
            const QString factor = qv::dbText(q.value(4)).trimmed(), tasa = qv::dbText(q.value(5)).trimmed();
            FilaResumen &r = filaDe(t.memTraslado, qv::dbText(q.value(3)).trimmed(), factor, tasa);
            r.base += (importe - monto).roundTo(digit);
            bool ok = false;
            const Dec6 rate = Dec6::fromText(tasa, &ok);
            // A rate that is not a number still leaves the line's base in the summary but adds no
            // tax. At six decimals a net of 33.333333 at 0.16 adds 5.333333; at two, taxAtCents
            // works from the net as Currency.
            if (!isExento(factor) && tasa != QLatin1String("Exento") && ok)
                r.sumaIva += digit == -6 ? ((importe - monto) * rate).roundTo(digit)
                                         : Dec6::fromCurrency(sales::taxAtCents((importe - monto).toCurrency(), rate.toDouble()));
        }
    }
    Dec6 tax;
    // Each group is rounded to cents before adding, so the tax equals the sum of the groups as
    // shown in cents: 1.004 and 2.004 give 3.00, while rounding their sum would give 3.01. Rows
    // with rate "-1" are the exempt ones.
    for (const FilaResumen &r : t.memTraslado)
        if (r.tasa_cuota != QLatin1String("-1"))
            tax += r.sumaIva.roundTo(-2);
    // The subtotal goes half away from zero, the taxes half to even.
    t.sub = Currency::fromDouble(TdmData::FnRound(sub.toDouble(), -2));
    t.descuento = desc.roundTo(-2).toCurrency();
    t.tax = tax.toCurrency();
    // Built from the three figures already rounded, so the total agrees with them to the cent.
    t.total = t.sub - t.descuento + t.tax;
    return t;
}

// Adds qty of a product, either as a new line or onto the line it already has. The checks on the
// product and its price come before the first write to parts, so those refusals leave the lines as
// they were. FSeqParts and seqOut are set only on success. The quantity is not checked here.
bool Insertlocal(TdmData &dm, int productId, double qty, bool multiImpuesto, int digit,
                 const std::function<bool(sales::ChosenPrice &)> &priceLevel, int *seqOut)
{
    DigitosModulo scope(dm.FNO_DIGITS, digit);
    QSqlDatabase local = dm.dbLocal();
    const auto found = sales::readSaleProduct(dm.dbQXV2(), QString::number(productId), false);
    if (!found) {
        info(QStringLiteral("El producto no fue encontrado en la base de datos del sistema."));
        return false;
    }
    const sales::SaleProduct &p = *found;
    if (dm.FBElectronicBills && p.claveSat.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con una clave SAT asignado."));
        return false;
    }
    if (p.claveUnidad.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con una clave de unidad de medida SAT asignado."));
        return false;
    }
    // One line per unit looks up a line no product has.
    int seq = dmDatalocal->registros_separados() ? 5000000 : dmDatalocal->selectSEQParts(p.id, 0, 0);
    // A positive seq is not enough to grow a line; the row must really be in parts, otherwise a
    // new one is appended.
    const bool exists =
        seq > 0 && qv::scalarInt(local, QStringLiteral("select count(*) from parts where seq = ?"), {seq}) > 0;
    const double rate = dm.GetTaxPerc(p.idTax);
    sales::GrownLine grown;
    // Price lookup and price checks belong to new lines only; an existing line goes straight to
    // growLine and no price level is asked for.
    if (!exists) {
        Currency price;
        bool taxIncluded = Config::TaxIncluded();
        if (dm.VerifyAccess(0x200000) && dm.noPreciosporproducto(p.id) > 1) {
            sales::ChosenPrice chosen;
            chosen.productId = p.id;
            // A missing callback or a false answer from it cancels the insertion without a
            // message. A chosen price is taken as including tax, whatever the configuration says.
            if (!priceLevel || !priceLevel(chosen))
                return false;
            price = chosen.price;
            taxIncluded = true;
        } else {
            price = p.precioVenta;
            // Without a positive sale price the product's single price is used instead; the
            // increment is added only to the product's own sale price.
            if (price <= Currency())
                price = dm.noPreciounicoproducto(p.id);
            else
                price = price + dm.selectAmountIncremento(p.id, p.idPdef);
        }
        if (price <= Currency() && !dm.b_productos_en0()) {
            info(QStringLiteral("No se encontró un precio de venta asignado para : \n\rCódigo = ") + p.code +
                 QStringLiteral("\n\rDescripción = ") + p.descShort);
            return false;
        }
        // A new line is always in pesos.
        price = Currency::fromDouble(TdmData::FnRound((price * p.cambio).toDouble(), -6));
        // When b_productos_en0 lets prices without a positive value through the check above, zero
        // may go on but a negative one stops here.
        if (price < Currency()) {
            TSpanishDialog::MessageDlg(QStringLiteral("El precio del producto esta negativo : Código: ") + p.code +
                                           QStringLiteral("Código de barras: ") + p.barcode +
                                           QStringLiteral("Descripción: ") + p.descShort +
                                           QStringLiteral("\r\n\r\npues al parecer tiene un problema."),
                                       mtError, mbOK, 0);
            return false;
        }
        const sales::UnitPrice unit = sales::splitPrice(p.id, price, taxIncluded, multiImpuesto, rate);
        sales::NewLine line;
        line.product = &p;
        line.seq = dmDatalocal->seq_partslocal();
        line.id = dmDatalocal->id_partslocal();
        line.qty = qty;
        line.unit = unit;
        line.unitarioNeto = unit.price;
        line.precioReal = unit.price + unit.tax;
        line.ratePercent = rate;
        line.descShort = p.descShort;
        line.descLong = p.descShort + QStringLiteral(" (") + p.descLong + QStringLiteral(")");
        line.marca = dm.Str_Marca(p.idBrand);
        line.comparativo = dm.noPreciocomparativoproducto(p.id);
        // The cost is stored with tax: taken as it is when the configuration says it includes it,
        // otherwise raised by the rate, so 100 at 16 percent becomes 116.
        line.priceEx = Config::TaxIncludedCosto() ? p.priceCost : p.priceCost * Currency::fromDouble(1 + rate / 100.0);
        // The price was already multiplied by p.cambio above, so the line records pesos at a rate
        // of 1.
        line.idMoneda = 1;
        line.cambio = Currency::fromDouble(1);
        line.moneda = QStringLiteral("MXN");
        line.qtyInv = p.qtyReal;
        line.impuestos = sales::taxLabel(p);
        line.noDigits = digit;
        if (!sales::appendOrReport(local, line))
            return false;
        seq = line.seq;
        // Built by hand to match what growLine returns, so both branches save their taxes through
        // the same call below.
        grown = {line.id, qty, Currency::fromDouble(qty) * line.unitarioNeto};
    } else {
        grown = sales::growLine(local, seq, qty, rate, digit);
    }
    impuestosDeLinea(grown, p.id, multiImpuesto);
    dm.FSeqParts = seq;
    if (seqOut)
        *seqOut = seq;
    return true;
}

// Sets the quantity outright instead of adding to it. A missing line or a quantity of zero or less
// returns false with no message and no change; removing a line is eliminarLinea's work.
bool cambiarCantidad(int seq, double qty, bool multiImpuesto, int digit)
{
    DigitosModulo scope(dmData->FNO_DIGITS, digit);
    const auto l = editor::lineBySeq(seq);
    if (!l || qty <= 0)
        return false;
    QSqlDatabase local = dmData->dbLocal();
    impuestosDeLinea(sales::setLineQuantity(local, seq, qty, digit), l->idProd, multiImpuesto);
    return true;
}

// Sets the digits and leaves the rest to stepQuantity, which also receives the tax mode, so no
// taxes are saved here.
bool teclaCantidad(int seq, bool plus, bool multiImpuesto, int digit)
{
    DigitosModulo scope(dmData->FNO_DIGITS, digit);
    return editor::stepQuantity(seq, plus, 0, false, multiImpuesto);
}

// Takes a unit price with tax and works back to the net. At a single rate of 16 percent, 116
// splits into 100 and 16; for a quantity of 3 the line then holds a net amount of 300 and a total
// of 348.
bool ajustarMontos(int seq, Currency unitario, bool multiImpuesto, int digit)
{
    DigitosModulo scope(dmData->FNO_DIGITS, digit);
    const auto l = editor::lineBySeq(seq);
    if (!l)
        return false;
    sales::UnitPrice u;
    if (multiImpuesto) {
        // The net must be found first, because the taxes are then summed on that net and not on
        // the price given.
        u.price = Currency::fromDouble(dmDatalocal->price_notimpuestos(l->idProd, unitario));
        u.tax = Currency::fromDouble(dmDatalocal->sum_impuestos(l->idProd, u.price));
    } else {
        const double r = tasaDe(l->idProd, l->idTax);
        u.price = unitario / Currency::fromDouble(1 + r);
        u.tax = u.price * Currency::fromDouble(r);
    }
    const Currency n = Currency::fromDouble(l->qty);
    QSqlDatabase local = dmData->dbLocal();
    const double peso = qv::scalar(local, QStringLiteral("select peso_individual from parts where seq = ?"), {seq}).toDouble();
    // The new price replaces any discount: both discount columns go to zero and the net unit price
    // equals the price. The tax rows are saved only after this update succeeds, so a failure
    // leaves them alone.
    if (!dmData->executeScriptLocal(
            {{QStringLiteral("update parts set precio_real = ?, unitario_neto = ?, price = ?, tax = ?, importe_neto = ?, "
                             "total = ?, cDescIndividual = 0, monto_desc = 0, peso_total = ? where seq = ?"),
              {(u.price + u.tax).toSql(), u.price.toSql(), u.price.toSql(), u.tax.toSql(), (u.price * n).toSql(),
               (n * (u.price + u.tax)).roundTo(digit).toSql(), qv::RoundTo(peso * l->qty, digit), seq}}}))
        return false;
    impuestosDeLinea({l->id, l->qty, u.price * n}, l->idProd, multiImpuesto);
    return true;
}

bool modificarLinea(int seq, const editor::ConceptEdit &e, bool multiImpuesto, int digit)
{
    DigitosModulo scope(dmData->FNO_DIGITS, digit);
    return editor::applyConcept(seq, e, multiImpuesto);
}

// Builds the update from the parts the caller wants changed: the SAT key only with bClave, the tax
// object only with an index above zero. Values are bound by position, so each must be appended in
// the order of its placeholder, with the id last.
bool Editproducto(TdmData &dm, int nID, const QString &strDesc, const QString &strNotas, bool bClave,
                  const QString &strClaveSat, int nIndexObj, const QString &strObj)
{
    QString sql = QStringLiteral("update PRODUCTS set DESC_SHORT = ?, DESC_LONG = ?");
    QVariantList values{strDesc, strNotas};
    if (bClave) {
        sql += QStringLiteral(", CLV_PRODUCTOSAT = ?");
        values << strClaveSat;
    }
    if (nIndexObj > 0) {
        sql += QStringLiteral(", OBJ_IMPUESTO = ?, INDEX_OBJIMP = ?");
        values << strObj << nIndexObj;
    }
    sql += QStringLiteral(" where id = ?");
    values << nID;
    return dm.executeScript({{sql, values}});
}

bool eliminarLinea(int seq)
{
    // The line is read before deleting because its taxes are keyed by id while the other two
    // tables use seq; once the row is gone the id could not be looked up.
    const auto l = editor::lineBySeq(seq);
    if (!l)
        return false;
    return dmData->executeScriptLocal({{QStringLiteral("delete from parts where seq = ?"), {seq}},
                                       {QStringLiteral("delete from parts_parts where seq = ?"), {seq}},
                                       {QStringLiteral("delete from parts_impuestos where id_parts = ?"), {l->id}}});
}

// Columns are read by position into LineaFactura, so the select list, the indexes and the order of
// its fields must change together. No lines gives an empty vector.
std::vector<LineaFactura> lineasFactura(const QSqlDatabase &local)
{
    std::vector<LineaFactura> out;
    QSqlQuery q = qv::run(local, QStringLiteral("select seq, id, qty, desc_short, price, tax, total, precio_real, "
                                                "importe_neto, tax_neto, cDescIndividual, perc_desc from parts order by seq"));
    while (q.next()) {
        const auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), qv::dbText(q.value(3)), m(4), m(5),
                       m(6), m(7), m(8), m(9), m(10), q.value(11).toDouble()});
    }
    return out;
}

// Lists the CFDI uses in id order as id, description and key. The key is trimmed so that it can be
// compared with plain codes.
std::vector<editor::IdName> usosCfdi(const QSqlDatabase &main)
{
    std::vector<editor::IdName> out;
    QSqlQuery q = qv::run(main, QStringLiteral("select id, desc_, clave from sat_cat_usocfdi order by id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), qv::dbText(q.value(2)).trimmed()});
    return out;
}

} // namespace qv::billing
