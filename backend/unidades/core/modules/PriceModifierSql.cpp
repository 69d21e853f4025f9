/*
 * Builds SQL text only; the caller binds and runs it.
 */
#include "core/modules/PriceModifierSql.h"

namespace qv {

QString priceModifierSql(const QString &product, const QString &priceDef, const QString &flag, const QString &time)
{
    // `time` appears twice, before `flag`: passed as "?", it needs two values. Both limits are
    // inclusive.
    return QStringLiteral("select first 1 price_mod from products_prices_mods where id_p = %1 and id_pd = %2 and "
                          "time_from <= %4 and time_to >= %4 and %3 = 1 order by id_m")
        .arg(product, priceDef, flag, time);
}

QString serverWeekdayFlagSql()
{
    // Weekday 6 has no pair and takes the default, f_sat.
    return QStringLiteral("decode(extract(weekday from current_timestamp), 0, f_sun, 1, f_mon, 2, f_tue, 3, f_wed, "
                          "4, f_thu, 5, f_fri, f_sat)");
}

QString serverTimeSql() { return QStringLiteral("cast(current_timestamp as time)"); }

} // namespace qv
