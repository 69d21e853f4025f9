/*
 * Checks the text that reports print for numbers, dates and plain text under a mask, and that
 * Decimal adds without binary error. Values go through QvReport::formatValue or Decimal and come
 * back as std::string, which a failed check prints readably. The tests share no state and can run
 * in any order.
 */
#include "report_format.h"

#include <QDate>

#include <gtest/gtest.h>

using QvReport::Decimal;

namespace {

struct MaskCase
{
    const char *name;
    QVariant value;
    const char *mask;
    const char *expected;
};

} // namespace

// Amounts print from their decimal value: no binary artefact of a double
// (2.675 is 2.67499... in binary), halves away from zero, both signs.
TEST(ReportFormat, NumberMasksFormatExactDecimals)
{
    // A 0 in a mask forces a digit and a # prints one only if needed: 2.0 under 0.### gives "2",
    // without the point. A value that rounds to zero loses its sign, and text that is no number
    // passes through unchanged.
    const MaskCase cases[] = {
        {"money string", QStringLiteral("1234.5000"), "$#,##0.00", "$1,234.50"},
        {"double half up", 2.675, "0.00", "2.68"},
        {"double half negative", -2.675, "0.00", "-2.68"},
        {"money negative", QStringLiteral("-1234567.125"), "$#,##0.00", "-$1,234,567.13"},
        {"tiny negative rounds to zero", QStringLiteral("-0.004"), "0.00", "0.00"},
        {"optional decimals dropped", 2.0, "0.###", "2"},
        {"optional decimals kept", 1.5, "0.###", "1.5"},
        {"integer", 7, "#,##0.00", "7.00"},
        {"int64 max", qlonglong(9223372036854775807LL), "#,##0", "9,223,372,036,854,775,807"},
        {"suffix", QStringLiteral("12.3456"), "#,##0.### kg", "12.346 kg"},
        {"blob text", QByteArray("99.995"), "$0.00", "$100.00"},
        {"not a number", QStringLiteral("ABC"), "0.00", "ABC"},
    };
    for (const MaskCase &c : cases)
        EXPECT_EQ(QvReport::formatValue(c.value, QLatin1String(c.mask)).toStdString(), c.expected) << c.name;
}

TEST(ReportFormat, SumsOfDecimalsStayExact)
{
    // 0.1 + 0.2 in binary is 0.30000000000000004; the sum of the decimals is 0.3.
    Decimal sum = Decimal::fromVariant(0.1) + Decimal::fromVariant(0.2);
    EXPECT_EQ(sum.toString().toStdString(), "0.3");
    Decimal many;
    for (int i = 0; i < 1000; ++i)
        many += Decimal::fromString(QStringLiteral("0.01"));
    // The sum is exactly 10, and toString(2) pads it to two decimals.
    EXPECT_EQ(many.toString(2).toStdString(), "10.00");
}

TEST(ReportFormat, DatesPrintThroughTheirPattern)
{
    EXPECT_EQ(QvReport::formatValue(QDate(2024, 3, 7), QStringLiteral("dd/MM/yyyy")).toStdString(), "07/03/2024");
    // ISO text is read as a date when the mask is a date pattern.
    EXPECT_EQ(QvReport::formatValue(QStringLiteral("2024-03-07"), QStringLiteral("dd/MM/yyyy")).toStdString(), "07/03/2024");
    EXPECT_EQ(QvReport::formatValue(QTime(9, 5, 0), QStringLiteral("hh:mm")).toStdString(), "09:05");
    EXPECT_EQ(QvReport::formatValue(QDate(2024, 3, 7), QString()).toStdString(), "07/03/2024");
    EXPECT_TRUE(QvReport::formatValue(QVariant(), QStringLiteral("0.00")).isEmpty());
}
