// Catalogue look-ups by name and key, and the size/colour working copy saved back.

#include "inventory/catalogue/CatalogueLookups.h"
#include "inventory_fixture.h"

using namespace qv::inventory;

namespace {

// Checks the catalogue look-ups against real tables, then a round trip of a product's variants
// through the local working table. The look-ups return an id, with 0 for no match or a failed
// insert, and some create the row when none matches. In the variant test order matters: copy to
// local, edit the copy, then save it back with the list of removed ids.
class LookupsTest : public qvtest::EntryFixture {
protected:
    QSqlDatabase db() { return dmData->dbQXV2(); }
};

// Case and blanks do not matter, blank is "S/D", an apostrophe is only a character.
TEST_F(LookupsTest, FindOrCreateByName)
{
    main(QStringLiteral("insert into cat_brands (id, name) values (7, 'MARCA X')"));
    // The blank in front and the doubled one inside still match MARCA X, so the existing row is
    // returned and no second brand is created.
    EXPECT_EQ(idByName(db(), NamedTable::Brands, QStringLiteral(" marca  x")).id, 7);

    const int sd = idByName(db(), NamedTable::Group1, QStringLiteral("   ")).id;
    ASSERT_GT(sd, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select name from cat_group1 where id = ?"), {sd}).toString(), QStringLiteral("S/D"));
    // A null text is treated like blanks and finds the S/D row made just before, instead of adding
    // another.
    EXPECT_EQ(idByName(db(), NamedTable::Group1, QString()).id, sd);

    const int quoted = idByName(db(), NamedTable::Suppliers, QStringLiteral("O'Brien e hijos")).id;
    ASSERT_GT(quoted, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select name from cat_provs where id = ?"), {quoted}).toString(),
              QStringLiteral("O'Brien e hijos"));
    EXPECT_EQ(idByName(db(), NamedTable::Suppliers, QStringLiteral("o'brien E HIJOS")).id, quoted);

    // Too long for its column: no row, the table's message with the name.
    const FindOrCreate failed = idByName(db(), NamedTable::Categories, QString(40, QLatin1Char('x')));
    // The failure is reported through the result, an id of 0 plus a text, so callers have to test
    // the id before using it.
    EXPECT_EQ(failed.id, 0);
    EXPECT_TRUE(failed.failure.startsWith(QStringLiteral("No se guardo la categoría de producto.")));
}

// Units, taxes and the four product keys.
TEST_F(LookupsTest, KeysAndCounts)
{
    addTax(3, QStringLiteral("002"), 16, 0);
    // Rate and key must both match; blanks around the key are ignored.
    EXPECT_EQ(id_Tax(db(), 16, QStringLiteral(" 002 ")), 3);
    EXPECT_EQ(id_Tax(db(), 8, QStringLiteral("002")), 0);
    EXPECT_EQ(id_Tax(db(), 16, QStringLiteral("003")), 0);

    const int unit = id_unidad_clave(db(), QStringLiteral("x 9z"), QStringLiteral("Pieza"));
    ASSERT_GT(unit, 0);
    // The key alone decides: an existing unit is returned even though another name is given, and
    // that name is not stored.
    EXPECT_EQ(id_unidad_clave(db(), QStringLiteral("X9Z"), QStringLiteral("otra")), unit);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_units where name = 'otra'")).toInt(), 0);
    EXPECT_EQ(id_unidad_clave(db(), QStringLiteral(" "), QStringLiteral("x")), 0);
    // Unlike the look-up by key above, this one finds the unit with its inner blank but not
    // without it.
    EXPECT_EQ(id_unidad(db(), QStringLiteral(" x 9z ")), unit);
    EXPECT_EQ(id_unidad(db(), QStringLiteral("X9Z")), 0);

    product(10, 0, "1");
    main(QStringLiteral("update products set code_ex = ' prov-1 ', barcode = 'abc' where id = 10"));
    // The last argument selects which product key is compared, so ABC is found as a barcode with 3
    // but not with 4.
    EXPECT_EQ(validate_productos(db(), QStringLiteral("PROV-1"), 0), 10);
    EXPECT_EQ(validate_productos(db(), QStringLiteral("ABC "), 3), 10);
    EXPECT_EQ(validate_productos(db(), QStringLiteral("C10"), 2), 10);
    EXPECT_EQ(validate_productos(db(), QStringLiteral("ABC"), 4), 0);
    main(QStringLiteral("insert into products_lote (id_producto, qty) values (10, 2)"));
    // Counts lots, not pieces: one lot with a quantity of 2 gives 1.
    EXPECT_EQ(numero_lotes(db(), 10), 1);
}

// Two variants removed and one edited are saved with the counted stock; variants that do not count keep INV_QTY.
TEST_F(LookupsTest, VariantCopySavedBack)
{
    product(10, 4, "1");
    for (int id : {1, 2, 3})
        main(QStringLiteral("insert into products_tallascolores (id, id_producto, desc_, existencia, b_existe) values (?,10,?,?,1)"),
             {id, QStringLiteral("V%1").arg(id), id * 2.0});
    ASSERT_TRUE(copyTallasColoreslocal(db(), dmData->dbLocal(), 10));
    // The highest copied id is 3, so 4 is the next free one, used below for the new variant.
    EXPECT_EQ(maxIDTallas(dmData->dbLocal()), 4);
    local(QStringLiteral("delete from tbl_tallascolores where id in (1, 2)"));
    local(QStringLiteral("update tbl_tallascolores set existencia = 5 where id = 3"));
    local(QStringLiteral("insert into tbl_tallascolores (id, desc_, existencia, b_existe, b_new) values (4, 'NUEVA', 1.5, 1, 1)"));
    // The removed ids are passed separately, since the local copy no longer holds them. What
    // remains is 5 + 1.5 = 6.5, which becomes the product's stock in place of 4.
    const std::optional<double> total = update_tallascolores(*dmData, 10, {1, 2});
    ASSERT_TRUE(total);
    EXPECT_DOUBLE_EQ(*total, 6.5);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_tallascolores where id_producto = 10")).toInt(), 2);
    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 6.5);

    // With no variant counting, the save succeeds and leaves the stock at 6.5 rather than setting
    // it to zero.
    local(QStringLiteral("update tbl_tallascolores set b_existe = 0"));
    ASSERT_TRUE(insert_tallascolores(*dmData, 10));
    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 6.5);
    EXPECT_EQ(minIDLocalPrice(dmData->dbLocal()), -1);
}

} // namespace
