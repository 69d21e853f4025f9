#pragma once
// Sale prices rebuilt from costs (TdmdataPermisos::recalcular_precios): each
// price's profit percentage applied to the cost, taxes taken out of the cost or
// added to the price as the server-wide tax settings say, the automatic price
// rows of products without custom prices regenerated, and products marked for
// the cloud upload.
//
// Price statements go in batches of `batchSize`, each batch in a transaction of
// its own. A batch that fails is rolled back, reported with the product whose
// statement failed, and the run stops there: the batches before it stay.

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv::prices {

struct RecalcSettings {
    bool costIncludesTax = false;  // CONFIG.TAX_INCLUDED_COMPRA
    bool saleIncludesTax = false;  // CONFIG.tax_included
    bool percentWithTax = false;   // CONFIG.PERCENT_G_WITHTAX
};

// The base a percentage applies to: the cost, without its tax when costs include
// tax and percentages do not apply to prices with tax.
Currency recalcBase(Currency cost, double taxPercent, const RecalcSettings &s);
// base + base x p / 100, then its tax added when percentages do not apply to
// prices with tax and sale prices include it. Each step to four decimals.
Currency recalcPrice(Currency base, double taxPercent, double percent, const RecalcSettings &s);

struct RecalcProgress {
    std::function<void(int maximum)> start;
    std::function<void(int position)> step;   // after each product; the window processes its events
    std::function<void()> finish;
};

struct RecalcResult {
    int processed = 0;
    bool failed = false;
    int failedProduct = 0;
    QString error;
};

// Runs over the products whose sale price is not fixed (only those whose cost
// changed when `onlyChanged`). A database error outside a batch throws qv::DbError.
RecalcResult recalculatePrices(QSqlDatabase &main, bool onlyChanged, const RecalcSettings &settings,
                               const RecalcProgress &progress, int batchSize = 300);

} // namespace qv::prices
