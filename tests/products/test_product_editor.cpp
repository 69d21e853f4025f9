// The product editor's services: prices to the cent, the statement writer, the
// checks and the one-transaction save on a real Firebird file.

#include "OtherTill.h"
#include "core/db/DbValues.h"
#include "products/editor/PriceRules.h"
#include "products/editor/ProductParts.h"
#include "products/editor/ProductRecord.h"
#include "products/editor/SqlWriter.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "products_fixture.h"

#include <QLocale>
#include <clocale>

using namespace qv::products;
using qv::Currency;
using qvtest::mainValue;

namespace {

// Follows a product from its price arithmetic to the finished save. Staged parts such as prices,
// kit parts, taxes and variants live in tables of the local database; saveProduct takes them,
// together with the SaveRequest, into the main database. The fixtures build on each other:
// ProductEditor empties the staging and adds three taxes, Writer restores the locale, and Save
// builds requests and counts stored rows. A change needs its order kept: load the record and the
// snapshots first, alter the request or the staging next, save last.
Currency money(const char16_t *text)
{
    return *Currency::fromString(text);
}

// ---- Prices ----------------------------------------------------------------------------

TEST(ProductPrices, PricesToTheCent)
{
    // The four flags of PriceSettings read, in order: several taxes, costs include tax, sale
    // prices include tax, percentage on the cost as typed. In the half-to-even row, 50 % of 0.0005
    // is 0.00025; that share is rounded to 0.0002 before it is added, which gives 0.0007. Rounding
    // the sum 0.00075 instead would give 0.0008.
    struct Case {
        const char *what;
        PriceSettings s;
        const char16_t *cost;
        double tax, percent;
        const char16_t *price;
    } cases[] = {
        {"costs with tax, sale without", {false, true, false, false}, u"116", 16, 30, u"130.0000"},
        {"costs and sale with tax", {false, true, true, false}, u"116", 16, 30, u"150.8000"},
        {"costs without tax, sale with", {false, false, true, false}, u"100", 16, 30, u"150.8000"},
        {"percent on the typed cost", {false, true, false, true}, u"116", 16, 30, u"150.8000"},
        {"several taxes: the cost as typed", {true, true, true, false}, u"116", 16, 30, u"150.8000"},
        {"half a ten-thousandth goes to even", {false, false, false, false}, u"0.0005", 0, 50, u"0.0007"},
        {"odd percentage: 86.1983 + 28.7327", {false, true, false, false}, u"99.99", 16, 33.3333, u"114.9310"},
    };
    for (const Case &c : cases) {
        // priceBase has to settle the tax of both cost and sale price, because withPercent sees
        // none of the settings. For costs without tax and sale prices with it, 100 becomes a base
        // of 116, and 30 % on that is 150.80.
        const Currency base = priceBase(money(c.cost), c.tax, c.s);
        EXPECT_EQ(withPercent(base, c.percent), money(c.price)) << c.what;
    }
    // 116 with tax included at 16 %: the cost without tax is exactly 100.
    EXPECT_EQ(priceBase(money(u"116"), 16, {false, true, false, false}), Currency::fromUnits(100));
}

// profitPercent gives the gain over the cost: 130 against 100 is 30, and 80 against 100 is a loss,
// given as -20. percentBasis comes first, so that both amounts stand on the same tax footing.
TEST(ProductPrices, ProfitPercentFromFinalPrice)
{
    const PriceSettings one{false, false, false, false};
    EXPECT_DOUBLE_EQ(*profitPercent(percentBasis(money(u"100"), money(u"130"), 16, one)), 30.0);
    EXPECT_DOUBLE_EQ(*profitPercent(percentBasis(money(u"100"), money(u"80"), 16, one)), -20.0);
    // Several taxes, costs and sale prices with tax: both lose the 16 %.
    const PriceSettings multi{true, true, true, false};
    // 116 / 1.16 is 100 and 174 / 1.16 is 150, so the gain is 50 %. With the tax left in just one
    // of the two, the percentage would be off.
    const PercentBasis b = percentBasis(money(u"116"), money(u"174"), 16, multi);
    EXPECT_EQ(b.cost, Currency::fromUnits(100));
    EXPECT_EQ(b.final, Currency::fromUnits(150));
    EXPECT_DOUBLE_EQ(*profitPercent(b), 50.0);
    // A zero cost would be the divisor, so there is no percentage. The result is empty and must be
    // tested before it is dereferenced.
    EXPECT_FALSE(profitPercent(percentBasis(Currency(), money(u"10"), 16, one)));
}

// A supply's presentations from its bulk quantity; a kit part's quantity from its fraction.
TEST(ProductParts, RecipeQuantityAndFraction)
{
    // The last field is the content of one presentation: 1.5 in bulk at 3 per presentation is half
    // a presentation. An empty text means the quantity was accepted.
    RecipeRow flour{1, "KG", 0, "HARINA", 0, 3};
    EXPECT_EQ(setRecipeQuantity(flour, 1.5), QString());
    EXPECT_DOUBLE_EQ(flour.qty, 0.5);
    // With a presentation of 0 there is nothing to divide by, so the row is refused and its bulk
    // quantity stays 0.
    RecipeRow loose{2, "PZ", 0, "HUEVO", 0, 0};
    EXPECT_EQ(setRecipeQuantity(loose, 2), QStringLiteral("El insumo no tiene presentación capturada."));
    EXPECT_EQ(loose.qtyAgranel, 0);
    EXPECT_EQ(setRecipeQuantity(flour, 0), QStringLiteral("No se ha capturado un valor valido"));
    // 1/12 is 0.083333..., kept to five decimals. A fraction of 0 gives an empty result.
    EXPECT_DOUBLE_EQ(*fractionQuantity(12), 0.08333);
    EXPECT_FALSE(fractionQuantity(0));
}

// Works on two databases at once: local and db reach the staging tables, while execMain, count and
// mainValue go to the main database. A statement sent to the wrong one would look for tables of
// the other.
class ProductEditor : public qvtest::ProductsTest {
protected:
    void local(const QString &sql, const QVariantList &values = {})
    {
        // A failed assertion leaves just this helper; the test body goes on and is reported as
        // failed.
        ASSERT_TRUE(dmData->executeScriptLocal({{sql, values}})) << qPrintable(sql);
    }
    QSqlDatabase db() { return dmData->dbLocal(); }
    void clearStaging()
    {
        // These tables feed the save, so a leftover row would end up in the next saved product and
        // in the counts.
        for (const char *t : {"prices_shadow", "PRICE_DEFINITIONS_MODS", "kit_parts", "tmp_impuesto", "tbl_tallascolores"})
            local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    void SetUp() override
    {
        // The base set-up comes first, since the staging clean-up and the inserts below need its
        // connections.
        ProductsTest::SetUp();
        clearStaging();
        // Taxes 1 and 3 share clave 002, while taxes 2 and 3 share the rate of 8. A refusal can
        // therefore be traced to the key and not to the rate.
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (1, 'IVA 16', '002', 16, "
                 "'0.160000', 'Tasa')");
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (2, 'IEPS 8', '003', 8, "
                 "'0.080000', 'Tasa')");
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (3, 'IVA 8', '002', 8, "
                 "'0.080000', 'Tasa')");
    }
    int products() { return count("select count(*) from products"); }
    // idM keeps its default, so the modifier counts as new. days starts with Monday. The times
    // need their seconds, since 08:00 does not fit the format and would give an invalid QTime.
    TimeModifier mod(int idPd, const char *from, const char *to, std::array<int, 7> days)
    {
        TimeModifier m;
        m.idPd = idPd;
        m.from = QTime::fromString(QLatin1String(from), QStringLiteral("hh:mm:ss"));
        m.to = QTime::fromString(QLatin1String(to), QStringLiteral("hh:mm:ss"));
        m.days = days;
        m.amount = Currency::fromUnits(-5);
        return m;
    }
};

// Refused modifiers keep the list as it was; touching windows on a shared weekday overlap.
TEST_F(ProductEditor, TimeModifierRefusals)
{
    TimeModifier monday = mod(1, "08:00:00", "10:00:00", {1, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(modifierRefusal(db(), monday), QString());
    ASSERT_TRUE(storeModifier(db(), monday));
    // storeModifier writes the new id into the object passed in; the edit check further down
    // depends on it.
    EXPECT_EQ(monday.idM, 1);
    struct Case {
        const char *from, *to;
        std::array<int, 7> days;
        int idPd;
        const char *refusal;
    } cases[] = {
        {"09:00:00", "11:00:00", {0, 0, 0, 0, 0, 0, 0}, 1, "Se debe de seleccionar almenos un día."},
        {"11:00:00", "10:00:00", {0, 1, 0, 0, 0, 0, 0}, 1, "La hora inicial debe ser menor a la hora final."},
        {"10:00:00", "12:00:00", {1, 1, 0, 0, 0, 0, 0}, 1, "El horario se cruza con otro modificador del mismo precio."},
        {"09:00:00", "09:30:00", {0, 1, 0, 0, 0, 0, 0}, 1, ""}, // Tuesday only
        {"09:00:00", "09:30:00", {1, 0, 0, 0, 0, 0, 0}, 2, ""}, // another price
        {"10:00:01", "12:00:00", {1, 0, 0, 0, 0, 0, 0}, 1, ""},
    };
    // The loop checks without storing, so each case is judged against the one stored modifier,
    // Monday from 08:00 to 10:00. The end belongs to the window: a start at 10:00:00 collides, one
    // at 10:00:01 does not.
    for (const Case &c : cases)
        EXPECT_EQ(modifierRefusal(db(), mod(c.idPd, c.from, c.to, c.days)), QString::fromUtf8(c.refusal)) << c.from;
    // Editing a modifier does not collide with itself.
    monday.to = QTime(10, 30);
    // The check leaves out the stored row with the same idM. Without that, 08:00 to 10:30 would
    // collide with its own old window.
    EXPECT_EQ(modifierRefusal(db(), monday), QString());
    // The later end time was checked but not stored, so the row is still the one written at the
    // start.
    const auto stored = modifier(db(), 1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->from, QTime(8, 0));
    EXPECT_EQ(stored->amount, Currency::fromUnits(-5));
}

// Two taxes of one SAT key are refused; an IVA and an IEPS are not.
TEST_F(ProductEditor, OneTaxPerSatKey)
{
    const auto taxes = taxList(dmData->dbQXV2(), 0);
    ASSERT_EQ(taxes.size(), 3u);
    // An empty text means the tax was staged. The third tax has the key of the first, so it is
    // refused and the staging keeps two rows.
    EXPECT_EQ(stageTax(db(), taxes[0]), QString());
    EXPECT_EQ(stageTax(db(), taxes[1]), QString());
    EXPECT_EQ(stageTax(db(), taxes[2]), QStringLiteral("Esta categoría de impuesto ya esta agregado."));
    EXPECT_EQ(stagedTaxes(db()).size(), 2u);
    EXPECT_EQ(taxList(dmData->dbQXV2(), 1).size(), 2u);
}

// ---- The writer ------------------------------------------------------------------------------

class Writer : public ProductEditor {
protected:
    void TearDown() override
    {
        // Both locales belong to the whole process and would otherwise carry over to the tests
        // that follow.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
        ProductEditor::TearDown();
    }
};

// Many rows with quotes, trailing blanks, a NULL time and 12.5 under a comma locale land exactly.
TEST_F(Writer, RowsLandExactlyUnderACommaLocale)
{
    // Qt and the C library keep separate locales, so both are switched. Either could turn 12.5
    // into 12,5 where a number is formatted as text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    qv::SqlScript fill;
    // 650 rows go well past the 300 passed to the writer along with woPeriodicCommit; a commit
    // statement in between would raise the count checked below.
    for (int i = 0; i < 650; ++i)
        fill.append({QStringLiteral("insert into kit_parts (id_prod, qty, nTipo, name_desc, unitario, precio, unidad) "
                                    "values (?, 12.5, 0, ?, 12.5, 156.25, 'PZ  ')"),
                     {i + 1, QStringLiteral("O'HARA, \"JR\"   ")}});
    ASSERT_TRUE(dmData->executeScriptLocal(fill));
    local("insert into PRICE_DEFINITIONS_MODS (id_m, id_p, id_pd, time_from, time_to, f_mon, price_mod) "
          "values (7, 0, 3, '08:30:00', NULL, 1, 12.5)");

    qv::SqlScript kits, mods;
    write_table_sql_script({db(), "kit_parts", {}, {}}, 0, woRows | woPeriodicCommit, "", kits, 300, "",
                           "ID_PRODMAIN=57", "products_kits", "mm/dd/yyyy", "hh:mm:ss");
    // id_p is staged as 0 and arrives as 57, because the assignment given here takes the place of
    // the staged value. ID_M names a staged column that is left out of the copy.
    write_table_sql_script({db(), "PRICE_DEFINITIONS_MODS", {}, {}}, 0, woRows | woPeriodicCommit, "", mods, 300, "ID_M",
                           "id_p=57", "products_prices_mods", "mm/dd/yyyy", "hh:mm:ss");
    ASSERT_EQ(kits.size(), 650); // no COMMIT lines: the caller's transaction holds them
    // The values have to travel as bound parameters. Written into the SQL text, the apostrophe
    // would end the literal and a decimal comma would split the number in two.
    for (const qv::SqlStatement &st : kits + mods)
        ASSERT_FALSE(st.sql.contains("O'HARA") || st.sql.contains("12,5") || st.sql.contains("12.5")) << qPrintable(st.sql);
    ASSERT_TRUE(dmData->executeScript(kits + mods)) << qPrintable(dmData->lastScriptError());

    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = 57 and name_desc = 'O''HARA, \"JR\"' "
                    "and unidad = 'PZ' and qty = 12.5 and unitario = 12.5 and precio = 156.25"),
              650);
    // The start was staged as a text literal and has to arrive as a time; the missing end has to
    // stay NULL rather than become midnight.
    EXPECT_EQ(mainValue("select time_from from products_prices_mods where id_p = 57").toTime(), QTime(8, 30));
    EXPECT_TRUE(mainValue("select time_to from products_prices_mods where id_p = 57").isNull());
    EXPECT_EQ(mainValue("select price_mod from products_prices_mods where id_p = 57").toDouble(), 12.5);
}

// Delete-first over an empty staging table removes the product's old rows and adds none.
TEST_F(Writer, DeleteFirstOverEmptyStaging)
{
    // Two rows belong to product 9 and one to product 10, which the delete must leave alone.
    execMain("insert into products_kits (id_prodmain, id_prod, qty) values (9, 1, 1)");
    execMain("insert into products_kits (id_prodmain, id_prod, qty) values (9, 2, 1)");
    execMain("insert into products_kits (id_prodmain, id_prod, qty) values (10, 2, 1)");
    // The script goes in with a statement already in it. A size of one afterwards shows that the
    // writer replaces the content instead of adding to it, so a caller that collects several
    // tables needs a script for each, as with kits and mods above.
    qv::SqlScript out{{"stale", {}}};
    write_table_sql_script({db(), "kit_parts", {}, {}}, 0, woDeleteFirst | woRows, "ID_PRODMAIN=9", out, 300, "",
                           "ID_PRODMAIN=9", "products_kits", "", "");
    ASSERT_EQ(out.size(), 1);
    ASSERT_TRUE(dmData->executeScript(out));
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = 9"), 0);
    EXPECT_EQ(count("select count(*) from products_kits"), 1);
}

// Every column the save copies exists in its target; names that are not identifiers never reach SQL.
TEST_F(Writer, StagingColumnsExistInTheirTargets)
{
    // excluded names a staging column that is not copied to the target. It is empty for the kit
    // parts, where each column needs a counterpart.
    struct Pair {
        const char *source, *target, *excluded;
    } pairs[] = {{"prices_shadow", "PRODUCTS_PRICES", "ID"},
                 {"PRICE_DEFINITIONS_MODS", "PRODUCTS_PRICES_MODS", "ID_M"},
                 {"kit_parts", "PRODUCTS_KITS", ""}};
    for (const Pair &p : pairs) {
        QSqlQuery q = qv::run(db(), QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(p.source)));
        while (q.next()) {
            const QString column = q.value(1).toString().toUpper();
            if (column == QLatin1String(p.excluded))
                continue;
            // rdb$field_name is padded with blanks, hence the trim. A staging column added without
            // its counterpart in the main table shows up here by name.
            EXPECT_EQ(count("select count(*) from rdb$relation_fields where rdb$relation_name = ? "
                            "and trim(rdb$field_name) = ?",
                            {QString::fromLatin1(p.target), column}),
                      1)
                << p.source << "." << qPrintable(column);
        }
    }
    qv::SqlScript out;
    // Table and column names cannot be bound as parameters and go into the statement as text, so
    // the writer checks them and throws DbError. Here the target name carries a second statement.
    EXPECT_THROW(write_table_sql_script({db(), "kit_parts", {}, {}}, 0, woRows, "", out, 0, "",
                                        "ID_PRODMAIN=1", "products_kits; delete from products", "", ""),
                 qv::DbError);
    // The delete condition has to begin with a plain column name. This one would also match rows
    // of other products.
    EXPECT_THROW(write_table_sql_script({db(), "kit_parts", {}, {}}, 0, woDeleteFirst, "1=1 or id", out, 0, "", "",
                                        "products_kits", "", ""),
                 qv::DbError);
}

// ---- The save ---------------------------------------------------------------------------------

class Save : public ProductEditor {
protected:
    // A plain new product, with no staged rows and no switches set. The change tests start from it
    // as well and then put the stored record in its place.
    SaveRequest request()
    {
        SaveRequest r;
        r.record.descShort = "TORNILLO";
        r.record.code = "T-1";
        r.record.barcode = "7501";
        r.record.codeEx = "P-1";
        r.record.idUnit = 1;
        r.record.idProv = 1;
        r.record.cost = Currency::fromUnits(116);
        return r;
    }
    // A product with a price, a modifier, two kit parts, two taxes, serials,
    // a relation, a vehicle model and two variants.
    SaveRequest everything()
    {
        // The calls below fill the staging besides building the request, so this runs once per
        // test; a second call would try to stage the same rows again.
        local("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, is_main) "
              "values (1, 0, 1, 'PUBLICO', 30, 130, 1)");
        local("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, is_main) "
              "values (2, 0, -1, 'MAYOREO', 10, 110, 0)");
        local("insert into PRICE_DEFINITIONS_MODS (id_m, id_p, id_pd, time_from, time_to, f_tue, price_mod) "
              "values (1, 0, 1, '09:00:00', '10:00:00', 1, -5)");
        // The category makes one kit row, and the two ingredients are joined into a single one, so
        // two kit rows are staged.
        addKitCategory(db(), 4, 1, "BEBIDAS");
        addIngredients(db(), {"QUESO", "JAMON"}, true);
        // The result is not checked: the third tax shares the key of the first and is refused,
        // which leaves two staged taxes.
        for (const auto &t : taxList(dmData->dbQXV2(), 0))
            stageTax(db(), t);
        Variant v;
        v.codeColor = "255";
        v.tallas = "CH";
        // The copy made below takes over this stock, so the two variants add up to 6.
        v.existencia = 3;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(storeVariant(db(), v), QString());
        // storeVariant has put the new id into v, and repeatVariant needs it to find the row; the
        // copy gets the next number.
        EXPECT_EQ(*repeatVariant(db(), v.id), v.id + 1);
        SaveRequest r = request();
        r.record.fIsKit = 1;
        r.record.bSeries = 1;
        r.record.bRelation = 1;
        r.record.bTallas = 1;
        r.serials = {"S-1", "S-2"};
        r.related = {{1, "OTRO"}};
        r.models = {{1, 10, 20, 2001, 2005, "FORD", "123"}};
        // The lists and staged rows above go with these switches, which tell the save which parts
        // of the editor are in use.
        r.sw.multiTax = true;
        r.sw.serialsInUse = r.sw.relationsInUse = r.sw.autoparts = r.sw.variantsShown = true;
        r.sw.relationTabShown = true;
        return r;
    }
    int children(int id)
    {
        // rdb$database has exactly one row, so the eight counts come back as one sum. The
        // placeholders are positional: the id is bound once per count, and a further table needs a
        // further id.
        return count("select (select count(*) from products_prices where id_product = ?) + "
                     "(select count(*) from products_prices_mods where id_p = ?) + "
                     "(select count(*) from products_kits where id_prodmain = ?) + "
                     "(select count(*) from products_impuestos where id_producto = ?) + "
                     "(select count(*) from products_serials where id_prod = ?) + "
                     "(select count(*) from product_ids_relation where id_p_m = ?) + "
                     "(select count(*) from asociaciones where id_producto = ?) + "
                     "(select count(*) from products_tallascolores where id_producto = ?) from rdb$database",
                     {id, id, id, id, id, id, id, id});
    }
};

TEST_F(Save, EveryChildRowInOneSave)
{
    const SaveResult r = saveProduct(*dmData, everything());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    // The terms follow the query in children: prices, modifier, kit parts, taxes, serials,
    // relation, vehicle model and variants, 13 in all.
    EXPECT_EQ(children(r.id), 2 + 1 + 2 + 2 + 2 + 1 + 1 + 2); // the second IVA was refused
    EXPECT_EQ(mainValue("select price from products_prices where id_product = ? and is_main = 1", {r.id}).toDouble(), 130);
    // The joined ingredients stand for no single product, so ntipo and id_prod are both -1. The
    // category row keeps its own id 4 with ntipo 1.
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = ? and ntipo = -1 and id_prod = -1 "
                    "and name_desc = 'QUESO + JAMON'",
                    {r.id}),
              1);
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = ? and ntipo = 1 and id_prod = 4", {r.id}), 1);
    // The request sets no stock; the 6 is the sum of the two variants, 3 + 3.
    EXPECT_EQ(mainValue("select inv_qty from products where id = ?", {r.id}).toDouble(), 6);
    EXPECT_EQ(mainValue("select b_sendonline from products where id = ?", {r.id}).toInt(), 0);
    EXPECT_EQ(count("select count(*) from bitacora where use_tipo = 14 and motivo = 'SE AGREGO PRODUCTO : TORNILLO'"), 1);
}

// A refused last child leaves nothing; the staging stays, so the next "&Ok" saves once.
TEST_F(Save, FailureRollsEverythingBack)
{
    // The trigger refuses the variants, which are written after the other child rows, so those
    // rows have to be taken back.
    refuseWhen("PRODUCTS_TALLASCOLORES", "insert", "new.tallas = 'CH'", "sin variantes");
    // One request serves both saves. Calling everything again would stage its rows a second time
    // and upset the count of 13.
    const SaveRequest req = everything();
    const SaveResult failed = saveProduct(*dmData, req);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.id, 0);
    EXPECT_EQ(products(), 0);
    // The audit line has to vanish with the product, so it must be written in the same
    // transaction.
    EXPECT_EQ(count("select count(*) from bitacora"), 0);
    EXPECT_EQ(count("select count(*) from products_prices") + count("select count(*) from products_kits") +
                  count("select count(*) from products_impuestos") + count("select count(*) from products_serials") +
                  count("select count(*) from asociaciones") + count("select count(*) from product_ids_relation"),
              0);
    // refuseWhen names its trigger after the table, which gives the name dropped here.
    execMain("drop trigger T_NO_PRODUCTS_TALLASCOLORES");
    const SaveResult ok = saveProduct(*dmData, req);
    ASSERT_TRUE(ok.ok) << qPrintable(ok.error);
    EXPECT_EQ(products(), 1);
    EXPECT_EQ(children(ok.id), 13);
}

// Changes: a sold serial stays, the previous cost moves only with the cost, the audit code
// tells a price change, the upload state becomes 2, several taxes off keep the tax list.
TEST_F(Save, ChangesOfAStoredProduct)
{
    local("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, is_main) "
          "values (1, 0, 1, 'PUBLICO', 30, 130, 1)");
    SaveRequest req = request();
    req.record.bSeries = 1;
    req.serials = {"S-1"};
    req.sw.serialsInUse = req.sw.multiTax = true;
    stageTax(db(), taxList(dmData->dbQXV2(), 1).front());
    const SaveResult first = saveProduct(*dmData, req);
    ASSERT_TRUE(first.ok) << qPrintable(first.error);
    const int id = first.id;
    // Put straight into the main database with f_used set, because this serial was not part of the
    // first request.
    execMain("insert into products_serials (id_prod, serial, f_used) values (?, 'VENDIDO', 1)", {id});

    // The steps build on each other, each starting from what the one before stored. In the third
    // the cost stays at 120, so the previous cost has to stay at 116; moving it on each save would
    // turn it into 120.
    struct Step {
        const char16_t *cost;
        double price;
        int audit;
        const char16_t *previous;
    } steps[] = {
        {u"116", 130, 15, u"116"}, // nothing changed
        {u"120", 130, 25, u"116"}, // the cost changed
        {u"120", 140, 25, u"116"}, // a price changed
        {u"120", 140, 15, u"116"},
    };
    for (const Step &s : steps) {
        const auto stored = loadProduct(dmData->dbQXV2(), id);
        ASSERT_TRUE(stored);
        SaveRequest change = req;
        // tag 1 marks a change. The stored record then replaces the one from request, so the cost
        // is the one field of the record that can differ.
        change.tag = 1;
        change.record = *stored;
        change.record.cost = *Currency::fromString(s.cost);
        change.codeOld = stored->code;
        change.barcodeOld = stored->barcode;
        // The window takes the snapshot when it opens, with the staging holding what is stored.
        change.pricesBefore = priceSnapshot(db(), stored->cost);
        local("update prices_shadow set price = ?", {s.price});
        // S-1 is missing here and gets removed, S-2 is new, and the sold serial is listed again
        // without losing its f_used mark.
        change.serials = {"S-2", "VENDIDO"};
        change.sw.multiTax = false;
        // The audit codes repeat across the steps, so the count is compared with the one taken
        // just before the save.
        const int audits = count("select count(*) from bitacora where use_tipo = ?", {s.audit});
        const SaveResult r = saveProduct(*dmData, change);
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_EQ(count("select count(*) from bitacora where use_tipo = ?", {s.audit}), audits + 1) << s.audit;
        EXPECT_EQ(mainValue("select price_costo_previo from products where id = ?", {id}).toDouble(),
                  Currency::fromString(s.previous)->toDouble());
    }
    // The inner query sorts the serials, so the joined text does not depend on the order in which
    // they were stored.
    EXPECT_EQ(mainValue("select list(serial, ',') from (select serial from products_serials where id_prod = ? "
                        "order by serial)",
                        {id})
                  .toString(),
              "S-2,VENDIDO");
    EXPECT_EQ(mainValue("select f_used from products_serials where serial = 'VENDIDO'").toInt(), 1);
    EXPECT_EQ(mainValue("select b_sendonline from products where id = ?", {id}).toInt(), 2);
    EXPECT_EQ(count("select count(*) from products_impuestos where id_producto = ?", {id}), 1);
    QStringList details;
    QSqlQuery notes = qv::run(dmData->dbQXV2(), "select notas_ from bitacora where use_tipo = 25");
    while (notes.next())
        details << qv::dbText(notes.value(0));
    // This is the note of the second step, where the cost moved and the price did not. The third
    // step leaves a note as well, so the list is searched rather than compared as a whole.
    EXPECT_TRUE(details.contains("PRECIOS INICIALES:\r\nCosto : $116.00|PUBLICO : $130.00\r\nPRECIOS NUEVOS:\r\n"
                                 "Costo : $120.00|PUBLICO : $130.00\r\n"))
        << qPrintable(details.join(" // "));
}

// A change writes back only the row it loaded: another till's edit of a column
// the save writes refuses it and keeps that till's value; a sale meanwhile
// refuses only a save that writes the stock typed in the editor.
TEST_F(Save, ChangeRefusedWhenAnotherTillChangedWhatItWrites)
{
    // The typed stock is 9 in each case, but the save writes it just with directStock on. So a
    // sale of 2 leaves 3 beside the new cost in one case and refuses the save in the other.
    struct Case {
        const char *name;
        const char *change;
        bool directStock;
        bool saved;
        const char *after; // cost/stock/description
    } cases[] = {
        {"nothing", "", true, true, "150.0000/9/TORNILLO"},
        {"a sale, stock not edited", "update products set inv_qty = inv_qty - 2 where id = ?", false, true,
         "150.0000/3/TORNILLO"},
        {"a sale, stock edited", "update products set inv_qty = inv_qty - 2 where id = ?", true, false,
         "116.0000/3/TORNILLO"},
        {"its cost", "update products set price_cost = 130 where id = ?", false, false, "130.0000/5/TORNILLO"},
        {"its description", "update products set desc_short = 'PIJA' where id = ?", false, false, "116.0000/5/PIJA"},
    };
    const SaveResult first = saveProduct(*dmData, request());
    ASSERT_TRUE(first.ok) << qPrintable(first.error);
    const int id = first.id;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the row back, so no case depends on the outcome of the one before.
        execMain("update products set price_cost = 116, inv_qty = 5, desc_short = 'TORNILLO' where id = ?", {id});
        const auto stored = loadProduct(dmData->dbQXV2(), id);
        ASSERT_TRUE(stored);
        SaveRequest change = request();
        change.tag = 1;
        change.record = *stored;
        // Taken before the other till's update, because the save compares this state with the row
        // it finds. Loaded afterwards, it would already contain the change and the save would
        // overwrite it.
        change.loaded = productAsLoaded(dmData->dbQXV2(), id);
        change.codeOld = stored->code;
        change.barcodeOld = stored->barcode;
        change.record.cost = Currency::fromUnits(150);
        change.record.invQty = 9;
        change.sw.directStock = c.directStock;
        // An empty text stands for no change by the other till.
        if (*c.change)
            qvtest::otherTill(QString::fromLatin1(c.change), {id});
        const SaveResult r = saveProduct(*dmData, change);
        EXPECT_EQ(r.ok, c.saved) << qPrintable(r.error);
        // The flag sets this refusal apart from other failures, where ok is false as well.
        EXPECT_EQ(r.changedMeanwhile, !c.saved);
        if (!c.saved)
            EXPECT_EQ(r.error, qv::ChangedMeanwhileMessage);
        // The cost keeps its four decimals in the text, while the cast drops those of the stock,
        // hence 150.0000/9.
        EXPECT_EQ(mainValue("select price_cost || '/' || cast(inv_qty as integer) || '/' || desc_short from products "
                            "where id = ?", {id}).toString(),
                  QString::fromLatin1(c.after));
    }
}

// With sizes and colours shown the save writes every variant's stock back and
// the product's stock as their sum: a sale of a variant, or of the product,
// on another till meanwhile refuses it rather than be undone.
TEST_F(Save, VariantStockRefusedWhenAnotherTillSoldMeanwhile)
{
    // after is the sum of the variants' stock, a slash and the product's stock. A new variant of 1
    // beside the 5 gives 6/5: the refused save must not bring the product up to the sum.
    const struct { const char *name, *change; bool saved; const char *after; } cases[] = {
        {"nothing", nullptr, true, "5/5"},
        {"a variant sold", "update products_tallascolores set existencia = existencia - 2 where id_producto = ?", false,
         "3/5"},
        {"the product's stock", "update products set inv_qty = inv_qty - 2 where id = ?", false, "5/3"},
        {"a variant added", "insert into products_tallascolores (id_producto, clv_color, existencia, b_existe) values "
                            "(?, 'A', 1, 1)", false, "6/5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        local("delete from tbl_tallascolores");
        local("insert into tbl_tallascolores (id, code_color, clv_color, desc_, precio_venta, precio_mayoreo, "
              "existencia, tallas, b_existe, b_new) values (1, '255', 'R', 'ROJO', 10, 9, 5, 'CH', 1, 1)");
        SaveRequest add = request();
        // The products of earlier cases stay in the table, so the index of the case keeps the
        // codes apart: V-0 to V-3.
        add.record.barcode = add.record.code = QStringLiteral("V-%1").arg(int(&c - cases));
        add.record.bTallas = 1;
        add.sw.variantsShown = true;
        const SaveResult first = saveProduct(*dmData, add);
        ASSERT_TRUE(first.ok) << qPrintable(first.error);
        const int id = first.id;
        local("delete from tbl_tallascolores");
        // The staging is filled again from the stored variants, so the change starts from what the
        // main database holds and not from the rows staged for the first save.
        ASSERT_TRUE(qv::inventory::copyTallasColoreslocal(dmData->dbQXV2(), db(), id));
        const auto stored = loadProduct(dmData->dbQXV2(), id);
        ASSERT_TRUE(stored);
        SaveRequest change = add;
        change.tag = 1;
        change.record = *stored;
        change.loaded = productAsLoaded(dmData->dbQXV2(), id);
        // Needed beside the product's own snapshot: the sale of a variant alters
        // products_tallascolores and leaves the product row at 5, so that row alone would show no
        // difference.
        change.variantsLoaded = variantsAsLoaded(dmData->dbQXV2(), id);
        change.codeOld = stored->code;
        change.barcodeOld = stored->barcode;
        change.record.cost = Currency::fromUnits(150);
        if (c.change)
            qvtest::otherTill(QString::fromLatin1(c.change), {id});
        const SaveResult r = saveProduct(*dmData, change);
        EXPECT_EQ(r.ok, c.saved) << qPrintable(r.error);
        EXPECT_EQ(r.changedMeanwhile, !c.saved);
        // The id is bound twice, first for the inner select on products and then for the variants.
        EXPECT_EQ(mainValue("select cast(sum(existencia) as integer) || '/' || (select cast(inv_qty as integer) from "
                            "products where id = ?) from products_tallascolores where id_producto = ?", {id, id})
                      .toString(),
                  QString::fromLatin1(c.after));
    }
}

// "Automático": another till taking a key meanwhile does not part barcode, code and key.
TEST_F(Save, AutomaticBarcodeIsTheKey)
{
    local("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, is_main) "
          "values (1, 0, 1, 'PUBLICO', 30, 130, 1)");
    // The trigger draws one more key while the product is being inserted. A save that read the
    // generator after the insert would get that later number and write it as the barcode.
    execMain("create trigger T_OTRA_CAJA for products before insert as declare variable k integer; "
             "begin k = gen_id(gen_products_id, 1); end");
    SaveRequest req = request();
    req.record.barcode.clear();
    req.sw.automaticBarcode = true;
    // request has set T-1 and P-1; with both codes switched off, the key takes their place as
    // well.
    req.sw.codeInUse = req.sw.codeExInUse = false;
    const SaveResult r = saveProduct(*dmData, req);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    QSqlQuery q = qv::run(dmData->dbQXV2(), "select id, code, barcode, code_ex from products");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), r.id);
    EXPECT_EQ(q.value(1).toString(), QString::number(r.id));
    EXPECT_EQ(q.value(2).toString(), QString::number(r.id));
    EXPECT_EQ(q.value(3).toString(), QString::number(r.id));
    // gen_id with 0 reads the generator without moving it. A value past the product's key shows
    // that the trigger did draw one.
    EXPECT_LT(r.id, mainValue("select gen_id(gen_products_id, 0) from rdb$database").toInt());
}

// The checks: own codes are no duplicates in change mode, every product counts in new mode.
TEST_F(Save, CodeChecksAndRefusals)
{
    local("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, is_main) "
          "values (1, 0, 1, 'PUBLICO', 30, 130, 1)");
    const SaveResult saved = saveProduct(*dmData, request());
    ASSERT_TRUE(saved.ok);
    EditorState s;
    s.code = "T-1";
    s.codeEx = "P-X";
    s.barcode = "7502";
    s.desc = "OTRO";
    s.taxId = 1;
    // mode is still at its default, and T-1 belongs to the product just saved, so it is reported
    // as finding 10.
    EXPECT_EQ(checkProduct(*dmData, s)->number, 10);
    // With the change mode and the id set, T-1 is the product's own code. No finding comes back as
    // an empty result, which must be tested before it is dereferenced.
    s.mode = s.tag = 1;
    s.productId = saved.id;
    EXPECT_FALSE(checkProduct(*dmData, s));
    // From here on the flags are switched on and cleared again in turn, so each finding has one
    // cause. A kit is refused here because no kit parts are staged.
    s.isKit = true;
    EXPECT_EQ(checkProduct(*dmData, s)->number, 9);
    s.isKit = false;
    s.multiTax = true;
    // No tax is staged, so several taxes with an empty list lead to the tax tab.
    const auto f = checkProduct(*dmData, s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tab, EditorTab::Impuestos);
    s.multiTax = false;
    // Finding 18 answers to lots ticked together with direct stock editing.
    s.lotsTicked = s.directStock = true;
    EXPECT_EQ(checkProduct(*dmData, s)->number, 18);
    local("delete from prices_shadow");
    s.lotsTicked = s.directStock = false;
    // Missing prices give a finding marked as information. With tallas on, the same empty price
    // list raises none.
    EXPECT_TRUE(checkProduct(*dmData, s)->information);
    s.tallas = true;
    EXPECT_FALSE(checkProduct(*dmData, s));
}

} // namespace
