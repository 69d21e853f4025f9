/*
 * Builds the SQL text and bound values of the report screens; comparisonMonth() is the one
 * function here that also runs statements, turning their rows into a grid and adding to the
 * caller's totals. Placeholders are positional, so each builder appends its values in the order in
 * which the question marks stand in the finished text. Where a result shows a month's name, the
 * rows are first grouped by month number in a subquery and the name is looked up outside it, so
 * the order follows the calendar and not the alphabet.
 */
#include "main/reports/Analytics.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qv::reports {

namespace {

const char *const kMonths[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                               "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// " and <column> in (?,?)" for the months, nothing for none.
QString monthsIn(const QString &column, const QList<int> &months, QVariantList &values)
{
    // Text and values must stay matched, so with no months neither gets anything and the condition
    // on the year alone covers all twelve.
    if (months.isEmpty())
        return {};
    QStringList marks;
    // Months 1 and 3 give "in (?,?)" and append 1 and 3. The caller must already have appended the
    // values of the placeholders before this fragment, and appends those after it later.
    for (int m : months) {
        marks << QStringLiteral("?");
        values << m;
    }
    return QStringLiteral(" and extract(month from %1) in (%2)").arg(column, marks.join(QLatin1Char(',')));
}

// A scalar subquery, usable as one column of a select list. The argument is pasted in as SQL text
// and not bound, so it must be a column expression written in the code.
QString monthNameOf(const QString &monthExpression)
{
    return QStringLiteral("(select str_mes from procedure_name_mes(%1))").arg(monthExpression);
}

} // namespace

// Quantities 2.7 and 5.2 floor to 2 and 5, so the axis ends at 6. Adding 1 after the floor keeps
// the top above the largest value, and an empty or all-negative list gives 1.
int quantityAxisTop(const QList<double> &quantities)
{
    double top = 0;
    for (double q : quantities)
        top = std::max(top, std::floor(q));
    return int(top) + 1;
}

// The result depends on the order of the values. For 50, 60 the top becomes 80, 60 does not pass
// it, and the axis ends at 81; for 60, 50 the top becomes 90 and the axis ends at 91. In either
// order the top stays above each value.
double runningAxisTop(const QList<double> &values)
{
    double top = 0;
    for (double v : values)
        if (v > top)
            top = v + 30;
    return top + 1;
}

// A number outside 1-12, such as the 0 that toInt() gives for a null, returns an empty string and
// never indexes the table.
QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

// ---- Product history ---------------------------------------------------------------------------

SqlStatement productDataSql(int product)
{
    return {QStringLiteral("select p.id,p.code,p.code_ex,p.barcode,p.desc_short from products p where p.id = ?"),
            {product}};
}

SqlStatement productLinesSql(int product, const QDate &from, const QDate &to)
{
    // There is no filter on class or status, so documents of every kind appear in the list, unlike
    // in the chart below. The left joins keep a line whose product, client or user row is gone,
    // and both dates are included.
    return {QStringLiteral(
                "select d.doc_no,d.doc_date,d.doc_time,cc.name Documento,st.name Estatus,p.code,p.code_ex,p.barcode,"
                "dp.qty,dp.desc_short,dp.price,dp.tax,dp.total,dp.monto_desc,u.name usuario,c.name Cliente,"
                "dp.price_ex costo,dp.price_orig "
                "from documents_parts dp join documents d on d.id = dp.id_doc "
                "left join products p on p.id = dp.id_prod "
                "left join cat_doc_classes cc on cc.id = d.id_class "
                "left join cat_doc_status st on st.id = d.id_status "
                "left join cat_employees u on u.id = d.id_user "
                "left join cat_clients c on c.id = d.id_client "
                "where dp.id_prod = ? and d.doc_date between ? and ? order by d.doc_date,d.doc_time,d.doc_no"),
            {product, from, to}};
}

SqlStatement productChartSql(int product, const QDate &from, const QDate &to, bool byMonth)
{
    // Shared by the day and month forms, so both count the same lines and bind product, from and
    // to in the same order. Only the document's class is tested here, not its status.
    const QString base = QStringLiteral(
        "from documents_parts dp join documents d on d.id = dp.id_doc "
        "where dp.id_prod = ? and d.doc_date between ? and ? and (d.id_class in (0,1))");
    // The label of 5 March 2026 is "05/03/2026". Grouping and order use the date itself, because
    // sorting that text would put the day before the month and year.
    if (!byMonth)
        return {QStringLiteral("select lpad(extract(day from d.doc_date),2,'0') || '/' || "
                               "lpad(extract(month from d.doc_date),2,'0') || '/' || "
                               "lpad(extract(year from d.doc_date),4,'0') lineaX,"
                               "sum(dp.qty) cantidad,sum(dp.total) total ") +
                    base + QStringLiteral(" group by d.doc_date order by d.doc_date"),
                {product, from, to}};
    // Grouping by year and month keeps January of two years apart when the range crosses a year.
    // The outer select only builds the label and sorts by the two numbers.
    return {QStringLiteral("select ") + monthNameOf(QStringLiteral("x.m")) +
                QStringLiteral(" || '-' || lpad(x.y,4,'0') lineaX,x.cantidad,x.total from (select extract(year from "
                               "d.doc_date) y,extract(month from d.doc_date) m,sum(dp.qty) cantidad,sum(dp.total) total ") +
                base + QStringLiteral(" group by 1,2) x order by x.y,x.m"),
            {product, from, to}};
}

// ---- Client history ----------------------------------------------------------------------------

SqlStatement clientProductsSql(int client, int year, const QList<int> &months)
{
    QVariantList values = {client, year};
    const QString inMonths = monthsIn(QStringLiteral("d.doc_date"), months, values);
    // A month with 10 units and a total of 250 gives an average price of 25; nullif avoids a
    // division by zero when sales and returns cancel out. The columns grouped by number are
    // product, description, year and month, and the line's own description stands in when the
    // product has none.
    return {QStringLiteral("select x.id_prod,x.desc_short,x.year_,x.mes_,") + monthNameOf(QStringLiteral("x.mes_")) +
                QStringLiteral(" mes,x.qty,x.total,(x.total / nullif(x.qty,0)) precio_prom from ("
                               "select dp.id_prod,iif(p.desc_short is null,dp.desc_short,p.desc_short) desc_short,"
                               "extract(year from d.doc_date) year_,extract(month from d.doc_date) mes_,"
                               "coalesce(sum(dp.qty),0) qty,coalesce(sum(dp.total),0) total "
                               "from documents_parts dp left join products p on p.id = dp.id_prod "
                               "left join documents d on d.id = dp.id_doc "
                               "where d.id_client = ? and d.id_class in (0,1) and d.id_status in (0,1) "
                               "and extract(year from d.doc_date) = ?") +
                inMonths + QStringLiteral(" group by 1,2,3,4) x order by x.year_,x.mes_"),
            values};
}

SqlStatement clientIncomeSql(int client, int year, const QList<int> &months)
{
    QVariantList values = {year};
    const QString inMonths = monthsIn(QStringLiteral("d.doc_date"), months, values);
    // The client's placeholder comes after the months in this text, so it is appended last: year
    // 2026, months 1 and 2 and client 7 bind as 2026, 1, 2, 7. Placing it earlier would shift the
    // later bindings without any SQL error.
    values << client;
    return {QStringLiteral("select x.indexm,") + monthNameOf(QStringLiteral("x.indexm")) +
                QStringLiteral(" mes,x.TotalIngreso from (select extract(month from d.doc_date) indexm,"
                               "coalesce(sum(dp.total),0) TotalIngreso from documents_parts dp "
                               "left join documents d on d.id = dp.id_doc where d.id_class in (0,1) "
                               "and d.id_status in (0,1) and extract(year from d.doc_date) = ?") +
                inMonths + QStringLiteral(" and d.id_client = ? group by 1) x order by x.indexm"),
            values};
}

SqlStatement clientProductChartSql(int client, int product, int year, const QList<int> &months)
{
    // These three placeholders precede the month list, so they are all in place before monthsIn()
    // appends to the values.
    QVariantList values = {client, product, year};
    const QString inMonths = monthsIn(QStringLiteral("d.doc_date"), months, values);
    return {QStringLiteral("select x.qty,x.producto,x.total,x.indexm,") + monthNameOf(QStringLiteral("x.indexm")) +
                QStringLiteral(" mes from (select extract(month from d.doc_date) indexm,"
                               "coalesce(p.desc_short,dp.desc_short) producto,coalesce(sum(dp.qty),0) qty,"
                               "coalesce(sum(dp.total),0) total from documents_parts dp "
                               "left join products p on p.id = dp.id_prod left join documents d on d.id = dp.id_doc "
                               "where d.id_client = ? and dp.id_prod = ? and d.id_class in (0,1) "
                               "and d.id_status in (0,1) and extract(year from d.doc_date) = ?") +
                inMonths + QStringLiteral(" group by 1,2) x order by x.indexm"),
            values};
}

SqlStatement clientFoliosSql(int client, int status, const std::optional<std::pair<QDate, QDate>> &range)
{
    QVariantList values = {client};
    // One row per document line, not per document. A line of 5 units with 3 paid shows 2 in
    // pendiente and 'PENDIENTE'; the estatus column looks at these quantities alone and not at the
    // document's status.
    QString sql = QStringLiteral(
        "select d.doc_no,d.doc_date,c.name cliente,dp.qty,dp.desc_short,(dp.price + dp.tax) precio_unitario,"
        "dp.qty_pagado,(dp.qty - dp.qty_pagado) pendiente,"
        "iif(dp.qty > dp.qty_pagado,'PENDIENTE','PAGADO') estatus "
        "from documents_parts dp join documents d on d.id = dp.id_doc "
        "left join cat_clients c on c.id = d.id_client where d.id_client = ?");
    // Pending needs both an open document (status 0) and units still unpaid. Paid needs only one
    // of its two conditions, hence the inner parentheses: without them the "or" would escape the
    // client condition. Any other status adds no filter.
    if (status == 1)
        sql += QStringLiteral(" and (d.id_status = 0) and (dp.qty > dp.qty_pagado)");
    else if (status == 2)
        sql += QStringLiteral(" and ((d.id_status = 1) or (dp.qty_pagado = dp.qty))");
    // Both dates are included, and they are appended after the client because their placeholders
    // come later in the text.
    if (range) {
        sql += QStringLiteral(" and d.doc_date between ? and ?");
        values << range->first << range->second;
    }
    sql += QStringLiteral(" order by d.doc_date,d.doc_no");
    return {sql, values};
}

// ---- Document detail, adjustments, reprint -----------------------------------------------------

SqlStatement documentHeaderSql(int document)
{
    // With t_folio 1 the folio is doc_noid, otherwise doc_no cast to text so that both branches
    // have a text type; a null t_folio counts as 0. The left joins still return the header when
    // the document has no client, user or electronic bill.
    return {QStringLiteral(
                "select iif(coalesce(d.t_folio,0) = 1,d.doc_noid,cast(d.doc_no as varchar(250))) folio,d.doc_date,"
                "d.doc_time,c.name cliente,c.rfc,u.name usuario,d.amount_total,d.amount_payment,d.amount_saldo,"
                "c.email,eb.uid,d.notas_ from documents d left join cat_clients c on c.id = d.id_client "
                "left join cat_employees u on u.id = d.id_user left join electronic_bill eb on eb.id = d.id_bill "
                "where d.id = ?"),
            {document}};
}

SqlStatement documentLinesSql(int document)
{
    // Three units at price 100 plus tax 16, cost 60 and a stored total of 348 give a unit price of
    // 116, a total cost of 180 and a profit of 168. A null price_ex makes the cost and profit
    // columns null, whereas a missing discount is shown as 0. The id settles the order of lines
    // with equal seq.
    return {QStringLiteral(
                "select dp.id,dp.id_doc,dp.qty,p.code,p.code_ex,p.barcode,dp.desc_short,"
                "(dp.price + dp.tax) precio_unitario,dp.total,dp.price_ex costo_unitario,"
                "(dp.price_ex * dp.qty) costo_total,dp.total - (dp.price_ex * dp.qty) ganancia,"
                "coalesce(dp.monto_desc,0) monto_descuento,coalesce(dp.perc_desc,0) perc_descuento,"
                "mo.desc_ moneda,dp.cambio from documents_parts dp left join products p on p.id = dp.id_prod "
                "left join cat_stmoneda mo on mo.id = dp.id_moneda where dp.id_doc = ? order by dp.seq,dp.id"),
            {document}};
}

SqlStatement adjustmentsSql(const QDate &from, const QDate &to)
{
    // operacion is null for any b_update other than 0 and 1. The statement sets no order, so a
    // caller that needs one must sort the rows.
    return {QStringLiteral(
                "select p.code,p.code_ex,p.desc_short,a.date_,a.time_,a.str_phone,a.qty,"
                "case a.b_update when 0 then 'Nuevo producto' when 1 then 'Modificación' end operacion,"
                "u.name,a.qty_prev from IN_INVENTORI_APP a left join products p on p.id = a.id_producto "
                "left join cat_employees u on u.id = a.id_user where a.date_ between ? and ?"),
            {from, to}};
}

SqlStatement reprintListSql(const QDate &from, const QDate &to)
{
    return {QStringLiteral("select d.id,d.doc_no,d.amount_total from documents d where d.doc_date between ? and ? "
                           "order by doc_no"),
            {from, to}};
}

// ---- Monthly comparison ------------------------------------------------------------------------

Currency ComparisonMonth::footer() const
{
    // Purchases and expenses are stored negated, so a plain sum nets them: sales of 500 and a
    // purchase of -200 give 300.
    Currency sum;
    for (const ComparisonRow &r : rows)
        sum += r.total;
    return sum;
}

SqlStatement comparisonSalesSql(const ComparisonChoice &c, int month)
{
    QVariantList values;
    // Both forms return the same six columns in the same places, which is why the client form
    // selects a constant 0 as cantidad. comparisonMonth() reads them by index, and the group and
    // order clauses name them by number, so a column added or moved here must be changed in all
    // three.
    QString sql = c.products
                      ? QStringLiteral("select coalesce(p.desc_short,dp.desc_short) nombre,sum(dp.qty) cantidad,")
                      : QStringLiteral("select c.name nombre,0 cantidad,");
    sql += QStringLiteral("extract(year from d.doc_date) anio,extract(month from d.doc_date) mesn,"
                          "sum(dp.total) total,sum(dp.total - (dp.qty * coalesce(dp.price_ex,0))) utilidad "
                          "from documents_parts dp ");
    if (c.products)
        sql += QStringLiteral("left join products p on p.id = dp.id_prod ");
    sql += QStringLiteral("join documents d on d.id = dp.id_doc left join cat_clients c on c.id = d.id_client "
                          "where d.id_class in (0,1) and d.id_status in (0,1)");
    // An engaged optional holding 0 still filters, by class 0; only an empty one leaves the
    // condition out.
    if (c.clientClass) {
        sql += QStringLiteral(" and c.id_class = ?");
        values << *c.clientClass;
    }
    if (c.subGroup) {
        sql += QStringLiteral(" and c.id_class_sub_grupo = ?");
        values << *c.subGroup;
    }
    // Column 5 is the total, so the best seller comes first. Columns 1, 3 and 4 are name, year and
    // month, so clients or products sharing a name are added into one row.
    sql += QStringLiteral(" and extract(year from d.doc_date) = ? and extract(month from d.doc_date) = ? "
                          "group by 1,3,4 order by 5 desc");
    values << c.year << month;
    return {sql, values};
}

// Same shape as the expenses statement: the date in column 0 and the day's sum in column 1, which
// lets one lambda in comparisonMonth() read both. Only entries with b_compra 1 count.
SqlStatement comparisonPurchasesSql(int year, int month)
{
    return {QStringLiteral("select i.date_movement,sum(coalesce(i.amount_total,0)) suma from depot_in i "
                           "where i.b_compra = 1 and extract(year from i.date_movement) = ? "
                           "and extract(month from i.date_movement) = ? group by i.date_movement "
                           "order by i.date_movement"),
            {year, month}};
}

SqlStatement comparisonExpensesSql(int year, int month)
{
    return {QStringLiteral("select i.doc_date,sum(coalesce(i.amnt_total,0)) suma from documents_out i "
                           "where extract(year from i.doc_date) = ? and extract(month from i.doc_date) = ? "
                           "group by i.doc_date order by i.doc_date"),
            {year, month}};
}

// Adds to totals without resetting them, so a caller comparing several months passes the same
// object to each call, starting from a fresh one.
ComparisonMonth comparisonMonth(const QSqlDatabase &db, const ComparisonChoice &c, int month,
                                ComparisonTotals &totals)
{
    ComparisonMonth m;
    m.month = month;
    const SqlStatement sales = comparisonSalesSql(c, month);
    QSqlQuery q = run(db, sales.sql, sales.values);
    QString first;
    while (q.next()) {
        const Currency total = Currency::fromVariant(q.value(4));
        // The rows are still empty only for the first sale, so the caption takes its month from
        // there. A month with no sales leaves the name blank: "Clientes ()".
        if (m.rows.empty())
            first = monthName(q.value(3).toInt());
        totals.ventas += total;
        totals.utilidad += Currency::fromVariant(q.value(5));
        m.rows.push_back({dbText(q.value(0)), total, q.value(1).toDouble()});
    }
    m.caption = QStringLiteral("Clientes (") + first + QStringLiteral(")");
    // Each amount is added to gastos as positive but stored in the row as negative. The totals
    // subtract gastos themselves, while footer() merely sums rows; changing one sign alone would
    // count spending the wrong way in one of them.
    const auto spending = [&](const SqlStatement &st, const QString &label) {
        QSqlQuery s = run(db, st.sql, st.values);
        while (s.next()) {
            const Currency amount = Currency::fromVariant(s.value(1));
            totals.gastos += amount;
            m.rows.push_back({label + s.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")), -amount, 0});
        }
    };
    // Neither statement takes the client class or group, so a comparison filtered by them still
    // shows the whole spending of the month.
    spending(comparisonPurchasesSql(c.year, month), QStringLiteral("COMPRAS AL : "));
    spending(comparisonExpensesSql(c.year, month), QStringLiteral("OTROS GASTOS AL : "));
    return m;
}

// ---- Purchase periodicity ----------------------------------------------------------------------

namespace {

// The fragment uses the aliases d and c, so the statement around it must join both documents and
// cat_clients. It has to be the first part with placeholders, since its values are appended in the
// order of its conditions.
QString periodicityWhere(const PeriodicityChoice &c, QVariantList &values, const QString &dateColumn)
{
    QString w = QStringLiteral(" where d.id_class in (0,1) and d.id_status in (0,1)");
    if (c.client) {
        w += QStringLiteral(" and d.id_client = ?");
        values << *c.client;
    }
    if (c.clientClass) {
        w += QStringLiteral(" and c.id_class = ?");
        values << *c.clientClass;
    }
    if (c.subGroup) {
        w += QStringLiteral(" and c.id_class_sub_grupo = ?");
        values << *c.subGroup;
    }
    // The two modes read different fields: by day the from and to dates, both included, and by
    // month the year with its optional months. The fields of the other mode are ignored.
    if (!c.byMonth) {
        w += QStringLiteral(" and %1 between ? and ?").arg(dateColumn);
        values << c.from << c.to;
    } else {
        w += QStringLiteral(" and extract(year from %1) = ?").arg(dateColumn);
        values << c.year;
        w += monthsIn(dateColumn, c.months, values);
    }
    return w;
}

} // namespace

SqlStatement periodicityListSql(const PeriodicityChoice &c)
{
    QVariantList values;
    // Sums of d.amount_total read documents without their lines, because the join would repeat the
    // amount for each line: a document of 300 with three lines would count as 900. Only the
    // grouping by product uses the joined form.
    const QString docs = QStringLiteral(" from documents d left join cat_clients c on c.id = d.id_client");
    const QString lines = QStringLiteral(
        " from documents_parts dp join documents d on d.id = dp.id_doc left join cat_clients c on c.id = d.id_client");
    const QString where = periodicityWhere(c, values, QStringLiteral("d.doc_date"));
    // QTY counts documents when grouping by client or period, but adds up units when grouping by
    // product.
    const QString docSums = QStringLiteral("sum(d.amount_total) TOTAL,count(d.id) QTY");
    const QString lineSums = QStringLiteral("sum(dp.total) TOTAL,sum(dp.qty) QTY");
    if (!c.byMonth) {
        switch (c.grouping) {
        case 1:
            return {QStringLiteral("select dp.desc_short AGRUPADO,d.doc_date PERIODO,") + lineSums + lines + where +
                        QStringLiteral(" group by dp.desc_short,d.doc_date order by d.doc_date,dp.desc_short"),
                    values};
        case 2:
            // Each row is one day: PERIODO holds the date, and AGRUPADO its month and year, such
            // as "Enero/2026", so the days of a month share one group label.
            return {QStringLiteral("select ") + monthNameOf(QStringLiteral("extract(month from x.doc_date)")) +
                        QStringLiteral(" || '/' || extract(year from x.doc_date) AGRUPADO,x.doc_date PERIODO,x.TOTAL,"
                                       "x.QTY from (select d.doc_date,") +
                        docSums + docs + where + QStringLiteral(" group by d.doc_date) x order by x.doc_date"),
                    values};
        default:
            return {QStringLiteral("select c.name AGRUPADO,d.doc_date PERIODO,") + docSums + docs + where +
                        QStringLiteral(" group by c.name,d.doc_date order by d.doc_date,c.name"),
                    values};
        }
    }
    // Year and month stay separate numbers inside the subqueries so that the outer select can sort
    // by them. The text ends in a comma because the sums always follow it.
    const QString period = QStringLiteral("extract(year from d.doc_date) y,extract(month from d.doc_date) m,");
    switch (c.grouping) {
    case 1:
        return {QStringLiteral("select x.AGRUPADO,") + monthNameOf(QStringLiteral("x.m")) +
                    QStringLiteral(" PERIODO,x.TOTAL,x.QTY from (select dp.desc_short AGRUPADO,") + period + lineSums +
                    lines + where + QStringLiteral(" group by 1,2,3) x order by x.y,x.m,x.AGRUPADO"),
                values};
    case 2:
        // Here year and month are the first two columns, hence "group by 1,2"; the other two forms
        // put the name before them and group by three.
        return {QStringLiteral("select ") + monthNameOf(QStringLiteral("x.m")) +
                    QStringLiteral(" || '/' || x.y AGRUPADO,") + monthNameOf(QStringLiteral("x.m")) +
                    QStringLiteral(" PERIODO,x.TOTAL,x.QTY from (select ") + period + docSums + docs + where +
                    QStringLiteral(" group by 1,2) x order by x.y,x.m"),
                values};
    default:
        return {QStringLiteral("select x.AGRUPADO,") + monthNameOf(QStringLiteral("x.m")) +
                    QStringLiteral(" PERIODO,x.TOTAL,x.QTY from (select c.name AGRUPADO,") + period + docSums + docs +
                    where + QStringLiteral(" group by 1,2,3) x order by x.y,x.m,x.AGRUPADO"),
                values};
    }
}

SqlStatement periodicityChartSql(const PeriodicityChoice &c)
{
    QVariantList values;
    const QString docs = QStringLiteral(" from documents d left join cat_clients c on c.id = d.id_client");
    const QString where = periodicityWhere(c, values, QStringLiteral("d.doc_date"));
    // The grouping choice plays no part in the chart, which always sums documents. By day each
    // date is a point with its month number beside it.
    if (!c.byMonth)
        return {QStringLiteral("SELECT EXTRACT(MONTH FROM d.DOC_DATE) AS MES, d.DOC_DATE AS PERIODO, "
                               "SUM(d.amount_total) AS TOTAL, count(d.id) AS tickets") +
                    docs + where + QStringLiteral(" group by 1,2 order by 1,2"),
                values};
    // The month number alone identifies a period here, because the condition of this mode admits a
    // single year.
    return {QStringLiteral("select x.MES,") + monthNameOf(QStringLiteral("x.MES")) +
                QStringLiteral(" PERIODO,x.TOTAL,x.tickets from (SELECT EXTRACT(MONTH FROM d.DOC_DATE) AS MES,"
                               "SUM(d.amount_total) AS TOTAL, count(d.id) AS tickets") +
                docs + where + QStringLiteral(" group by 1) x order by x.MES"),
            values};
}

SqlStatement subGroupsSql(int clientClass)
{
    // The left join keeps a sub-group in the list, with a null class name, when its class row does
    // not exist.
    return {QStringLiteral("select cs.id,c.name,cs.name subgrupo from cat_clients_class_sub cs "
                           "left join cat_client_class c on c.id = cs.id_class where cs.ID_CLASS = ?"),
            {clientClass}};
}

} // namespace qv::reports
