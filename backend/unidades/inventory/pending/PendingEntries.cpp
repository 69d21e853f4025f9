/*
 * Lists what an entry or a supplier still has to deliver and books its arrival into stock. The
 * lines read by pendingLines go out to be edited and come back to receivePendingGoods, which
 * passes each quantity through receivableQty once more before writing it. A DbError raised by the
 * reading functions is left to the caller, whereas receiving turns it into a result with a
 * message.
 */
#include "inventory/pending/PendingEntries.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv::inventory {

std::optional<PendingHeader> pendingHeader(const QSqlDatabase &main, int entry)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select i.bill_no, i.date_movement, p.name from depot_in i "
                                         "left join cat_provs p on p.id = i.id_prov where i.id = ?"),
                          {entry});
    if (!q.next())
        return std::nullopt;
    return PendingHeader{dbText(q.value(0)), q.value(1).toDate(), dbText(q.value(2))};
}

std::vector<PendingLine> pendingLines(const QSqlDatabase &main, int entry)
{
    std::vector<PendingLine> lines;
    // Both halves of the condition matter: after 4 of 10 units arrive, b_recibido is already 1 and
    // it is the 6 still pending that keep the line listed.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select i.id, i.id_product, i.qty_pendiente_in, i.desc_, i.id_in "
                                         "from depot_in_items i "
                                         "where (i.b_recibido = 0 or i.qty_pendiente_in > 0) and i.id_in = ? "
                                         "order by i.id"),
                          {entry});
    while (q.next()) {
        PendingLine l;
        l.item = q.value(0).toInt();
        l.product = q.value(1).toInt();
        l.pending = q.value(2).toDouble();
        l.qty = l.pending;
        l.desc = dbText(q.value(3));
        l.entry = q.value(4).toInt();
        lines.push_back(l);
    }
    return lines;
}

ReceivableBounds receivableBounds(const PendingLine &line)
{
    const double pending = std::max(0.0, line.pending);
    // Pending 5 gives 1 to 5, pending 0.4 gives 0.4 to 0.4, and zero or a negative figure gives 0
    // to 0, so min never exceeds max, as std::clamp requires.
    return {std::min(1.0, pending), pending};
}

double receivableQty(const PendingLine &line, double typed)
{
    const ReceivableBounds b = receivableBounds(line);
    return std::clamp(typed, b.min, b.max);
}

ReceiveResult receivePendingGoods(TdmData &dm, const std::vector<PendingLine> &lines)
{
    ReceiveResult result;
    if (lines.empty()) {
        result.message = QString::fromUtf8(NothingToReceive);
        return result;
    }
    if (std::none_of(lines.begin(), lines.end(), [](const PendingLine &l) { return l.selected; })) {
        result.message = QString::fromUtf8(NothingSelectedToReceive);
        return result;
    }
    // Set before the work starts, so each early return below carries this message with received
    // still false; success clears it after the commit.
    result.message = QString::fromUtf8(ReceiveFailed);
    ScriptTransaction tx(dm);
    if (!tx.active())
        return result;
    try {
        const QSqlDatabase db = dm.dbQXV2();
        for (const PendingLine &l : lines) {
            if (!l.selected)
                continue;
            // Clamped against the pending figure read when the line was listed: 8 typed for 5
            // pending becomes 5. A line listed with 0 pending takes 0, which adds no stock but
            // still sets b_recibido.
            const double q = receivableQty(l, l.qty);
            // The line must still hold what arrives: another till may have received it meanwhile.
            if (qv::run(db,
                        QStringLiteral("update depot_in_items set b_recibido = 1, "
                                       "qty_pendiente_in = qty_pendiente_in - ?, date_in_bodega = current_date "
                                       "where id = ? and qty_pendiente_in >= ?"),
                        {q, l.item, q})
                    .numRowsAffected() != 1)
                return result;
            if (!tx.exec(qv::SqlScript{
                    {QStringLiteral("update products set inv_qty = inv_qty + ? where id = ?"), {q, l.product}}}))
                return result;
        }
        if (!tx.commit())
            return result;
    } catch (const DbError &) {
        return result;
    }
    result.received = true;
    result.message.clear();
    return result;
}

std::vector<PendingSupply> pendingBySupplier(const QSqlDatabase &main, int product)
{
    std::vector<PendingSupply> rows;
    // Rows are grouped by description too, so 3 and 4 pending under one text add up to 7, while
    // another text for the same product makes a second row. The left joins keep quantities without
    // a supplier, whose id then reads as 0.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select p.id, p.name, i.id_product, i.desc_, "
                                         "coalesce(sum(i.qty_pendiente_in), 0) Qty "
                                         "from depot_in_items i "
                                         "left join depot_in im on im.id = i.id_in "
                                         "left join cat_provs p on p.id = im.id_prov "
                                         "where i.id_product = ? and i.qty_pendiente_in > 0 "
                                         "group by p.id, p.name, i.id_product, i.desc_"),
                          {product});
    while (q.next())
        rows.push_back(
            {q.value(0).toInt(), dbText(q.value(1)), q.value(2).toInt(), dbText(q.value(3)), q.value(4).toDouble()});
    return rows;
}

} // namespace qv::inventory
