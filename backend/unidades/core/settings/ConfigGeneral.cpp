/*
 * Ties the general settings to columns of row 1 of CONFIG through a single list, and reads and
 * prepares changes to the price definitions. A GeneralValues holds one integer for each entry of
 * generalSwitches, at the same position, and the load, the lookups by column and the update all
 * rest on that match. Nothing here writes to the database: changes come back as an SqlScript, and
 * the state they rely on as a ReadCheck, for the caller to run. The check has to be taken when the
 * values are loaded, not when they are saved.
 */
#include "core/settings/ConfigGeneral.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/settings/RowReads.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::config {

namespace {
using K = SwitchKind;
using G = SwitchGroup;
} // namespace

// A new entry joins the load, the update and generalAsLoaded at once, so its column has to exist
// in CONFIG. Code that needs one setting should look it up by column through valueOf or setValue,
// because inserting an entry shifts the positions of those after it.
const std::vector<GeneralSwitch> &generalSwitches()
{
    // Built on the first call and kept for the life of the program, so the returned reference and
    // the column pointers inside stay valid.
    static const std::vector<GeneralSwitch> list = {
        {"TAX_INCLUDED", "chTaxInclude", "Precio venta incluyen IVA", K::Check, G::Producto},
        {"TAX_INCLUDED_COMPRA", "chTaxPrecioCompra", "Precio compra incluyen IVA", K::Check, G::Producto},
        {"USE_PRICES_FOR_PROVEEDOR", "chProveedor", "% Ganancia por proveedor", K::Check, G::Producto},
        {"B_SENDBILL_AUTO", "chSendbill", "Enviar facturas por Email en automático", K::Check, G::Facturacion},
        {"use_ret_iva", "chIva", "Usar retención IVA", K::Check, G::Facturacion},
        {"PERCENT_G_WITHTAX", "chPercentG", "% de ganancia incluye IVA", K::Check, G::Producto},
        {"USE_CAT_CATEGORIA", "chCategoria", "Usar catálogo de categorías", K::Check, G::Producto},
        {"USE_CAT_MARCAS", "chMarcas", "Usar catálogo de marcas", K::Check, G::Producto},
        {"USE_CAT_GRUPO1", "chCatGrupo1", "Usar catálogo de Grupo1", K::Check, G::Producto},
        {"USE_CAT_GRUPO2", "chCatGrupo2", "Usar catálogo de Grupo 2", K::Check, G::Producto},
        {"RFC_REPETIDOS_CLIENTES", "chRfcRepetido", "Permitir RFC repetido en clientes", K::Check, G::Cliente},
        {"B_BLOQUEAR_TIMBRADO", "chBloquearTimbrado", "Bloquear timbrado de facturas", K::Check, G::Facturacion},
        {"NOT_USE_CODE", "chNotCode", "No usar código de productos", K::Check, G::Producto},
        {"NOT_USE_CODE_PROV", "chNotProvCode", "No usar código de proveedor", K::Check, G::Producto},
        {"B_MUTIIMPUESTOS", "chMultiImpuesto", "Activar multiimpuesto", K::Check, G::Producto},
        {"b_showparts_kit", "chPrintpartkit", "Imprimir partes de KIT en notas", K::Check, G::PuntoVenta},
        {"B_REG_1_X_1", "chViewPos", "No agrupar productos", K::Check, G::PuntoVenta},
        {"TIME_REFRESH_DOC_ESPERA", "spnespera", "Actualizar documentos de espera cada", K::Number, G::General},
        {"B_PRINT_ESPERA_CATE", "chPrintEsperacate", "Modo restaurante", K::Check, G::Restaurante},
        {"B_PREVIEW_PRINT_CATE", "chPreviewPrintCate", "Vista previa de para comandas", K::Check, G::Restaurante},
        {"B_SAVE_TMP_VENTARAPIDA", "chVentasR", "Guardar ventas rápidas en espera", K::Check, G::Restaurante},
        {"B_EDIT_DATEDOC", "chFondoCajaG", "Editar fecha en documento (Permiso)", K::Check, G::PuntoVenta},
        {"B_USE_NO_SERIES", "chSerie", "Usar número de serie", K::Check, G::Producto},
        {"B_RELATION_PROD_PRD_CODEBAR", "chRelational", "Relacionar por el mismo código ", K::Check, G::Producto},
        {"B_SERVICIOS_PRESTAMO", "chRenta", "Salida/entrada de envases  (Expendios).  Vigencia", K::Check, G::Modulos},
        {"DAY_LIMITEPRESTAMO", "spnVigencia", "", K::Number, G::Modulos},
        {"B_VIEW_IMG", "chImg", "Mostrar imagenes", K::Check, G::PanelImagenes},
        {"N_TIPO_IMG", "cbTipo", "Visualización de imagen", K::List, G::PanelImagenes},
        {"N_SIZE_IMG", "spnImg", "Tamaño de imagen", K::Number, G::PanelImagenes},
        {"N_SIZE_CODE", "spntcode", "Tamaño de código", K::Number, G::PanelImagenes},
        {"N_SIZE_DESC", "spntDesc", "Tamaño de descripción", K::Number, G::PanelImagenes},
        {"N_SIZE_CATEGORIA", "spnTcat", "Tamaño de categoría", K::Number, G::PanelImagenes},
        {"B_VIEW_CODE", "chCode", "Mostrar código", K::Check, G::PanelImagenes},
        {"B_PRINTPEDIDO", "chPrinterpedidos", "Imprimir pedidos en el punto de venta", K::Check, G::PuntoVenta},
        {"B_VIEW_NOT_PROCESADOS", "chNotprocesados", "Mostrar unicamente pedidos pendientes.", K::Check, G::PuntoVenta},
        {"B_SHOWDATACOSTO", "chModulocostos", "Módulo de precios y costos", K::Check, G::Modulos},
        {"B_SHOWAREAVENTAS", "chModuloVentas", "Módulo  de punto de venta", K::Check, G::Modulos},
        {"B_USER_SEND_OUT", "chUserOutSend", "Habilitar usuario a quien se entrega la salida.", K::Check, G::EntradaSalida},
        {"B_VENDEDOR", "chVendedor", "Activar selección de vendedor", K::Check, G::PuntoVenta},
        {"B_DISC_IN_ORDEN", "chOrderentrega", "Descontar venta con orden de entrega  ", K::Check, G::PuntoVenta},
        {"B_MESAS", "chMesas", "Activar mesas", K::Check, G::Restaurante},
        {"B_VIEWTIPCAMBIO", "chCambio", "Tipo de cambio en punto de venta", K::Check, G::PuntoVenta},
        {"B_PRINTPAGARE", "chPagare", "Imprimir pagaré en punto de venta", K::Check, G::PuntoVenta},
        {"B_SHOWCALENDAR_P", "chCalendariov", "Mostrar calendario de pedidos", K::Check, G::Modulos},
        {"B_BARCODEAUTOMATICO", "chCodebarAuto", "Generar código de barras en automático", K::Check, G::Producto},
        {"B_ACTIVATE_CRED_CORRIDA", "chCorrida", "Activar corrida en créditos", K::Check, G::Cliente},
        {"B_BILLGLOB_NO_TICKET", "chDesactivarnoVglb", "Quitar # de folios en la descripción de facturas globales", K::Check, G::Facturacion},
        {"B_FORMATO_DISTRI", "chFormatodist", "Activar formato de distribuidor", K::Check, G::Cliente},
        {"B_SHOWNOTASQTY", "chShoQtyNotas", "Capturar notas en el formulario de cantidad de productos", K::Check, G::PuntoVenta},
        {"B_DESSC_NEG", "chQtyNegativo", "Permitir existencia en negativo", K::Check, G::Restaurante},
        {"B_PROD_PRICE_0", "chPrecio0", "Permitir ventas con precio en 0", K::Check, G::Restaurante},
        {"B_USE_TEMPORALES_PAGADOS", "chTemporalespagados", "Estatus pagado en temporales", K::Check, G::PuntoVenta},
        {"B_AREA_ENTREGA", "chAreaentregaPartida", "Campo de área de entrega  x producto", K::Check, G::PuntoVenta},
        {"B_PRESENTACION", "chPresentacion", "Capturar presentación", K::Check, G::Producto},
        {"B_INSUMOS_KIT", "chInsumos", "Agregar insumos al kit", K::Check, G::Producto},
        {"B_OCULTARINSUMOS", "chOcultarisumos", "Ocultar insumos al vender ", K::Check, G::PuntoVenta},
        {"B_SAVEPDFTEMP", "chSavepdftmp", "Guardar PDF del temporal  en ventas", K::Check, G::PuntoVenta},
        {"B_PERC_COMISION_PAGOTRJ", "chPercTarjetas", "Agregar % por pago con tarjeta.", K::Check, G::PuntoVenta},
        {"USE_CAT_PROD_PRECARGADOS", "chPrecargado", "Activar catálogo precargado", K::Check, G::EntradaSalida},
        {"B_QTY_CODE_BAR", "chCodebarqty", "Agregar número de productos al capturar código de barras", K::Check, G::PuntoVenta},
        {"B_CATS_PRODS_CLIENTE", "chCatsclientes", "Crear catálogo con precios predefinidos por cliente.", K::Check, G::Cliente},
        {"B_VIEW_NOTES_PRODS", "chViewDeslong", "Mostrar descripción larga en listas POS", K::Check, G::PuntoVenta},
        {"B_MOD_AD_PTV", "chModPTV", "Visualizar módulo adicional cajero", K::Check, G::Modulos},
        {"B_MOD_AD_BILL", "chOnlyBill", "Visualizar módulo solo facturación", K::Check, G::Modulos},
        {"B_OCULTAR_CROQUIS", "chCroquismesas", "Ocultar el croquis de mesas ", K::Check, G::Restaurante},
        {"B_SELECT_CHOFER", "chChofer", "Seleccionar chofer repartidor", K::Check, G::PuntoVenta},
        {"B_SIMPLE_R_VENTAS", "chReporteSimple", "Resumen de ventas simple (Solo ventas a crédito y abonos)", K::Check, G::Producto},
        {"B_CALENDARIO_RENTA", "chRentaProd", "Calendario de renta para inventario ", K::Check, G::Modulos},
        {"B_SUBGRUPO_CLIENTE", "chSubGrupoC", "Capturar SubGrupo relacionado ", K::Check, G::Cliente},
        {"B_SHOW_DT_RECOGER_PED", "chActivateDtRecoger", "Activar fecha para pasar a recoger inventario rentado.", K::Check, G::PuntoVenta},
        {"B_VENTA_AGUA_GARRAFONES", "chPurificadora", "Módulo de llenado de botellones", K::Check, G::Modulos},
        {"B_SEND_WHATSAPP", "chWhatsapp", "Usar WhatsApp", K::Check, G::Facturacion},
        {"B_PRINT_CANCELADOS_R", "chPrintcancelar", "Imprimir cancelaciones ", K::Check, G::Restaurante},
    };
    return list;
}

// Gives the position of a column in generalSwitches, or -1 when it is not there; valueOf and
// setValue test for that before indexing. Case is ignored because the list mixes both: USE_RET_IVA
// finds use_ret_iva at position 4.
int switchIndex(const QString &column)
{
    const auto &list = generalSwitches();
    for (size_t i = 0; i < list.size(); ++i)
        if (column.compare(QLatin1String(list[i].column), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const QStringList &imageFitNames()
{
    static const QStringList names = {QStringLiteral("ifmFill"), QStringLiteral("ifmFit"), QStringLiteral("ifmNormal"),
                                      QStringLiteral("ifmProportionalStretch"), QStringLiteral("ifmStretch")};
    return names;
}

GeneralValues loadGeneralValues(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select first 1 * from config where id = 1")))
        throw DbError(q.lastError().text().toStdString());
    // Starts with a zero for every switch, so a column the row does not have reads as 0, and so
    // does a null through toInt.
    GeneralValues values(generalSwitches().size(), 0);
    // A missing row is an error and not a set of zeros, which would look like a valid
    // configuration with every switch off.
    if (!q.next())
        throw DbError("CONFIG row 1 is missing");
    const QSqlRecord rec = q.record();
    for (size_t i = 0; i < values.size(); ++i) {
        // Matched by name because the query selects every column; the order of the columns in the
        // table does not matter.
        const int field = rec.indexOf(QLatin1String(generalSwitches()[i].column));
        if (field >= 0)
            values[i] = q.value(field).toInt();
    }
    return values;
}

// An unknown column, or a vector too short to reach its position, reads as 0, which cannot be told
// from a switch that is off. A mistyped name therefore raises no error.
int valueOf(const GeneralValues &values, const QString &column)
{
    const int i = switchIndex(column);
    return i >= 0 && i < int(values.size()) ? values[size_t(i)] : 0;
}

// An unknown column changes nothing and gives no notice, as with valueOf.
void setValue(GeneralValues &values, const QString &column, int value)
{
    const int i = switchIndex(column);
    if (i >= 0 && i < int(values.size()))
        values[size_t(i)] = value;
}

// Works on its own copy, so the caller's values keep what the user entered. It clears settings
// that depend on a switch that is not 1 and never turns anything on.
GeneralValues withDependencies(GeneralValues values)
{
    // TAX_INCLUDED 0 with PERCENT_G_WITHTAX 1 comes out as 0 and 0; with TAX_INCLUDED 1 the second
    // value is kept.
    if (valueOf(values, QStringLiteral("TAX_INCLUDED")) != 1)
        setValue(values, QStringLiteral("PERCENT_G_WITHTAX"), 0);
    // In the same way, a limit of 30 days goes back to 0 while B_SERVICIOS_PRESTAMO is 0, so
    // turning the service on again starts from 0 and not from the old limit.
    if (valueOf(values, QStringLiteral("B_SERVICIOS_PRESTAMO")) != 1)
        setValue(values, QStringLiteral("DAY_LIMITEPRESTAMO"), 0);
    return values;
}

// Writes every column of the list, changed or not, so the input has to start from a full load: a
// vector shorter than the list stores 0 in each column past its end.
SqlScript saveGeneralScript(const GeneralValues &input)
{
    // Applied here as well, so the stored row keeps the dependencies even if the caller did not
    // apply them.
    const GeneralValues values = withDependencies(input);
    QStringList assignments;
    QVariantList bound;
    const auto &list = generalSwitches();
    for (size_t i = 0; i < list.size(); ++i) {
        assignments << QLatin1String(list[i].column) + QStringLiteral(" = ?");
        bound << (i < values.size() ? values[i] : 0);
    }
    SqlScript script;
    // The id is added to the bound values last, after one value per switch, to meet the final
    // marker in the where clause.
    script.push_back({QStringLiteral("update config set ") + assignments.join(QLatin1Char(','))
                          + QStringLiteral(" where id = ?"),
                      bound << 1});
    return script;
}

// Reads the same columns that saveGeneralScript writes, which matters because that update covers
// them all: a switch changed on another till would be overwritten even if this user never touched
// it. Taken later than the values on screen, the check would describe a state the user did not
// see.
ReadCheck generalAsLoaded(const QSqlDatabase &db)
{
    QStringList columns;
    for (const GeneralSwitch &s : generalSwitches())
        columns << QLatin1String(s.column);
    return ReadCheck().readRow(db, QStringLiteral("config"), 1, columns);
}

// Compares only the three tax switches; a change to any other setting gives false. The second
// argument should be the values after withDependencies: raw input with TAX_INCLUDED 0 and
// PERCENT_G_WITHTAX 1, against a loaded 0 and 0, gives true although the save would store 0 and 0
// again.
bool needsPriceRecalculation(const GeneralValues &loaded, const GeneralValues &saved)
{
    for (const char *column : {"TAX_INCLUDED_COMPRA", "TAX_INCLUDED", "PERCENT_G_WITHTAX"}) {
        const QString c = QLatin1String(column);
        if (valueOf(loaded, c) != valueOf(saved, c))
            return true;
    }
    return false;
}

// The order matters: the first statement clears the mark on every price and the second sets it on
// one; reversed, no price would be main. They belong in one transaction, since the first alone
// leaves none marked. An id that matches no row has the same effect.
SqlScript mainPriceScript(int priceDefinitionId)
{
    SqlScript script;
    script.push_back({QStringLiteral("update price_definitions pd set pd.is_main = 0"), {}});
    script.push_back({QStringLiteral("update price_definitions pd set pd.is_main = 1 where pd.id = ?"), {priceDefinitionId}});
    return script;
}

std::vector<CompanyListRow> listCompanies(const QSqlDatabase &db)
{
    return readRows(run(db, QStringLiteral("select id, nombre, rfc from cat_company order by id")),
                    [](const QSqlQuery &q) {
                        return CompanyListRow{q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2))};
                    });
}

namespace {
// priceFrom reads these columns by position, so a change to their order or number has to be made
// in both. The text stops before any where or order by, which each query adds with a leading
// space.
const char *priceColumns = "select id, name, percent, is_main, f_autocreate, b_comparativo from price_definitions";

PriceDefinitionRow priceFrom(const QSqlQuery &q)
{
    return {q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDouble(), q.value(3).toInt(), q.value(4).toInt(),
            q.value(5).toInt()};
}
} // namespace

std::vector<PriceDefinitionRow> listPriceDefinitions(const QSqlDatabase &db)
{
    return readRows(run(db, QLatin1String(priceColumns) + QStringLiteral(" order by id")), priceFrom);
}

// Shares its columns and mapping with listPriceDefinitions, so a row read alone is filled exactly
// like one from the list.
bool readPriceDefinition(const QSqlDatabase &db, int id, PriceDefinitionRow *row)
{
    return readFirstRow(run(db, QLatin1String(priceColumns) + QStringLiteral(" where id = ?"), {id}), priceFrom, row);
}

// Covers the five columns that priceDefinitionChangeScript updates; a column added to that update
// has to be added here too, or a change to it by another till would go unnoticed.
ReadCheck priceDefinitionAsLoaded(const QSqlDatabase &db, int id)
{
    return ReadCheck().readRow(db, QStringLiteral("price_definitions"), id,
                               {QStringLiteral("name"), QStringLiteral("percent"), QStringLiteral("is_main"),
                                QStringLiteral("f_autocreate"), QStringLiteral("b_comparativo")});
}

// Sets is_main on this row alone. Making it the main price also means clearing the mark on the
// others, which is what mainPriceScript does.
SqlScript priceDefinitionChangeScript(const PriceDefinitionRow &row)
{
    // A negative percent is stored as 0: -5 becomes 0, while 12.5 stays 12.5.
    return {{QStringLiteral("update price_definitions set name = ?, percent = ?, is_main = ?, f_autocreate = ?, "
                            "b_comparativo = ? where id = ?"),
             {row.name, qMax(0.0, row.percent), row.isMain, row.fAutocreate, row.bComparativo, row.id}}};
}

// A 0 means there is nothing to choose: either a main price exists or there are no prices at all.
// Otherwise the list's order by id makes the front row the lowest one, so with prices 3 and 5,
// neither of them main, the result is 3, an id that mainPriceScript can take.
int firstPriceWithoutMain(const QSqlDatabase &db)
{
    const std::vector<PriceDefinitionRow> rows = listPriceDefinitions(db);
    for (const PriceDefinitionRow &p : rows)
        if (p.isMain == 1)
            return 0;
    return rows.empty() ? 0 : rows.front().id;
}

} // namespace qv::config
