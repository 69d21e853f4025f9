/*
 * Loads the datasets of the cut into the data modules. Each loader packs its arguments into one
 * Filter, lets the statement builders turn it into SQL, and puts the result in place of the
 * pipeline or summary held by TdmData, dmdataPermisos or dmDatalocal. The loaders open no
 * transaction themselves, so their figures agree with each other only while the caller holds one
 * CutSnapshot around the calls.
 */
#include "cashier/cashcut/CashCut.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/TemplatePrint.h"

using namespace qv::cashcut;

namespace {

Filter filterOf(const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser, bool bTime, int nFiltroCliente,
                const QString &strClientes)
{
    Filter f;
    f.start = dtStart;
    f.end = dtEnd;
    f.byTime = bTime;
    f.userId = nIDUser;
    f.clientKind = nFiltroCliente;
    f.clientList = strClientes;
    return f;
}

// Callers pass the name of the pipeline they are about to replace, so the new one keeps it.
QvReport::Pipeline open(const QString &name, const qv::SqlStatement &st)
{
    return qv::queryPipeline(dmData->dbQXV2(), name, st.sql, st.values);
}

} // namespace

void TdmData::load_resumen(const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser, bool bTime,
                           int nFiltroCliente, const QString &strClientes)
{
    const Filter f = filterOf(dtStart, dtEnd, nIDUser, bTime, nFiltroCliente, strClientes);
    const bool simple = resumen_simple();
    TdmdataPermisos &p = *dmdataPermisos;
    const bool profits = p.ver_utilidades();
    auto fill = [&p](QvReport::Pipeline &dataset, const qv::SqlStatement &st) {
        p.openDataset(dataset, st.sql, st.values);
    };
    fill(p.sqlListaProductos, listaProductosSql(f));
    fill(p.sqlCortesia, cortesiaSql(f));
    fill(p.sqlSaldoFavor, saldoFavorSql(f));
    fill(p.sqlDesgloseImps, desgloseImpsSql(f));
    fill(p.sqlRDevoluciones, rDevolucionesSql(f));
    fill(p.sqlRepResumenxFormaPago, resumenxFormaPagoSql(f));
    fill(p.sqlRepTotalxUsuario, totalxUsuarioSql(f));
    fill(p.sqlResumenInoutMoney, resumenInoutMoneySql(f));
    fill(p.sqlProdsGroupCliente, prodsGroupClienteSql(f, profits));

    // The third argument picks the method total: 1 here, 2 below. The flag comes before the user
    // id, the reverse of this method's own parameters; swapping them would still compile, as bool
    // and int convert silently.
    const qv::Currency tContado =
        dmDatalocal->totales_ventas(dtStart, dtEnd, 1, strClientes, nFiltroCliente, bTime, nIDUser);
    const qv::Currency tCredito =
        dmDatalocal->totales_ventas(dtStart, dtEnd, 2, strClientes, nFiltroCliente, bTime, nIDUser);
    fill(p.sqlProdsGroupsCats, prodsGroupsCatsSql(f, profits));
    // Must follow the fill above, since it wraps the pipeline just opened. A row of method 1 with
    // MONTO 250 against a tContado of 1000 gets 25 percent; a method other than 1 or 2 is measured
    // against zero and gets 0.
    p.sqlProdsGroupsCats =
        qv::withField(p.sqlProdsGroupsCats, QStringLiteral("porcentaje"), [&](const QVariantMap &row) {
            const qv::Currency monto = qv::Currency::fromVariant(row.value(QStringLiteral("MONTO")));
            const int metodo = row.value(QStringLiteral("ID_METODOPAGO")).toInt();
            return percentOf(monto, metodo == 1 ? tContado : metodo == 2 ? tCredito : qv::Currency()).toSql();
        });

    sqlPropinas = open(sqlPropinas.name(), propinasSql(f));

    // Emptied before the query runs: if resumenRows throws, the summary is left with its fields
    // and no rows. The values appended below are positional and must keep the order of
    // resumenFields.
    memResumen.clear();
    memResumen.setFields(resumenFields());
    for (const ResumenRow &r : resumenRows(dbQXV2(), f, simple))
        memResumen.appendRow({r.idTipo, r.formaPago, r.fondoCaja.toSql(), r.salidaCaja.toSql(), r.suma.toSql(),
                              r.abono.toSql(), r.propinas.toSql(), r.cancelar.toSql(), r.resta.toSql(),
                              r.devolucion.toSql(), r.resultado().toSql(), r.rIngreso().toSql()});
}

void TdmData::select_egresos(int nIDProv, int nIDClass, const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser,
                             bool bUserChosen, bool bTime)
{
    Filter f = filterOf(dtStart, dtEnd, 0, bTime, 0, {});
    // Replaces the 0 set above. With user 7 logged in and employee 3 chosen, the result is 7
    // without the privilege and 3 with it.
    f.userId = expenseUser(VerifyAccess(GeneralSummaryMask), FIdUser, nIDUser, bUserChosen);
    sqlEgresos = open(sqlEgresos.name(), egresosSql(f, nIDProv, nIDClass));
}

// Unlike select_egresos, takes nIDUser as given, so the caller must already have applied the
// privilege rule to it. The unnamed flag has no effect.
void TdmData::select_devoluciones(const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser, bool, bool bTime,
                                  int nFiltroCliente, const QString &strClientes)
{
    const Filter f = filterOf(dtStart, dtEnd, nIDUser, bTime, nFiltroCliente, strClientes);
    dmDatalocal->sqlDevolucion = open(dmDatalocal->sqlDevolucion.name(), devolucionesSql(f));
}
