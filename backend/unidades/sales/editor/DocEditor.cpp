/*
 * Computes and rewrites the lines of the document being edited, which live in the local tables
 * parts, parts_parts (kit rows) and parts_impuestos (tax rows). Each operation reads the lines it
 * needs, works out the amounts in Currency and writes them back by id or seq. With several taxes,
 * the operations that change a line's price or quantity rebuild its tax rows after the line
 * itself, because calcularTotales then takes the tax from those rows. calcularTotales only reads,
 * so it has to run again after a change for the totals to follow.
 */
#include "sales/editor/DocEditor.h"

#include "core/db/Columns.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "sales/workingcopy/InvoiceFigures.h"
#include "sales/workingcopy/SaleLine.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

namespace qv::editor {

namespace {

using qv::sales::UnitPrice;

// The working copy is read here; mainDb() is used for saved documents (documents_parts) and
// exchange rates (cat_stmoneda).
QSqlDatabase localDb() { return dmData->dbLocal(); }
QSqlDatabase mainDb() { return dmData->dbQXV2(); }
Currency cur(double v) { return Currency::fromDouble(v); }
Currency money(const QVariant &v) { return Currency::fromVariant(v); }
Currency rounded(Currency v) { return dmData->roundMoney(v); }
void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

// The percentage of a line's single tax: its product's tax, or the line's own without product.
double lineTaxPercent(int idProd, int idTax)
{
    return dmData->GetTaxPerc(idProd > 0 ? dmData->getIdTax(idProd) : idTax);
}

// Price and tax are per unit, so price + tax is the unit gross that discounts and surcharges start
// from.
struct PriceRow {
    int id = 0, seq = 0, idProd = 0, idTax = 0;
    double qty = 0;
    Currency price, tax;
};

// The ids are those of parts.id, not seq, and an empty list selects all lines. The rows are
// collected before returning, so the callers can update parts while they loop over them.
std::vector<PriceRow> priceRows(const std::vector<int> &ids)
{
    std::vector<PriceRow> rows;
    QSqlQuery q = qv::run(localDb(), QStringLiteral("select id, seq, id_prod, id_tax, qty, price, tax from parts order by seq"));
    while (q.next()) {
        PriceRow r{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                   q.value(4).toDouble(), money(q.value(5)), money(q.value(6))};
        if (ids.empty() || std::find(ids.begin(), ids.end(), r.id) != ids.end())
            rows.push_back(r);
    }
    return rows;
}

// Splits a unit gross through the product's own taxes. The tax is computed from the net price just
// found, not as gross minus price, so both follow the same cascade.
UnitPrice cascadeSplit(int product, Currency gross)
{
    UnitPrice u;
    u.price = cur(dmDatalocal->price_notimpuestos(product, gross));
    u.tax = cur(dmDatalocal->sum_impuestos(product, u.price));
    return u;
}

// The base is the amount of the whole line, not of one unit; the discount and price edits pass it
// with the discount already taken off.
void rebuildTaxes(int lineId, int product, double qty, Currency base)
{
    dmDatalocal->save_localimpuestos(lineId, product, qty, base.toDouble());
}

} // namespace

// ---- Totals ------------------------------------------------------------------

Totals calcularTotales(int kind, const QString &rfc, bool multiTax)
{
    // There are three ways to add up: from the tax rows, from the saved notes being invoiced, or
    // from each line's own rate. They fill sub, tax and desc, and the rounding at the end is
    // shared.
    Totals t;
    Currency sub, tax;
    double desc = 0;
    QSqlDatabase local = localDb();
    if (multiTax) {
        // As the invoice of the sale adds it up, so that the sale charges what is stamped:
        // amounts and discounts each rounded once, and each tax (by tax, factor and rate)
        // its rows' bases times the rate, rounded once.
        QSqlQuery q = qv::run(local, QStringLiteral("select importe_neto, monto_desc, qty, unitario_neto, cDescIndividual from parts order by seq"));
        // Both sums count millionths as integers, so 12.345 is 12345000 and adding many lines
        // brings in no floating-point drift.
        int64_t importes = 0, montos = 0;
        while (q.next()) {
            t.sumSubTotalNeto = t.sumSubTotalNeto + money(q.value(0));
            const qv::sales::SixDecimalConcept c =
                qv::sales::sixDecimalConcept(q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                                          q.value(1).toDouble());
            importes += c.importe;
            montos += c.descuento;
        }
        desc = double(montos) / 1e6;
        // Half away from zero, as the invoice rounds its SubTotal and Descuento.
        const auto away = [](int64_t micros) { return Currency::fromDouble(TdmData::FnRound(double(micros) / 1e6, -2)); };
        sub = away(importes) - away(montos);
        std::map<QString, double> groups;
        QSqlQuery r = qv::run(local, QStringLiteral("select i.impuesto, i.tipofactor, i.tasaocuota, i.base "
                                                    "from parts_impuestos i join parts p on p.id = i.id_parts"));
        // Rows that are exempt or whose rate is not a number add no tax. The join also leaves out
        // tax rows whose line no longer exists.
        while (r.next()) {
            bool ok = false;
            const double rate = qv::dbText(r.value(2)).trimmed().toDouble(&ok);
            if (!ok || qv::dbText(r.value(1)).trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0)
                continue;
            // The base is rounded to six decimals before it is multiplied, and the product again.
            // Rows are then summed per group, so cents are rounded once per tax and not once per
            // line.
            groups[qv::dbText(r.value(0)).trimmed() + QLatin1Char('/') + qv::dbText(r.value(1)).trimmed() +
                   QLatin1Char('/') + qv::dbText(r.value(2)).trimmed()] +=
                qv::RoundTo(qv::RoundTo(r.value(3).toDouble(), -6) * rate, -6);
        }
        // Half to even, as the invoice rounds its tax rows.
        for (const auto &[key, amount] : groups) {
            // Works on whole millionths to find exact ties: 12.345 leaves 1234 cents and rest
            // 5000, and 1234 is even, so it gives 12.34. 12.355 leaves 1235 cents, which is odd,
            // and gives 12.36.
            const long long micros = std::llround(amount * 1e6), cents = micros / 10000, rest = micros % 10000;
            const long long even = rest > 5000 || (rest == 5000 && cents % 2 != 0) ? cents + 1 : cents;
            tax = tax + Currency::fromDouble(double(even) / 100.0);
        }
    } else if (kind == FacturarNotas && rfc.trimmed().toUpper() == QLatin1String("XAXX010101000")) {
        // In this branch a line stands for a note: its id_prod is used as the id_doc of the saved
        // document whose taxes are read.
        QSqlQuery q = qv::run(local, QStringLiteral("select id_prod, importe_neto, monto_desc from parts order by seq"));
        Currency running;
        while (q.next()) {
            running = running + rounded(money(q.value(2)));
            desc = running.toDouble();
            // While the accumulated discount is zero, sub takes the line's importe_neto and the
            // tax is based on the saved importe_neto. Once it is above zero, both come from the
            // saved price * qty, so the order by seq matters.
            const bool noDiscount = running <= Currency();
            if (noDiscount)
                sub = sub + rounded(money(q.value(1)));
            QSqlQuery g = qv::run(mainDb(), QStringLiteral(
                "select tasa_cuota_iva, sum(importe_neto), sum(price * qty) from documents_parts "
                "where id_doc = ? and trim(coalesce(clv_iva,'')) <> '000' and precio_real > 0 "
                "group by tasa_cuota_iva, clv_iva, id_doc, factor_iva order by tasa_cuota_iva"),
                {q.value(0).toInt()});
            while (g.next()) {
                const Currency rate = cur(qv::dbText(g.value(0)).toDouble());
                const Currency base = money(g.value(1)), base2 = money(g.value(2));
                if (noDiscount) {
                    tax = tax + rounded(base * rate);
                } else {
                    tax = tax + rounded(base2 * rate);
                    sub = sub + rounded(base2);
                }
            }
        }
    } else {
        QSqlQuery q = qv::run(local, QStringLiteral("select importe_neto, monto_desc, tasa_cuota_iva from parts order by seq"));
        while (q.next()) {
            const Currency neto = money(q.value(0)), monto = money(q.value(1));
            const QString rate = qv::dbText(q.value(2)).trimmed();
            // The discount comes off before the tax. A net amount of 100 with 10 off at rate 0.16
            // adds 90 to sub and 14.40 to tax. Here each line is rounded before it is added.
            const Currency iva = rate == QLatin1String("Exento") ? Currency() : (neto - monto) * cur(rate.toDouble());
            tax = tax + rounded(iva);
            sub = sub + rounded(neto - monto);
            desc += rounded(monto).toDouble();
            t.sumSubTotalNeto = t.sumSubTotalNeto + rounded(neto);
        }
    }
    t.descuento = desc;
    t.sub = rounded(sub);
    t.tax = rounded(tax);
    // The total is built from the two rounded parts, so the sub and tax shown add up to it.
    t.total = rounded(t.sub + t.tax);
    t.comparativo = money(qv::scalar(local, QStringLiteral("select coalesce(sum(qty * precio_comparativo),0) from parts")));
    t.peso = qv::scalar(local, QStringLiteral("select coalesce(sum(peso_total),0) from parts")).toDouble();
    t.lines = dmDatalocal->count_regpartes();
    return t;
}

// ---- Discount and surcharge --------------------------------------------------

bool applyDiscount(const std::vector<int> &ids, double percent, bool multiTax)
{
    // Past 100 % a line would be negative, whichever way the document is finished.
    if (!(percent >= 0 && percent <= 100))
        return false;
    const bool included = Config::TaxIncluded();
    bool ok = true;
    for (const PriceRow &r : priceRows(ids)) {
        const Currency n = cur(r.qty);
        const Currency g = r.price + r.tax;
        Currency descInd, monto, c = g;
        if (percent > 0) {
            // The discount is taken from the net price for the line's columns, and from the gross
            // for the price to charge. With price 100, tax 16, qty 2 and 10 %, descInd is 10,
            // monto 20 and c 104.40.
            descInd = r.price * cur(percent / 100.0);
            monto = descInd * n;
            c = g - g * cur(percent / 100.0);
        }
        Currency price = r.price, tax = r.tax;
        // With tax-included prices, the discounted gross is split again into price and tax.
        // Otherwise both keep their values and the discount is carried by cDescIndividual and
        // monto_desc. A percentage of 0 clears both discount columns.
        if (included) {
            if (multiTax) {
                const UnitPrice u = cascadeSplit(r.idProd, c);
                price = u.price;
                tax = u.tax;
            } else {
                const UnitPrice u = qv::sales::splitPrice(r.idProd, c, true, false, lineTaxPercent(r.idProd, r.idTax));
                price = u.price;
                tax = u.tax;
            }
        }
        const Currency importe = r.price * n;
        const bool written = dmData->executeScriptLocal(
            {{QStringLiteral("update parts set perc_desc = ?, precio_real = ?, unitario_neto = ?, importe_neto = ?, "
                             "price = ?, tax = ?, total = ?, cDescIndividual = ?, monto_desc = ? where id = ?"),
              {percent, g.toSql(), r.price.toSql(), importe.toSql(), price.toSql(), tax.toSql(),
               rounded(n * (price + tax)).toSql(), descInd.toSql(), monto.toSql(), r.id}}});
        // A line that fails does not stop the loop, so false can mean that other lines were
        // changed. The tax rows are rebuilt only for a line that was written, to keep the two in
        // step.
        ok = ok && written;
        if (written && multiTax)
            rebuildTaxes(r.id, r.idProd, r.qty, importe - monto);
    }
    return ok;
}

bool applyCardSurcharge(const std::vector<int> &ids, double percent, bool multiTax)
{
    bool ok = true;
    for (const PriceRow &r : priceRows(ids)) {
        Currency p = r.price, t = r.tax;
        if (percent > 0) {
            // With price 100, tax 16 and 3 %, the gross becomes 119.48; at a 16 % tax it splits
            // into 103.00 and 16.48. At 0 % the price stays, but the update below still removes
            // the discount.
            const Currency gross = (r.price + r.tax) * cur(1 + percent / 100.0);
            if (multiTax) {
                const UnitPrice u = cascadeSplit(r.idProd, gross);
                p = u.price;
                t = u.tax;
            } else {
                const double rate = lineTaxPercent(r.idProd, r.idTax);
                p = gross / cur(1 + rate / 100.0);
                t = p * cur(rate / 100.0);
            }
        }
        const Currency n = cur(r.qty);
        const bool written = dmData->executeScriptLocal(
            {{QStringLiteral("update parts set perc_desc = 0, precio_real = ?, unitario_neto = ?, importe_neto = ?, "
                             "price = ?, tax = ?, total = ?, cDescIndividual = 0, monto_desc = 0 where id = ?"),
              {(p + t).toSql(), p.toSql(), (n * p).toSql(), p.toSql(), t.toSql(), rounded(n * (p + t)).toSql(),
               r.id}}});
        ok = ok && written;
        if (written && multiTax)
            rebuildTaxes(r.id, r.idProd, r.qty, n * p);
    }
    return ok;
}

// ---- Currency of the lines ---------------------------------------------------

namespace {

struct PesoLine {
    Currency price, tax, precioReal, total, unitarioNeto, importeNeto, descIndividual, montoDesc;
};

// Every amount of a line at one rate, rounded.
PesoLine toPesos(double qty, Currency price, Currency tax, Currency precioReal, Currency unitarioNeto, double perc,
                 Currency rate)
{
    // The unit amounts are rounded first and the line amounts built from them, so unit price times
    // quantity matches the line. At two decimals, 0.33 at rate 17.35 is 5.7255, rounded to 5.73,
    // and 100 units give 573.00, not 572.55.
    PesoLine l;
    const Currency n = cur(qty);
    l.price = rounded(price * rate);
    l.tax = rounded(tax * rate);
    l.precioReal = rounded(precioReal * rate);
    l.total = rounded((l.price + l.tax) * n);
    l.unitarioNeto = rounded(unitarioNeto * rate);
    l.importeNeto = rounded(n * l.unitarioNeto);
    l.descIndividual = rounded(l.unitarioNeto * cur(perc / 100.0));
    l.montoDesc = rounded(n * l.descIndividual);
    return l;
}

} // namespace

void convertLinesToPesos()
{
    // Converted lines are set to id_moneda 1, so this filter passes over them on a second call and
    // the rate is not applied twice.
    QSqlQuery q = qv::run(localDb(), QStringLiteral("select seq, qty, price, tax, precio_real, unitario_neto, perc_desc, "
                                                    "id_moneda from parts where id_moneda > 1 order by seq"));
    struct Row { int seq; PesoLine l; double qty; };
    // All rows are read and converted before the first update, so the query is not walking parts
    // while its rows change.
    std::vector<Row> rows;
    while (q.next()) {
        const QVariant r = qv::scalar(mainDb(), QStringLiteral("select cambio from cat_stmoneda where status = 1 and id = ?"),
                                      {q.value(7).toInt()});
        const Currency rate = r.isValid() && !r.isNull() ? money(r) : cur(1);
        rows.push_back({q.value(0).toInt(),
                        toPesos(q.value(1).toDouble(), money(q.value(2)), money(q.value(3)), money(q.value(4)),
                                money(q.value(5)), q.value(6).toDouble(), rate),
                        q.value(1).toDouble()});
    }
    for (const Row &r : rows)
        dmData->executeScriptLocal(
            {{QStringLiteral("update parts set qty = ?, price = ?, tax = ?, total = ?, precio_real = ?, unitario_neto = ?, "
                             "importe_neto = ?, cDescIndividual = ?, monto_desc = ?, id_moneda = 1, cambio = 1, "
                             "moneda = ? where seq = ?"),
              {r.qty, r.l.price.toSql(), r.l.tax.toSql(), r.l.total.toSql(), r.l.precioReal.toSql(),
               r.l.unitarioNeto.toSql(), r.l.importeNeto.toSql(), r.l.descIndividual.toSql(), r.l.montoDesc.toSql(),
               QStringLiteral("MXN"), r.seq}}});
}

// ---- Line operations ---------------------------------------------------------

namespace {

// lineFrom reads these columns by position, so a column added or moved here must be matched there.
// lineBySeq and allLines append their own where or order clause.
const QString kLineSelect = QStringLiteral(
    "select id, seq, id_prod, id_talla, id_lote, id_type_inv, id_tax, b_talla, b_caducidad, b_pesado, qty, "
    "desc_short, obs_ from parts");

LineRef lineFrom(const QSqlQuery &q)
{
    LineRef l;
    l.id = q.value(0).toInt();
    l.seq = q.value(1).toInt();
    l.idProd = q.value(2).toInt();
    l.idTalla = q.value(3).toInt();
    l.idLote = q.value(4).toInt();
    l.idTypeInv = q.value(5).toInt();
    l.idTax = q.value(6).toInt();
    l.talla = q.value(7).toInt() == 1;
    l.lot = q.value(8).toInt() == 1;
    l.weighed = q.value(9).toInt() == 1;
    l.qty = q.value(10).toDouble();
    l.desc = qv::dbText(q.value(11));
    l.notes = qv::dbText(q.value(12));
    return l;
}

const QString kNoStock = QStringLiteral("El producto no tiene existencias suficientes.");

// The stock check of a line at quantity `qty` (of the product across the copy, or of the lot).
bool stockAllows(const LineRef &l, int kind, double qty, bool skipStock)
{
    // Lines with a size are checked against the stock of that size, and skipStock does not exempt
    // them.
    if (l.talla)
        return dmData->validateExistenciaTallas(l.idTalla, qty, kind);
    if (skipStock)
        return true;
    return dmData->validateExistencia(kind, l.idProd, qty, l.idLote);
}

// setLineQuantity recalculates the line and returns its id and base, which the tax rows need. They
// must be rebuilt afterwards, or they would still describe the old quantity.
void writeQuantity(const LineRef &l, double n, bool multiTax)
{
    QSqlDatabase db = localDb();
    const auto g = qv::sales::setLineQuantity(db, l.seq, n, dmData->FNO_DIGITS);
    if (multiTax)
        rebuildTaxes(g.id, l.idProd, n, g.base);
}

} // namespace

std::optional<LineRef> lineBySeq(int seq)
{
    QSqlQuery q = qv::run(localDb(), kLineSelect + QStringLiteral(" where seq = ?"), {seq});
    if (!q.next())
        return std::nullopt;
    return lineFrom(q);
}

std::vector<LineRef> allLines()
{
    std::vector<LineRef> out;
    QSqlQuery q = qv::run(localDb(), kLineSelect + QStringLiteral(" order by seq"));
    while (q.next())
        out.push_back(lineFrom(q));
    return out;
}

bool stepQuantity(int seq, bool plus, int kind, bool skipStock, bool multiTax)
{
    const auto l = lineBySeq(seq);
    if (!l)
        return false;
    // Stock is compared with what the whole copy holds of the product or lot, not just this line.
    // If two lines hold 2 and 3 units, "+" checks for 6. A line with a size checks its own
    // quantity plus one.
    double check = l->qty;
    if (!l->talla)
        check = l->lot ? dmDatalocal->qty_lote(l->idLote) : dmDatalocal->suma_productos_parts(l->idProd);
    check += plus ? 1 : -1;
    double n = l->qty;
    if (plus) {
        if (stockAllows(*l, kind, check, skipStock))
            n = l->qty + 1;
        else
            info(kNoStock);
    } else {
        n = l->qty - 1;
    }
    // Covers both a refused "+", where n is unchanged, and a "-" that would reach zero or below: a
    // line of 1 stays at 1, while 2.5 becomes 1.5.
    if (n <= 0 || n == l->qty)
        return false;
    writeQuantity(*l, n, multiTax);
    return true;
}

bool setQuantity(int seq, double qty, const QString &notes, int kind, bool skipStock, bool multiTax)
{
    const auto l = lineBySeq(seq);
    if (!l)
        return false;
    if (qty <= 0) {
        info(QStringLiteral("La cantidad no puede tener valor CERO."));
        return false;
    }
    bool ok;
    // The order of the cases matters: a line from a supplier's pending entry is checked against
    // that entry before anything else, and a line with a negative product id has no stock to
    // check.
    if (l->idTypeInv >= 1)
        ok = dmData->validate_prod_pendientes_prov(l->idProd, l->idTypeInv, qty);
    else if (l->idProd < 0)
        ok = true;
    else if (l->talla)
        ok = dmData->validateExistenciaTallas(l->idTalla, qty, kind);
    else {
        const double inCopy = l->lot ? dmDatalocal->qty_lote(l->idLote) : dmDatalocal->suma_productos_parts(l->idProd);
        ok = skipStock || dmData->validateExistencia(kind, l->idProd, inCopy - l->qty + qty, l->idLote);
    }
    if (!ok) {
        info(kNoStock);
        return false;
    }
    writeQuantity(*l, qty, multiTax);
    qv::run(localDb(), QStringLiteral("update parts set obs_ = ? where seq = ?"), {notes, seq});
    return true;
}

int moveLine(int seq, bool up)
{
    std::vector<int> seqs;
    QSqlQuery q = qv::run(localDb(), QStringLiteral("select seq from parts order by seq"));
    while (q.next())
        seqs.push_back(q.value(0).toInt());
    // A seq of 0 is refused because 0 is also the answer for "did not move".
    if (seqs.size() < 3 || seq == 0)
        return 0;
    const auto it = std::find(seqs.begin(), seqs.end(), seq);
    if (it == seqs.end() || (up && it == seqs.begin()) || (!up && it + 1 == seqs.end()))
        return 0;
    const int h = seq;
    // The neighbour is found by position, since seq numbers may have gaps: with 1, 2 and 4, moving
    // 4 up swaps it with 2.
    const int o = up ? *(it - 1) : *(it + 1);
    constexpr int kFree = 1000000;
    const bool ok = dmData->executeScriptLocal({
        {QStringLiteral("update parts set seq = ? where seq = ?"), {kFree, h}},
        {QStringLiteral("update parts_parts set seq = ? where seq = ?"), {kFree, h}},
        {QStringLiteral("update parts set seq = ? where seq = ?"), {h, o}},
        {QStringLiteral("update parts_parts set seq = ? where seq = ?"), {h, o}},
        {QStringLiteral("update parts set seq = ? where seq = ?"), {o, kFree}},
        {QStringLiteral("update parts_parts set seq = ? where seq = ?"), {o, kFree}},
    });
    return ok ? o : 0;
}

void deleteLines(const std::vector<int> &seqs, const QString &reason, int idEspera, const QString &name)
{
    for (int seq : seqs) {
        // The line is read before it is deleted, because the tax rows are keyed by its id and the
        // audit text needs its quantity and description. A seq that no longer exists is skipped.
        const auto l = lineBySeq(seq);
        if (!l)
            continue;
        const QString detail = QStringLiteral("Cantidad : ") + QString::number(qv::RoundTo(l->qty, -2), 'f', 2)
            + QStringLiteral("  Producto : ") + l->desc;
        const bool ok = dmData->executeScriptLocal({
            {QStringLiteral("delete from parts where seq = ?"), {seq}},
            {QStringLiteral("delete from parts_parts where seq = ?"), {seq}},
            {QStringLiteral("delete from parts_impuestos where id_parts = ?"), {l->id}},
        });
        // No audit row is written for a line whose deletion failed; the remaining lines are still
        // processed.
        if (!ok)
            continue;
        QString motivo = QStringLiteral("Se eliminó ") + detail + QStringLiteral(" de la cuenta ") + name;
        if (!reason.isEmpty())
            motivo += QStringLiteral("\n\r") + reason;
        dmDatalocal->insert_historial(motivo, 10, detail, idEspera);
    }
}

// base, tax and gross describe the price before the discount; price and unitTax are what is
// charged after it. Without a discount the two pairs are equal.
ConceptAmounts conceptAmounts(int productId, int idTax, Currency b, bool taxIncluded, double percDesc, bool multiTax)
{
    ConceptAmounts a;
    const double t = lineTaxPercent(productId, idTax);
    UnitPrice u = multiTax ? UnitPrice{taxIncluded ? cur(dmDatalocal->price_notimpuestos(productId, b)) : b, {}}
                           : qv::sales::splitPrice(productId, b, taxIncluded, false, t);
    if (multiTax)
        u.tax = cur(dmDatalocal->sum_impuestos(productId, u.price));
    a.base = u.price;
    a.tax = u.tax;
    a.gross = u.price + u.tax;
    a.price = a.base;
    a.unitTax = a.tax;
    if (percDesc > 0) {
        // The discount is applied to the gross, which is then split as a tax-included price
        // whatever taxIncluded says about B. A base of 100 with tax 16 at 10 % gives 104.40 to
        // split and a descIndividual of 10.
        const Currency discounted = a.gross * cur(1 - percDesc / 100.0);
        const UnitPrice d = multiTax ? cascadeSplit(productId, discounted)
                                     : qv::sales::splitPrice(productId, discounted, true, false, t);
        a.price = d.price;
        a.unitTax = d.tax;
    }
    a.descIndividual = a.base * cur(percDesc / 100.0);
    return a;
}

bool applyConcept(int seq, const ConceptEdit &e, bool multiTax)
{
    QSqlQuery q = qv::run(localDb(), QStringLiteral("select id, id_prod, id_tax, qty, perc_desc, peso_individual, "
                                                    "clv_producto, AREA_ENTREGA from parts where seq = ?"),
                          {seq});
    if (!q.next())
        return false;
    const int id = q.value(0).toInt(), product = q.value(1).toInt();
    const double qty = q.value(3).toDouble();
    // The line's stored discount survives a price edit, but is rounded to a whole percentage for
    // the calculation: 12.4 counts as 12.
    const double d = std::nearbyint(q.value(4).toDouble());
    const ConceptAmounts a = conceptAmounts(product, q.value(2).toInt(), e.price, e.taxIncluded, d, multiTax);
    const Currency n = cur(qty);
    const Currency importe = a.base * n;
    const Currency monto = n * a.descIndividual;
    // One statement writes all columns, so the product code and delivery area are written back
    // with their stored values unless the edit says they were changed or shown.
    const bool ok = dmData->executeScriptLocal(
        {{QStringLiteral("update parts set precio_real = ?, unitario_neto = ?, importe_neto = ?, price = ?, tax = ?, "
                         "total = ?, cDescIndividual = ?, monto_desc = ?, desc_short = ?, obs_ = ?, peso_total = ?, "
                         "B_OBJIMP_ = ?, clv_producto = ?, AREA_ENTREGA = ? where seq = ?"),
          {a.gross.toSql(), a.base.toSql(), importe.toSql(), a.price.toSql(), a.unitTax.toSql(),
           rounded(n * (a.price + a.unitTax)).toSql(), a.descIndividual.toSql(), monto.toSql(), e.desc, e.notes,
           qv::RoundTo(qty * q.value(5).toDouble(), dmData->FNO_DIGITS), e.objImp,
           e.changeClaveSat ? e.claveSat : qv::dbText(q.value(6)),
           e.areaShown ? e.area : qv::dbText(q.value(7)), seq}}});
    // The tax rows get the line's net amount less its discount, the same base applyDiscount uses,
    // and only after the line was written.
    if (ok && multiTax)
        rebuildTaxes(id, product, qty, importe - monto);
    return ok;
}

RowColours lineColours(int idTypeInv, int idProd)
{
    // The supplier's entry is tested first, so its colours win for a line that also has no
    // product.
    if (idTypeInv > 0)
        return {true, 0xC2D6D6, 0x008080};
    if (idProd <= 0)
        return {true, 0xFFFFE6, 0x800000};
    return {};
}

RowColours parkedColours(int bEditMode, int estatus, int tipoOper)
{
    // Being edited outranks the account colours. For an account, estatus above 0 picks the first
    // background and 0 or less the second; other records keep the grid's style.
    if (bEditMode == 1)
        return {true, 0x838988, 0xFFFFFF};
    if (tipoOper > 0)
        return {true, estatus > 0 ? 0xF17F63u : 0x0CAE13u, 0xFFFFFF};
    return {};
}

Currency precioNetoProducto(int productId, int idTax, Currency price, bool multiTax)
{
    // The configuration says whether the price already contains tax. If it does, the tax is taken
    // out and computed again, so the result follows the same split as a line. Without tax
    // included, a price of 100 at 16 % shows as 116.
    const bool included = Config::TaxIncluded();
    if (multiTax) {
        const Currency base = included ? cur(dmDatalocal->price_notimpuestos(productId, price)) : price;
        return base + cur(dmDatalocal->sum_impuestos(productId, base));
    }
    // The idTax passed in is used as it is, without the lookup through the product that
    // lineTaxPercent makes. With several taxes it plays no part.
    const UnitPrice u = qv::sales::splitPrice(productId, price, included, false, dmData->GetTaxPerc(idTax));
    return u.price + u.tax;
}

} // namespace qv::editor
