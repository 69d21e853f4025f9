// Clients, suppliers and products from workbooks written by libxlsxwriter, read by
// our reader and imported into the real main database.

#include "products_fixture.h"

#include "products/import/SheetImport.h"
#include "products/import/Workbook.h"

#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace qv::products;

namespace {

using Cells = std::vector<QVariant>;

class SheetImport : public qvtest::ProductsTest {
protected:
    // A one-sheet workbook "Hoja1": the header row, then the rows (numbers stay numbers).
    QString workbook(const QStringList &header, const std::vector<Cells> &rows)
    {
        const QString file = dir.filePath(QStringLiteral("libro%1.xlsx").arg(++files));
        lxw_workbook *book = workbook_new(file.toLocal8Bit().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Hoja1");
        for (int c = 0; c < header.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), header.at(c).toUtf8().constData(), nullptr);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const QVariant &v = rows[r][c];
                if (!v.isValid())
                    continue;
                if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            }
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return file;
    }
    ImportSheet load(const QString &file, const ImportOptions &o)
    {
        ImportSheet s;
        QString error;
        EXPECT_TRUE(loadImportSheet(file, QStringLiteral("Hoja1"), o, s, &error)) << qPrintable(error);
        return s;
    }
    static int count(const QString &sql, const QVariantList &values = {})
    {
        return qvtest::mainValue(sql, values).toInt();
    }
    static QStringList titles(int n)
    {
        QStringList t{QStringLiteral("CODIGO_PRODUCTO")};
        for (int i = 1; i < n; ++i)
            t << QStringLiteral("C%1").arg(i);
        return t;
    }
    QTemporaryDir dir;
    int files = 0;
};

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Places are found or created once (a second row re-uses them), an RFC that differs
// only in case and blanks is skipped, and a word as ID_RAZONSOCIAL gives -1.
TEST_F(SheetImport, ClientsCreatePlacesOnce)
{
    ImportOptions o;
    o.kind = ImportKind::Clients;
    const Cells first{s("AAA010101AAA"), s(""), s("Uno"), s("Calle 1"), s(""), s(""), s("u@x.mx"), s("01000"), s(""),
                      s(""), s(""), s("Narnia"), s("Norte"), s("Villa"), s("Centro"), s("moral"), s("601")};
    Cells second = first;
    second[0] = s("BBB020202BBB");
    second[15] = 1.0;
    Cells repeated = first;
    repeated[0] = s(" aaa 010101aaa ");
    const QString file = workbook(titles(17), {first, second, repeated});
    const ImportSheet sheet = load(file, o);
    EXPECT_TRUE(checkRows(sheet, o).empty());
    const ImportResult r = importRows(*dmData, sheet, o);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(count("select count(*) from cat_countries where name = 'Narnia'"), 1);
    EXPECT_EQ(count("select count(*) from cat_states where name = 'Norte'"), 1);
    EXPECT_EQ(count("select count(*) from cat_cities where name = 'Villa'"), 1);
    EXPECT_EQ(count("select count(*) from cat_locs where name = 'Centro'"), 1);
    EXPECT_EQ(count("select id_razonsocial from cat_clients where rfc = 'AAA010101AAA'"), -1);
    EXPECT_EQ(count("select id_razonsocial from cat_clients where rfc = 'BBB020202BBB'"), 1);
    EXPECT_EQ(count("select count(distinct id_loc) from cat_clients where rfc in ('AAA010101AAA', 'BBB020202BBB')"), 1);
}

// Suppliers: an RFC without a name goes in; one already there is skipped.
TEST_F(SheetImport, SuppliersSkipKnownRfc)
{
    ImportOptions o;
    o.kind = ImportKind::Suppliers;
    const QString file = workbook(titles(6), {{s("PRV010101AA1"), s(""), s("Dir"), s("55"), s(""), s("")},
                                              {s("PRV010101AA1"), s("Otra vez")},
                                              {s("PRV020202BB2"), s("Segundo")}});
    const ImportResult r = importRows(*dmData, load(file, o), o);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(count("select count(*) from cat_provs where rfc = 'PRV010101AA1' and name is null"), 1);
    EXPECT_GT(count("select min(id) from cat_provs where rfc starting with 'PRV'"), 0);
}

// Standard products: an existing product's stock 3 plus 5 gives 8, or 5 when
// overwritten; without "Importar cantidad" it is left alone and not counted.
TEST_F(SheetImport, StandardProductsAddOrOverwriteStock)
{
    ASSERT_TRUE(dmData->executeScript({{"insert into products (id, code, desc_short, inv_qty) values (9801, 'P-1', 'Uno', 3)", {}}}));
    const QString file = workbook(titles(12), {{s("p-1"), s(""), s(""), s("Uno"), 10.0, 16.0, s(""), 1.0, 5.0, s(""),
                                                s("01010101"), 5.0},
                                               {s("P-2"), s("X2"), s("750"), s("Nuevo"), 12.5, 0.0, s(""), 2.0, 9.0,
                                                s(""), s(""), 4.0}});
    ImportOptions o;
    ImportResult r = importRows(*dmData, load(file, o), o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 1) << "only the new product";
    EXPECT_TRUE(r.recalculatePrices);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 9801").toDouble(), 3);
    EXPECT_EQ(count("select count(*) from products where code = 'P-2' and inv_qty = 0 and b_activate = 1"), 1);
    o.quantity = true;
    importRows(*dmData, load(file, o), o);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 9801").toDouble(), 8);
    o.overwrite = true;
    importRows(*dmData, load(file, o), o);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 9801").toDouble(), 5);
    EXPECT_EQ(count("select count(*) from products where code = 'P-2'"), 1);
}

// The chosen code column (code, supplier code, barcode) finds a product whatever the
// case and blanks of either side, among the products there before and those the same
// sheet adds: a code's second row adds to the stock of the product its first row made.
TEST_F(SheetImport, StandardRowsFindProductsByTheChosenCodeColumn)
{
    struct Case {
        int codeKind;
        const char *column;
    };
    for (const Case c : {Case{0, "code"}, Case{1, "code_ex"}, Case{2, "barcode"}}) {
        SCOPED_TRACE(c.column);
        const int existing = 9801 + c.codeKind;
        const QString tag = QString::number(c.codeKind);
        ASSERT_TRUE(dmData->executeScript(
            {{QStringLiteral("insert into products (id, %1, desc_short, inv_qty) values (?, ?, 'Uno', 3)").arg(c.column),
              {existing, QStringLiteral("ab 1%1").arg(tag)}}}));
        // Every code column of a row holds its code: only the chosen one matches the product there.
        const auto row = [](const QString &code, double qty) {
            return Cells{code, code, code, s("Producto"), 10.0, 0.0, s(""), 1.0, 5.0, s(""), s("01010101"), qty};
        };
        const QString file = workbook(titles(12), {row(QStringLiteral("AB1%1").arg(tag), 5), row(QStringLiteral("N-%1").arg(tag), 2),
                                                   row(QStringLiteral(" n - %1 ").arg(tag), 4)});
        ImportOptions o;
        o.codeKind = c.codeKind;
        o.quantity = true;
        const ImportResult r = importRows(*dmData, load(file, o), o);
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_EQ(r.written, 3);
        EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = ?", {existing}).toDouble(), 8);
        EXPECT_EQ(count(QStringLiteral("select count(*) from products where %1 = ?").arg(c.column), {QStringLiteral("N-") + tag}), 1);
        EXPECT_EQ(qvtest::mainValue(QStringLiteral("select inv_qty from products where %1 = ?").arg(c.column),
                                    {QStringLiteral("N-") + tag})
                      .toDouble(),
                  6);
    }
}

// Ten columns are sizes and colours: two rows of one code make one product with two
// variants and their sum; importing again adds to the variants, never duplicates them.
TEST_F(SheetImport, SizesMakeOneProductWithVariants)
{
    const QString file = workbook(titles(10), {{s("T-1"), s("ROJO"), s("Playera"), s("Roja"), 50.0, 120.0, 100.0,
                                                s("53101600"), 2.0, s("CH")},
                                               {s("T-1"), s("AZUL"), s("Playera"), s("Azul"), 50.0, 120.0, 100.0,
                                                s("53101600"), 3.0, s("M")}});
    ImportOptions o;
    o.quantity = true;
    const ImportSheet sheet = load(file, o);
    EXPECT_EQ(productLayout(o, sheet), ProductLayout::Sizes);
    for (int pass = 1; pass <= 2; ++pass) {
        const ImportResult r = importRows(*dmData, sheet, o);
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_FALSE(r.recalculatePrices);
        EXPECT_EQ(count("select count(*) from products where code = 'T-1' and b_tallas_colores = 1"), 1);
        const int id = count("select id from products where code = 'T-1'");
        EXPECT_EQ(count("select count(*) from products_tallascolores where id_producto = ?", {id}), 2);
        EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = ?", {id}).toDouble(), 5.0 * pass);
    }
}

// The hardware template rebuilds the description without its piece count and prices
// from the cost: 10 and 15 give a margin of 50; a barcode search is refused at once.
TEST_F(SheetImport, HardwareTemplateDescriptionAndMargin)
{
    EXPECT_EQ(hardwareDescription(s("Martillo, 12 PIEZAS")), s(" Martillo"));
    EXPECT_EQ(hardwareDescription(s(" Pinza ")), s("Pinza"));
    ImportOptions o;
    o.hardware = true;
    o.taxIncluded = false;
    Cells row(21);
    row[0] = s("F-1");
    row[1] = s("PROV-1");
    row[2] = s("NAME, 3 pzas");
    row[13] = 12.0;
    row[14] = 10.0;
    row[15] = 15.0;
    row[16] = s("Truper");
    row[20] = s("Herramienta");
    const ImportSheet sheet = load(workbook(QStringList(21, QStringLiteral("X")), {row}), o);
    EXPECT_TRUE(checkRows(sheet, o).empty());
    const ImportResult r = importRows(*dmData, sheet, o);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const int id = count("select id from products where code = 'F-1'");
    EXPECT_EQ(qvtest::mainValue("select desc_short from products where id = ?", {id}).toString(), s(" NAME"));
    EXPECT_EQ(qvtest::mainValue("select percent from products_prices where id_product = ? and is_main = 1", {id}).toDouble(), 50);
    EXPECT_EQ(count("select count(*) from products_prices where id_product = ?", {id}), 2);
    EXPECT_EQ(count("select count(*) from cat_brands where name = 'Truper'"), 1);
    o.codeKind = 2;
    EXPECT_EQ(optionsRefusal(o), s("La busqueda por código de barras no esta permitida."));
}

// A malformed sheet: each bad row is named with its column; writing the others leaves
// the bad ones out, and a row the database refuses rolls every row back.
TEST_F(SheetImport, BadRowsAreNamedAndDatabaseRefusalRollsAllBack)
{
    QStringList header = titles(11); // no column L
    std::vector<Cells> rows;
    for (int i = 0; i < 8; ++i) // sheet rows 2..9
        rows.push_back({QString(s("M-%1")).arg(i + 2), s(""), s(""), s("Prod"), 1.0, 0.0, s(""), 1.0, 2.0, s(""), s(""),
                        1.0});
    rows[2][7] = s("abc"); // row 4, minimum
    rows[5].resize(11);    // row 7 has no quantity
    ImportOptions o;
    o.quantity = true;
    const ImportSheet sheet = load(workbook(header, rows), o);
    const auto refusals = checkRows(sheet, o);
    ASSERT_EQ(refusals.size(), 2u);
    const QString text = refusalText(sheet, refusals);
    EXPECT_TRUE(text.contains(s("Fila 4, columna H (C7): «abc» no es un número"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(s("Fila 7, columna L: falta la columna"))) << qPrintable(text);

    const int before = count("select count(*) from products");
    ASSERT_TRUE(dmData->executeScript({{"create exception E_NO_IMPORT 'fila rechazada'", {}}}));
    ASSERT_TRUE(dmData->executeScript({{"create trigger T_NO_IMPORT for products before insert as begin "
                                        "if (new.code = 'M-9') then exception E_NO_IMPORT; end", {}}}));
    const QSet<int> skip{4, 7};
    ImportResult r = importRows(*dmData, sheet, o, skip);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedRow, 9);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(count("select count(*) from products"), before);
    ASSERT_TRUE(dmData->executeScript({{"drop trigger T_NO_IMPORT", {}}}));
    r = importRows(*dmData, sheet, o, skip);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.written, 6);
    EXPECT_EQ(count("select count(*) from products where code in ('M-4', 'M-7')"), 0);

    // The hardware template refuses a zero cost.
    ImportOptions h;
    h.hardware = true;
    Cells zero(21);
    zero[0] = s("F-0");
    zero[14] = 0.0;
    const auto hw = checkRows(load(workbook(QStringList(21, QStringLiteral("X")), {zero}), h), h);
    ASSERT_EQ(hw.size(), 1u);
    EXPECT_EQ(hw[0].column, 14);
}

// A product sheet without CODIGO_PRODUCTO and a binary workbook that does not read
// are refused with the structure message.
TEST_F(SheetImport, SheetsThatCannotBeReadAreRefused)
{
    ImportOptions o;
    ImportSheet sheet;
    QString error;
    EXPECT_FALSE(loadImportSheet(workbook({s("CODIGO")}, {{s("A")}}), s("Hoja1"), o, sheet, &error));
    EXPECT_EQ(error, s("El archivo de excel no cuenta con la estructura requerida."));
    QFile xls(dir.filePath(QStringLiteral("viejo.xlsx")));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0'));
    xls.close();
    EXPECT_EQ(qv::workbookKind(xls.fileName()), qv::WorkbookKind::Xls);
    EXPECT_FALSE(loadImportSheet(xls.fileName(), s("Hoja1"), o, sheet, &error));
    EXPECT_EQ(error, s("El archivo de excel no cuenta con la estructura requerida."));
}

// An .xls template (tests/products/data, written by Perl's Spreadsheet::WriteExcel):
// its first sheet is read by position like an .xlsx, " codigo_producto " is the
// code column whatever its case and blanks, a row without a code is left out, and
// the two products are imported with their numbers and their "ñ".
TEST_F(SheetImport, XlsWorkbookReadsItsFirstSheet)
{
    const QString file = QStringLiteral(QV_PRODUCTS_DATA "/plantilla_productos.xls");
    QStringList names;
    ASSERT_TRUE(workbookSheetNames(file, names));
    EXPECT_EQ(names, (QStringList{s("Productos"), s("Otra")}));
    ImportOptions o;
    ImportSheet sheet;
    QString error;
    ASSERT_TRUE(loadImportSheet(file, QString(), o, sheet, &error)) << qPrintable(error);
    EXPECT_EQ(sheet.columnCount(), 12);
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.rows[0].number, 2);
    EXPECT_EQ(sheet.rows[0].cell(4), s("10.5"));
    EXPECT_EQ(sheet.rows[1].cell(3), s("Pinza ñ"));
    ASSERT_TRUE(loadImportSheet(file, s("Productos"), o, sheet, &error)) << qPrintable(error);
    EXPECT_TRUE(checkRows(sheet, o).empty());
    o.quantity = true;
    const ImportResult r = importRows(*dmData, sheet, o);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(qvtest::mainValue("select price_cost from products where code = 'XL-2'").toDouble(), 12.25);
    EXPECT_EQ(qvtest::mainValue("select desc_short from products where code = 'XL-2'").toString(), s("Pinza ñ"));
    EXPECT_EQ(count("select count(*) from products where code = 'XL-1' and inv_min = 1 and inv_max = 5"), 1);
    // A sheet without the code column is refused as before.
    EXPECT_FALSE(loadImportSheet(file, s("Otra"), o, sheet, &error));
    EXPECT_EQ(error, s("El archivo de excel no cuenta con la estructura requerida."));
}

