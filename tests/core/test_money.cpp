// Money arithmetic and the two rounding rules: half to even for amounts,
// half away from zero for FnRound.

#include "core/money/AmountInWords.h"
#include "core/money/Currency.h"
#include "core/modules/dm_data.h"

#include <gtest/gtest.h>

using qv::Currency;

namespace {
Currency c(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }
} // namespace

TEST(RoundTo, RoundsHalvesToEvenInDecimalNotBinary)
{
    struct Row { const char *name; double value; int digit; double expected; };
    const Row rows[] = {
        {"half down to even", 2.345, -2, 2.34},
        {"half up to even", 2.355, -2, 2.36},
        {"negative half", -2.345, -2, -2.34},
        {"negative half up", -2.355, -2, -2.36},
        {"above half", 2.3451, -2, 2.35},
        {"binary 1.005 is a decimal half", 1.005, -2, 1.0},
        {"whole units", 2.5, 0, 2.0},
        {"whole units odd", 3.5, 0, 4.0},
        {"six decimals", 0.1234565, -6, 0.123456},
        {"nothing to round", 10.0, -2, 10.0},
    };
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(qv::RoundTo(r.value, r.digit), r.expected) << r.name;
}

TEST(FnRound, RoundsHalvesAwayFromZero)
{
    struct Row { double value; int digit; double expected; };
    const Row rows[] = {
        {2.345, -2, 2.35}, {-2.345, -2, -2.35}, {2.344, -2, 2.34}, {1.005, -2, 1.01},
        {0.1234565, -6, 0.123457}, {2.5, 0, 3.0}, {-2.5, 0, -3.0}, {0.0, -2, 0.0},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(TdmData::FnRound(r.value, r.digit), r.expected, 1e-12) << r.value << " digit " << r.digit;
}

TEST(Currency, ConvertsAndRoundsHalfToEvenAtFourDecimals)
{
    EXPECT_EQ(Currency::fromDouble(0.1).raw(), 1000);
    EXPECT_EQ(Currency::fromDouble(1.00005).raw(), 10000);   // half to even
    EXPECT_EQ(Currency::fromDouble(1.00015).raw(), 10002);
    EXPECT_EQ(Currency::fromDouble(-1.00015).raw(), -10002);
    EXPECT_EQ(c("12.5").toString(), QStringLiteral("12.5000"));
    EXPECT_EQ(c("-0.00005").toString(), QStringLiteral("0.0000"));
    EXPECT_FALSE(Currency::fromString(u"12,5").has_value());
    EXPECT_FALSE(Currency::fromString(u"").has_value());
    EXPECT_EQ(c("1e2").toString(2), QStringLiteral("100.00"));
}

TEST(Currency, MultipliesAndDividesExactlyThenRounds)
{
    EXPECT_EQ((c("3") * c("0.16")).toString(), QStringLiteral("0.4800"));
    EXPECT_EQ((c("1.0001") * c("0.5")).toString(), QStringLiteral("0.5000")); // 0.50005 -> even
    EXPECT_EQ((c("1.0003") * c("0.5")).toString(), QStringLiteral("0.5002"));
    EXPECT_EQ((c("10") / c("3")).toString(), QStringLiteral("3.3333"));
    EXPECT_EQ((c("-10") / c("3")).toString(), QStringLiteral("-3.3333"));
    EXPECT_THROW(c("1") / Currency(), std::domain_error);
    // 0.1 + 0.2 is exactly 0.3 here, unlike doubles
    EXPECT_EQ(c("0.1") + c("0.2"), c("0.3"));
}

TEST(Currency, RoundsToTheProgramDigitHalfToEven)
{
    EXPECT_EQ(c("2.345").roundTo(-2), c("2.34"));
    EXPECT_EQ(c("2.355").roundTo(-2), c("2.36"));
    EXPECT_EQ(c("-2.355").roundTo(-2), c("-2.36"));
    EXPECT_EQ(c("2.3451").roundTo(-2), c("2.35"));
    EXPECT_EQ(c("1234.5").roundTo(0), c("1234"));
    EXPECT_EQ(c("2.345").toString(2), QStringLiteral("2.34"));
}

TEST(Currency, KeepsTheInt64LimitsWithoutOverflowInProducts)
{
    const Currency big = Currency::fromRaw(INT64_MAX / 2);
    EXPECT_EQ((big * c("1")).raw(), big.raw());
    EXPECT_EQ(Currency::fromRaw(INT64_MIN + 1).toString().left(1), QStringLiteral("-"));
    EXPECT_FALSE(Currency::fromString(u"99999999999999999999999").has_value());
}

TEST(AmountInWords, SpellsNumbersWithTheirBlanks)
{
    struct Row { int64_t n; const char *words; };
    const Row rows[] = {
        {0, "CERO"}, {1, "UN"}, {16, " DIECISEIS"}, {21, " VEINTIUN"}, {45, " CUARENTA Y CINCO"},
        {100, " CIEN "}, {115, "CIENTO QUINCE"}, {250, "DOSCIENTOS  CINCUENTA"}, {1000, " MIL "},
        {2000000, "DOS MILLONES "}, {-5, "MENOS CINCO"}, {20, " VEINTE "},
    };
    for (const Row &r : rows)
        EXPECT_EQ(NumberInWords(r.n), QString::fromLatin1(r.words)) << r.n;
}

TEST(AmountInWords, AddsCurrencyAndCents)
{
    EXPECT_EQ(AmountInWords(1, 1250.50), QStringLiteral("SON  MIL DOSCIENTOS  CINCUENTA PESOS 50/100 M.N."));
    EXPECT_EQ(AmountInWords(2, 10), QStringLiteral("SON DIEZ DOLARES AMERICANOS 00/100 U.S.D."));
    EXPECT_EQ(AmountInWords(3, 10), QStringLiteral("SON DIEZ"));
    // cents are rounded, never truncated from the binary value
    EXPECT_EQ(AmountInWords(1, 0.29), QStringLiteral("SON CERO PESOS 29/100 M.N."));
}
