// The lines of an inventory output: their prices, the lots offered, the stock
// check before the hand-over, the cloud's quantities, and the driver list.

#include "inventory_fixture.h"

#include "inventory/outputs/Drivers.h"
#include "inventory/outputs/OutputLines.h"

using namespace qv::inventory;

namespace {

class OutputLines : public qvtest::EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        addTax16();
        local(QStringLiteral("delete from in_items"));
    }
    QSqlDatabase db() const { return dmData->dbQXV2(); }
    QSqlDatabase lite() const { return dmData->dbLocal(); }
    InItem lineOf(int product, double qty, const QString &desc = {})
    {
        InItem l = outputLine(*outputProductById(db(), product), qty, false);
        if (!desc.isEmpty())
            l.desc_short = desc;
        return l;
    }
    void lot(int id, int product, double qty, int expires = 1)
    {
        main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote, b_caducidad, dt_caducidad) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {id, product, qty, QStringLiteral("L%1").arg(id), expires, QDate(2027, 3, 1)});
    }
};

} // namespace

// Each step rounds to four decimals; only the product's own tax counts.
TEST_F(OutputLines, LinePricesFromTheCost)
{
    struct Case {
        const char *cost;
        double percent;
        bool includesTax;
        const char *price, *tax, *withTax;
    } cases[] = {
        {"116", 16, true, "100.0000", "16.0000", "116.0000"},
        {"100", 16, false, "100.0000", "16.0000", "116.0000"},
        {"10", 16, true, "8.6207", "1.3793", "10.0000"},
        {"33.3333", 0, true, "33.3333", "0.0000", "33.3333"},
    };
    for (const Case &c : cases) {
        const OutputPrice p = outputLinePrice(money(c.cost), c.percent, c.includesTax);
        EXPECT_EQ(p.price.toString(), QLatin1String(c.price)) << c.cost;
        EXPECT_EQ(p.tax.toString(), QLatin1String(c.tax)) << c.cost;
        EXPECT_EQ(p.priceOrig.toString(), QLatin1String(c.withTax)) << c.cost;
    }
    EXPECT_EQ(timesQty(2.5, money("116")).toString(), QStringLiteral("290.0000"));
}

// A lot offered a second time shows what the first lines left; a lot taken whole is not offered.
TEST_F(OutputLines, LotsOfferWhatTheLinesLeft)
{
    product(100, 10, "50", 1, QStringLiteral("b_lote = 1"));
    lot(501, 100, 4);
    lot(502, 100, 6);
    std::vector<LotOffer> lots = lotsOnOffer(db(), lite(), 100);
    ASSERT_EQ(lots.size(), 2u);
    lots[0].qty = 4;
    lots[1].qty = 2.5;
    EXPECT_TRUE(checkLotChoice(lots).isEmpty());
    EXPECT_EQ(appendLotLines(lite(), lineOf(100, 1), lots), 2);
    const std::vector<InItem> lines = readLines(lite());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[1].qty, 2.5);
    EXPECT_EQ(lines[1].id_lote, 502);
    EXPECT_EQ(lines[1].NO_LOTE, QStringLiteral("L502"));
    EXPECT_EQ(lines[1].total.toString(), QStringLiteral("145.0000")); // 2.5 x 58

    lots = lotsOnOffer(db(), lite(), 100);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].id, 502);
    EXPECT_DOUBLE_EQ(lots[0].available, 3.5);
    lots[0].qty = 4;
    EXPECT_EQ(checkLotChoice(lots), QStringLiteral("La cantidad seleccionada del lote : L502\r\nes mayor al existente."));
    lots[0].qty = 0;
    EXPECT_EQ(checkLotChoice(lots), QStringLiteral("No se ha seleccionado algún lote."));
    // A lot line's edit asks for the lot's total after the change.
    EXPECT_DOUBLE_EQ(quantityToCheck(lite(), lines[1], 3), 3);
    EXPECT_DOUBLE_EQ(quantityToCheck(lite(), lines[0], 1), 1);
}

// Lots against the lot, a product's lines together whatever their
// descriptions, each variant against its own stock.
TEST_F(OutputLines, StockCheckBeforeTheHandOver)
{
    product(110, 5, "10");
    product(111, 10, "10", 1, QStringLiteral("b_tallas_colores = 1"));
    product(112, 0, "10", 1, QStringLiteral("b_lote = 1"));
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, desc_, tallas, existencia) values "
                        "(61, 111, 'ROJO', 'M', 3)"));
    lot(511, 112, 2);

    const auto put = [this](InItem l) {
        l.id = maxIDEntradas(lite());
        insertLine(lite(), l);
    };
    put(lineOf(110, 3, QStringLiteral("UNO")));
    put(lineOf(110, 2, QStringLiteral("OTRO")));
    EXPECT_TRUE(outputStockProblem(db(), lite()).isEmpty());
    put(lineOf(110, 0.5, QStringLiteral("TERCERO")));
    EXPECT_EQ(outputStockProblem(db(), lite()), QStringLiteral("El producto UNO\r\nno cuenta con productos suficientes."));
    clearLines(lite());

    // Two lines of one variant, each within the product's stock, together above the variant's.
    InItem size = lineOf(111, 2, QStringLiteral("CAMISA (ROJO)"));
    size.id_talla = 61;
    put(size);
    put(size);
    EXPECT_EQ(outputStockProblem(db(), lite()),
              QStringLiteral("El producto CAMISA (ROJO)\r\nno cuenta con productos suficientes."));
    clearLines(lite());

    InItem fromLot = lineOf(112, 2, QStringLiteral("LOTE"));
    fromLot.b_caducidad = 1;
    fromLot.id_lote = 511;
    put(fromLot);
    EXPECT_TRUE(outputStockProblem(db(), lite()).isEmpty()) << "the lot counts, not the product's 0";
    put(fromLot);
    EXPECT_FALSE(outputStockProblem(db(), lite()).isEmpty());
    clearLines(lite());
    fromLot.id_lote = 0;
    put(fromLot);
    EXPECT_EQ(outputStockProblem(db(), lite()), QStringLiteral("El producto LOTE\r\nno cuenta con un lote asignado."));
}

// The same product merges by product and size; another size is a line of its own.
TEST_F(OutputLines, SameProductMergesBySize)
{
    product(120, 10, "116");
    EXPECT_FALSE(addOrMergeLine(lite(), lineOf(120, 1)));
    EXPECT_TRUE(addOrMergeLine(lite(), lineOf(120, 2)));
    InItem sized = lineOf(120, 1);
    sized.id_talla = 7;
    EXPECT_FALSE(addOrMergeLine(lite(), sized));
    const std::vector<InItem> lines = readLines(lite());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].qty, 3);
    EXPECT_EQ(lines[0].total.toString(), QStringLiteral("403.6800")); // 3 x 134.56
    EXPECT_EQ(lines[0].strdt_caducidad, QStringLiteral("S/D"));
    EXPECT_TRUE(lines[0].desc_short.endsWith(QLatin1Char(' ')));
}

// Quantities of the cloud as numbers or texts with either separator.
TEST(OutputQuantities, EitherSeparator)
{
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"2", 2}, {"2.5", 2.5}, {"2,5", 2.5}, {"\"1.234,5\"", 1234.5}, {"1,234.5", 1234.5},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(readQuantity(QString::fromLatin1(text)), expected) << text;
}

// The driver list in id order; a vehicle of a cancelled note is still in use.
TEST_F(OutputLines, DriversAndVehiclesInUse)
{
    main(QStringLiteral("insert into cat_choferes (id, name) values (2, 'BETO')"));
    main(QStringLiteral("insert into cat_choferes (id, name) values (1, 'ANA')"));
    const std::vector<Driver> drivers = driverList(db());
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_EQ(drivers[0].name, QStringLiteral("ANA"));
    EXPECT_FALSE(vehiculo_con_documentos(db(), 9));
    main(QStringLiteral("insert into documents (id_vehiculo, id_status) values (9, 2)"));
    EXPECT_TRUE(vehiculo_con_documentos(db(), 9));
}
