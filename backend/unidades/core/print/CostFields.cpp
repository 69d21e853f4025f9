#include "core/print/CostFields.h"

#include "core/modules/dm_data.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

namespace qv::print {

bool isCostField(const QString &dataset, const QString &field)
{
    // Names that mean a cost wherever they appear.
    static const QStringList anywhere = {
        "PRICE_COST",        "PRECIO_COSTO",   "COSTO",           "COSTO_PREVIO",        "COSTO_UNITARIO",
        "COSTO_TOTAL",       "TOTAL_COSTO",    "PRICE_COSTOPROV", "PRECIO_INDIVIDUAL",   "PRECIO_FINAL",
        "DATE_UPDATE_COSTO", "UTILIDAD",       "GANANCIA",        "UTILIDAD_IVAICLUIDO", "UTILIDAD_SINIVA",
        "U_PRECIO_PUBLICO",  "U_PRECIO2",      "U_PRECIO3",       "U_PRECIO4"};
    // Plain names that are a cost only in their data set.
    static const QHash<QString, QStringList> within = {
        {"REPORTWH", {"TOTAL"}},                // the stock valued at cost
        {"UPDATEINV", {"PORCENTAJE"}},          // how much the cost changed
        {"IN", {"AMOUNT_TOTAL"}},               // a stock entry's purchase total
        {"INITEMS", {"PRICE_ORIG", "TOTAL"}}};  // its lines' costs
    const QString f = field.trimmed().toUpper();
    return anywhere.contains(f) || within.value(dataset.trimmed().toUpper()).contains(f);
}

QvReport::Pipeline withoutCostValues(const QvReport::Pipeline &data)
{
    QvReport::Pipeline out(data.name());
    for (const QString &f : data.fields())
        out.addField(f);
    for (int r = 0; r < data.rowCount(); ++r) {
        QVariantMap row;
        for (int c = 0; c < data.fields().size(); ++c) {
            const QString &f = data.fields().at(c);
            row.insert(f, isCostField(data.name(), f) ? QVariant() : data.value(r, c));
        }
        out.appendRow(row);
    }
    return out;
}

QvReport::Pipeline printableFor(TdmData &dm, const QvReport::Pipeline &data)
{
    return dm.ver_precio_costo() ? data : withoutCostValues(data);
}

bool costDataShown(TdmData &dm)
{
    return dm.FViewDataCosto && dm.ver_precio_costo();
}

} // namespace qv::print
