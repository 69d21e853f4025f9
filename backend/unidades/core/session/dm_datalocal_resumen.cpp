/*
 * Adds up each user's cash movements per day into RESUMEN_DIARIO, and also builds the income
 * summary and prints cash slips. inciar_operaciones inserts today's row, and cerrar_operaciones
 * refills the open rows through recompute_resumenes, which calls the suma_ methods for each row.
 * Those methods share one pattern: a single aggregate, run by sum and returned as qv::Currency.
 * select_resumeningresos leaves its result in memIngresoReal, while printCajaoper prints one
 * movement and then opens the drawer.
 */
#include "core/modules/dm_datalocal.h"

#include "core/session/Config.h"
#include "core/modules/CashCutFilter.h"
#include "core/db/DbValues.h"
#include "RawPrinter.h"
#include "core/db/Query.h"
#include "core/print/TemplatePrint.h"
#include "report.h"
#include "core/modules/dm_data.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace {

QSqlQuery runMain(const QString &sql, const QVariantList &values)
{
    return qv::run(dmData->dbQXV2(), sql, values);
}

// The callers' coalesce already turns a sum over no rows into 0; the empty Currency covers a query
// that yields no row.
qv::Currency sum(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = runMain(sql, values);
    return q.next() ? qv::Currency::fromVariant(q.value(0)) : qv::Currency();
}

struct ServerNow {
    QDate date;
    QTime time;
};

// Days follow the server's clock, never the terminal's.
ServerNow serverNow()
{
    // Date and time are read in one statement, so they belong together even around midnight.
    QSqlQuery q = runMain(QStringLiteral("select current_date, current_time from rdb$database"), {});
    if (!q.next())
        throw qv::DbError("sin fecha del servidor");
    return {q.value(0).toDate(), q.value(1).toTime()};
}

} // namespace

// Counts by the day and user of the payment, not of the document. A payment with no id_formapago
// is taken as 0 and so passes the limit of 1000.
qv::Currency TdmDatalocal::suma_ingresos_ventas(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(p.monto), 0) from documents_cred_payment p "
                              "join documents d on d.id = p.id_doc "
                              "where p.st_pago = 0 and p.status = 1 and p.fecha = ? and p.id_user = ? "
                              "and d.id_class in (0, 1) and coalesce(p.id_formapago, 0) < 1000"),
               {dtDia, nIDUser});
}

// Differs from suma_ingresos_ventas only in st_pago, so no payment enters both totals: 300 stored
// with st_pago 0 and 200 with st_pago 1 add 300 there and 200 here.
qv::Currency TdmDatalocal::suma_ingresos_abonos(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(p.monto), 0) from documents_cred_payment p "
                              "join documents d on d.id = p.id_doc "
                              "where p.st_pago = 1 and p.status = 1 and p.fecha = ? and p.id_user = ? "
                              "and d.id_class in (0, 1) and coalesce(p.id_formapago, 0) < 1000"),
               {dtDia, nIDUser});
}

// The amount comes from the balance in saldos, but the day and the user come from the document
// that generated it.
qv::Currency TdmDatalocal::suma_devoluciones(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(s.monto), 0) from saldos s "
                              "join documents d on d.id = s.id_doc_generate "
                              "where s.id_tipo = 0 and s.f_aplicate = 1 and d.id_class = 6 and d.doc_date = ? "
                              "and d.id_user = ? and coalesce(s.id_formapago, 0) < 1000"),
               {dtDia, nIDUser});
}

// Amounts sit on the detail lines, while status, day, user and payment method sit on the header,
// so a header that fails the filter drops all its lines.
qv::Currency TdmDatalocal::suma_egresos(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(x.amount), 0) from documents_out_detail x "
                              "join documents_out o on o.id = x.id_doc "
                              "where o.id_status = 1 and o.doc_date = ? and o.id_user = ? "
                              "and coalesce(o.id_pmtmtd, 0) < 1000"),
               {dtDia, nIDUser});
}

// Here the user is bound before the day, the reverse of the methods above, because the
// placeholders stand in that order.
qv::Currency TdmDatalocal::suma_entradacaja(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(amount), 0) from tbl_fondocaja where b_tipo = 0 and id_user = ? "
                              "and date_ = ?"),
               {nIDUser, dtDia});
}

// Amounts are added as stored; recompute_resumenes does the subtracting.
qv::Currency TdmDatalocal::suma_salidacaja(int nIDUser, const QDate &dtDia)
{
    return sum(QStringLiteral("select coalesce(sum(amount), 0) from tbl_fondocaja where b_tipo = 1 and id_user = ? "
                              "and date_ = ?"),
               {nIDUser, dtDia});
}

// The summary never stops its caller (the login's window set-up, the close's
// backup and layout save): a failed read is logged and the caller carries on.
void TdmDatalocal::inciar_operaciones()
{
    const int user = dmData->FIdUser;
    try {
        // A repeated call on the same day finds the row and leaves it alone, whether or not it is
        // marked closed.
        QSqlQuery q = runMain(
            QStringLiteral("select count(*) from resumen_diario where id_user = ? and date_inicio = current_date"), {user});
        if (q.next() && q.value(0).toInt() > 0)
            return;
    } catch (const qv::DbError &e) {
        dmData->Bitacora(QStringLiteral("No se abrió el resumen diario: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!dmData->executeScript({{QStringLiteral("insert into RESUMEN_DIARIO (id_user, date_inicio, b_online, b_cerrado) "
                                                "values (?, current_date, 0, 0)"),
                                 {user}}}))
        dmData->Bitacora(QStringLiteral("No se abrió el resumen diario: ") + dmData->lastScriptError());
}

void TdmDatalocal::cerrar_operaciones()
{
    try {
        recompute_resumenes();
    } catch (const qv::DbError &e) {
        dmData->Bitacora(QStringLiteral("No se actualizó el resumen diario: ") + QString::fromUtf8(e.what()));
    }
}

// Rebuilds the totals of every open row up to the server's today, for all users, from the source
// tables. Nothing is added to the stored figures, so running it twice over the same data gives the
// same totals. b_cerrado is not written, so the rows stay open and are refreshed again next time.
void TdmDatalocal::recompute_resumenes()
{
    const ServerNow now = serverNow();
    struct Row {
        int id, user;
        QDate day;
    };
    QList<Row> rows;
    {
        // The rows are copied to a list and the query ends with this block, before the sums run
        // queries of their own on the same connection.
        QSqlQuery q = runMain(QStringLiteral("select id, date_inicio, id_user from resumen_diario "
                                             "where date_inicio <= ? and coalesce(b_cerrado, 0) = 0"),
                              {now.date});
        // The select gives the date before the user while Row keeps the user before the day, hence
        // index 2 ahead of index 1.
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(2).toInt(), q.value(1).toDate()});
    }
    if (rows.isEmpty())
        return;
    // The updates are collected and run in one call after the loop, so a sum that throws leaves
    // every row as it was.
    qv::SqlScript script;
    for (const Row &r : rows) {
        const qv::Currency ventas = suma_ingresos_ventas(r.user, r.day);
        const qv::Currency abonos = suma_ingresos_abonos(r.user, r.day);
        const qv::Currency incaja = suma_entradacaja(r.user, r.day);
        const qv::Currency egresos = suma_egresos(r.user, r.day);
        const qv::Currency outcaja = suma_salidacaja(r.user, r.day);
        const qv::Currency devolucion = suma_devoluciones(r.user, r.day);
        // With sales 1000, instalments 200, cash in 100, expenses 150, returns 50 and cash out
        // 300, the net is 1300 - 500 = 800. It can be negative.
        const qv::Currency neto = ventas + abonos + incaja - (egresos + devolucion + outcaja);
        // DATE_ and TIME_ record when the totals were refreshed; the day they cover stays in
        // date_inicio.
        script.append({QStringLiteral("update RESUMEN_DIARIO set TOTAL_COSTOS = 0, TOTAL_VENTAS = ?, TOTAL_ABONOS = ?, "
                                      "TOTAL_INCAJA = ?, TOTAL_EGRESOS = ?, TOTAL_OUTCAJA = ?, TOTAL_DEVOLUCION = ?, "
                                      "TOTAL_NETO = ?, DATE_ = ?, TIME_ = ? where ID = ?"),
                       {ventas.toSql(), abonos.toSql(), incaja.toSql(), egresos.toSql(), outcaja.toSql(),
                        devolucion.toSql(), neto.toSql(), now.date, now.time, r.id}});
    }
    if (!dmData->executeScript(script))
        dmData->Bitacora(QStringLiteral("No se actualizó el resumen diario: ") + dmData->lastScriptError());
}

// Adds up document lines, not payments, so for the chosen nMetodo it counts sales on credit
// (id_status 0) as well as paid ones (1).
qv::Currency TdmDatalocal::totales_ventas(const QDateTime &dtIni, const QDateTime &dtFin, int nMetodo,
                                          const QString &strClientes, int nFiltro, bool bDateTime, int nIDUser)
{
    qv::cashcut::Filter f;
    f.start = dtIni;
    f.end = dtFin;
    f.byTime = bDateTime;
    qv::cashcut::Where w;
    // Conditions and their values are added together through w, which keeps the placeholders in
    // w.sql() in step with w.values().
    w.range(f, QStringLiteral("d.DOC_DATE"), QStringLiteral("d.DT_TIME_DOC"))
        .client(nFiltro, strClientes, QStringLiteral("d.id_client"))
        .add(QStringLiteral("d.id_class in (0, 1) and d.id_status in (0, 1) and d.id_metodopago = ?"), {nMetodo})
        .user(nIDUser, QStringLiteral("d.ID_USER"));
    return sum(QStringLiteral("select coalesce(sum(p.total), 0) from documents_parts p "
                              "join documents d on d.id = p.id_doc where ") + w.sql(),
               w.values());
}

// Refills memIngresoReal from scratch, profit rows first and expense rows after them. The
// aritmetica column carries the sign, so adding it up over the rows gives profit minus expenses.
void TdmDatalocal::select_resumeningresos(bool bSoloPagados, const QDate &dtIni, const QDate &dtFin)
{
    memIngresoReal.clear();
    memIngresoReal.setFields({QStringLiteral("fecha_ini"), QStringLiteral("fecha_fin"), QStringLiteral("notas_"),
                              QStringLiteral("tipo_operacion"), QStringLiteral("metodo_pago"),
                              QStringLiteral("monto_operacion"), QStringLiteral("utilidad"), QStringLiteral("gasto"),
                              QStringLiteral("aritmetica")});
    const QString notas = QStringLiteral("UTILIDADES CON IMPUESTO");
    {
        // The second placeholder does the switching: paid only gives in (1, 1), otherwise it is in
        // (1, 0). The descending order puts the paid group before the credit group.
        QSqlQuery q = runMain(
            QStringLiteral("select d.id_status, coalesce(sum(p.total), 0), "
                           "coalesce(sum(p.qty * coalesce(p.price_ex, 0)), 0), "
                           "coalesce(sum(p.total - p.qty * coalesce(p.price_ex, 0)), 0), "
                           "coalesce(sum((p.total - p.qty * coalesce(p.price_ex, 0)) / (1 + coalesce(t.perc, 0) / 100.0)), 0) "
                           "from documents_parts p join documents d on d.id = p.id_doc "
                           "left join cat_taxes t on t.id = p.id_tax "
                           "where d.doc_date between ? and ? and d.id_status in (1, ?) "
                           "group by d.id_status order by d.id_status desc"),
            {dtIni, dtFin, bSoloPagados ? 1 : 0});
        while (q.next()) {
            const int status = q.value(0).toInt();
            const qv::Currency ventas = qv::Currency::fromVariant(q.value(1));
            // Index 3 is the line total less qty times price_ex, with no tax taken off: a total of
            // 232 with qty 2 and price_ex 80 gives 232 - 160 = 72.
            const qv::Currency utilidad = qv::Currency::fromVariant(q.value(3));
            memIngresoReal.appendRow({dtIni, dtFin, notas, QStringLiteral("INGRESO POR UTILIDADES"),
                                      status == 1 ? QStringLiteral("UTILIDAD POR CONCEPTO DE FOLIOS PAGADOS")
                                                  : QStringLiteral("UTILIDAD POR CONCEPTO DE FOLIOS A CRÉDITO"),
                                      ventas.toSql(), utilidad.toSql(), qv::Currency().toSql(), utilidad.toSql()});
        }
    }
    // Rows are grouped by status and class but show only the class name, so one class can appear
    // more than once.
    QSqlQuery q = runMain(QStringLiteral("select s.name, c.name, coalesce(sum(x.amount), 0) from documents_out_detail x "
                                         "join documents_out o on o.id = x.id_doc "
                                         "left join cat_doc_status s on s.id = o.id_status "
                                         "left join cat_pmt_class c on c.id = x.id_type "
                                         "where o.doc_date between ? and ? group by s.name, c.name"),
                          {dtIni, dtFin});
    while (q.next()) {
        const qv::Currency amount = qv::Currency::fromVariant(q.value(2));
        // Subtracting from an empty Currency turns the sign: an expense of 150 is stored as 150 in
        // gasto and -150 in aritmetica.
        memIngresoReal.appendRow({dtIni, dtFin, notas, QStringLiteral("GASTOS O EGRESOS"), qv::dbText(q.value(1)),
                                  amount.toSql(), qv::Currency().toSql(), amount.toSql(), (qv::Currency() - amount).toSql()});
    }
}

// Print and drawer errors are logged and not passed on, so the caller carries on without a slip.
void TdmDatalocal::printCajaoper(int nID, bool bReimpresion)
{
    const QString printer = QvRawPrint::queueExists(AppConfig.FPrnTickets) ? AppConfig.FPrnTickets : QString();
    bool printed = false;
    try {
        // The left join repeats the movement for each documents_parts line tied to it and still
        // gives one row when there is none, so AMOUNT must not be summed over the rows.
        QvReport::Report *report = dmData->prepareTemplate(
            {1027, true, {}, true,
             {qv::queryPipeline(
                 dmData->dbQXV2(), QStringLiteral("Caja"),
                 QStringLiteral("select f.ID, e.NAME as USUARIO, f.DATE_, f.TIME_, f.AMOUNT, f.COMMENT_, "
                                "case f.b_tipo when 0 then 'Entrada en caja' when 1 then 'Salida en caja' end as TIPO, "
                                "p.QTY, p.DESC_SHORT, p.PRICE + p.TAX as UNITARIO, p.TOTAL "
                                "from tbl_fondocaja f left join cat_employees e on e.id = f.id_user "
                                "left join documents_parts p on p.id_salidaefectivo = f.id "
                                "where f.id = ? order by p.id"),
                 {nID})}});
        if (!report)
            return;
        printed = dmData->printOnTarget(*report, {printer, AppConfig.FBPrnTickets == 1}, false);
    } catch (const std::exception &e) {
        dmData->Bitacora(QStringLiteral("No se imprimió el movimiento de caja %1: %2").arg(nID).arg(QString::fromUtf8(e.what())));
        return;
    }
    // The drawer opens only for a first print that succeeded; a reprint moves no cash.
    if (!printed || bReimpresion)
        return;
    // A separate try keeps a drawer failure from being logged as a failed print.
    try {
        dmData->AbrirCajon(AppConfig.FPrnTickets);
    } catch (const std::exception &e) {
        dmData->Bitacora(QStringLiteral("No se abrió el cajón: ") + QString::fromUtf8(e.what()));
    }
}
