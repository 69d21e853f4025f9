// Rules of the line editor and the small sale-entry dialogs: the kit parts of
// one working-copy line, price levels and lot prices, customised slots and the
// open-price check.

#include "sales/lineeditor/LineEditor.h"
#include "test_working_copy_fixture.h"

using namespace qv::lineeditor;
using qv::Currency;

namespace {

Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

class LineEditorParts : public qvtest::SaleFixture {
protected:
    void part(int id, int seq, int product, double qty, const char *unit, const char *price, int tipo = 0)
    {
        local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto, unitario, precio) "
                             "values (?,?,?,?,?,?,?,?)"),
              {id, seq, qty, tipo, QStringLiteral("parte %1").arg(id), product, money(unit).toSql(),
               money(price).toSql()});
    }
    void price(int product, int pdef, const QString &name, double value, double percent = 0, int comparative = 0)
    {
        main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, percent, "
                            "b_comparativo, is_main, b_concat, value_inc, validate_qty, b_tarifarenta) "
                            "values (?,?,?,?,?,?,?,1,2.5,3,1)"),
             {product, pdef, name, value, percent, comparative, pdef == 1 ? 1 : 0});
    }
    QSqlDatabase db() { return dmData->dbLocal(); }
};

} // namespace

// The sum covers the rows of the edited line only, and supplies hide when asked.
TEST_F(LineEditorParts, SumCoversOnlyTheEditedLine)
{
    part(1, 1, 10, 1, "30", "30");
    part(2, 1, 11, 1, "20", "20");
    part(3, 2, 10, 1, "99", "99");
    part(4, 1, 12, 1, "5", "5", 100);
    EXPECT_EQ(kitPartsSum(kitPartsOfLine(db(), 1, true)), money("50"));
    EXPECT_EQ(kitPartsSum(kitPartsOfLine(db(), 1, false)), money("55"));
    EXPECT_EQ(kitPartsOfLine(db(), 2, true).size(), 1u);
}

// A new quantity reprices one row, even when another line holds the same product.
TEST_F(LineEditorParts, QuantityChangeRepricesOnlyThatRow)
{
    part(1, 1, 10, 1, "12.5", "12.5");
    part(2, 2, 10, 1, "12.5", "12.5");
    QSqlDatabase l = db();
    setPartQuantity(l, 1, 3, 2);
    EXPECT_EQ(Currency::fromVariant(localValue(QStringLiteral("select precio from parts_parts where id = 1"))),
              money("37.5"));
    EXPECT_EQ(localValue(QStringLiteral("select NO_FRAC_UNIDAD from parts_parts where id = 1")).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(localValue(QStringLiteral("select precio from parts_parts where id = 2"))),
              money("12.5"));
}

// A kit cannot be a part; a product already on the line is refused; an accepted
// part is priced at the product's final price and keeps its text as typed.
TEST_F(LineEditorParts, AddingPartsRefusesKitsAndRepeats)
{
    addTax(1, QStringLiteral("002"), 16, 0);
    addProduct({20, QStringLiteral("kit"), 0, 1});
    addProduct({21, QStringLiteral("pieza"), 0, 0, 0, {}, 0, 1});
    price(21, 1, QStringLiteral("Público"), 10);
    setConfig(QStringLiteral("tax_included"), 0);
    QSqlDatabase l = db();
    EXPECT_EQ(addProductPart(l, dmData->dbQXV2(), 1, 20, 1, QStringLiteral("kit")), AddPartResult::RefusedKit);
    const QString quoted = QStringLiteral("tornillo 1/4' x 2'' ; drop table parts");
    EXPECT_EQ(addProductPart(l, dmData->dbQXV2(), 1, 21, 2, quoted), AddPartResult::Added);
    EXPECT_EQ(addProductPart(l, dmData->dbQXV2(), 1, 21, 1, quoted), AddPartResult::AlreadyListed);
    EXPECT_EQ(addProductPart(l, dmData->dbQXV2(), 2, 21, 1, quoted), AddPartResult::Added);
    const std::vector<KitPart> rows = kitPartsOfLine(l, 1, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].desc, quoted);
    EXPECT_EQ(rows[0].unitario, money("11.6"));   // 10 plus its single 16 % tax
    EXPECT_EQ(rows[0].precio, money("23.2"));
    EXPECT_EQ(rows[0].noFracUnidad, 1);
    setConfig(QStringLiteral("tax_included"), 1);
    EXPECT_EQ(productFinalPrice(dmData->dbQXV2(), 21), money("10"));
}

// Ingredients go in as one combined row or one row each, tipo -1.
TEST_F(LineEditorParts, IngredientsCombinedOrOneRowEach)
{
    QSqlDatabase l = db();
    addIngredientParts(l, 1, {QStringLiteral("queso"), QStringLiteral("jamón")}, true);
    addIngredientParts(l, 2, {QStringLiteral("queso"), QStringLiteral("jamón")}, false);
    const std::vector<KitPart> one = kitPartsOfLine(l, 1, false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].desc, QStringLiteral("queso + jamón"));
    EXPECT_EQ(one[0].tipo, -1);
    EXPECT_EQ(kitPartsOfLine(l, 2, false).size(), 2u);
    deletePart(l, one[0].id);
    EXPECT_TRUE(kitPartsOfLine(l, 1, false).empty());
}

// Levels leave comparative prices out; a lot is priced by percentage or by margin.
TEST_F(LineEditorParts, PriceLevelsAndLotPrices)
{
    addProduct({30, QStringLiteral("botella")});
    setConfig(QStringLiteral("tax_included"), 1);
    price(30, 1, QStringLiteral("Público"), 100.004, 20);
    price(30, 2, QStringLiteral("Comparativo"), 150, 0, 1);
    price(30, 3, QStringLiteral("Mayoreo"), 100, 0);
    const std::vector<PriceLevel> levels = priceLevels(dmData->dbQXV2(), 30);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].precioFinal, money("100"));
    EXPECT_EQ(levels[0].valueInc, money("2.5"));
    EXPECT_EQ(levels[1].priceName, QStringLiteral("Mayoreo"));
    EXPECT_EQ(lotPrice(levels[0], money("70"), money("50")), money("60"));
    EXPECT_EQ(lotPrice(levels[1], money("70"), money("50")), money("80"));
}

// Saving the extra data: the first refusal or question in the window's order.
TEST(LineEditorSave, ChecksInOrder)
{
    struct Case {
        const char *name;
        LineEditorInput in;
        bool mismatch;
        LineEditorCheck check;
    };
    const Case cases[] = {
        {"parts differ", {true, true, "kit", "$60.000000", true, money("50")}, true, LineEditorCheck::Ok},
        {"parts hidden", {true, true, "kit", "$60.000000", false, money("50")}, false, LineEditorCheck::Ok},
        {"blank description", {true, true, "  ", "10", false, {}}, false, LineEditorCheck::DescriptionRequired},
        {"description fixed", {false, true, "  ", "10", false, {}}, false, LineEditorCheck::Ok},
        {"negative", {true, true, "x", "-$1,000.500000", false, {}}, false, LineEditorCheck::NegativePrice},
        {"zero", {true, true, "x", "$0.000000", false, {}}, false, LineEditorCheck::ZeroPriceRefused},
        // Letters are no price, not a price of zero.
        {"unreadable", {true, true, "x", "abc", false, {}}, false, LineEditorCheck::PriceRefused},
        {"too many decimals", {true, true, "x", "$1,234.567890", false, {}}, false, LineEditorCheck::PriceRefused},
        {"unread when fixed", {true, false, "x", "abc", false, {}}, false, LineEditorCheck::Ok},
        {"zero allowed", {true, true, "x", "0", false, {}, true}, false, LineEditorCheck::ConfirmZeroPrice},
        {"price fixed", {true, false, "x", "0", false, {}}, false, LineEditorCheck::Ok},
    };
    for (const Case &c : cases) {
        const LineEditorVerdict v = checkLineEditorSave(c.in);
        EXPECT_EQ(v.partsMismatch, c.mismatch) << c.name;
        EXPECT_EQ(v.check, c.check) << c.name;
    }
    EXPECT_EQ(checkLineEditorSave({true, true, "x", "1.234,5678"}).price, money("1234.5678"));
    EXPECT_EQ(checkLineEditorSave({true, true, "x", "abc"}).refusal, qv::notANumberMessage());
    EXPECT_EQ(costFromText(costText(money("-1234.5"))), money("-1234.5"));
}

// Halves are marked on every name; names are joined with " + ".
TEST(LineEditorSlots, TextAndCompleteness)
{
    EXPECT_EQ(slotText({QStringLiteral("pepperoni"), QStringLiteral("hawaiana")}, 2),
              QStringLiteral(" 1/2 -> pepperoni +  1/2 -> hawaiana"));
    EXPECT_EQ(slotText({QStringLiteral("queso")}, 1), QStringLiteral("queso"));
    EXPECT_EQ(checkSlots({}), SlotsCheck::Empty);
    EXPECT_EQ(checkSlots({{1, QStringLiteral("a"), 1, 1}, {2, QStringLiteral("  "), 1, 1}}), SlotsCheck::Incomplete);
    EXPECT_EQ(checkSlots({{1, QStringLiteral("a"), 1, 1}}), SlotsCheck::Ok);
}

// Quantity and price of an open-price product must both be above zero.
TEST(LineEditorOpenPrice, QuantityAndPriceAboveZero)
{
    EXPECT_EQ(checkOpenPrice(0, money("10")), OpenPriceCheck::ZeroQuantity);
    EXPECT_EQ(checkOpenPrice(-1, money("10")), OpenPriceCheck::ZeroQuantity);
    EXPECT_EQ(checkOpenPrice(0.001, money("0")), OpenPriceCheck::ZeroPrice);
    EXPECT_EQ(checkOpenPrice(1, money("-3")), OpenPriceCheck::ZeroPrice);
    EXPECT_EQ(checkOpenPrice(1, money("0.0001")), OpenPriceCheck::Ok);
}
