/*
 * Turns a grid of text cells, indexed by the Gc columns, into products. pasteColumn fills the grid
 * one column at a time, readColumnConfig loads the defaults of hidden columns, checkGrid lists
 * cells that are not numbers and saveGrid writes the rows in one transaction. checkGrid has to run
 * first, since saveGrid replaces an unreadable number with a default instead of refusing it.
 * adjustInventory is a separate path that sets stock row by row. The remaining functions fetch
 * ready-made rows from cat_productos_pre and serve the column settings and the units.
 */
#include "products/import/GridImport.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "inventory/catalogue/CatalogueLookups.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace qv::products {

namespace {

// The columns whose configured default is honoured when hidden; readColumnConfig ignores settings
// for others.
const QList<int> ConfigColumns = {GcCosto, GcPrecioMayorista, GcCantidad, GcProv, GcNotas, GcCodeSat, GcMin, GcMax};
const QList<int> NumberColumns = {GcCosto, GcPrecioPublico, GcPrecioMayorista, GcCantidad, GcMin, GcMax, GcIva, GcIeps,
                                  GcPresentacion};

// Empty text is 0 and unreadable text is nullopt, so callers can tell them apart: "$12.50" gives
// 12.5, "$" gives 0 and "abc" gives nothing. The C locale keeps the point as decimal sign whatever
// the machine's settings.
std::optional<double> number(QString text)
{
    text.remove(QLatin1Char('$'));
    text = text.trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // The parser can accept words such as "inf" or "nan", which must not reach a price or a stock.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The cell the save reads: a hidden column takes its default.
QString cell(const QStringList &row, int column, const GridSettings &s)
{
    // A hidden column's default wins even over text the row holds there. row.value() gives an
    // empty string for a row that is too short.
    const auto d = s.hiddenDefaults.find(column);
    return d != s.hiddenDefaults.end() ? d.value() : row.value(column);
}

// Unreadable text counts as 0 here; refusing it is the job of checkGrid.
double num(const QStringList &row, int column, const GridSettings &s)
{
    return number(cell(row, column, s)).value_or(0);
}

// Finds the tax row for a cell. A blank cell becomes -1 and selects the 'Exento' row, while "0"
// looks for a rate of 0 and "16" for perc = 16, so blank and zero are different taxes. With
// several matches the lowest id wins.
int taxId(TdmData &dm, const QString &text, const char *clave)
{
    const QString t = text.trimmed();
    const double percent = t.isEmpty() ? -1 : number(t).value_or(0);
    if (percent < 0)
        return qv::scalarInt(dm.dbQXV2(),
                             QStringLiteral("select first 1 id from cat_taxes where trim(clave) = ? and "
                                            "trim(factor) = 'Exento' order by id"),
                             {QLatin1String(clave)});
    return qv::scalarInt(dm.dbQXV2(),
                         QStringLiteral("select first 1 id from cat_taxes where trim(clave) = ? and perc = ? order by id"),
                         {QLatin1String(clave), percent});
}

// Returns the id of the product a row refers to, or 0 for a new one. The barcode is tried first
// and the code only when that found nothing, each subject to its setting. With both settings off
// each row counts as new.
int existing(TdmData &dm, const QString &barcode, const QString &code, const GridSettings &s)
{
    if (barcode.trimmed().isEmpty() && code.trimmed().isEmpty())
        return 0;
    int id = 0;
    if (s.byBarcode && !barcode.trimmed().isEmpty())
        id = qv::scalarInt(dm.dbQXV2(),
                           QStringLiteral("select first 1 id from products where id > 0 and trim(barcode) = ? order by id"),
                           {barcode.trimmed()});
    if (id == 0 && s.byCode && !code.trimmed().isEmpty())
        id = qv::scalarInt(dm.dbQXV2(),
                           QStringLiteral("select first 1 id from products where id > 0 and trim(code) = ? order by id"),
                           {code.trimmed()});
    return id;
}

// Gives the id for a brand, category or supplier name. A failure is thrown as DbError so that it
// ends the save through the same catch as a failed statement.
int named(TdmData &dm, qv::inventory::NamedTable table, const QString &name)
{
    const qv::inventory::FindOrCreate r = qv::inventory::idByName(dm.dbQXV2(), table, name);
    if (r.id <= 0)
        throw qv::DbError(r.failure.toStdString());
    return r.id;
}

} // namespace

// Stores one clipboard line per row from the first row down, adding rows as needed: "A\r\nB\r\n"
// puts A in row 0 and B in row 1. Rows below the pasted lines keep their cells. `column` must be
// below GcCount, the width each row is padded to.
void pasteColumn(GridRows &rows, int column, const QString &clipboard)
{
    QString line;
    size_t row = 0;
    for (QChar ch : clipboard) {
        // Lines may end in "\r\n"; the '\r' would otherwise become part of the cell.
        if (ch == u'\r')
            continue;
        if (ch != u'\n') {
            line += ch;
            continue;
        }
        if (rows.size() < row + 1)
            rows.push_back(QStringList(GcCount, QString()));
        // A row may come in shorter than the grid, and indexing past its end is not allowed.
        while (rows[row].size() < GcCount)
            rows[row] << QString();
        rows[row][column] = line;
        line.clear();
        ++row;
    }
}

void readColumnConfig(TdmData &dm, GridSettings &settings)
{
    // Starts from nothing, so a column shown again since the last read loses its default.
    settings.hiddenDefaults.clear();
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select index_, b_show, val_default from config_colums_import "
                                                      "order by val_default"));
    while (q.next()) {
        const int column = q.value(0).toInt();
        // Anything but 1 counts as hidden, a null included, because toInt() makes it 0.
        if (ConfigColumns.contains(column) && q.value(1).toInt() != 1)
            settings.hiddenDefaults.insert(column, qv::dbText(q.value(2)));
    }
}

// Reports every bad cell rather than stopping at the first. It reads through cell(), so an
// unreadable default of a hidden column is refused once for each row. Row numbers start at 1, the
// same counting saveGrid uses for skipRows and failedRow.
std::vector<GridRefusal> checkGrid(const GridRows &rows, const GridSettings &s)
{
    std::vector<GridRefusal> refusals;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c : NumberColumns) {
            const QString text = cell(rows[r], c, s);
            if (!number(text))
                refusals.push_back({int(r) + 1, c, QStringLiteral("«%1» no es un número").arg(text.trimmed())});
        }
    return refusals;
}

QString gridRefusalText(const std::vector<GridRefusal> &refusals)
{
    // Indexed by the Gc column numbers, so the order must follow them.
    static const char *const captions[GcCount] = {
        "Código", "Código de barras", "Código proveedor", "Descripción", "Costo", "Precio público", "Precio mayorista",
        "Existencia", "Categoría", "Marca", "Proveedor", "Notas", "Talla", "Color", "Cód. SAT Producto", "Mínimo",
        "Maximo", "Clave Unidad de medida", "% de IVA", "% de IEPS", "Presentacion (Kg,Lt,Mt,Pz)"};
    QStringList lines;
    // The reason is inserted last: it quotes the cell, and a "%2" typed there would be replaced by
    // a later arg().
    for (const GridRefusal &r : refusals)
        lines << QStringLiteral("Fila %1, columna %2: %3").arg(r.row).arg(QString::fromUtf8(captions[r.column])).arg(r.reason);
    return lines.join(QLatin1Char('\n'));
}

// Writes the grid as a whole: the first database error returns before commit() with the counts set
// back to 0. Rows listed in skipRows, counted from 1, are passed over.
GridResult saveGrid(TdmData &dm, const GridRows &rows, const GridSettings &s, const QList<int> &skipRows)
{
    GridResult result;
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        result.error = tx.error();
        return result;
    }
    // Turns a failed statement into an exception, so that the row's catch can record which row it
    // was.
    const auto exec = [&tx](const QString &sql, const QVariantList &values) {
        if (!tx.exec(qv::SqlStatement{sql, values}))
            throw qv::DbError(tx.error().toStdString());
    };
    // Products that received a size in this run; their stock is summed once after the rows.
    QList<int> sized;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (skipRows.contains(int(i) + 1))
            continue;
        const QStringList &row = rows[i];
        try {
            const QString size = s.sizesOn ? row.value(GcTalla).trimmed() : QString();
            const bool hasSize = !size.isEmpty();
            const QString color = row.value(GcColor).trimmed();
            const QString barcode = row.value(GcCodebar).trimmed();
            // When the code or supplier code column is hidden, the barcode stands in for it.
            const QString code = s.codeShown ? row.value(GcCodigo).trimmed() : barcode;
            const QString codeEx = s.codeExShown ? row.value(GcCodeEx).trimmed() : barcode;
            const QString desc = row.value(GcDesc).trimmed();
            const double cost = num(row, GcCosto, s);
            // With a size, prices and quantity belong to the variant and the product's own become
            // 0. Size M with price 50 and quantity 3 gives a variant of 50 and 3, no price list
            // rows, and a product stock that is summed at the end.
            const double variantPrice = hasSize ? num(row, GcPrecioPublico, s) : 0;
            const double variantWholesale = hasSize ? num(row, GcPrecioMayorista, s) : 0;
            const double variantQty = hasSize ? num(row, GcCantidad, s) : 0;
            const double price = hasSize ? 0 : num(row, GcPrecioPublico, s);
            const double wholesale = hasSize ? 0 : num(row, GcPrecioMayorista, s);
            const double qty = hasSize ? 0 : num(row, GcCantidad, s);
            // A hidden category or brand column files the product under the name "S/D".
            const QString category = s.categoryShown ? row.value(GcCategoria) : QStringLiteral("S/D");
            const QString brand = s.brandShown ? row.value(GcMarca) : QStringLiteral("S/D");
            const QString supplier = cell(row, GcProv, s);
            const QString notes = cell(row, GcNotas, s);
            QString sat = cell(row, GcCodeSat, s).trimmed();
            const double min = num(row, GcMin, s), max = num(row, GcMax, s);
            const int unit = qv::inventory::id_unidad(dm.dbQXV2(), row.value(GcUnidad).trimmed().toUpper());
            const int vat = taxId(dm, row.value(GcIva), "002");
            // The IEPS cell is read only when several taxes per product are on as well as the IEPS
            // setting; otherwise 0 means that none is written.
            const bool iepsRead = s.multiTax && s.iepsOn;
            const int ieps = iepsRead ? taxId(dm, row.value(GcIeps), "003") : 0;
            const double presentation = s.presentationShown ? number(row.value(GcPresentacion)).value_or(1) : 1;
            int id = existing(dm, barcode, code, s);
            // A new product takes the exempt tax for an empty cell; an existing one keeps its taxes.
            const bool vatRead = id == 0 || !row.value(GcIva).trimmed().isEmpty();
            if (id > 0) {
                // The statement grows with the filled cells, so empty texts and zero amounts leave
                // the stored values alone. Barcode, unit and PRESENTACION are written each time.
                QString sql = QStringLiteral("update products set barcode = ?, B_SENDONLINE = 2");
                QVariantList values{barcode};
                if (hasSize)
                    sql += QStringLiteral(", b_tallas_colores = 1");
                // Column and value are appended together, which keeps the values in the order of
                // the question marks; the id for the where clause must come last.
                const auto add = [&sql, &values](const char *column, const QVariant &v) {
                    sql += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
                    values << v;
                };
                if (!codeEx.isEmpty())
                    add("code_ex", codeEx);
                if (!desc.isEmpty())
                    add("DESC_SHORT", desc);
                if (cost > 0)
                    add("price_cost", cost);
                // Adds to the stock instead of replacing it: 10 in stock and 5 in the cell give
                // 15.
                if (qty > 0) {
                    sql += QStringLiteral(", inv_qty = inv_qty + ?");
                    values << qty;
                }
                if (min > 0)
                    add("inv_min", min);
                if (max > 0)
                    add("inv_max", max);
                add("id_unit", unit);
                if (vatRead)
                    add("id_tax", vat);
                add("PRESENTACION", presentation);
                values << id;
                exec(sql + QStringLiteral(" where id = ?"), values);
                ++result.updated;
            } else {
                // Looked up only for new products; an update leaves brand, category and supplier
                // as they are.
                const int brandId = named(dm, qv::inventory::NamedTable::Brands, brand);
                const int catId = named(dm, qv::inventory::NamedTable::Categories, category);
                const int provId = named(dm, qv::inventory::NamedTable::Suppliers, supplier);
                // The values must follow the order of the question marks. The notes cell lands in
                // DESC_LONG, and a price above 0 sets both f_custom_prices and B_PRICE_VENTA_FIJO.
                // The returned id is needed by the tax, price and size rows below.
                id = tx.insertReturning(
                           QStringLiteral("insert into products (id_class, id_brand, id_cat, id_group1, id_group2, id_unit, "
                                          "id_prov, code, barcode, desc_short, DESC_LONG, price_cost, inv_min, inv_max, "
                                          "inv_qty, f_virtual, f_is_kit, f_is_weighted, code_ex, f_custom_prices, "
                                          "f_price_volatile, f_desc_volatile, com_perc, id_tax, id_moneda, "
                                          "clv_productosat, b_tallas_colores, B_SENDONLINE, b_online, B_PRICE_VENTA_FIJO, "
                                          "PRICE_COSTO_PREVIO, DATE_UPDATE_COSTO, B_SERIEALIZE, B_RELATION, PRESENTACION, "
                                          "b_activate) values (0, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, "
                                          "0, 0, 0, ?, 1, ?, ?, 0, 0, ?, 0, current_date, 0, 0, ?, 1)"),
                           {brandId, catId, unit, provId, code, barcode, desc, notes, cost, min, max, qty, codeEx,
                            price > 0 ? 1 : 0, vat, sat.isEmpty() ? QStringLiteral("01010101") : sat, hasSize ? 1 : 0,
                            price > 0 ? 1 : 0, presentation},
                           QStringLiteral("ID"))
                         .toInt();
                ++result.created;
            }
            if (vatRead && s.multiTax) {
                // The old tax rows go first, so importing a product again replaces its taxes
                // instead of doubling them.
                exec(QStringLiteral("delete from PRODUCTS_IMPUESTOS where ID_PRODUCTO = ?"), {id});
                if (vat > 0)
                    exec(QStringLiteral("insert into PRODUCTS_IMPUESTOS (ID_PRODUCTO, ID_TAX) values (?, ?)"), {id, vat});
                if (iepsRead && ieps > 0)
                    exec(QStringLiteral("insert into PRODUCTS_IMPUESTOS (ID_PRODUCTO, ID_TAX) values (?, ?)"), {id, ieps});
            }
            if (price > 0) {
                // A new public price replaces the product's entire price list. Without one the
                // list stays, and a wholesale price alone is not written.
                exec(QStringLiteral("delete from PRODUCTS_PRICES where ID_PRODUCT = ?"), {id});
                exec(QStringLiteral("insert into PRODUCTS_PRICES (ID_PRODUCT, ID_PDEF, PRICE_NAME, PERCENT, PRICE, IS_MAIN) "
                                    "values (?, -1, 'PRECIO PÚBLICO', 0, ?, 1)"),
                     {id, price});
                if (wholesale > 0)
                    exec(QStringLiteral("insert into PRODUCTS_PRICES (ID_PRODUCT, ID_PDEF, PRICE_NAME, PERCENT, PRICE, "
                                        "IS_MAIN) values (?, -2, 'PRECIO MAYORISTA', 0, ?, 0)"),
                         {id, wholesale});
            }
            if (hasSize) {
                // A variant is identified by product, color and size. coalesce makes a null color
                // match an empty cell, which a plain comparison in SQL would not.
                const int variant = qv::scalarInt(
                    dm.dbQXV2(),
                    QStringLiteral("select first 1 id from PRODUCTS_TALLASCOLORES where id_producto = ? and "
                                   "coalesce(trim(clv_color), '') = ? and coalesce(trim(tallas), '') = ? order by id"),
                    {id, color, size});
                // Unlike the stock of a product without sizes, a known variant's quantity is
                // replaced: 3 in stock and 5 in the cell give 5.
                if (variant > 0)
                    exec(QStringLiteral("update PRODUCTS_TALLASCOLORES set b_existe = 1, desc_ = ?, precio_venta = ?, "
                                        "precio_mayoreo = ?, existencia = ? where id = ?"),
                         {color, variantPrice, variantWholesale, variantQty, variant});
                else
                    exec(QStringLiteral("insert into PRODUCTS_TALLASCOLORES (ID_PRODUCTO, clv_color, code_color, b_existe, "
                                        "desc_, precio_venta, precio_mayoreo, existencia, tallas) values (?, ?, '', 1, ?, "
                                        "?, ?, ?, ?)"),
                         {id, color, color, variantPrice, variantWholesale, variantQty, size});
                if (!sized.contains(id))
                    sized << id;
            }
        } catch (const qv::DbError &e) {
            result.failedRow = int(i) + 1;
            result.error = QString::fromUtf8(e.what());
            result.created = result.updated = 0;
            return result;
        }
    }
    try {
        // Runs after the rows because a product's sizes may be spread over several of them. Sizes
        // with 3 and 4 pieces give a stock of 7, and sizes already stored but absent from the grid
        // count too.
        for (int id : sized)
            exec(QStringLiteral("update products set inv_qty = (select coalesce(sum(existencia), 0) from "
                                "PRODUCTS_TALLASCOLORES where id_producto = ?) where id = ?"),
                 {id, id});
    } catch (const qv::DbError &e) {
        result.error = QString::fromUtf8(e.what());
        result.created = result.updated = 0;
        return result;
    }
    if (!tx.commit()) {
        result.error = tx.error();
        result.created = result.updated = 0;
        return result;
    }
    result.ok = true;
    return result;
}

// Sets the stock to the counted figure instead of adding to it. The rows do not share a
// transaction here, so a refused or unknown one does not undo those already adjusted.
Adjustment adjustInventory(TdmData &dm, const GridRows &rows)
{
    Adjustment a;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString barcode = rows[i].value(GcCodebar).trimmed();
        const QString text = rows[i].value(GcCantidad);
        const auto qty = number(text);
        // number() reads a blank cell as 0, which would empty the stock, so blank is refused
        // separately. A typed 0 is accepted.
        if (!qty || text.trimmed().isEmpty()) {
            a.refused.push_back({int(i) + 1, GcCantidad, QStringLiteral("«%1» no es un número").arg(text.trimmed())});
            continue;
        }
        if (qv::scalarInt(dm.dbQXV2(), QStringLiteral("select count(*) from products where barcode = ?"), {barcode}) == 0) {
            a.unknown << barcode;
            continue;
        }
        if (!dm.executeScript({{QStringLiteral("update products set inv_qty = ? where barcode = ?"), {*qty, barcode}}}))
            continue;
        // Logged after the update has succeeded. With 15 digits 1234567 stays readable; the
        // default of 6 would show 1.23457e+06.
        dmDatalocal->insert_historial(QStringLiteral("SE MODIFICÓ :  %1 CON %2").arg(barcode, QString::number(*qty, 'g', 15)),
                                      15, QStringLiteral("MODIFICACIÓN POR MEDIO DEL AJUSTE MASIVO DE INVENTARIOS"), 0);
        ++a.adjusted;
    }
    return a;
}

// Builds a grid row for a barcode of the ready-made catalogue. Either `cells` is filled or
// `refusal` says why not.
PreloadedRow catalogueRow(TdmData &dm, const QString &barcode, const GridSettings &settings)
{
    PreloadedRow r;
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select first 1 barcode, desc_short, categoria, marca, clv_producto, clv_unidad, "
                                         "perc_tax from cat_productos_pre where trim(barcode) = ?"),
                          {barcode.trimmed()});
    if (!q.next()) {
        r.refusal = QStringLiteral("El código de barra no fue encontrado en la base de datos.\n\rIntente capturado una "
                                   "parte de la descripción del producto\n\ry pulse enter.");
        return r;
    }
    const QString code = qv::dbText(q.value(0)).trimmed();
    // The catalogue's barcode is searched as barcode and as code, because the new row will use it
    // for both. The matching settings apply here too.
    if (existing(dm, code, code, settings) > 0) {
        r.refusal = QStringLiteral("El producto ya fue previamente capturado.");
        return r;
    }
    // Sized to GcCount first, since the assignments below index straight into the list.
    r.cells = QStringList(GcCount, QString());
    r.cells[GcCodigo] = r.cells[GcCodebar] = r.cells[GcCodeEx] = code;
    r.cells[GcDesc] = qv::dbText(q.value(1));
    r.cells[GcCosto] = QStringLiteral("0.01");
    r.cells[GcPrecioPublico] = r.cells[GcPrecioMayorista] = QStringLiteral("0.00");
    r.cells[GcCantidad] = QStringLiteral("0");
    r.cells[GcCategoria] = qv::dbText(q.value(2));
    r.cells[GcMarca] = qv::dbText(q.value(3));
    r.cells[GcProv] = QStringLiteral("S/D");
    r.cells[GcCodeSat] = qv::dbText(q.value(4));
    r.cells[GcMin] = QStringLiteral("1");
    r.cells[GcMax] = QStringLiteral("100");
    r.cells[GcUnidad] = qv::dbText(q.value(5));
    // A null rate becomes an empty cell, which taxId reads as exempt, while a stored 0 stays a
    // rate of 0.
    r.cells[GcIva] = q.value(6).toString();
    r.cells[GcIeps] = r.cells[GcPresentacion] = QStringLiteral("0");
    return r;
}

// CONTAINING finds the text anywhere in the description and ignores case. An empty search
// therefore matches each row that has a description.
std::vector<PreloadedMatch> searchCatalogue(TdmData &dm, const QString &text)
{
    std::vector<PreloadedMatch> out;
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select barcode, categoria, desc_short, perc_tax from cat_productos_pre "
                                         "where upper(trim(desc_short)) containing ? order by desc_short"),
                          {text.trimmed()});
    while (q.next())
        out.push_back({qv::dbText(q.value(0)).trimmed(), qv::dbText(q.value(1)), qv::dbText(q.value(2)),
                       q.value(3).toDouble()});
    return out;
}

std::vector<ColumnConfigRow> columnConfigRows(TdmData &dm)
{
    std::vector<ColumnConfigRow> out;
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select index_, desc_, b_show, val_default from "
                                                      "config_colums_import order by index_"));
    while (q.next())
        out.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), qv::dbText(q.value(3)), q.value(2).toInt() == 1});
    return out;
}

// Changes the stored setting only; a GridSettings already filled follows after the next
// readColumnConfig.
bool toggleColumnShown(TdmData &dm, int index, bool shown)
{
    return dm.executeScript(
        {{QStringLiteral("update CONFIG_COLUMS_IMPORT set b_show = ? where index_ = ?"), {shown ? 1 : 0, index}}});
}

// The key is trimmed as saveGrid trims the unit cell, so a key picked from this list compares
// without stray blanks.
std::vector<UnitKey> unitKeys(TdmData &dm)
{
    std::vector<UnitKey> out;
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select id, name, clave from cat_units order by name"));
    while (q.next())
        out.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), qv::dbText(q.value(2)).trimmed()});
    return out;
}

} // namespace qv::products
