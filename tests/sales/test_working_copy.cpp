// The sale working copy: keys, sums and counts over a sale of several lines with
// kits and taxes, line removal, and the settings the sale screens read.

#include "core/money/MoneyText.h"
#include "test_working_copy_fixture.h"

#include <QDate>

namespace {

class WorkingCopy : public qvtest::SaleFixture {
protected:
    // Three lines: a kit of 2 (2 x product 11 and 1 x product 12 per kit), product
    // 11 on its own (3 units), and a rented product; taxes on the second line.
    void fillSale()
    {
        addLine({1, 10, 2, QStringLiteral("Paquete"), 1, 116});
        addComponent(1, 11, 2);
        addComponent(1, 12, 1);
        local("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) values (50, 1, 1, -1, 'sin cebolla', -1)");
        addLine({2, 11, 3, QStringLiteral("Tornillo"), 0, 34.8});
        addLine({3, 13, 1.5, QStringLiteral("Andamio"), 0, 0.1});
        local("update parts set B_PRESTAMO_P = 1, id_talla = 7, id_lote = 4 where seq = 3");
        local("insert into parts_impuestos (id, id_parts, importe) values (1, 2, 4.8)");
    }
};

// Keys are maximum + 1, and the number of a deleted last line comes back.
TEST_F(WorkingCopy, KeysAreMaximumPlusOne)
{
    EXPECT_EQ(dmDatalocal->seq_partslocal(), 1);
    EXPECT_EQ(dmDatalocal->id_partslocal(), 1);
    EXPECT_EQ(dmDatalocal->id_partsimpuestoslocal(), 1);
    fillSale();
    EXPECT_EQ(dmDatalocal->seq_partslocal(), 4);
    EXPECT_EQ(dmDatalocal->id_partslocal(), 4);
    EXPECT_EQ(dmDatalocal->id_partsimpuestoslocal(), 2);
    EXPECT_TRUE(dmDatalocal->delete_tmpdatos(3));
    EXPECT_EQ(dmDatalocal->seq_partslocal(), 3);
}

// Sums and counts of the sale; an empty working copy gives 0 everywhere.
TEST_F(WorkingCopy, SumsAndCountsOverKitsAndLines)
{
    EXPECT_EQ(dmDatalocal->UpdateAmounts(), 0.0);
    EXPECT_EQ(dmDatalocal->count_regpartes(), 0.0);
    EXPECT_EQ(dmDatalocal->suma_partes_producto(11), 0.0);
    fillSale();
    EXPECT_DOUBLE_EQ(dmDatalocal->UpdateAmounts(), 150.9);
    EXPECT_EQ(dmDatalocal->count_regpartes(), 3.0);
    EXPECT_EQ(dmDatalocal->contar_total_partes(1), 3);
    EXPECT_EQ(dmDatalocal->contar_partes_regSeq(1), 3.0);  // the ingredient (-1) does not count
    EXPECT_EQ(dmDatalocal->suma_productos_parts(11), 3.0);
    EXPECT_EQ(dmDatalocal->suma_partes_producto(11), 4.0); // 2 per kit x 2 kits
    EXPECT_EQ(dmDatalocal->suma_partes_producto(12), 2.0);
    EXPECT_EQ(dmDatalocal->suma_productos_parts_tallas(7), 1.5);
    EXPECT_EQ(dmDatalocal->qty_lote(4), 2.0); // read as a whole number
    EXPECT_TRUE(dmDatalocal->count_withtarifas());
    EXPECT_FALSE(dmDatalocal->isMostradorBill());
    local("update parts set typeprod = 100 where seq = 2");
    EXPECT_TRUE(dmDatalocal->isMostradorBill());
}

// Removing a line takes its components and tax rows with it and nothing else.
TEST_F(WorkingCopy, DeletingALineTakesItsRows)
{
    fillSale();
    EXPECT_TRUE(dmDatalocal->delete_tmpdatos(1));
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 2);
    EXPECT_EQ(dmDatalocal->contar_total_partes(1), 0);
    EXPECT_EQ(dmDatalocal->suma_partes_producto(11), 0.0);
    EXPECT_TRUE(dmDatalocal->delete_tmpdatos(2));
    EXPECT_EQ(localValue("select count(*) from parts_impuestos").toInt(), 0);
    EXPECT_DOUBLE_EQ(dmDatalocal->UpdateAmounts(), 0.1);
    EXPECT_TRUE(messages->asked.empty());
}

// Lines of products from another data source take ids below every negative one.
TEST_F(WorkingCopy, ForeignProductIdsGoBelowTheSmallest)
{
    EXPECT_EQ(dmDatalocal->minIDLocalParts(), -1);
    addLine({1, 5, 1});
    EXPECT_EQ(dmDatalocal->minIDLocalParts(), -1);
    addLine({2, -1, 1});
    addLine({3, -3, 1});
    EXPECT_EQ(dmDatalocal->minIDLocalParts(), -4);
}

// The product's line is found by product and supplier; a size narrows it only when given.
TEST_F(WorkingCopy, LineOfAProductBySizeAndSupplier)
{
    addLine({1, 20, 1});
    addLine({2, 20, 1});
    addLine({3, 20, 1});
    local("update parts set id_talla = 7 where seq = 2");
    local("update parts set id_type_inv = 9 where seq = 1");
    EXPECT_EQ(dmDatalocal->selectSEQParts(20, 0, 0), 2);
    EXPECT_EQ(dmDatalocal->selectSEQParts(20, 7, 0), 2);
    EXPECT_EQ(dmDatalocal->selectSEQParts(20, 8, 0), 0);
    EXPECT_EQ(dmDatalocal->selectSEQParts(20, 0, 9), 1);
    EXPECT_EQ(dmDatalocal->selectSEQParts(21, 0, 0), 0);
}

// Settings and main-database reads used while capturing.
TEST_F(WorkingCopy, CaptureSettings)
{
    EXPECT_FALSE(dmDatalocal->registros_separados());
    setConfig("b_reg_1_x_1", 1);
    EXPECT_TRUE(dmDatalocal->registros_separados());
    EXPECT_FALSE(dmDatalocal->print_cancelaciones_res());
    setConfig("B_PRINT_CANCELADOS_R", 1);
    EXPECT_TRUE(dmDatalocal->print_cancelaciones_res());

    main("update cat_clients set b_main = 0");
    EXPECT_EQ(dmDatalocal->selectCliente_main(), 0);
    main("update cat_clients set b_main = 1 where id = 1");
    EXPECT_EQ(dmDatalocal->selectCliente_main(), 1);

    main("insert into cat_employees (id, name, username, B_VIEW_DOC_ESPERA) values (40, 'Ana', 'ana', 1)");
    dmData->FIdUser = 40;
    EXPECT_TRUE(dmDatalocal->View_listapagos());
    dmData->FIdUser = 41;
    EXPECT_FALSE(dmDatalocal->View_listapagos());

    local("update config set img_croquis = '/planos/salon.png' where id = 1");
    EXPECT_EQ(dmDatalocal->ruta_plano(), "/planos/salon.png");

    addProduct({1, QStringLiteral("Cable"), 12.5});
    main("insert into products_lote (id, id_producto, qty) values (3, 1, 4)");
    EXPECT_EQ(dmDatalocal->cantidad_productos(1, false), 12.5);
    EXPECT_EQ(dmDatalocal->cantidad_productos(3, true), 4.0);

    dmDatalocal->memDetalles.setFields({"a", "b"});
    dmDatalocal->memDetalles.appendRow({1, 2});
    dmDatalocal->clearmemDetalles();
    EXPECT_EQ(dmDatalocal->memDetalles.rowCount(), 0);
    EXPECT_EQ(dmDatalocal->memDetalles.fields().size(), 2);
}

// The last note of the user today, with cash received and change; none gives the fallback text.
TEST_F(WorkingCopy, LastSaleSummaryOfTheUser)
{
    dmData->FIdUser = 7;
    EXPECT_EQ(dmDatalocal->last_datosfolio(), "No se encontró datos");
    main("insert into documents (id, id_class, id_user, doc_date, doc_no, amount_total) "
         "values (1, 0, 7, current_date, 15, 1234.5)");
    main("insert into documents (id, id_class, id_user, doc_date, doc_no, amount_total) "
         "values (2, 2, 7, current_date, 99, 1)");
    main("insert into documents (id, id_class, id_user, doc_date, doc_no, amount_total) "
         "values (3, 0, 8, current_date, 98, 1)");
    main("insert into documents_cred_payment (id, id_doc, recibido, cambio, st_pago, id_formapago) "
         "values (1, 1, 1300, 65.5, 0, 0)");
    main("insert into documents_cred_payment (id, id_doc, recibido, cambio, st_pago, id_formapago) "
         "values (2, 1, 500, 0, 0, 1)");
    EXPECT_EQ(dmDatalocal->last_datosfolio(),
              QString::fromUtf8("ÚLTIMA VENTA REALIZADA\n\rFolio  : 15\n\rTotal  : $1,234.50\n\r"
                                "Pagó   : $1,300.00\n\rCambio : $65.50"));
    // No change given reads as the money it is, with its 0 before the point.
    main("insert into documents (id, id_class, id_user, doc_date, doc_no, amount_total) "
         "values (4, 0, 7, current_date, 16, 20)");
    main("insert into documents_cred_payment (id, id_doc, recibido, cambio, st_pago, id_formapago) "
         "values (3, 4, 20, 0, 0, 0)");
    EXPECT_EQ(dmDatalocal->last_datosfolio(),
              QString::fromUtf8("ÚLTIMA VENTA REALIZADA\n\rFolio  : 16\n\rTotal  : $20.00\n\r"
                                "Pagó   : $20.00\n\rCambio : $0.00"));
}

// The "$,.00" mask: grouped thousands, two decimals rounded half away from zero,
// a 0 before the point for amounts below one.
TEST(MaskMoney, FormatsAsTheMask)
{
    struct Case {
        const char16_t *amount;
        const char *text;
    } cases[] = {
        {u"0", "$0.00"},         {u"0.5", "$0.50"},       {u"0.125", "$0.13"},      {u"-0.125", "-$0.13"},
        {u"1234567.891", "$1,234,567.89"}, {u"999.995", "$1,000.00"}, {u"-15", "-$15.00"}, {u"-0.0049", "$0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::formatMaskMoney(*qv::Currency::fromString(c.amount)), QString::fromLatin1(c.text))
            << qPrintable(QString::fromUtf16(c.amount));
}

} // namespace
