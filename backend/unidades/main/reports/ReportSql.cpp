/*
 * Builds the SQL of the reports as pairs of text and bound values, without touching a database.
 * Each builder collects its lines in the order of the finished query and appends a value for each
 * question mark in that same order, since binding goes by position; statement() then joins the
 * lines. Optional filters add their line and value together or not at all. No state passes between
 * calls, so builders may run in any order, except that statisticsSql() needs the figure that
 * statisticsTotalSql() yields. Column aliases are part of the contract, because templates and
 * export columns look fields up by them.
 */
#include "main/reports/ReportSql.h"

using qv::cashcut::Filter;
using qv::cashcut::Where;

namespace qv::reports {

namespace {

// An amount as stored when prices include tax, else with the product's tax added; rounded to 2.
QString taxed(const QString &amount, const QString &taxAlias = QStringLiteral("t"))
{
    // The enclosing query must join cat_taxes under the given alias. An amount of 250 with a tax
    // of 16 becomes 290.00, or stays 250.00 when prices include tax; a product without a tax
    // counts as 0 percent. The cast keeps the division by 100 from being done in whole numbers.
    // The amount is pasted in without brackets, so it must be a column or an expression that holds
    // together by itself, such as a coalesce(...).
    return QStringLiteral("iif((select first 1 c.tax_included from config c) = 1, round(%1,2), "
                          "round(%1 + (%1 * (cast(coalesce(%2.perc,0) as float)/100)),2))")
        .arg(amount, taxAlias);
}

// Conditions of a lookup filter with their bound ids.
struct Conditions
{
    // The question marks in these lines, read from top to bottom, must match the values one for
    // one. A caller that writes to either list directly has to keep that balance itself.
    QStringList lines;
    QVariantList values;
    void add(const QString &line, const QVariant &value)
    {
        lines << line;
        values << value;
    }
    // For conditions without a question mark; one used here with a mark would shift each later
    // value by one place.
    void add(const QString &line) { lines << line; }
    void pick(const Pick &p, const QString &line)
    {
        // An inactive choice leaves no trace, neither a line nor a value, so the query is not
        // narrowed by it.
        if (p.active())
            add(line, p.id);
    }
    void characteristics(const Characteristics &by, const QStringList &columns, const QString &format)
    {
        // The columns passed in must follow this order of supplier, category, brand, group 1,
        // group 2, and there must be five of them. The format carries the connecting word the
        // query needs: "%1 = ?" when whereLines() adds the ANDs, "and %1 = ?" when the lines
        // follow a WHERE already written.
        const Pick *picks[] = {&by.prov, &by.cat, &by.brand, &by.group1, &by.group2};
        for (int i = 0; i < 5; ++i)
            pick(*picks[i], format.arg(columns.at(i)));
    }
};

const QStringList &productColumns()
{
    // Same order as the picks in Conditions::characteristics(), for queries that know products as
    // p.
    static const QStringList c = {QStringLiteral("p.id_prov"), QStringLiteral("p.id_cat"),
                                  QStringLiteral("p.id_brand"), QStringLiteral("p.id_group1"),
                                  QStringLiteral("p.id_group2")};
    return c;
}

QList<int> idList(const QString &list)
{
    QList<int> ids;
    // Parts that are not whole numbers are dropped without notice and blanks around a number are
    // ignored: "12, x,,7" gives 12 and 7. A list with no number at all gives an empty result,
    // which the caller has to handle.
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString placeholders(int count)
{
    // One mark per value, so 3 gives "?,?,?". Zero gives an empty text, which would make an
    // invalid "in ()"; test for an empty list first.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

SqlStatement statement(const QStringList &lines, const QVariantList &values)
{
    return {joinLines(lines), values};
}

// The range condition of a filter on a date column, or its stamp column under the hour flag.
QString rangeOf(const Filter &f, const QString &dateColumn, const QString &stampColumn, QVariantList &values)
{
    // The two values are appended at the moment of the call, so call this exactly when its text
    // takes its place among the lines. Under the hour flag full date-times are compared with the
    // stamp column; otherwise the times are cut off and whole days are compared. Both ends are
    // included.
    if (f.byTime) {
        values << f.start << f.end;
        return stampColumn + QStringLiteral(" between ? and ?");
    }
    values << f.start.date() << f.end.date();
    return dateColumn + QStringLiteral(" between ? and ?");
}

// " and (<client condition>)" of the filter, or nothing.
QString clientOf(const Filter &f, const QString &column, QVariantList &values)
{
    // The condition is put in brackets because it may hold alternatives, which would otherwise mix
    // with the ANDs around it. When the filter names no client, the text is empty and the values
    // are left as they were, so callers must skip the empty line.
    Where w;
    w.client(f, column);
    if (w.isEmpty())
        return {};
    values << w.values();
    return QStringLiteral("and (") + w.sql() + QStringLiteral(")");
}

} // namespace

QString joinLines(const QStringList &lines)
{
    // The line breaks separate the pieces, so a line needs no blank at its end. Double quotes are
    // removed from the whole text, which means that a quoted identifier cannot be used in these
    // statements.
    QString text = lines.join(QLatin1Char('\n'));
    text.remove(QLatin1Char('"'));
    return text;
}

QStringList whereLines(const QStringList &conditions)
{
    // No conditions means no WHERE at all, so the result can be added to a query unconditionally.
    if (conditions.isEmpty())
        return {};
    QStringList lines;
    for (const QString &c : conditions)
        lines << c + QStringLiteral(" AND");
    // The last line loses its four characters " AND" again, and only then does the first get its
    // "WHERE ". Two conditions a and b become "WHERE a AND" and "b"; with a single condition both
    // steps work on the same line and give "WHERE a".
    QString &last = lines.last();
    last.chop(4);
    lines.first().prepend(QStringLiteral("WHERE "));
    return lines;
}

// ---- Product list ------------------------------------------------------------------------------

SqlStatement productListSql(const ProductListChoice &c)
{
    // With sizes a row is a size, priced and counted as one; a product without sizes is its own row.
    const QString price = c.boutique ? QStringLiteral("coalesce(tc.precio_venta, pp.price)") : QStringLiteral("pp.price");
    // Falls back in step with the price above: a product without a size row has nulls in tc, so
    // its own stock is taken.
    const QString stock = c.boutique ? QStringLiteral("coalesce(tc.existencia, p.inv_qty)") : QStringLiteral("p.inv_qty");
    // The price is rounded to two decimals before it is multiplied by the stock: 9.99 with a tax
    // of 16 becomes 11.59, and ten pieces give 115.90, not 115.88. The aliases are the field names
    // the "productsreport" export declares, so renaming one here loses its column there. No bound
    // value occurs in this part, so the values begin with the WHERE conditions.
    QStringList select = {
        QStringLiteral("pp.id_product"),
        taxed(price) + QStringLiteral(" price"),
        QStringLiteral("(") + taxed(price) + QStringLiteral(" * ") + stock + QStringLiteral(") total_price_venta"),
        QStringLiteral("pp.price_name cate_precio"), QStringLiteral("p.desc_short"), QStringLiteral("p.inv_min"),
        QStringLiteral("p.inv_max"),
        stock + QStringLiteral(" inv_qty"),
        QStringLiteral("p.code"), QStringLiteral("p.barcode"), QStringLiteral("p.code_ex"), QStringLiteral("cp.name"),
        QStringLiteral("cc.name class"), QStringLiteral("cb.name brand"), QStringLiteral("cg1.name group1"),
        QStringLiteral("cg2.name group2"),
        taxed(QStringLiteral("p.price_cost")) + QStringLiteral(" precio_individual"),
        QStringLiteral("(") + taxed(QStringLiteral("p.price_cost")) + QStringLiteral(" * ") + stock +
            QStringLiteral(") precio_final")};
    QStringList lines = {QStringLiteral("SELECT ") + select.join(QLatin1Char(',')), QStringLiteral("FROM products p")};
    // This join multiplies the rows, one for each size of a product. It must be present whenever
    // the expressions above mention tc.
    if (c.boutique)
        lines << QStringLiteral("left join products_tallascolores tc on tc.id_producto = p.id");
    lines << QStringLiteral("LEFT JOIN cat_provs cp ON p.id_prov = cp.id")
          << QStringLiteral("LEFT JOIN cat_cats cc ON p.id_cat = cc.id")
          << QStringLiteral("LEFT JOIN cat_brands cb ON p.id_brand = cb.id")
          << QStringLiteral("LEFT JOIN cat_group1 cg1 ON p.id_group1 = cg1.id")
          << QStringLiteral("LEFT JOIN cat_group2 cg2 ON p.id_group2 = cg2.id")
          << QStringLiteral("LEFT JOIN products_prices pp ON pp.id_product = p.id");
    // Continues the ON clause of the products_prices join on the line before, so nothing may be
    // inserted between the two. As a WHERE condition it would drop products without a main price;
    // here they stay, with a null price. With all prices wanted, a product gives one row for each
    // of them.
    if (!c.withPrices)
        lines << QStringLiteral(" and pp.is_main = 1");
    lines << QStringLiteral("left join cat_taxes t on t.id = p.id_tax");

    Conditions w;
    w.add(QStringLiteral("P.b_activate = 1"));
    w.characteristics(c.by,
                      {QStringLiteral("cp.id"), QStringLiteral("cc.id"), QStringLiteral("cb.id"),
                       QStringLiteral("cg1.id"), QStringLiteral("cg2.id")},
                      QStringLiteral("%1 = ?"));
    if (c.byStock) {
        // Mode 0 asks simply for products in stock and ignores both bounds. In the other modes a
        // bound of 0 or less counts as not given: lower 5 and upper 0 means five or more, without
        // a ceiling.
        if (c.stockFilter == 0) {
            w.add(QStringLiteral("p.inv_qty > 0"));
        } else {
            if (c.lower > 0)
                w.add(QStringLiteral("p.inv_qty >= ?"), c.lower);
            if (c.upper > 0)
                w.add(QStringLiteral("p.inv_qty <= ?"), c.upper);
        }
    }
    // Being a WHERE condition, this leaves out products that have no price of the chosen
    // definition.
    if (c.withPrices && c.priceDef > 0)
        w.add(QStringLiteral("pp.id_pdef = ?"), c.priceDef);
    lines << whereLines(w.lines);

    // The index is the choice's order number, so new entries belong at the end, and the limit 7
    // below and in the test must grow with them. A number outside the range leaves the rows
    // unsorted.
    static const char *orders[] = {"p.code", "p.CODE_EX", "p.BARCODE", "p.DESC_SHORT",
                                   "p.ID_CAT", "p.INV_QTY", "p.ID_UNIT"};
    if (c.order >= 0 && c.order < 7)
        lines << QStringLiteral("ORDER BY ") + QLatin1String(orders[c.order]);
    return statement(lines, w.values);
}

SqlStatement warehouseSql(const WarehouseChoice &c)
{
    // The cost is taken as stored, without adding tax, and total is stock times that cost: 4
    // pieces at 25 give 100. Each join goes by the id of a lookup table, so a product without a
    // supplier or brand keeps its row with empty names.
    QStringList lines = {QStringLiteral("SELECT p.id,p.code,p.code_ex,p.barcode,p.desc_short,p.inv_qty,p.price_cost,"
                                        "p.inv_qty * p.price_cost total,cc.name,cc.name class,cb.name brand,"
                                        "cg1.name group1,cg2.name group2,p.inv_min,p.inv_max"),
                         QStringLiteral("FROM products p"), QStringLiteral("LEFT JOIN cat_provs cp ON p.id_prov = cp.id"),
                         QStringLiteral("LEFT JOIN cat_cats cc ON p.id_cat = cc.id"),
                         QStringLiteral("LEFT JOIN cat_brands cb ON p.id_brand = cb.id"),
                         QStringLiteral("LEFT JOIN cat_group1 cg1 ON p.id_group1 = cg1.id"),
                         QStringLiteral("LEFT JOIN cat_group2 cg2 ON p.id_group2 = cg2.id")};
    Conditions w;
    // These two fixed conditions guarantee that whereLines() has something to open the WHERE with,
    // even when the user filters nothing.
    w.add(QStringLiteral("p.B_ACTIVATE = 1"));
    w.add(QStringLiteral("p.f_virtual = 0"));
    w.characteristics(c.by,
                      {QStringLiteral("cp.id"), QStringLiteral("cc.id"), QStringLiteral("cb.id"),
                       QStringLiteral("cg1.id"), QStringLiteral("cg2.id")},
                      QStringLiteral("%1 = ?"));
    if (c.byStock) {
        // Each bound works by itself and is ignored at 0 or below, so a lower bound alone is
        // possible.
        if (c.lower > 0)
            w.add(QStringLiteral("p.inv_qty >= ?"), c.lower);
        if (c.upper > 0)
            w.add(QStringLiteral("p.inv_qty <= ?"), c.upper);
    }
    lines << whereLines(w.lines);
    static const char *orders[] = {"p.code", "p.CODE_EX", "p.BARCODE", "p.DESC_SHORT",
                                   "p.ID_CAT", "p.INV_QTY", "p.ID_UNIT"};
    // There is always an ORDER BY here: without a wish, or with a number out of range, the rows go
    // by class, the two groups and code, which keeps the products of a group together.
    lines << (c.ordered && c.order >= 0 && c.order < 7 ? QStringLiteral("ORDER BY ") + QLatin1String(orders[c.order])
                                                        : QStringLiteral("ORDER BY p.id_class,p.id_group1,p.id_group2,p.code"));
    return statement(lines, w.values);
}

// ---- Sales report ------------------------------------------------------------------------------

QString salesDatesError(const QDate &start, const QDate &end)
{
    // The missing date must be tested before the comparison, since an invalid date has no
    // meaningful order. An empty answer means the period is usable; the same day at both ends is
    // accepted.
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Es obligatorio introducir ambas fechas. \r\n\r\nPor favor introdúzcalas e intente de "
                              "nuevo.");
    if (end < start)
        return QStringLiteral("La fecha de inicio no puede ser mayor que la fecha final. Por favor corrija las "
                              "fechas\r\ne intente de nuevo.");
    return {};
}

int rowsCount(const QString &typed)
{
    bool ok = false;
    // Text that is not a whole number, blank included, falls back to 10 rows. A number is taken as
    // typed, without a range check.
    const int n = typed.trimmed().toInt(&ok);
    return ok ? n : 10;
}

SqlStatement salesSql(const SalesChoice &c, int grouping)
{
    // The grouping chooses what a row stands for: 0 is a product per day, status and price, 2 is a
    // document, and anything else is a product per supplier and tax. The same number chooses the
    // GROUP BY and ORDER BY further down, and the two parts must be changed together, as each
    // plain column selected has to be grouped.
    QStringList lines;
    if (grouping == 0) {
        // The profit is the line totals minus quantity times unit cost: two pieces sold for 232 in
        // all, at a cost of 50 each, leave 132. price_ex is not guarded against null here, unlike
        // in the other two groupings, where a missing cost counts as 0.
        lines << QStringLiteral("SELECT prv.name proveedor,d.id_status,sdt.name Estatus,d.doc_date,c.name,dp.desc_short,"
                                "dp.price_ex Costo,p.code, p.barcode,")
              << QStringLiteral("dp.precio_real,") << QStringLiteral("sum(dp.qty) totalq,")
              << QStringLiteral("sum(dp.qty * dp.price) total_subtotal,") << QStringLiteral("sum(dp.qty * dp.tax) total_iva,")
              << QStringLiteral("sum(dp.total) totalm ,sum(dp.qty * dp.price_ex) total_costo,")
              << QStringLiteral("(sum(dp.total) - sum(dp.qty * dp.price_ex)) utilidad,")
              << QStringLiteral("mr.name marca,ct.name categoria,ch.name chofer") << QStringLiteral("FROM documents d")
              << QStringLiteral("left JOIN documents_parts dp ON d.id = dp.id_doc")
              << QStringLiteral("left JOIN products p ON p.id = dp.id_prod")
              << QStringLiteral("left join cat_provs prv on prv.id = p.id_prov")
              << QStringLiteral("left join cat_brands mr on mr.id = p.id_brand")
              << QStringLiteral("left join cat_cats ct on ct.id = p.id_cat")
              << QStringLiteral("left join cat_doc_classes c on c.id = d.id_class")
              << QStringLiteral("left join cat_doc_status sdt on sdt.id = d.id_status")
              << QStringLiteral("left join cat_choferes ch on ch.id = d.id_chofer");
    } else if (grouping == 2) {
        // utilidad_ivaicluido is total minus cost, and utilidad_siniva divides it by the tax
        // factor of the line: 132 with a tax of 16 gives 132 / 1.16, about 113.79. The division is
        // done per line before summing, because lines of one document can have different taxes.
        lines << QStringLiteral("SELECT d.doc_no,d.doc_date,d.doc_time,c.name cliente,dst.name Estatus,")
              << QStringLiteral("sum(dp.qty * dp.tax) total_iva,") << QStringLiteral("sum(dp.total) total_ventas,")
              << QStringLiteral("sum(dp.qty * coalesce(dp.price_ex,0)) total_costo,")
              << QStringLiteral("sum(dp.total - (dp.qty * coalesce(dp.price_ex,0))) utilidad_ivaicluido,")
              << QStringLiteral("sum((dp.total - (dp.qty * coalesce(dp.price_ex,0)))/(1 + (coalesce(t.perc,0)/100))) "
                                "utilidad_siniva,")
              << QStringLiteral("ch.name chofer") << QStringLiteral("FROM documents d")
              << QStringLiteral("left join cat_doc_status dst on dst.id = d.id_status")
              << QStringLiteral("left join cat_clients c on c.id = d.id_client")
              << QStringLiteral("left JOIN documents_parts dp ON d.id = dp.id_doc")
              << QStringLiteral("left join cat_taxes t on t.id = dp.id_tax")
              << QStringLiteral("left join products p on p.id = dp.id_prod")
              << QStringLiteral("left join cat_provs prv on prv.id = p.id_prov")
              << QStringLiteral("left join cat_choferes ch on ch.id = d.id_chofer");
    } else {
        // The tax rate and its name are selected as they are, so a product sold under two taxes
        // gives two rows for the same supplier.
        lines << QStringLiteral("SELECT prv.name proveedor,dp.desc_short,t.perc,t.name impuesto,")
              << QStringLiteral("sum(dp.qty) totalq,") << QStringLiteral("sum(dp.qty * dp.price) total_subtotal,")
              << QStringLiteral("sum(dp.qty * dp.tax) total_iva,") << QStringLiteral("sum(dp.total) total_ventas,")
              << QStringLiteral("sum(dp.qty * coalesce(dp.price_ex,0)) total_costo,")
              << QStringLiteral("sum(dp.total - (dp.qty * coalesce(dp.price_ex,0))) utilidad_ivaicluido,")
              << QStringLiteral("sum((dp.total - (dp.qty * coalesce(dp.price_ex,0)))/(1 + (coalesce(t.perc,0)/100))) "
                                "utilidad_siniva")
              << QStringLiteral("FROM documents d") << QStringLiteral("left JOIN documents_parts dp ON d.id = dp.id_doc")
              << QStringLiteral("left join cat_taxes t on t.id = dp.id_tax")
              << QStringLiteral("left join products p on p.id = dp.id_prod")
              << QStringLiteral("left join cat_provs prv on prv.id = p.id_prov");
    }

    Conditions w;
    // These lines carry their own WHERE and AND, so they are added to the query as they are and
    // must not go through whereLines(). The period stays first, as the other conditions start with
    // "and".
    w.lines << QStringLiteral("WHERE d.doc_date BETWEEN ? AND ?");
    w.values << c.start << c.end;
    w.add(QStringLiteral("and d.id_class in (0,1,7)"));
    if (c.chofer > 0)
        w.add(QStringLiteral("and (d.ID_CHOFER = ?)"), c.chofer);
    if (c.vendedor > 0)
        w.add(QStringLiteral("and (d.ID_SELLER = ?)"), c.vendedor);
    // One of the two status conditions is always present, so documents in any other status never
    // reach the report.
    w.add(c.paidOnly ? QStringLiteral("and (d.id_status in (1))") : QStringLiteral("and (d.id_status in (0,1))"));
    w.characteristics(c.by, productColumns(), QStringLiteral("AND %1 = ?"));
    if (c.byProduct) {
        const QList<int> ids = idList(c.productIds);
        // A chosen list without a usable number leaves the filter off, so all products are
        // reported. Otherwise there are as many marks as ids: "12,7" gives "in (?,?)" with the
        // values 12 and 7.
        if (!ids.isEmpty()) {
            w.lines << QStringLiteral("AND dp.id_prod in (") + placeholders(int(ids.size())) + QStringLiteral(")");
            for (int id : ids)
                w.values << id;
        }
    }
    lines << w.lines;

    // The limit means the best or worst selling products, ranked by totalq. The grouping by
    // document has no such column, so it is left whole.
    const bool limited = c.bySales && grouping != 2;
    if (grouping == 0) {
        // p.desc_short is grouped though it is not selected, because the ORDER BY uses it. Cost
        // and real price are grouped as well, so a product sold at two prices on one day takes two
        // rows.
        lines << QStringLiteral("GROUP BY  d.id_status,d.doc_date,c.name,p.desc_short,dp.desc_short,dp.price_ex, "
                                "p.code, p.barcode,mr.name,ct.name,sdt.name,dp.precio_real,prv.name,ch.name");
        lines << (!limited ? QStringLiteral("ORDER BY  d.doc_date,d.id_status,p.desc_short,dp.desc_short")
                  : c.bySalesTag == 0 ? QStringLiteral("ORDER BY totalq desc,d.doc_date")
                                      : QStringLiteral("ORDER BY totalq,d.doc_date"));
    } else if (grouping == 2) {
        // The status id is grouped only for the sorting; the row shows its name.
        lines << QStringLiteral("group by  d.doc_no,d.doc_date,d.doc_time,c.name,dst.name,ch.name,d.id_status")
              << QStringLiteral("ORDER BY d.id_status,d.doc_no");
    } else {
        // Grouping by the supplier's id keeps two suppliers of the same name apart and makes the
        // id available to the ORDER BY.
        lines << QStringLiteral("group by prv.id,prv.name,dp.desc_short,t.perc,t.name");
        lines << (!limited ? QStringLiteral("ORDER BY prv.id")
                  : c.bySalesTag == 0 ? QStringLiteral("ORDER BY totalq desc,prv.id")
                                      : QStringLiteral("ORDER BY totalq,prv.id"));
    }
    if (limited) {
        // ROWS has to follow the ORDER BY, so that the ranking is cut and not a random part, and
        // its value has to be the last one bound.
        lines << QStringLiteral("ROWS ?");
        w.values << rowsCount(c.bySalesQty);
    }
    return statement(lines, w.values);
}

// ---- Sizes and colours -------------------------------------------------------------------------

SqlStatement sizesSql(const Characteristics &by)
{
    // A product without sizes still appears once, with empty size columns, because of the left
    // join. The aliases Minorista, Mayorita and existencia are the fields the export of
    // "reportstallas" declares.
    QStringList lines = {QStringLiteral("SELECT p.id,p.code,p.code_ex,p.desc_short,p.price_cost,tc.clv_color,tc.tallas,"
                                        "tc.desc_,tc.precio_venta Minorista,tc.precio_mayoreo Mayorita,tc.existencia"),
                         QStringLiteral("FROM products p"),
                         QStringLiteral("left join products_tallascolores tc on tc.id_producto = p.id")};
    Conditions w;
    w.characteristics(by, productColumns(), QStringLiteral("%1 = ?"));
    // Every condition is optional here, so with no choice made whereLines() adds nothing and all
    // products are listed.
    lines << whereLines(w.lines) << QStringLiteral("ORDER BY p.code");
    return statement(lines, w.values);
}

// ---- Commissions -------------------------------------------------------------------------------

SqlStatement commissionsSql(const QDate &start, const QDate &end, int seller)
{
    // The two commission tests are bracketed together, since AND binds tighter than OR: without
    // the brackets the period and the seller would restrict only the second test. A line of 3
    // pieces with a unit commission of 5 gives a comision_total of 15.
    QStringList lines = {
        QStringLiteral("select d.doc_no No_Doc,p.name Forma_pago,"),
        QStringLiteral("d.doc_date,d.doc_time,e.name Usuario,s.nombre vendedor,dp.qty cantidad,"),
        QStringLiteral("dp.desc_short,dp.comision_unitario,(dp.qty * dp.comision_unitario) comision_total"),
        QStringLiteral("from documents_parts dp"),
        QStringLiteral("left join documents d on d.id = dp.id_doc"),
        QStringLiteral("left join cat_pmtmtd p on p.id = d.id_pmtmtd"),
        QStringLiteral("left join cat_doc_classes dc on dc.id = d.id_class"),
        QStringLiteral("left join cat_employees e on e.id = d.id_user"),
        QStringLiteral("left join cat_seller s on s.id = d.id_seller"),
        QStringLiteral("where ((d.amount_comision > 0.0) or (dp.comision_unitario > 0))"),
        QStringLiteral("and d.doc_date between ? and ?")};
    QVariantList values = {start, end};
    // With 0 all sellers are reported. The fixed condition on id_seller below still leaves out
    // documents that have no seller.
    if (seller > 0) {
        lines << QStringLiteral("and d.id_seller = ?");
        values << seller;
    }
    lines << QStringLiteral("and d.id_class = 0") << QStringLiteral("and d.id_seller > 0")
          << QStringLiteral("order by d.doc_date,d.id_seller");
    return statement(lines, values);
}

// ---- Detailed sales ----------------------------------------------------------------------------

SqlStatement cutDetailSql(const Filter &f)
{
    // Only the day part of the filter is used, even when its hour flag is set, because the query
    // compares doc_date. The period's marks precede those of the client and the user, so its
    // values open the list.
    QVariantList values = {f.start.date(), f.end.date()};
    // Each row is one line of a document, so the document's own amounts (total_nota, pagado,
    // saldo) repeat on each of its lines and must not be added up over the rows. For a line of 3
    // pieces with a total of 348 and a unit cost of 80, total_costo is 240 and utilidad 108.
    QStringList lines = {
        QStringLiteral("select d.doc_date,d.doc_no Folio,d.doc_time,dp.qty,dp.desc_short,"),
        QStringLiteral("dp.price,dp.tax,dp.precio_real precio_unitario,dp.total,"),
        QStringLiteral("dp.price_ex costo_unitario,(dp.qty * dp.price_ex) total_costo,"),
        QStringLiteral("(dp.total) - (dp.qty * dp.price_ex) utilidad,"),
        QStringLiteral("coalesce(d.amount_total,0) total_nota,"),
        QStringLiteral("coalesce(d.amount_payment,0) pagado,"),
        QStringLiteral("coalesce(d.amount_saldo,0) saldo,"),
        QStringLiteral("c.name Cliente,c.rfc,emp.name Usuario,cc.name Tipo,"),
        QStringLiteral("d.b_timbrado,pmt.name Forma_pago,st.name estatus"),
        QStringLiteral("from documents_parts dp"),
        QStringLiteral("left join documents d on d.id = dp.id_doc"),
        QStringLiteral("left join cat_clients c on c.id = d.id_client"),
        QStringLiteral("left join cat_employees emp on emp.id = d.id_user"),
        QStringLiteral("left join cat_doc_classes cc on cc.id = d.id_class"),
        QStringLiteral("left join cat_doc_status st on st.id = d.id_status"),
        QStringLiteral("left join cat_pmtmtd pmt on pmt.id = d.id_pmtmtd"),
        QStringLiteral("where (d.id_class in (0,1)) and (d.doc_date between ? and ?)"),
        QStringLiteral("and d.id_status <> 2")};
    // Appends its own values, so it has to run before the user's id is added below.
    const QString client = clientOf(f, QStringLiteral("d.id_client"), values);
    if (!client.isEmpty())
        lines << client;
    if (f.userId > 0) {
        lines << QStringLiteral("and (d.id_user = ?)");
        values << f.userId;
    }
    lines << QStringLiteral("order by d.doc_date,d.id_user,d.id_pmtmtd,d.doc_no");
    return statement(lines, values);
}

// ---- Sales statistics --------------------------------------------------------------------------

QString statisticsHeading(const QString &startText, const QString &endText, const QString &datoText)
{
    // The texts are joined as given, so the caller formats the dates: "A", "B" and "C" give "Del A
    // Al B Ordenado por C".
    return QStringLiteral("Del ") + startText + QStringLiteral(" Al ") + endText + QStringLiteral(" Ordenado por ") +
           datoText;
}

namespace {

void statisticsWhere(const StatisticsChoice &c, QStringList &lines, QVariantList &values)
{
    // Used by both the total and the detail statement, which guarantees that the shares are
    // measured against the same set of sales. A condition added to just one of them would distort
    // the percentages. The query must know the tables as d, dp and p.
    lines << QStringLiteral("WHERE d.doc_date BETWEEN ? AND ?")
          << QStringLiteral("and d.id_class in (0,1,7) and (d.id_status in (0,1))");
    values << c.start << c.end;
    const std::pair<const std::optional<int> *, const char *> filters[] = {
        {&c.product, "and dp.id_prod = ?"}, {&c.prov, "and p.id_prov = ?"},
        {&c.cat, "and p.id_cat = ?"},       {&c.client, "and d.id_client = ?"}};
    for (const auto &[value, line] : filters) {
        // Tests whether a value was given, not whether it is different from zero: an id of 0
        // filters, and only an unset optional leaves the condition out. The second star below then
        // takes the number itself.
        if (*value) {
            lines << QLatin1String(line);
            values << **value;
        }
    }
}

} // namespace

SqlStatement statisticsTotalSql(const StatisticsChoice &c)
{
    // Despite its alias, price_cost is the sum of the sales, as it is in statisticsSql(). The
    // query has no GROUP BY and so returns one row, null when nothing was sold, which
    // ReportData::ventasEstadistico() turns into 0.
    QStringList lines = {QStringLiteral("SELECT sum(dp.total) price_cost"), QStringLiteral("FROM  documents_parts dp"),
                         QStringLiteral("left join documents d on d.id = dp.id_doc"),
                         QStringLiteral("left join products p on p.id = dp.id_prod"),
                         QStringLiteral("left join cat_brands mr on mr.id = p.id_brand"),
                         QStringLiteral("left join cat_cats ct on ct.id = p.id_cat")};
    QVariantList values;
    statisticsWhere(c, lines, values);
    return statement(lines, values);
}

SqlStatement statisticsSql(const StatisticsChoice &c, double grandTotal)
{
    // The heading and the two uses of the grand total stand in the SELECT list, ahead of the
    // WHERE, so their values come before the ones statisticsWhere() appends.
    QVariantList values = {c.heading, grandTotal, grandTotal};
    // The casts give the marks a type, which the database cannot work out for a bare parameter in
    // a SELECT list. The iif avoids a division by zero when the grand total is 0. Sales of 120 out
    // of 200 give an indice_ventas of 60. A line whose product has no description of its own table
    // shows the one stored on the line.
    QStringList lines = {
        QStringLiteral("SELECT cast(? as varchar(250)) cadena,"),
        QStringLiteral("iif(p.desc_short is null,dp.desc_short,p.desc_short) desc_short,p.code,"
                       "sum(dp.qty * coalesce(dp.price_ex,0)) price_costoProv,sum(dp.total) price_cost,"),
        QStringLiteral("sum(dp.total - (dp.qty * coalesce(dp.price_ex,0))) utilidad_ivaicluido,"),
        QStringLiteral("sum((dp.total - (dp.qty * coalesce(dp.price_ex,0)))/(1 + (coalesce(t.perc,0)/100))) "
                       "utilidad_siniva,"),
        QStringLiteral("sum(dp.qty) totalq,"),
        QStringLiteral("iif(cast(? as double precision) = 0, 0, (cast(sum(dp.total) as double precision)/"
                       "cast(? as double precision)) * 100) indice_ventas,"),
        QStringLiteral("mr.name marca,ct.name categoria,u.name unidad"),
        QStringLiteral("FROM documents_parts dp"),
        QStringLiteral("left join documents d on d.id = dp.id_doc"),
        QStringLiteral("left join products p on p.id = dp.id_prod"),
        QStringLiteral("left join cat_brands mr on mr.id = p.id_brand"),
        QStringLiteral("left join cat_cats ct on ct.id = p.id_cat"),
        QStringLiteral("left join cat_units u on u.id = p.id_unit"),
        QStringLiteral("left join cat_taxes t on t.id = dp.id_tax")};
    statisticsWhere(c, lines, values);
    // The 2 stands for the second selected column, the description chosen by the iif. Inserting a
    // column before it would group by the wrong one.
    lines << QStringLiteral("GROUP BY  2,p.code,mr.name,ct.name,p.price_cost,u.name");
    static const char *fields[] = {"totalq", "price_cost", "indice_ventas"};
    // A field number outside 0 to 2 is drawn to the nearest end, so -1 sorts by totalq and 7 by
    // indice_ventas. Zero in descending means largest first. This order also decides how the
    // running index builds up in ReportData.
    lines << QStringLiteral("order by ") + QLatin1String(fields[qBound(0, c.dato, 2)]) +
                 (c.descending == 0 ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    // The grand total is computed without this limit, so the indices of the first ten products are
    // still shares of all the sales and may add up to less than 100.
    if (c.limit > 0) {
        lines << QStringLiteral("ROWS ?");
        values << c.limit;
    }
    return statement(lines, values);
}

// ---- Price lists -------------------------------------------------------------------------------

namespace {

QStringList priceListJoins(bool withPrices)
{
    // Ends with the WHERE, so callers can add their filters as "and ..." lines directly. The
    // single CONFIG row is joined as c to each product, and the tax as t; taxedByConfig() depends
    // on both aliases. With prices included, a product has one row for each price; without them,
    // one row, or one for each size.
    QStringList j = {QStringLiteral("from products prod"),
                     QStringLiteral("left join products_tallascolores tall on tall.id_producto = prod.id")};
    if (withPrices)
        j << QStringLiteral("left join products_prices pp on pp.id_product = prod.id");
    j << QStringLiteral("left join cat_cats cat on cat.id = prod.id_cat")
      << QStringLiteral("left join cat_brands mr on mr.id = prod.id_brand")
      << QStringLiteral("left join cat_provs prv on prv.id = prod.id_prov")
      << QStringLiteral("left join cat_group1 g1 on g1.id = prod.id_group1")
      << QStringLiteral("left join cat_group2 g2 on g2.id = prod.id_group2")
      << QStringLiteral("left join cat_taxes t on t.id = prod.id_tax")
      << QStringLiteral("left join config c on c.id = 1") << QStringLiteral("where prod.b_activate = 1");
    return j;
}

// The price taxed unless CONFIG row 1 says prices include tax.
QString taxedByConfig(const QString &amount)
{
    // Does the same sum as taxed(), but reads the setting from the joined row instead of a
    // subquery: 50 with a tax of 16 gives 58.00. It works only in a query built on
    // priceListJoins().
    return QStringLiteral("iif(c.tax_included = 1, round(%1,2), round(%1 + (%1 * (cast(coalesce(t.perc,0) as "
                          "float)/100)),2))")
        .arg(amount);
}

QString nonMainPrice(int n)
{
    // "ROWS 2 to 2" picks exactly the second of the prices that are not the main one, counted in
    // the order of id_pdef from 1. A null is_main counts as not main, and a price that does not
    // exist gives 0. The number is filled in before the text goes to taxedByConfig(), whose own %1
    // would otherwise be confused with it.
    return taxedByConfig(QStringLiteral("coalesce((select p2.price from products_prices p2 where p2.id_product = "
                                        "prod.id and coalesce(p2.is_main,0) <> 1 order by p2.id_pdef ROWS %1 to %1),0)")
                             .arg(n));
}

const QString &mainPrice()
{
    // The text never changes, so it is built once. A product without a main price gives 0 rather
    // than null.
    static const QString s = taxedByConfig(QStringLiteral(
        "coalesce((select first 1 pm.price from products_prices pm where pm.id_product = prod.id and pm.is_main = 1),0)"));
    return s;
}

} // namespace

SqlStatement pricesVentaSql(const Characteristics &by)
{
    // A product with sizes takes its price from the size row and the fixed name 'PRECIO PÚBLICO';
    // one without sizes takes the main price and the name of the joined price row. The cost and
    // the price both go through the tax rule, so they can be compared.
    QStringList lines = {
        QStringLiteral("select prod.id,prod.code,prod.code_ex,prod.clv_productosat,prod.barcode,prod.desc_short,"
                       "prod.inv_qty,cat.name Categoria,"),
        taxedByConfig(QStringLiteral("prod.price_cost")) + QStringLiteral(" precio_costo,"),
        QStringLiteral("mr.name marca,prv.name proveedor,g1.name grupo1,g2.name grupo2,"),
        QStringLiteral("pp.percent porcentaje_pventa,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, 'PRECIO PÚBLICO', pp.price_name) name_precioventa,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, ") + taxedByConfig(QStringLiteral("tall.precio_venta")) +
            QStringLiteral(", ") + mainPrice() + QStringLiteral(") precio_venta")};
    lines << priceListJoins(true);
    Conditions w;
    w.characteristics(by,
                      {QStringLiteral("prod.id_prov"), QStringLiteral("prod.id_cat"), QStringLiteral("prod.id_brand"),
                       QStringLiteral("prod.id_group1"), QStringLiteral("prod.id_group2")},
                      QStringLiteral("and %1 = ?"));
    // The filters continue the WHERE that priceListJoins() ends with, so they must follow it
    // without another clause in between. Sorting by id_pdef last keeps the rows of a product
    // together, in the order of its price definitions.
    lines << w.lines << QStringLiteral("order by prod.id_cat,prod.id,pp.id_pdef");
    return statement(lines, w.values);
}

SqlStatement pricesVenta4Sql(const Characteristics &by)
{
    // Puts up to four prices side by side in one row. Without sizes these are the main price and
    // the first three others: with tax included, a main price of 100 and others of 90 and 80 give
    // 100, 90, 80 and 0. With sizes there are only the retail and wholesale price of the size, and
    // the last two are 0.
    QStringList lines = {
        QStringLiteral("select prod.id,prod.code,prod.code_ex,prod.clv_productosat,prod.barcode,prod.desc_short,"
                       "prod.inv_qty,"),
        taxedByConfig(QStringLiteral("prod.price_cost")) + QStringLiteral(" precio_costo,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, ") + taxedByConfig(QStringLiteral("tall.precio_venta")) +
            QStringLiteral(", ") + mainPrice() + QStringLiteral(") precio_publico,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, ") + taxedByConfig(QStringLiteral("tall.precio_mayoreo")) +
            QStringLiteral(", ") + nonMainPrice(1) + QStringLiteral(") precio2,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, 0, ") + nonMainPrice(2) + QStringLiteral(") precio3,"),
        QStringLiteral("iif(prod.b_tallas_colores = 1, 0, ") + nonMainPrice(3) + QStringLiteral(") precio4,"),
        QStringLiteral("mr.name marca,prv.name proveedor,g1.name grupo1,g2.name grupo2,cat.name Categoria,"),
        QStringLiteral("t.name NameImpuestos,t.perc percentImpuestos")};
    // No join with the prices here, since the subqueries fetch them; joining would repeat the
    // whole row for each price of the product.
    lines << priceListJoins(false);
    Conditions w;
    w.characteristics(by,
                      {QStringLiteral("prod.id_prov"), QStringLiteral("prod.id_cat"), QStringLiteral("prod.id_brand"),
                       QStringLiteral("prod.id_group1"), QStringLiteral("prod.id_group2")},
                      QStringLiteral("and %1 = ?"));
    lines << w.lines << QStringLiteral("order by prod.id_cat,prod.id");
    return statement(lines, w.values);
}

// ---- Summary -----------------------------------------------------------------------------------

SqlStatement ventasContadoSql(const Filter &f, bool simple)
{
    QVariantList values;
    // A row is a document and a form of payment: a sale settled with 60 in one form and 40 in
    // another shows twice, with 60 and 40. The sum counts the payments, not the document's total.
    QStringList lines = {QStringLiteral("select d.doc_no,d.folio_tmp,d.doc_date,c.name,fp.name forma_apago,"
                                        "ch.name repartidor,"),
                         QStringLiteral("coalesce(sum(dp.monto),0) suma"), QStringLiteral("from documents d"),
                         QStringLiteral("left join documents_cred_payment dp on dp.id_doc = d.id"),
                         QStringLiteral("left join CAT_PMTMTD fp on fp.id = dp.id_formapago"),
                         QStringLiteral("left join cat_clients c on c.id = d.id_client"),
                         QStringLiteral("left join cat_choferes ch on ch.id = d.id_chofer"),
                         QStringLiteral("where (d.id_class in (0,1))"), QStringLiteral("and (d.id_metodopago = 1)"),
                         QStringLiteral("and (d.id_status = 1)")};
    // The simple form leaves out the tests on the state and kind of the payment, and so adds up
    // every payment of the document within the period.
    if (!simple)
        lines << QStringLiteral("and (dp.ST_PAGO = 0) and (dp.status = 1)")
              << QStringLiteral("and (dp.id_formapago < 1000)");
    const QString client = clientOf(f, QStringLiteral("d.id_client"), values);
    if (!client.isEmpty())
        lines << client;
    // The period is that of the payment, not of the sale, so only what was paid in it is summed.
    // Since it tests a column of the left-joined payments, documents without a payment drop out.
    // Its values come after those of the client, as in the text.
    lines << QStringLiteral("and (") + rangeOf(f, QStringLiteral("dp.fecha"), QStringLiteral("dp.dt_time_doc"), values) +
                 QStringLiteral(")")
          << QStringLiteral("group by d.doc_no,d.folio_tmp,d.doc_date,c.name,fp.name,ch.name")
          << QStringLiteral("order by d.doc_date,d.doc_no");
    return statement(lines, values);
}

SqlStatement ventasCreditoSql(const Filter &f, bool simple)
{
    QVariantList values;
    // Works on the documents alone, without joining lines or payments, because a join would count
    // amount_total once for each of them.
    QStringList lines = {QStringLiteral("select  d.doc_no,d.folio_tmp,d.doc_date,c.name,ch.name repartidor,"),
                         QStringLiteral("coalesce(sum(d.amount_total),0) suma"), QStringLiteral("from documents d"),
                         QStringLiteral("left join cat_clients c on c.id = d.id_client"),
                         QStringLiteral("left join cat_choferes ch on ch.id = d.id_chofer")};
    // The simple form asks for one payment method and accepts two statuses; the full form asks for
    // status 0 and any method. Both write the WHERE, which the client and the period then
    // continue.
    if (simple)
        lines << QStringLiteral("where (d.id_metodopago = 2)") << QStringLiteral("and (d.id_status in(0,1))");
    else
        lines << QStringLiteral("where d.id_status = 0");
    const QString client = clientOf(f, QStringLiteral("d.id_client"), values);
    if (!client.isEmpty())
        lines << client;
    lines << QStringLiteral("and (") + rangeOf(f, QStringLiteral("d.doc_date"), QStringLiteral("d.dt_time_doc"), values) +
                 QStringLiteral(")")
          << QStringLiteral("group by d.doc_date,d.doc_no,d.folio_tmp,c.name,ch.name");
    return statement(lines, values);
}

SqlStatement abonosSql(const Filter &f)
{
    QVariantList values;
    // Here d is the payment and dt the document, unlike in the two statements above, so the client
    // is tested on dt and the period on d. ST_PAGO = 1 selects the payments that
    // ventasContadoSql() leaves out in its full form, where it asks for 0.
    QStringList lines = {QStringLiteral("select d.fecha,c.name,fp.name forma_apago,ch.name repartidor,"),
                         QStringLiteral("coalesce(sum(d.monto),0) suma"), QStringLiteral("from documents_cred_payment d"),
                         QStringLiteral("left join CAT_PMTMTD fp on fp.id = d.id_formapago"),
                         QStringLiteral("left join documents dt on dt.id = d.id_doc"),
                         QStringLiteral("left join cat_clients c on c.id = dt.id_client"),
                         QStringLiteral("left join cat_choferes ch on ch.id = dt.id_chofer"),
                         QStringLiteral("where (dt.id_class in (0,1))"),
                         QStringLiteral("and (d.ST_PAGO = 1) and (d.status = 1)")};
    const QString client = clientOf(f, QStringLiteral("dt.id_client"), values);
    if (!client.isEmpty())
        lines << client;
    lines << QStringLiteral("and (") + rangeOf(f, QStringLiteral("d.fecha"), QStringLiteral("d.dt_time_doc"), values) +
                 QStringLiteral(")")
          << QStringLiteral("group by d.fecha,c.name,fp.name,ch.name") << QStringLiteral("order by d.fecha");
    return statement(lines, values);
}

SqlStatement egresosRepSql(const Filter &f)
{
    QVariantList values;
    // Sums the detail lines, not the expense documents, so one document with two concepts gives
    // two rows. The note is part of the grouping: equal concepts with different notes stay apart.
    QStringList lines = {QStringLiteral("select o.doc_date,pm.name forma_pago,cst.name Estatus,p.name Concepto,"
                                        "coalesce(sum(dp.amount),0) suma,"),
                         QStringLiteral("dp.notes_"), QStringLiteral("from documents_out_detail dp"),
                         QStringLiteral("left join documents_out o on o.id = dp.id_doc"),
                         QStringLiteral("left join cat_doc_status cst on cst.id = o.id_status"),
                         QStringLiteral("left join cat_pmtmtd pm on pm.id = o.id_pmtmtd"),
                         QStringLiteral("left join cat_pmt_class p on p.id = dp.id_type")};
    // The period is the only condition and therefore opens the WHERE. The filter's client is not
    // used, and expenses of every status are included, with the status name shown.
    lines << QStringLiteral("where (") +
                 rangeOf(f, QStringLiteral("o.doc_date"), QStringLiteral("o.DOC_DT_TIME"), values) + QStringLiteral(")")
          << QStringLiteral("group by o.doc_date,pm.name,cst.name,p.name,dp.notes_") << QStringLiteral("order by o.doc_date");
    return statement(lines, values);
}

SqlStatement adeudosSql()
{
    // One row per client with open documents, covering all dates, so there are no values to bind.
    // The inner join leaves out documents without a client. The first and last date show how far
    // back the debt goes.
    return statement({QStringLiteral("select c.id,c.rfc,c.name,sum(d.amount_total) Total,sum(d.amount_payment) Pagado,"
                                     "sum(d.amount_saldo) saldo,count(d.id) numero_dosc,"),
                      QStringLiteral("min(d.doc_date) Fecha_inicial,max(d.doc_date) Fecha_final"),
                      QStringLiteral("from documents d"), QStringLiteral("join cat_clients c on c.id = d.id_client"),
                      QStringLiteral("where d.id_class in (0,1) and d.id_status = 0"),
                      QStringLiteral("group by c.id,c.rfc,c.name"), QStringLiteral("order by c.name")},
                     {});
}

// ---- Fixed reports -----------------------------------------------------------------------------

namespace {

// Per period (its expression and grouping) and category: the lines' quantity,
// cost, income and profit, and the period's document and payment totals.
SqlStatement cutPeriodSql(const QString &periodColumns, const QString &periodGroup, const QString &docMatch,
                          const QString &payMatch, const QString &where, const QVariantList &whereValues,
                          const QString &order)
{
    // The statement is put together by plain joining, so the pieces must fit: periodColumns and
    // periodGroup end with a comma because the category follows them, and where starts with "and".
    // docMatch may name the tables x and d, payMatch y and d, and of d only what is grouped.
    QVariantList values;
    // These subqueries describe the whole period and do not look at the category, so they repeat
    // on each row of it: a day with two categories and total_docs of 500 shows 500 twice. Take
    // them once per period; only quantity, cost, ingreso_lineas and utilidad may be added over the
    // rows. Payments split by st_pago, and ingreso is both together: 300 from sales and 100 from
    // later payments give 400.
    const QString sums = QStringLiteral(
        "(select coalesce(sum(x.amount_sub),0) from documents x where x.id_class in (0,1,7) and x.id_status in "
        "(0,1) and %1) subtotal_docs,"
        "(select coalesce(sum(x.amount_tax),0) from documents x where x.id_class in (0,1,7) and x.id_status in "
        "(0,1) and %1) iva_docs,"
        "(select coalesce(sum(x.amount_total),0) from documents x where x.id_class in (0,1,7) and x.id_status in "
        "(0,1) and %1) total_docs,"
        "(select coalesce(sum(x.amount_saldo),0) from documents x where x.id_class in (0,1,7) and x.id_status = 0 "
        "and %1) saldos,"
        "(select coalesce(sum(y.monto),0) from documents_cred_payment y where y.status = 1 and y.st_pago = 0 and "
        "%2) pagos_ventas,"
        "(select coalesce(sum(y.monto),0) from documents_cred_payment y where y.status = 1 and y.st_pago = 1 and "
        "%2) pagos_abonos,"
        "(select coalesce(sum(y.monto),0) from documents_cred_payment y where y.status = 1 and y.st_pago in (0,1) "
        "and %2) ingreso")
                             .arg(docMatch, payMatch);
    // Lines whose product has no category are gathered under 'S/C'. The same coalesce must appear
    // in the SELECT and in the GROUP BY. The filter on class and status equals the one in the
    // totals above, so that lines and documents cover the same sales.
    QStringList lines = {
        QStringLiteral("select ") + periodColumns + QStringLiteral("coalesce(c.name,'S/C') categoria,"),
        QStringLiteral("sum(dp.qty) cantidad,sum(dp.qty * coalesce(dp.price_ex,0)) costo,sum(dp.total) ingreso_lineas,"),
        QStringLiteral("sum(dp.total - (dp.qty * coalesce(dp.price_ex,0))) utilidad,"), sums,
        QStringLiteral("from documents_parts dp"), QStringLiteral("join documents d on d.id = dp.id_doc"),
        QStringLiteral("left join products p on p.id = dp.id_prod"),
        QStringLiteral("left join cat_cats c on c.id = p.id_cat"),
        QStringLiteral("where d.id_class in (0,1,7) and d.id_status in (0,1)"), where,
        QStringLiteral("group by ") + periodGroup + QStringLiteral("coalesce(c.name,'S/C')"), order};
    // Only the where piece contains marks; the subqueries are tied to the outer row by columns, so
    // the order of the values is simply that of the caller.
    values << whereValues;
    return statement(lines, values);
}

} // namespace

SqlStatement cutDaysSql(const QDate &from, const QDate &to)
{
    // The day is a plain column, so it serves as selection, grouping and match without a
    // conversion. Days without sales lines have no row, even when payments were received on them.
    return cutPeriodSql(QStringLiteral("d.doc_date,"), QStringLiteral("d.doc_date,"),
                        QStringLiteral("x.doc_date = d.doc_date"), QStringLiteral("y.fecha = d.doc_date"),
                        QStringLiteral("and d.doc_date between ? and ?"), {from, to},
                        QStringLiteral("order by d.doc_date"));
}

SqlStatement cutMonthsSql(int year1, int year2, int month1, int month2)
{
    // Years and months are tested separately, so months 3 to 5 over two years means March to May
    // of each year, not one continuous span. The values go in as both years, then both months. The
    // month's name comes from a database procedure and needs no grouping of its own, as it depends
    // on the grouped month number; sorting uses that number through position 2, not the name.
    return cutPeriodSql(
        QStringLiteral("extract(year from d.doc_date) anio,extract(month from d.doc_date) mes_,"
                       "(select str_mes from procedure_name_mes(extract(month from d.doc_date))) mes,"),
        QStringLiteral("extract(year from d.doc_date),extract(month from d.doc_date),"),
        QStringLiteral("extract(year from x.doc_date) = extract(year from d.doc_date) and extract(month from "
                       "x.doc_date) = extract(month from d.doc_date)"),
        QStringLiteral("extract(year from y.fecha) = extract(year from d.doc_date) and extract(month from y.fecha) = "
                       "extract(month from d.doc_date)"),
        QStringLiteral("and extract(year from d.doc_date) between ? and ? and extract(month from d.doc_date) between ? "
                       "and ?"),
        {year1, year2, month1, month2}, QStringLiteral("order by 1,2"));
}

SqlStatement cutYearsSql(int year1, int year2)
{
    // The match compares years on both sides, so the payments of a year are counted by their own
    // date, whatever the year of the sale they belong to.
    return cutPeriodSql(QStringLiteral("extract(year from d.doc_date) anio,"),
                        QStringLiteral("extract(year from d.doc_date),"),
                        QStringLiteral("extract(year from x.doc_date) = extract(year from d.doc_date)"),
                        QStringLiteral("extract(year from y.fecha) = extract(year from d.doc_date)"),
                        QStringLiteral("and extract(year from d.doc_date) between ? and ?"), {year1, year2},
                        QStringLiteral("order by 1"));
}

SqlStatement clientPaymentsSql(const QDate &from, const QDate &to, int client)
{
    // electronic_bill is joined twice: eb is the invoice of the document, cp the complement of the
    // payment itself. Either may be missing, and then the number is 0 and the id an empty text, so
    // the template has no nulls to deal with there.
    return statement(
        {QStringLiteral("select y.id,y.fecha,y.hora,y.dt_captura,fp.name forma_pago,d.doc_no folio_nota,"
                        "coalesce(eb.no_folio,0) folio_factura,coalesce(eb.uid,'') uuid_factura,"),
         QStringLiteral("coalesce(cp.no_folio,0) folio_complemento,coalesce(y.uuid,'') uuid_complemento,"
                        "y.saldo_anterior,y.monto,y.saldo_insoluto,"),
         QStringLiteral("iif(d.b_timbrado = 1,'Factura','Nota') tipo"),
         QStringLiteral("from documents_cred_payment y"), QStringLiteral("join documents d on d.id = y.id_doc"),
         QStringLiteral("left join cat_pmtmtd fp on fp.id = y.id_formapago"),
         QStringLiteral("left join electronic_bill eb on eb.id = d.id_bill"),
         QStringLiteral("left join electronic_bill cp on cp.id = y.id_complemento"),
         QStringLiteral("where d.id_metodopago = 2 and d.id_class in (0,1) and y.status = 1"),
         QStringLiteral("and y.fecha between ? and ? and d.id_client = ?"),
         QStringLiteral("order by y.fecha,y.id")},
        {from, to, client});
}

SqlStatement clientDebtsSql(int client)
{
    // Each open document is listed by itself, with its due date. Sorting by b_timbrado first keeps
    // notes and invoices in separate blocks, and the id settles the order within a day.
    return statement({QStringLiteral("select iif(d.b_timbrado = 1,'Factura','Nota') tipo,d.doc_no,d.doc_date,"
                                     "d.doc_expired,d.amount_total,d.amount_payment,d.amount_saldo"),
                      QStringLiteral("from documents d"),
                      QStringLiteral("where d.id_client = ? and d.id_status = 0 and d.id_class in (0,1)"),
                      QStringLiteral("order by d.b_timbrado,d.doc_date,d.id")},
                     {client});
}

SqlStatement clientDataSql(int client)
{
    return statement({QStringLiteral("select c.id,c.name,c.rfc,c.address,c.no_ext,c.no_int,c.colonia,c.codepost,"
                                     "c.phone_1,c.email"),
                      QStringLiteral("from cat_clients c where c.id = ?")},
                     {client});
}

SqlStatement costChangesSql(const QDate &from, const QDate &to)
{
    // The percentage uses the stored costs, since adding the same tax to both would not change it:
    // from 80 to 100 is 25 percent, and so is from 92.80 to 116. The condition that the previous
    // cost is above 0 also protects this division, so it must stay. Products whose cost did not
    // change are left out.
    return statement(
        {QStringLiteral("select p.code,p.code_ex,p.barcode,p.desc_short,p.inv_qty,"),
         QStringLiteral("iif(cf.tax_included = 1, p.price_cost, p.price_cost * (1 + coalesce(t.perc,0)/100)) costo,"),
         QStringLiteral("iif(cf.tax_included = 1, p.price_costo_previo, p.price_costo_previo * (1 + "
                        "coalesce(t.perc,0)/100)) costo_previo,"),
         QStringLiteral("((p.price_cost - p.price_costo_previo) / p.price_costo_previo * 100) porcentaje,"),
         QStringLiteral("p.date_update_costo,cc.name categoria,cb.name marca,cp.name proveedor,g1.name grupo1,"
                        "g2.name grupo2"),
         QStringLiteral("from products p"), QStringLiteral("left join config cf on cf.id = 1"),
         QStringLiteral("left join cat_taxes t on t.id = p.id_tax"),
         QStringLiteral("left join cat_cats cc on cc.id = p.id_cat"),
         QStringLiteral("left join cat_brands cb on cb.id = p.id_brand"),
         QStringLiteral("left join cat_provs cp on cp.id = p.id_prov"),
         QStringLiteral("left join cat_group1 g1 on g1.id = p.id_group1"),
         QStringLiteral("left join cat_group2 g2 on g2.id = p.id_group2"),
         QStringLiteral("where p.b_activate = 1 and p.price_costo_previo > 0 and p.price_costo_previo <> p.price_cost"),
         QStringLiteral("and p.date_update_costo between ? and ?"), QStringLiteral("order by p.date_update_costo,p.code")},
        {from, to});
}

SqlStatement entriesSql(const QDate &from, const QDate &to)
{
    // The supplier named on the line comes first; when the line has none, the product's usual
    // supplier is shown. The test for an id above 0 belongs to the join, so a line without a
    // supplier keeps its row. In the same way the line's own description goes before the
    // product's.
    return statement(
        {QStringLiteral("select i.bill_no,i.date_movement,i.id_type tipo,coalesce(lp.name,pp.name) proveedor,"
                        "it.qty,coalesce(it.desc_,p.desc_short) desc_short,it.price,it.total,p.code,p.barcode,"
                        "u.name usuario,it.obs_ notas"),
         QStringLiteral("from depot_in_items it"), QStringLiteral("join depot_in i on i.id = it.id_in"),
         QStringLiteral("left join products p on p.id = it.id_product"),
         QStringLiteral("left join cat_provs lp on lp.id = it.id_proveedor and it.id_proveedor > 0"),
         QStringLiteral("left join cat_provs pp on pp.id = p.id_prov"),
         QStringLiteral("left join cat_employees u on u.id = i.id_user"),
         QStringLiteral("where i.date_create between ? and ?"), QStringLiteral("order by i.date_movement,it.id")},
        {from, to});
}

SqlStatement outputsSql(const QDate &from, const QDate &to)
{
    // Built like entriesSql(), with the same choice of description and the same period column, but
    // the other party is the client who received the goods. Notes exist at two levels: notes
    // belongs to the whole output and repeats on each of its lines, notas_linea to the single
    // line.
    return statement({QStringLiteral("select o.date_movement,o.id_type tipo,c.name recibio,it.qty,"
                                     "coalesce(it.desc_,p.desc_short) desc_short,it.price,it.total,p.code,p.barcode,"
                                     "o.notes,u.name usuario,it.obs_ notas_linea"),
                      QStringLiteral("from depot_out_items it"), QStringLiteral("join depot_out o on o.id = it.id_out"),
                      QStringLiteral("left join products p on p.id = it.id_product"),
                      QStringLiteral("left join cat_clients c on c.id = o.id_recibio"),
                      QStringLiteral("left join cat_employees u on u.id = o.id_user"),
                      QStringLiteral("where o.date_create between ? and ?"),
                      QStringLiteral("order by o.date_movement,c.name")},
                     {from, to});
}

} // namespace qv::reports
