// Product look-ups of the main data module: which product a scanned code names,
// the main window's product list and small catalogue look-ups. The stock checks
// of a document line and the copies into the working copy are sales members.

#include "core/modules/dm_data.h"

#include "core/db/DbValues.h"
#include "core/modules/ProductListSql.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/db/Query.h"
#include "core/modules/dm_datalocal.h"

#include <QDate>
#include <algorithm>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");

// Gives the fewest digits that read back as the same double, so a quantity of 2.5 shows as "2.5"
// and 0.1 as "0.1" in the stock message.
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Runs on the main database through the global dmData, not through a module passed in, so dmData
// must be set before the first call. The cursor lives only for this call; the rows stay available
// in the table.
void fillMemory(qv::MemoryTable &table, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql, values);
    table.copyFrom(q);
}

} // namespace

// Fills ApibData from the product's row. When the id does not exist it returns false before the
// first assignment, so the block keeps whatever the caller had in it. The values are read by
// position: a column added to or moved in the select shifts the indexes below.
bool TdmData::LocateProduct(int APID, TProductInfoBlock &ApibData)
{
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select id, id_unit, id_class, desc_short, inv_min, inv_max, inv_qty, "
                                         "code, barcode, f_virtual, f_is_kit, f_is_weighted, price_cost, "
                                         "f_price_volatile, f_desc_volatile, com_perc, id_tax "
                                         "from products where id = ?"),
                          {APID});
    if (!q.next())
        return false;
    ApibData.nID = q.value(0).toInt();
    ApibData.nIDprd = q.value(1).toInt();
    ApibData.nIDclass = q.value(2).toInt();
    ApibData.strName = qv::dbText(q.value(3));
    ApibData.nMin = q.value(4).toDouble();
    ApibData.nMax = q.value(5).toDouble();
    ApibData.nQty = q.value(6).toDouble();
    ApibData.strCode = qv::dbText(q.value(7));
    ApibData.strBarcode = qv::dbText(q.value(8));
    // Flags count as set only when the column is exactly 1; NULL converts to 0 and reads as false.
    ApibData.bIsVirtual = q.value(9).toInt() == 1;
    ApibData.bIsKit = q.value(10).toInt() == 1;
    ApibData.bIsWeighted = q.value(11).toInt() == 1;
    ApibData.curPrice = qv::Currency::fromVariant(q.value(12));
    ApibData.bPriceVolatile = q.value(13).toInt() == 1;
    ApibData.bDescVolatile = q.value(14).toInt() == 1;
    // The table keeps a percentage and the block a fraction: 5 becomes 0.05.
    ApibData.dComPerc = q.value(15).toDouble() / 100.0;
    ApibData.nTaxID = q.value(16).toInt();
    return true;
}

// Turns typed or scanned text into a product id, 0 meaning no usable answer: empty text, nothing
// found, or several products matching. With TypeSearch 0 the text is a code, tried column by
// column; with another value it is the product id itself. Products of a category marked b_notventa
// are not found either way.
int TdmData::function_id_producto(const QString &strCodeBar, int TypeSearch)
{
    // The left join with coalesce keeps products that have no category, or whose category leaves
    // the mark NULL. "first 2" is enough to tell one match from several. The text ends in "and",
    // so a condition must follow it.
    const QString sellable = QStringLiteral("select first 2 p.id from products p left join cat_cats c on c.id = p.id_cat "
                                            "where coalesce(c.b_notventa,0) <> 1 and ");
    // The one product a condition finds; -1 when none does, 0 when several do.
    const auto only = [this, &sellable](const QString &condition, const QVariant &value) {
        QSqlQuery q = qv::run(dbQXV2(), sellable + condition, {value});
        if (!q.next())
            return -1;
        const int id = q.value(0).toInt();
        // A second row means the condition is ambiguous: one row with id 42 gives 42, two rows
        // give 0.
        return q.next() ? 0 : id;
    };
    if (TypeSearch != 0) {
        bool ok = false;
        const int id = strCodeBar.trimmed().toInt(&ok);
        // The max folds -1 (no such product) into 0, because callers know only 0 as the failure.
        // Text that is not a whole number gives 0 without a query.
        return ok ? std::max(only(QStringLiteral("p.id = ?"), id), 0) : 0;
    }
    // A typed code is the barcode, else the product's own code, else its supplier code
    // (each only where the shop uses it).
    const QString code = strCodeBar.trimmed().toUpper();
    if (code.isEmpty())
        return 0;
    // The barcode is looked for in the statement that reads the two switches: a scan
    // that a barcode ends takes one statement.
    QSqlQuery first = qv::run(dbQXV2(),
                              QStringLiteral("select s.not_code, s.not_code_prov, p.id from (select first 1 "
                                             "coalesce(not_use_code, 0) not_code, coalesce(not_use_code_prov, 0) "
                                             "not_code_prov from config) s left join (")
                                  + sellable + QStringLiteral("upper(trim(p.barcode)) = ?) p on 1 = 1"),
                              {code});
    QStringList columns;
    // Both codes are searched when config has no row, the same as when its switches are NULL or 0.
    bool useCode = true, useCodeProv = true;
    if (first.next()) {
        useCode = first.value(0).toInt() != 1;
        useCodeProv = first.value(1).toInt() != 1;
        if (!first.value(2).isNull()) {
            const int id = first.value(2).toInt();
            // A barcode shared by two products ends the search with 0; it does not go on to the
            // other codes.
            return first.next() ? 0 : id;
        }
    } else {
        // Without a config row the joined statement returns nothing, even for a barcode that
        // exists, so the barcode has to be searched again, ahead of the other columns.
        columns << QStringLiteral("p.barcode");
    }
    if (useCode)
        columns << QStringLiteral("p.code");
    if (useCodeProv)
        columns << QStringLiteral("p.code_ex");
    for (const QString &column : columns) {
        // Only -1 moves on to the next column. If p.code matches two products the result is 0 and
        // p.code_ex is not tried, so an ambiguous code never resolves to a different product by a
        // later column.
        const int id = only(QStringLiteral("upper(trim(%1)) = ?").arg(column), code);
        if (id >= 0)
            return id;
    }
    return 0;
}

// Tests existence alone: unlike function_id_producto it also accepts products of categories that
// are not for sale.
bool TdmData::Locate_prods(int nIdp)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select count(*) from products where id = ?"), {nIdp}).toInt() > 0;
}

// Compares the requested quantity with what is pending for this product over all the supplier's
// entries, and shows its own message before returning false. An equal amount passes: with 5
// pending, 5 is accepted and 5.5 refused.
bool TdmData::validate_prod_pendientes_prov(int idProducto, int idProveedor, double nQty)
{
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select pr.name, coalesce(sum(di.qty_pendiente_in),0) "
                                         "from depot_in_items di join depot_in d on d.id = di.id_in "
                                         "left join cat_provs pr on pr.id = d.id_prov "
                                         "where di.id_product = ? and d.id_prov = ? "
                                         "group by pr.name, di.id_product"),
                          {idProducto, idProveedor});
    // Because of the group by, a supplier with no entry lines for the product yields no row
    // instead of a zero sum, which separates this message from the shortage below.
    if (!q.next()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró el registro del proveedor ."), mtError, mbOK);
        return false;
    }
    const QString supplier = qv::dbText(q.value(0));
    const double pending = q.value(1).toDouble();
    if (pending < nQty) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cantidad de producto solicitado es mayor al del almacen : \n\r"
                                                  "Solicitado = ")
                                       + shortest(nQty) + QStringLiteral("\n\r") + QStringLiteral("Existencia = ")
                                       + shortest(pending) + QStringLiteral("\n\r") + QStringLiteral("Proveedor = ")
                                       + supplier + QStringLiteral("\n\r"),
                                   mtError, mbOK);
        return false;
    }
    return true;
}

// Adds up the pending quantity over all suppliers, leaving out negative lines: 4 and -1 give 4
// here, while validate_prod_pendientes_prov would sum them to 3.
double TdmData::prod_pendientes_for_id(int idProducto)
{
    return qv::scalar(dbQXV2(),
                      QStringLiteral("select coalesce(sum(qty_pendiente_in),0) from depot_in_items "
                                     "where id_product = ? and qty_pendiente_in > 0"),
                      {idProducto})
        .toDouble();
}

// Reloads the product list, or closes it: a call without bFiltro while the list is open only
// empties it, and the next such call loads it again. A caller that wants a refresh of an open list
// must pass bFiltro.
void TdmData::load_viewproductos(bool bActivos, int idProv, int idCat, const QString &strdesc, const QString &strNotas,
                                 bool bFiltro, const QString &strCode, const QString &strCodebar, bool bPanel)
{
    const int layaways = qv::scalar(dbQXV2(), qv::openLayawaysSql()).toInt();
    if (!bFiltro && sqlProdViewActive) {
        sqlProdView.clear();
        sqlProdViewActive = false;
        sqlProdViewRow = -1;
        return;
    }

    const qv::SqlStatement st = qv::productListSql(bActivos, idProv, idCat, strdesc, strNotas, strCode, strCodebar,
                                                   bPanel, activate_mesas(), layaways > 0);
    // The old row number belongs to the previous contents, so it is dropped before loading; it
    // stays -1 if the fill fails or the selected product is not in the new list.
    sqlProdViewRow = -1;
    try {
        fillMemory(sqlProdView, st.sql, st.values);
        // Set only after the fill succeeded, since the next call without a filter decides by this
        // flag whether to close or load.
        sqlProdViewActive = true;
    } catch (const qv::DbError &e) {
        // The list stays closed; the screen shows it empty.
        sqlProdView.clear();
        sqlProdViewActive = false;
        Bitacora(QStringLiteral("load_viewproductos: ") + QString::fromStdString(e.what()));
        return;
    }
    // Puts the cursor back on the product selected before the reload, looked up by id because its
    // position may have changed with the filters.
    if (FIDProd > 0) {
        const int id = sqlProdView.fieldIndex(QStringLiteral("ID"));
        for (int row = 0; row < sqlProdView.rowCount(); ++row)
            if (sqlProdView.data(sqlProdView.index(row, id)).toInt() == FIDProd) {
                sqlProdViewRow = row;
                break;
            }
    }
}

// A NULL factor converts to 0, so a caller must check before dividing by it.
double TdmData::factor_unidad(int nID)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select factor from cat_units where id = ?"), {nID}).toDouble();
}

int TdmData::getIdTax(int nIDP)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select id_tax from products where id = ?"), {nIDP}).toInt();
}

double TdmData::GetTaxPerc(int nTaxID)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select perc from cat_taxes where id = ?"), {nTaxID}).toDouble();
}

QString TdmData::Str_Marca(int nId)
{
    return qv::dbText(qv::scalar(dbQXV2(), QStringLiteral("select name from cat_brands where id = ?"), {nId}));
}

QString TdmData::Get_Unit(int nId)
{
    return qv::dbText(qv::scalar(dbQXV2(), QStringLiteral("select name from cat_units where id = ?"), {nId}));
}

// The sum over a line without tax rows is NULL in SQL; coalesce makes it a zero amount.
qv::Currency TdmData::suma_impuestos(int nIDParts)
{
    return qv::Currency::fromVariant(qv::scalar(
        dbQXV2(), QStringLiteral("select coalesce(sum(importe),0) from documents_parts_imp where id_parts = ?"),
        {nIDParts}));
}

// First of three chained lists: an id chosen here is the key for selectMunicipios, and an id from
// that list is the key for selectLocalidad.
void TdmData::selectEstados(int nID)
{
    fillMemory(sqlEdosearch, QStringLiteral("select s.id, s.name from cat_states s where s.id_pais = ?"), {nID});
}

void TdmData::selectMunicipios(int nID)
{
    fillMemory(sqlCitysearch, QStringLiteral("select s.id, s.name from cat_cities s where s.id_state = ?"), {nID});
}

void TdmData::selectLocalidad(int nID)
{
    fillMemory(sqlLocsearch, QStringLiteral("select l.id, l.name from cat_locs l where l.id_citie = ?"), {nID});
}

void TdmData::select_modelos(int nID)
{
    fillMemory(sqlModelobyid, QStringLiteral("select m.id,m.name from cat_modelo m where m.id_marca = ?"), {nID});
}

// Loads the client's vehicles and returns how many there are. The left joins keep a vehicle whose
// brand, model or colour is not in its catalogue.
int TdmData::select_vehiculos(int nID)
{
    fillMemory(sqlXIDVehiculos,
               QStringLiteral("select v.id, v.placa, v.serie, b.name Marca, m.name Modelo, c.desc_ Color "
                              "from vehiculos v left join cat_brands b on b.id = v.id_marca "
                              "left join cat_modelo m on m.id = v.id_modelo "
                              "left join cat_color c on c.id = v.id_color where v.id_cliente = ?"),
               {nID});
    const int count = sqlXIDVehiculos.rowCount();
    if (count == 0)
        sqlXIDVehiculos.clear();
    return count;
}

// A negative rate stands for exempt and is matched by the factor text, since no percentage
// describes it. Zero is an ordinary rate: 0 looks for perc = 0, -1 for "Exento".
int TdmData::id_impuesto_clave(const QString &clave, qv::Currency rate)
{
    if (rate < qv::Currency())
        return qv::scalar(dbQXV2(),
                          QStringLiteral("select first 1 id from cat_taxes where trim(clave) = ? and trim(factor) = ?"),
                          {clave.trimmed(), QStringLiteral("Exento")})
            .toInt();
    return qv::scalar(dbQXV2(), QStringLiteral("select first 1 id from cat_taxes where trim(clave) = ? and perc = ?"),
                      {clave.trimmed(), rate.toDouble()})
        .toInt();
}

QString TdmData::typeProdText(const QVariant &typeprod)
{
    // Must come before the switch: a NULL converts to 0 and would be shown as "Producto".
    if (typeprod.isNull() || !typeprod.isValid())
        return {};
    switch (typeprod.toInt()) {
    case 0: return QStringLiteral("Producto");
    case 1: return QStringLiteral("Servicio");
    default: return {};
    }
}
