/*
 * Turns the rows of an Excel sheet into clients, suppliers or products in the database.
 * loadImportSheet reads the sheet and splits off its header, checkRows lists the cells that cannot
 * be used, and importRows writes the remaining rows inside one transaction. The column arrangement
 * comes from productLayout, which both the check and the write consult, so the two agree on which
 * cell means what. importRows does not run the check itself: the caller passes the numbers of the
 * rows to leave out. A database error in one row ends the import with nothing counted as written.
 */
#include "products/import/SheetImport.h"
#include "products/import/Workbook.h"

#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "inventory/catalogue/CatalogueLookups.h"

#include <xlsx/XlsxPackage.h>

#include <QLocale>
#include <cmath>
#include <optional>

namespace qv::products {

namespace {

// The C++ half of the look-up rule; matched() is the SQL half, and the two must change together or
// existing rows stop being found. " ab 12 " becomes "AB12".
QString noBlanks(const QString &text)
{
    QString t = text.trimmed().toUpper();
    t.remove(QLatin1Char(' '));
    return t;
}

// The SQL side of the look-up rule: the stored column trimmed, upper-cased, without blanks.
QString matched(const char *column)
{
    // The column name is pasted into the text, so it has to be a literal from this code; the value
    // to compare is bound and must already have gone through noBlanks.
    return QStringLiteral("replace(upper(trim(%1)), ' ', '') = ?").arg(QLatin1String(column));
}

// Gives no value for a blank cell as well as for text that is not a number, so a caller that must
// tell the two apart uses isNumber first. The C locale makes the decimal separator a point
// whatever the machine's settings.
std::optional<double> number(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // "inf" and "nan" can parse as doubles, so they are turned away here before they reach a price
    // or a stock.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isNumber(const QString &text)
{
    // A blank cell passes: it means the value was not given, and the writers then omit the column
    // or fall back on 0.
    return text.trimmed().isEmpty() || number(text).has_value();
}

struct Layout {
    QList<int> reads;   // columns the rows are read from
    QList<int> numbers; // of those, the ones that must be numbers
};

// The columns listed here must match the cell numbers used by the Writer method of the same kind;
// a column read there but not listed here is written without being checked.
Layout layoutOf(const ImportSheet &sheet, const ImportOptions &o)
{
    const auto range = [](int from, int to) {
        QList<int> r;
        for (int c = from; c <= to; ++c)
            r << c;
        return r;
    };
    switch (o.kind) {
    case ImportKind::Clients:
        return {range(0, 16), {}};
    case ImportKind::Suppliers:
        return {range(0, 5), {}};
    case ImportKind::Products:
        break;
    }
    switch (productLayout(o, sheet)) {
    case ProductLayout::Sizes: {
        Layout l{range(0, 9), {4, 5, 6}};
        // The quantity is required to be a number only when the import takes quantities; otherwise
        // text in that column is harmless because the row methods ignore it.
        if (o.quantity)
            l.numbers << 8;
        return l;
    }
    case ProductLayout::Hardware: {
        // The sheet has two blocks of three prices, with and without tax, and only the chosen
        // block is checked and read.
        const QList<int> prices = o.taxIncluded ? QList<int>{10, 11, 12} : QList<int>{13, 14, 15};
        return {QList<int>{0, 1, 2, 6, 16, 19, 20} + prices, prices};
    }
    case ProductLayout::Standard:
        break;
    }
    Layout l{range(0, 10), {4, 5, 7, 8}};
    // Column 11 lies outside the base range, so a sheet without it is refused only when quantities
    // are asked for.
    if (o.quantity) {
        l.reads << 11;
        l.numbers << 11;
    }
    return l;
}

int costColumn(const ImportOptions &o)
{
    // Must stay equal to the first entry of `prices` in Writer::hardware, which reads the cost
    // from the same cell.
    return o.taxIncluded ? 11 : 14;
}

// The same number also picks the sheet cell in Writer::standard: 0, 1 and 2 are the cells for
// code, code_ex and barcode.
QString productColumn(int codeKind)
{
    return codeKind == 1 ? QStringLiteral("code_ex") : codeKind == 2 ? QStringLiteral("barcode") : QStringLiteral("code");
}

// The statements of one row run through these, on the import's transaction. Each
// text is prepared once for the whole sheet.
class Writer {
public:
    // The options are kept by reference, so they must outlive the writer.
    Writer(TdmData &dm, ScriptTransaction &tx, const ImportOptions &o)
        : m_dm(dm), m_tx(tx), m_o(o), m_statements(dm.dbQXV2())
    {
    }

    // Returns true when the row changed something and false when it was passed over, for example
    // for a blank key. Database failures do not come back as false: they leave as qv::DbError,
    // which importRows catches.
    bool row(const qv::SheetRow &r, ProductLayout layout)
    {
        switch (m_o.kind) {
        case ImportKind::Clients:
            return client(r);
        case ImportKind::Suppliers:
            return supplier(r);
        case ImportKind::Products:
            break;
        }
        if (layout == ProductLayout::Sizes)
            return sized(r);
        if (layout == ProductLayout::Hardware)
            return hardware(r);
        return standard(r);
    }

private:
    QSqlDatabase db() const { return m_dm.dbQXV2(); }
    void exec(const QString &sql, const QVariantList &values) { m_statements.run(sql, values); }
    int insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // One placeholder per column, so `columns` and `values` must have the same length and
        // order. The return value is the ID the database gave the new row.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return m_statements
            .insertReturning(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             values, QStringLiteral("ID"))
            .toInt();
    }
    int find(const QString &sql, const QVariantList &values)
    {
        QSqlQuery &q = m_statements.run(sql, values);
        // No row gives 0, which the callers treat as "not found"; this relies on real ids being
        // above 0.
        return q.next() ? q.value(0).toInt() : 0;
    }
    // A catalogue row found by name within its parents, or created.
    int place(const char *table, const QStringList &parentColumns, const QVariantList &parents, const QString &name)
    {
        // A blank name creates nothing and yields 0.
        if (name.trimmed().isEmpty())
            return 0;
        // The name must match within the same parents, so two states with one name in different
        // countries stay apart. With duplicates already stored, ordering by id makes the choice
        // the lowest one each time.
        QString sql = QStringLiteral("select first 1 id from %1 where %2").arg(QLatin1String(table), matched("name"));
        QVariantList values{noBlanks(name)};
        for (int i = 0; i < parentColumns.size(); ++i) {
            sql += QStringLiteral(" and %1 = ?").arg(parentColumns.at(i));
            values << parents.at(i);
        }
        if (const int id = find(sql + QStringLiteral(" order by id"), values))
            return id;
        // The new row keeps the name as typed apart from the outer blanks; the upper-casing serves
        // the comparison only.
        return insert(QLatin1String(table), parentColumns + QStringList{QStringLiteral("name")},
                      parents + QVariantList{name.trimmed()});
    }
    int named(qv::inventory::NamedTable table, const QString &name)
    {
        if (name.trimmed().isEmpty())
            return 0;
        const qv::inventory::FindOrCreate r = qv::inventory::idByName(db(), table, name);
        // Without an id the row cannot be saved properly, so the failure is raised as a DbError
        // and stops the whole import with that message.
        if (r.id <= 0)
            throw qv::DbError(r.failure.toStdString());
        return r.id;
    }
    // Unlike place() and named(), this never creates: an unknown unit gives 0.
    int unit(const QString &name)
    {
        return name.trimmed().isEmpty() ? 0 : find(QStringLiteral("select first 1 id from cat_units where %1 order by id").arg(matched("name")), {noBlanks(name)});
    }
    int tax(double percent)
    {
        // Turns a percentage into the id of its rate: 16 looks for perc = 16. Zero, negative and
        // unknown percentages all give 0.
        return percent > 0 ? find(QStringLiteral("select first 1 id from cat_taxes where perc = ? order by id"), {percent}) : 0;
    }
    // The product whose code column, upper-cased without blanks, is the code's,
    // the first by id. The products' codes are read once: looked up row by row,
    // every row of the sheet read the whole table.
    int productId(const QString &code)
    {
        const QString key = noBlanks(code);
        if (key.isEmpty())
            return 0;
        if (!m_productsRead) {
            QSqlQuery &q = m_statements.run(
                QStringLiteral("select id, %1 from products order by id").arg(productColumn(m_o.codeKind)));
            while (q.next()) {
                QString stored = q.value(1).toString().toUpper();
                stored.remove(QLatin1Char(' '));
                // Reading in id order and keeping the first entry makes the lowest id win when
                // several products share a code. Blank codes are left out so they cannot match one
                // another.
                if (!stored.isEmpty() && !m_products.contains(stored))
                    m_products.insert(stored, q.value(0).toInt());
            }
            m_productsRead = true;
        }
        // A code that is absent yields 0, the default int of the map.
        return m_products.value(key);
    }
    // A product this import added under the code it was looked up by.
    int added(const QString &code, int id)
    {
        // Keeps the map in step with the inserts, since the table is not read again. Without it, a
        // code repeated further down the sheet would create a second product.
        const QString key = noBlanks(code);
        if (!key.isEmpty() && !m_products.contains(key))
            m_products.insert(key, id);
        return id;
    }

    // Adds the column when its cell is not blank.
    struct Columns {
        QStringList names;
        QVariantList values;
        // Takes the value as it is, 0 included, so it serves for fixed defaults and looked-up ids;
        // text() and num() are the ones that skip blank cells.
        void add(const char *column, const QVariant &value)
        {
            names << QLatin1String(column);
            values << value;
        }
        void text(const char *column, const QString &cell)
        {
            if (!cell.trimmed().isEmpty())
                add(column, cell.trimmed());
        }
        void num(const char *column, const QString &cell)
        {
            // A blank or non-numeric cell leaves the column out of the insert altogether instead
            // of writing 0.
            if (const auto v = number(cell))
                add(column, *v);
        }
    };

    bool client(const qv::SheetRow &r)
    {
        const QString rfc = r.cell(0).trimmed();
        // A client whose RFC is already stored is passed over, not updated. The query runs on the
        // import's own connection, so it also sees clients added by earlier rows and a repeated
        // RFC is added once.
        if (rfc.isEmpty() || find(QStringLiteral("select count(*) from cat_clients where %1").arg(matched("rfc")), {noBlanks(rfc)}) > 0)
            return false;
        Columns c;
        // The position in this array is the sheet column, so the order and the bound of 11 in the
        // loop have to change together.
        const char *texts[] = {"RFC", "CURP", "NAME", "ADDRESS", "PHONE_1", "PHONE_2", "EMAIL", "CODEPOST",
                               "COLONIA", "NO_INT", "NO_EXT"};
        for (int i = 0; i < 11; ++i)
            c.text(texts[i], r.cell(i));
        // The four places form a chain, each level searched within the ids above it. If a level is
        // missing, those below it are written as 0 and no catalogue row is created: a blank
        // country with a state of "Jalisco" stores ID_STATE 0.
        int country = 0, state = 0, city = 0;
        if (!r.cell(11).trimmed().isEmpty()) {
            country = place("cat_countries", {}, {}, r.cell(11));
            c.add("ID_COUNTRY", country);
        }
        if (!r.cell(12).trimmed().isEmpty()) {
            state = country > 0 ? place("cat_states", {QStringLiteral("id_pais")}, {country}, r.cell(12)) : 0;
            c.add("ID_STATE", state);
        }
        if (!r.cell(13).trimmed().isEmpty()) {
            city = state > 0 ? place("cat_cities", {QStringLiteral("id_pais"), QStringLiteral("id_state")}, {country, state},
                                     r.cell(13))
                             : 0;
            c.add("ID_CITY", city);
        }
        if (!r.cell(14).trimmed().isEmpty())
            c.add("ID_LOC", city > 0 ? place("cat_locs",
                                             {QStringLiteral("id_pais"), QStringLiteral("id_edo"), QStringLiteral("id_citie")},
                                             {country, state, city}, r.cell(14))
                                     : 0);
        if (!r.cell(15).trimmed().isEmpty()) {
            bool ok = false;
            // The cell is expected to hold the id itself: "2" stores 2, while text that is no
            // whole number stores -1.
            const int kind = r.cell(15).trimmed().toInt(&ok);
            c.add("ID_RAZONSOCIAL", ok ? kind : -1);
        }
        // The key is compared exactly once trimmed, without the upper-casing used for names; an
        // unknown key stores 0.
        if (!r.cell(16).trimmed().isEmpty())
            c.add("ID_REGIMENFISCAL",
                  find(QStringLiteral("select first 1 id from sat_regimenfiscal where trim(clave) = ? order by id"),
                       {r.cell(16).trimmed()}));
        c.add("B_MAIN", 0);
        insert(QStringLiteral("cat_clients"), c.names, c.values);
        return true;
    }

    bool supplier(const qv::SheetRow &r)
    {
        const QString rfc = r.cell(0).trimmed();
        // Same rule as for clients: a known RFC is passed over, so importing a sheet again changes
        // no supplier.
        if (rfc.isEmpty() || find(QStringLiteral("select count(*) from cat_provs where %1").arg(matched("rfc")), {noBlanks(rfc)}) > 0)
            return false;
        Columns c;
        const char *texts[] = {"RFC", "NAME", "ADDRESS", "PHONE_1", "PHONE_2", "EMAIL"};
        for (int i = 0; i < 6; ++i)
            c.text(texts[i], r.cell(i));
        insert(QStringLiteral("CAT_PROVS"), c.names, c.values);
        return true;
    }

    bool standard(const qv::SheetRow &r)
    {
        const QString code = r.cell(m_o.codeKind);
        if (code.trimmed().isEmpty())
            return false;
        // For a product that exists only the stock is touched; its other cells are ignored.
        // Without a quantity there is nothing to do and the row is not counted.
        if (const int id = productId(code)) {
            const auto qty = number(r.cell(11));
            if (!m_o.quantity || !qty)
                return false;
            // With 5 in stock and 3 in the sheet, overwriting leaves 3 and adding leaves 8. When
            // adding, a code that appears twice adds up both rows, and so does importing the same
            // sheet again.
            exec(m_o.overwrite ? QStringLiteral("update PRODUCTS set inv_qty = ? where id = ?")
                               : QStringLiteral("update PRODUCTS set inv_qty = inv_qty + ? where id = ?"),
                 {*qty, id});
            return true;
        }
        Columns c;
        c.text("CODE", r.cell(0));
        c.text("CODE_EX", r.cell(1));
        c.text("BARCODE", r.cell(2));
        c.text("DESC_SHORT", r.cell(3));
        c.num("PRICE_COST", r.cell(4));
        if (const auto perc = number(r.cell(5)))
            c.add("ID_TAX", tax(*perc));
        // The cell holds the supplier's RFC, not its name; a supplier that is not found is stored
        // as 0 and not created.
        if (!r.cell(6).trimmed().isEmpty())
            c.add("ID_PROV", find(QStringLiteral("select first 1 id from cat_provs where %1 order by id").arg(matched("rfc")),
                                  {noBlanks(r.cell(6))}));
        c.num("INV_MIN", r.cell(7));
        c.num("INV_MAX", r.cell(8));
        if (!r.cell(9).trimmed().isEmpty())
            c.add("ID_UNIT", unit(r.cell(9)));
        c.text("CLV_PRODUCTOSAT", r.cell(10));
        if (m_o.quantity)
            c.num("INV_QTY", r.cell(11));
        if (c.names.isEmpty())
            return false;
        c.add("F_CUSTOM_PRICES", 0);
        c.add("B_ACTIVATE", 1);
        added(code, insert(QStringLiteral("products"), c.names, c.values));
        return true;
    }

    // Each row is one colour of a product. The first row of an unknown code creates the product
    // from its own cells; later rows with that code reuse it and leave the product's description,
    // cost and SAT key alone.
    bool sized(const qv::SheetRow &r)
    {
        const QString code = r.cell(0);
        if (code.trimmed().isEmpty())
            return false;
        int id = productId(code);
        if (id == 0) {
            Columns c;
            c.add("ID_TAX", 1);
            c.add("ID_PROV", 0);
            c.add("INV_MIN", 1);
            c.add("INV_MAX", 10);
            c.add("ID_UNIT", 1);
            c.add("ID_MONEDA", 1);
            c.add("B_ACTIVATE", 1);
            c.text("CLV_PRODUCTOSAT", r.cell(7));
            c.add("B_TALLAS_COLORES", 1);
            // The code goes into all three code columns, so the product is found again whichever
            // of them productId reads.
            c.text("CODE", code);
            c.text("CODE_EX", code);
            c.text("BARCODE", code);
            c.text("DESC_SHORT", r.cell(2));
            c.num("PRICE_COST", r.cell(4));
            c.add("F_CUSTOM_PRICES", 0);
            id = added(code, insert(QStringLiteral("products"), c.names, c.values));
        }
        // A variant is identified by product and colour only; the TALLAS cell takes no part in the
        // match and is written only on insert.
        const int variant = find(QStringLiteral("select first 1 id from products_tallascolores where id_producto = ? and %1 "
                                                "order by id")
                                     .arg(matched("clv_color")),
                                 {id, noBlanks(r.cell(1))});
        // Empty when quantities are off or the cell is blank, and then the variant's stock is left
        // as it is.
        const auto qty = m_o.quantity ? number(r.cell(8)) : std::nullopt;
        if (variant == 0) {
            Columns c;
            c.add("ID_PRODUCTO", id);
            c.add("B_EXISTE", 1);
            c.text("CLV_COLOR", r.cell(1));
            c.text("DESC_", r.cell(3));
            c.num("PRECIO_VENTA", r.cell(5));
            c.num("PRECIO_MAYOREO", r.cell(6));
            if (qty)
                c.add("EXISTENCIA", *qty);
            c.text("TALLAS", r.cell(9));
            insert(QStringLiteral("PRODUCTS_TALLASCOLORES"), c.names, c.values);
        } else {
            QString sql = QStringLiteral("update PRODUCTS_TALLASCOLORES set B_EXISTE = 1");
            QVariantList values;
            // A price is replaced only when its cell has a number, so a blank cell keeps the
            // stored price.
            for (auto [column, cell] : {std::pair{"PRECIO_VENTA", 5}, std::pair{"PRECIO_MAYOREO", 6}})
                if (const auto v = number(r.cell(cell))) {
                    // The assignments and the values must grow in the same order, because the
                    // placeholders are positional; the variant's id is appended last for the where
                    // clause.
                    sql += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
                    values << *v;
                }
            if (qty) {
                sql += m_o.overwrite ? QStringLiteral(", EXISTENCIA = ?") : QStringLiteral(", EXISTENCIA = EXISTENCIA + ?");
                values << *qty;
            }
            exec(sql + QStringLiteral(" where id = ?"), values << variant);
        }
        // The product's stock is derived from its variants, so this must run after the variant is
        // written: variants with 3 and 4 give 7. Recomputing the sum, rather than adding to it,
        // keeps it right in both the overwrite and the add case.
        exec(QStringLiteral("update PRODUCTS set inv_qty = (select coalesce(sum(EXISTENCIA),0) from PRODUCTS_TALLASCOLORES "
                            "where ID_PRODUCTO = ?) where id = ?"),
             {id, id});
        return true;
    }

    bool hardware(const qv::SheetRow &r)
    {
        // Only cells 0 and 1 can be the key here; optionsRefusal turns down the barcode option for
        // this layout.
        const QString code = r.cell(m_o.codeKind == 1 ? 1 : 0);
        if (code.trimmed().isEmpty())
            return false;
        const QString desc = hardwareDescription(r.cell(2));
        // Reordered to cost, public, wholesale, whereas the sheet has wholesale first and cost
        // second in each block.
        const QList<int> prices = m_o.taxIncluded ? QList<int>{11, 12, 10} : QList<int>{14, 15, 13};
        const double cost = number(r.cell(prices[0])).value_or(0);
        const double pub = number(r.cell(prices[1])).value_or(0);
        const double whole = number(r.cell(prices[2])).value_or(0);
        int id = productId(code);
        if (id > 0) {
            // An existing product keeps its brand, category, unit, tax and barcode. CODE and
            // CODE_EX are written even when their cells are blank.
            exec(QStringLiteral("update products set CODE = ?, CODE_EX = ?, DATE_MODIFIED = current_date, DESC_SHORT = ?, "
                                "PRICE_COST = ?, F_CUSTOM_PRICES = 1, B_ACTIVATE = 1 where id = ?"),
                 {r.cell(0).trimmed(), r.cell(1).trimmed(), desc, cost, id});
        } else {
            Columns c;
            c.add("ID_BRAND", named(qv::inventory::NamedTable::Brands, r.cell(16)));
            c.add("ID_CAT", named(qv::inventory::NamedTable::Categories, r.cell(20)));
            c.add("CODE", r.cell(0).trimmed());
            c.add("CODE_EX", r.cell(1).trimmed());
            c.add("BARCODE", r.cell(0).trimmed());
            c.add("DESC_SHORT", desc);
            c.add("PRICE_COST", cost);
            c.add("INV_MIN", 0);
            c.add("INV_MAX", 0);
            c.add("ID_UNIT", unit(r.cell(6)));
            c.add("CLV_PRODUCTOSAT", r.cell(19).trimmed());
            // The sheet's tax is not read for new products: they get the rate whose percentage is
            // 16, or 0 if the catalogue has none.
            c.add("ID_TAX", tax(16));
            c.add("F_CUSTOM_PRICES", 1);
            c.add("B_ACTIVATE", 1);
            c.add("ID_MONEDA", 1);
            id = added(code, insert(QStringLiteral("products"), c.names, c.values));
            // A separate statement because insert() can only bind values, and current_date has to
            // be evaluated by the database.
            exec(QStringLiteral("update products set DATE_MODIFIED = current_date where id = ?"), {id});
        }
        // Removes every price of the product, not just the two added below, so repeating an import
        // does not pile up price rows.
        exec(QStringLiteral("delete from products_prices where id_product = ?"), {id});
        // Profit over cost in percent, rounded to four decimals: cost 80 and price 100 give 25,
        // cost 3 and price 4 give 33.3333. The division needs a cost other than 0, which is why
        // checkRows refuses such rows and the caller has to skip them.
        const auto margin = [cost](double price) { return std::round((price - cost) / cost * 100 * 10000) / 10000; };
        exec(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, percent, price, is_main) "
                            "values (?, -1, 'Precio público', ?, ?, 1)"),
             {id, margin(pub), pub});
        exec(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, percent, price, is_main) "
                            "values (?, -2, 'Precio mayoreo', ?, ?, 0)"),
             {id, margin(whole), whole});
        return true;
    }

    TdmData &m_dm;
    ScriptTransaction &m_tx;
    const ImportOptions &m_o;
    qv::PreparedStatements m_statements;
    // Normalised code to product id, filled by productId and extended by added.
    QHash<QString, int> m_products;
    // A flag of its own, because an empty map may also mean a table without products, which should
    // not be read again for each row.
    bool m_productsRead = false;
};

} // namespace

static int headerColumn(const ImportSheet &sheet, const QString &title)
{
    // Titles match regardless of case and outer blanks; the first match wins and -1 means there is
    // none.
    for (int c = 0; c < sheet.header.size(); ++c)
        if (sheet.header.at(c).trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

ProductLayout productLayout(const ImportOptions &options, const ImportSheet &sheet)
{
    // The option outranks the column count. Without it, exactly 10 columns means sizes and any
    // other number the standard layout, so one column more or less in the sheet changes how all
    // its cells are read.
    if (options.hardware)
        return ProductLayout::Hardware;
    return sheet.columnCount() == 10 ? ProductLayout::Sizes : ProductLayout::Standard;
}

// On failure `sheet` is left empty and `error`, when given, holds one general message that
// replaces whatever the workbook reader reported.
bool loadImportSheet(const QString &fileName, const QString &sheetName, const ImportOptions &options,
                     ImportSheet &sheet, QString *error)
{
    const QString structure = QStringLiteral("El archivo de excel no cuenta con la estructura requerida.");
    sheet = {};
    std::vector<qv::SheetRow> rows;
    if (!readWorkbookSheet(fileName, sheetName, rows, error) || rows.empty()) {
        if (error)
            *error = structure;
        return false;
    }
    sheet.header = rows.front().cells;
    // Blank cells at the end of the first row are not titles and are dropped; blanks between
    // titles stay, so that positions still match the columns.
    while (!sheet.header.isEmpty() && sheet.header.last().trimmed().isEmpty())
        sheet.header.removeLast();
    const int codeColumn = headerColumn(sheet, QStringLiteral("CODIGO_PRODUCTO"));
    // The code title is demanded only for products outside the hardware layout; the other sheets
    // are read by position alone.
    const bool needsCode = options.kind == ImportKind::Products && !options.hardware;
    if (needsCode && codeColumn < 0) {
        if (error)
            *error = structure;
        sheet = {};
        return false;
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        // Rows without a code, such as blank lines or totals, are dropped here. The rows kept
        // still carry their own number, so messages and skipRows are unaffected by the gaps.
        if (needsCode && rows[i].cell(codeColumn).trimmed().isEmpty())
            continue;
        sheet.rows.push_back(rows[i]);
    }
    return true;
}

// Collects every problem instead of stopping at the first, so one row can appear several times. It
// only reads the sheet and does not touch the database.
std::vector<RowRefusal> checkRows(const ImportSheet &sheet, const ImportOptions &options)
{
    std::vector<RowRefusal> refusals;
    const Layout layout = layoutOf(sheet, options);
    // The kind is tested as well because productLayout looks only at the hardware option, even
    // when clients or suppliers are being imported.
    const bool hardware = options.kind == ImportKind::Products && productLayout(options, sheet) == ProductLayout::Hardware;
    for (const qv::SheetRow &r : sheet.rows) {
        for (int c : layout.reads) {
            // A column past the header counts as missing only if the row has no cell there either;
            // data under an absent title is accepted.
            if (c >= sheet.columnCount() && !r.has(c)) {
                refusals.push_back({r.number, c, QStringLiteral("falta la columna")});
                continue;
            }
            if (layout.numbers.contains(c) && !isNumber(r.cell(c)))
                refusals.push_back({r.number, c, QStringLiteral("«%1» no es un número").arg(r.cell(c).trimmed())});
        }
        // A blank cost counts as 0 and is refused too, since the margins are divided by it. Text
        // that is not a number was already reported by the loop above, so the isNumber test avoids
        // a second entry.
        if (hardware && isNumber(r.cell(costColumn(options))) && number(r.cell(costColumn(options))).value_or(0) == 0)
            refusals.push_back({r.number, costColumn(options), QStringLiteral("el costo es 0")});
    }
    return refusals;
}

QString refusalText(const ImportSheet &sheet, const std::vector<RowRefusal> &refusals)
{
    QStringList lines;
    for (const RowRefusal &r : refusals) {
        // value() gives an empty title for a column beyond the header, and the brackets are then
        // left out.
        const QString title = sheet.header.value(r.column).trimmed();
        lines << QStringLiteral("Fila %1, columna %2%3: %4")
                     .arg(r.row)
                     .arg(qv::columnLetters(r.column + 1))
                     .arg(title.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(title))
                     .arg(r.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

QString optionsRefusal(const ImportOptions &options)
{
    // The hardware rows are matched by cell 0 or 1 only, so a barcode search has no column to use.
    // An empty result means the options are accepted.
    if (options.kind == ImportKind::Products && options.hardware && options.codeKind == 2)
        return QStringLiteral("La busqueda por código de barras no esta permitida.");
    return {};
}

// Drops the comma-separated parts that mention a piece count: "Tornillo, caja 10 piezas, acero"
// becomes " Tornillo acero". Text without such a part comes back trimmed but otherwise unchanged,
// commas included.
QString hardwareDescription(const QString &text)
{
    const QString desc = text.trimmed();
    const auto pieces = [](const QString &t) {
        return t.contains(QLatin1String("piezas"), Qt::CaseInsensitive) || t.contains(QLatin1String("pzas"), Qt::CaseInsensitive);
    };
    if (!pieces(desc))
        return desc;
    QString rebuilt;
    for (QString part : desc.split(QLatin1Char(','))) {
        while (part.startsWith(QLatin1Char(' ')))
            part.remove(0, 1);
        // Every kept part is preceded by a blank, so a rebuilt text starts with one; if all parts
        // mention pieces the result is empty.
        if (!pieces(part))
            rebuilt += QLatin1Char(' ') + part;
    }
    return rebuilt;
}

ImportResult importRows(TdmData &dm, const ImportSheet &sheet, const ImportOptions &options, const QSet<int> &skipRows)
{
    ImportResult result;
    // True only for the standard layout, as the hardware rows write their own prices. It is set
    // before anything is saved, so it has to be read together with `ok`.
    result.recalculatePrices = options.kind == ImportKind::Products && !options.hardware
        && productLayout(options, sheet) == ProductLayout::Standard;
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        result.error = tx.error();
        return result;
    }
    const ProductLayout layout = productLayout(options, sheet);
    Writer writer(dm, tx, options);
    for (const qv::SheetRow &r : sheet.rows) {
        // These are the same row numbers that checkRows reports, not positions in sheet.rows.
        if (skipRows.contains(r.number))
            continue;
        try {
            // Rows passed over, such as a client already stored, are not counted and are not
            // errors.
            if (writer.row(r, layout))
                ++result.written;
        } catch (const qv::DbError &e) {
            // Returning here leaves the transaction uncommitted, so the rows already run do not
            // count and `written` goes back to 0.
            result.failedRow = r.number;
            result.error = QString::fromUtf8(e.what());
            result.written = 0;
            return result;
        }
    }
    // The rows count only once the commit succeeds; a failure here has no failedRow, because no
    // single row caused it.
    if (!tx.commit()) {
        result.error = tx.error();
        result.written = 0;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace qv::products
