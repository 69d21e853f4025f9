// Cascaded taxes of the working copy's lines: the product's taxes read from the
// main database, the arithmetic of TaxCascade, the tax rows in `parts_impuestos`.

#include "core/modules/dm_datalocal.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "sales/workingcopy/TaxCascade.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace {

// A missing catalogue row reads as empty texts, written as such rather than as NULL.
QString plainText(const QVariant &v)
{
    QString s = qv::dbText(v);
    return s.isNull() ? QStringLiteral("") : s;
}

enum class TaxOrder { KindDesc, KindAsc, IdDesc };

// The product's taxes in cascade order. `nonExemptOnly` keeps the rows with
// b_exento = 0, which also drops taxes whose CAT_TAXES row is missing.
std::vector<qv::CascadeTax> productTaxes(int productId, bool nonExemptOnly, TaxOrder order)
{
    QString sql = QStringLiteral("select t.id,t.clave,t.perc,t.valor_tasa,t.factor,t.tipo "
                                 "from PRODUCTS_IMPUESTOS I "
                                 "left join cat_taxes T on t.id = i.id_tax "
                                 "where i.id_producto = ?");
    if (nonExemptOnly)
        sql += QStringLiteral(" and t.b_exento = 0");
    // The row id breaks ties between taxes of one kind so the cascade is repeatable.
    switch (order) {
    case TaxOrder::KindDesc: sql += QStringLiteral(" order by t.tipo desc, i.id"); break;
    case TaxOrder::KindAsc: sql += QStringLiteral(" order by t.tipo asc, i.id"); break;
    case TaxOrder::IdDesc: sql += QStringLiteral(" order by t.id desc, i.id"); break;
    }
    // A capture reads the catalogue, never rows it changes itself: a read-only
    // transaction spares the main database's forced writes of a look-up's own.
    qv::CommittedReads reads(dmData->dbQXV2());
    std::vector<qv::CascadeTax> taxes;
    for (const QVariantList &r : reads.rows(sql, {productId})) {
        qv::CascadeTax t;
        t.id = r[0].toInt();
        t.clave = plainText(r[1]);
        t.perc = r[2].toDouble();
        t.valorTasa = plainText(r[3]);
        t.factor = plainText(r[4]);
        t.tipo = r[5].toInt();
        taxes.push_back(t);
    }
    return taxes;
}

// The unit-price routines read each percentage as a four-decimal value.
std::vector<double> fourDecimalRates(const std::vector<qv::CascadeTax> &taxes)
{
    std::vector<double> rates;
    rates.reserve(taxes.size());
    for (const auto &t : taxes)
        rates.push_back(qv::Currency::fromDouble(t.perc).toDouble());
    return rates;
}

} // namespace

double TdmDatalocal::sum_impuestos(int nIDProducto, qv::Currency cPrecio)
{
    const auto taxes = productTaxes(nIDProducto, true, TaxOrder::KindDesc);
    return qv::cascadeTaxSum(cPrecio.toDouble(), fourDecimalRates(taxes));
}

double TdmDatalocal::price_notimpuestos(int nIDProducto, qv::Currency cPrecio)
{
    const auto taxes = productTaxes(nIDProducto, true, TaxOrder::KindAsc);
    return qv::cascadeRemove(cPrecio.toDouble(), fourDecimalRates(taxes));
}

double TdmDatalocal::get_priceventa(int nIDProducto, qv::Currency cPrecio)
{
    const auto taxes = productTaxes(nIDProducto, true, TaxOrder::IdDesc);
    const double net = cPrecio.toDouble();
    return net + qv::cascadeTaxSum(net, fourDecimalRates(taxes));
}

qv::Currency TdmDatalocal::save_localimpuestos(int nIDRelacion, int nIDProducto, double cCantidad, double cBase)
{
    clear_impuestoslocales(nIDRelacion);
    const auto taxes = productTaxes(nIDProducto, false, TaxOrder::KindDesc);
    std::vector<double> rates;
    rates.reserve(taxes.size());
    for (const auto &t : taxes)
        rates.push_back(t.perc);
    const auto rows = qv::cascadeRows(cBase, cCantidad, rates);
    for (size_t i = 0; i < rows.size(); ++i) {
        const qv::CascadeTax &t = taxes[i];
        const qv::CascadeRow &r = rows[i];
        // One batch per row: a failed row has shown its message and the next ones are still written.
        dmData->executeScriptLocal({{QStringLiteral("insert into parts_impuestos(id,id_parts,importe,tasaocuota,"
                                                    "tipofactor,impuesto,base,importe_individual,order_) "
                                                    "values (?,?,?,?,?,?,?,?,?)"),
                                     {id_partsimpuestoslocal(), nIDRelacion, r.importe, t.valorTasa, t.factor,
                                      t.clave, r.base, r.importeIndividual, t.tipo}}});
    }
    return {};
}

void TdmDatalocal::clear_impuestoslocales(int nIDRelacion)
{
    dmData->executeScriptLocal({{QStringLiteral("delete from parts_impuestos where id_parts = ?"), {nIDRelacion}}});
}

int TdmDatalocal::id_partsimpuestoslocal()
{
    return qv::scalar(dmData->dbLocal(), QStringLiteral("select coalesce(max(id),0) + 1 maxid from parts_impuestos"))
        .toInt();
}
