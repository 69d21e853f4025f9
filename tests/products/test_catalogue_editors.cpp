// The catalogue editors' refusals, duplicate tests and writes, on the real database.

#include "core/db/DbValues.h"
#include "products/catalogues/CatalogueEditors.h"
#include "products_fixture.h"

#include <QLocale>

using namespace qv::products;
using qvtest::mainValue;

namespace {

class CatalogueEditors : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        // Two countries, a state in each, two municipalities of the first state.
        execMain("insert into cat_countries (id, name) values (901, 'PAIS UNO')");
        execMain("insert into cat_countries (id, name) values (902, 'PAIS DOS')");
        execMain("insert into cat_states (id, id_pais, name) values (901, 901, 'ESTADO UNO')");
        execMain("insert into cat_states (id, id_pais, name) values (902, 902, 'PETEN')");
        execMain("insert into cat_cities (id, id_pais, id_state, name) values (901, 901, 901, 'ZAPOPAN')");
        execMain("insert into cat_cities (id, id_pais, id_state, name) values (902, 901, 901, 'TLAQUEPAQUE')");
        execMain("insert into cat_locs (id, id_pais, id_edo, id_citie, name) values (901, 901, 901, 901, 'CENTRO')");
        execMain("insert into cat_color (id, name, desc_) values (901, '255', 'AZUL CIELO')");
        execMain("insert into cat_brands (id, name) values (901, 'NISSAN')");
        execMain("insert into cat_camiones (id, placa, id_marca) values (901, 'ABC 123', 901)");
        execMain("insert into mecanicos (id, name, status) values (901, 'JUAN PEREZ', 1)");
    }

    EditorOutcome save(EditorKind kind, std::vector<QVariant> values, int tag = 0, int fid = 0)
    {
        return saveEditor(*dmData, editorSpec(kind), tag, fid, values);
    }
};

struct EditorCase {
    const char *name;
    EditorKind kind;
    int tag;
    int fid;
    std::vector<QVariant> values;
    QString refusal; // empty: written
};

// Duplicates ignore case and blanks where the editor says so, cover the whole
// table, and leave out the row being edited.
TEST_F(CatalogueEditors, DuplicateTestsAndRefusalsRunInOrder)
{
    const std::vector<EditorCase> cases = {
        {"colour differing only in blanks", EditorKind::Color, 0, 0, {"16711680", "azulcielo"},
         "La descripción de color ya existe."},
        {"colour picked without a value", EditorKind::Color, 0, 0, {"", "ROJO"}, "No se ha capturado el color."},
        {"plate differing only in blanks", EditorKind::Camion, 0, 0, {901, 0, 0, "2020", " abc123 ", 0, 0, 0},
         "El número de placa ya se encuentra capturado para el cliente seleccionado."},
        {"mechanic differing only in blanks", EditorKind::Mecanico, 0, 0, {"", "", "JUANPEREZ", "", "", 1},
         "El nombre ya se encuentra capturado."},
        {"locality named as one of another municipality", EditorKind::Localidad, 0, 0, {901, 901, 902, " centro ", ""},
         "La localidad ya existe."},
        {"locality keeping its own name", EditorKind::Localidad, 1, 901, {901, 901, 901, "CENTRO", "001"}, ""},
        {"locality without municipality", EditorKind::Localidad, 0, 0, {901, 901, 0, "NORTE", ""},
         "No se ha seleccionado un municipio."},
        {"state without name", EditorKind::Estado, 0, 0, {901, "  ", ""}, "No se ha capturado el nombre del estado."},
        {"state named as one of another country", EditorKind::Estado, 0, 0, {901, "peten", ""}, "El Estado ya existe."},
        {"insurer without policy", EditorKind::Aseguradora, 0, 0, {"GNP", ""}, "No se ha capturado la póliza."},
        {"permit without kind", EditorKind::PermisoSct, 0, 0, {"P-1", 0}, "No se ha seleccionado el tipo de permiso."},
        {"mechanic without name", EditorKind::Mecanico, 0, 0, {"", "", " ", "", "", 0},
         "No se ha capturado el nombre del mecánico."},
        {"unit with a factor of zero", EditorKind::Unidad, 0, 0, {"CAJA", "0", ""}, "El factor no puede ser cero."},
        {"unit with a factor that is no number", EditorKind::Unidad, 0, 0, {"CAJA", "abc", ""},
         "El factor no puede ser cero."},
        {"the same model twice for one brand", EditorKind::Modelo, 0, 0, {901, "SENTRA"}, ""},
        {"print area with printer 2 on and none given", EditorKind::AreaImpresion, 0, 0, {"COCINA", "lp0", 1, ""},
         "No ha seleccionado la impresora 2"},
    };
    for (const EditorCase &c : cases) {
        const EditorOutcome o = save(c.kind, c.values, c.tag, c.fid);
        EXPECT_EQ(o.ok, c.refusal.isEmpty()) << c.name;
        EXPECT_EQ(o.message, c.refusal) << c.name;
    }
    EXPECT_EQ(mainValue("select clave from cat_locs where id = 901").toString(), "001");
}

// Texts are bound: a quote is stored as typed and cannot end the statement.
TEST_F(CatalogueEditors, QuotesAreStoredIntact)
{
    const EditorOutcome o = save(EditorKind::Mecanico, {"", "", "O'Brien", "Calle 'A'", "", 0});
    ASSERT_TRUE(o.ok) << qPrintable(o.message);
    EXPECT_EQ(mainValue("select addr from mecanicos where name = 'O''Brien'").toString(), "Calle 'A'");
    // The duplicate test itself sees the quoted name.
    EXPECT_EQ(save(EditorKind::Mecanico, {"", "", "O' Brien", "", "", 0}).message,
              "El nombre ya se encuentra capturado.");
}

// A text longer than its column is the database's refusal: the outcome says so and nothing is written.
TEST_F(CatalogueEditors, TooLongNameIsRefusedByTheDatabase)
{
    const EditorOutcome o = save(EditorKind::Estado, {901, QString(26, QLatin1Char('X')), ""});
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.refusedByDatabase);
    EXPECT_TRUE(o.message.contains("CAT_STATES", Qt::CaseInsensitive)) << qPrintable(o.message);
    EXPECT_EQ(qvtest::ProductsTest::count("select count(*) from cat_states where id_pais = 901"), 1);
}

// The exempt kind sets type, factor and mark; the retention box is its own.
TEST_F(CatalogueEditors, ExemptTaxStoresItsKindFactorAndMark)
{
    ASSERT_TRUE(save(EditorKind::Impuesto, {-1, "002", "EXENTO", 0, "0", 1}).ok);
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          "select tipo, factor, b_exento, b_retencion, b_view from cat_taxes where name = 'EXENTO'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), -1);
    EXPECT_EQ(qv::dbText(q.value(1)), "Exento");
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 1);
    ASSERT_TRUE(save(EditorKind::Impuesto, {0, "002", "IVA 16", 16, "0.160000", 0}).ok);
    EXPECT_EQ(mainValue("select factor from cat_taxes where name = 'IVA 16'").toString(), "Tasa");
}

// Without kitchen printing by category the printer of a category is never stored.
TEST_F(CatalogueEditors, CategoryPrinterNeedsKitchenPrinting)
{
    EditorContext off{false};
    ASSERT_TRUE(saveEditor(*dmData, editorSpec(EditorKind::Categoria), 0, 0, {"BEBIDAS", 1, 7, 1, 0, 0}, off).ok);
    EXPECT_EQ(mainValue("select b_impresora || '-' || id_print_area from cat_cats where name = 'BEBIDAS'").toString(),
              "0-0");
    EditorContext on{true};
    EXPECT_EQ(saveEditor(*dmData, editorSpec(EditorKind::Categoria), 0, 0, {"POSTRES", 1, 0, 1, 0, 0}, on).message,
              "Seleccione la impresora.");
}

// An edit of a row another terminal deleted loads nothing and updates nothing, and is not an error.
TEST_F(CatalogueEditors, EditOfADeletedRowLoadsAndWritesNothing)
{
    EXPECT_FALSE(loadEditorRow(dmData->dbQXV2(), editorSpec(EditorKind::Mecanico), 99).has_value());
    EXPECT_TRUE(save(EditorKind::Mecanico, {"", "", "NADIE", "", "", 1}, 1, 99).ok);
    EXPECT_EQ(qvtest::ProductsTest::count("select count(*) from mecanicos"), 1);
}

// A factor typed with the locale's decimal comma reads as a number.
TEST(CatalogueNumbers, FactorReadsWithTheLocaleDecimalComma)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_DOUBLE_EQ(readNumber("2,5").value_or(0), 2.5);
    EXPECT_DOUBLE_EQ(readNumber("1.000,25").value_or(0), 1000.25);
    QLocale::setDefault(QLocale::c());
    EXPECT_DOUBLE_EQ(readNumber("2.5").value_or(0), 2.5);
    EXPECT_FALSE(readNumber("dos").has_value());
    QLocale::setDefault(previous);
}

// Colours travel as decimal text with red in the low byte.
TEST(CatalogueColors, DecimalTextKeepsRedInTheLowByte)
{
    EXPECT_EQ(colorText(255, 0, 0), "255");
    EXPECT_EQ(colorText(0, 0, 255), "16711680");
    EXPECT_EQ(colorFromText("65280"), std::make_tuple(0, 255, 0));
    EXPECT_FALSE(colorFromText("rojo").has_value());
    EXPECT_FALSE(colorFromText("-1").has_value());
}

} // namespace
