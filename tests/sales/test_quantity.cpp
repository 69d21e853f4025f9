// Rules of the quantity dialogs: which values each caller accepts, when the notes
// panel shows, the amount-to-quantity conversion and the scale's reading as a weight.

#include "sales/quantity/QuantityRules.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::quantity;
using qv::Currency;

// A quantity must be above 0 (a zero line divides by zero in its taxes); only a
// percentage may be 0, meaning no discount.
TEST(QuantityRules, ZeroAndBelowAreRefusedExceptAZeroPercentage)
{
    struct Case {
        double value;
        bool percentage;
        bool accepted;
    };
    for (const Case &c : {Case{0, false, false}, Case{-1, false, false}, Case{0.001, false, true},
                          Case{0, true, true}, Case{-0.5, true, false}, Case{15, true, true}})
        EXPECT_EQ(quantityAccepted(c.value, c.percentage), c.accepted) << c.value << " " << c.percentage;
}

// Tag 10 never shows notes; with "% Global" shown the panel keeps its state;
// a new quantity needs one line per unit besides the notes switch.
TEST(QuantityRules, NotesPanelOnShowing)
{
    const NotesSettings on{true, true}, notesOnly{true, false}, off{false, true};
    EXPECT_FALSE(showNotesPanel(NumberOnly, false, true, on));
    EXPECT_FALSE(showNotesPanel(NumberOnly, true, true, on));
    EXPECT_TRUE(showNotesPanel(NewQuantity, true, true, off));
    EXPECT_FALSE(showNotesPanel(NewQuantity, true, false, on));
    EXPECT_TRUE(showNotesPanel(EditLine, false, false, notesOnly));
    EXPECT_FALSE(showNotesPanel(EditLine, false, true, off));
    EXPECT_TRUE(showNotesPanel(NewQuantity, false, false, on));
    EXPECT_FALSE(showNotesPanel(NewQuantity, false, true, notesOnly));
}

// 100 at 80 a unit is 1.25; at a price of 0 the quantity is left as typed.
TEST(QuantityRules, AmountToQuantity)
{
    EXPECT_DOUBLE_EQ(*quantityForAmount(Currency::fromUnits(100), 80), 1.25);
    EXPECT_FALSE(quantityForAmount(Currency::fromUnits(100), 0));
    EXPECT_EQ(convertRefusal(0, Currency::fromUnits(5)), ZeroQuantity);
    EXPECT_EQ(convertRefusal(1, Currency()), ZeroAmount);
    EXPECT_EQ(convertRefusal(1, -Currency::fromUnits(1)), ZeroAmount);
    EXPECT_TRUE(convertRefusal(0.5, Currency::fromUnits(40)).isEmpty());
}

// The characters before the last one are cut; nothing is cut when they would
// reach past the start; blanks and the line end are trimmed.
TEST(QuantityRules, ScaleReadingAsWeight)
{
    struct Case {
        const char *reading;
        int restar;
        double weight;
    };
    for (const Case &c : {Case{"  1.250kg\r", 2, 1.25}, Case{"1.250", 0, 1.25}, Case{"1.25", 4, 1.25},
                          Case{"1.25", 10, 1.25}, Case{"9.25", 3, 5}, Case{"\t3.5 \r\n", 0, 3.5}}) {
        const WeightCheck w = weightFromScale(QString::fromLatin1(c.reading), c.restar);
        ASSERT_TRUE(w.weight) << c.reading << " " << qPrintable(w.message);
        EXPECT_DOUBLE_EQ(*w.weight, c.weight) << c.reading;
    }
    EXPECT_EQ(weightFromScale(QStringLiteral(" \r"), 0).message, NoWeight);
    EXPECT_EQ(weightFromScale(QStringLiteral("ERR\r"), 0).message, WeightNotNumber + QStringLiteral("ERR"));
    // An empty plate is no weight for a line.
    EXPECT_EQ(weightFromScale(QStringLiteral("0.000kg\r"), 2).message, ZeroQuantity);
    // Only digits with one decimal mark are a weight; what a number parser
    // would also read is reported as not a number.
    for (const char *text : {"inf", "nan", "1e3", "+inf", "1.5e1", "1.2.3", "0x10", "1 250"}) {
        const WeightCheck w = weightFromScale(QString::fromLatin1(text), 0);
        EXPECT_FALSE(w.weight) << text;
        EXPECT_EQ(w.message, WeightNotNumber + QString::fromLatin1(text)) << text;
    }
    EXPECT_DOUBLE_EQ(*weightFromScale(QStringLiteral("1,250"), 0).weight, 1.25);
}

} // namespace
