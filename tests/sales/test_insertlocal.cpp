// Adding a product to the working copy from the cashier, restaurant and order
// screens: prices, taxes, discount and currency of the new line, the growth of
// an existing line, the stock checks, weighing, and the ingredient and kit rows.

#include "sale_products.h"
#include "core/modules/dm_datapermisos.h"
#include "sales/workingcopy/LineDialogs.h"

using qv::Currency;
using qv::sales::lineDialogs;

namespace {

class Insertlocal : public qvtest::PricedSale {
protected:
    void SetUp() override
    {
        PricedSale::SetUp();
        lineDialogs() = {};
    }
    void TearDown() override
    {
        lineDialogs() = {};
        PricedSale::TearDown();
    }
    bool add(int product, double qty, double discount = 0, bool stock = true)
    {
        return dmDatalocal->Insertlocal(1, QString::number(product), Currency::fromDouble(discount), qty, false, stock);
    }
};

// One line's amounts, with and without discount, and in a foreign currency.
TEST_F(Insertlocal, NewLineAmounts)
{
    struct Case {
        const char *name;
        double price, qty, discount, cambio;
        int taxIncluded;
        double expPrice, expTax, expReal, expNeto, expImporte, expDesc, expMonto, expTaxNeto, expTotal;
    };
    const Case cases[] = {
        {"tax included", 116, 2, 0, 1, 1, 100, 16, 116, 100, 200, 0, 0, 32, 232},
        // The discount is on the net price: 10 % of 100, so the tax base is 180.
        {"10 % discount", 116, 2, 10, 1, 1, 90, 14.4, 116, 100, 200, 10, 20, 28.8, 208.8},
        {"dollars at 17.5", 10, 1, 0, 17.5, 0, 175, 28, 203, 175, 175, 0, 0, 28, 203},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        local("delete from parts");
        main("delete from products_prices");
        main("delete from products");
        main("delete from cat_stmoneda where id = 3");
        taxIncluded(c.taxIncluded);
        priced(10, QStringLiteral("Pintura"), c.price);
        if (c.cambio != 1) {
            main("insert into cat_stmoneda (id, desc_, cambio, status) values (3, 'USD', ?, 1)", {c.cambio});
            setProduct(10, "id_moneda", 3);
        }
        ASSERT_TRUE(add(10, c.qty, c.discount)) << qPrintable(messages->last());
        EXPECT_DOUBLE_EQ(line("price", 1), c.expPrice);
        EXPECT_DOUBLE_EQ(line("tax", 1), c.expTax);
        EXPECT_DOUBLE_EQ(line("precio_real", 1), c.expReal);
        EXPECT_DOUBLE_EQ(line("unitario_neto", 1), c.expNeto);
        EXPECT_DOUBLE_EQ(line("importe_neto", 1), c.expImporte);
        EXPECT_DOUBLE_EQ(line("cDescIndividual", 1), c.expDesc);
        EXPECT_DOUBLE_EQ(line("monto_desc", 1), c.expMonto);
        EXPECT_DOUBLE_EQ(line("tax_neto", 1), c.expTaxNeto);
        EXPECT_DOUBLE_EQ(line("total", 1), c.expTotal);
    }
}

// A second addition raises the line and keeps its price, even after the
// product's price changed; one line per unit makes a second line instead.
TEST_F(Insertlocal, SecondAdditionRaisesOrSeparates)
{
    priced(10, QStringLiteral("Pintura"), 116);
    ASSERT_TRUE(add(10, 2));
    main("update products_prices set price = 232 where id_product = 10");
    ASSERT_TRUE(add(10, 1));
    EXPECT_EQ(lineCount(), 1);
    EXPECT_DOUBLE_EQ(line("qty", 1), 3);
    EXPECT_DOUBLE_EQ(line("price", 1), 100);
    EXPECT_DOUBLE_EQ(line("total", 1), 348);
    EXPECT_DOUBLE_EQ(line("tax_neto", 1), 48);
    setConfig("b_reg_1_x_1", 1);
    ASSERT_TRUE(add(10, 1));
    EXPECT_EQ(lineCount(), 2);
    EXPECT_DOUBLE_EQ(line("price", 2), 200);
    EXPECT_EQ(dmData->FSeqParts, 2);
}

// Stock checks: refused without stock, skipped when asked, and passed for
// services and when stock may go below zero.
TEST_F(Insertlocal, StockChecks)
{
    priced(10, QStringLiteral("Agotado"), 116, 0);
    priced(11, QStringLiteral("Servicio"), 116, 0);
    setProduct(11, "f_virtual", 1);
    priced(12, QStringLiteral("Poco"), 116, 2);
    EXPECT_FALSE(add(10, 1));
    EXPECT_EQ(messages->last(), "El producto no tiene existencias.");
    EXPECT_FALSE(add(12, 3));
    EXPECT_EQ(messages->last(), "El producto no cuenta con stock suficiente.");
    EXPECT_EQ(lineCount(), 0);
    EXPECT_TRUE(add(10, 1, 0, false));
    EXPECT_TRUE(add(11, 1));
    dmData->FBDescCNEG = true;
    EXPECT_TRUE(add(12, 3));
    EXPECT_EQ(lineCount(), 3);
}

// Refusals of the product itself leave the working copy alone.
TEST_F(Insertlocal, ProductChecks)
{
    priced(10, QStringLiteral("Sin unidad"), 116);
    setProduct(10, "id_unit", 0);
    priced(11, QStringLiteral("Sin precio"), 0);
    EXPECT_FALSE(dmDatalocal->Insertlocal(0, QStringLiteral("nada"), {}, 1, false, true));
    EXPECT_TRUE(messages->last().startsWith("No se pudo encontrar el producto indicado."));
    EXPECT_FALSE(add(10, 1));
    EXPECT_EQ(messages->last(), "El producto no cuenta con unidad de medida/clave de unidad.");
    EXPECT_FALSE(add(11, 1));
    EXPECT_TRUE(messages->last().startsWith("No se encontró un precio de venta asigando para el producto."));
    // Found by barcode, any case and blanks around it.
    EXPECT_FALSE(dmDatalocal->Insertlocal(0, QStringLiteral("  b11 "), {}, 1, false, true));
    EXPECT_EQ(lineCount(), 0);
}

// A weighed product asks its weight whatever quantity the caller gave; a
// cancelled weighing adds nothing and answers true.
TEST_F(Insertlocal, WeighedProduct)
{
    priced(10, QStringLiteral("Queso"), 116);
    setProduct(10, "f_is_weighted", 1);
    EXPECT_TRUE(add(10, 5));
    EXPECT_EQ(lineCount(), 0);
}

// Price levels: the picker's price, exchanged, then the level's increment added;
// the price's name goes to the description (action 3) or as an ingredient (1).
TEST_F(Insertlocal, PriceLevelIncrementAddsToTheExchangedPrice)
{
    taxIncluded(1);
    main("insert into cat_stmoneda (id, desc_, cambio, status) values (3, 'USD', 17.5, 1)");
    priced(10, QStringLiteral("Pizza"), 10, 100, 0);
    setProduct(10, "id_moneda", 3);
    main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (10,2,'Mayoreo',9,0)");
    dmData->SetLoginData(1, 0x200000);
    int asked = 0;
    lineDialogs().priceLevel = [&asked](qv::sales::ChosenPrice &cp) {
        ++asked;
        cp.price = Currency::fromDouble(10);
        cp.name = QStringLiteral("Grande D'Luxe");
        cp.bConcat = 1;
        cp.valueInc = Currency::fromDouble(5);
        return true;
    };
    ASSERT_TRUE(add(10, 1)) << qPrintable(messages->last());
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(line("price", 1), 180);
    EXPECT_EQ(localValue("select desc_ from parts_parts where seq = 1").toString(), "Grande D'Luxe");
    lineDialogs().priceLevel = {};
    local("delete from parts");
    EXPECT_FALSE(add(10, 1)); // the picker cancelled
    EXPECT_EQ(lineCount(), 0);
}

// Kits: fixed components and choices are written; an empty customised slot or
// a failed batch removes the line and leaves no rows.
TEST_F(Insertlocal, KitRows)
{
    priced(20, QStringLiteral("Combo"), 116, 0);
    setProduct(20, "f_is_kit", 1);
    priced(21, QStringLiteral("Refresco"), 10);
    addKitPart(20, 21, 1);
    addKitPart(20, 7, 2, 5); // a choice of two among category 7
    lineDialogs().parts.pickCategoryProducts = [](int cat, int count, std::vector<qv::sales::PickedItem> &chosen) {
        EXPECT_EQ(cat, 7);
        EXPECT_EQ(count, 2);
        chosen = {{31, QStringLiteral("Papas")}, {32, QStringLiteral("Aros")}};
        return true;
    };
    ASSERT_TRUE(add(20, 1)) << qPrintable(messages->last());
    EXPECT_EQ(partsCount(), 3);
    EXPECT_EQ(localValue("select count(*) from parts_parts where tipo = 5 and id_producto in (31, 32)").toInt(), 2);

    local("delete from parts");
    local("delete from parts_parts");
    main("insert into products_kits (id_prodmain, id_prod, qty, ntipo, b_custom) values (20, 0, 1, -1, 1)");
    main("insert into products_kits (id_prodmain, id_prod, qty, ntipo, b_custom) values (20, 0, 2, -1, 2)");
    lineDialogs().parts.fillSlots = [](std::vector<qv::sales::PartsDialogs::Slot> &slotList) {
        slotList[0].desc = QStringLiteral("Pepperoni");
        return true; // the second slot left empty
    };
    EXPECT_FALSE(add(20, 1));
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(partsCount(), 0);

    lineDialogs().parts.fillSlots = [](std::vector<qv::sales::PartsDialogs::Slot> &slotList) {
        for (auto &s : slotList)
            s.desc = QStringLiteral("Hawaiana");
        return true;
    };
    local("create trigger refuse_part before insert on parts_parts when new.desc_ = 'parte 21' "
          "begin select raise(abort, 'refused'); end");
    EXPECT_FALSE(add(20, 1));
    EXPECT_TRUE(messages->saw("No se pudieron guardar los ingredientes o los componentes del producto; "
                              "no se agregó al documento."));
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(partsCount(), 0);
}

// Several taxes per product: the line's tax rows follow the cascade.
TEST_F(Insertlocal, SeveralTaxesWriteTheLinesTaxRows)
{
    taxIncluded(0);
    priced(10, QStringLiteral("Licor"), 100, 100, 1);
    giveTax(10, 1);
    giveTax(10, 2);
    ASSERT_TRUE(dmDatalocal->Insertlocal(1, QStringLiteral("10"), {}, 2, true, true));
    // IEPS 8 % first, then IVA 16 % on the price with IEPS: 8 + 17.28 a unit.
    EXPECT_DOUBLE_EQ(line("tax", 1), 25.28);
    EXPECT_DOUBLE_EQ(localValue("select sum(importe) from parts_impuestos").toDouble(), 50.56);
}

} // namespace
