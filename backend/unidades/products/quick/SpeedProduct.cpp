/*
 * Holds the arithmetic, checks and catalogue reads behind the quick product dialog, free of
 * widgets and shared state. The two price functions invert each other only up to rounding.
 * speedKeys does not validate its ids, so checkSpeedProduct should have passed first.
 */
#include "products/quick/SpeedProduct.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

namespace qv::products {

Currency speedSalePrice(Currency cost, int percent)
{
    // Cost 80 at 25 percent: 80 + 80 x 25 / 100 = 100.
    return cost + cost * Currency::fromUnits(percent) / Currency::fromUnits(100);
}

std::optional<int> speedPercent(Currency cost, Currency price)
{
    if (cost.isZero())
        return std::nullopt;
    // Cost 30 and price 40 give 33; feeding 33 back gives 39.90, not 40. After roundTo(0) the raw
    // value is a whole multiple of Scale, so the integer division below loses nothing.
    const Currency p = ((price - cost) / cost * 100).roundTo(0);
    return int(p.raw() / Currency::Scale);
}

SpeedCheck checkSpeedProduct(const SpeedInput &in)
{
    const Currency zero;
    // Written as a negation so that NaN is refused as well.
    if (!(in.qty > 0))
        return {SpeedField::Quantity, QStringLiteral("La cantidad es un dato obligatorio.")};
    if (in.desc.trimmed().isEmpty())
        return {SpeedField::Description, QStringLiteral("La descripción es un dato obligatorio.")};
    if (in.cost <= zero)
        return {SpeedField::Cost, QStringLiteral("El costo es un dato obligatorio.")};
    if (in.price <= zero)
        return {SpeedField::Price, QStringLiteral("El precio de venta es un dato obligatorio.")};
    if (in.taxId <= 0)
        return {SpeedField::Tax, QStringLiteral("El IVA es un dato obligatorio.")};
    if (in.unitId <= 0)
        return {SpeedField::Unit, QStringLiteral("La unidad de medida es un dato obligatorio.")};
    if (in.currencyId <= 0)
        return {SpeedField::Money, QStringLiteral("El tipo de moneda es un dato obligatorio.")};
    return {};
}

SpeedKeys speedKeys(const QSqlDatabase &main, int unitId, int taxId, int currencyId)
{
    SpeedKeys k;
    k.clvUnidad = qv::dbText(qv::scalar(main, QStringLiteral("select clave from cat_units where id = ?"), {unitId}));
    QSqlQuery tax = qv::run(main, QStringLiteral("select clave, valor_tasa, factor, perc from cat_taxes where id = ?"),
                            {taxId});
    // With no matching row the texts stay empty and perc stays 0.
    if (tax.next()) {
        k.clvTax = qv::dbText(tax.value(0));
        k.tasa = qv::dbText(tax.value(1));
        k.factor = qv::dbText(tax.value(2));
        k.perc = tax.value(3).toDouble();
    }
    const QVariant cambio = qv::scalar(main, QStringLiteral("select cambio from cat_stmoneda where id = ?"), {currencyId});
    // A missing row or a NULL rate keeps the default of 1.
    if (cambio.isValid() && !cambio.isNull())
        k.cambio = Currency::fromVariant(cambio).toDouble();
    return k;
}

} // namespace qv::products
