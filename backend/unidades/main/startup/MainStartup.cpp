/*
 * Prepares the terminal's data before the main window is used and answers the questions the window
 * then asks. Some steps write at once (service addresses, expired commissions), while others only
 * read what is due and return a script or statement for the caller to execute, so nothing changes
 * until that runs. Dates are compared with the database's current_date, not the terminal's clock.
 * The remaining functions are reads that turn rows into names, counts, texts and lists.
 */
#include "main/startup/MainStartup.h"

#include "core/db/DbValues.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "main/ribbon/RibbonRules.h"

#include <QSqlQuery>

namespace qv::mainwin {

std::vector<ServiceAddress> parseServiceAddresses(const QString &list)
{
    // "1=a[2=b" gives {1, "a"} and {2, "b"}. A list that starts with "[" has an empty first piece,
    // which is passed over without a log entry.
    std::vector<ServiceAddress> out;
    const QStringList entries = list.split(QLatin1Char('['));
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries[i];
        if (entry.trimmed().isEmpty())
            continue;
        // Only the first "=" splits the entry, so an address may contain further "=" signs.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        const int id = eq < 0 ? 0 : entry.left(eq).toInt(&ok);
        if (!ok) {
            // The logged position counts blank pieces too.
            TdmData::Bitacora(QStringLiteral("Dirección de servicio %1 omitida: %2").arg(i + 1)
                                  .arg(eq < 0 ? QStringLiteral("sin \"=\"") : QStringLiteral("número no válido")));
            continue;
        }
        out.push_back({id, entry.mid(eq + 1)});
    }
    return out;
}

bool copyServiceAddresses(TdmData &dm, const QString &list)
{
    // This return comes before the delete is built; without it a blank list would empty the table.
    if (list.trimmed().isEmpty())
        return true;
    qv::SqlScript script{{QStringLiteral("delete from tbl_urlservices"), {}}};
    for (const ServiceAddress &a : parseServiceAddresses(list))
        script.push_back({QStringLiteral("insert into tbl_urlservices(id,url_name) values(?, ?)"), {a.id, a.url}});
    return dm.executeScriptLocal(script);
}

void expireCommissions(TdmData &dm)
{
    // The end date itself still earns commission, as only earlier dates match. A product with a
    // null com_ends never matches and keeps its percentage.
    qv::run(dm.dbQXV2(), QStringLiteral("update products p set p.com_perc = 0 where p.com_ends < current_date"));
}

qv::SqlScript lotStockScript(TdmData &dm)
{
    qv::SqlScript script;
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select id from products where b_lote = 1 order by id"));
    // The sum is taken when the statement runs, not while the script is built. A product without
    // lots gets 0 through the coalesce.
    while (q.next())
        script.push_back({QStringLiteral("update products set inv_qty = (select coalesce(sum(qty),0) from "
                                         "products_lote where id_producto = ?) where id = ?"),
                          {q.value(0), q.value(0)}});
    return script;
}

qv::SqlScript expiredLoansScript(TdmData &dm)
{
    qv::SqlScript script;
    // With a limit of 3 days, a note of the 10th ends on the 13th and is picked from the 14th on.
    // Without a CONFIG row the limit is 0 days. The distinct gives one update per note, however
    // many loan lines it has.
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral(
        "select distinct d.id from documents_parts dp join documents d on d.id = dp.id_doc "
        "where dp.b_prestamo_p = 1 and d.id_class = 0 and d.b_withtarifa = 1 and dp.b_tarifa_prestamo = 0 "
        "and dateadd(day, coalesce((select first 1 c.day_limiteprestamo from config c order by c.id), 0), "
        "d.doc_date) < current_date order by d.id"));
    while (q.next())
        script.push_back({QStringLiteral("update documents_parts dp set dp.b_tarifa_prestamo = 3 "
                                         "where dp.id_doc = ? and dp.b_prestamo_p = 1 and dp.b_tarifa_prestamo = 0"),
                          {q.value(0)}});
    return script;
}

qv::SqlScript closeOldSummariesScript()
{
    return {{QStringLiteral("update RESUMEN_DIARIO set B_CERRADO = 1 where date_inicio < current_date and B_CERRADO = 0"),
             {}}};
}

bool openingFundMissing(TdmData &dm, int userId)
{
    // No rows sum to 0, and entries that cancel out (500 and -500) count as missing too.
    const QVariant sum = qv::scalar(dm.dbQXV2(),
                                    QStringLiteral("select coalesce(sum(f.amount),0) suma from tbl_fondocaja f "
                                                   "where f.id_user = ? and f.date_ = current_date"),
                                    {userId});
    return qv::Currency::fromVariant(sum) <= qv::Currency();
}

qv::SqlStatement openingFundStatement(int userId, qv::Currency amount)
{
    // The server's current_date is stored because openingFundMissing looks for that same date. The
    // user is bound twice, as owner and as author of the row.
    return {QStringLiteral("insert into tbl_fondocaja (id_user, id_user_change, id_payment, date_, amount, comment_, "
                           "time_, b_tipo) values (?, ?, 0, current_date, ?, '', current_time, 0)"),
            {userId, userId, amount.toSql()}};
}

void nameDocumentKinds(TdmData &dm, qv::MemoryTable &memDocs)
{
    // The rows are gathered first because clear() empties the table being read. A kind without a
    // viewable class keeps the name it had.
    std::vector<std::pair<QVariant, QVariant>> rows;
    for (int r = 0; r < memDocs.rowCount(); ++r) {
        const QVariant id = memDocs.value(r, QStringLiteral("id"));
        QVariant name = memDocs.value(r, QStringLiteral("name"));
        QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select name from CAT_DOC_CLASSES where b_view = 1 and id = ?"),
                              {id});
        if (q.next())
            name = q.value(0);
        rows.emplace_back(id, name);
    }
    const QStringList fields = memDocs.fields();
    memDocs.clear();
    memDocs.setFields(fields);
    // Values go in by position, so the table's fields must be id, then name.
    for (const auto &[id, name] : rows)
        memDocs.appendRow({id, name});
}

int stockAlertCount(TdmData &dm)
{
    QSqlQuery q = dm.sqlStockMon();
    return q.next() ? q.value(0).toInt() : 0;
}

QString stockAlertText(int count)
{
    if (count <= 0)
        return QStringLiteral("El estado de las existencias es correcto.");
    return QStringLiteral("¡Hay %1 productos que necesitan stock!").arg(count);
}

std::vector<ReportEntry> reportList(TdmData &dm, int privileges)
{
    // hasPrivilege also passes bit 0, which is how an administrator gets the full list.
    const bool all = hasPrivilege(privileges, bit(15));
    std::vector<ReportEntry> out;
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select id, name, id_internal from reports where flag_show <> 0 order by id_internal, id"));
    while (q.next()) {
        const int internal = q.value(2).toInt();
        if (all || internal == 10 || internal == 50 || internal == 900 || internal == 1011)
            out.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), internal});
    }
    return out;
}

ServerInfo serverInfo(TdmData &dm)
{
    ServerInfo info;
    info.engine = qv::dbText(qv::scalar(dm.dbQXV2(), QStringLiteral(
        "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database")));
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select mon$page_size, mon$sweep_interval from mon$database"));
    // Without a row both numbers stay 0.
    if (q.next()) {
        info.pageSize = q.value(0).toInt();
        info.sweepInterval = q.value(1).toInt();
    }
    return info;
}

} // namespace qv::mainwin
