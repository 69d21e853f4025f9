#include "sales/checkout/WorkingCopyDocument.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::checkout {

std::vector<DocumentLine> readWorkingCopy(const QSqlDatabase &local, bool multiTax)
{
    std::vector<DocumentLine> lines;
    QSqlQuery q = run(local, QStringLiteral("select * from parts order by seq"));
    // By name through positions read once: the record's own look-up walks every column for every value.
    const NamedColumns c(q);
    // The kit and tax reads are prepared once for the whole cart.
    PreparedStatements parts(local);
    while (q.next()) {
        DocumentLine l;
        l.seq = c.integer("seq");
        l.idProd = c.integer("id_prod");
        l.code = c.text("code");
        l.codeEx = c.text("code_ex");
        l.barcode = c.text("barcode");
        l.claveUnidad = c.text("clv_unidad");
        l.claveProducto = c.text("clv_producto");
        l.unid = c.text("unid");
        l.qty = c.number("qty");
        l.price = c.money("price");
        l.total = c.money("total");
        l.tax = c.money("tax");
        l.descShort = c.text("desc_short");
        l.descLong = c.text("desc_long");
        l.comPerc = c.number("com_perc");
        l.marca = c.text("marca");
        l.unitarioNeto = c.money("unitario_neto");
        l.importeNeto = c.money("importe_neto");
        l.precioReal = c.money("precio_real");
        l.precioComparativo = c.money("precio_comparativo");
        l.montoDesc = c.money("monto_desc");
        l.descIndividual = c.money("cDescIndividual");
        l.percDesc = c.number("perc_desc");
        l.priceEx = c.money("price_ex");
        l.idMoneda = c.integer("id_moneda");
        l.cambio = c.money("cambio");
        l.claveIva = c.text("clv_iva");
        l.tasaCuotaIva = c.text("tasa_cuota_iva");
        l.factorIva = c.text("factor_iva");
        l.talla = c.integer("b_talla") == 1;
        l.idTalla = c.integer("id_talla");
        l.obs = c.text("obs_");
        l.idTypeInv = c.integer("id_type_inv");
        l.serial = c.integer("is_serial") == 1;
        l.serials = c.text("no_serial");
        l.impuestos = c.text("impuestos");
        l.prestamo = c.integer("B_PRESTAMO_P") == 1;
        l.idTax = c.integer("id_tax");
        l.noLote = c.text("NO_LOTE");
        l.lote = c.integer("b_caducidad") == 1;
        if (!c.text("strdt_caducidad").trimmed().isEmpty())
            l.caducidad = c.value("dt_caducidad").toDate();
        l.idLote = c.integer("id_lote");
        l.idProveedor = c.integer("id_proveedor");
        l.idPrecio = c.integer("id_precio");
        l.strPrecio = c.text("str_precio");
        l.areaEntrega = c.text("AREA_ENTREGA");
        l.rentaActiva = c.integer("B_TARIFARENTA") == 1;
        l.cuentaPredial = c.integer("B_CUENTA_PREDIAL") == 1;
        l.noCuentaPredial = c.text("NO_CUENTA_PREDIAL");
        l.isVirtual = c.integer("f_virtual") == 1;
        const int lineId = c.integer("id");
        QSqlQuery &k = parts.run(QStringLiteral("select id_producto, qty, desc_, tipo from parts_parts where seq = ? "
                                                "order by tipo, id"),
                                 {l.seq});
        while (k.next())
            l.kit.push_back({k.value(0).toInt(), k.value(1).toDouble(), dbText(k.value(2)), k.value(3).toInt()});
        if (multiTax) {
            QSqlQuery &t = parts.run(QStringLiteral("select importe, base, tasaocuota, tipofactor, impuesto, order_ "
                                                    "from parts_impuestos where id_parts = ? order by order_ desc"),
                                     {lineId});
            while (t.next())
                l.taxes.push_back({Currency::fromVariant(t.value(0)), Currency::fromVariant(t.value(1)),
                                   dbText(t.value(2)), dbText(t.value(3)), dbText(t.value(4)), t.value(5).toInt()});
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

WorkingCopyTotals readWorkingCopyTotals(const QSqlDatabase &local, const QSqlDatabase &main)
{
    WorkingCopyTotals t;
    t.totalComparativo =
        Currency::fromVariant(scalar(local, QStringLiteral("select coalesce(sum(qty * precio_comparativo), 0) from parts")));
    const int currency = scalarInt(local, QStringLiteral("select coalesce(max(id_moneda), 1) from parts"));
    // The rate is the catalogue's, never changed by the checkout: a read-only look-up forces no write.
    const auto rates = CommittedReads(main).rows(
        QStringLiteral("select cambio from cat_stmoneda where status = 1 and id = ?"), {currency > 0 ? currency : 1});
    const Currency rate = rates.empty() ? Currency() : Currency::fromVariant(rates.front().value(0));
    if (rate > Currency())
        t.cambio = rate;
    return t;
}

} // namespace qv::checkout
