// A client's agreed product list loaded into the working copy at its prices.

#include "sale_products.h"
#include "sales/workingcopy/LineDialogs.h"

namespace {

class ClientProducts : public qvtest::PricedSale {
protected:
    void SetUp() override
    {
        PricedSale::SetUp();
        qv::sales::lineDialogs() = {};
        main("insert into cat_clients (id, name) values (9, 'Abarrotes')");
        priced(10, "Arroz", 20);
        priced(11, "Frijol", 30);
        setProduct(11, "b_lote", 1);
        priced(12, "Azúcar", 25);
    }
    void TearDown() override
    {
        qv::sales::lineDialogs() = {};
        PricedSale::TearDown();
    }
    void listRow(int seq, int product, double price, double qty, int active = 1)
    {
        main("insert into cat_clients_prods (id_cliente, id_producto, id_unidad, seq, precio_neto, precio_costo, "
             "qty_sugerido, b_activate) values (9, ?, 1, ?, ?, 7, ?, ?)",
             {product, seq, price, qty, active});
    }
};

// 116 with 16 % for 3: price 100, tax 16, total 348, appended after the lines there.
TEST_F(ClientProducts, AgreedPricesAppendAfterTheLines)
{
    addLine({1, 50, 1});
    addLine({2, 51, 1});
    listRow(1, 10, 116, 3);
    listRow(2, 12, 58, 1);
    main("update cat_taxes set valor_tasa = null, name2 = ' IVA ' where id = 1");
    ASSERT_TRUE(dmDatalocal->validate_productos_from_clientes(9));
    dmDatalocal->load_productos_clientes(9, 0);
    EXPECT_DOUBLE_EQ(line("price", 3), 100);
    EXPECT_DOUBLE_EQ(line("tax", 3), 16);
    EXPECT_DOUBLE_EQ(line("precio_real", 3), 116);
    EXPECT_DOUBLE_EQ(line("importe_neto", 3), 300);
    EXPECT_DOUBLE_EQ(line("tax_neto", 3), 48);
    EXPECT_DOUBLE_EQ(line("total", 3), 348);
    EXPECT_DOUBLE_EQ(line("price_ex", 3), 7);
    EXPECT_DOUBLE_EQ(line("precio_comparativo", 3), 0);
    EXPECT_EQ(localValue("select str_precio from parts where seq = 3").toString(), "PERSONALIZADO");
    // The label keeps its blanks: a tax with no rate is its name as stored.
    EXPECT_EQ(localValue("select impuestos from parts where seq = 3").toString(), " IVA ");
    EXPECT_DOUBLE_EQ(line("total", 4), 58);
}

// Inactive rows only: the client has a list, and nothing loads.
TEST_F(ClientProducts, InactiveRowsLoadNothing)
{
    listRow(1, 10, 116, 3, 0);
    EXPECT_TRUE(dmDatalocal->validate_productos_from_clientes(9));
    EXPECT_FALSE(dmDatalocal->validate_productos_from_clientes(1));
    dmDatalocal->load_productos_clientes(9, 0);
    EXPECT_EQ(lineCount(), 0);
}

// A lot product: a cancelled lot choice stops a note's load there; an order
// asks no lot and marks the line as a lot line without one.
TEST_F(ClientProducts, LotProducts)
{
    listRow(1, 10, 116, 1);
    listRow(2, 11, 116, 1);
    listRow(3, 12, 116, 1);
    int asked = 0;
    qv::sales::lineDialogs().pickLot = [&asked](qv::sales::LotChoice &) {
        ++asked;
        return false;
    };
    dmDatalocal->load_productos_clientes(9, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lineCount(), 1);
    dmData->ClearTempParts();
    dmDatalocal->load_productos_clientes(9, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lineCount(), 3);
    EXPECT_EQ(line("b_caducidad", 2), 1);
    EXPECT_EQ(line("id_lote", 2), 0);
    EXPECT_EQ(localValue("select NO_LOTE from parts where seq = 2").toString(), "S/D");
}

} // namespace
