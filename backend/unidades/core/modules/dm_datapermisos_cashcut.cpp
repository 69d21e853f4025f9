/*
 * Fills the datasets of the cash-cut report and prints two templates, a client card and a list of
 * items to buy. openDataset runs a select under the dataset's own name and, for two of them, adds
 * a sum field; cashCutDatasets then hands over copies, so it must be called after the datasets are
 * filled. The two print methods keep nothing in the object: they query, prepare a template and
 * print it if one was prepared.
 */
#include "core/modules/dm_datapermisos.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "report.h"

namespace {

// a + b of two decimal fields; 0 when either is missing or not a number.
QVariant sumOf(const QVariantMap &row, const QString &a, const QString &b)
{
    // Field names are matched without regard to case, because Firebird returns unquoted names in
    // upper case while the callers write them in lower case. A null field counts as missing.
    auto find = [&row](const QString &name) -> std::optional<qv::Currency> {
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0 && !it.value().isNull())
                return qv::Currency::fromString(it.value().toString().trimmed());
        return std::nullopt;
    };
    const auto x = find(a);
    const auto y = find(b);
    // Both parts are needed: 120.50 and 30 give 150.50, but 120.50 with a null gives 0, not
    // 120.50.
    return (x && y ? *x + *y : qv::Currency()).toSql();
}

} // namespace

void TdmdataPermisos::openDataset(QvReport::Pipeline &dataset, const QString &sql, const QVariantList &values)
{
    // The new rows are built aside and assigned last, so a select that throws leaves the dataset
    // with its earlier rows.
    QvReport::Pipeline rows = qv::queryPipeline(dmData->dbQXV2(), dataset.name(), sql, values);
    // The dataset is recognised by its address, not its name. Pass the member itself; a copy, such
    // as one from cashCutDatasets, would get its rows without the sum field.
    if (&dataset == &sqlRepResumenxFormaPago)
        rows = qv::withField(rows, QStringLiteral("suma_"), [](const QVariantMap &r) {
            return sumOf(r, QStringLiteral("ventas"), QStringLiteral("abonos"));
        });
    else if (&dataset == &sqlRepTotalxUsuario)
        rows = qv::withField(rows, QStringLiteral("total_ventas_creditos_"), [](const QVariantMap &r) {
            return sumOf(r, QStringLiteral("ingreso_real"), QStringLiteral("creditos"));
        });
    dataset = rows;
}

std::vector<QvReport::Pipeline> TdmdataPermisos::cashCutDatasets() const
{
    return {
        sqlResumenInoutMoney, sqlProdsGroupsCats, sqlProdsGroupCliente, sqlRepTotalxUsuario, sqlRepResumenxFormaPago,
        sqlSaldoFavor,        sqlRDevoluciones,   sqlDesgloseImps,      sqlCortesia,         sqlListaProductos};
}

void TdmdataPermisos::imprimir_qr_cliente(int idCliente)
{
    // The left joins keep the client when its class, city or promoter is missing. Each further
    // phone brings its own comma only when filled: 111, empty and 333 become "111, 333".
    const QvReport::Pipeline client = qv::queryPipeline(
        dmData->dbQXV2(), QStringLiteral("ConsultarQRCliente"),
        QStringLiteral("select c.ID, c.NAME, c.RFC, c.ADDRESS, c.NO_EXT, c.NO_INT, c.COLONIA, c.CODEPOST, c.EMAIL, "
                       "c.NO_CLIENTE, cl.NAME as CLASE, sg.NAME as SUBGRUPO, ci.NAME as CIUDAD, st.NAME as ESTADO, "
                       "sl.NOMBRE as PROMOTOR, "
                       "trim(coalesce(c.PHONE_1, '') || iif(coalesce(c.PHONE_2, '') = '', '', ', ' || c.PHONE_2) || "
                       "iif(coalesce(c.PHONE_3, '') = '', '', ', ' || c.PHONE_3)) as TELEFONOS, c.FOTO_QR "
                       "from cat_clients c left join cat_client_class cl on cl.id = c.id_class "
                       "left join cat_clients_class_sub sg on sg.id = c.id_class_sub_grupo "
                       "left join cat_cities ci on ci.id = c.id_city left join cat_states st on st.id = c.id_state "
                       "left join cat_seller sl on sl.id = c.id_promotor where c.id = ?"),
        {idCliente}, {QStringLiteral("FOTO_QR")});
    QvReport::Report *report = dmData->prepareTemplate(
        {1049, false, {}, true,
         {qv::withAddress(client, QStringLiteral("DIRECCION"), {"ADDRESS", "NO_EXT", "NO_INT", "COLONIA", "CODEPOST"})}});
    if (report)
        dmData->printOnTarget(*report, {QString(), true}, true);
}

void TdmdataPermisos::imprimir_registros_comprar(int idEspera)
{
    // Both selects return the same three columns, so one template serves both. The summed form
    // groups by description: 2 and 3 of the same text in two orders become one row of 5.
    const QString sql =
        idEspera >= 1
            ? QStringLiteral("select i.ID_ESPERA, i.QTY_COMPRA, i.DESC_SHORT from tbl_espera_items i "
                             "where i.id_espera = ? and i.b_estatus_existencia = 2 order by i.seq")
            : QStringLiteral(
                  "select 0 as ID_ESPERA, sum(i.QTY_COMPRA) as QTY_COMPRA, i.DESC_SHORT from tbl_espera_items i "
                  "where i.b_estatus_existencia = 2 group by i.desc_short order by i.desc_short");
    std::vector<QvReport::Pipeline> data{
        qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("ItemsEnviadoCompras"), sql,
                          idEspera >= 1 ? QVariantList{idEspera} : QVariantList{}),
        qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("MainEspera"),
                          QStringLiteral("select e.ID, e.NAME, e.DATE_, e.DATE_E, e.TIME_E, e.NOTAS_ "
                                         "from tbl_espera e where e.id = ?"),
                          {idEspera})};
    QvReport::Report *report = dmData->prepareTemplate({1048, false, {}, true, data});
    if (!report)
        return;
    // Set after the template is prepared and before printing, since the band belongs to this
    // report and a list across orders has no single order to head it.
    report->setBandVisible(QStringLiteral("orden"), idEspera >= 1);
    dmData->printOnTarget(*report, {QString(), true}, true);
}
