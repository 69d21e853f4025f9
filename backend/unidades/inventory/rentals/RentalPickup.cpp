/*
 * Finds rented lines that are still out and closes one when the goods come back. pickupDates and
 * pickupLines apply the same conditions, so a date offered is one that has lines to list, and
 * notes without a pick-up date appear in neither. markPickedUp takes a line as it was listed, and
 * its values serve both as the check against later changes and as the source of what is written.
 */
#include "inventory/rentals/RentalPickup.h"

#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>

namespace qv::inventory {

namespace {

// The trailing space is needed, as pickupDates puts "and" right after this text. The conditions on
// d drop lines without a document in spite of the left join. pickupLines spells out the same
// conditions, so a change here must be made there too.
const char *const ActiveRentals = "from documents_parts dp "
                                  "left join documents d on d.id = dp.id_doc "
                                  "where dp.B_RENTA_ACTIVA = 1 and d.id_class in (0, 1) and d.id_status in (0, 1) ";

} // namespace

std::vector<QDate> pickupDates(const QSqlDatabase &main)
{
    std::vector<QDate> dates;
    QSqlQuery q = qv::run(main, QStringLiteral("select distinct d.date_recoger %1and d.date_recoger is not null "
                                               "order by 1")
                                    .arg(QLatin1String(ActiveRentals)));
    while (q.next())
        dates.push_back(q.value(0).toDate());
    return dates;
}

std::vector<PickupLine> pickupLines(const QSqlDatabase &main, const std::optional<QDate> &day)
{
    std::vector<PickupLine> lines;
    const QString sql = QStringLiteral("select dp.id, dp.id_prod, dp.id_doc, dp.qty, dp.desc_short, c.name, d.notas_, "
                                       "d.DATE_RECOGER, d.TIME_RECOGER, d.id_class, d.id_status "
                                       "from documents_parts dp "
                                       "left join documents d on d.id = dp.id_doc "
                                       "left join cat_clients c on c.id = d.id_client "
                                       "where dp.B_RENTA_ACTIVA = 1 and d.id_class in (0, 1) and d.id_status in (0, 1) "
                                       "and d.date_recoger %1 order by d.date_recoger, d.time_recoger, dp.id")
                            .arg(day ? QStringLiteral("= ?") : QStringLiteral("<= current_date"));
    // A date is bound only when the text holds a placeholder; without a day, the database's
    // current_date is the limit and overdue lines are included.
    QSqlQuery q = qv::run(main, sql, day ? QVariantList{*day} : QVariantList{});
    // The values fill PickupLine by position, so the select list and the struct's fields must keep
    // the same order.
    while (q.next())
        lines.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(),
                         dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6)), q.value(7).toDate(),
                         q.value(8).toTime(), q.value(9).toInt(), q.value(10).toInt()});
    return lines;
}

QString pickupAuditReason(double qty, const QString &client)
{
    // Fifteen digits keep large amounts out of exponent form: 1234567 stays as it is, where six
    // digits would give 1.23457e+06.
    return QStringLiteral("SE RECOGIERON %1 PRODUCTO(S) CON EL CLIENTE %2").arg(QString::number(qty, 'g', 15), client);
}

PickupOutcome markPickedUp(TdmData &dm, const PickupLine &line, int user)
{
    qv::ReadCheck read;
    read.row(QStringLiteral("documents_parts"), line.id,
             {{QStringLiteral("b_renta_activa"), 1},
              {QStringLiteral("id_doc"), line.document},
              {QStringLiteral("id_prod"), line.product},
              {QStringLiteral("qty"), line.qty}})
        .row(QStringLiteral("documents"), line.document,
             {{QStringLiteral("id_class"), line.docClass}, {QStringLiteral("id_status"), line.docStatus}});
    // The whole listed quantity returns at once: with 3 in stock and a line of 2, stock becomes 5
    // and one return of 2 is recorded.
    const qv::SqlScript script{
        {QStringLiteral("update DOCUMENTS_PARTS set B_RENTA_ACTIVA = 0 where id = ?"), {line.id}},
        {QStringLiteral("update products set INV_QTY = INV_QTY + ? where id = ?"), {line.qty, line.product}},
        {QStringLiteral("insert into DOCUMENTS_DEVUELTOS (id_producto, qty, unitario, total, desc_short, id_doc, "
                        "id_user, B_TIPO, DATE_, TIME_) values (?, ?, 0, 0, ?, ?, ?, 2, current_date, current_time)"),
         {line.product, line.qty, line.desc, line.document, user}}};
    const qv::CheckedSave saved = qv::executeChecked(dm, read, script);
    // Tested before the general failure so the caller can tell a line changed by another till from
    // a save that failed.
    if (saved.changedMeanwhile())
        return PickupOutcome::ChangedMeanwhile;
    if (!saved.saved())
        return PickupOutcome::Failed;
    if (dmDatalocal)
        dmDatalocal->insert_historial(pickupAuditReason(line.qty, line.client), qv::audit::ProductoModificado);
    return PickupOutcome::Marked;
}

} // namespace qv::inventory
