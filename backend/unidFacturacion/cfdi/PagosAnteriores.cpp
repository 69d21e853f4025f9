/*
 * Works out what a final payment must state for each tax so that all payments together match the
 * invoice. saldoDeFactura decides whether the payment settles the invoice and, if so, returns the
 * sums that pagosAnteriores gathers from the stored complement XMLs. restoDelImpuesto is then
 * applied per tax with those sums, subtracting them from the invoice's figure. The ClaveImpuesto
 * built while reading is the link between the two steps, so both sides must spell its fields
 * alike.
 */
#include "cfdi/PagosAnteriores.h"

#include "cfdi/ComplementoPago.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "tools/ArchivosCfdi.h"

#include <QDomDocument>
#include <QFile>
#include <algorithm>

namespace qv::cfdi {

namespace {

const QString Exento = QStringLiteral("Exento");

// A missing or unreadable attribute counts as 0, as with the absent ImporteDR of an exempt row.
Dec6 decimal(const QDomElement &e, const char *attr)
{
    bool ok = false;
    const Dec6 v = Dec6::fromText(e.attribute(QLatin1String(attr)).trimmed(), &ok);
    return ok ? v : Dec6();
}

// The product of base and rate at 1e-12, floored or raised to cents.
Dec6 centsOf(__int128 product, bool up)
{
    // Division truncates toward zero, so a remainder moves the result by one cent only when its
    // sign points the way asked. 15.9992 floored is 15.99, and 16.0008 raised is 16.01. The final
    // factor turns cents back into millionths.
    const __int128 unit = __int128(10000000000LL); // 1e-12 to 1e-2
    __int128 q = product / unit;
    const __int128 r = product % unit;
    if (r != 0 && (r > 0) == up)
        q += up ? 1 : -1;
    return Dec6::fromRaw(int64_t(q * 10000));
}

} // namespace

PagosAnteriores pagosAnteriores(const QSqlDatabase &main, int idBill, const QString &uuid, const QString &excluido)
{
    PagosAnteriores out;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select uid_complemento, ruta_general from electronic_comple where id_bill = ? "
                                         "and coalesce(st_cancelado, 0) <> 1 and coalesce(st_sustituido, 0) <> 1 "
                                         "order by id"),
                          {idBill});
    const QString ns = QLatin1String(PagosNamespace);
    while (q.next()) {
        const QString uid = qv::dbText(q.value(0)).trimmed();
        if (!excluido.trimmed().isEmpty() && uid.compare(excluido.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        QFile f(rutaXml(qv::dbText(q.value(1)), uid));
        QDomDocument doc;
        // Namespace processing must be on, or the lookups by namespace below find nothing. A file
        // that fails only clears leidos and the loop goes on, so the sums are partial and callers
        // must check that flag before using them.
        if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true)) {
            out.leidos = false;
            continue;
        }
        const QDomNodeList docs = doc.elementsByTagNameNS(ns, QStringLiteral("DoctoRelacionado"));
        for (int i = 0; i < docs.count(); ++i) {
            const QDomElement d = docs.at(i).toElement();
            if (d.attribute(QStringLiteral("IdDocumento")).trimmed().compare(uuid.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            out.pagado += decimal(d, "ImpPagado").toCurrency();
            for (const bool retencion : {true, false}) {
                const QDomNodeList rows =
                    d.elementsByTagNameNS(ns, retencion ? QStringLiteral("RetencionDR") : QStringLiteral("TrasladoDR"));
                for (int r = 0; r < rows.count(); ++r) {
                    const QDomElement t = rows.at(r).toElement();
                    ClaveImpuesto k{retencion, t.attribute(QStringLiteral("ImpuestoDR")).trimmed(),
                                    t.attribute(QStringLiteral("TipoFactorDR")).trimmed(),
                                    t.attribute(QStringLiteral("TasaOCuotaDR")).trimmed()};
                    // Exempt rows may carry no rate; they all get the same key text here, which
                    // restoDelImpuesto also tests for.
                    if (k.factor == Exento || k.tasa.isEmpty())
                        k.tasa = Exento;
                    FiguraImpuesto &fig = out.figuras[k];
                    fig.base += decimal(t, "BaseDR");
                    fig.importe += decimal(t, "ImporteDR");
                }
            }
        }
    }
    return out;
}

bool restoDelImpuesto(const ClaveImpuesto &clave, Dec6 base, Dec6 importe, const PagosAnteriores &antes,
                      FiguraImpuesto &out)
{
    out = {base.roundTo(-2), importe.roundTo(-2)};
    // Rates match as text, so "0.16" and "0.160000" are different keys and the second would not be
    // subtracted from the first.
    const auto it = antes.figuras.find(clave);
    if (it != antes.figuras.end()) {
        out.base = out.base - it->second.base;
        out.importe = out.importe - it->second.importe;
    }
    // On false, out still holds the leftover figures, which are not meant to be used.
    if (out.base <= Dec6())
        return false;
    bool ok = false;
    const Dec6 rate = Dec6::fromText(clave.tasa, &ok);
    if (clave.tasa == Exento || !ok) {
        out.importe = Dec6();
        return true;
    }
    // The guide takes the base as exact to half a cent either way.
    const Dec6 halfCent = Dec6::fromRaw(5000);
    // For a base of 100.00 at 0.16 the bounds are 99.995 * 0.16 floored to 15.99 and 100.005 *
    // 0.16 raised to 16.01; a remainder of 16.03 becomes 16.01. The product is taken in 128 bits
    // because at that rate 64 bits overflow from some 57 million upward.
    const Dec6 lo = centsOf(__int128((out.base - halfCent).raw()) * rate.raw(), false);
    const Dec6 hi = centsOf(__int128((out.base + halfCent).raw()) * rate.raw(), true);
    out.importe = std::clamp(out.importe, std::max(lo, Dec6()), hi);
    return true;
}

std::optional<PagosAnteriores> saldoDeFactura(const QSqlDatabase &main, int idBill, const QString &uuid, Currency monto,
                                              Currency total, Currency insoluto, const QString &excluido)
{
    if (idBill <= 0 || insoluto != Currency() || uuid.trimmed().isEmpty())
        return std::nullopt;
    PagosAnteriores antes = pagosAnteriores(main, idBill, uuid, excluido);
    // With a total of 1000 and a payment of 400, the complements must add up to exactly 600. A
    // payment without a readable complement breaks the equality, and the result is empty.
    if (!antes.leidos || antes.pagado + monto != total)
        return std::nullopt;
    return antes;
}

} // namespace qv::cfdi
