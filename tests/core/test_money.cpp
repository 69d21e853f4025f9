// Money arithmetic and the two rounding rules: half to even for amounts,
// half away from zero for FnRound.

#include "core/money/AmountInWords.h"
#include "core/money/Currency.h"
#include "core/money/MoneyText.h"
#include "core/modules/dm_data.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

using qv::Currency;

namespace {
// The optional from fromString is dereferenced without a test, so this helper is only for literals
// known to parse; text that should be refused goes through Currency::fromString and has_value
// instead.
Currency c(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }
} // namespace

TEST(RoundTo, RoundsHalvesToEvenInDecimalNotBinary)
{
    // The digit is a power of ten: -2 keeps cents, 0 keeps whole units. At -2, 2.345 lies midway
    // between 2.34 and 2.35 and goes to the even 2.34, while 2.355 goes to 2.36. The double
    // nearest 2.345 is slightly above it, so rounding the stored binary value would give 2.35; the
    // half has to be recognised in decimal.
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
    // The same halves as in the RoundTo rows move outward here: 2.345 gives 2.35 and 2.5 gives 3,
    // with negatives mirrored. 1.005 is stored slightly below its decimal value, so 1.01 comes out
    // only if it still counts as a half.
    struct Row { double value; int digit; double expected; };
    const Row rows[] = {
        {2.345, -2, 2.35}, {-2.345, -2, -2.35}, {2.344, -2, 2.34}, {1.005, -2, 1.01},
        {0.1234565, -6, 0.123457}, {2.5, 0, 3.0}, {-2.5, 0, -3.0}, {0.0, -2, 0.0},
    };
    // The tolerance absorbs binary noise only: the finest step rounded to is 1e-6, so a result one
    // digit off still fails.
    for (const Row &r : rows)
        EXPECT_NEAR(TdmData::FnRound(r.value, r.digit), r.expected, 1e-12) << r.value << " digit " << r.digit;
}

TEST(Currency, ConvertsAndRoundsHalfToEvenAtFourDecimals)
{
    // raw() counts ten-thousandths, so 0.1 is 1000. 1.00005 is 10000.5 of them and goes to the
    // even 10000; 1.00015 is 10001.5 and goes to 10002.
    EXPECT_EQ(Currency::fromDouble(0.1).raw(), 1000);
    EXPECT_EQ(Currency::fromDouble(1.00005).raw(), 10000);   // half to even
    EXPECT_EQ(Currency::fromDouble(1.00015).raw(), 10002);
    EXPECT_EQ(Currency::fromDouble(-1.00015).raw(), -10002);
    EXPECT_EQ(c("12.5").toString(), QStringLiteral("12.5000"));
    // Half a ten-thousandth rounds to zero, and that zero must carry no minus sign.
    EXPECT_EQ(c("-0.00005").toString(), QStringLiteral("0.0000"));
    // The decimal mark here is the point, whatever the locale; text typed by a user goes through
    // parseAmount. Empty text gives no value rather than zero, so a caller can tell the two apart.
    EXPECT_FALSE(Currency::fromString(u"12,5").has_value());
    EXPECT_FALSE(Currency::fromString(u"").has_value());
    EXPECT_EQ(c("1e2").toString(2), QStringLiteral("100.00"));
}

// The shortest text of 100000.0 is "1e+05": round amounts of a hundred thousand and more must read.
TEST(Currency, ReadsRoundAmountsWrittenWithAnExponent)
{
    // The last row has a negative exponent: 1.5e-5 is 0.15 of a ten-thousandth, so it rounds to
    // zero.
    struct Row { double value; const char *text; };
    const Row rows[] = {
        {1e5, "100000.00"}, {1e6, "1000000.00"}, {1e7, "10000000.00"}, {1e8, "100000000.00"},
        {1e9, "1000000000.00"}, {2e5, "200000.00"}, {-1e5, "-100000.00"}, {-1e6, "-1000000.00"},
        {-1e7, "-10000000.00"}, {-1e8, "-100000000.00"}, {-1e9, "-1000000000.00"}, {1.5e-5, "0.00"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Currency::fromDouble(r.value).toString(2), QString::fromLatin1(r.text)) << r.value;
    EXPECT_EQ(c("1e+05").toString(0), QStringLiteral("100000"));
    EXPECT_EQ(c("25E-1").toString(1), QStringLiteral("2.5"));
    // A zero mantissa stays zero under a huge exponent, although 1e2147483647 is refused. The
    // exponent in the next check is the lowest 32-bit int, which has no positive counterpart, so
    // code that negates it to count places would overflow.
    EXPECT_EQ(c("0e2147483647").toString(0), QStringLiteral("0"));
    EXPECT_EQ(c("1e-2147483648").toString(0), QStringLiteral("0"));
    // An exponent needs a mantissa before it, at least one digit after its optional single sign,
    // and nothing behind it; a valid beginning such as 1e5 in "1e5x" is not enough.
    for (const char *bad : {"1e", "1e+", "1e5x", "e5", "1e--5"})
        EXPECT_FALSE(Currency::fromString(QString::fromLatin1(bad)).has_value()) << bad;
}

// Values out of range are refused, never wrapped or read as zero.
TEST(Currency, RefusesValuesOutOfRange)
{
    // The fourth text is one ten-thousandth above the largest amount, 922337203685477.5807, whose
    // raw value is INT64_MAX.
    for (const char *text : {"1e2147483647", "1e18", "-1e18", "922337203685477.5808", "1e99999999999999999999"})
        EXPECT_FALSE(Currency::fromString(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(c("922337203685477.5807").raw(), INT64_MAX);
    EXPECT_THROW(Currency::fromDouble(1e300), std::overflow_error);
    // Cast to a signed integer, UINT64_MAX would become -1, a plausible amount, so the unsigned
    // type needs its own range check.
    EXPECT_THROW(Currency::fromVariant(QVariant(qulonglong(UINT64_MAX))), std::overflow_error);
    EXPECT_THROW(Currency::fromVariant(QVariant(qlonglong(INT64_MAX))), std::overflow_error);
    // This is -922337203685478, the first whole number below the range: times 10000 it falls under
    // INT64_MIN.
    EXPECT_THROW(Currency::fromVariant(QVariant(qlonglong(INT64_MIN / 10000 - 1))), std::overflow_error);
    // fromVariant separates two cases for which fromString gives no value: a number too large
    // throws, while text that is no number, as in the last check, reads as zero.
    EXPECT_THROW(Currency::fromVariant(QVariant(QStringLiteral("1e2147483647"))), std::overflow_error);
    EXPECT_EQ(Currency::fromVariant(QVariant(qlonglong(922337203685477))).toString(0), QStringLiteral("922337203685477"));
    EXPECT_TRUE(Currency::fromVariant(QVariant(QStringLiteral("no es cantidad"))).isZero());
}

// Arithmetic that leaves the range throws instead of wrapping; a quotient is never cut.
TEST(Currency, ThrowsWhenAResultLeavesItsRange)
{
    const Currency max = Currency::fromRaw(INT64_MAX);
    const Currency min = Currency::fromRaw(INT64_MIN);
    // Each operation sits in a lambda so that it runs inside EXPECT_THROW and not while the table
    // is built. The lambdas capture max and min by reference, so both must be declared before the
    // table and outlive it. The negation fails because INT64_MIN has no positive counterpart;
    // rounding the maximum fails because 922337203685477.5807 would become 922337203685478.
    const struct { const char *name; std::function<Currency()> op; } rows[] = {
        {"sum", [&] { return max + Currency::fromRaw(1); }},
        {"difference", [&] { return min - Currency::fromRaw(1); }},
        {"negation of the minimum", [&] { return -min; }},
        {"product", [&] { return max * c("1.0001"); }},
        {"product by a count", [&] { return min * int64_t(2); }},
        {"quotient", [&] { return max / c("0.5"); }},
        {"units", [&] { return Currency::fromUnits(INT64_MAX / 1000); }},
        {"rounding up at the top", [&] { return max.roundTo(0); }},
        {"in-place sum", [&] { Currency x = max; x += Currency::fromRaw(1); return x; }},
        {"in-place difference", [&] { Currency x = min; x -= Currency::fromRaw(1); return x; }},
    };
    for (const auto &r : rows)
        EXPECT_THROW(r.op(), std::overflow_error) << r.name;
    // The subtraction comes first so that the running result stays in range; adding first would
    // throw, though the final value is the same.
    EXPECT_EQ((max - Currency::fromRaw(1) + Currency::fromRaw(1)), max);
    EXPECT_EQ(-max, Currency::fromRaw(-INT64_MAX));
}

// A Currency travels in a QVariant (models, pipelines) and reads back unchanged.
TEST(Currency, IsAMetatypeThatReadsBackFromAVariant)
{
    EXPECT_TRUE(QMetaType::fromType<Currency>().isValid());
    const QVariant v = QVariant::fromValue(c("1234.5678"));
    // The variant must hold the Currency type itself; a detour through double could lose the last
    // decimals of large amounts.
    EXPECT_EQ(v.metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(Currency::fromVariant(v), c("1234.5678"));
}

// Amount boxes read their text with the locale they show it in.
TEST(MoneyText, ParsesAmountsWithTheirLocale)
{
    // Digits after a lone separator decide its role. In de_DE, "1.250" has a full group of three
    // and reads 1250, while "100.50" has two and reads 100.50. The texts are UTF-16 because the
    // French row groups with a narrow no-break space.
    struct Row { const char *locale; const char16_t *text; const char *expected; };
    const Row rows[] = {
        {"es_MX", u"1,234.50", "1234.50"}, {"es_MX", u"100.50", "100.50"}, {"es_ES", u"100,50", "100.50"},
        {"es_ES", u"1.234,5", "1234.50"}, {"de_DE", u"-7,25", "-7.25"}, {"fr_FR", u"1\u202f234,50", "1234.50"},
        {"C", u"100.50", "100.50"}, {"en_US", u"1,000,000", "1000000.00"},
        // a lone separator that cannot group is the decimal mark; one that can, groups
        {"de_DE", u"100.50", "100.50"}, {"es_ES", u"49.5", "49.50"}, {"de_DE", u"1.250", "1250.00"},
        {"es_MX", u"12,5", "12.50"},
    };
    for (const Row &r : rows) {
        const QLocale locale(QString::fromLatin1(r.locale));
        const auto amount = qv::parseAmount(QStringView(r.text), locale);
        // This has to be an ASSERT: the next line dereferences the optional, so a failed parse
        // must leave the test.
        ASSERT_TRUE(amount.has_value()) << r.locale;
        EXPECT_EQ(amount->toString(2), QString::fromLatin1(r.expected)) << r.locale;
    }
    EXPECT_FALSE(qv::parseAmount(u"abc", QLocale(QStringLiteral("es_ES"))).has_value());
    EXPECT_FALSE(qv::parseAmount(u"", QLocale(QStringLiteral("es_ES"))).has_value());
}

TEST(Currency, MultipliesAndDividesExactlyThenRounds)
{
    // A product of raw values is divided by 10000 and then rounded: 1.0003 by 0.5 is 10003 * 5000
    // / 10000 = 5001.5, which goes to the even 5002.
    EXPECT_EQ((c("3") * c("0.16")).toString(), QStringLiteral("0.4800"));
    EXPECT_EQ((c("1.0001") * c("0.5")).toString(), QStringLiteral("0.5000")); // 0.50005 -> even
    EXPECT_EQ((c("1.0003") * c("0.5")).toString(), QStringLiteral("0.5002"));
    EXPECT_EQ((c("10") / c("3")).toString(), QStringLiteral("3.3333"));
    EXPECT_EQ((c("-10") / c("3")).toString(), QStringLiteral("-3.3333"));
    // Division by zero has its own exception type, apart from the overflow_error used for range.
    EXPECT_THROW(c("1") / Currency(), std::domain_error);
    // 0.1 + 0.2 is exactly 0.3 here, unlike doubles
    EXPECT_EQ(c("0.1") + c("0.2"), c("0.3"));
}

TEST(Currency, RoundsToTheProgramDigitHalfToEven)
{
    // roundTo takes the negative digit that RoundTo takes, whereas toString takes a positive count
    // of decimals: -2 and 2 both mean cents, and both round halves to even.
    EXPECT_EQ(c("2.345").roundTo(-2), c("2.34"));
    EXPECT_EQ(c("2.355").roundTo(-2), c("2.36"));
    EXPECT_EQ(c("-2.355").roundTo(-2), c("-2.36"));
    EXPECT_EQ(c("2.3451").roundTo(-2), c("2.35"));
    EXPECT_EQ(c("1234.5").roundTo(0), c("1234"));
    EXPECT_EQ(c("2.345").toString(2), QStringLiteral("2.34"));
}

TEST(Currency, KeepsTheInt64LimitsWithoutOverflowInProducts)
{
    // Half the maximum times raw 10000 is far beyond int64_t before the scale is divided out, yet
    // the result fits. The intermediate product therefore needs more than 64 bits.
    const Currency big = Currency::fromRaw(INT64_MAX / 2);
    EXPECT_EQ((big * c("1")).raw(), big.raw());
    EXPECT_EQ(Currency::fromRaw(INT64_MIN + 1).toString().left(1), QStringLiteral("-"));
    EXPECT_FALSE(Currency::fromString(u"99999999999999999999999").has_value());
}

// Within half a unit of the bound the text rounds past it, as any other amount rounds.
TEST(Currency, WritesAmountsAtItsBoundsRounded)
{
    // toString(0) may show 922337203685478 where roundTo(0) throws, because the text need not fit
    // back into a Currency. The last row is exactly 922337203685477.0000, so nothing rounds up.
    const struct { int64_t raw; int decimals; const char *text; } rows[] = {
        {INT64_MAX, 0, "922337203685478"},
        {INT64_MAX, 2, "922337203685477.58"},
        {INT64_MAX, 4, "922337203685477.5807"},
        {INT64_MIN, 0, "-922337203685478"},
        {INT64_MIN, 3, "-922337203685477.581"},
        {INT64_MAX - 5807, 0, "922337203685477"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Currency::fromRaw(r.raw).toString(r.decimals), QString::fromLatin1(r.text)) << r.raw << " " << r.decimals;
}

TEST(AmountInWords, SpellsNumbersWithTheirBlanks)
{
    // Leading, trailing and double blanks are part of the expected result, since AmountInWords
    // builds its sentence around these words; trimming them changes its output too.
    struct Row { int64_t n; const char *words; };
    const Row rows[] = {
        {0, "CERO"}, {1, "UN"}, {16, " DIECISEIS"}, {21, " VEINTIUN"}, {45, " CUARENTA Y CINCO"},
        {100, " CIEN "}, {115, "CIENTO QUINCE"}, {250, "DOSCIENTOS  CINCUENTA"}, {1000, " MIL "},
        {2000000, "DOS MILLONES "}, {-5, "MENOS CINCO"}, {20, " VEINTE "},
        // The lowest int64_t has no positive counterpart; it is still spelled in figures.
        {INT64_MIN, "MENOS 9223372036854775808"}, {INT64_MAX, "9223372036854775807"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(NumberInWords(r.n), QString::fromLatin1(r.words)) << r.n;
}

TEST(AmountInWords, AddsCurrencyAndCents)
{
    // The two blanks after SON are the separator plus the leading blank of " MIL ". Codes 1 and 2
    // add a currency and cents; code 3 adds neither. In the last case 0.29 * 100 is just under 29
    // as a double, so truncation would print 28/100.
    EXPECT_EQ(AmountInWords(1, 1250.50), QStringLiteral("SON  MIL DOSCIENTOS  CINCUENTA PESOS 50/100 M.N."));
    EXPECT_EQ(AmountInWords(2, 10), QStringLiteral("SON DIEZ DOLARES AMERICANOS 00/100 U.S.D."));
    EXPECT_EQ(AmountInWords(3, 10), QStringLiteral("SON DIEZ"));
    // cents are rounded, never truncated from the binary value
    EXPECT_EQ(AmountInWords(1, 0.29), QStringLiteral("SON CERO PESOS 29/100 M.N."));
}
