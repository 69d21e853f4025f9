#pragma once
// The quick product of the sale screens (TfrmEditorspeedproduct): an article
// outside the catalogue described at the counter.
//
// - The sale price follows cost and whole percentage in four-decimal money; a
//   typed sale price sets the percentage back, rounded to a whole number, and is
//   kept as typed. While the cost is 0 there is no percentage to show.
// - The checks run in a fixed order, so the first missing datum is the one
//   reported (a quantity of 0 before a blank description).

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv::products {

// cost + cost x percent / 100.
Currency speedSalePrice(Currency cost, int percent);
// (price - cost) / cost x 100 as a whole number; nullopt while the cost is 0.
std::optional<int> speedPercent(Currency cost, Currency price);

enum class SpeedField { None, Quantity, Description, Cost, Price, Tax, Unit, Money };
struct SpeedInput {
    double qty = 0;
    QString desc;
    Currency cost, price;
    int taxId = 0, unitId = 0, currencyId = 0; // 0: none chosen
};
struct SpeedCheck {
    SpeedField field = SpeedField::None;
    QString message;
    bool ok() const { return field == SpeedField::None; }
};
SpeedCheck checkSpeedProduct(const SpeedInput &in);

// The SAT keys and rates of the chosen unit, tax and currency. Throws qv::DbError.
struct SpeedKeys {
    QString clvUnidad, clvTax, tasa, factor;
    double perc = 0;
    double cambio = 1;
};
SpeedKeys speedKeys(const QSqlDatabase &main, int unitId, int taxId, int currencyId);

} // namespace qv::products
