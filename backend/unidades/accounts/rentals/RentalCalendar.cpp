/*
 * Supplies a product's rental calendar and its stock entries waiting to be applied. The rental
 * side turns waiting-list lines within a date range, such as the one monthOf gives, into captioned
 * events. The stock side lists the open entries with pendingStock and passes one of them back to
 * applyPendingStock, which uses the values as listed to detect a change made meanwhile.
 */
#include "accounts/rentals/RentalCalendar.h"

#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>

namespace qv::acct {

// The constant is packed with red in the lowest byte, then green, then blue: 0x0000FF would give
// pure red, where the usual RGB notation would mean blue.
QColor rentalLabelColour()
{
    return QColor(RentalLabelColor & 0xFF, (RentalLabelColor >> 8) & 0xFF, (RentalLabelColor >> 16) & 0xFF);
}

// Months count from 1, so 1 reads names[0]; a number outside 1 to 12 gives an empty string.
QString monthName(int month)
{
    static const char *const names[] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                        "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

// Both ends are inclusive. The last day is found by stepping back from the next month's first,
// which handles leap years and December: 15/02/2024 gives 01/02/2024 and 29/02/2024.
std::pair<QDate, QDate> monthOf(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

// The date condition drops lines that have no waiting-list header, while a header without a known
// client still gives an event, with no name in its caption.
std::vector<RentalEvent> rentalEvents(const QSqlDatabase &main, int product, const QDate &from, const QDate &to)
{
    std::vector<RentalEvent> events;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select t.date_e, c.name cliente, ti.qty from tbl_espera_items ti "
                                         "left join tbl_espera t on t.id = ti.id_espera "
                                         "left join cat_clients c on c.id = t.id_cliente "
                                         "where ti.id_prod = ? and ti.b_tarifarenta = 1 "
                                         "and t.date_e between ? and ? order by t.date_e, ti.id_espera, ti.seq"),
                          {product, from, to});
    while (q.next()) {
        RentalEvent e;
        // A running number within this result, starting at 1, and not a database key; the same
        // rental can get another number for another range.
        e.id = int(events.size()) + 1;
        e.start = q.value(0).toDate();
        // Format 'g' leaves out trailing zeros, so a quantity of 2 reads "2" and 1.5 reads "1.5".
        e.caption = QStringLiteral("Cliente : ") + dbText(q.value(1)) + QStringLiteral(" # : ") +
                    QString::number(q.value(2).toDouble(), 'g', 15);
        events.push_back(e);
    }
    return events;
}

std::vector<PendingStock> pendingStock(const QSqlDatabase &main, int product)
{
    std::vector<PendingStock> rows;
    // The rows are filled by column position, so the select list has to keep the order of
    // PendingStock's fields.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select id, qty, desc_, date_captura, max_date, b_finalizado, id_producto "
                                         "from tbl_inventario_x_actualizar "
                                         "where b_finalizado = 0 and id_producto = ? order by id"),
                          {product});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toDouble(), dbText(q.value(2)), q.value(3).toDate(),
                        q.value(4).toDate(), q.value(5).toInt(), q.value(6).toInt()});
    return rows;
}

// The row must come from pendingStock for this same product: its quantity is added to `product`,
// while the check compares the product stored in the row.
ApplyOutcome applyPendingStock(TdmData &dm, int product, const PendingStock &row, int user)
{
    // States the entry as it was listed: still open, with the same quantity and product. If
    // another terminal had applied it meanwhile, running the script again would add the quantity
    // twice.
    ReadCheck read;
    read.row(QStringLiteral("TBL_INVENTARIO_X_ACTUALIZAR"), row.id,
             {{QStringLiteral("b_finalizado"), 0},
              {QStringLiteral("qty"), row.qty},
              {QStringLiteral("id_producto"), row.product}});
    // Closing the entry, raising the stock and logging the movement belong together. The stock is
    // raised relative to its current value, so a sale made meanwhile is kept: 10 listed, 2 sold, 5
    // applied gives 13.
    const SqlScript script{
        {QStringLiteral("update TBL_INVENTARIO_X_ACTUALIZAR set B_FINALIZADO = 1 where id = ?"), {row.id}},
        {QStringLiteral("update products set inv_qty = inv_qty + ? where id = ?"), {row.qty, product}},
        {QStringLiteral("insert into IN_INVENTORI_APP (id_producto, qty, id_user, date_, time_, str_phone, b_update, "
                        "QTY_PREV) values (?, ?, ?, current_date, current_time, 'S/D', 0, 0)"),
         {product, row.qty, user}}};
    const CheckedSave saved = executeChecked(dm, read, script);
    // Tested before saved(), so the caller can tell an outdated row from a failed save.
    if (saved.changedMeanwhile())
        return ApplyOutcome::ChangedMeanwhile;
    if (!saved.saved())
        return ApplyOutcome::Failed;
    // Written only after a successful save, so a refused or failed one leaves no history entry.
    // Without the local module the entry is skipped and the result is still Applied.
    if (dmDatalocal)
        dmDatalocal->insert_historial(QStringLiteral("SE MODIFICÓ PRODUCTO : ") + row.desc,
                                      qv::audit::ProductoModificado);
    return ApplyOutcome::Applied;
}

} // namespace qv::acct
