// Rules of the sales document editor over the working copy: the totals in their
// three ways, discounts, the card surcharge, the currency of the lines when the
// kind changes, moving, editing and deleting lines, and loading parked records
// and saved documents.

#include "sale_products.h"
#include "sales/editor/DocEditor.h"
#include "sales/workingcopy/LineDialogs.h"

using qv::Currency;
namespace ed = qv::editor;

namespace {

class Editor : public qvtest::PricedSale {
protected:
    // A line of `qty` at net unit price `price` with tax `tax`, rate text `rate`.
    void netLine(int seq, int product, double qty, double price, double tax, const QString &rate = "0.160000")
    {
        addLine({seq, product, qty});
        const Currency n = Currency::fromDouble(qty), p = Currency::fromDouble(price), t = Currency::fromDouble(tax);
        local("update parts set price = ?, tax = ?, unitario_neto = ?, importe_neto = ?, precio_real = ?, total = ?, "
              "tasa_cuota_iva = ?, id_tax = 1 where seq = ?",
              {p.toSql(), t.toSql(), p.toSql(), (n * p).toSql(), (p + t).toSql(), (n * (p + t)).roundTo(-2).toSql(), rate,
               seq});
    }
    double field(const char *column, int seq) { return line(QString::fromLatin1(column), seq); }
};

// Totals from the lines' rates: a discount lowers subtotal and tax, an exempt
// line adds only its net amount; an empty copy is all zeros.
TEST_F(Editor, TotalsFromTheLinesRates)
{
    ed::Totals t = ed::calcularTotales(ed::Nota, {}, false);
    EXPECT_EQ(t.total, Currency());
    EXPECT_EQ(t.lines, 0);
    taxIncluded(0);
    priced(10, "Caja", 100);
    netLine(1, 10, 1, 100, 16);
    netLine(2, 10, 1, 100, 16);
    ASSERT_TRUE(ed::applyDiscount({2}, 10, false));
    t = ed::calcularTotales(ed::Nota, {}, false);
    EXPECT_EQ(t.sumSubTotalNeto, Currency::fromDouble(200));
    EXPECT_DOUBLE_EQ(t.descuento, 10);
    EXPECT_EQ(t.sub, Currency::fromDouble(190));
    EXPECT_EQ(t.tax, Currency::fromDouble(30.4));
    EXPECT_EQ(t.total, Currency::fromDouble(220.4));
    netLine(3, 10, 1, 50, 0, "Exento");
    t = ed::calcularTotales(ed::Nota, {}, false);
    EXPECT_EQ(t.sub, Currency::fromDouble(240));
    EXPECT_EQ(t.tax, Currency::fromDouble(30.4));
    EXPECT_EQ(t.lines, 3);
}

// With several taxes the tax is the sum of the lines' tax rows; for an invoice
// of notes to the general public it is the notes' saved taxes by rate.
TEST_F(Editor, TotalsFromTaxRowsAndFromNotes)
{
    priced(10, "Licor", 100);
    giveTax(10, 1);
    giveTax(10, 2);
    netLine(1, 10, 2, 100, 25.28);
    dmDatalocal->save_localimpuestos(1, 10, 2, 200);
    ed::Totals t = ed::calcularTotales(ed::Nota, {}, true);
    EXPECT_EQ(t.sub, Currency::fromDouble(200));
    EXPECT_EQ(t.tax, Currency::fromDouble(50.56));
    EXPECT_EQ(t.total, Currency::fromDouble(250.56));

    local("delete from parts");
    // A note with lines at 16 % and 0 %, and one whose tax key is "000".
    main("insert into documents (id, id_class) values (500, 0)");
    const auto docLine = [this](int id, double neto, const char *rate, const char *clave) {
        main("insert into documents_parts (id, id_doc, qty, price, importe_neto, precio_real, tasa_cuota_iva, clv_iva, "
             "factor_iva) values (?, 500, 1, ?, ?, ?, ?, ?, 'Tasa')",
             {id, neto, neto, neto, rate, clave});
    };
    docLine(1, 100, "0.160000", "002");
    docLine(2, 50, "0.000000", "002");
    docLine(3, 30, "0.000000", "000");
    addLine({1, 500, 1});
    local("update parts set importe_neto = 180 where seq = 1");
    t = ed::calcularTotales(ed::FacturarNotas, "xaxx010101000 ", false);
    EXPECT_EQ(t.sub, Currency::fromDouble(180));
    EXPECT_EQ(t.tax, Currency::fromDouble(16));
}

// Discounts and the surcharge, on the Parts' figures.
TEST_F(Editor, DiscountAndCardSurcharge)
{
    taxIncluded(1);
    priced(10, "Caja", 100);
    netLine(1, 10, 1, 86.2069, 13.7931);
    ASSERT_TRUE(ed::applyDiscount({}, 10, false));
    EXPECT_DOUBLE_EQ(field("precio_real", 1), 100);
    EXPECT_DOUBLE_EQ(field("cDescIndividual", 1), 8.6207);
    EXPECT_DOUBLE_EQ(field("price", 1), 77.5862);
    EXPECT_DOUBLE_EQ(field("total", 1), 90);
    EXPECT_EQ(ed::calcularTotales(ed::Nota, {}, false).total, Currency::fromDouble(90));
    // A 0 % discount clears the discount amounts and keeps the prices.
    ASSERT_TRUE(ed::applyDiscount({}, 0, false));
    EXPECT_DOUBLE_EQ(field("monto_desc", 1), 0);
    EXPECT_DOUBLE_EQ(field("price", 1), 77.5862);
    // Past 100 % (or below 0) a line would be negative, whatever finishes the document: refused, untouched.
    for (double percent : {150.0, 100.01, -5.0}) {
        EXPECT_FALSE(ed::applyDiscount({}, percent, false)) << percent;
        EXPECT_DOUBLE_EQ(field("price", 1), 77.5862) << percent;
        EXPECT_DOUBLE_EQ(field("total", 1), 90) << percent;
    }

    local("delete from parts");
    netLine(1, 10, 1, 100, 16);
    local("update parts set perc_desc = 10, cDescIndividual = 10, monto_desc = 10 where seq = 1");
    ASSERT_TRUE(ed::applyCardSurcharge({}, 5, false));
    EXPECT_DOUBLE_EQ(field("precio_real", 1), 121.8);
    EXPECT_DOUBLE_EQ(field("price", 1), 105);
    EXPECT_DOUBLE_EQ(field("tax", 1), 16.8);
    EXPECT_DOUBLE_EQ(field("monto_desc", 1), 0);
    EXPECT_FALSE(ed::isCardForm(3));
}

// A surcharge with several taxes follows the cascade, and the document's tax is
// the sum of the lines' tax rows.
TEST_F(Editor, SurchargeWithSeveralTaxesRebuildsTheTaxRows)
{
    priced(10, "Licor", 100);
    giveTax(10, 1);
    giveTax(10, 2);
    netLine(1, 10, 2, 100, 25.28);
    dmDatalocal->save_localimpuestos(1, 10, 2, 200);
    ASSERT_TRUE(ed::applyCardSurcharge({}, 10, true));
    // 125.28 x 1.10 = 137.808 gross: net 110, taxes 8.80 + 19.008.
    EXPECT_DOUBLE_EQ(field("price", 1), 110);
    EXPECT_DOUBLE_EQ(field("tax", 1), 27.808);
    const ed::Totals t = ed::calcularTotales(ed::Nota, {}, true);
    EXPECT_EQ(t.tax, Currency::fromDouble(localValue("select sum(importe) from parts_impuestos").toDouble()).roundTo(-2));
    EXPECT_EQ(t.tax, Currency::fromDouble(55.62));
}

// A dollar line becomes pesos at the active rate, once.
TEST_F(Editor, KindSwitchConvertsDollarLines)
{
    main("insert into cat_stmoneda (id, desc_, cambio, status) values (3, 'USD', 17.5, 1)");
    netLine(1, 10, 2, 10, 1.6);
    local("update parts set id_moneda = 3, cambio = 17.5, moneda = 'USD' where seq = 1");
    for (int pass = 0; pass < 2; ++pass) {
        ed::convertLinesToPesos();
        EXPECT_DOUBLE_EQ(field("price", 1), 175);
        EXPECT_DOUBLE_EQ(field("tax", 1), 28);
        EXPECT_DOUBLE_EQ(field("total", 1), 406);
        EXPECT_EQ(field("id_moneda", 1), 1);
        EXPECT_EQ(localValue("select moneda from parts").toString(), "MXN");
    }
}

// Moving: nothing with two lines or at the ends; the middle of three swaps with
// its neighbour and carries its kit rows.
TEST_F(Editor, MovingLines)
{
    addLine({1, 10, 1, "uno"});
    addLine({2, 11, 1, "dos"});
    EXPECT_EQ(ed::moveLine(2, true), 0);
    addLine({3, 12, 1, "tres"});
    addComponent(2, 99, 1);
    EXPECT_EQ(ed::moveLine(1, true), 0);
    EXPECT_EQ(ed::moveLine(3, false), 0);
    EXPECT_EQ(ed::moveLine(2, true), 1);
    EXPECT_EQ(localValue("select desc_short from parts where seq = 1").toString(), "dos");
    EXPECT_EQ(localValue("select desc_short from parts where seq = 2").toString(), "uno");
    EXPECT_EQ(localValue("select seq from parts_parts where id_producto = 99").toInt(), 1);
}

// "-" never takes a line to 0; a typed quantity of 0 is refused.
TEST_F(Editor, QuantityChanges)
{
    priced(10, "Caja", 116);
    netLine(1, 10, 1, 100, 16);
    EXPECT_FALSE(ed::stepQuantity(1, false, ed::Nota, false, false));
    EXPECT_TRUE(ed::stepQuantity(1, true, ed::Nota, false, false));
    EXPECT_DOUBLE_EQ(field("qty", 1), 2);
    EXPECT_DOUBLE_EQ(field("total", 1), 232);
    EXPECT_FALSE(ed::setQuantity(1, 0, {}, ed::Nota, false, false));
    EXPECT_DOUBLE_EQ(field("qty", 1), 2);
    main("update products set inv_qty = 2 where id = 10");
    EXPECT_FALSE(ed::stepQuantity(1, true, ed::Nota, false, false));
    EXPECT_EQ(messages->last(), "El producto no tiene existencias suficientes.");
}

// "Editar F3" with 116.00 with tax on a 10 % discounted line.
TEST_F(Editor, ConceptEditWithDiscount)
{
    priced(10, "Caja", 116);
    netLine(1, 10, 1, 90, 14.4);
    local("update parts set perc_desc = 10 where seq = 1");
    ed::ConceptEdit e;
    e.price = Currency::fromDouble(116);
    e.taxIncluded = true;
    e.desc = "Caja grande";
    ASSERT_TRUE(ed::applyConcept(1, e, false));
    EXPECT_DOUBLE_EQ(field("unitario_neto", 1), 100);
    EXPECT_DOUBLE_EQ(field("precio_real", 1), 116);
    EXPECT_DOUBLE_EQ(field("price", 1), 90);
    EXPECT_DOUBLE_EQ(field("tax", 1), 14.4);
    EXPECT_DOUBLE_EQ(field("cDescIndividual", 1), 10);
}

// Deleting three lines writes three audit rows of code 10.
TEST_F(Editor, DeletingLinesIsAudited)
{
    for (int s = 1; s <= 3; ++s)
        addLine({s, 10 + s, 1});
    ed::deleteLines({1, 2, 3}, "rota", 0, "mostrador");
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 10").toInt(), 3);
}

// A parked record whose item seq is taken is renumbered from 100000 and keeps
// its stored taxes.
TEST_F(Editor, ReloadedParkedRecordKeepsItsTaxes)
{
    addLine({3, 50, 1});
    park(7, 0, 3, 10, 2);
    park(7, 0, 4, 11, 1);
    main("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
         "importe_individual, order_) values (3, 7, 32, '0.160000', 'Tasa', '002', 200, 16, 0)");
    main("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
         "importe_individual, order_) values (3, 7, 16, '0.080000', 'Tasa', '003', 200, 8, 1)");
    main("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
         "importe_individual, order_) values (4, 7, 5, '0.160000', 'Tasa', '002', 31.25, 5, 0)");
    const ed::ParkedHeader h = ed::cargarDataespera(7);
    EXPECT_EQ(h.name, "cuenta");
    const int renumbered = localValue("select id from parts where seq = 100000").toInt();
    ASSERT_GT(renumbered, 0);
    EXPECT_EQ(localValue("select count(*) from parts_impuestos where id_parts = ?", {renumbered}).toInt(), 2);
    EXPECT_DOUBLE_EQ(localValue("select sum(importe) from parts_impuestos where id_parts = ?", {renumbered}).toDouble(), 48);
    const int kept = localValue("select id from parts where seq = 4").toInt();
    EXPECT_EQ(localValue("select count(*) from parts_impuestos where id_parts = ?", {kept}).toInt(), 1);
}

// A saved document's dollar line comes in pesos, every amount at one rate.
TEST_F(Editor, LoadedDocumentLineIsInPesos)
{
    priced(10, "Caja", 10);
    main("insert into cat_stmoneda (id, desc_, cambio, status) values (3, 'USD', 17.5, 1)");
    main("insert into documents (id, id_class) values (600, 0)");
    main("insert into documents_parts (id, id_doc, seq, id_prod, qty, precio_real, perc_desc, id_moneda) "
         "values (1, 600, 1, 10, 2, 11.6, 0, 3)");
    ed::cargarDocumento(600, false);
    EXPECT_DOUBLE_EQ(field("price", 1), 175);
    EXPECT_DOUBLE_EQ(field("tax", 1), 28);
    EXPECT_DOUBLE_EQ(field("precio_real", 1), 203);
    EXPECT_DOUBLE_EQ(field("total", 1), 406);
    EXPECT_EQ(field("id_moneda", 1), 1);
    EXPECT_EQ(field("cambio", 1), 1);
    EXPECT_EQ(localValue("select moneda from parts").toString(), "MXN");
    EXPECT_EQ(ed::calcularTotales(ed::Nota, {}, false).total, Currency::fromDouble(406));
}

// The parked list of a user who sees only his own records.
TEST_F(Editor, ParkedListFiltersByUser)
{
    main("insert into tbl_espera (id, tipo_oper, name, notas_, id_user) values (1, 1, 'Mesa 1', 'ventana', 5)");
    main("insert into tbl_espera (id, tipo_oper, name, id_user) values (2, 0, 'Otro', 6)");
    EXPECT_EQ(ed::selectPedidos(false, 0, 10000, {}).size(), 2u);
    main("insert into cat_employees (id, name, b_show_p_x_user) values (5, 'Ana', 1)");
    dmData->FIdUser = 5;
    const auto rows = ed::selectPedidos(false, 0, 10000, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Mesa 1 (ventana)");
    EXPECT_EQ(rows[0].descTipo, "Para Comedor");
}

} // namespace

namespace {

// Colours of the line grid and the parked list; a record being edited keeps its
// colour whatever its kitchen status.
TEST(EditorColours, LinesAndParkedRecords)
{
    EXPECT_EQ(ed::lineColours(3, 10).background, 0xC2D6D6u);
    EXPECT_EQ(ed::lineColours(0, -2).text, 0x800000u);
    EXPECT_FALSE(ed::lineColours(0, 10).set);
    EXPECT_EQ(ed::parkedColours(1, 5, 1).background, 0x838988u);
    EXPECT_EQ(ed::parkedColours(0, 2, 1).background, 0xF17F63u);
    EXPECT_EQ(ed::parkedColours(0, 0, 1).background, 0x0CAE13u);
    EXPECT_FALSE(ed::parkedColours(0, 3, 0).set);
}

} // namespace

namespace {

// Where a 40 x 20 picture lands in a 20 x 20 card row, and a 10 x 5 one, by fit mode.
TEST(EditorCards, PictureFit)
{
    struct Case {
        int fit;
        QSize picture;
        QRect drawn; // the painted part of the row
    };
    const Case cases[] = {
        {0, {40, 20}, {0, 0, 20, 20}},  // fill: covers the row
        {1, {40, 20}, {0, 5, 20, 10}},  // fit: shrunk
        {1, {10, 5}, {5, 7, 10, 5}},    // fit: never enlarged
        {2, {10, 5}, {5, 7, 10, 5}},    // normal
        {3, {10, 5}, {0, 5, 20, 10}},   // proportional stretch: enlarged
        {4, {10, 5}, {0, 0, 20, 20}},   // stretch
        {9, {10, 5}, {5, 7, 10, 5}},    // unknown: as normal
    };
    for (const Case &c : cases) {
        QImage picture(c.picture, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QImage row = ed::fitCardPicture(picture, {20, 20}, c.fit);
        ASSERT_EQ(row.size(), QSize(20, 20));
        QRect painted;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (qAlpha(row.pixel(x, y)) > 128)
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted, c.drawn) << "fit " << c.fit << " of " << c.picture.width() << "x" << c.picture.height();
    }
}

} // namespace

namespace {

// A product in a promotion offers its window, which names the product sold and its
// quantity; a refused window adds nothing, and a product picked from a card or a
// list (no promotion) is added as it is.
TEST_F(Editor, PromotionAddsWhatItsWindowSells)
{
    priced(21, "Paquete", 50);
    priced(22, "Refresco", 12);
    setProduct(21, "b_relation", 1);
    int offered = 0;
    qv::sales::lineDialogs().promotion = [&](qv::sales::PromoChoice &c) {
        offered = c.productId;
        EXPECT_EQ(c.desc, QStringLiteral("Paquete"));
        if (c.qty > 5)
            return false;
        c.sold = 22;
        c.qty = 3;
        return true;
    };
    ed::AddContext ctx;
    EXPECT_EQ(ed::agregarProducto(ctx, true, QStringLiteral("21")), ed::AddResult::Added);
    EXPECT_EQ(offered, 21);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 1);
    EXPECT_EQ(localValue("select qty from parts where id_prod = 22").toDouble(), 3);
    ctx.qty = 6;
    EXPECT_EQ(ed::agregarProducto(ctx, true, QStringLiteral("21")), ed::AddResult::ClearCode);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 1);
    offered = 0;
    ctx.qty = 1;
    ctx.noPromotion = true;
    EXPECT_EQ(ed::agregarProducto(ctx, true, QStringLiteral("21")), ed::AddResult::Added);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(localValue("select qty from parts where id_prod = 21").toDouble(), 1);
    qv::sales::lineDialogs() = {};
}

// A scanned product's new line takes the brand, the tax rate, the comparative
// price and the main price's modifier of this hour from the product; a modifier
// of another price, or none, leaves the price as it is.
TEST_F(Editor, NewLineCarriesWhatItsProductSays)
{
    taxIncluded(1);
    main("insert into cat_brands (id, name) values (7, 'ACME')");
    struct Case {
        int id;
        int tax;
        int brand;
        double comparative; // 0: none
        int modifiedPdef;   // the price definition the modifier is for, 0: none
        const char *marca;
        double precioReal, tax_, precioComparativo;
    };
    const Case cases[] = {
        {30, 1, 7, 25, 1, "ACME", 22.5, 3.1034, 25},
        {31, 2, 0, 0, 9, "", 20, 1.4815, 20},
        {32, 1, 0, 0, 0, "", 20, 2.7586, 20},
    };
    for (const Case &c : cases) {
        priced(c.id, QStringLiteral("Producto %1").arg(c.id), 20, 100, c.tax);
        if (c.brand)
            setProduct(c.id, "id_brand", c.brand);
        if (c.comparative > 0)
            main("insert into products_prices (id_product, id_pdef, price_name, price, is_main, b_comparativo) "
                 "values (?, 2, 'Lista', ?, 0, 1)",
                 {c.id, c.comparative});
        if (c.modifiedPdef)
            main("insert into products_prices_mods (id_m, id_p, id_pd, time_from, time_to, f_sun, f_mon, f_tue, f_wed, "
                 "f_thu, f_fri, f_sat, price_mod) values (?, ?, ?, '00:00:00', '23:59:59', 1, 1, 1, 1, 1, 1, 1, 2.5)",
                 {c.id, c.id, c.modifiedPdef});
        ed::AddContext ctx;
        int seq = 0;
        ASSERT_EQ(ed::agregarProducto(ctx, false, QStringLiteral("b%1").arg(c.id), &seq), ed::AddResult::Added) << c.id;
        EXPECT_EQ(localValue("select marca from parts where seq = ?", {seq}).toString(), QString::fromLatin1(c.marca))
            << c.id;
        // net and tax are each rounded to four decimals
        EXPECT_NEAR(field("precio_real", seq), c.precioReal, 0.0001) << c.id;
        EXPECT_NEAR(field("tax", seq), c.tax_, 0.0001) << c.id;
        EXPECT_NEAR(field("precio_comparativo", seq), c.precioComparativo, 0.0001) << c.id;
    }
}

} // namespace
