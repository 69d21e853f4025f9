// Copies into the embedded database: a saved document's lines into the working
// copy, and a kit's parts and a product's prices for the product editor.

#include "test_working_copy_fixture.h"

#include <QDate>

namespace {

using qv::Currency;

// Rows are seeded in the main database and stale ones in the local database, then one dmData copy
// call runs and the local tables are read back. The stale rows matter: without them, a copy that
// appended instead of replacing would still pass.
class WorkingCopyLoads : public qvtest::SaleFixture {};

// A document's lines replace the working copy, each with its own line id.
TEST_F(WorkingCopyLoads, DocumentLinesReplaceTheWorkingCopy)
{
    addLine({1, 99, 1});
    addComponent(1, 98, 1);
    addProduct({1, QStringLiteral("Kit"), 0, 1});
    addProduct({2, QStringLiteral("Servicio"), 0, 0, 1});
    // The kit and service flags are not among the columns inserted for these lines, so the is_kit
    // and f_virtual checked below have to come from the products added above.
    main("insert into documents (id, id_class) values (10, 0)");
    main("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, desc_short, b_lote, "
         "dt_caducidad, no_lote, id_lote, b_renta_activa) "
         "values (1, 10, 2, 1, 2, 100, 16, 232, 'Kit', 1, '2025-01-31', 'L-9', 4, 1)");
    // The gap between seq 2 and 5 is deliberate, since the checks look lines up by seq and a load
    // that renumbered them would fail.
    main("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, desc_short) "
         "values (2, 10, 5, 2, 1, 0.1234, 0, 0.1234, 'Servicio')");
    dmData->Load_parts(10);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 2);
    EXPECT_EQ(localValue("select count(*) from parts_parts").toInt(), 0);
    EXPECT_EQ(localValue("select count(distinct id) from parts").toInt(), 2);
    EXPECT_EQ(localValue("select is_kit from parts where seq = 2").toInt(), 1);
    EXPECT_EQ(localValue("select b_caducidad from parts where seq = 2").toInt(), 1);
    EXPECT_EQ(localValue("select dt_caducidad from parts where seq = 2").toDate(), QDate(2025, 1, 31));
    EXPECT_EQ(localValue("select NO_LOTE from parts where seq = 2").toString(), "L-9");
    EXPECT_EQ(localValue("select B_TARIFARENTA from parts where seq = 2").toInt(), 1);
    EXPECT_EQ(localValue("select f_virtual from parts where seq = 5").toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(localValue("select price from parts where seq = 5")), *Currency::fromString(u"0.1234"));
}

// Kit parts and prices are copied for the product editor, replacing earlier copies.
TEST_F(WorkingCopyLoads, KitPartsAndPricesCopiedForEditing)
{
    addKitPart(1, 2, 1.5);
    addKitPart(1, 3, 1, 4);
    // A part of another kit, which would make the count 3 and the sum 3.5 if the copy ignored its
    // argument.
    addKitPart(9, 2, 1);
    local("insert into kit_parts (id_prod) values (77)");
    EXPECT_EQ(dmData->CopyKitPartsToLocal(1), 2);
    EXPECT_EQ(localValue("select count(*) from kit_parts").toInt(), 2);
    EXPECT_EQ(localValue("select sum(qty) from kit_parts").toDouble(), 2.5);

    main("insert into products_prices (id, id_product, id_pdef, price_name, price, is_main) values (1, 5, 1, 'Publico', 12.345678, 1)");
    main("insert into products_prices (id, id_product, id_pdef, price_name, price) values (2, 5, 2, 'Mayoreo', 10)");
    // Id 8 is above both copied ids, so a maximum of 2 shows this row is gone.
    local("insert into prices_shadow (id_product, id_pdef, id) values (8, 8, 8)");
    EXPECT_EQ(dmData->CopyPricesToLocal(5), 2);
    EXPECT_EQ(localValue("select max(id) from prices_shadow").toInt(), 2);
    // Six decimals must survive; rounding to four would give 12.3457 and fail.
    EXPECT_DOUBLE_EQ(localValue("select price from prices_shadow where id_pdef = 1").toDouble(), 12.345678);
    // A product without prices returns 0 and still empties the table, so product 5's rows don't
    // linger.
    EXPECT_EQ(dmData->CopyPricesToLocal(6), 0);
    EXPECT_EQ(localValue("select count(*) from prices_shadow").toInt(), 0);
}

} // namespace
