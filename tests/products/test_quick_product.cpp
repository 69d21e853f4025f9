// The quick product's price and percentage and the order of its checks.

#include "products/quick/SpeedProduct.h"

#include <gtest/gtest.h>

using namespace qv::products;
using qv::Currency;

namespace {

// The parse result is dereferenced without a check, so pass only literals that Currency can parse;
// plain ASCII digits also keep the Latin-1 conversion exact.
Currency money(const char *text)
{
    return *Currency::fromString(QString::fromLatin1(text));
}

} // namespace

// The price follows cost and percentage in four decimals; a typed price gives the
// whole percentage back, and none while the cost is 0.
TEST(QuickProduct, PriceAndWholePercentage)
{
    EXPECT_EQ(speedSalePrice(money("100"), 30), money("130"));
    // 33.3333 × 1.15 is 38.333295, which must come back rounded to four decimals as 38.3333.
    EXPECT_EQ(speedSalePrice(money("33.3333"), 15), money("38.3333"));
    EXPECT_EQ(speedPercent(money("100"), money("150")), 50);
    // The exact margin is 33.33 %, so this pins the drop to a whole number; the next line pins
    // that a price below cost gives a negative percentage.
    EXPECT_EQ(speedPercent(money("100"), money("133.33")), 33);
    EXPECT_EQ(speedPercent(money("100"), money("80")), -20);
    EXPECT_EQ(speedPercent(Currency(), money("150")), std::nullopt);
}

// Each missing datum is reported in the window's order; the first one wins.
TEST(QuickProduct, ChecksInOrder)
{
    const SpeedInput good{2, QStringLiteral("BALERO"), money("100"), money("130"), 1, 1, 1};
    struct Case {
        const char *name;
        SpeedInput in;
        SpeedField field;
        const char *message;
    };
    // Each call changes its own copy of the valid input, so good stays intact and cases cannot
    // affect one another.
    auto with = [&good](auto change) {
        SpeedInput in = good;
        change(in);
        return in;
    };
    // Only the first case breaks two fields, quantity and description, and so shows which is
    // reported first; the others break one field each.
    const Case cases[] = {
        {"quantity before a blank description", with([](SpeedInput &i) { i.qty = 0; i.desc = QStringLiteral("  "); }),
         SpeedField::Quantity, "La cantidad es un dato obligatorio."},
        {"blank description", with([](SpeedInput &i) { i.desc.clear(); }), SpeedField::Description,
         "La descripción es un dato obligatorio."},
        {"no cost", with([](SpeedInput &i) { i.cost = Currency(); }), SpeedField::Cost,
         "El costo es un dato obligatorio."},
        {"price 0", with([](SpeedInput &i) { i.price = Currency(); }), SpeedField::Price,
         "El precio de venta es un dato obligatorio."},
        {"negative price", with([](SpeedInput &i) { i.price = -money("1"); }), SpeedField::Price,
         "El precio de venta es un dato obligatorio."},
        {"no tax", with([](SpeedInput &i) { i.taxId = 0; }), SpeedField::Tax, "El IVA es un dato obligatorio."},
        {"no unit", with([](SpeedInput &i) { i.unitId = 0; }), SpeedField::Unit,
         "La unidad de medida es un dato obligatorio."},
        {"no currency", with([](SpeedInput &i) { i.currencyId = 0; }), SpeedField::Money,
         "El tipo de moneda es un dato obligatorio."},
    };
    for (const Case &c : cases) {
        // Adds the case name to any failure in this pass, since the loop shares the same
        // expectations.
        SCOPED_TRACE(c.name);
        const SpeedCheck check = checkSpeedProduct(c.in);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    }
    // The untouched input must pass, which ties each refusal above to its change alone.
    EXPECT_TRUE(checkSpeedProduct(good).ok());
}
