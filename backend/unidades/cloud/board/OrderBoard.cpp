/*
 * Fills the order board's columns from the database and makes two of its status moves. Workflow
 * columns read tbl_espera, whose id_estatus_venta equals the column's enum number, while the last
 * two columns read tracked documents. A move goes through a check that the record still has the
 * status of the column it was shown in, so an outdated card does not overwrite another till's
 * change.
 */
#include "cloud/board/OrderBoard.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::cloud {

// The captions follow the order of BoardColumn; Count has none and must not be passed.
QString boardCaption(BoardColumn column)
{
    static const char *const captions[] = {"PEDIDOS", "REVISIÓN", "COMPRA",   "LISTO",
                                           "ENVIADO", "ENTREGADO", "FACTURADO", "COBRADO"};
    return QString::fromUtf8(captions[int(column)]);
}

std::vector<BoardCard> boardCards(TdmData &dm, BoardColumn column, const QDate &from, const QDate &to)
{
    std::vector<BoardCard> out;
    QSqlQuery q;
    if (column == BoardColumn::Facturado || column == BoardColumn::Cobrado) {
        const QString sql = QStringLiteral("select d.id, c.name, d.doc_date, d.doc_time, d.id_client, d.b_timbrado from "
                                           "documents d left join cat_clients c on c.id = d.id_client where "
                                           "d.b_trazabilidad = 1 and d.id_status = ?");
        // Status 0 is listed whole, status 1 only between the two dates; the dates play no part in
        // any other column.
        q = column == BoardColumn::Facturado
            ? run(dm.dbQXV2(), sql + QStringLiteral(" order by d.id"), {0})
            : run(dm.dbQXV2(), sql + QStringLiteral(" and d.doc_date between ? and ? order by d.id"), {1, from, to});
        while (q.next())
            out.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDate(), q.value(3).toTime(),
                           q.value(4).toInt(), q.value(5).toInt() == 1});
        return out;
    }
    q = run(dm.dbQXV2(),
            QStringLiteral("select id, name, date_, time_out, id_cliente from tbl_espera where id_estatus_venta = ? "
                           "order by date_, id"),
            {int(column)});
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDate(), q.value(3).toTime(),
                       q.value(4).toInt(), false});
    return out;
}

namespace {

// The record as its column showed it.
ReadCheck shownIn(int id, BoardColumn column)
{
    return ReadCheck().row(QStringLiteral("tbl_espera"), id, {{QStringLiteral("id_estatus_venta"), int(column)}});
}

} // namespace

// Expects status 3 (Listo) and sets 4 (Enviado). `driver` is stored as given, 0 included.
CheckedSave markSent(TdmData &dm, int id, int driver)
{
    return executeChecked(dm, shownIn(id, BoardColumn::Listo),
                          {{QStringLiteral("update tbl_espera set id_estatus_venta = 4, id_repartiror = ? where id = ?"),
                            {driver, id}}});
}

// Expects status 4 (Enviado) and sets 5 (Entregado).
CheckedSave markDelivered(TdmData &dm, int id)
{
    return executeChecked(dm, shownIn(id, BoardColumn::Enviado),
                          {{QStringLiteral("update tbl_espera set id_estatus_venta = 5 where id = ?"), {id}}});
}

} // namespace qv::cloud
