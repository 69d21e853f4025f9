// Product look-ups: codes, the product block, the main window's list and small
// catalogue reads.

#include "test_working_copy_fixture.h"

#include <QDate>

namespace {

using qv::Currency;

class ProductLookup : public qvtest::SaleFixture {};

// A barcode names a product only when exactly one sellable product carries it.
TEST_F(ProductLookup, BarcodeNamesExactlyOneSellableProduct)
{
    main("insert into cat_cats (id, name, b_notventa) values (9, 'Insumos', 1)");
    addProduct({1, QStringLiteral("Uno"), 0, 0, 0, QStringLiteral(" abc1 ")});
    addProduct({2, QStringLiteral("Dos"), 0, 0, 0, QStringLiteral("DUP")});
    addProduct({3, QStringLiteral("Tres"), 0, 0, 0, QStringLiteral("dup")});
    addProduct({4, QStringLiteral("Insumo"), 0, 0, 0, QStringLiteral("INS"), 9});
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("ABC1"), 0), 1);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("dup"), 0), 0);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("INS"), 0), 0);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("x' or '1'='1"), 0), 0);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("3"), 1), 3);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("4"), 1), 0);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("tres"), 1), 0);
    EXPECT_TRUE(dmData->Locate_prods(2));
    EXPECT_FALSE(dmData->Locate_prods(5));
}

// A code that no barcode carries is looked for in the products' own codes, then in
// their supplier codes, each only while its switch leaves it on; a barcode comes first.
TEST_F(ProductLookup, CodesFollowTheirSwitchesAfterTheBarcode)
{
    main("insert into products (id, code, code_ex, barcode, desc_short) values (11, 'C-11', 'S-11', 'B-11', 'Once')");
    main("insert into products (id, code, code_ex, barcode, desc_short) values (12, 'B-11', 'C-11', 'B-12', 'Doce')");
    struct Row {
        int notCode, notCodeProv;
        const char *typed;
        int id;
    };
    const Row rows[] = {
        {0, 0, "b-11", 11}, // the barcode before another product's code
        {0, 0, "c-11", 11}, // the own code before another product's supplier code
        {0, 0, " s-11 ", 11},
        {1, 0, "c-11", 12}, // own codes off: the supplier code
        {1, 0, "b-11", 11},
        {0, 1, "s-11", 0},
        {1, 1, "c-11", 0},
        {1, 1, "b-12", 12},
    };
    for (const Row &r : rows) {
        main("update config set not_use_code = ?, not_use_code_prov = ?", {r.notCode, r.notCodeProv});
        EXPECT_EQ(dmData->function_id_producto(QString::fromLatin1(r.typed), 0), r.id)
            << r.typed << " with switches " << r.notCode << r.notCodeProv;
    }
    // A database without its settings row looks in every column.
    main("delete from config");
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("s-11"), 0), 11);
    EXPECT_EQ(dmData->function_id_producto(QStringLiteral("b-12"), 0), 12);
}

// The product block carries the product's row, commission as a fraction.
TEST_F(ProductLookup, LocateProductFillsTheBlock)
{
    addProduct({1, QStringLiteral("Taladro"), 3, 0, 0, QStringLiteral("777")});
    main("update products set price_cost = 1250.1234, com_perc = 5, f_is_weighted = 1, id_tax = 2, inv_min = 1 "
         "where id = 1");
    TdmData::TProductInfoBlock b;
    ASSERT_TRUE(dmData->LocateProduct(1, b));
    EXPECT_EQ(b.strName, "Taladro");
    EXPECT_EQ(b.strBarcode, "777");
    EXPECT_EQ(b.nQty, 3.0);
    EXPECT_EQ(b.curPrice, *Currency::fromString(u"1250.1234"));
    EXPECT_DOUBLE_EQ(b.dComPerc, 0.05);
    EXPECT_TRUE(b.bIsWeighted);
    EXPECT_EQ(b.nTaxID, 2);
    EXPECT_FALSE(dmData->LocateProduct(2, b));
}

// The list is rebuilt when asked to filter or when closed; otherwise it is only closed.
TEST_F(ProductLookup, ProductListFiltersAndCloses)
{
    addProduct({1, QStringLiteral("Martillo"), 2, 0, 0, QStringLiteral("M1")});
    addProduct({2, QStringLiteral("Pinza O'Hara"), 9, 0, 0, QStringLiteral("P1")});
    addProduct({3, QStringLiteral("Instalacion"), 0, 0, 1, QStringLiteral("S1")});
    main("update products set inv_min = 5, inv_max = 20 where id = 1");
    main("update products set inv_min = 9, inv_max = 4 where id = 2");
    main("update products set b_activate = 0 where id = 3");
    dmData->FIDProd = 2;
    dmData->load_viewproductos(true, 0, 0, QString(), QString(), true, QString(), QString(), false);
    ASSERT_TRUE(dmData->sqlProdViewActive);
    ASSERT_EQ(dmData->sqlProdView.rowCount(), 2);
    ASSERT_GE(dmData->sqlProdViewRow, 0);
    const int row = dmData->sqlProdViewRow;
    EXPECT_EQ(dmData->sqlProdView.value(row, "ID").toInt(), 2);
    EXPECT_EQ(dmData->sqlProdView.value(row, "MINIMO").toInt(), 1);
    EXPECT_DOUBLE_EQ(dmData->sqlProdView.value(row, "EXEDENTE").toDouble(), 5);
    const int other = 1 - row;
    EXPECT_EQ(dmData->sqlProdView.value(other, "MINIMO").toInt(), 0);
    EXPECT_DOUBLE_EQ(dmData->sqlProdView.value(other, "COMPRA_SUGERIDA").toDouble(), 18);

    dmData->load_viewproductos(true, 0, 0, QString(), QString(), false, QString(), QString(), false);
    EXPECT_FALSE(dmData->sqlProdViewActive);
    EXPECT_EQ(dmData->sqlProdView.rowCount(), 0);

    dmData->load_viewproductos(true, 0, 0, QStringLiteral("o'h"), QString(), false, QStringLiteral("o'h"),
                               QStringLiteral("o'h"), true);
    ASSERT_EQ(dmData->sqlProdView.rowCount(), 1);
    EXPECT_EQ(dmData->sqlProdView.value(0, "ID").toInt(), 2);
    // The search box with only a name typed: blank code and barcode match nothing by themselves.
    dmData->load_viewproductos(true, 0, 0, QStringLiteral("mart"), QString(), true, QString(), QString(), true);
    ASSERT_EQ(dmData->sqlProdView.rowCount(), 1);
    EXPECT_EQ(dmData->sqlProdView.value(0, "ID").toInt(), 1);
    dmData->load_viewproductos(false, 0, 0, QString(), QString(), true, QString(), QStringLiteral(" s1 "), false);
    ASSERT_EQ(dmData->sqlProdView.rowCount(), 1);
    EXPECT_EQ(dmData->sqlProdView.value(0, "ID").toInt(), 3);
    EXPECT_EQ(dmData->sqlProdView.value(0, "MINIMO").toInt(), 2);
}

// Small reads of units, taxes, brands and document tax rows; missing rows read as 0 or empty.
TEST_F(ProductLookup, SmallCatalogueReads)
{
    addTax(110, QStringLiteral("002"), 16, 0);
    addTax(111, QStringLiteral("002"), 0, -1, 1, QStringLiteral(" Exento "));
    main("insert into cat_brands (id, name) values (3, 'Truper')");
    addProduct({1, QStringLiteral("Pala"), 0, 0, 0, {}, 0, 110});
    main("update products set id_tax = null where id = 1");
    EXPECT_EQ(dmData->getIdTax(1), 0);
    EXPECT_EQ(dmData->GetTaxPerc(110), 16.0);
    EXPECT_EQ(dmData->GetTaxPerc(999), 0.0);
    EXPECT_EQ(dmData->Str_Marca(3), "Truper");
    EXPECT_EQ(dmData->Get_Unit(1), "PIEZA");
    EXPECT_EQ(dmData->factor_unidad(1), 1.0);
    EXPECT_EQ(dmData->factor_unidad(999), 0.0);
    EXPECT_EQ(dmData->id_impuesto_clave(QStringLiteral(" 002 "), Currency::fromUnits(16)), 110);
    EXPECT_EQ(dmData->id_impuesto_clave(QStringLiteral("002"), -Currency::fromUnits(1)), 111);
    EXPECT_EQ(dmData->id_impuesto_clave(QStringLiteral("003"), Currency::fromUnits(16)), 0);
    main("insert into documents_parts_imp (id, id_doc, id_parts, importe) values (1, 1, 7, 1.1)");
    main("insert into documents_parts_imp (id, id_doc, id_parts, importe) values (2, 1, 7, 2.25)");
    EXPECT_EQ(dmData->suma_impuestos(7), *Currency::fromString(u"3.35"));
    EXPECT_EQ(TdmData::typeProdText(0), "Producto");
    EXPECT_EQ(TdmData::typeProdText(1), "Servicio");
    EXPECT_TRUE(TdmData::typeProdText(QVariant()).isEmpty());
}

// Vehicles of a client: counted, and the list closed again when there are none.
TEST_F(ProductLookup, ClientVehiclesAndModels)
{
    main("insert into cat_brands (id, name) values (3, 'Nissan')");
    main("insert into cat_modelo (id, id_marca, name) values (1, 3, 'Tsuru')");
    main("insert into vehiculos (id, id_cliente, id_marca, id_modelo, placa) values (1, 20, 3, 1, 'ABC-1')");
    EXPECT_EQ(dmData->select_vehiculos(20), 1);
    EXPECT_EQ(dmData->sqlXIDVehiculos.value(0, "MODELO").toString(), "Tsuru");
    EXPECT_EQ(dmData->select_vehiculos(21), 0);
    EXPECT_EQ(dmData->sqlXIDVehiculos.columnCount(), 0);
    dmData->select_modelos(3);
    EXPECT_EQ(dmData->sqlModelobyid.rowCount(), 1);
}

} // namespace
