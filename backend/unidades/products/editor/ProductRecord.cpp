/*
 * Loads a product and its dependent lists from the main database, checks the editor's state and
 * saves everything in one transaction. One list of column values, built by rowValues, feeds the
 * insert, the update and the test for changes made elsewhere, so the three stay in step. For that
 * test the caller takes productAsLoaded and variantsAsLoaded when the product is opened and hands
 * them back in the save request. saveProduct then writes the product row, the terminal's staged
 * tables, the child lists, the variants and an audit entry; a failure in one of them undoes them
 * all.
 */
#include "products/editor/ProductRecord.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "products/editor/PriceRules.h"
#include "products/editor/SqlWriter.h"

#include <QSqlQuery>

namespace qv::products {

// Index 1 and every index outside 0 to 2, such as -1 for no selection, give "02".
QString objImpuestoCode(int index)
{
    switch (index) {
    case 0: return QStringLiteral("01");
    case 2: return QStringLiteral("03");
    default: return QStringLiteral("02");
    }
}

// Nullopt means that no such product exists; saveProduct relies on this to notice a product
// removed before the update.
std::optional<ProductRecord> loadProduct(const QSqlDatabase &main, int id)
{
    QSqlQuery q = run(main, QStringLiteral("select ID, CODE, BARCODE, CODE_EX, DESC_SHORT, DESC_LONG, ID_CLASS, ID_BRAND, "
                                           "ID_CAT, ID_GROUP1, ID_GROUP2, ID_UNIT, ID_PROV, ID_TAX, ID_MONEDA, "
                                           "CLV_PRODUCTOSAT, PRICE_COST, INV_MIN, INV_MAX, INV_QTY, F_VIRTUAL, F_IS_KIT, "
                                           "F_IS_WEIGHTED, F_CUSTOM_PRICES, F_PRICE_VOLATILE, F_DESC_VOLATILE, COM_PERC, "
                                           "COM_ENDS, PIC_BIG, B_TALLAS_COLORES, B_ONLINE, B_SENDONLINE, "
                                           "B_PRICE_VENTA_FIJO, B_SERIEALIZE, B_RELATION, B_TARIFA_PRESTAMO, B_LOTE, "
                                           "C_PESO_INDIVIDUAL, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, PRESENTACION, "
                                           "INDEX_OBJIMP, PRICE_COSTO_PREVIO from products where id = ?"),
                      {id});
    if (!q.next())
        return std::nullopt;
    ProductRecord r;
    // Fields are read purely by position: each call of next() moves to the following column. A
    // column added to the select needs its read at the same place, or every later field gets its
    // neighbour's value.
    int i = 0;
    auto next = [&] { return q.value(i++); };
    r.id = next().toInt();
    // The codes lose their surrounding spaces, as typed codes do in codeTaken; the descriptions
    // keep theirs.
    r.code = dbText(next()).trimmed();
    r.barcode = dbText(next()).trimmed();
    r.codeEx = dbText(next()).trimmed();
    r.descShort = dbText(next());
    r.descLong = dbText(next());
    r.idClass = next().toInt();
    r.idBrand = next().toInt();
    r.idCat = next().toInt();
    r.idGroup1 = next().toInt();
    r.idGroup2 = next().toInt();
    r.idUnit = next().toInt();
    r.idProv = next().toInt();
    r.idTax = next().toInt();
    r.idMoneda = next().toInt();
    r.clvSat = dbText(next()).trimmed();
    r.cost = Currency::fromVariant(next());
    r.invMin = next().toDouble();
    r.invMax = next().toDouble();
    r.invQty = next().toDouble();
    r.fVirtual = next().toInt();
    r.fIsKit = next().toInt();
    r.fIsWeighted = next().toInt();
    r.fCustomPrices = next().toInt();
    r.fPriceVolatile = next().toInt();
    r.fDescVolatile = next().toInt();
    r.comPerc = next().toDouble();
    r.comEnds = next().toDate();
    r.picture = next().toByteArray();
    r.bTallas = next().toInt();
    r.bOnline = next().toInt();
    r.bSendOnline = next().toInt();
    r.bPrecioFijo = next().toInt();
    r.bSeries = next().toInt();
    r.bRelation = next().toInt();
    r.bPrestamo = next().toInt();
    r.bLote = next().toInt();
    r.pesoIndividual = next().toDouble();
    r.bPredial = next().toInt();
    r.noPredial = dbText(next());
    r.presentacion = next().toDouble();
    r.indexObjImp = next().toInt();
    r.costPrevious = Currency::fromVariant(next());
    return r;
}

// Lists only serials with f_used = 0, the same rows that childScript deletes and writes again from
// the edited list.
QStringList unusedSerials(const QSqlDatabase &main, int product)
{
    QStringList out;
    QSqlQuery q = run(main, QStringLiteral("select serial from PRODUCTS_SERIALS where id_prod = ? and f_used = 0 "
                                           "order by serial"),
                      {product});
    while (q.next())
        out << dbText(q.value(0));
    return out;
}

// id_p_m is the product being edited and id_p_d the one related to it. The left join keeps a
// relation whose product row is missing, with an empty description.
std::vector<RelatedProduct> load_idspromo(const QSqlDatabase &main, int product)
{
    std::vector<RelatedProduct> out;
    QSqlQuery q = run(main, QStringLiteral("select p.id_p_d, pr.desc_short from product_ids_relation p "
                                           "left join products pr on pr.id = p.id_p_d where p.id_p_m = ? order by p.id"),
                      {product});
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return out;
}

// The order by a.id matches the order in which childScript inserts the list again. An association
// whose model is missing from the catalogue stays in the list with an empty name.
std::vector<VehicleModel> load_modelosvh(const QSqlDatabase &main, int product)
{
    std::vector<VehicleModel> out;
    QSqlQuery q = run(main, QStringLiteral("select a.ID_BRAND, a.ID_MODEL, a.YEAR1, a.YEAR2, a.OEM, a.ORIGINAL_PART, "
                                           "m.name from ASOCIACIONES a left join cat_modelo m on m.id = a.id_model "
                                           "where a.ID_PRODUCTO = ? order by a.id"),
                      {product});
    int row = 0;
    while (q.next()) {
        VehicleModel m;
        // The row number is counted here from 1 and is not a database key; the save does not write
        // it.
        m.row = ++row;
        m.idMarca = q.value(0).toInt();
        m.idModelo = q.value(1).toInt();
        m.year1 = q.value(2).toInt();
        m.year2 = q.value(3).toInt();
        m.oem = dbText(q.value(4));
        m.originalPart = dbText(q.value(5));
        m.strModelo = dbText(q.value(6));
        out.push_back(m);
    }
    return out;
}

// Nullopt tells an unknown id from a product that merely has an empty description.
std::optional<RelatedProduct> relatedProduct(const QSqlDatabase &main, int id)
{
    QSqlQuery q = run(main, QStringLiteral("select p.id, p.DESC_SHORT from PRODUCTS p where p.id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return RelatedProduct{q.value(0).toInt(), dbText(q.value(1))};
}

// ---- Codes ------------------------------------------------------------------------------

namespace {

// A column name cannot be bound as a parameter, so it is put into the SQL text; it comes only from
// these fixed names, while the code searched for is still bound.
QString codeColumn(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Barcode: return QStringLiteral("barcode");
    case CodeKind::CodeEx: return QStringLiteral("code_ex");
    case CodeKind::Code: break;
    }
    return QStringLiteral("code");
}

} // namespace

// Counts the product's own row as well, so it suits a product that is not stored yet.
int code_exists(const QSqlDatabase &main, const QString &text, CodeKind kind)
{
    return scalarInt(main, QStringLiteral("select count(*) from products where %1 = ?").arg(codeColumn(kind)), {text});
}

// Leaves out the row with this id, so that a product does not collide with itself.
int code_in_use(const QSqlDatabase &main, const QString &text, int id, CodeKind kind)
{
    return scalarInt(main, QStringLiteral("select count(*) from products where (%1 = ?) and (id <> ?)").arg(codeColumn(kind)),
                     {text, id});
}

// In mode 1 the product's own row is ignored: product 7 keeping its code "A1" is accepted, while
// in another mode the same code counts as taken. An empty text is never taken, so several products
// can go without a barcode.
bool codeTaken(const QSqlDatabase &main, const QString &text, CodeKind kind, int mode, int id)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (mode == 1)
        return code_in_use(main, t, id, kind) > 0;
    return (kind == CodeKind::Barcode ? code_in_use(main, t, 0, kind) : code_exists(main, t, kind)) > 0;
}

// Compares without regard to case or surrounding spaces, so " ab1" finds "AB1"; codeTaken compares
// the trimmed text exactly. With several matches the lowest id is shown. The values of tipo, 0
// code, 1 supplier code and 2 barcode, are those that checkProduct and saveProduct report for a
// duplicate.
std::optional<DuplicateInfo> duplicateProduct(const QSqlDatabase &main, int tipo, const QString &code)
{
    const QString column = tipo == 1 ? QStringLiteral("p.code_ex") : tipo == 2 ? QStringLiteral("p.barcode")
                                                                               : QStringLiteral("p.code");
    QSqlQuery q = run(main, QStringLiteral("select first 1 p.id, p.code, p.code_ex, p.barcode, p.desc_short, ccl.name, "
                                           "b.name, cc.name, cg1.name, cg2.name, cp.name, p.inv_qty, p.f_virtual, "
                                           "p.f_is_kit, p.b_activate from products p "
                                           "left join cat_classes ccl on ccl.id = p.id_class "
                                           "left join cat_cats cc on cc.id = p.id_cat "
                                           "left join cat_brands b on b.id = p.id_brand "
                                           "left join cat_group1 cg1 on cg1.id = p.id_group1 "
                                           "left join cat_group2 cg2 on cg2.id = p.id_group2 "
                                           "left join cat_provs cp on cp.id = p.id_prov "
                                           "where upper(trim(%1)) = upper(trim(?)) order by p.id")
                                .arg(column),
                      {code});
    if (!q.next())
        return std::nullopt;
    DuplicateInfo d;
    d.id = q.value(0).toInt();
    d.code = dbText(q.value(1));
    d.codeEx = dbText(q.value(2));
    d.barcode = dbText(q.value(3));
    d.desc = dbText(q.value(4));
    d.clase = dbText(q.value(5));
    d.marca = dbText(q.value(6));
    d.categoria = dbText(q.value(7));
    d.grupo1 = dbText(q.value(8));
    d.grupo2 = dbText(q.value(9));
    d.proveedor = dbText(q.value(10));
    d.existencia = q.value(11).toDouble();
    d.fVirtual = q.value(12).toInt() == 1;
    d.fKit = q.value(13).toInt() == 1;
    d.activo = q.value(14).toInt() == 1;
    return d;
}

// ---- Checks -----------------------------------------------------------------------------

std::optional<CheckFailure> checkProduct(TdmData &dm, const EditorState &s)
{
    using T = EditorTab;
    // The first failing check ends the method, so the order decides which message the user sees.
    // Required fields come before the duplicate searches, which need a text to search for.
    const QSqlDatabase main = dm.dbQXV2();
    const QSqlDatabase local = dm.dbLocal();
    // dup is -1 unless the failure is a duplicate code; then it is the tipo to pass to
    // duplicateProduct. T::None with an empty focus names no tab or control to go to.
    auto fail = [](int n, const QString &m, T tab, const char *focus, int dup = -1, bool info = false) {
        return CheckFailure{n, m, tab, QString::fromLatin1(focus), dup, info};
    };
    // A code is required only while its box is enabled.
    if (s.codeEnabled && s.code.trimmed().isEmpty())
        return fail(1, QStringLiteral("El código es obligatorio. Por favor introdúzcalo e intente de nuevo."), T::Generales,
                    "edCode");
    if (s.codeExEnabled && s.codeEx.trimmed().isEmpty())
        return fail(2, QStringLiteral("El código de proveedor es obligatorio. Por favor introdúzcalo e intente de nuevo."),
                    T::Generales, "edPRC");
    if (s.barcodeEnabled && s.barcode.trimmed().isEmpty())
        return fail(3, QStringLiteral("El código de barras es obligatorio. Por favor introdúzcalo e intente de nuevo."),
                    T::Generales, "edBarcode");
    // A product with a volatile description may have an empty one.
    if (s.desc.trimmed().isEmpty() && !s.descVolatile)
        return fail(4, QStringLiteral("La descripción corta es obligatoria. Por favor introdúzcala e intente de nuevo."),
                    T::Generales, "edShortDesc");
    if (!s.supplierShown)
        return fail(5, QStringLiteral("El proveedor es obligatorio."), T::Generales, "lucbProvider");
    if (!s.currencyShown)
        return fail(6, QStringLiteral("El Tipo de moneda es obligatorio."), T::Generales, "lucbMoneda");
    if (s.objImpEnabled && !s.objImpShown)
        return fail(7, QStringLiteral("Seleccione el tipo de objeto de impuesto."), T::Adicionales, "cbObjImp");
    if (!s.unitShown)
        return fail(8, QStringLiteral("La unidad de medida del producto es obligatorio. Por favor introdúzcalo e intente "
                                      "de nuevo."),
                    T::Generales, "lucbUnit");
    // The parts are counted in the terminal's table, because edits stay there until the save; the
    // main database would still show the earlier kit.
    if (s.isKit && scalarInt(local, QStringLiteral("select count(*) from kit_parts")) == 0)
        return fail(9, QStringLiteral("No ha introducido las partes que componen al kit; por favor hágalo e intente de "
                                      "nuevo."),
                    T::None, "");
    if (s.codeEnabled && codeTaken(main, s.code, CodeKind::Code, s.mode, s.productId))
        return fail(10, QStringLiteral("El código del producto está duplicado."), T::Generales, "edCode", 0);
    if (s.codeExEnabled && codeTaken(main, s.codeEx, CodeKind::CodeEx, s.mode, s.productId))
        return fail(11, QStringLiteral("El código de proveedor está duplicado."), T::Generales, "edPRC", 1);
    // Unlike the other two codes, the barcode is compared even when its box is disabled. An empty
    // one passes, as codeTaken never counts it as taken.
    if (codeTaken(main, s.barcode, CodeKind::Barcode, s.mode, s.productId))
        return fail(12, QStringLiteral("El código de barras del producto está duplicado."), T::Generales, "edBarcode", 2);
    if (s.electronicBills && s.satClass.trimmed().isEmpty())
        return fail(13, QStringLiteral("No se capturó una clave de producto SAT válido. Por favor capture e intente de "
                                       "nuevo."),
                    T::Adicionales, "");
    if (s.brandEnabled && !s.brandShown)
        return fail(14, QStringLiteral("No se capturó la marca del producto. Por favor capture e intente de nuevo."),
                    T::Adicionales, "lucbBrand");
    if (s.catEnabled && !s.catShown)
        return fail(15, QStringLiteral("No se capturó la categoría del producto. Por favor capture e intente de nuevo."),
                    T::Adicionales, "lucbCat");
    if (s.group1Enabled && !s.group1Shown)
        return fail(16, QStringLiteral("No se capturó el grupo 1 del producto. Por favor capture e intente de nuevo."),
                    T::Adicionales, "lucbGroup1");
    if (s.group2Enabled && !s.group2Shown)
        return fail(17, QStringLiteral("No se capturó el grupo 2 del producto. Por favor capture e intente de nuevo."),
                    T::Adicionales, "lucbGroup2");
    // Lots and direct stock edits exclude each other, whether the product is new or already
    // stored.
    if (s.lotsTicked && s.directStock)
        return fail(18, QStringLiteral("No se puede activar lotes si las existencias se modifican directamente."), T::None,
                    "");
    // Concerns only a stored product with the lots box on screen and unticked; while numero_lotes
    // still counts lots for it, the box must stay ticked.
    if (s.tag == 1 && s.lotsShown && !s.lotsTicked && qv::inventory::numero_lotes(main, s.productId) > 0)
        return fail(19, QStringLiteral("No se puede deseactivar lotes por que existen lotes vigentes."), T::None, "");
    // Depending on multiTax, the tax is looked for in the staged list or in the single tax box,
    // never in both.
    if (s.multiTax && scalarInt(local, QStringLiteral("select count(*) from tmp_impuesto")) == 0)
        return fail(20, QStringLiteral("Es obligatorio seleccionar un tipo de IVA."), T::Impuestos, "");
    if (!s.multiTax && s.taxId == 0)
        return fail(21, QStringLiteral("Es obligatorio seleccionar un tipo de IVA."), T::None, "");
    // Variants carry their own sale prices, so a product with sizes and colours needs no price
    // list. The -1 is written out only to reach the last argument, which marks this failure as
    // information.
    if (!s.tallas && scalarInt(local, QStringLiteral("select count(*) from prices_shadow")) == 0)
        return fail(22, QStringLiteral("No se encontró una lista de precios asignado al producto."), T::None, "", -1, true);
    return std::nullopt;
}

// ---- The save -----------------------------------------------------------------------------

namespace {

// One column of products with the value to store. The column names are in mixed case, so
// comparisons between them must ignore case.
struct Assignment {
    QString column;
    QVariant value;
};

// The columns depend on the switches: stock, weight and property tax account are left out of an
// update when their switch is off, which keeps their stored values. A column added here takes part
// in the insert, in the update and in the check against the loaded row.
std::vector<Assignment> rowValues(const ProductRecord &r, const SaveSwitches &sw, bool insert)
{
    const bool noEnd = !r.comEnds.isValid();
    // The stock limits are stored as whole numbers, so 2.5 becomes 3, and expiration is written as
    // a typed null on every save. B_TARIFA_PRESTAMO is always in the list: when its box is hidden
    // it is set to 0 instead of keeping its stored value.
    std::vector<Assignment> a = {
        {"id_class", r.idClass},
        {"id_brand", r.idBrand},
        {"id_cat", r.idCat},
        {"id_group1", r.idGroup1},
        {"id_group2", r.idGroup2},
        {"id_unit", r.idUnit},
        {"id_prov", r.idProv},
        {"code", r.code},
        {"barcode", r.barcode},
        {"desc_short", r.descShort},
        {"desc_long", r.descLong.trimmed()},
        {"price_cost", r.cost.toSql()},
        {"inv_min", qRound64(r.invMin)},
        {"inv_max", qRound64(r.invMax)},
        {"f_virtual", r.fVirtual},
        {"expiration", QVariant(QMetaType(QMetaType::QDate))},
        {"f_is_kit", r.fIsKit},
        {"f_is_weighted", r.fIsWeighted},
        {"code_ex", r.codeEx},
        {"f_custom_prices", r.fCustomPrices},
        {"f_price_volatile", r.fPriceVolatile},
        {"f_desc_volatile", r.fDescVolatile},
        // An empty end date sets the commission to nothing, with the date value 0.
        {"com_perc", noEnd ? 0.0 : r.comPerc},
        {"com_ends", noEnd ? QDate(1899, 12, 30) : r.comEnds},
        {"id_tax", r.idTax},
        {"id_moneda", r.idMoneda},
        {"clv_productosat", r.clvSat},
        {"b_tallas_colores", r.bTallas},
        {"b_online", r.bOnline},
        {"B_PRICE_VENTA_FIJO", r.bPrecioFijo},
        {"B_SERIEALIZE", r.bSeries},
        {"B_RELATION", r.bRelation},
        {"B_TARIFA_PRESTAMO", sw.prestamoShown ? r.bPrestamo : 0},
        {"B_LOTE", r.bLote},
    };
    // A new product starts with stock 0 unless stock is edited directly, and its previous cost
    // equals its cost. An empty picture is simply left out.
    if (insert) {
        a.push_back({"inv_qty", sw.directStock ? r.invQty : 0.0});
        a.push_back({"PRICE_COSTO_PREVIO", r.cost.toSql()});
        if (!r.picture.isEmpty())
            a.push_back({"pic_big", r.picture});
    } else {
        // Without direct editing the update does not mention inv_qty, so stock movements made
        // while the editor was open are not overwritten.
        if (sw.directStock)
            a.push_back({"inv_qty", r.invQty});
        // The picture is written on every update, and a typed null clears the stored one when the
        // user has removed it.
        a.push_back({"pic_big", r.picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.picture)});
    }
    if (sw.weightShown)
        a.push_back({"C_PESO_INDIVIDUAL", r.pesoIndividual});
    if (sw.predialShown) {
        a.push_back({"B_CUENTA_PREDIAL", r.bPredial});
        a.push_back({"NO_CUENTA_PREDIAL", r.noPredial.trimmed()});
    }
    // A hidden presentation is stored as 1, not 0: recipe quantities are divided by it, and
    // setRecipeQuantity refuses 0.
    a.push_back({"PRESENTACION", sw.presentacionShown ? r.presentacion : 1.0});
    // The code is derived from the index and both are stored together, so the two columns agree.
    a.push_back({"OBJ_IMPUESTO", objImpuestoCode(r.indexObjImp)});
    a.push_back({"INDEX_OBJIMP", r.indexObjImp});
    return a;
}

// The loaded values of the columns this change writes.
ReadCheck asLoaded(const SaveRequest &req)
{
    // Without a loaded snapshot the check is returned with no rows added.
    ReadCheck check;
    if (req.loaded.empty())
        return check;
    QStringList columns;
    // insert is false because the columns must be those that productUpdate writes. Other loaded
    // columns are dropped: if only the stock changed elsewhere and this save writes neither stock
    // nor variants, the save goes ahead.
    for (const Assignment &a : rowValues(req.record, req.sw, false))
        columns << a.column;
    // With variants on screen the product's stock is compared too, although rowValues lists it
    // only for direct editing.
    if (req.sw.variantsShown)
        columns << QStringLiteral("INV_QTY");
    ReadCheck::Columns written;
    // Case must be ignored here, since the same column can appear as "inv_qty" and "INV_QTY".
    for (const auto &l : req.loaded)
        if (columns.contains(l.first, Qt::CaseInsensitive))
            written.push_back(l);
    check.row(QStringLiteral("products"), req.record.id, written);
    if (req.sw.variantsShown)
        check.add(req.variantsLoaded);
    return check;
}

// Columns, marks and values grow together, so each mark meets its value. The id comes first and
// must already be set.
SqlStatement productInsert(const ProductRecord &r, const SaveSwitches &sw)
{
    QStringList cols{QStringLiteral("id")}, marks{QStringLiteral("?")};
    QVariantList values{r.id};
    for (const Assignment &a : rowValues(r, sw, true)) {
        cols << a.column;
        marks << QStringLiteral("?");
        values << a.value;
    }
    // The last two columns take SQL literals instead of marks and so add nothing to the bound
    // values.
    cols << QStringLiteral("B_SENDONLINE") << QStringLiteral("DATE_UPDATE_COSTO");
    marks << QStringLiteral("0") << QStringLiteral("current_date");
    return {QStringLiteral("insert into products (%1) values (%2)").arg(cols.join(QLatin1Char(',')),
                                                                        marks.join(QLatin1Char(','))),
            values};
}

// The marks are filled by position: the cost for the previous-cost comparison, then one value per
// column, and the id for the where clause last. With a stored cost of 10, a new cost of 12 makes
// the previous cost 10; saving 10 again leaves the previous cost as it was.
SqlStatement productUpdate(const ProductRecord &r, const SaveSwitches &sw)
{
    // The previous cost is taken from the stored row before the cost changes.
    QStringList sets{QStringLiteral("PRICE_COSTO_PREVIO = iif(price_cost <> ?, price_cost, PRICE_COSTO_PREVIO)")};
    QVariantList values{r.cost.toSql()};
    for (const Assignment &a : rowValues(r, sw, false)) {
        sets << a.column + QStringLiteral(" = ?");
        values << a.value;
    }
    sets << QStringLiteral("B_SENDONLINE = 2") << QStringLiteral("DATE_UPDATE_COSTO = current_date");
    values << r.id;
    return {QStringLiteral("update products set %1 where id = ?").arg(sets.join(QStringLiteral(", "))), values};
}

// The staging tables as statements for the product `id`; an update deletes its old rows first.
SqlScript stagingScript(const QSqlDatabase &local, int id, bool update)
{
    // A new product has no rows in the target tables, so only an update asks for the deletion.
    const quint16 options = woRows | woPeriodicCommit | (update ? woDeleteFirst : 0);
    struct Copy {
        const char *source, *target, *key, *excluded;
    };
    // Each entry gives the staging table, the table it is copied to, the column that holds the
    // product's id there and the staging column to leave out; kit_parts leaves out none.
    const Copy copies[] = {{"prices_shadow", "products_prices", "id_product", "id"},
                           {"PRICE_DEFINITIONS_MODS", "products_prices_mods", "id_p", "id_m"},
                           {"kit_parts", "products_kits", "ID_PRODMAIN", ""}};
    SqlScript all;
    for (const Copy &c : copies) {
        const QString source = QString::fromLatin1(c.source);
        // A new product without time modifiers needs no statements for them. An update must not
        // skip an empty table, because its old modifiers still have to be deleted.
        if (!update && source == QLatin1String("PRICE_DEFINITIONS_MODS") &&
            scalarInt(local, QStringLiteral("select count(*) from PRICE_DEFINITIONS_MODS")) == 0)
            continue;
        // For product 42 this gives text such as "id_product=42". The delete condition receives it
        // only on an update, while the argument after the excluded column receives it on every
        // save.
        const QString key = QString::fromLatin1(c.key) + QLatin1Char('=') + QString::number(id);
        SqlScript out;
        write_table_sql_script({local, source, {}, {}}, 0, options, update ? key : QString(), out, 300,
                               QString::fromLatin1(c.excluded), key, QString::fromLatin1(c.target),
                               QStringLiteral("mm/dd/yyyy"), QStringLiteral("hh:mm:ss"));
        all += out;
    }
    return all;
}

// The child lists are not compared with what is stored: each is deleted and inserted again from
// the editor. Apart from the relations, a table whose switch is off is not touched. For a new
// product the deletions find nothing.
SqlScript childScript(TdmData &dm, const SaveRequest &req, int id)
{
    const SaveSwitches &sw = req.sw;
    SqlScript s;
    if (sw.multiTax) {
        s.append({QStringLiteral("delete from PRODUCTS_IMPUESTOS where ID_PRODUCTO = ?"), {id}});
        for (const TaxRow &t : stagedTaxes(dm.dbLocal()))
            s.append({QStringLiteral("insert into PRODUCTS_IMPUESTOS (id_producto, id_tax) values (?, ?)"), {id, t.idTax}});
    }
    // With the product's serial flag off, the stored serials are left alone.
    if (sw.serialsInUse && req.record.bSeries == 1) {
        // Only unsold serials are deleted, so the sales history keeps its rows. Each insert
        // selects from rdb$database, Firebird's one-row table, so that a where clause can be
        // attached; it also lets a serial listed twice in only once.
        s.append({QStringLiteral("delete from PRODUCTS_SERIALS where id_prod = ? and f_used = 0"), {id}});
        // A serial already sold stays as it is.
        for (const QString &serial : req.serials)
            s.append({QStringLiteral("insert into PRODUCTS_SERIALS (id_prod, serial, f_used) select ?, ?, 0 "
                                     "from rdb$database where not exists (select 1 from PRODUCTS_SERIALS "
                                     "where id_prod = ? and serial = ?)"),
                      {id, serial, id, serial}});
    }
    // This deletion depends on no switch: clearing the product's relation flag removes its stored
    // relations, since the inserts below are then skipped.
    s.append({QStringLiteral("delete from product_ids_relation where id_p_m = ?"), {id}});
    if (sw.relationsInUse && req.record.bRelation == 1)
        for (const RelatedProduct &p : req.related)
            s.append({QStringLiteral("insert into product_ids_relation (id_p_m, id_p_d) values (?, ?)"), {id, p.id}});
    if (sw.autoparts) {
        s.append({QStringLiteral("delete from ASOCIACIONES where ID_PRODUCTO = ?"), {id}});
        for (const VehicleModel &m : req.models)
            s.append({QStringLiteral("insert into ASOCIACIONES (ID_PRODUCTO, ID_BRAND, ID_MODEL, YEAR1, YEAR2, OEM, "
                                     "ORIGINAL_PART) values (?,?,?,?,?,?,?)"),
                      {id, m.idMarca, m.idModelo, m.year1, m.year2, m.oem, m.originalPart}});
    }
    return s;
}

// A direct stock edit made here ("S/D"): b_update 0 on a new product, 1 with the stock it had.
SqlStatement stockLog(const TdmData &dm, const ProductRecord &r, int bUpdate, double qtyPrev)
{
    // qty is the resulting stock and not the difference: a change from 5 to 8 is stored as qty 8
    // and QTY_PREV 5.
    return {QStringLiteral("insert into IN_INVENTORI_APP (id_producto, qty, id_user, date_, time_, str_phone, b_update, "
                           "QTY_PREV) values (?, ?, ?, current_date, current_time, 'S/D', ?, ?)"),
            {r.id, r.invQty, dm.FIdUser, bUpdate, qtyPrev}};
}

// Starts as the entry for an added product, code 14, and an update replaces it with 25 for a price
// change or 15 for any other change.
SqlStatement auditRow(TdmData &dm, const SaveRequest &req)
{
    const QString desc = req.record.descShort;
    QString reason = QStringLiteral("SE AGREGO PRODUCTO : ") + desc;
    int code = 14;
    QString detail;
    if (req.tag == 1) {
        // The prices are compared as text, so pricesBefore must have the format of priceSnapshot.
        // The snapshot begins with the cost, so a new cost alone also counts as a price change. It
        // reads the staged prices, which must still be in the terminal's table at this point.
        const QString after = priceSnapshot(dm.dbLocal(), req.record.cost);
        if (after != req.pricesBefore) {
            reason = QStringLiteral("SE MODIFICÓ PRECIO : ") + desc;
            code = 25;
            detail = QStringLiteral("PRECIOS INICIALES:\r\n") + req.pricesBefore + QStringLiteral("\r\nPRECIOS NUEVOS:\r\n") +
                     after + QStringLiteral("\r\n");
        } else {
            reason = QStringLiteral("SE MODIFICÓ PRODUCTO : ") + desc;
            code = 15;
        }
    }
    return {QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) "
                           "values (CURRENT_TIMESTAMP, ?, ?, ?, ?, 0)"),
            {dm.FIdUser, reason.left(1000), code, detail}};
}

} // namespace

// All switches that add a column are turned on, because it is not known on opening which ones the
// save will use; asLoaded later narrows the list. Only the column names matter here, so an empty
// record is enough.
ReadCheck::Columns productAsLoaded(const QSqlDatabase &main, int id)
{
    SaveSwitches every;
    every.weightShown = every.predialShown = every.presentacionShown = every.prestamoShown = every.directStock = true;
    QStringList columns;
    for (const Assignment &a : rowValues(ProductRecord{}, every, false))
        columns << a.column;
    return ReadCheck::columnsNow(main, QStringLiteral("products"), id, columns);
}

// The fixed order by id lets unchanged rows compare equal between two readings.
ReadCheck variantsAsLoaded(const QSqlDatabase &main, int id)
{
    return ReadCheck().readQuery(main,
                                 QStringLiteral("select id, code_color, clv_color, desc_, precio_venta, precio_mayoreo, "
                                                "existencia, tallas, b_existe from PRODUCTS_TALLASCOLORES where "
                                                "id_producto = ? order by id"),
                                 {id});
}

// The request stays as it came; r is a working copy, because the id, the barcode and the other
// codes may only be settled during the save.
SaveResult saveProduct(TdmData &dm, const SaveRequest &req)
{
    SaveResult result;
    ProductRecord r = req.record;
    const bool update = req.tag == 1;
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        result.error = tx.error();
        return result;
    }
    // Flags set in result before this call, such as changedMeanwhile or duplicateKind, reach the
    // caller together with the error.
    auto failed = [&](const QString &error) {
        tx.rollback();
        result.error = error;
        return result;
    };
    // A database error thrown by a query or while a script is being built ends in the same
    // rollback as a refused statement.
    try {
        if (update) {
            // A product that another till removed meanwhile is not created again.
            if (!loadProduct(dm.dbQXV2(), r.id))
                return failed(QStringLiteral("No se encontró el registro a actualizar."));
            // Compared inside the transaction and before the first write, so that the save does
            // not run into its own changes.
            if (!asLoaded(req).holds(dm.dbQXV2())) {
                result.changedMeanwhile = true;
                return failed(ChangedMeanwhileMessage);
            }
        } else {
            // The id is taken before the insert because the child rows and the automatic barcode
            // need it. A Firebird generator does not go back on rollback, so a failed save leaves
            // a gap in the ids.
            r.id = scalar(dm.dbQXV2(), QStringLiteral("select gen_id(gen_products_id, 1) from rdb$database")).toInt();
        }
        // Product 1234 gets the barcode "1234". It can match a barcode typed earlier for another
        // product, and checkProduct could not see that because the id did not exist yet.
        if (req.sw.automaticBarcode && !update) {
            r.barcode = QString::number(r.id);
            if (code_in_use(dm.dbQXV2(), r.barcode, r.id, CodeKind::Barcode) > 0) {
                result.duplicateKind = 2;
                return failed(QStringLiteral("El código de barras del producto está duplicado."));
            }
        }
        // Codes that are not in use copy the barcode, so this must come after the automatic
        // barcode has been set.
        if (!req.sw.codeInUse)
            r.code = r.barcode;
        if (!req.sw.codeExInUse)
            r.codeEx = r.barcode;

        SqlScript script;
        if (update) {
            // The direct stock entry is skipped for a product with sizes and colours.
            if (req.sw.directStock && req.record.bTallas == 0)
                script.append(stockLog(dm, r, 1, req.qtyPrev));
            script.append(productUpdate(r, req.sw));
            // Compared after the codes above are settled, so a supplied barcode that also becomes
            // the code is recorded with its final values. Saving unchanged codes adds no history
            // row.
            if (r.code != req.codeOld || r.barcode != req.barcodeOld)
                script.append({QStringLiteral("insert into products_code_hist (code_old, barcode_old, code_new, "
                                              "barcode_new) values (?, ?, ?, ?)"),
                               {req.codeOld, req.barcodeOld, r.code, r.barcode}});
        } else {
            script.append(productInsert(r, req.sw));
            if (req.sw.directStock)
                script.append(stockLog(dm, r, 0, 0));
        }
        // The product's own statement comes before those of its staged and child tables, so its
        // row exists when theirs are written.
        script += stagingScript(dm.dbLocal(), r.id, update);
        script += childScript(dm, req, r.id);
        if (!tx.exec(script))
            return failed(tx.error());
        // The variants are saved after the product row exists. These calls report through the data
        // module, so the error text comes from there and not from tx.
        if (req.sw.variantsShown) {
            const auto saved = update ? qv::inventory::update_tallascolores(dm, r.id, req.deletedVariants)
                                      : qv::inventory::insert_tallascolores(dm, r.id);
            if (!saved)
                return failed(dm.lastScriptError());
        }
        // The audit entry belongs to the same transaction, so a save that is undone leaves no
        // entry behind.
        if (!tx.exec(auditRow(dm, req)))
            return failed(tx.error());
    } catch (const DbError &e) {
        return failed(QString::fromUtf8(e.what()));
    }
    if (!tx.commit()) {
        result.error = tx.error();
        return result;
    }
    // Success and the id are reported only after the commit; for a new product this is how the
    // caller learns its id.
    result.ok = true;
    result.id = r.id;
    return result;
}

} // namespace qv::products
