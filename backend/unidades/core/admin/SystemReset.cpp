/*
 * Builds and runs the work of a system reset. Chosen options are first turned into a plan, which
 * is plain data: parameterised row statements and a list of generators with their new values.
 * Building the plan touches no database; only running it does, with the rows in one transaction
 * and the generators after its commit. The order in which options and tables are added is the
 * order in which they are executed. Rewriting stored invoice paths is separate and only hands back
 * statements for the caller to run.
 */
#include "core/admin/SystemReset.h"

#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::reset {

namespace {
// Queues a delete of the whole table and, if a generator is named, its new value. Names are joined
// into the SQL because an identifier cannot be a bound value, so pass only literals from this
// code. Leave `value` at 0 unless a seed row is inserted afterwards; it must then be that row's
// key.
void empty(Plan &p, const char *table, const char *generator = nullptr, qint64 value = 0)
{
    p.rows.append({QStringLiteral("delete from ") + QLatin1String(table), {}});
    if (generator)
        p.generators.emplace_back(QString::fromLatin1(generator), value);
}
} // namespace

// Both the check boxes and the questions follow this order, and so do the statements in the plan.
// An option missing here gets no check box. The texts hold characters such as "¿" and have to be
// read as UTF-8.
const std::vector<OptionText> &options()
{
    static const std::vector<OptionText> list = {
        {Option::Stock, "chQty", " Ajustar a cero toda la lista de producto",
         "¿Esta seguro de ajustar a cero los productos de su base de datos?"},
        {Option::Sales, "chVentas", " Eliminar todo registro de ventas",
         "¿Esta seguro de eliminar las ventas de su base de datos?"},
        {Option::Clients, "chclientes", " Eliminar la lista de clientes",
         "¿Esta seguro de eliminar los clientes de su base de datos?"},
        {Option::Entries, "chEntradas", " Eliminar todo registro de entradas",
         "¿Esta seguro de eliminar las entradas de su base de datos?"},
        {Option::Outputs, "chSalidas", " Eliminar todo registro de salidas",
         "¿Esta seguro de eliminar las salidas de su base de datos?"},
        {Option::Products, "chProductos", " Eliminar la lista de productos",
         "¿Esta seguro de eliminar los productos de su base de datos?"},
        {Option::Mail, "chClearEmail", " Limpiar datos de correo", "¿Esta seguro de eliminar los datos del correo?"},
        {Option::Suppliers, "chProveedor", " Eliminar la lista de proveedores",
         "¿Esta seguro de eliminar los proveedores de su base de datos?"},
    };
    return list;
}

// Appends to whatever the plan already holds, so several options share one transaction. There is
// no default branch: an option without a case adds nothing.
void addOption(Plan &p, Option option)
{
    switch (option) {
    case Option::Stock:
        p.rows.append({QStringLiteral("update products set INV_QTY = 0"), {}});
        break;
    case Option::Sales:
        // Detail tables go before the tables they belong to, for instance documents_parts_imp,
        // then documents_parts, then documents. Keep this order when adding a table, since a
        // foreign key between two of them would refuse the delete of the parent first.
        empty(p, "DOCUMENTS_DEVUELTOS", "GEN_DOCUMENTS_DEVUELTOS_ID");
        empty(p, "documents_corrida_pagos", "gen_documents_corrida_pagos_id");
        empty(p, "documents_corrida", "gen_documents_corrida_id");
        empty(p, "documents_cred_payment_parts");
        empty(p, "documents_online_payments");
        empty(p, "DOCUMENTS_TOTAL_IMP", "GEN_DOCUMENTS_TOTAL_IMP_ID");
        empty(p, "DOCUMENTS_IN_TALLER", "GEN_DOCUMENTS_IN_TALLER_ID");
        empty(p, "documents_out_detail", "gen_documents_out_detail_id");
        empty(p, "documents_out", "gen_documents_out_id");
        empty(p, "documents_kit");
        empty(p, "documents_parts_imp", "gen_documents_parts_imp_id");
        empty(p, "DOCUMENTS_PROPINAS", "GEN_DOCUMENTS_PROPINAS_ID");
        empty(p, "DOCUMENTS_ENTREGA_ITEMS");
        empty(p, "DOCUMENTS_ENTREGA", "GEN_DOCUMENTS_ENTREGA_ID");
        empty(p, "documents_parts", "gen_documents_parts_id");
        empty(p, "documents_cred_payment", "gen_documents_cred_payment_id");
        empty(p, "documents", "gen_documents_id");
        empty(p, "electronic_comple", "gen_electronic_comple_id");
        empty(p, "electronic_p_sust", "gen_electronic_p_sust_id");
        empty(p, "electronic_bill_parts", "gen_electronic_bill_parts_id");
        empty(p, "electronic_bill", "gen_electronic_bill_id");
        empty(p, "electronic_relational", "gen_electronic_relational_id");
        empty(p, "saldos", "gen_id_saldos");
        empty(p, "tbl_espera_items_kit");
        empty(p, "tbl_espera_items_imp");
        empty(p, "tbl_espera_items");
        empty(p, "tbl_espera", "GEN_TBL_ESPERA_ID");
        empty(p, "tbl_cutcash", "gen_tbl_cutcash_id");
        empty(p, "tbl_fondocaja", "gen_tbl_fondocaja_id");
        empty(p, "tbl_ventaremotadetail");
        empty(p, "tbl_ventaremotamaster");
        empty(p, "RESUMEN_DIARIO", "gen_resumen_diario_id");
        empty(p, "TBL_PAGOS_GLOBALES", "gen_tbl_pagos_globales_id");
        empty(p, "TBL_TURNO", "GEN_TBL_TURNO_ID");
        empty(p, "PRODUCTS_REPORT_INI_M", "GEN_PRODUCTS_REPORT_INI_M_ID");
        empty(p, "PRODUCTS_REPORT_INI");
        // The audit table goes with the sales, so an entry about the reset itself has to be
        // written after the plan has run.
        empty(p, "BITACORA");
        // From here on rows are kept and only changed. In CAT_COMPANY just the row with ID 1 is
        // touched; its columns are set to 1 except ID_ELECTRONICBILL, NO_COMPLEMENTO and
        // NO_EGRESO, which become 0.
        p.rows.append({QStringLiteral("update CAT_MESAS set ESTATUS = 0"), {}});
        p.rows.append({QStringLiteral("update CAT_COMPANY set BDEFAULT = 1, ID_NOTE = 1, ID_BILL = 1, ID_ORDER = 1, "
                                      "ID_QUOTE = 1, ID_RETURN = 1, ID_CREDIT = 1, ID_REMISION = 1, ID_SERVICE = 1, "
                                      "ID_ELECTRONICBILL = 0, ID_APARTADO = 1, ID_OUTAPARTADO = 1, NO_COMPLEMENTO = 0, "
                                      "NO_EGRESO = 0 WHERE (ID = 1)"),
                       {}});
        break;
    case Option::Clients:
        empty(p, "CAT_CLIENTS_PRODS", "GEN_CAT_CLIENTS_PRODS_ID");
        empty(p, "CAT_CLIENTES_FOTOS", "GEN_CAT_CLIENTES_FOTOS_ID");
        empty(p, "VEHICULOS", "GEN_VEHICULOS_ID");
        // Generator value 1 matches the client inserted below with ID 1. The delete must stay
        // ahead of the insert, or the seed row would be removed or clash with an existing ID 1.
        empty(p, "cat_clients", "gen_cat_clients_id", 1);
        // ID is fixed in the text; the six values fill the six placeholders in the column order
        // NAME to B_MAIN.
        p.rows.append({QStringLiteral("INSERT INTO CAT_CLIENTS (ID, NAME, RFC, CODEPOST, NO_INT, NO_EXT, B_MAIN) "
                                      "VALUES (1, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("PUBLICO EN GENERAL"), QStringLiteral("XAXX010101000"), QStringLiteral("28810"),
                        QStringLiteral("S/D"), QStringLiteral("S/D"), 1}});
        break;
    case Option::Entries:
        empty(p, "IN_INVENTORI_APP");
        empty(p, "depot_in_items", "gen_depot_in_items_id");
        empty(p, "depot_in", "gen_depot_in_id");
        empty(p, "DEPOT_IN_PAGOS", "GEN_DEPOT_IN_PAGOS_ID");
        break;
    case Option::Outputs:
        empty(p, "depot_out_items", "gen_depot_out_items_id");
        empty(p, "depot_out", "gen_depot_out_id");
        break;
    case Option::Products:
        empty(p, "PRODUCTS_LOTE", "GEN_PRODUCTS_LOTE_ID");
        empty(p, "products_code_hist", "gen_products_code_hist_id");
        empty(p, "products_impuestos", "gen_products_impuestos_id");
        empty(p, "products_kits", "gen_products_kits_id");
        empty(p, "products_prices");
        empty(p, "products_prices_mods", "gen_products_prices_mods_id");
        empty(p, "products_promos");
        empty(p, "products_serials");
        empty(p, "products_tallascolores", "gen_products_tallascolores_id");
        empty(p, "product_ids_relation", "gen_product_ids_relation_id");
        empty(p, "products", "gen_products_id");
        // The option goes further than its caption: models, brands, categories and both group
        // tables are emptied too, after the products.
        empty(p, "cat_modelo", "gen_cat_modelo_id");
        empty(p, "cat_brands", "gen_cat_brands_id");
        empty(p, "cat_cats", "gen_cat_cats_id");
        empty(p, "cat_group1", "gen_cat_group1_id");
        empty(p, "cat_group2", "gen_cat_group2_id");
        break;
    case Option::Mail:
        // There is no WHERE, so every row of CONFIG_DATABILLS is changed. The row itself stays,
        // and no generator is involved.
        p.rows.append({QStringLiteral("update CONFIG_DATABILLS set STR_USUARIO = ?, STR_PASSWORD = ?, EMAIL = ?, "
                                      "EMAIL_COPY = ?, STR_ASUNTO = ?"),
                       {QString(""), QString(""), QString(""), QString(""), QString("")}});
        break;
    case Option::Suppliers:
        // Same pattern as the clients: the seed supplier takes ID 1 and the generator is set to 1.
        empty(p, "CAT_PROVS", "GEN_CAT_PROVS_ID", 1);
        p.rows.append({QStringLiteral("INSERT INTO CAT_PROVS (ID, NAME, RFC) VALUES (1, ?, ?)"),
                       {QStringLiteral("S/D"), QStringLiteral("S/D")}});
        break;
    }
}

// Each statement binds the old and new text twice, one pair per column. The replacement works on
// every occurrence in every row, not just at the start of a path. If the new text contains the old
// one, a second run changes the paths again: "C:\A" to "C:\A\B" would then give "C:\A\B\B".
SqlScript invoicePathChange(const QString &oldText, const QString &newText)
{
    return {
        {QStringLiteral("update electronic_bill set STR_RUTAPDF = replace(STR_RUTAPDF, ?, ?), "
                        "str_ruta = replace(str_ruta, ?, ?)"),
         {oldText, newText, oldText, newText}},
        {QStringLiteral("update ELECTRONIC_COMPLE set RUTA_PDF = replace(RUTA_PDF, ?, ?), "
                        "ruta_general = replace(ruta_general, ?, ?)"),
         {oldText, newText, oldText, newText}},
    };
}

} // namespace qv::reset

// `error` may be null and is written only on failure. After a generator failure the rows are
// already committed and earlier generators already set, so false does not always mean that nothing
// changed.
bool runResetPlan(const qv::reset::Plan &plan, QString *error)
{
    {
        ScriptTransaction tx(*dmData);
        if (!tx.exec(plan.rows) || !tx.commit()) {
            if (error)
                *error = tx.error();
            dmData->Bitacora(QStringLiteral("Reseteo del sistema: ") + tx.error());
            return false;
        }
    }
    // Generators follow only once their tables are emptied for good.
    for (const auto &[name, value] : plan.generators) {
        // The name becomes part of the SQL text below. One that does not pass this test is left
        // out without an error, and the result can still be true.
        if (!qv::isSafeIdentifier(name))
            continue;
        QSqlQuery q = dmData->mainQuery();
        if (!q.exec(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(name).arg(value))) {
            if (error)
                *error = q.lastError().text();
            dmData->Bitacora(QStringLiteral("Reseteo del sistema: ") + q.lastError().text());
            return false;
        }
    }
    return true;
}
