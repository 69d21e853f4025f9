#include "sales/checkout/WorkingCopyDocument.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::checkout {

namespace {

double number(const QSqlQuery &q, const QString &column) { return q.value(column).toDouble(); }

} // namespace

std::vector<DocumentLine> readWorkingCopy(const QSqlDatabase &local, bool multiTax)
{
    std::vector<DocumentLine> lines;
    QSqlQuery q = run(local, QStringLiteral("select * from parts order by seq"));
    while (q.next()) {
        DocumentLine l;
        l.seq = integer(q, QStringLiteral("seq"));
        l.idProd = integer(q, QStringLiteral("id_prod"));
        l.code = text(q, QStringLiteral("code"));
        l.codeEx = text(q, QStringLiteral("code_ex"));
        l.barcode = text(q, QStringLiteral("barcode"));
        l.claveUnidad = text(q, QStringLiteral("clv_unidad"));
        l.claveProducto = text(q, QStringLiteral("clv_producto"));
        l.unid = text(q, QStringLiteral("unid"));
        l.qty = number(q, QStringLiteral("qty"));
        l.price = money(q, QStringLiteral("price"));
        l.total = money(q, QStringLiteral("total"));
        l.tax = money(q, QStringLiteral("tax"));
        l.descShort = text(q, QStringLiteral("desc_short"));
        l.descLong = text(q, QStringLiteral("desc_long"));
        l.comPerc = number(q, QStringLiteral("com_perc"));
        l.marca = text(q, QStringLiteral("marca"));
        l.unitarioNeto = money(q, QStringLiteral("unitario_neto"));
        l.importeNeto = money(q, QStringLiteral("importe_neto"));
        l.precioReal = money(q, QStringLiteral("precio_real"));
        l.precioComparativo = money(q, QStringLiteral("precio_comparativo"));
        l.montoDesc = money(q, QStringLiteral("monto_desc"));
        l.descIndividual = money(q, QStringLiteral("cDescIndividual"));
        l.percDesc = number(q, QStringLiteral("perc_desc"));
        l.priceEx = money(q, QStringLiteral("price_ex"));
        l.idMoneda = integer(q, QStringLiteral("id_moneda"));
        l.cambio = money(q, QStringLiteral("cambio"));
        l.claveIva = text(q, QStringLiteral("clv_iva"));
        l.tasaCuotaIva = text(q, QStringLiteral("tasa_cuota_iva"));
        l.factorIva = text(q, QStringLiteral("factor_iva"));
        l.talla = integer(q, QStringLiteral("b_talla")) == 1;
        l.idTalla = integer(q, QStringLiteral("id_talla"));
        l.obs = text(q, QStringLiteral("obs_"));
        l.idTypeInv = integer(q, QStringLiteral("id_type_inv"));
        l.serial = integer(q, QStringLiteral("is_serial")) == 1;
        l.serials = text(q, QStringLiteral("no_serial"));
        l.impuestos = text(q, QStringLiteral("impuestos"));
        l.prestamo = integer(q, QStringLiteral("B_PRESTAMO_P")) == 1;
        l.idTax = integer(q, QStringLiteral("id_tax"));
        l.noLote = text(q, QStringLiteral("NO_LOTE"));
        l.lote = integer(q, QStringLiteral("b_caducidad")) == 1;
        if (!text(q, QStringLiteral("strdt_caducidad")).trimmed().isEmpty())
            l.caducidad = q.value(QStringLiteral("dt_caducidad")).toDate();
        l.idLote = integer(q, QStringLiteral("id_lote"));
        l.idProveedor = integer(q, QStringLiteral("id_proveedor"));
        l.idPrecio = integer(q, QStringLiteral("id_precio"));
        l.strPrecio = text(q, QStringLiteral("str_precio"));
        l.areaEntrega = text(q, QStringLiteral("AREA_ENTREGA"));
        l.rentaActiva = integer(q, QStringLiteral("B_TARIFARENTA")) == 1;
        l.cuentaPredial = integer(q, QStringLiteral("B_CUENTA_PREDIAL")) == 1;
        l.noCuentaPredial = text(q, QStringLiteral("NO_CUENTA_PREDIAL"));
        l.isVirtual = integer(q, QStringLiteral("f_virtual")) == 1;
        const int lineId = integer(q, QStringLiteral("id"));
        QSqlQuery k = run(local, QStringLiteral("select id_producto, qty, desc_, tipo from parts_parts where seq = ? "
                                                "order by tipo, id"),
                          {l.seq});
        while (k.next())
            l.kit.push_back({k.value(0).toInt(), k.value(1).toDouble(), dbText(k.value(2)), k.value(3).toInt()});
        if (multiTax) {
            QSqlQuery t = run(local, QStringLiteral("select importe, base, tasaocuota, tipofactor, impuesto, order_ "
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
