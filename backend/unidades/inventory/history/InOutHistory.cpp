/*
 * Reads the entry and output histories from the database and turns each result row into a plain
 * struct. The caller runs checkEntryFilter first, then entryHistory, and passes the first and last
 * id it got to entryHistoryLines for the lines of that span. outputHistory stands apart and takes
 * no filter. The functions keep no state; what ties them together is the id order of the entries.
 * Columns are read by position, so a change to a select list must be matched in the reads below
 * it.
 */
#include "inventory/history/InOutHistory.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::inventory {

// An empty message in the result means the filter may be used. Dates are tested before the
// supplier, so when both are missing the date message is the one returned.
FilterCheck checkEntryFilter(const EntryFilter &f)
{
    if (!f.from.isValid() || !f.to.isValid())
        return {QString::fromUtf8(DatesRequired), FilterField::StartDate};
    // Zero or less stands for no supplier chosen; the window passes 0 when its list has no
    // selection.
    if (f.bySupplier && f.supplier <= 0)
        return {QString::fromUtf8(SupplierRequired), FilterField::Supplier};
    return {};
}

std::vector<EntryRow> entryHistory(const QSqlDatabase &main, const EntryFilter &f)
{
    // The condition on i.id lets each optional filter below simply append its own "and". Left
    // joins keep an entry whose supplier, user or type row is missing. The last column is 1 as
    // soon as one line of the entry has a pending quantity above zero.
    QString sql = QStringLiteral(
        "select i.id, p.name proveedor, d.name tipo, i.id_prov, i.bill_no, i.date_movement, e.name Usuario, "
        "i.date_create, i.amount_total, i.amount_pagado, i.amount_saldo, "
        "case i.id_estatus when 0 then 'NO APLICA' when 1 then 'PAGADO' when 2 then 'PENDIENTE' end Estatus, "
        "i.date_limitepago, i.id_estatus, "
        "iif((select count(i_t.id) from depot_in_items i_t where i_t.id_in = i.id and i_t.qty_pendiente_in > 0) > 0, "
        "1, 0) b_pendiente "
        "from depot_in i "
        "left join cat_provs p on p.id = i.id_prov "
        "left join cat_employees e on e.id = i.id_user "
        "left join cat_in_desc d on d.id = i.id_type "
        "where i.id > 0 ");
    QVariantList values;
    if (f.byDate) {
        sql += f.byCaptureDate ? QStringLiteral("and (i.date_create between ? and ?) ")
                               : QStringLiteral("and (i.date_movement between ? and ?) ");
        // Values are appended in the same order as the question marks, block by block; a new
        // condition must add both together. Both end dates are included.
        values << f.from << f.to;
    }
    if (f.bySupplier) {
        sql += QStringLiteral("and i.id_prov = ? ");
        values << f.supplier;
    }
    if (f.byState) {
        sql += QStringLiteral("and (i.ID_ESTATUS between ? and ?) ");
        // State 0 becomes the range 0 to 2, while 1 becomes 1 to 1 and 2 becomes 2 to 2. An entry
        // with a null state is left out here, though it is listed when the state filter is off.
        values << (f.state == 0 ? 0 : f.state) << (f.state == 0 ? 2 : f.state);
    }
    // The caller takes the first and last row as the lowest and highest id, so this order must
    // stay.
    sql += QStringLiteral("order by i.id");
    std::vector<EntryRow> rows;
    QSqlQuery q = qv::run(main, sql, values);
    while (q.next()) {
        EntryRow r;
        r.id = q.value(0).toInt();
        r.supplier = dbText(q.value(1));
        r.reason = dbText(q.value(2));
        r.supplierId = q.value(3).toInt();
        r.billNo = dbText(q.value(4));
        r.movement = q.value(5).toDate();
        r.user = dbText(q.value(6));
        r.created = q.value(7).toDate();
        r.total = Currency::fromVariant(q.value(8));
        r.paid = Currency::fromVariant(q.value(9));
        r.balance = Currency::fromVariant(q.value(10));
        r.state = dbText(q.value(11));
        r.limitDate = q.value(12).toDate();
        r.stateId = q.value(13).toInt();
        // Only state 2 shows its date; limitDate keeps the stored value for the others too.
        r.limit = r.stateId == 2 ? r.limitDate.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("NO APLICA");
        r.pending = q.value(14).toInt() == 1;
        rows.push_back(r);
    }
    return rows;
}

// Asks for an id span, not a list of ids, so it also returns lines of entries inside the span that
// the filter left out. With entries 10 and 14 listed, lines of 11 to 13 come back as well and the
// caller has to drop them.
std::vector<EntryLineRow> entryHistoryLines(const QSqlDatabase &main, int first, int last)
{
    std::vector<EntryLineRow> rows;
    // A null or blank line description falls back to the product's short one. A line is pending
    // unless b_recibido is 1, so null counts as pending; the entry's own flag in entryHistory
    // looks at the pending quantity instead.
    QSqlQuery q = qv::run(
        main,
        QStringLiteral(
            "select i.id, i.id_in, i.id_product, "
            "iif((i.desc_ is null) or (trim(i.desc_) = ''), p.desc_short, i.desc_) desc_short, "
            "i.qty, i.price, i.price_orig, i.discount, p.code, p.code_ex, p.barcode, p.clv_productosat, p.inv_qty, "
            "i.qty_previo, i.qty_last, iif(i.b_recibido = 1, 0, 1) pendiente, i.qty_pendiente_in "
            "from depot_in_items i left join products p on p.id = i.id_product "
            "where i.id_in between ? and ? order by i.id_in, i.id"),
        {first, last});
    while (q.next()) {
        EntryLineRow r;
        r.id = q.value(0).toInt();
        r.entry = q.value(1).toInt();
        r.product = q.value(2).toInt();
        r.desc = dbText(q.value(3));
        r.qty = q.value(4).toDouble();
        r.price = Currency::fromVariant(q.value(5));
        r.priceOrig = Currency::fromVariant(q.value(6));
        r.discount = q.value(7).toDouble();
        r.code = dbText(q.value(8));
        r.codeEx = dbText(q.value(9));
        r.barcode = dbText(q.value(10));
        r.claveSat = dbText(q.value(11));
        r.stock = q.value(12).toDouble();
        r.before = q.value(13).toDouble();
        r.after = q.value(14).toDouble();
        r.pending = q.value(15).toInt() == 1;
        r.pendingQty = q.value(16).toDouble();
        rows.push_back(r);
    }
    return rows;
}

// Returns the whole table by id, with outputs kept even when their type or user row is missing.
std::vector<OutputRow> outputHistory(const QSqlDatabase &main)
{
    std::vector<OutputRow> rows;
    QSqlQuery q = qv::run(main, QStringLiteral("select o.id, d.name, o.date_movement, o.items_count, o.notes, e.name, "
                                               "o.date_create, o.id_from, o.id_to, o.items_total_price "
                                               "from depot_out o "
                                               "left join cat_out_desc d on d.id = o.id_type "
                                               "left join cat_employees e on e.id = o.id_user order by o.id"));
    // The braces fill OutputRow in the order its fields are declared, so the select list, these
    // reads and the struct must change together.
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDate(), q.value(3).toDouble(),
                        dbText(q.value(4)), dbText(q.value(5)), q.value(6).toDate(), q.value(7).toInt(),
                        q.value(8).toInt(), Currency::fromVariant(q.value(9))});
    return rows;
}

} // namespace qv::inventory
