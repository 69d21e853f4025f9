/*
 * Holds the SQL behind the order board: it reads promised dates, orders and lines, changes kitchen
 * and stock states, and builds the data of the two group prints. The reads fill their structs by
 * column position, so a select list and its q.value indexes must change together. setKitchenState
 * runs in a checked transaction on the connection it is given, while the other writes hand their
 * statements to TdmData::executeScript. An order's estatus is worked out from its lines on each
 * read, whereas b_finalizado is a stored mark that these functions only set to 1.
 */
#include "cashier/board/Board.h"

#include "cashier/accounts/AccountDialogs.h"
#include "cashier/orders/OrderStock.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "cashier/floor/CheckedTransaction.h"

#include <QSqlQuery>

namespace qv::board {

// A date appears once however many orders share it, and past dates are included, since the query
// sets no lower limit.
std::vector<QDate> orderDates(const QSqlDatabase &main)
{
    std::vector<QDate> out;
    QSqlQuery q = run(main, QStringLiteral("select distinct e.date_e from tbl_espera e where e.tipo_oper in (0, 1, 5) "
                                           "and e.date_e is not null order by e.date_e"));
    while (q.next())
        out.push_back(q.value(0).toDate());
    return out;
}

// Both ends of the range count, so from equal to to gives a single day, and orders without a
// promised date never match. An order with no lines has nothing below state 2 and reads
// FINALIZADO.
std::vector<BoardOrder> boardOrders(const QSqlDatabase &main, const QDate &from, const QDate &to)
{
    std::vector<BoardOrder> out;
    QSqlQuery q = run(main,
                      QStringLiteral("select e.id, e.name, e.date_, e.date_e, e.time_e, e.b_pagado, e.b_finalizado, "
                                     "e.tipo_oper, e.id_mesa, case when exists (select 1 from tbl_espera_items i "
                                     "where i.id_espera = e.id and i.b_estatus_cocina < 2) then 'PENDIENTE' "
                                     "else 'FINALIZADO' end from tbl_espera e where e.date_e between ? and ? "
                                     "order by e.date_e, e.time_e, e.id"),
                      {from, to});
    // The two literals differ in length, 9 and 10 characters, so the shorter can arrive padded
    // with a blank; trimmed() removes it.
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDate(), q.value(3).toDate(),
                       q.value(4).toTime(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(),
                       q.value(8).toInt(), dbText(q.value(9)).trimmed()});
    return out;
}

// The left joins keep a line whose product or category row is missing. Both stock limits are
// inclusive, so passing the same value twice selects exactly one state.
std::vector<BoardLine> boardLines(const QSqlDatabase &main, int idEspera, int stockFrom, int stockTo)
{
    std::vector<BoardLine> out;
    QSqlQuery q = run(main,
                      QStringLiteral("select i.seq, i.qty, i.desc_short, c.name, i.b_estatus_cocina, "
                                     "i.b_estatus_existencia, i.qty_compra, i.qty_sustituido, i.id_prod, i.precio_real "
                                     "from tbl_espera_items i left join products p on p.id = i.id_prod "
                                     "left join cat_cats c on c.id = p.id_cat where i.id_espera = ? "
                                     "and i.b_estatus_existencia between ? and ? order by i.seq"),
                      {idEspera, stockFrom, stockTo});
    while (q.next()) {
        BoardLine l;
        l.seq = q.value(0).toInt();
        l.qty = q.value(1).toDouble();
        l.desc = dbText(q.value(2));
        l.categoria = dbText(q.value(3));
        l.kitchen = q.value(4).toInt();
        // A null pointer stands for a kitchen state without a known text; the text is then left
        // empty while the number stays in l.kitchen.
        const accounts::KitchenState *k = accounts::kitchenState(l.kitchen);
        l.estatus = k ? QString::fromUtf8(k->text) : QString();
        l.stock = q.value(5).toInt();
        l.existencia = orders::stockStateText(l.stock);
        l.qtyCompra = q.value(6).toDouble();
        l.qtySustituido = q.value(7).toDouble();
        l.product = q.value(8).toInt();
        l.precioReal = Currency::fromVariant(q.value(9));
        out.push_back(l);
    }
    return out;
}

CheckedSave setKitchenState(QSqlDatabase db, int idEspera, int seq, int state, bool all, const ReadCheck &read)
{
    CheckedSave out;
    checkedTransaction(db, read, out, [&] {
        // The limit below 3 is applied only with `all`. A single line is written whatever its
        // state, so the caller must turn away delivered lines first, as cmdEstatusClick does.
        if (all)
            run(db,
                QStringLiteral("update tbl_espera_items set b_estatus_cocina = ? where id_espera = ? "
                               "and coalesce(b_estatus_cocina, 0) < 3"),
                {state, idEspera});
        else
            run(db, QStringLiteral("update tbl_espera_items set b_estatus_cocina = ? where id_espera = ? and seq = ?"),
                {state, idEspera, seq});
        // Counted after the update and inside the same transaction, so the new state is included.
        // With lines at 2, 2 and 1, raising the last to 2 gives a count of 0 and finishes the
        // order; with another line still at 1 the count is 1 and no mark is set. A null state
        // counts as 0.
        if (scalarInt(db,
                      QStringLiteral("select count(*) from tbl_espera_items where id_espera = ? "
                                     "and coalesce(b_estatus_cocina, 0) < 2"),
                      {idEspera}) == 0)
            run(db, QStringLiteral("update tbl_espera set b_finalizado = 1 where id = ?"), {idEspera});
    });
    return out;
}

// Makes the same test as the count in setKitchenState. An order without lines returns false.
bool hasUnfinishedLines(const QSqlDatabase &main, int idEspera)
{
    return scalarInt(main,
                     QStringLiteral("select count(*) from tbl_espera_items where id_espera = ? "
                                    "and coalesce(b_estatus_cocina, 0) < 2"),
                     {idEspera}) > 0;
}

// Sets the mark without looking at the lines; cmdFinalizarClick asks hasUnfinishedLines
// beforehand.
bool finishOrder(TdmData &dm, int idEspera)
{
    return dm.executeScript({{QStringLiteral("update tbl_espera set b_finalizado = 1 where id = ?"), {idEspera}}});
}

// Only state 0 moves to 1, so lines that already have another stock state keep it.
bool markAllAvailable(TdmData &dm, int idEspera)
{
    return dm.executeScript({{QStringLiteral("update tbl_espera_items set b_estatus_existencia = 1 where id_espera = ? "
                                             "and b_estatus_existencia = 0"),
                              {idEspera}}});
}

// The kit rows use the line's own key names, but the tax rows hold the same pair as id_parts (the
// order) and id_master (the seq). The remaining lines keep their seq, so gaps in the numbering are
// normal.
bool removeLine(TdmData &dm, int idEspera, int seq)
{
    return dm.executeScript(
        {{QStringLiteral("delete from tbl_espera_items where id_espera = ? and seq = ?"), {idEspera, seq}},
         {QStringLiteral("delete from tbl_espera_items_kit where id_espera = ? and seq = ?"), {idEspera, seq}},
         {QStringLiteral("delete from tbl_espera_items_imp where id_parts = ? and id_master = ?"), {idEspera, seq}}});
}

// Sums across orders: 2 and 3 of one product promised for the same day give one row with QTY 5.
// Grouping is by the line's text, not its product id, so differing descriptions stay apart.
QvReport::Pipeline pedidosGenerales(const QSqlDatabase &main, const QDate &from, const QDate &to)
{
    return queryPipeline(main, QStringLiteral("PedidosGenerales"),
                         QStringLiteral("select e.date_e as DATE_E, i.desc_short as DESC_SHORT, sum(i.qty) as QTY "
                                        "from tbl_espera_items i join tbl_espera e on e.id = i.id_espera "
                                        "where e.date_e between ? and ? and coalesce(i.b_estatus_cocina, 0) = 0 "
                                        "group by e.date_e, i.desc_short order by e.date_e, i.desc_short"),
                         {from, to});
}

// Grouping includes the order id, so two orders of one client on one day stay separate and only
// equal descriptions within an order are added up. FOLIO_PAGO is 0 when no saldos row of type 2
// belongs to the order, and `first 1` keeps the subquery to a single value when there are several.
// Orders without a client row are kept by the left join.
QvReport::Pipeline pedidosClientes(const QSqlDatabase &main, const QDate &from, const QDate &to)
{
    return queryPipeline(
        main, QStringLiteral("PedidosClientes"),
        QStringLiteral("select e.id as ID, coalesce((select first 1 s.id from saldos s where s.id_espera = e.id "
                       "and s.id_tipo = 2), 0) as FOLIO_PAGO, case when e.b_pagado = 1 then 'PAGADO' else 'PENDIENTE' "
                       "end as PAGADO, e.date_e as DATE_E, c.name as CLIENTE, i.desc_short as DESC_SHORT, "
                       "sum(i.qty) as QTY from tbl_espera_items i join tbl_espera e on e.id = i.id_espera "
                       "left join cat_clients c on c.id = e.id_cliente where e.date_e between ? and ? "
                       "and coalesce(i.b_estatus_cocina, 0) = 0 "
                       "group by e.id, e.b_pagado, e.date_e, c.name, i.desc_short "
                       "order by e.date_e, c.name, i.desc_short"),
        {from, to});
}

} // namespace qv::board
