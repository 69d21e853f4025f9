/*
 * Re-computes a CFDI's figures in fixed-point integers and collects each disagreement as a line of
 * text. A document is parsed with namespaces, its root goes through the invoice check, and any
 * payment or transport complement goes through its own check. Each check first gathers sums from
 * the detail rows and then compares the summary rows with them in both directions, so that missing
 * and surplus rows both show. Three further functions compare separate documents: payment
 * complements with the invoices they pay, a full series of payments with its invoice, and a credit
 * note with the invoice it reverses. They share the number parser, the rounding bounds and the
 * error collector.
 */
#pragma once
// The filling guide's arithmetic, which the schema cannot check and a stamping
// service does: concept amounts against quantity times unit value, tax amounts
// against base times rate (within half a unit of each value's last decimal),
// document totals and tax rows against the sums of the concepts', the payment
// complement's groups and totals against its documents', and the transport
// complement's totals against the values it writes. Empty when the document holds.
#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace cfditest {

namespace rules {

// Elements are matched by namespace address and local name, so the prefixes a document uses do not
// matter.
inline const QString CfdiNs = QStringLiteral("http://www.sat.gob.mx/cfd/4");
inline const QString PagosNs = QStringLiteral("http://www.sat.gob.mx/Pagos20");
inline const QString CartaPorteNs = QStringLiteral("http://www.sat.gob.mx/CartaPorte31");

using Wide = __int128;
// Every value at 1e-8, so half a unit of six decimals and the products stay exact.
inline constexpr int Places = 8;

// Returns 1 for zero and also for a negative exponent, so callers have to keep `decimals` at or
// below Places.
inline Wide pow10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A parsed decimal together with the precision it was written in. "1.50" gives v = 150000000 and
// decimals = 2; the decimals later decide how much rounding is tolerated.
struct Num {
    Wide v = 0; // at 1e-8
    int decimals = 0;
    // False for text that is absent or unreadable; v is then 0, so code that goes on calculating
    // sees a zero.
    bool ok = false;
};

// Parses plain decimal text without passing through floating point. "-0.5" loses its sign, splits
// into "0" and "5", and ends as v = -50000000 with one decimal.
inline Num num(const QString &text)
{
    Num n;
    QString t = text.trimmed();
    if (t.isEmpty())
        return n;
    bool neg = t.startsWith(QLatin1Char('-'));
    if (neg)
        t.remove(0, 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot), frac = dot < 0 ? QString() : t.mid(dot + 1);
    // ".5" is refused for its missing whole part, and a ninth decimal is refused instead of being
    // rounded away.
    if (whole.isEmpty() || frac.size() > Places)
        return n;
    // Rejects a plus sign, thousands separators and exponents, since none of them is a digit.
    for (QChar c : whole + frac)
        if (!c.isDigit())
            return n;
    Wide v = 0;
    for (QChar c : whole)
        v = v * 10 + c.digitValue();
    // Pads the fraction with zeros to eight places: for "1.5" the whole part gives 1 and the loop
    // takes it to 150000000.
    for (qsizetype i = 0; i < Places; ++i)
        v = v * 10 + (i < frac.size() ? frac.at(i).digitValue() : 0);
    n.v = neg ? -v : v;
    n.decimals = int(frac.size());
    n.ok = true;
    return n;
}

// The inverse of num, used in error messages, without trailing zeros.
inline QString show(Wide v)
{
    const bool neg = v < 0;
    if (neg)
        v = -v;
    QString digits;
    do {
        digits.prepend(QChar(char('0' + int(v % 10))));
        v /= 10;
    } while (v > 0);
    // Guarantees at least nine digits so that one remains before the point: 50000000 becomes
    // "050000000" and prints as "0.5".
    while (digits.size() <= Places)
        digits.prepend(QLatin1Char('0'));
    QString s = digits.left(digits.size() - Places) + QLatin1Char('.') + digits.right(Places);
    // Zeros are removed while the point is still there, so the whole part is not touched:
    // "100.00000000" becomes "100." and then "100".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return neg ? QLatin1Char('-') + s : s;
}

// Half of the last decimal written: half(2) is 500000, that is 0.005. With eight decimals the
// integer division gives 0, which is how a value is marked as exact.
inline Wide half(int decimals) { return pow10(Places - decimals) / 2; }

// A product of two 1e-8 values, floored or raised to `decimals`, back at 1e-8.
inline Wide productBound(Wide a, Wide b, int decimals, bool up)
{
    const Wide p = a * b; // at 1e-16
    // One unit of the wanted precision on the 1e-16 scale of the product; for two decimals it is
    // 10^14.
    const Wide unit = pow10(2 * Places - decimals);
    // Integer division truncates towards zero, which already is the floor of a positive product
    // and the ceiling of a negative one. The next step corrects the other two cases: 10.005 at two
    // decimals gives 10.00 down and 10.01 up.
    Wide q = p / unit;
    if (p % unit != 0 && ((p > 0) == up))
        q += up ? 1 : -1;
    return q * pow10(Places - decimals);
}

// Collects errors instead of stopping at the first, so one run shows all the disagreements it
// reaches.
class Checker {
public:
    QStringList errors;

    void fail(const QString &where, const QString &what) { errors << where + QStringLiteral(": ") + what; }

    // Reads a numeric attribute. A missing required one is reported; a missing optional one counts
    // as a good zero with no rounding margin. Either way the caller gets a number and can go on.
    Num attr(const QDomElement &e, const char *name, const QString &where, bool required = true)
    {
        const QString text = e.attribute(QLatin1String(name));
        if (!e.hasAttribute(QLatin1String(name))) {
            if (required)
                fail(where, QStringLiteral("falta ") + QLatin1String(name));
            // Places as the precision makes half() zero, so an absent Descuento matches only a sum
            // of exactly 0.
            return {0, Places, !required};
        }
        // Unreadable text is reported and then counts as 0, so further errors about sums may
        // follow from the same cause.
        const Num n = num(text);
        if (!n.ok)
            fail(where, QLatin1String(name) + QStringLiteral(" no es un número: ") + text);
        return n;
    }
    // `value` equals `sum` within half a unit of the value's decimals.
    void sumEquals(const QString &where, const char *name, Num value, Wide sum)
    {
        // A difference of exactly half a unit still passes: a written 10.31 accepts sums from
        // 10.305 to 10.315.
        const Wide d = value.v - sum;
        if ((d < 0 ? -d : d) > half(value.decimals))
            fail(where, QLatin1String(name) + QStringLiteral(" ") + show(value.v) + QStringLiteral(" no es la suma ") +
                            show(sum));
    }
    // An amount within the products of its factors, each widened by half a unit of its decimals.
    void productWithin(const QString &where, const char *name, Num amount, Num a, Num b)
    {
        // Pairs low with low and high with high, which holds for factors that are not negative.
        // For 2.00 x 5.00 the bounds are 1.995 x 4.995 = 9.965025, floored to 9.96, and 2.005 x
        // 5.005 = 10.035025, raised to 10.04.
        const Wide lo = productBound(a.v - half(a.decimals), b.v - half(b.decimals), amount.decimals, false);
        const Wide hi = productBound(a.v + half(a.decimals), b.v + half(b.decimals), amount.decimals, true);
        if (amount.v < lo || amount.v > hi)
            fail(where, QLatin1String(name) + QStringLiteral(" ") + show(amount.v) + QStringLiteral(" fuera de [") +
                            show(lo) + QStringLiteral(", ") + show(hi) + QLatin1Char(']'));
    }
    // A tax's amount within its base times its rate (the rate is exact).
    void taxWithin(const QString &where, Num amount, Num base, Num rate)
    {
        // Full precision on a copy of the rate removes its margin, leaving just that of the base.
        // A base of 100.00 at 0.16 accepts 15.99 to 16.01.
        Num exactRate = rate;
        exactRate.decimals = Places;
        productWithin(where, "Importe", amount, base, exactRate);
    }
};

// Looks at direct children only. Local names exist only in a document parsed with namespace
// processing, so one loaded without it would yield nothing. A null element yields an empty list,
// which lets callers chain through optional nodes.
inline std::vector<QDomElement> children(const QDomElement &e, const QString &ns, const char *name)
{
    std::vector<QDomElement> out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.namespaceURI() == ns && c.localName() == QLatin1String(name))
            out.push_back(c);
    return out;
}
// Gives the first match or a null element, so the result can go straight into children or
// hasAttribute.
inline QDomElement child(const QDomElement &e, const QString &ns, const char *name)
{
    const auto all = children(e, ns, name);
    return all.empty() ? QDomElement() : all.front();
}
// Joins the named elements of all the groups with that name, in document order.
inline std::vector<QDomElement> grandchildren(const QDomElement &e, const QString &ns, const char *group, const char *name)
{
    std::vector<QDomElement> out;
    for (const QDomElement &g : children(e, ns, group))
        for (const QDomElement &c : children(g, ns, name))
            out.push_back(c);
    return out;
}

using TaxKey = std::tuple<QString, QString, QString>;
// What one tax adds up to. Keys are made of attribute text as written, so "0.16" and "0.160000"
// count as different rates.
struct Sums {
    Wide base = 0, importe = 0;
};

// Works in two passes: the concepts fill the sums per tax, then the document's own tax rows are
// held against them. The totals come last because they depend on the amounts read from those rows.
inline void checkComprobante(Checker &k, const QDomElement &root)
{
    const QString &ns = CfdiNs;
    const QString type = root.attribute(QStringLiteral("TipoDeComprobante"));
    Wide sumImporte = 0, sumDescuento = 0;
    // Transfers are grouped by tax, factor and rate, but withholdings by tax alone, because that
    // is how each kind is summarised at document level.
    std::map<TaxKey, Sums> traslados;
    std::map<QString, Sums> retenciones;
    int index = 0;
    for (const QDomElement &c : grandchildren(root, ns, "Conceptos", "Concepto")) {
        const QString where = QStringLiteral("Concepto %1").arg(++index);
        const Num qty = k.attr(c, "Cantidad", where), unit = k.attr(c, "ValorUnitario", where),
                  importe = k.attr(c, "Importe", where), desc = k.attr(c, "Descuento", where, false);
        k.productWithin(where, "Importe", importe, qty, unit);
        if (desc.v > importe.v)
            k.fail(where, QStringLiteral("Descuento mayor que Importe"));
        // Adds the amount before discount; discounts have their own sum and are subtracted only in
        // the Total.
        sumImporte += importe.v;
        sumDescuento += desc.v;
        const QDomElement imp = child(c, ns, "Impuestos");
        const auto tr = grandchildren(imp, ns, "Traslados", "Traslado");
        const auto rt = grandchildren(imp, ns, "Retenciones", "Retencion");
        const bool taxed = !tr.empty() || !rt.empty();
        // Works both ways: code 02 without tax rows fails, and so do tax rows under any other
        // code.
        if ((c.attribute(QStringLiteral("ObjetoImp")) == QLatin1String("02")) != taxed)
            k.fail(where, QStringLiteral("ObjetoImp ") + c.attribute(QStringLiteral("ObjetoImp")) +
                              (taxed ? QStringLiteral(" con impuestos") : QStringLiteral(" sin impuestos")));
        // An Impuestos element may be absent, but if it is there it has to hold a row.
        if (!imp.isNull() && !taxed)
            k.fail(where, QStringLiteral("Impuestos vacío"));
        Wide ivaTrasladado = 0, ivaRetenido = 0, ivaRate = 0;
        for (const QDomElement &t : tr) {
            const Num base = k.attr(t, "Base", where);
            if (base.v <= 0)
                k.fail(where, QStringLiteral("Traslado con Base ") + show(base.v) + QStringLiteral(": sin nada que gravar es ObjetoImp 01"));
            const QString factor = t.attribute(QStringLiteral("TipoFactor"));
            const TaxKey key{t.attribute(QStringLiteral("Impuesto")), factor, t.attribute(QStringLiteral("TasaOCuota"))};
            // The entry is created for exempt rows too, so the second pass also demands a document
            // row for them.
            Sums &s = traslados[key];
            s.base += base.v;
            if (factor == QLatin1String("Exento")) {
                // An exempt row contributes its base and nothing else; its key therefore has an
                // empty rate.
                if (t.hasAttribute(QStringLiteral("TasaOCuota")) || t.hasAttribute(QStringLiteral("Importe")))
                    k.fail(where, QStringLiteral("Traslado exento con tasa o importe"));
                continue;
            }
            const Num rate = k.attr(t, "TasaOCuota", where), amount = k.attr(t, "Importe", where);
            k.taxWithin(where + QStringLiteral(" Traslado"), amount, base, rate);
            s.importe += amount.v;
            // 002 is the IVA code. Its amount and rate are kept per concept as limits for the
            // withholdings below; with several such rows the last rate stands.
            if (std::get<0>(key) == QLatin1String("002")) {
                ivaTrasladado += amount.v;
                ivaRate = rate.v;
            }
        }
        for (const QDomElement &r : rt) {
            const Num base = k.attr(r, "Base", where), rate = k.attr(r, "TasaOCuota", where),
                      amount = k.attr(r, "Importe", where);
            k.taxWithin(where + QStringLiteral(" Retencion"), amount, base, rate);
            Sums &s = retenciones[r.attribute(QStringLiteral("Impuesto"))];
            s.base += base.v;
            s.importe += amount.v;
            if (r.attribute(QStringLiteral("Impuesto")) == QLatin1String("002")) {
                ivaRetenido += amount.v;
                // Two thirds of the concept's own rate at most, whatever that rate is.
                const Wide unit = pow10(Places - 6), twoThirds = (ivaRate * 2 + 3 * unit - 1) / (3 * unit) * unit;
                // For a rate of 0.16, two thirds is 0.10666..., rounded up at six decimals to
                // 0.106667, so a withheld 0.106667 passes. Without an IVA transfer ivaRate is 0
                // and any positive withheld rate fails.
                if (rate.v > twoThirds)
                    k.fail(where, QStringLiteral("retiene IVA a ") + show(rate.v) + QStringLiteral(", más de dos tercios de ") +
                                      show(ivaRate));
            }
        }
        // Compares amounts within one concept, so a surplus in another concept cannot cover the
        // excess.
        if (ivaRetenido > ivaTrasladado)
            k.fail(where, QStringLiteral("retiene más IVA del que traslada"));
    }

    const Num subTotal = k.attr(root, "SubTotal", QStringLiteral("Comprobante")),
              descuento = k.attr(root, "Descuento", QStringLiteral("Comprobante"), false),
              total = k.attr(root, "Total", QStringLiteral("Comprobante"));
    k.sumEquals(QStringLiteral("Comprobante"), "SubTotal", subTotal, sumImporte);
    // When the concepts carry a discount, the attribute has to be present: its absence reads as an
    // exact 0.
    k.sumEquals(QStringLiteral("Comprobante"), "Descuento", descuento, sumDescuento);

    const QDomElement imp = child(root, ns, "Impuestos");
    const QString where = QStringLiteral("Impuestos");
    // These zeros stand when the document has no Impuestos element, so the sums and the Total
    // below need no special case.
    Num totalTr{0, 2, true}, totalRt{0, 2, true};
    if (!imp.isNull()) {
        totalTr = k.attr(imp, "TotalImpuestosTrasladados", where, false);
        totalRt = k.attr(imp, "TotalImpuestosRetenidos", where, false);
        if (children(imp, ns, "Traslados").empty() && children(imp, ns, "Retenciones").empty())
            k.fail(where, QStringLiteral("elemento vacío"));
    }
    std::set<TaxKey> seen;
    Wide sumTr = 0;
    bool nonExempt = false;
    for (const QDomElement &t : grandchildren(imp, ns, "Traslados", "Traslado")) {
        const TaxKey key{t.attribute(QStringLiteral("Impuesto")), t.attribute(QStringLiteral("TipoFactor")),
                         t.attribute(QStringLiteral("TasaOCuota"))};
        const QString w = where + QStringLiteral(" Traslado ") + std::get<0>(key) + QLatin1Char('/') + std::get<1>(key) +
                          QLatin1Char('/') + std::get<2>(key);
        // A repeated row is reported and still compared and added, so it usually causes errors in
        // the sums as well.
        if (!seen.insert(key).second)
            k.fail(w, QStringLiteral("repetido"));
        const auto it = traslados.find(key);
        // With no concept behind the row there is nothing to compare, so its amount also stays out
        // of the sum.
        if (it == traslados.end()) {
            k.fail(w, QStringLiteral("sin conceptos que lo trasladen"));
            continue;
        }
        // The margin comes from the row's own decimals: concept bases of 10.3125 and 10.125 sum to
        // 20.4375, and a row of 20.44 is within 0.005 of it.
        k.sumEquals(w, "Base", k.attr(t, "Base", w), it->second.base);
        if (std::get<1>(key) != QLatin1String("Exento")) {
            nonExempt = true;
            const Num amount = k.attr(t, "Importe", w);
            k.sumEquals(w, "Importe", amount, it->second.importe);
            // Adds the amounts as written in the rows, already rounded, because the total has to
            // match the rows and not the finer sums of the concepts.
            sumTr += amount.v;
        }
    }
    // The opposite direction: a tax found in the concepts has to appear among the document's rows.
    for (const auto &[key, s] : traslados)
        if (!seen.count(key))
            k.fail(where, QStringLiteral("falta el traslado ") + std::get<0>(key) + QLatin1Char('/') + std::get<1>(key) +
                              QLatin1Char('/') + std::get<2>(key));
    // The total attribute goes with taxed rows: a document whose transfers are all exempt has to
    // leave it out.
    if (nonExempt != imp.hasAttribute(QStringLiteral("TotalImpuestosTrasladados")))
        k.fail(where, QStringLiteral("TotalImpuestosTrasladados sin traslados gravados o al revés"));
    // No margin here, since both sides are figures written in the same document.
    if (totalTr.v != sumTr)
        k.fail(where, QStringLiteral("TotalImpuestosTrasladados no es la suma de sus traslados"));
    std::set<QString> seenRt;
    Wide sumRt = 0;
    for (const QDomElement &r : grandchildren(imp, ns, "Retenciones", "Retencion")) {
        const QString tax = r.attribute(QStringLiteral("Impuesto"));
        const QString w = where + QStringLiteral(" Retencion ") + tax;
        if (!seenRt.insert(tax).second)
            k.fail(w, QStringLiteral("repetida"));
        const Num amount = k.attr(r, "Importe", w);
        sumRt += amount.v;
        // Looked up by tax alone, so concepts that withhold the same tax at different rates are
        // compared as one sum.
        const auto it = retenciones.find(tax);
        if (it == retenciones.end())
            k.fail(w, QStringLiteral("sin conceptos que la retengan"));
        else
            k.sumEquals(w, "Importe", amount, it->second.importe);
    }
    for (const auto &[tax, s] : retenciones)
        if (!seenRt.count(tax))
            k.fail(where, QStringLiteral("falta la retención ") + tax);
    if (totalRt.v != sumRt)
        k.fail(where, QStringLiteral("TotalImpuestosRetenidos no es la suma de sus retenciones"));

    // "99" (por definir) is the form of a deferred payment and of nothing else.
    const QString metodo = root.attribute(QStringLiteral("MetodoPago")), forma = root.attribute(QStringLiteral("FormaPago"));
    if (metodo == QLatin1String("PPD") && forma != QLatin1String("99"))
        k.fail(QStringLiteral("Comprobante"), QStringLiteral("MetodoPago PPD con FormaPago ") + forma);
    if (metodo == QLatin1String("PUE") && forma == QLatin1String("99"))
        k.fail(QStringLiteral("Comprobante"), QStringLiteral("MetodoPago PUE con FormaPago 99"));

    if (type == QLatin1String("I") || type == QLatin1String("E")) {
        if (total.v != subTotal.v - descuento.v + totalTr.v - totalRt.v)
            k.fail(QStringLiteral("Comprobante"), QStringLiteral("Total ") + show(total.v) +
                                                      QStringLiteral(" no es SubTotal - Descuento + trasladados - retenidos"));
    } else if (subTotal.v != 0 || total.v != 0) {
        k.fail(QStringLiteral("Comprobante"), QStringLiteral("SubTotal y Total deben ser 0 en el tipo ") + type);
    }
}

// Checks two levels in turn: the documents of each payment against that payment's tax rows, and
// the rows of all payments against Totales. Amounts start in the document's currency, are
// converted to the payment's, and then to pesos for Totales.
inline void checkPagos(Checker &k, const QDomElement &pagos)
{
    const QString &ns = PagosNs;
    std::map<QString, Wide> totals; // the Totales attribute each sum belongs to
    Wide montoTotal = 0;
    int index = 0;
    for (const QDomElement &pago : children(pagos, ns, "Pago")) {
        const QString where = QStringLiteral("Pago %1").arg(++index);
        const Num monto = k.attr(pago, "Monto", where);
        // Without an exchange rate the payment counts one to one.
        const Num cambio = pago.hasAttribute(QStringLiteral("TipoCambioP")) ? k.attr(pago, "TipoCambioP", where)
                                                                            : num(QStringLiteral("1"));
        // Both factors are at 1e-8, so one scale is divided out again and the rest truncated: 100
        // at 17.5 gives 1750.
        const auto toMxn = [&](Wide v) { return v * cambio.v / pow10(Places); };
        montoTotal += toMxn(monto.v);
        std::map<TaxKey, Sums> traslados;
        std::map<QString, Sums> retenciones;
        Wide pagado = 0;
        for (const QDomElement &d : children(pago, ns, "DoctoRelacionado")) {
            const QString w = where + QStringLiteral(" documento ") + d.attribute(QStringLiteral("IdDocumento"));
            const Num ant = k.attr(d, "ImpSaldoAnt", w), paid = k.attr(d, "ImpPagado", w),
                      left = k.attr(d, "ImpSaldoInsoluto", w);
            const Num equiv = d.hasAttribute(QStringLiteral("EquivalenciaDR")) ? k.attr(d, "EquivalenciaDR", w)
                                                                                : num(QStringLiteral("1"));
            // Exact, with no margin: the three balances are figures of the same document.
            if (left.v != ant.v - paid.v)
                k.fail(w, QStringLiteral("ImpSaldoInsoluto no es ImpSaldoAnt - ImpPagado"));
            // Zero would be a divisor in toP below. An unreadable value also arrives here as 0,
            // and the document is then left out of the payment's sums.
            if (equiv.v == 0) {
                k.fail(w, QStringLiteral("EquivalenciaDR 0"));
                continue;
            }
            // Converts from the document's currency to the payment's by dividing: 200 paid with an
            // equivalence of 2 counts as 100.
            const auto toP = [&](Wide v) { return v * pow10(Places) / equiv.v; };
            pagado += toP(paid.v);
            const QDomElement imp = child(d, ns, "ImpuestosDR");
            const bool taxed = !imp.isNull();
            // The same two-way rule as for concepts: code 02 exactly when the document has an
            // ImpuestosDR element.
            if ((d.attribute(QStringLiteral("ObjetoImpDR")) == QLatin1String("02")) != taxed)
                k.fail(w, QStringLiteral("ObjetoImpDR ") + d.attribute(QStringLiteral("ObjetoImpDR")));
            for (const QDomElement &t : grandchildren(imp, ns, "TrasladosDR", "TrasladoDR")) {
                const QString factor = t.attribute(QStringLiteral("TipoFactorDR"));
                const Num base = k.attr(t, "BaseDR", w);
                Sums &s = traslados[{t.attribute(QStringLiteral("ImpuestoDR")), factor, t.attribute(QStringLiteral("TasaOCuotaDR"))}];
                s.base += toP(base.v);
                if (factor == QLatin1String("Exento"))
                    continue;
                const Num amount = k.attr(t, "ImporteDR", w);
                // The product is checked before conversion, on the figures as written and with
                // their own decimals; only the sum uses converted amounts.
                k.taxWithin(w + QStringLiteral(" TrasladoDR"), amount, base, k.attr(t, "TasaOCuotaDR", w));
                s.importe += toP(amount.v);
            }
            for (const QDomElement &r : grandchildren(imp, ns, "RetencionesDR", "RetencionDR")) {
                const Num base = k.attr(r, "BaseDR", w), amount = k.attr(r, "ImporteDR", w);
                k.taxWithin(w + QStringLiteral(" RetencionDR"), amount, base, k.attr(r, "TasaOCuotaDR", w));
                Sums &s = retenciones[r.attribute(QStringLiteral("ImpuestoDR"))];
                s.base += toP(base.v);
                s.importe += toP(amount.v);
            }
        }
        // The documents may add up to less than the payment, but not to more.
        if (pagado > monto.v)
            k.fail(where, QStringLiteral("los documentos pagan más que el Monto"));

        const QDomElement imp = child(pago, ns, "ImpuestosP");
        std::set<TaxKey> seen;
        for (const QDomElement &t : grandchildren(imp, ns, "TrasladosP", "TrasladoP")) {
            const TaxKey key{t.attribute(QStringLiteral("ImpuestoP")), t.attribute(QStringLiteral("TipoFactorP")),
                             t.attribute(QStringLiteral("TasaOCuotaP"))};
            const QString w = where + QStringLiteral(" TrasladoP ") + std::get<0>(key) + QLatin1Char('/') +
                              std::get<1>(key) + QLatin1Char('/') + std::get<2>(key);
            if (!seen.insert(key).second)
                k.fail(w, QStringLiteral("repetido"));
            const auto it = traslados.find(key);
            if (it == traslados.end()) {
                k.fail(w, QStringLiteral("sin documentos que lo trasladen"));
                continue;
            }
            // Compared in the payment's currency, the one the sums above were converted to.
            const Num base = k.attr(t, "BaseP", w);
            k.sumEquals(w, "BaseP", base, it->second.base);
            const bool iva = std::get<0>(key) == QLatin1String("002");
            if (std::get<1>(key) == QLatin1String("Exento")) {
                // Only exempt IVA has a total of its own; an exempt base of another tax is not
                // added anywhere.
                if (iva)
                    totals[QStringLiteral("TotalTrasladosBaseIVAExento")] += toMxn(base.v);
                continue;
            }
            const Num amount = k.attr(t, "ImporteP", w);
            k.sumEquals(w, "ImporteP", amount, it->second.importe);
            const QString rate = std::get<2>(key);
            // Matches the rate as six-decimal text. IVA at any other rate gets an empty suffix and
            // adds to no total, because the list checked below has no attribute for it.
            const QString suffix = rate == QLatin1String("0.160000")   ? QStringLiteral("16")
                                   : rate == QLatin1String("0.080000") ? QStringLiteral("8")
                                   : rate == QLatin1String("0.000000") ? QStringLiteral("0")
                                                                       : QString();
            if (iva && !suffix.isEmpty()) {
                // Takes the row's written base and amount, not the finer document sums, so Totales
                // is compared with the rows a reader can see.
                totals[QStringLiteral("TotalTrasladosBaseIVA") + suffix] += toMxn(base.v);
                totals[QStringLiteral("TotalTrasladosImpuestoIVA") + suffix] += toMxn(amount.v);
            }
        }
        // Reports a tax that the documents carry and the payment's rows leave out.
        for (const auto &[key, s] : traslados)
            if (!seen.count(key))
                k.fail(where, QStringLiteral("falta el TrasladoP ") + std::get<0>(key) + QLatin1Char('/') +
                                  std::get<1>(key) + QLatin1Char('/') + std::get<2>(key));
        std::set<QString> seenRt;
        for (const QDomElement &r : grandchildren(imp, ns, "RetencionesP", "RetencionP")) {
            const QString tax = r.attribute(QStringLiteral("ImpuestoP"));
            const QString w = where + QStringLiteral(" RetencionP ") + tax;
            if (!seenRt.insert(tax).second)
                k.fail(w, QStringLiteral("repetida"));
            const Num amount = k.attr(r, "ImporteP", w);
            const auto it = retenciones.find(tax);
            if (it == retenciones.end())
                k.fail(w, QStringLiteral("sin documentos que la retengan"));
            else
                k.sumEquals(w, "ImporteP", amount, it->second.importe);
            // 001 is ISR and 002 is IVA; any other code is counted as IEPS.
            const char *name = tax == QLatin1String("001")   ? "TotalRetencionesISR"
                               : tax == QLatin1String("002") ? "TotalRetencionesIVA"
                                                             : "TotalRetencionesIEPS";
            totals[QLatin1String(name)] += toMxn(amount.v);
        }
        for (const auto &[tax, s] : retenciones)
            if (!seenRt.count(tax))
                k.fail(where, QStringLiteral("falta la RetencionP ") + tax);
    }
    const QDomElement t = child(pagos, ns, "Totales");
    // The sum holds the payments already converted to pesos, and the margin is that of the written
    // total.
    k.sumEquals(QStringLiteral("Totales"), "MontoTotalPagos", k.attr(t, "MontoTotalPagos", QStringLiteral("Totales")),
                montoTotal);
    for (const char *name : {"TotalRetencionesIVA", "TotalRetencionesISR", "TotalRetencionesIEPS", "TotalTrasladosBaseIVA16",
                             "TotalTrasladosImpuestoIVA16", "TotalTrasladosBaseIVA8", "TotalTrasladosImpuestoIVA8",
                             "TotalTrasladosBaseIVA0", "TotalTrasladosImpuestoIVA0", "TotalTrasladosBaseIVAExento"}) {
        const QString n = QLatin1String(name);
        const bool expected = totals.count(n) > 0;
        // A withholding prorated to nothing may leave its total out.
        const bool mayLack = expected && totals[n] == 0 && n.startsWith(QLatin1String("TotalRetenciones"));
        // An attribute has to be present exactly when some payment added to its sum, except for
        // the zero withholding. When both are there, the values are compared.
        if (expected != t.hasAttribute(n) && !mayLack)
            k.fail(QStringLiteral("Totales"), n + (expected ? QStringLiteral(" falta") : QStringLiteral(" sin impuestos")));
        else if (t.hasAttribute(n))
            k.sumEquals(QStringLiteral("Totales"), name, k.attr(t, name, QStringLiteral("Totales")), totals[n]);
    }
}

// Checks distances, weights and the number of goods against the totals written beside them,
// without any rounding margin.
inline void checkCartaPorte(Checker &k, const QDomElement &cp)
{
    const QString &ns = CartaPorteNs;
    Wide distancia = 0;
    // Kept apart from the sum, because a sum of 0 cannot tell a written distance of zero from no
    // distance at all.
    bool anyDistance = false;
    for (const QDomElement &u : grandchildren(cp, ns, "Ubicaciones", "Ubicacion"))
        if (u.hasAttribute(QStringLiteral("DistanciaRecorrida"))) {
            distancia += k.attr(u, "DistanciaRecorrida", QStringLiteral("Ubicacion")).v;
            anyDistance = true;
        }
    // The total distance has to be there exactly when at least one location gives a distance; only
    // then is its value compared.
    if (anyDistance != cp.hasAttribute(QStringLiteral("TotalDistRec")))
        k.fail(QStringLiteral("CartaPorte"), QStringLiteral("TotalDistRec sin distancias o al revés"));
    else if (anyDistance && k.attr(cp, "TotalDistRec", QStringLiteral("CartaPorte")).v != distancia)
        k.fail(QStringLiteral("CartaPorte"), QStringLiteral("TotalDistRec no es la suma de las distancias ") + show(distancia));
    const QDomElement m = child(cp, ns, "Mercancias");
    Wide peso = 0;
    int count = 0;
    for (const QDomElement &e : children(m, ns, "Mercancia")) {
        const Num kg = k.attr(e, "PesoEnKg", QStringLiteral("Mercancia"));
        // A weight of zero or less is an error for that item, yet it still enters the sum. The
        // item number is count + 1 because the counter advances afterwards.
        if (kg.v <= 0)
            k.fail(QStringLiteral("Mercancia %1").arg(count + 1), QStringLiteral("PesoEnKg ") + show(kg.v));
        peso += kg.v;
        ++count;
    }
    if (k.attr(m, "PesoBrutoTotal", QStringLiteral("Mercancias")).v != peso)
        k.fail(QStringLiteral("Mercancias"), QStringLiteral("PesoBrutoTotal no es la suma de los pesos ") + show(peso));
    // Compared as text, so "03" would not pass for three goods.
    if (m.attribute(QStringLiteral("NumTotalMercancias")) != QString::number(count))
        k.fail(QStringLiteral("Mercancias"), QStringLiteral("NumTotalMercancias no es el número de mercancías"));
}

} // namespace rules

// The rule errors of a CFDI document, one a line; empty when it adds up.
inline QString ruleErrorsOf(const QByteArray &xml)
{
    QDomDocument doc;
    // The second argument turns on namespace processing, which the element searches depend on.
    if (!doc.setContent(xml, true))
        return QStringLiteral("no se pudo leer el XML");
    const QDomElement root = doc.documentElement();
    if (root.namespaceURI() != rules::CfdiNs || root.localName() != QLatin1String("Comprobante"))
        return QStringLiteral("no es un comprobante");
    rules::Checker k;
    rules::checkComprobante(k, root);
    // Complements may sit in several Complemento elements; those of other namespaces, such as the
    // stamp, are passed over.
    for (const QDomElement &c : rules::children(root, rules::CfdiNs, "Complemento")) {
        for (const QDomElement &p : rules::children(c, rules::PagosNs, "Pagos"))
            rules::checkPagos(k, p);
        for (const QDomElement &p : rules::children(c, rules::CartaPorteNs, "CartaPorte"))
            rules::checkCartaPorte(k, p);
    }
    return k.errors.join(QLatin1Char('\n'));
}

inline QString ruleErrors(const QString &xmlPath)
{
    QFile f(xmlPath);
    // An unreadable file gives a message and not an empty string, since empty would mean that the
    // document holds.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no se pudo leer ") + xmlPath;
    return ruleErrorsOf(f.readAll());
}

} // namespace cfditest

namespace cfditest {

namespace rules {

// Into `out`, per kind, tax, factor and rate, the figure of each tax row under
// `impuestos` (the base of an exempt one, the amount of the others): of a concept
// with `suffix` "", of a complement's document with "DR".
inline void addTaxFigures(const QDomElement &impuestos, const QString &ns, const char *suffix, std::map<QString, Wide> &out)
{
    // The suffix is appended to group and attribute names alike, so "Traslados" and "Impuesto"
    // become "TrasladosDR" and "ImpuestoDR".
    const QString sfx = QLatin1String(suffix);
    for (const char *group : {"Traslados", "Retenciones"})
        for (const QDomElement &g : children(impuestos, ns, (QLatin1String(group) + sfx).toLatin1().constData()))
            for (QDomElement t = g.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
                const auto a = [&](const char *n) { return t.attribute(QLatin1String(n) + sfx); };
                // Gives keys such as "traslado 002/Tasa/0.160000". The kind comes first so that a
                // transfer and a withholding at the same rate stay apart, and it also serves as
                // text in the error messages.
                const QString key = QStringLiteral("%1 %2/%3/%4").arg(
                    t.localName().startsWith(QLatin1String("Retencion")) ? "retención" : "traslado", a("Impuesto"),
                    a("TipoFactor"), a("TasaOCuota"));
                // The inner call picks the attribute name by factor and the outer one reads it.
                // Rows with the same key add up, so several concepts can be passed into one map.
                out[key] += num(a(a("TipoFactor") == QLatin1String("Exento") ? "Base" : "Importe")).v;
            }
}

} // namespace rules

// A payment complement against the invoices it pays (UUID to invoice XML): each
// document's tax rows, per tax, factor and rate, are the invoice's own (summed over
// its concepts) times the share paid, within a cent plus half a cent for each
// concept the invoice rounded. Empty when they agree.
inline QString complementAgainstInvoices(const QByteArray &complement, const std::map<QString, QByteArray> &invoices)
{
    using namespace rules;
    QDomDocument doc;
    if (!doc.setContent(complement, true))
        return QStringLiteral("no se pudo leer el complemento");
    Checker k;
    // Finds the paid documents at any depth, so the payments and Complemento elements around them
    // need not be walked.
    const QDomNodeList docs = doc.elementsByTagNameNS(PagosNs, QStringLiteral("DoctoRelacionado"));
    for (int n = 0; n < docs.count(); ++n) {
        const QDomElement d = docs.at(n).toElement();
        const QString uuid = d.attribute(QStringLiteral("IdDocumento"));
        // The UUID is looked up as written; a difference in letter case counts as an unknown
        // invoice.
        const auto found = invoices.find(uuid);
        if (found == invoices.end()) {
            k.fail(uuid, QStringLiteral("factura desconocida"));
            continue;
        }
        QDomDocument inv;
        inv.setContent(found->second, true);
        const QDomElement root = inv.documentElement();
        const Wide total = num(root.attribute(QStringLiteral("Total"))).v;
        const Wide paid = num(d.attribute(QStringLiteral("ImpPagado"))).v;
        std::map<QString, Wide> expected, written;
        int concepts = 0;
        for (const QDomElement &c : grandchildren(root, CfdiNs, "Conceptos", "Concepto")) {
            ++concepts;
            addTaxFigures(child(c, CfdiNs, "Impuestos"), CfdiNs, "", expected);
        }
        addTaxFigures(child(d, PagosNs, "ImpuestosDR"), PagosNs, "DR", written);
        // The margin grows with the invoice: with three concepts it is 0.01 + 3 x 0.005 = 0.025.
        const Wide cent = pow10(Places - 2), tolerance = cent + concepts * cent / 2;
        for (const auto &[what, amount] : expected) {
            // The proportional part: a tax of 16.00 on an invoice of 116.00, with 58.00 paid,
            // gives 8.00. An invoice with a zero total has no proportion, and the guard avoids
            // dividing by it.
            const Wide share = total == 0 ? 0 : amount * paid / total;
            // A row missing from the complement counts as 0, so it is an error only when the
            // expected share exceeds the margin.
            const Wide got = written.count(what) ? written.at(what) : 0;
            if ((got - share > tolerance || share - got > tolerance) && (amount != 0 || got != 0))
                k.fail(uuid, what + QStringLiteral(": ") + show(got) + QStringLiteral(" por un pago de ") + show(paid) +
                                 QStringLiteral(", la factura da ") + show(share));
        }
        // Rows the invoice does not have are outside the loop above and need their own pass.
        for (const auto &[what, amount] : written)
            if (!expected.count(what))
                k.fail(uuid, what + QStringLiteral(" que la factura no tiene"));
    }
    return k.errors.join(QLatin1Char('\n'));
}

} // namespace cfditest

namespace cfditest {

// The complements of every payment of one invoice (UUID `uuid`), the last one
// settling it, against that invoice: the amounts paid add up to its Total and its
// balance comes to 0, numbered from 1; and per tax, factor and rate the payments'
// bases and figures add up to the invoice's own (its concepts' sum in cents) to the
// cent, but for an amount the guide's bounds of the last payment's base times its
// rate keep from it: that amount is then the bound nearest to it. Empty when they agree.
inline QString installmentsAgainstInvoice(const std::vector<QByteArray> &complements, const QByteArray &invoice,
                                         const QString &uuid)
{
    using namespace rules;
    QDomDocument inv;
    if (!inv.setContent(invoice, true))
        return QStringLiteral("no se pudo leer la factura");
    Checker k;
    // Base and amount are kept apart because the bases have to match exactly, while an amount may
    // be limited by its rate.
    struct Figures {
        Wide base = 0, amount = 0;
    };
    // Per kind, tax, factor and rate; the amount of an exempt row is its base.
    const auto collect = [](const QDomElement &impuestos, const QString &ns, const QString &sfx,
                            std::map<QString, Figures> &out, std::map<QString, QString> *rates = nullptr) {
        // Adds to whatever `out` already holds, so the concepts of an invoice accumulate, while
        // the map for a single payment has to be cleared first.
        for (const char *group : {"Traslados", "Retenciones"})
            for (const QDomElement &g : children(impuestos, ns, (QLatin1String(group) + sfx).toLatin1().constData()))
                for (QDomElement t = g.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
                    const auto a = [&](const char *n) { return t.attribute(QLatin1String(n) + sfx); };
                    const bool exempt = a("TipoFactor") == QLatin1String("Exento");
                    const QString key = QStringLiteral("%1 %2/%3/%4").arg(
                        t.localName().startsWith(QLatin1String("Retencion")) ? "retención" : "traslado", a("Impuesto"),
                        a("TipoFactor"), a("TasaOCuota"));
                    out[key].base += num(a("Base")).v;
                    out[key].amount += num(a(exempt ? "Base" : "Importe")).v;
                    // Only the payments' call asks for rates. An exempt row leaves an empty one,
                    // which later exempts it from the base times rate bounds.
                    if (rates)
                        (*rates)[key] = exempt ? QString() : a("TasaOCuota");
                }
    };
    const Wide cent = pow10(Places - 2);
    const auto inCents = [&](Wide v) { // half to even
        // 0.125 has an even 12 cents before the half and stays at 0.12, while 0.135 has an odd 13
        // and becomes 0.14.
        Wide q = v / cent, r = v % cent;
        if (2 * r > cent || (2 * r == cent && q % 2 != 0))
            ++q;
        return q * cent;
    };
    // `paid` holds the payments before the final one and `last` the final one alone, because only
    // that one absorbs the rounding left over.
    std::map<QString, Figures> expected, paid, last;
    std::map<QString, QString> rates;
    for (const QDomElement &c : grandchildren(inv.documentElement(), CfdiNs, "Conceptos", "Concepto"))
        collect(child(c, CfdiNs, "Impuestos"), CfdiNs, QString(), expected);
    // Rounds after adding up the concepts, not concept by concept, so a single rounding applies
    // per tax.
    for (auto &[what, f] : expected)
        f = {inCents(f.base), inCents(f.amount)};
    Wide balance = num(inv.documentElement().attribute(QStringLiteral("Total"))).v;
    int payments = 0;
    // The complements have to come in payment order, because the number and the previous balance
    // are checked against running values.
    for (const QByteArray &xml : complements) {
        QDomDocument doc;
        doc.setContent(xml, true);
        const QDomNodeList docs = doc.elementsByTagNameNS(PagosNs, QStringLiteral("DoctoRelacionado"));
        for (int n = 0; n < docs.count(); ++n) {
            const QDomElement d = docs.at(n).toElement();
            // A complement may pay several invoices; documents of the others do not count as
            // payments here.
            if (d.attribute(QStringLiteral("IdDocumento")) != uuid)
                continue;
            const QString where = QStringLiteral("Pago %1").arg(++payments);
            if (d.attribute(QStringLiteral("NumParcialidad")) != QString::number(payments))
                k.fail(where, QStringLiteral("NumParcialidad ") + d.attribute(QStringLiteral("NumParcialidad")));
            if (num(d.attribute(QStringLiteral("ImpSaldoAnt"))).v != balance)
                k.fail(where, QStringLiteral("ImpSaldoAnt no es el saldo que dejó el pago anterior"));
            // The running balance takes the paid amount as written, and both balances of the
            // document have to match it exactly.
            const Wide amount = num(d.attribute(QStringLiteral("ImpPagado"))).v;
            balance -= amount;
            if (num(d.attribute(QStringLiteral("ImpSaldoInsoluto"))).v != balance)
                k.fail(where, QStringLiteral("ImpSaldoInsoluto no es ImpSaldoAnt - ImpPagado"));
            // Moves the previous payment into the earlier ones before reading this one, so that
            // after the loop `last` holds just the final payment.
            for (auto &[what, f] : last)
                paid[what].base += f.base, paid[what].amount += f.amount;
            // Needed because collect adds to existing entries; without it, earlier payments would
            // be counted again.
            last.clear();
            collect(child(d, PagosNs, "ImpuestosDR"), PagosNs, QStringLiteral("DR"), last, &rates);
        }
    }
    if (balance != 0)
        k.fail(QStringLiteral("Pagos"), QStringLiteral("los pagos dejan un saldo de ") + show(balance));
    for (const auto &[what, f] : expected) {
        // A tax absent from the payments counts as zero, so with a single payment the earlier part
        // is simply 0.
        const Figures before = paid.count(what) ? paid.at(what) : Figures{};
        const Figures end = last.count(what) ? last.at(what) : Figures{};
        if (before.base + end.base != f.base)
            k.fail(QStringLiteral("Pagos"), what + QStringLiteral(": las bases de los pagos suman ") +
                                              show(before.base + end.base) + QStringLiteral(", la factura da ") +
                                              show(f.base));
        // What the final payment has to carry once the earlier amounts are subtracted from the
        // invoice's.
        Wide owed = f.amount - before.amount;
        // An exempt tax, or one without a base in the final payment, skips the limits and has to
        // match the remainder exactly.
        if (!rates[what].isEmpty() && end.base > 0) {
            Num base{end.base, 2, true}, rate = num(rates[what]);
            rate.decimals = Places;
            // Keeps the remainder within what the last base allows. With a base of 33.33 at 0.16
            // the bounds are 5.33 and 5.34, so a remainder of 5.36 is expected to be written as
            // 5.34.
            owed = std::clamp(owed, productBound(base.v - half(2), rate.v, 2, false),
                              productBound(base.v + half(2), rate.v, 2, true));
        }
        if (end.amount != owed)
            k.fail(QStringLiteral("Pagos"), what + QStringLiteral(": los pagos suman ") + show(before.amount + end.amount) +
                                              QStringLiteral(", la factura da ") + show(f.amount));
    }
    // Both maps are searched for taxes the invoice lacks; one found in the final payment as well
    // as in earlier ones is reported twice.
    for (const auto &[what, f] : paid)
        if (!expected.count(what))
            k.fail(QStringLiteral("Pagos"), what + QStringLiteral(" que la factura no tiene"));
    for (const auto &[what, f] : last)
        if (!expected.count(what))
            k.fail(QStringLiteral("Pagos"), what + QStringLiteral(" que la factura no tiene"));
    return k.errors.join(QLatin1Char('\n'));
}

} // namespace cfditest

namespace cfditest {

// A credit note of a whole invoice against that invoice: concept by concept the same
// transferred taxes (tax, factor, rate) on the same base and amount, and the same
// Total, each within a cent. Empty when they agree.
inline QString creditAgainstInvoice(const QByteArray &credit, const QByteArray &invoice)
{
    using namespace rules;
    QDomDocument c, i;
    if (!c.setContent(credit, true) || !i.setContent(invoice, true))
        return QStringLiteral("no se pudo leer la nota o la factura");
    Checker k;
    const Wide cent = pow10(Places - 2);
    // Compares two attribute texts with a margin of exactly one cent included. A missing or
    // unreadable value counts as 0.
    const auto near = [&](const QString &where, const char *name, const QString &a, const QString &b) {
        const Wide d = num(a).v - num(b).v;
        if (d > cent || -d > cent)
            k.fail(where, QLatin1String(name) + QStringLiteral(" ") + a + QStringLiteral(" en la nota, ") + b +
                              QStringLiteral(" en la factura"));
    };
    near(QStringLiteral("Comprobante"), "Total", c.documentElement().attribute(QStringLiteral("Total")),
         i.documentElement().attribute(QStringLiteral("Total")));
    const auto credited = grandchildren(c.documentElement(), CfdiNs, "Conceptos", "Concepto");
    const auto sold = grandchildren(i.documentElement(), CfdiNs, "Conceptos", "Concepto");
    // Concepts are paired by position, so different counts leave nothing to pair. This message
    // alone is returned, without any error about the Total found before.
    if (credited.size() != sold.size())
        return QStringLiteral("la nota tiene %1 conceptos y la factura %2").arg(credited.size()).arg(sold.size());
    for (size_t n = 0; n < sold.size(); ++n) {
        const QString where = QStringLiteral("Concepto %1").arg(n + 1);
        // Indexes a concept's transfers by tax, factor and rate, so their order may differ between
        // the two documents. If a key repeats within a concept, the last row is the one kept.
        const auto rows = [](const QDomElement &line) {
            std::map<QString, QDomElement> out;
            for (const QDomElement &t : grandchildren(child(line, CfdiNs, "Impuestos"), CfdiNs, "Traslados", "Traslado"))
                out[t.attribute(QStringLiteral("Impuesto")) + QLatin1Char('/') + t.attribute(QStringLiteral("TipoFactor")) +
                    QLatin1Char('/') + t.attribute(QStringLiteral("TasaOCuota"))] = t;
            return out;
        };
        const auto a = rows(credited[n]), b = rows(sold[n]);
        for (const auto &[key, t] : b) {
            const auto found = a.find(key);
            if (found == a.end()) {
                k.fail(where, QStringLiteral("la nota no revierte el traslado ") + key);
                continue;
            }
            near(where + QLatin1Char(' ') + key, "Base", found->second.attribute(QStringLiteral("Base")),
                 t.attribute(QStringLiteral("Base")));
            // An exempt transfer has no Importe, so the default "0" on both sides makes the two
            // compare as equal.
            near(where + QLatin1Char(' ') + key, "Importe", found->second.attribute(QStringLiteral("Importe"), QStringLiteral("0")),
                 t.attribute(QStringLiteral("Importe"), QStringLiteral("0")));
        }
        // The opposite direction: a tax the note credits but the invoice did not charge in that
        // concept.
        for (const auto &[key, t] : a)
            if (!b.count(key))
                k.fail(where, QStringLiteral("la nota traslada ") + key + QStringLiteral(", que la factura no cobró"));
    }
    return k.errors.join(QLatin1Char('\n'));
}

} // namespace cfditest
