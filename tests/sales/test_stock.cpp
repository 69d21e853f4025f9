// Stock checks of a document line and of the whole working copy: net stock of
// parked records, kits, lots, sizes, supplier receipts and the small checks.

#include "test_working_copy_fixture.h"

namespace {

class StockChecks : public qvtest::SaleFixture {};

// A quotation or an order passes any quantity; an unknown product is reported whatever the kind.
TEST_F(StockChecks, QuotationsAndOrdersPassAnyQuantity)
{
    addProduct({1, QStringLiteral("Tornillo"), 0});
    EXPECT_TRUE(dmData->validateExistencia(3, 1, 1000, 0));
    EXPECT_TRUE(dmData->validateExistencia(2, 1, 1000, 0));
    EXPECT_FALSE(dmData->validateExistencia(0, 1, 1, 0));
    EXPECT_TRUE(messages->asked.empty());
    for (int kind : {0, 2, 3}) {
        messages->asked.clear();
        EXPECT_FALSE(dmData->validateExistencia(kind, 999, 1, 0));
        EXPECT_TRUE(messages->saw("No se pudo encontrar el producto indicado."));
    }
}

// With the tables module on, open parked records (other than kind 4) hold stock,
// their kit rows counted per unit of their line; off, plain inv_qty counts.
TEST_F(StockChecks, ParkedRecordsHoldStockWhenTablesAreOn)
{
    addProduct({1, QStringLiteral("Cerveza"), 10});
    addProduct({2, QStringLiteral("Cubeta"), 0, 1});
    park(1, 0, 1, 1, 3);
    park(1, 0, 2, 2, 1);
    parkKitRow(1, 2, 1, 0.5);  // half a unit of product 1 per unit of line 2
    park(2, 0, 1, 2, 1);
    parkKitRow(2, 1, 1, 0.5);
    park(3, 4, 1, 1, 5);       // kind 4 holds nothing
    setConfig("B_MESAS", 1);
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 6, 0));  // 10 - 3 - 0.5 - 0.5
    EXPECT_FALSE(dmData->validateExistencia(0, 1, 6.5, 0));
    setConfig("B_MESAS", 0);
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 10, 0));
}

// Stock 5 passes 5 and fails 5 once 1 unit sits in the working copy as a kit
// component; a virtual product passes with no stock; a lot's quantity replaces the stock.
TEST_F(StockChecks, ComponentsVirtualsAndLots)
{
    addProduct({1, QStringLiteral("Pila"), 5});
    addProduct({2, QStringLiteral("Instalacion"), 0, 0, 1});
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 5, 0));
    addLine({1, 50, 1});
    addComponent(1, 1, 1);
    EXPECT_FALSE(dmData->validateExistencia(0, 1, 5, 0));
    EXPECT_TRUE(dmData->validateExistencia(0, 2, 100, 0));

    main("insert into products_lote (id, id_producto, qty) values (7, 1, 2)");
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 1, 7));
    EXPECT_FALSE(dmData->validateExistencia(0, 1, 2, 7)); // 2 in the lot, 1 used as a component
    dmData->FBDescCNEG = true;
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 50, 7));
    EXPECT_TRUE(messages->asked.empty());
}

// A kit passes when each counted part covers part qty x kits plus its own lines.
TEST_F(StockChecks, KitNeedsEveryCountedPart)
{
    addProduct({1, QStringLiteral("Combo"), 0, 1});
    addProduct({2, QStringLiteral("Hamburguesa"), 6});
    addProduct({3, QStringLiteral("Servicio"), 0, 0, 1});
    addProduct({4, QStringLiteral("Opcion"), 0});
    addKitPart(1, 2, 2);
    addKitPart(1, 3, 1);
    addKitPart(1, 4, 1, 5); // a choice, not counted for stock
    EXPECT_TRUE(dmData->validateExistencia(0, 1, 3, 0));
    EXPECT_FALSE(dmData->IsKitAvailable(1, 4));
    addLine({1, 2, 1});
    EXPECT_FALSE(dmData->IsKitAvailable(1, 3)); // 6 + 1 already on a line
    setConfig("B_MESAS", 1);
    park(1, 0, 1, 2, 1);
    EXPECT_FALSE(dmData->IsKitAvailable(1, 2.5)); // 5 + 1 > 6 - 1
    EXPECT_TRUE(dmData->IsKitAvailable(1, 2));
}

// Size checks speak for themselves, naming the size.
TEST_F(StockChecks, SizesReportTheirOwnMessages)
{
    addProduct({1, QStringLiteral("Playera"), 0});
    main("insert into products_tallascolores (id, id_producto, tallas, existencia) values (5, 1, 'M', 2)");
    main("insert into products_tallascolores (id, id_producto, tallas, existencia) values (6, 1, 'G', 0)");
    EXPECT_TRUE(dmData->validateExistenciaTallas(5, 2, 0));
    EXPECT_FALSE(dmData->validateExistenciaTallas(5, 3, 0));
    EXPECT_EQ(messages->last(), "El producto Playera (Talla : M) no cuenta con stock suficiente.");
    EXPECT_FALSE(dmData->validateExistenciaTallas(6, 1, 0));
    EXPECT_EQ(messages->last(), "El producto Playera (Talla : G) no tiene existencias.");
    EXPECT_TRUE(dmData->validateExistenciaTallas(6, 1, 3));
    EXPECT_FALSE(dmData->validateExistenciaTallas(99, 1, 0));
    EXPECT_TRUE(messages->last().startsWith("No se pudo encontrar el producto "));
}

// The whole working copy: negative stock allowed passes everything; two lines of
// one product count together and the walk stops on the first with the message.
TEST_F(StockChecks, WorkingCopyCountsEveryUseOfAProduct)
{
    addProduct({1, QStringLiteral("Agua"), 6});
    addLine({1, 1, 3});
    addLine({2, 1, 4});
    addLine({3, 1, 1});
    EXPECT_FALSE(dmDatalocal->validate_existencia_Local());
    EXPECT_EQ(messages->last(), "El producto Agua no cuenta con stock suficiente.");
    EXPECT_EQ(dmData->FSeqParts, 1);
    dmData->FBDescCNEG = true;
    messages->asked.clear();
    EXPECT_TRUE(dmDatalocal->validate_existencia_Local());
    EXPECT_TRUE(messages->asked.empty());
}

// A kit line of 3 with 2 units of A per kit needs 6 of A, plus A's own lines;
// lines drawn on a supplier are skipped.
TEST_F(StockChecks, KitLineNeedsItsComponents)
{
    addProduct({1, QStringLiteral("Paquete"), 0, 1});
    addProduct({2, QStringLiteral("A"), 7});
    addLine({1, 1, 3, QStringLiteral("Paquete"), 1});
    addComponent(1, 2, 2);
    EXPECT_TRUE(dmDatalocal->validate_existencia_Local());
    addLine({2, 2, 1, QStringLiteral("A")});
    addLine({3, 2, 50, QStringLiteral("A proveedor")});
    local("update parts set id_type_inv = 4 where seq = 3");
    // The supplier line is skipped as a line, but its quantity still counts as a use of A.
    EXPECT_FALSE(dmDatalocal->validate_existencia_Local());
    local("delete from parts where seq = 3");
    EXPECT_TRUE(dmDatalocal->validate_existencia_Local());
    addLine({4, 2, 1, QStringLiteral("A")});
    EXPECT_FALSE(dmDatalocal->validate_existencia_Local());
    EXPECT_EQ(dmData->FSeqParts, 1); // stopped on the kit line, the first that needs A
}

// Lots and sizes: a later short group is still reported after a sized one passes;
// a lot is required for expiry-date products; services never take part.
TEST_F(StockChecks, LotsAndSizesOfTheWorkingCopy)
{
    addProduct({1, QStringLiteral("Camisa"), 0});
    addProduct({2, QStringLiteral("Clavo"), 1});
    addProduct({3, QStringLiteral("Leche"), 100});
    main("insert into products_tallascolores (id, id_producto, tallas, existencia) values (5, 1, 'M', 4)");
    main("insert into products_lote (id, id_producto, qty) values (8, 3, 2)");
    addLine({1, 1, 2, QStringLiteral("Camisa")});
    local("update parts set b_talla = 1, id_talla = 5 where seq = 1");
    addLine({2, 2, 3, QStringLiteral("Clavo")});
    EXPECT_TRUE(dmDatalocal->validate_lotes(0));
    EXPECT_EQ(messages->last(), "El producto Clavo\r\nno cuenta con productos suficientes.");

    local("delete from parts where seq = 2");
    addLine({3, 3, 3, QStringLiteral("Leche")});
    local("update parts set b_caducidad = 1, id_lote = 0 where seq = 3");
    EXPECT_TRUE(dmDatalocal->validate_lotes(0));
    EXPECT_EQ(messages->last(), "El producto Leche\r\nno cuenta con un lote asignado.");
    local("update parts set id_lote = 8 where seq = 3");
    EXPECT_TRUE(dmDatalocal->validate_lotes(0)); // 3 > the lot's 2
    local("update parts set qty = 2 where seq = 3");
    EXPECT_FALSE(dmDatalocal->validate_lotes(0));

    addLine({4, 2, 500, QStringLiteral("Flete")});
    local("update parts set f_virtual = 1 where seq = 4");
    EXPECT_FALSE(dmDatalocal->validate_lotes(0));
}

// Receipts pending from a supplier cover lines drawn on that supplier.
TEST_F(StockChecks, SupplierReceiptsCoverDrawnLines)
{
    addProduct({1, QStringLiteral("Cemento"), 0});
    main("insert into cat_provs (id, name) values (30, 'Cementos del Norte')");
    main("insert into depot_in (id, id_prov) values (1, 30)");
    main("insert into depot_in_items (id, id_in, id_product, qty_pendiente_in) values (1, 1, 1, 4)");
    main("insert into depot_in_items (id, id_in, id_product, qty_pendiente_in) values (2, 1, 1, 1.5)");
    EXPECT_TRUE(dmDatalocal->validar_prods_prov_QVTE());
    addLine({1, 1, 5});
    local("update parts set id_type_inv = 30 where seq = 1");
    EXPECT_TRUE(dmDatalocal->validar_prods_prov_QVTE());
    local("update parts set qty = 6 where seq = 1");
    EXPECT_FALSE(dmDatalocal->validar_prods_prov_QVTE());
    EXPECT_EQ(messages->last(), "La cantidad de producto solicitado es mayor al del almacen : \n\rSolicitado = 6\n\r"
                                "Existencia = 5.5\n\rProveedor = Cementos del Norte\n\r");
    local("update parts set id_type_inv = 31 where seq = 1");
    EXPECT_FALSE(dmDatalocal->validar_prods_prov_QVTE());
    EXPECT_EQ(messages->last(), "No se encontró el registro del proveedor .");
    EXPECT_DOUBLE_EQ(dmData->prod_pendientes_for_id(1), 5.5);
}

// SAT keys, forbidden characters and currencies of the working copy.
TEST_F(StockChecks, KeysCharactersAndCurrencies)
{
    addLine({1, 1, 1, QStringLiteral("Tubo 1|2")});
    addLine({2, 2, 1, QString::fromUtf8("Llave 3/4\u201D")});
    addLine({3, 3, 1, QString::fromUtf8("Codo \"recto\"")});
    EXPECT_EQ(dmDatalocal->validate_chars(), 2);
    EXPECT_EQ(dmDatalocal->numero_monedas_tmp(), 1);
    local("update parts set id_moneda = 2 where seq = 3");
    EXPECT_EQ(dmDatalocal->numero_monedas_tmp(), 2);

    EXPECT_FALSE(dmDatalocal->validar_codigos_productos());
    local("update parts set clv_unidad = '  ' where seq = 1");
    local("update parts set clv_producto = null where seq = 2");
    EXPECT_TRUE(dmDatalocal->validar_codigos_productos());
    EXPECT_EQ(messages->last(), "Algunos productos no tienen clave SAT.");
    local("update parts set clv_producto = '01010101'");
    EXPECT_TRUE(dmDatalocal->validar_codigos_productos());
    EXPECT_EQ(messages->last(), "Algunos productos no tienen clave Unidad.");
}

// A barcode of two active products counts 2 without looking at descriptions;
// otherwise descriptions are searched; typed quotes are plain text.
TEST_F(StockChecks, SearchCountPrefersBarcodes)
{
    addProduct({1, QStringLiteral("Martillo 750"), 0, 0, 0, QStringLiteral(" 750 ")});
    addProduct({2, QStringLiteral("Pinza"), 0, 0, 0, QStringLiteral("750")});
    addProduct({3, QStringLiteral("Clavo 750 O'Neil"), 0, 0, 0, QStringLiteral("X1")});
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QStringLiteral("750")), 2);
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QStringLiteral("martillo")), 1);
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QStringLiteral("o'neil")), 1);
    main("update products set b_activate = 0 where id = 2");
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QStringLiteral("750")), 1);
    // Longer than the description and barcode columns: nothing is found, and no engine error is raised.
    messages->asked.clear();
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QString(51, QLatin1Char('M'))), 0);
    EXPECT_EQ(dmDatalocal->numero_registrosrepetidos(QStringLiteral("Martillo 750") + QString(300, QLatin1Char(' ')) +
                                                      QStringLiteral("x")),
              0);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
}

// Paid parked records and tables that may be deleted.
TEST_F(StockChecks, PaidRecordsAndDeletableTables)
{
    main("insert into tbl_espera (id, b_pagado) values (1, 1)");
    main("insert into tbl_espera (id, b_pagado) values (2, 0)");
    main("insert into cat_mesas (id, estatus) values (1, 1)");
    main("insert into cat_mesas (id, estatus) values (2, 3)");
    EXPECT_TRUE(dmDatalocal->validar_pagado(1));
    EXPECT_FALSE(dmDatalocal->validar_pagado(2));
    EXPECT_FALSE(dmDatalocal->validate_delete(1));
    EXPECT_TRUE(dmDatalocal->validate_delete(2));
}

} // namespace
