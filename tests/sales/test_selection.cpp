// Rules of the selection dialogs: sizes, quantities, unpaid lines, lots and ingredients.

#include "sales/selection/Selection.h"
#include "test_working_copy_fixture.h"

using namespace qv::selection;
using qv::Currency;

namespace {

// Exercises the rules behind the selection dialogs, first on plain values and then against
// database rows. The refusal functions answer with the message to show, and an empty string means
// the choice is accepted, so the tests check either the exact text or just whether it is empty.
// The database tests insert documents, products and lots through the fixture, call the function
// concerned and read the result back from its return value or the tables.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

// Stock is rounded half to even before the test; services and tag 10000 pass.
TEST(SelectionRules, SizeChoiceTable)
{
    // Half to even turns 0.5 into 0, which is refused, and both 1.5 and 2.5 into 2; 0.4 also
    // becomes 0. The service and skip flags let the same 0.5 through.
    struct Case {
        double stock;
        bool service, skip;
        bool chosen;
    } cases[] = {{0.5, false, false, false}, {0.5, true, false, true}, {0.5, false, true, true},
                 {1.5, false, false, true},  {2.5, false, false, true}, {0.4, false, false, false}};
    for (const Case &c : cases) {
        SizeRow row{7, QStringLiteral("K"), QStringLiteral("ROJO"), QStringLiteral("M"), money("10"), money("8"), c.stock};
        const SizeChoice s = chooseSize(row, false, c.service, c.skip);
        EXPECT_EQ(s.refusal.isEmpty(), c.chosen) << c.stock;
    }
    SizeRow row{7, {}, QStringLiteral("ROJO"), QStringLiteral("M"), money("10"), money("8"), 2.5};
    // The true flag selects the second price, 8 instead of 10, and the stock of 2.5 is reported as
    // 2.
    const SizeChoice s = chooseSize(row, true, false, false);
    EXPECT_EQ(s.FQty, 2);
    EXPECT_EQ(s.FDesc, QStringLiteral("(Color : ROJO Talla : M)"));
    EXPECT_EQ(s.Fprice, money("8"));
    // An empty colour drops out of the description, and a size holding only a space counts as
    // blank too, which leaves no description at all.
    row.color.clear();
    EXPECT_EQ(chooseSize(row, false, false, false).FDesc, QStringLiteral("(Talla : M)"));
    row.tallas = QStringLiteral(" ");
    EXPECT_EQ(chooseSize(row, false, false, false).FDesc, QString());
}

TEST(SelectionRules, RefusalsOfQuantityLotsIngredientsAndCancel)
{
    EXPECT_EQ(quantityRefusal(0, 0, 5), QStringLiteral("El valor no puede ser 0."));
    // 6 over a limit of 5 is refused for 100 and 10000 but accepted for 10, so the limit depends
    // on the first argument.
    EXPECT_FALSE(quantityRefusal(100, 6, 5).isEmpty());
    EXPECT_EQ(quantityRefusal(10000, 6, 5),
              QStringLiteral("La cantidad capturada es mayor al que se encuentra\n\r en la cuenta principal."));
    EXPECT_TRUE(quantityRefusal(10, 6, 5).isEmpty());

    // A lot of 3 cannot serve 2 more when 2 of it are already in the sale.
    EXPECT_FALSE(lotRefusal(true, 3, 2, 3, 2).isEmpty());
    // 1 already in the sale plus 2 more fills the lot of 3 exactly, which is still allowed.
    EXPECT_TRUE(lotRefusal(true, 3, 2, 3, 1).isEmpty());
    EXPECT_EQ(lotRefusal(false, 0, 1, 0, 0), QStringLiteral("No se ha encontrado lotes en la lista."));

    std::vector<Ingredient> rows{{1, true, QStringLiteral("QUESO")}, {2, true, QStringLiteral("JAMON")},
                                 {3, true, QStringLiteral("PIÑA")}};
    QString combined;
    EXPECT_EQ(ingredientRefusal(rows, 2, combined), QStringLiteral("El límite de ingredientes es de 2."));
    // The combined text is filled with every ticked name even when the choice is refused.
    EXPECT_EQ(combined, QStringLiteral("QUESO + JAMON + PIÑA"));
    // Unticking one leaves 2, and reaching the limit is not exceeding it.
    rows[2].ticked = false;
    EXPECT_TRUE(ingredientRefusal(rows, 2, combined).isEmpty());
    EXPECT_EQ(ingredientRefusal({}, 2, combined), QStringLiteral("No se cuenta con una lista ingredientes."));

    EXPECT_FALSE(cancelBillRefusal(false).isEmpty());
    EXPECT_TRUE(cancelBillRefusal(true).isEmpty());
}

class SelectionDb : public qvtest::SaleFixture {};

// 2 of a line at 58.00 and 1 at 10.00 give 126.00, refused over a balance of 100.00.
TEST_F(SelectionDb, UnpaidLinesTotal)
{
    main(QStringLiteral("insert into documents (id, id_class, doc_no) values (1, 0, 1)"));
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short, price, tax) values "
                        "(1, 1, 1, 3, 0, 'A', 50, 8)"));
    // One of the 2 units is already paid, so 1 stays open; the third line below is fully paid and
    // must not be listed.
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short, price, tax) values "
                        "(2, 1, 2, 2, 1, 'B', 10, 0)"));
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short, price, tax) values "
                        "(3, 1, 3, 1, 1, 'PAGADA', 10, 0)"));
    std::vector<UnpaidLine> lines = unpaidLines(dmData->dbQXV2(), 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[1].qty_activos, 1);
    // The total follows the quantities chosen here, not the open ones: line A has 3 open but pays
    // 2, so 2 x (50 + 8) + 1 x 10 = 126.
    lines[0].qty_x_pagar = 2;
    lines[1].qty_x_pagar = 1;
    EXPECT_EQ(chosenTotal(lines), money("126"));
    EXPECT_EQ(unpaidRefusal(chosenTotal(lines), money("100")), QStringLiteral("El total no puede ser mayor al saldo."));
    // A total equal to the balance passes; only a larger one is refused.
    EXPECT_TRUE(unpaidRefusal(chosenTotal(lines), money("126")).isEmpty());
    EXPECT_EQ(unpaidRefusal(Currency(), money("100")), QStringLiteral("No se ha seleccionado productos."));
}

// Saving a lot's changes recounts the product's stock from its lots; the adjustment adds the difference.
TEST_F(SelectionDb, LotChangesRecountStock)
{
    addProduct({10, QStringLiteral("LOTE"), 9});
    main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote) values (1, 10, 2, 'A')"));
    main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote) values (2, 10, 3, 'B')"));
    const LotSummary s = lotSummary(dmData->dbQXV2(), 10);
    // The product holds 9 while its lots add up to 2 + 3 = 5, so the difference is 4.
    EXPECT_EQ(s.FqtyD, 4);
    // The difference is added to the lot's own quantity, 2 + 4 = 6, and the recount below depends
    // on this having been stored first.
    ASSERT_TRUE(adjustLot(*dmData, 1, s.FqtyD));
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where id = 1")).toDouble(), 6);
    ASSERT_TRUE(saveLotChanges(*dmData, 2, 10, 1.5, money("12.5")));
    // Lot 1 holds 6 and lot 2 now 1.5, so the recount replaces the old 9 with 7.5.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 10")).toDouble(), 7.5);
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select precio_venta from products_lote where id = 2"))),
              money("12.5"));
    EXPECT_EQ(lotRows(dmData->dbQXV2(), 10).size(), 2u);
}

} // namespace
