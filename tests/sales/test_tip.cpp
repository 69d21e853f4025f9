// Rules of the tip editor: percentage of the sale total, the steps and when a tip may be saved.

#include "sales/tip/TipEditor.h"

#include <gtest/gtest.h>

using qv::Currency;
using namespace qv::tip;

namespace {
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }
}

TEST(TipRules, PercentOfTotal)
{
    EXPECT_EQ(tipForPercent(money("250"), 10), money("25"));
    EXPECT_EQ(tipForPercent(money("250"), 0), Currency());
    EXPECT_EQ(tipForPercent(money("0"), 15), Currency());
    EXPECT_EQ(tipForPercent(money("33.33"), 15), money("4.9995"));
    EXPECT_EQ(tipForPercent(money("100"), 100), money("100"));
}

// The steps stop at 0 and 100.
TEST(TipRules, StepsStayWithinZeroAndHundred)
{
    EXPECT_EQ(stepUp(100), 100);
    EXPECT_EQ(stepUp(99), 100);
    EXPECT_EQ(stepDown(0), 0);
    EXPECT_EQ(stepDown(1), 0);
}

TEST(TipRules, OnlyAPositiveTypedAmountSaves)
{
    EXPECT_TRUE(tipCanBeSaved(money("0.01"), QStringLiteral("0.01")));
    EXPECT_FALSE(tipCanBeSaved(Currency(), QStringLiteral("0")));
    EXPECT_FALSE(tipCanBeSaved(money("-5"), QStringLiteral("-5")));
    EXPECT_FALSE(tipCanBeSaved(money("5"), QStringLiteral("   ")));
    EXPECT_EQ(tenderNames().indexOf(QStringLiteral("Transferencia")), 5);
}
