// A typed number reads alike in every box: a point or a comma marks the
// decimals, a grouping separator is read only where it groups thousands, and a
// value beyond the box's bounds or decimals is refused, never cut.

#include "core/money/TypedNumber.h"

#include <gtest/gtest.h>

using qv::Currency;
using qv::NumberBounds;

namespace {
// The result of fromString is dereferenced without a check, so pass only literals that it can
// read.
Currency c(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }
} // namespace

TEST(TypedNumber, ReadsThePointAndTheCommaAlikeAndGroupsOnlyThousands)
{
    struct Row { const char *typed; const char *value; };
    // With both separators present, the last one marks the decimals: "1.234,50" is 1234.50. A
    // separator that repeats can only be grouping, so "1,234,567" is a whole number. A single
    // comma counts as a decimal mark even before three digits, so "1,234" is 1.234.
    const Row read[] = {
        {"200,50", "200.50"},       {"200.50", "200.50"},        {"1,234.50", "1234.50"},
        {"1.234,50", "1234.50"},    {"1,234,567", "1234567"},    {"1.234.567", "1234567"},
        {"12,345,678.9", "12345678.9"}, {"1,234", "1.234"},      {" 7 ", "7"},
        {",5", "0.5"},              {"5.", "5"},                 {"0", "0"},
        {"-0", "0"},                {"+3", "3"},                 {"0012", "12"},
        {"0.0001", "0.0001"},       {"$1,000.500000", "1000.5"}, {"-$5", "-5"},
    };
    for (const Row &r : read) {
        NumberBounds signedBox;
        // Mirroring the maximum lets "-$5" be judged on how it reads and not on its range.
        signedBox.minimum = -signedBox.maximum;
        const auto n = qv::readTypedNumber(QString::fromLatin1(r.typed), signedBox);
        // An ASSERT is needed here because the next line dereferences the value, which a refused
        // entry does not have.
        ASSERT_TRUE(n.ok()) << r.typed << ": " << qPrintable(n.refusal);
        EXPECT_EQ(*n.value, c(r.value)) << r.typed;
    }
    // Each of these would be a different number if a separator were guessed at.
    for (const char *typed : {"abc", "12a", "1e5", "1,23.50", "1.2.3,4,5", "1,234.5.6", "1,,234",
                              "1 234", "-", ".", ",", "--5", "5-", "$$5", "5$", "$-5", "٣"}) {
        // The last sample is a digit outside ASCII, so the texts are decoded as UTF-8. The sign
        // goes before the currency mark: "-$5" reads above, but "$-5" is refused.
        const auto n = qv::readTypedNumber(QString::fromUtf8(typed), NumberBounds{});
        EXPECT_FALSE(n.ok()) << typed;
        EXPECT_EQ(n.refusal, qv::notANumberMessage()) << typed;
    }
}

TEST(TypedNumber, RefusesWhatIsBeyondTheBoxNamingTheLimit)
{
    const NumberBounds percent = qv::percentBounds(QStringLiteral("El descuento"));
    const NumberBounds quantity = qv::quantityBounds();
    const NumberBounds amount = qv::amountBounds();
    // This box is the quantity box with no decimals allowed, which also changes the wording of its
    // refusal.
    NumberBounds whole = qv::quantityBounds();
    whole.decimals = 0;
    NumberBounds signedBox = qv::amountBounds();
    signedBox.minimum = -Currency::fromUnits(50);
    NumberBounds required = qv::amountBounds(QStringLiteral("El precio"));
    required.emptyIsZero = false;
    // The bounds are held by reference, so the rows use the boxes exactly as they were set up
    // above.
    struct Row { const char *name; const NumberBounds &bounds; const char *typed; const char *refusal; };
    // Each refusal opens with the subject of its box: "El descuento" is passed in, while "La
    // cantidad" and "El importe" are defaults. A number too large for Currency still gets the
    // range message. "1.23456" lies within the range, so only its fifth decimal can refuse it.
    const Row rows[] = {
        {"a discount above 100", percent, "150", "El descuento debe estar entre 0 y 100."},
        {"a negative discount", percent, "-5", "El descuento debe estar entre 0 y 100."},
        {"a quantity of twelve digits", quantity, "123456789012",
         "La cantidad debe estar entre 0 y 999,999,999.9999."},
        {"an amount of thirteen digits", amount, "1234567890123",
         "El importe debe estar entre 0 y 999,999,999,999.9999."},
        {"far past any Currency", amount, "99999999999999999999999",
         "El importe debe estar entre 0 y 999,999,999,999.9999."},
        {"negative cash", amount, "-200,50", "El importe debe estar entre 0 y 999,999,999,999.9999."},
        {"below a signed box", signedBox, "-50.01", "El importe debe estar entre -50 y 999,999,999,999.9999."},
        {"five decimals", amount, "1.23456", "El importe admite a lo más 4 decimales."},
        {"decimals in a count", whole, "2.5", "La cantidad debe ser un número entero."},
    };
    for (const Row &r : rows) {
        const auto n = qv::readTypedNumber(QString::fromLatin1(r.typed), r.bounds);
        EXPECT_FALSE(n.ok()) << r.name;
        EXPECT_EQ(n.refusal, QString::fromUtf8(r.refusal)) << r.name;
    }
    // The bounds themselves are inside.
    EXPECT_EQ(*qv::readTypedNumber(u"100", percent).value, Currency::fromUnits(100));
    // The typed text is the maximum to the last decimal, so this fails if the upper bound is
    // treated as exclusive.
    EXPECT_EQ(*qv::readTypedNumber(u"999,999,999.9999", quantity).value, quantity.maximum);
    EXPECT_EQ(*qv::readTypedNumber(u"-50", signedBox).value, -Currency::fromUnits(50));
    // Zeros after the point do not count as decimals, so "2.00" passes the box that refuses "2.5".
    EXPECT_EQ(*qv::readTypedNumber(u"2.00", whole).value, Currency::fromUnits(2));
    // Empty is zero unless the box needs a value.
    EXPECT_EQ(*qv::readTypedNumber(u"  ", amount).value, Currency());
    // The subject "El precio" reappears inside the sentence with a small article. Only the start
    // of the message is compared.
    const auto missing = qv::readTypedNumber(u"", required);
    EXPECT_TRUE(missing.refusal.startsWith(QStringLiteral("Falta el precio."))) << qPrintable(missing.refusal);
    NumberBounds positive = qv::quantityBounds();
    // One raw unit is just above zero. An empty entry would count as zero, which is now under the
    // minimum, so it is refused although emptyIsZero was not changed here.
    positive.minimum = Currency::fromRaw(1);
    EXPECT_FALSE(qv::readTypedNumber(u"", positive).ok());
}

TEST(TypedNumber, ShowsLimitsGroupedWithoutTrailingZeros)
{
    struct Row { Currency value; const char *text; };
    // "-123.25" guards the sign: counting it as a digit would put a comma right after it. "0.0001"
    // shows that only trailing zeros are dropped.
    const Row rows[] = {
        {Currency(), "0"}, {Currency::fromUnits(100), "100"}, {Currency::fromUnits(1000), "1,000"},
        {c("-1234567.5"), "-1,234,567.5"}, {c("0.0001"), "0.0001"}, {c("-123.25"), "-123.25"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(qv::limitText(r.value), QString::fromLatin1(r.text));
}
