/*
 * Builds the SQL of the cash cut and prints the cut from it. One Filter carries period, user and
 * client; the statement builders turn it into Where objects that keep condition text and bound
 * values together, so the order of the values must follow the order of the placeholders. The
 * summary runs eight statements and merges their sums into one row per tender. runCashCut settles
 * the user, loads the datasets inside one transaction, and then hands them to the print template.
 * Small functions beside it decide the period, the user and the marks left by earlier cuts.
 */
#include "cashier/cashcut/CashCut.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "report.h"

#include <QSqlQuery>
#include <map>

namespace qv::cashcut {

namespace {

// Payments keep their day in fecha and their moment in dt_time_doc. Both columns go to range, so
// one helper serves cuts by whole days and by hour.
Where &payRange(Where &w, const Filter &f, const QString &alias)
{
    return w.range(f, alias + QStringLiteral(".fecha"), alias + QStringLiteral(".dt_time_doc"));
}

// As payRange, for documents, whose day column is doc_date.
Where &docRange(Where &w, const Filter &f, const QString &alias)
{
    return w.range(f, alias + QStringLiteral(".doc_date"), alias + QStringLiteral(".dt_time_doc"));
}

// The condition, [range] on the documents or payments `alias` and [user] on its user.
Where docWhere(const Filter &f, const QString &condition, const QString &alias = QStringLiteral("d"))
{
    // The pieces are added in the order in which their placeholders appear in the text: condition,
    // period, user. The condition may also name other tables of the statement; only period and
    // user are tied to the alias.
    Where w;
    w.add(condition);
    docRange(w, f, alias).user(f, alias + QStringLiteral(".id_user"));
    return w;
}

// The payment's own date and user decide here, not those of its document, so a payment on an older
// sale falls in the period in which it was taken.
Where payWhere(const Filter &f, const QString &condition, const QString &alias = QStringLiteral("p"))
{
    Where w;
    w.add(condition);
    payRange(w, f, alias).user(f, alias + QStringLiteral(".id_user"));
    return w;
}

// Only the values of w are bound, so head and tail must not contain a placeholder of their own.
// The word "where" is written in every case, so w must hold at least one condition.
SqlStatement statement(const QString &head, const Where &w, const QString &tail = {})
{
    return {head + QStringLiteral(" where ") + w.sql() + (tail.isEmpty() ? QString() : QLatin1Char(' ') + tail),
            w.values()};
}

// An SQL expression for the lines under alias p. With 3 units, a total of 150 and a price_ex of 40
// it gives 150 - 3 * 40 = 30; a null price_ex counts as no cost. Without the permission the column
// stays in the result as a numeric zero, so the report keeps its layout.
QString profit(bool verUtilidades)
{
    return verUtilidades ? QStringLiteral("sum(p.total - p.qty * coalesce(p.price_ex, 0))")
                         : QStringLiteral("cast(0 as numeric(18,4))");
}

} // namespace

// Money in less money out for one tender. With suma 1000, fondoCaja 200, abono 150 and propinas 50
// against cancelar 100, resta 80, devolucion 70 and salidaCaja 50, the result is 1400 - 300 =
// 1100.
Currency ResumenRow::resultado() const
{
    return suma + fondoCaja + abono + propinas - (cancelar + resta + devolucion + salidaCaja);
}

// The BalanceTender row keeps its resultado but adds nothing to the income, so the two columns
// differ for that tender alone.
Currency ResumenRow::rIngreso() const
{
    return idTipo == BalanceTender ? Currency() : resultado();
}

// The eight amounts stand in the same order as the statements of resumenStatements; the last two
// fields have the names of the figures that ResumenRow computes.
QStringList resumenFields()
{
    return {QStringLiteral("id_tipo"),     QStringLiteral("forma_pago"), QStringLiteral("fondo_caja"),
            QStringLiteral("salida_caja"), QStringLiteral("suma"),       QStringLiteral("abono"),
            QStringLiteral("propinas"),    QStringLiteral("cancelar"),   QStringLiteral("resta"),
            QStringLiteral("devolucion"),  QStringLiteral("resultado"),  QStringLiteral("r_ingreso")};
}

// Copies the summary held in dmData->memResumen, so that table must be loaded first. The fields
// are declared before the rows, and an empty table still yields a dataset with its columns.
QvReport::Pipeline resumenPipeline()
{
    const qv::MemoryTable &table = dmData->memResumen;
    QvReport::Pipeline pipeline(QStringLiteral("Resumen"));
    for (const QString &field : table.fields())
        pipeline.addField(field);
    for (int r = 0; r < table.rowCount(); ++r) {
        QVariantMap row;
        for (const QString &field : table.fields())
            row.insert(field, table.value(r, field));
        pipeline.appendRow(row);
    }
    return pipeline;
}

// A single row with both ends of the period as finished text, so the template needs no date format
// of its own.
QvReport::Pipeline periodPipeline(const Filter &f)
{
    // Whole days read as dates: a day's cut runs to its end, not to its first minute.
    const QString format = f.byTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy");
    QvReport::Pipeline pipeline(QStringLiteral("Periodo"));
    pipeline.addField(QStringLiteral("del"));
    pipeline.addField(QStringLiteral("al"));
    pipeline.appendRow({{QStringLiteral("del"), f.start.toString(format)}, {QStringLiteral("al"), f.end.toString(format)}});
    return pipeline;
}

// Returns eight statements whose positions matter: resumenRows puts the sum of statement i into
// its column i. Each selects tender key, tender name and sum, in that order. The sequence is
// entries, exits, sales, instalments, tips, cancellations, expenses and refunds; inserting or
// moving one requires the same change in resumenRows.
std::vector<SqlStatement> resumenStatements(const Filter &f, bool bSimple)
{
    std::vector<SqlStatement> steps;
    // Type 0 comes first and fills fondoCaja, type 1 fills salidaCaja.
    for (int tipo : {0, 1}) {
        Where w;
        w.add(QStringLiteral("f.b_tipo = ?"), {tipo})
            .range(f, QStringLiteral("f.date_"), QStringLiteral("f.dt_time_doc"))
            .user(f, QStringLiteral("f.id_user"));
        steps.push_back(statement(QStringLiteral("select f.id_payment, pm.name, sum(f.amount) from tbl_fondocaja f "
                                                 "left join cat_pmtmtd pm on pm.id = f.id_payment"),
                                  w, QStringLiteral("group by f.id_payment, pm.name")));
    }
    const QString payHead = QStringLiteral("select p.id_formapago, pm.name, sum(p.monto) from documents_cred_payment p "
                                           "join documents d on d.id = p.id_doc "
                                           "left join cat_pmtmtd pm on pm.id = p.id_formapago");
    const QString payTail = QStringLiteral("group by p.id_formapago, pm.name");
    // st_pago 0 fills suma and 1 fills abono. Cancelled payments, status 2, are counted in on
    // purpose because a later statement takes them out through cancelar: a cancelled sale of 100
    // adds 100 to suma and 100 to cancelar and leaves 0 in the result.
    for (int stPago : {0, 1}) {
        Where w;
        w.add(QStringLiteral("p.st_pago = ? and p.status in (1, 2) and d.id_class in (0, 1) and p.id_formapago < 1000"),
              {stPago})
            .client(f, QStringLiteral("d.id_client"));
        payRange(w, f, QStringLiteral("p")).user(f, QStringLiteral("p.id_user"));
        steps.push_back(statement(payHead, w, payTail));
    }
    {
        Where w;
        w.add(QStringLiteral("t.id_pmt < 1000"))
            .range(f, QStringLiteral("t.date_liq"), QStringLiteral("t.dt_time_doc"))
            .user(f, QStringLiteral("t.id_user"));
        steps.push_back(statement(QStringLiteral("select t.id_pmt, pm.name, sum(t.monto_) from documents_propinas t "
                                                 "left join cat_pmtmtd pm on pm.id = t.id_pmt"),
                                  w, QStringLiteral("group by t.id_pmt, pm.name")));
    }
    // The full summary takes cancellations from the payments, each under its own tender and
    // payment date. The simple one takes the whole document under the document's tender and date.
    // A cancelled sale of 500 paid as 300 and 200 in two tenders gives 300 and 200 in the first
    // form and a single 500 in the second.
    if (!bSimple) {
        Where w;
        w.add(QStringLiteral("p.status = 2 and d.id_class in (0, 1) and p.id_formapago < 1000"))
            .client(f, QStringLiteral("d.id_client"));
        payRange(w, f, QStringLiteral("p")).user(f, QStringLiteral("p.id_user"));
        steps.push_back(statement(payHead, w, payTail));
    } else {
        Where w;
        w.add(QStringLiteral("d.id_class in (0, 1) and d.id_status = 2"));
        docRange(w, f, QStringLiteral("d"))
            .client(f, QStringLiteral("d.id_client"))
            .user(f, QStringLiteral("d.id_user"));
        steps.push_back(statement(QStringLiteral("select d.id_pmtmtd, pm.name, sum(d.amount_total) from documents d "
                                                 "left join cat_pmtmtd pm on pm.id = d.id_pmtmtd"),
                                  w, QStringLiteral("group by d.id_pmtmtd, pm.name")));
    }
    {
        // The amounts come from the expense lines, while status, tender, date and user come from
        // their header. This table's timestamp column is doc_dt_time, unlike the dt_time_doc of
        // the others.
        Where w;
        w.add(QStringLiteral("o.id_status = 1 and o.id_pmtmtd < 1000"))
            .range(f, QStringLiteral("o.doc_date"), QStringLiteral("o.doc_dt_time"))
            .user(f, QStringLiteral("o.id_user"));
        steps.push_back(
            statement(QStringLiteral("select o.id_pmtmtd, pm.name, sum(x.amount) from documents_out_detail x "
                                     "join documents_out o on o.id = x.id_doc "
                                     "left join cat_pmtmtd pm on pm.id = o.id_pmtmtd"),
                      w, QStringLiteral("group by o.id_pmtmtd, pm.name")));
    }
    {
        // Only refunds with an applied balance row of type 0 count, the kind devolucionesSql
        // labels "Efectivo Aplicado". A refund left as a balance in the customer's favour does not
        // reduce the tender.
        Where w;
        w.add(QStringLiteral("d.id_class = 6 and s.id_tipo = 0 and s.f_aplicate = 1 and d.id_pmtmtd < 1000"))
            .client(f, QStringLiteral("d.id_client"));
        docRange(w, f, QStringLiteral("d")).user(f, QStringLiteral("d.id_user"));
        steps.push_back(statement(QStringLiteral("select d.id_pmtmtd, pm.name, sum(s.monto) from saldos s "
                                                 "join documents d on d.id = s.id_doc_generate "
                                                 "left join cat_pmtmtd pm on pm.id = d.id_pmtmtd"),
                                  w, QStringLiteral("group by d.id_pmtmtd, pm.name")));
    }

    return steps;
}

// Runs the statements and merges them by tender. A tender gets its row the first time any
// statement returns it, so the rows stand in order of first appearance and amounts no statement
// supplies stay at zero.
std::vector<ResumenRow> resumenRows(const QSqlDatabase &db, const Filter &f, bool bSimple)
{
    using Column = Currency ResumenRow::*;
    // Parallel to resumenStatements: both need the same length and order, or a sum lands in the
    // wrong column or the index runs past the end.
    static constexpr Column columns[] = {&ResumenRow::fondoCaja, &ResumenRow::salidaCaja, &ResumenRow::suma,
                                         &ResumenRow::abono,     &ResumenRow::propinas,   &ResumenRow::cancelar,
                                         &ResumenRow::resta,     &ResumenRow::devolucion};
    const std::vector<SqlStatement> steps = resumenStatements(f, bSimple);
    std::vector<ResumenRow> rows;
    // Holds positions, not pointers, because push_back may move the rows in memory.
    std::map<int, size_t> byTender;
    for (size_t i = 0; i < steps.size(); ++i) {
        QSqlQuery q = run(db, steps[i].sql, steps[i].values);
        while (q.next()) {
            const int tender = q.value(0).toInt();
            auto it = byTender.find(tender);
            if (it == byTender.end()) {
                ResumenRow row;
                row.idTipo = tender;
                // The name is cut to 25 characters and comes from the first statement that returns
                // the tender.
                row.formaPago = dbText(q.value(1)).left(25);
                rows.push_back(row);
                it = byTender.emplace(tender, rows.size() - 1).first;
            }
            // The sum is assigned, not added, which relies on each statement returning one row per
            // tender. If a grouping were widened, only the last of its rows would remain.
            rows[it->second].*columns[i] = Currency::fromVariant(q.value(2));
        }
    }
    return rows;
}

// Groups by the short description, so two products that share one appear as a single line. Sorting
// by its upper case keeps capitals from splitting the alphabet.
SqlStatement listaProductosSql(const Filter &f)
{
    const Where w =
        docWhere(f, QStringLiteral("d.id_class = 0 and d.id_metodopago in (1, 2) and d.id_status in (0, 1)"));
    return statement(
        QStringLiteral("select p.desc_short, sum(p.qty) as qty, sum(p.total) as total from documents_parts p "
                       "join documents d on d.id = p.id_doc"),
        w, QStringLiteral("group by p.desc_short order by upper(p.desc_short)"));
}

// Lists document lines one by one, without sums, whose total is zero or below. The test is on the
// line, so a sale that also has paid lines shows just the free ones.
SqlStatement cortesiaSql(const Filter &f)
{
    const Where w =
        docWhere(f, QStringLiteral("d.id_class = 0 and d.id_metodopago = 1 and d.id_status = 1 and p.total <= 0"));
    return statement(QStringLiteral("select d.doc_no, d.dt_time_doc, p.qty, p.desc_short, p.total, c.name as cliente "
                                    "from documents_parts p join documents d on d.id = p.id_doc "
                                    "left join cat_clients c on c.id = d.id_client"),
                     w, QStringLiteral("order by d.doc_no, p.seq"));
}

// Counts the payments made with tender 1000, which the statements limited to tenders below 1000
// leave out. The period and user are the payment's, the payment method is the document's.
SqlStatement saldoFavorSql(const Filter &f)
{
    const Where w = payWhere(f, QStringLiteral("p.st_pago = 0 and p.id_formapago = 1000 and d.id_metodopago = 1"));
    return statement(
        QStringLiteral("select e.name as usuario, sum(p.monto) as monto from documents_cred_payment p "
                       "join documents d on d.id = p.id_doc left join cat_employees e on e.id = p.id_user"),
        w, QStringLiteral("group by e.name order by e.name"));
}

// p.tax is an amount per unit, so 3 units with a tax of 1.60 add 4.80. The left joins keep lines
// whose product or tax is not found; they gather under a null name.
SqlStatement desgloseImpsSql(const Filter &f)
{
    const Where w = docWhere(f, QStringLiteral("d.id_class in (0, 1)"));
    // The tax's name comes through the product's own tax, not the line's.
    return statement(QStringLiteral("select t.name as impuesto, sum(p.qty * p.tax) as monto from documents_parts p "
                                    "join documents d on d.id = p.id_doc left join products pr on pr.id = p.id_prod "
                                    "left join cat_taxes t on t.id = pr.id_tax"),
                     w, QStringLiteral("group by t.name order by t.name"));
}

// A null b_devsaldof counts as 0, so documents that never had the mark set are included.
SqlStatement rDevolucionesSql(const Filter &f)
{
    const Where w = docWhere(f, QStringLiteral("d.id_class = 6 and coalesce(d.b_devsaldof, 0) = 0"));
    return statement(QStringLiteral("select pm.name as forma_pago, sum(d.amount_total) as monto from documents d "
                                    "left join cat_pmtmtd pm on pm.id = d.id_pmtmtd"),
                     w, QStringLiteral("group by pm.name order by pm.name"));
}

// One row per tender, with its figures taken from subqueries tied to pm.id. Refunds are taken off
// the sales in the same column: 1000 sold and 150 refunded show as 850, and instalments stay in a
// column of their own.
SqlStatement resumenxFormaPagoSql(const Filter &f)
{
    const Where ventas = payWhere(
        f, QStringLiteral("v.id_formapago = pm.id and v.st_pago = 0 and v.status = 1 and vd.id_metodopago = 1"),
        QStringLiteral("v"));
    const Where refunds =
        docWhere(f,
                 QStringLiteral("r.id_pmtmtd = pm.id and r.id_status = 3 and coalesce(r.b_devsaldof, 0) = 0 "
                                "and r.amount_devolver > 0"),
                 QStringLiteral("r"));
    const Where abonos = payWhere(
        f, QStringLiteral("a.id_formapago = pm.id and a.st_pago = 1 and a.status = 1 and ad.id_metodopago = 2"),
        QStringLiteral("a"));
    // Decides which tenders are listed: those with at least one sale or instalment payment in
    // status 1 in the period.
    const Where exists = payWhere(f, QStringLiteral("p.id_formapago = pm.id and p.st_pago in (0, 1) and p.status = 1"),
                                  QStringLiteral("p"));
    // arg fills the four markers in one pass, so a percent sign inside a condition is not taken
    // for a marker.
    const QString sql =
        QStringLiteral(
            "select pm.id as id_formapago, pm.name as forma_pago, "
            "(select coalesce(sum(v.monto), 0) from documents_cred_payment v join documents vd on vd.id = v.id_doc "
            "where %1) - (select coalesce(sum(r.amount_total), 0) from documents r where %2) as ventas, "
            "(select coalesce(sum(a.monto), 0) from documents_cred_payment a join documents ad on ad.id = a.id_doc "
            "where %3) as abonos "
            "from cat_pmtmtd pm where pm.id < 1000 and exists (select 1 from documents_cred_payment p where %4) "
            "order by pm.id")
            .arg(ventas.sql(), refunds.sql(), abonos.sql(), exists.sql());
    // The values follow %1 to %4 as they stand in the text. Moving a subquery means moving its
    // values too, or dates and keys bind to the wrong placeholders.
    return {sql, ventas.values() + refunds.values() + abonos.values() + exists.values()};
}

// The main condition finds the users with payments in the period, and a subquery per figure is
// then tied to that user. A user with no such payment gets no row, whatever else they did.
SqlStatement totalxUsuarioSql(const Filter &f)
{
    const Where main = payWhere(f, QStringLiteral("p.st_pago in (0, 1) and p.status = 1 and p.id_formapago < 1000"),
                                QStringLiteral("p"));
    // Every further figure is the row's user in the period, whatever user or client the cut filters.
    Where folios, v, creditos, a, r, c;
    // The user comes from u.id_user in the text, so only the period is bound here and in the
    // conditions below.
    folios.add(QStringLiteral("x.id_user = u.id_user and x.id_status in (0, 1)"));
    docRange(folios, f, QStringLiteral("x"));
    v.add(QStringLiteral("y.id_user = u.id_user and y.st_pago = 0 and y.status in (1, 2) and y.id_formapago < 1000 "
                         "and yd.id_class in (0, 1)"));
    payRange(v, f, QStringLiteral("y"));
    creditos.add(QStringLiteral("k.id_user = u.id_user and k.id_class in (0, 1) and k.id_metodopago = 2"));
    docRange(creditos, f, QStringLiteral("k"));
    a.add(QStringLiteral("z.id_user = u.id_user and z.st_pago = 1 and z.status = 1 and z.id_formapago < 1000 "
                         "and zd.id_class in (0, 1)"));
    payRange(a, f, QStringLiteral("z"));
    r.add(QStringLiteral("rr.id_user = u.id_user and rr.id_status = 3 and coalesce(rr.b_devsaldof, 0) = 0 "
                         "and rr.amount_devolver > 0"));
    docRange(r, f, QStringLiteral("rr"));
    // Cancelled documents of payment method 1. Their total is later subtracted from sales that
    // still include cancelled payments, statuses 1 and 2.
    c.add(QStringLiteral("cc.id_user = u.id_user and cc.id_metodopago = 1 and cc.id_status = 2"));
    docRange(c, f, QStringLiteral("cc"));
    // The second step, t, names the subquery results so that the final select can calculate with
    // them. With sales 1000, refunds 100, cancellations 50 and instalments 200, ingreso_real is
    // 850, total_general 1050 and ventas_abonos_netos 1200.
    const QString sql =
        QStringLiteral(
            "with u as (select p.id_user, min(d.doc_no) as folioini, max(d.doc_no) as foliofin, sum(p.monto) as suma "
            "from documents_cred_payment p join documents d on d.id = p.id_doc where %1 group by p.id_user), "
            "t as (select u.*, "
            "(select count(*) from documents x where %2) as folios, "
            "(select coalesce(sum(y.monto), 0) from documents_cred_payment y join documents yd on yd.id = y.id_doc "
            "where %3) as v_, "
            "(select coalesce(sum(k.amount_total), 0) from documents k where %4) as creditos, "
            "(select coalesce(sum(z.monto), 0) from documents_cred_payment z join documents zd on zd.id = z.id_doc "
            "where %5) as a_, "
            "(select coalesce(sum(rr.amount_total), 0) from documents rr where %6) as r_, "
            "(select coalesce(sum(cc.amount_total), 0) from documents cc where %7) as c_ from u) "
            "select e.name as usuario, t.folioini, t.foliofin, cast(? as timestamp) as dt_ini, "
            "cast(? as timestamp) as dt_fin, t.suma, t.folios, t.v_ as ventas, t.creditos, t.a_ as abonos, "
            "t.v_ + t.a_ as ventas_abonos_netos, t.r_ as devolucion, t.v_ - (t.r_ + t.c_) as ingreso_real, "
            "t.c_ as cancelados, t.v_ - (t.r_ + t.c_) + t.a_ as total_general "
            "from t left join cat_employees e on e.id = t.id_user order by e.name")
            .arg(main.sql(), folios.sql(), v.sql(), creditos.sql(), a.sql(), r.sql(), c.sql());
    // The two dates come last because their placeholders stand in the final select, after all
    // seven conditions. The casts there give those bare parameters a type.
    return {sql, main.values() + folios.values() + v.values() + creditos.values() + a.values() + r.values() +
                     c.values() + QVariantList{f.start, f.end}};
}

// Lists single movements, within a day entries before exits and then by hour. The trim removes
// blanks that a fixed-width CASE result may add to the shorter word.
SqlStatement resumenInoutMoneySql(const Filter &f)
{
    Where w;
    w.range(f, QStringLiteral("f.date_"), QStringLiteral("f.dt_time_doc")).user(f, QStringLiteral("f.id_user"));
    return statement(QStringLiteral("select f.id_payment, pm.name as forma_pago, f.amount, f.date_, f.time_, "
                                    "trim(case f.b_tipo when 0 then 'Entrada' when 1 then 'Salida' end) as tipo "
                                    "from tbl_fondocaja f left join cat_pmtmtd pm on pm.id = f.id_payment"),
                     w, QStringLiteral("order by f.date_, f.b_tipo, f.time_"));
}

// Sums product lines by client and sorts them into five sections. The order of the CASE branches
// matters: a cancelled credit sale, method 2 and status 2, must meet its own branch and become
// section 2 before the general test for status 2 makes it 3.
SqlStatement prodsGroupClienteSql(const Filter &f, bool verUtilidades)
{
    Where sales = docWhere(f, QStringLiteral("d.id_class in (0, 1, 6) and d.id_status in (0, 1, 2)"));
    sales.client(f, QStringLiteral("d.id_client"));
    const Where refunds =
        docWhere(f, QStringLiteral("d.id_status = 3 and d.amount_devolver > 0 and coalesce(d.b_devsaldof, 0) = 0"),
                 QStringLiteral("d"));
    // The sales and refund conditions stand in parentheses because each is a chain of ANDs joined
    // by OR. Refunds show zero profit whatever the permission. The client's name is joined outside
    // the grouped query, so it need not be part of the grouping.
    const QString sql =
        QStringLiteral(
            "select x.seccion, trim(case x.seccion when 0 then 'PAGO EN UNA SOLA EXHIBICIÓN' when 1 then 'VENTA A "
            "CRÉDITO' "
            "when 2 then 'CANCELADOS A CRÉDITO' when 3 then 'CANCELADOS CONTADO' when 4 then 'DEVOLUCIONES' end) "
            "as nombre_seccion, x.id_metodopago, x.id_status, x.id_client, c.name as cliente, x.qty, x.monto, "
            "x.utilidad "
            "from (select d.id_metodopago, d.id_status, d.id_client, "
            "case when d.id_metodopago = 1 and d.id_status = 1 then 0 when d.id_metodopago = 2 and d.id_status = 0 "
            "then 1 "
            "when d.id_status = 2 and d.id_metodopago = 2 then 2 when d.id_status = 2 then 3 "
            "when d.id_status = 3 then 4 end as seccion, "
            "sum(p.qty) as qty, sum(p.total) as monto, "
            "case when d.id_status = 3 then cast(0 as numeric(18,4)) else %1 end as utilidad "
            "from documents_parts p join documents d on d.id = p.id_doc where (%2) or (%3) "
            "group by d.id_metodopago, d.id_status, d.id_client) x "
            "left join cat_clients c on c.id = x.id_client order by x.seccion, x.id_client")
            .arg(profit(verUtilidades), sales.sql(), refunds.sql());
    // The profit expression has no placeholders, so the values are those of the sales followed by
    // those of the refunds.
    return {sql, sales.values() + refunds.values()};
}

// The final order goes by position: column 1 is the payment method and 6 the amount, largest
// first. A column inserted before them changes the sorting without any error.
SqlStatement prodsGroupsCatsSql(const Filter &f, bool verUtilidades)
{
    Where w;
    w.add(QStringLiteral("d.id_class in (0, 1) and d.id_status in (0, 1)"));
    docRange(w, f, QStringLiteral("d")).client(f, QStringLiteral("d.id_client")).user(f, QStringLiteral("d.id_user"));
    return statement(
        QStringLiteral("select d.id_metodopago, m.name as metodo, "
                       "trim(case d.id_metodopago when 1 then 'CONTADO' when 2 then 'CRÉDITO' end) as tipo_venta, "
                       "coalesce(cat.name, 'SIN CATEGORIA') as categoria, sum(p.qty) as qty, sum(p.total) as monto, "
                       "%1 as utilidad from documents_parts p join documents d on d.id = p.id_doc "
                       "left join products pr on pr.id = p.id_prod left join cat_cats cat on cat.id = pr.id_cat "
                       "left join sat_cat_metodopago m on m.id = d.id_metodopago")
            .arg(profit(verUtilidades)),
        w, QStringLiteral("group by d.id_metodopago, m.name, coalesce(cat.name, 'SIN CATEGORIA') order by 1, 6 desc"));
}

// Lists tips by the day they were settled. They are filtered by the tip's own user but by the
// client of the document they belong to.
SqlStatement propinasSql(const Filter &f)
{
    Where w;
    w.range(f, QStringLiteral("t.date_liq"), QStringLiteral("t.dt_time_doc"))
        .user(f, QStringLiteral("t.id_user"))
        .client(f, QStringLiteral("d.id_client"));
    return statement(
        QStringLiteral("select t.monto_, t.date_liq, t.time_liq, pm.name as forma_pago, e.name as usuario, "
                       "d.doc_no from documents_propinas t join documents d on d.id = t.id_doc "
                       "left join cat_pmtmtd pm on pm.id = t.id_pmt "
                       "left join cat_employees e on e.id = t.id_user"),
        w, QStringLiteral("order by t.date_liq, t.time_liq"));
}

// Gives one row per expense line; 0 for provider or class leaves that filter out. An invoice line
// of 116 splits into a subtotal of 100 and a tax of 16, while a receipt of 116 keeps 116 as its
// subtotal and 0 as tax.
SqlStatement egresosSql(const Filter &f, int idProv, int idClass)
{
    Where w;
    w.range(f, QStringLiteral("o.doc_date"), QStringLiteral("o.doc_dt_time")).user(f, QStringLiteral("o.id_user"));
    // Each optional condition brings its own value with it, so text and values stay in step
    // whichever filters are present.
    if (idProv > 0)
        w.add(QStringLiteral("o.id_prov = ?"), {idProv});
    if (idClass > 0)
        w.add(QStringLiteral("x.id_type = ?"), {idClass});
    // Invoices carry their tax inside the amount; receipts carry none.
    return statement(
        QStringLiteral(
            "select x.id, x.id_doc, pv.name as proveedor, o.doc_date, o.bill_no, pm.name as forma_pago, "
            "st.name as estatus, cl.name as concepto, x.amount, e.name as empleados, "
            "cast(iif(o.id_tipodoc = 1, x.amount / 1.16 * 0.16, 0) as numeric(18,4)) as iva, "
            "cast(iif(o.id_tipodoc = 1, x.amount / 1.16, x.amount) as numeric(18,4)) as subtotal, "
            "trim(case o.id_tipodoc when 0 then 'RECIBO' when 1 then 'FACTURA' end) as documento, "
            "x.notes_ as nota_detalle, o.notes as nota_general "
            "from documents_out_detail x join documents_out o on o.id = x.id_doc "
            "left join cat_provs pv on pv.id = o.id_prov left join cat_pmtmtd pm on pm.id = o.id_pmtmtd "
            "left join cat_doc_status st on st.id = o.id_status left join cat_pmt_class cl on cl.id = x.id_type "
            "left join cat_employees e on e.id = o.id_user"),
        w, QStringLiteral("order by o.id_tipodoc, o.doc_date, o.id"));
}

// One row per returned product line, so the document's total and the refunded amount repeat on
// each line of the same document. A total over them must take each document once. Documents
// without a balance row stay in the list with 0 and "No Aplica".
SqlStatement devolucionesSql(const Filter &f)
{
    Where w;
    w.add(QStringLiteral("d.id_class = 6")).client(f, QStringLiteral("d.id_client"));
    docRange(w, f, QStringLiteral("d")).user(f, QStringLiteral("d.id_user"));
    return statement(
        QStringLiteral(
            "select d.id, d.doc_no, d.doc_date, d.doc_time, c.name as cliente, e.name as usuario, cc.name as tipo, "
            "d.amount_total, pm.name as forma_pago, pr.code, pr.code_ex, pr.barcode, pr.clv_productosat, "
            "p.qty, p.unid, p.desc_short, p.price, p.tax, p.total, coalesce(s.monto, 0) as monto_devolucion, "
            "trim(case when s.id_tipo = 0 and s.f_aplicate = 1 then 'Efectivo Aplicado' "
            "when s.id_tipo = 0 then 'Efectivo Pendiente' "
            "when s.id_tipo = 1 and s.f_aplicate = 1 then 'Saldo a favor Aplicado' "
            "when s.id_tipo = 1 then 'Saldo a favor Pendiente' else 'No Aplica' end) as tipo_devolucion "
            "from documents_parts p join documents d on d.id = p.id_doc "
            "left join saldos s on s.id_doc_generate = d.id "
            "left join cat_clients c on c.id = d.id_client left join cat_employees e on e.id = d.id_user "
            "left join cat_doc_classes cc on cc.id = d.id_class left join cat_pmtmtd pm on pm.id = d.id_pmtmtd "
            "left join products pr on pr.id = p.id_prod"),
        w, QStringLiteral("order by d.doc_date, d.id_user, s.id_tipo, s.f_aplicate, d.doc_no, p.seq"));
}

// 25 of 200 gives 25 * 100 / 200 = 12.5. A total of zero gives zero instead of a division by zero.
Currency percentOf(Currency amount, Currency total)
{
    if (total == Currency())
        return Currency();
    return amount * Currency::fromUnits(100) / total;
}

// Without the general summary privilege the cut is tied to the logged user, whatever employee was
// asked for. With it, a chosen employee counts only while the selector is enabled and the key is
// above 0; otherwise the key is 0. The second value is true only for an employee picked by a
// privileged user.
CutUser cutUser(bool generalSummary, int loggedUser, bool employeeEnabled, int chosenEmployee)
{
    if (!generalSummary)
        return {loggedUser, false};
    if (employeeEnabled && chosenEmployee > 0)
        return {chosenEmployee, true};
    return {0, false};
}

// Takes the pair that cutUser yields and settles the user for expenses. The logged user prevails
// without the privilege, and 0 stands for no particular user.
int expenseUser(bool generalSummary, int loggedUser, int userId, bool userChosen)
{
    if (!generalSummary)
        return loggedUser;
    return userChosen ? userId : 0;
}

namespace {

// The plain column expressions of the payments detail, which a grouping may order by.
constexpr const char *kDetailColumns[] = {
    "d.id",           "d.id_doc",       "d.fecha",  "d.hora",           "doc.doc_no", "emp.name",
    "cc.name",        "d.b_facturado",  "d.status", "doc.amount_total", "pmt.name",   "d.dt_time_doc",
    "doc.amount_sub", "doc.amount_tax", "cst.name", "d.st_pago",        "d.monto",    "d.id_formapago",
};

} // namespace

// Builds the payments detail. The grouping fields come from a table and go into the ORDER BY as
// text, since a column name cannot be bound; only those found in kDetailColumns are used. The
// others are returned through skipped, which may be null.
SqlStatement cutsSql(const Filter &f, const QStringList &groupFields, QStringList *skipped)
{
    Where w;
    w.add(QStringLiteral("doc.id_class in (0, 1)"));
    payRange(w, f, QStringLiteral("d")).client(f, QStringLiteral("doc.id_client")).user(f, QStringLiteral("d.id_user"));
    QStringList order;
    for (const QString &raw : groupFields) {
        // The list of known columns is in lower case, so the field is trimmed and lowered before
        // comparing. A new entry there must be lower case and use the aliases of this statement.
        QString field = raw.trimmed().toLower();
        // In a cut by hour the day alone would not follow the order of the moments, so grouping by
        // day becomes ordering by timestamp.
        if (field == QLatin1String("d.fecha") && f.byTime)
            field = QStringLiteral("d.dt_time_doc");
        bool known = false;
        for (const char *c : kDetailColumns)
            known = known || field == QLatin1String(c);
        if (known)
            order << field;
        else if (skipped)
            *skipped << raw;
    }
    // A cancelled payment shows its document's total as monto, any other its own amount. With a
    // payment of 300 on a cancelled sale of 500, monto is 500 and ingreso stays 300. Payments with
    // tender 1000 bring an ingreso of 0.
    return statement(
        QStringLiteral(
            "select d.id, d.id_doc, iif(d.status = 2, doc.amount_total, d.monto) as monto, "
            "iif(d.id_formapago = 1000, 0, d.monto) as ingreso, d.fecha, d.hora, doc.doc_no as folio, "
            "c.name as cliente, emp.name as usuario, cc.name as tipo, "
            "trim(case when doc.id_class > 1 then 'No Aplica' when d.status = 0 then 'Pendiente' "
            "when d.status = 1 then 'Pagado' when d.status = 2 then 'Cancelado' end) as estatus, "
            "d.b_facturado, d.status, doc.amount_total, pmt.name as forma_pago, "
            "trim(case d.st_pago when 0 then 'Contado' when 1 then 'Abono' when 2 then 'Anticipo' end) "
            "as operacion, d.dt_time_doc, doc.amount_sub, doc.amount_tax, cst.name as estatus_doc "
            "from documents_cred_payment d join documents doc on doc.id = d.id_doc "
            "left join cat_clients c on c.id = doc.id_client left join cat_employees emp on emp.id = d.id_user "
            "left join cat_doc_classes cc on cc.id = doc.id_class "
            "left join cat_pmtmtd pmt on pmt.id = d.id_formapago "
            "left join cat_doc_status cst on cst.id = doc.id_status"),
        w, order.isEmpty() ? QString() : QStringLiteral("order by ") + order.join(QLatin1Char(',')));
}

// The order of the keys becomes the order of the sort columns in cutsSql, so the group with the
// lowest key is the outermost.
QStringList activeGroupings(const QSqlDatabase &db)
{
    QStringList fields;
    QSqlQuery q =
        run(db, QStringLiteral("select id, str_field from tbl_agrupacion_corte where activo = 1 order by id"));
    while (q.next())
        fields << dbText(q.value(1));
    return fields;
}

// Without byTime the given hours are ignored and both ends stand at 00:00. The end then names the
// last day, not its last minute, so whoever compares it with a timestamp must take byTime into
// account.
Filter periodOf(const QDate &dStart, const QDate &dEnd, bool byTime, const QTime &tStart, const QTime &tEnd)
{
    Filter f;
    f.byTime = byTime;
    f.start = QDateTime(dStart, byTime ? tStart : QTime(0, 0));
    f.end = QDateTime(dEnd, byTime ? tEnd : QTime(0, 0));
    return f;
}

// Gives the keys as comma-separated text, for instance "3,18", and an empty text when no client
// matches. The trim allows for blanks stored around the tax code.
QString genericPublicClients(const QSqlDatabase &db)
{
    QStringList ids;
    QSqlQuery q = run(db, QStringLiteral("select id from cat_clients where trim(rfc) = 'XAXX010101000' order by id"));
    while (q.next())
        ids << QString::number(q.value(0).toInt());
    return ids.join(QLatin1Char(','));
}

QTime proposedStartHour(const QSqlDatabase &db, const QDate &day, int userId)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select c.last_cut from tbl_cutcash c where c.date_ = ? and c.id_user = ? "
                                     "order by c.id"),
                      {day, userId});
    // An hour is taken from a mark only if it is a valid time; with no mark, or a null one, the
    // proposal is 8:00.
    if (q.next() && q.value(0).toTime().isValid())
        return q.value(0).toTime();
    return QTime(8, 0);
}

// Adds a mark and never changes an earlier one, so several cuts on one day leave several rows.
SqlScript cutMarkScript(const QDate &day, const QTime &time, int userId)
{
    return {
        {QStringLiteral("insert into tbl_cutcash (DATE_, LAST_CUT, ID_USER) values (?, ?, ?)"), {day, time, userId}}};
}

namespace {

// The fixed order lets two readings of the same marks be compared row by row.
const QString kMarksOfTheDay =
    QStringLiteral("select id, last_cut from tbl_cutcash where date_ = ? and id_user = ? order by id");

} // namespace

// Records what the marks of that user and day look like now. The caller keeps the result and
// passes it to storeCutMark.
ReadCheck cutMarksRead(const QSqlDatabase &db, const QDate &day, int userId)
{
    ReadCheck read;
    read.readQuery(db, kMarksOfTheDay, {day, userId});
    return read;
}

// Joins the employee's row and the earlier reading of the marks into one check, and hands it over
// together with the insert so that both are treated as one operation.
CheckedSave storeCutMark(TdmData &dm, const ReadCheck &read, const QDate &day, const QTime &time, int userId)
{
    ReadCheck check;
    check.row(QStringLiteral("cat_employees"), userId, {}).add(read);
    return executeChecked(dm, check, cutMarkScript(day, time, userId));
}

// The transaction lives exactly as long as this object, so the caller's scope decides how long it
// stays open.
CutSnapshot::CutSnapshot(TdmData &dm) : m_tx(std::make_unique<ScriptTransaction>(dm)) {}

// Defined here, where ScriptTransaction is a complete type, which unique_ptr needs in order to
// delete it.
CutSnapshot::~CutSnapshot() = default;

bool CutSnapshot::active() const { return m_tx->active(); }

// Answers false when the template has no name, when the report cannot be prepared or when printing
// reports failure. The order is fixed: template, filter, data, print.
bool runCashCut(const CutRequest &request)
{
    const QSqlDatabase db = dmData->dbQXV2();
    const QString name =
        dbText(scalar(db, QStringLiteral("select name from reports where id_internal = ?"), {CutTemplate}));
    // Tested before any figure is read, so a missing template costs no queries and leaves the
    // loaded datasets as they were.
    if (name.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró el formato de impresión."), mtError, mbOK);
        return false;
    }
    Filter f = periodOf(request.dStart, request.dEnd, request.byTime, request.tStart, request.tEnd);
    // The privilege is read here and not taken from the request, so a caller cannot widen the cut
    // to other users.
    const CutUser user = cutUser(dmData->VerifyAccess(GeneralSummaryMask), dmData->FIdUser, request.employeeEnabled,
                                 request.chosenEmployee);
    f.userId = user.userId;
    f.clientKind = request.clientKind;
    f.clientList = request.clientList;

    {
        // One transaction spans the loading, so the detail, expenses, summary and refunds can
        // agree with each other while tills go on selling. The block ends before the report is
        // prepared, so it is not held open during printing.
        const CutSnapshot snapshot(*dmData);
        QStringList skipped;
        const SqlStatement cuts = cutsSql(f, activeGroupings(db), &skipped);
        // An unknown grouping is logged and left out; the cut itself goes on with the remaining
        // ones.
        for (const QString &field : skipped)
            TdmData::Bitacora(QStringLiteral("Agrupación del corte omitida: ") + field);
        // The new dataset takes over the name of the one it replaces.
        dmData->sqlCuts = queryPipeline(db, dmData->sqlCuts.name(), cuts.sql, cuts.values);
        dmData->select_egresos(0, 0, f.start, f.end, user.userId, user.userChosen, f.byTime);
        dmData->load_resumen(f.start, f.end, user.userId, f.byTime, f.clientKind, f.clientList);
        dmData->select_devoluciones(f.start, f.end, user.userId, user.userChosen, f.byTime, f.clientKind,
                                    f.clientList);
    }

    // Gathered after the block because resumenPipeline copies the table that load_resumen has just
    // filled. Built earlier, it would print the figures of the previous cut.
    std::vector<QvReport::Pipeline> data{dmData->sqlCuts, dmData->sqlEgresos, dmData->sqlPropinas,
                                         dmDatalocal->sqlDevolucion, resumenPipeline(), periodPipeline(f)};
    for (const QvReport::Pipeline &p : dmdataPermisos->cashCutDatasets())
        data.push_back(p);
    QvReport::Report *report = dmData->prepareTemplate({CutTemplate, false, name, true, data});
    // Without a report there is nothing to print, though the datasets in dmData stay loaded.
    if (!report)
        return false;
    return dmData->printOnTarget(*report, {QString(), true}, true);
}

} // namespace qv::cashcut
