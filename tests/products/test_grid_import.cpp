// The product grid: pasted columns, the save with its checks, the stock adjustment
// and the preloaded catalogue, on the real main database.

#include "products_fixture.h"

#include "products/import/GridImport.h"

using namespace qv::products;

namespace {

class GridImport : public qvtest::ProductsTest {
protected:
    static QStringList row(std::initializer_list<std::pair<int, const char *>> cells)
    {
        QStringList r(GcCount, QString());
        for (const auto &[c, text] : cells)
            r[c] = QString::fromUtf8(text);
        return r;
    }
    static int count(const QString &sql, const QVariantList &values = {})
    {
        return qvtest::mainValue(sql, values).toInt();
    }
    static double value(const QString &sql, const QVariantList &values = {})
    {
        return qvtest::mainValue(sql, values).toDouble();
    }
};

} // namespace

// Three LF-ended lines paste three rows; a second column fills the same rows; a last
// line without its line feed is dropped.
TEST_F(GridImport, PasteFollowsTheLineRule)
{
    GridRows rows;
    pasteColumn(rows, GcCosto, QStringLiteral("10\r\n20\r\n30\r\n"));
    ASSERT_EQ(rows.size(), 3u);
    pasteColumn(rows, GcDesc, QStringLiteral("Uno\nDos\nTres\n"));
    EXPECT_EQ(rows[2][GcCosto], QStringLiteral("30"));
    EXPECT_EQ(rows[2][GcDesc], QStringLiteral("Tres"));
    GridRows two;
    pasteColumn(two, GcDesc, QStringLiteral("A\nB"));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0][GcDesc], QStringLiteral("A"));
}

// Numbers once "$" is removed; a word is refused with its row and column, hidden
// columns' defaults included.
TEST_F(GridImport, CheckNamesRowAndColumn)
{
    GridSettings s;
    GridRows rows{row({{GcCodebar, "750"}, {GcCosto, "$1,5"}}), row({{GcCodebar, "751"}, {GcCosto, "$12.50"}})};
    auto refusals = checkGrid(rows, s);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(gridRefusalText(refusals), QStringLiteral("Fila 1, columna Costo: «$1,5» no es un número"));
    s.hiddenDefaults.insert(GcMin, QStringLiteral("uno"));
    EXPECT_EQ(checkGrid({rows[1]}, s).size(), 1u);
}

// A sized grid saved twice keeps two variants with their stock; a priceless row keeps
// a product's prices; only rows with a size mark the product as sized.
TEST_F(GridImport, SavingTwiceDoublesNothing)
{
    GridSettings s;
    s.sizesOn = true;
    s.categoryShown = s.brandShown = true;
    const GridRows sized{row({{GcCodebar, "7501"}, {GcDesc, "Playera"}, {GcCosto, "50"}, {GcPrecioPublico, "$120"},
                              {GcCantidad, "2"}, {GcTalla, "CH"}, {GcColor, "ROJO"}, {GcIva, "16"}}),
                         row({{GcCodebar, "7501"}, {GcDesc, "Playera"}, {GcCosto, "50"}, {GcPrecioPublico, "120"},
                              {GcCantidad, "3"}, {GcTalla, "M"}, {GcColor, "ROJO"}, {GcIva, "16"}})};
    for (int pass = 0; pass < 2; ++pass) {
        const GridResult r = saveGrid(*dmData, sized, s);
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        const int id = count("select id from products where barcode = '7501'");
        EXPECT_EQ(count("select count(*) from products where barcode = '7501'"), 1);
        EXPECT_EQ(count("select count(*) from products_tallascolores where id_producto = ?", {id}), 2) << pass;
        EXPECT_EQ(value("select inv_qty from products where id = ?", {id}), 5) << pass;
        EXPECT_EQ(count("select b_tallas_colores from products where id = ?", {id}), 1);
    }

    s.sizesOn = false;
    const GridRows priced{row({{GcCodebar, "7600"}, {GcCodigo, "C-7600"}, {GcDesc, "Tornillo"}, {GcCosto, "1"},
                               {GcPrecioPublico, "2.50"}, {GcPrecioMayorista, "2"}})};
    ASSERT_TRUE(saveGrid(*dmData, priced, s).ok);
    const int id = count("select id from products where barcode = '7600'");
    EXPECT_EQ(count("select f_custom_prices + b_price_venta_fijo from products where id = ?", {id}), 2);
    EXPECT_EQ(count("select count(*) from products_prices where id_product = ?", {id}), 2);
    const GridRows priceless{row({{GcCodebar, "7600"}, {GcDesc, "Tornillo"}, {GcCantidad, "4"}})};
    const GridResult r = saveGrid(*dmData, priceless, s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(count("select count(*) from products_prices where id_product = ?", {id}), 2);
    EXPECT_EQ(value("select price from products_prices where id_product = ? and is_main = 1", {id}), 2.5);
    EXPECT_EQ(value("select inv_qty from products where id = ?", {id}), 4);
    EXPECT_EQ(count("select b_tallas_colores from products where id = ?", {id}), 0);
}

// The adjustment overwrites stock; "abc" is refused and an unknown barcode reported,
// neither with an audit row.
TEST_F(GridImport, AdjustmentRefusesWordsAndReportsUnknownBarcodes)
{
    ASSERT_TRUE(dmData->executeScript({{"insert into products (id, barcode, desc_short, inv_qty) values (9851, 'A1', 'A', 7)", {}}}));
    const auto audits = [] { return count("select count(*) from bitacora where use_tipo = 15"); };
    const Adjustment a = adjustInventory(*dmData, {row({{GcCodebar, "A1"}, {GcCantidad, "abc"}}),
                                                   row({{GcCodebar, "NOPE"}, {GcCantidad, "3"}}),
                                                   row({{GcCodebar, "A1"}, {GcCantidad, "2"}})});
    EXPECT_EQ(a.adjusted, 1);
    ASSERT_EQ(a.refused.size(), 1u);
    EXPECT_EQ(a.refused[0].row, 1);
    EXPECT_EQ(a.unknown, QStringList{QStringLiteral("NOPE")});
    EXPECT_EQ(value("select inv_qty from products where id = 9851"), 2);
    EXPECT_EQ(audits(), 1);
}

// The preloaded catalogue: a known barcode gives a row with cost 0.01, prices 0.00,
// minimum 1 and maximum 100; one already used by a product is refused.
TEST_F(GridImport, PreloadedCatalogueRows)
{
    ASSERT_TRUE(dmData->executeScript({{"insert into cat_productos_pre (barcode, desc_short, marca, categoria, "
                                        "clv_unidad, perc_tax, clv_producto) values ('8800', 'Jabón', 'M', 'C', 'H87', 16, "
                                        "'53131608')", {}}}));
    GridSettings s;
    const PreloadedRow r = catalogueRow(*dmData, QStringLiteral(" 8800 "), s);
    ASSERT_TRUE(r.refusal.isEmpty());
    EXPECT_EQ(r.cells[GcDesc], QStringLiteral("Jabón"));
    EXPECT_EQ(r.cells[GcCosto], QStringLiteral("0.01"));
    EXPECT_EQ(r.cells[GcMin] + r.cells[GcMax], QStringLiteral("1100"));
    EXPECT_TRUE(catalogueRow(*dmData, QStringLiteral("0000"), s).refusal.startsWith(QStringLiteral("El código de barra")));
    ASSERT_TRUE(saveGrid(*dmData, {r.cells}, s).ok);
    EXPECT_EQ(catalogueRow(*dmData, QStringLiteral("8800"), s).refusal, QStringLiteral("El producto ya fue previamente capturado."));
}
