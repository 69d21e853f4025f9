/*
 * Builds the datasets that print templates read from a parked record, and splits its lines into
 * one ticket per printer area. The plain queries only read. The two take functions go through
 * underLock, which takes the edit lock, selects, sets B_PRINT on what was selected, commits and
 * then releases the lock. Tickets are handed back only if that commit succeeded. takeKitchenLines
 * selects by B_PRINT, while roundTickets ignores it and can therefore repeat a round.
 */
#include "sales/parking/KitchenTickets.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/print/TemplatePrint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <set>
#include <utility>

namespace qv::parking {

namespace {

// The rows of a pipeline, each changed by `fill`, as a pipeline of the same name.
template <typename F>
QvReport::Pipeline mapped(const QvReport::Pipeline &in, F fill)
{
    QList<QVariantMap> rows;
    for (int r = 0; r < in.rowCount(); ++r) {
        QVariantMap row;
        // Copies by field name, so `fill` can read the original columns and add or replace values
        // under other names.
        for (int f = 0; f < in.fields().size(); ++f)
            row.insert(in.fields().at(f), in.value(r, f));
        fill(row);
        rows << row;
    }
    QvReport::Pipeline out = QvReport::Pipeline::fromRows(in.name(), rows);
    // An empty result has no row to take field names from, so the input's fields are declared
    // here. Fields that `fill` adds are not covered by this loop.
    for (const QString &f : in.fields())
        out.addField(f);
    return out;
}

// The lookup is case sensitive, and an absent or NULL field reads as an empty string.
QString text(const QVariantMap &row, const char *field) { return row.value(QLatin1String(field)).toString(); }

// The lines of record `?` with their kit rows: `kitJoin` adds to the join's
// condition, `where` to the lines' filter; rows without kit row carry `noKit`.
QString itemsSql(const QString &kitJoin, const QString &where, int noKit, bool innerKit = false)
{
    // A line with three matching kit rows comes back three times, repeating its own amounts. Kit
    // conditions belong in the join: under a left join, a line whose kit rows are all excluded
    // still returns once, with HAS_K 0. Placeholders bind in text order, so those in `kitJoin`
    // come before the record's id and those in `where` after it.
    return QStringLiteral(
               "select i.ID_ESPERA, i.SEQ, i.QTY, i.DESC_SHORT, i.PRECIO_REAL, i.TOTAL, i.PRICE_EX as COSTO_INDIVIDUAL, "
               "i.PRICE_EX * i.QTY as TOTA_COSTO, (i.PRICE + i.TAX) - i.PRICE_EX as UTILIDAD_UNITARIO, "
               "i.TOTAL - i.PRICE_EX * i.QTY as TOTAL_GANANCIA, coalesce(k.ID_PRODUCTO, %1) as ID_PRDKIT, "
               "k.QTY as QTY_K, k.DESC_ as NAME_K, k.NTIPO as NTIPO_K, i.OBS_, cat.NAME as CATEGORIA, i.CLV_UNIDAD, "
               "i.CLV_PRODUCTO, i.UNID, case when k.ID_ESPERA is null then 0 else 1 end as HAS_K "
               "from TBL_ESPERA_ITEMS i %2 join TBL_ESPERA_ITEMS_KIT k on k.ID_ESPERA = i.ID_ESPERA and k.SEQ = i.SEQ %3 "
               "left join PRODUCTS p on p.ID = i.ID_PROD left join CAT_CATS cat on cat.ID = p.ID_CAT "
               "where i.ID_ESPERA = ? %4 order by i.SEQ, k.NTIPO")
        .arg(noKit)
        .arg(innerKit ? QStringLiteral("inner") : QStringLiteral("left"), kitJoin, where);
}

QvReport::Pipeline items(const QSqlDatabase &db, const QString &sql, const QVariantList &values, int qtyDecimals = -1)
{
    const QvReport::Pipeline raw = qv::queryPipeline(db, QStringLiteral("MainEsperaItems"), sql, values);
    return mapped(raw, [qtyDecimals](QVariantMap &row) {
        QString cantidad;
        // CANTIDAD_K stays empty without a kit name, shows the quantity for a positive product id
        // and "Ing." otherwise. A quantity of 2.5 prints as 2.5 by default and as 2.500 with three
        // decimals.
        if (!text(row, "NAME_K").trimmed().isEmpty()) {
            if (row.value(QStringLiteral("ID_PRDKIT")).toInt() > 0) {
                const double q = row.value(QStringLiteral("QTY_K")).toDouble();
                cantidad = qtyDecimals < 0 ? QString::number(q, 'g', 15) : QString::number(q, 'f', qtyDecimals);
            } else {
                cantidad = QStringLiteral("Ing.");
            }
        }
        row.insert(QStringLiteral("CANTIDAD_K"), cantidad);
    });
}

// Areas of the categories with a printer among `categorySql` (a select of category ids).
std::vector<std::pair<int, QString>> areas(const QSqlDatabase &db, const QString &categorySql, const QVariantList &values)
{
    std::vector<std::pair<int, QString>> out;
    // Several categories can share an area, so grouping by its id yields one entry, and one
    // ticket, for all of them. Lines whose category has no printer, or whose area has a blank
    // PRINT_NAME, get no ticket of their own. Placeholders inside `categorySql` are bound from
    // `values`.
    QSqlQuery q = qv::run(db,
                          QStringLiteral("select a.ID, max(a.PRINT_NAME) from CAT_CATS c join CAT_PRINT_AREA a on "
                                         "a.ID = c.ID_PRINT_AREA where c.B_IMPRESORA = 1 and trim(coalesce(a.PRINT_NAME, '')) "
                                         "<> '' and c.ID in (")
                              + categorySql + QStringLiteral(") group by a.ID order by a.ID"),
                          values);
    while (q.next())
        out.emplace_back(q.value(0).toInt(), dbText(q.value(1)));
    return out;
}

// One ticket per area whose selection has rows.
template <typename F>
void addAreaTickets(std::vector<AreaTicket> &tickets, const std::vector<std::pair<int, QString>> &areaList, F select)
{
    // The area list can be wider than the selection, for example when all lines of an area are
    // already printed, so a selection may come back empty.
    for (const auto &[area, printer] : areaList) {
        AreaTicket t{area, printer, select(area)};
        if (t.items.rowCount() > 0)
            tickets.push_back(std::move(t));
    }
}

// The one placeholder is the area's id, and callers must bind it at the position where this text
// lands in their statement. Repeating the B_IMPRESORA test keeps out a category that shares the
// area but doesn't print.
const QString kAreaCategories =
    QStringLiteral("select ID from CAT_CATS where ID_PRINT_AREA = ? and B_IMPRESORA = 1");

// Marks every line and joined kit row of the tickets printed.
void markTaken(const QSqlDatabase &db, int idEspera, const std::vector<AreaTicket> &tickets)
{
    std::set<int> lines;
    std::set<std::pair<int, int>> kits;
    for (const AreaTicket &t : tickets)
        for (int r = 0; r < t.items.rowCount(); ++r) {
            const int seq = t.items.value(r, QStringLiteral("SEQ")).toInt();
            lines.insert(seq);
            // HAS_K separates a real kit row from the filler id that itemsSql puts on lines
            // without one.
            if (t.items.value(r, QStringLiteral("HAS_K")).toInt() == 1)
                kits.emplace(seq, t.items.value(r, QStringLiteral("ID_PRDKIT")).toInt());
        }
    // Runs inside the caller's transaction, so a failed update undoes the earlier marks too. A
    // line is marked even when only one of its components was on a ticket.
    for (int seq : lines)
        qv::run(db, QStringLiteral("update TBL_ESPERA_ITEMS set B_PRINT = 1 where ID_ESPERA = ? and SEQ = ?"), {idEspera, seq});
    for (const auto &[seq, product] : kits)
        qv::run(db, QStringLiteral("update TBL_ESPERA_ITEMS_KIT set B_PRINT = 1 where ID_ESPERA = ? and SEQ = ? "
                                   "and ID_PRODUCTO = ?"),
                {idEspera, seq, product});
}

// Runs `select` (which fills the tickets) and the marking in one transaction
// under the edit lock.
template <typename F>
KitchenBatch underLock(QSqlDatabase db, int idEspera, bool lockHeld, F select)
{
    KitchenBatch batch;
    if (!lockHeld) {
        batch.lock = takeEditLock(db, idEspera);
        // Without the lock nothing is selected or released, and batch.lock tells the caller why
        // there are no tickets.
        if (batch.lock != Lock::Won)
            return batch;
    }
    if (db.transaction()) {
        try {
            // Selection must precede marking: takeKitchenLines filters on the same B_PRINT flag
            // that markTaken sets.
            select(batch.tickets);
            markTaken(db, idEspera, batch.tickets);
            if (!db.commit()) {
                db.rollback();
                // After a rollback the lines still count as unprinted. Returning their tickets
                // would print them now and again on the next call.
                batch.tickets.clear();
            }
        } catch (const qv::DbError &) {
            db.rollback();
            batch.tickets.clear();
        }
    }
    // Reached after a commit, a rollback or a transaction that couldn't start, but a lock already
    // held by the caller is left to the caller.
    if (!lockHeld)
        releaseEditLock(db, idEspera);
    return batch;
}

} // namespace

QvReport::Pipeline mainEspera(const QSqlDatabase &db, int idEspera)
{
    // The left joins keep a record that has no client, user or driver; those columns are then
    // NULL. An unknown id gives no rows. SUMA adds up the lines in a subquery and is 0 for a
    // record without lines.
    const QvReport::Pipeline raw = qv::queryPipeline(
        db, QStringLiteral("MainEspera"),
        QStringLiteral(
            "select e.ID, e.DATE_, c.NAME, c.ADDRESS, c.PHONE_1, c.COLONIA, c.EMAIL, c.CODEPOST, c.NO_EXT, c.NO_INT, "
            "current_time as HORA_PRINT, e.NAME as NAME_TEMPORAL, (select coalesce(sum(TOTAL), 0) from TBL_ESPERA_ITEMS "
            "where ID_ESPERA = e.ID) as SUMA, e.ID_TIPODOC, e.ID_FORMAPAGO, e.NOTAS_, e.TIPO_OPER, u.NAME as USUARIO, "
            "e.DATE_E, e.TIME_E, e.B_PAGADO, ch.NAME as REPARTIDOR, ch.LICENCIA, ch.PHONE as TELEFONO_REPARTIDOR, "
            "e.TOKEN as TOKEN_ from TBL_ESPERA e left join CAT_CLIENTS c on c.ID = e.ID_CLIENTE "
            "left join CAT_EMPLOYEES u on u.ID = e.ID_USER left join CAT_CHOFERES ch on ch.ID = e.ID_REPARTIROR "
            "where e.ID = ?"),
        {idEspera});
    return mapped(raw, [](QVariantMap &row) {
        const int oper = row.value(QStringLiteral("TIPO_OPER")).toInt();
        row.insert(QStringLiteral("TIPO"), row.value(QStringLiteral("ID_TIPODOC")).toInt() == 0 ? QStringLiteral("NOTA")
                                                                                                 : QStringLiteral("FACTURA"));
        row.insert(QStringLiteral("FORMAPAGO"), row.value(QStringLiteral("ID_FORMAPAGO")).toInt() == 0
                                                    ? QStringLiteral("EFECTIVO")
                                                    : QStringLiteral("CRÉDITO"));
        row.insert(QStringLiteral("NAME_ESPERA"), oper == ParaComedor ? text(row, "NAME_TEMPORAL") : QString());
        row.insert(QStringLiteral("DESC_TIPO"), tipoOperCaption(oper));
        QString dir;
        // Dining-room and quick-sale records show the record's own name here; other kinds show the
        // client's address.
        if (oper == ParaComedor || oper == VentaRapida) {
            dir = text(row, "NAME_TEMPORAL");
        } else {
            dir = text(row, "ADDRESS") + QLatin1Char(' ') + text(row, "COLONIA");
            // Appends to `dir` in call order and skips blank fields together with their caption.
            // Address "Calle 5", colonia "Centro" and exterior number 12 give "Calle 5 Centro No
            // Ext : 12".
            const auto part = [&](const char *caption, const char *field) {
                if (!text(row, field).trimmed().isEmpty())
                    dir += QLatin1String(caption) + text(row, field);
            };
            part(" No Ext : ", "NO_EXT");
            part(" No Int : ", "NO_INT");
            part(" C.P : ", "CODEPOST");
            part(" Tel : ", "PHONE_1");
        }
        row.insert(QStringLiteral("FULL_DIR"), dir);
        row.insert(QStringLiteral("ESTATUS_PAGADO"), row.value(QStringLiteral("B_PAGADO")).toInt() == 1
                                                         ? QStringLiteral("PAGADO")
                                                         : QStringLiteral("NO PAGADO"));
        // The stored column is read under the alias TOKEN_, leaving TOKEN free for the combined
        // form: id 45 with token A7 gives 45#A7.
        row.insert(QStringLiteral("TOKEN"), text(row, "ID") + QLatin1Char('#') + text(row, "TOKEN_").trimmed());
    });
}

QvReport::Pipeline accountItems(const QSqlDatabase &db, int idEspera, bool kitParts)
{
    // The condition 1 = 0 makes the left join match no kit row, so each line appears exactly once
    // with an empty CANTIDAD_K.
    return items(db, itemsSql(kitParts ? QStringLiteral("and k.NTIPO <> 100") : QStringLiteral("and 1 = 0"), {}, 0),
                 {idEspera});
}

QvReport::Pipeline codebarTmp(const QSqlDatabase &db, int idEspera)
{
    // B_PAGADO counts as paid only when it is 1; NULL or another value falls to NO PAGADO.
    return qv::queryPipeline(db, QStringLiteral("CodebarTmp"),
                             QStringLiteral("select ID, NAME, DATE_E, case when B_PAGADO = 1 then 'PAGADO' else 'NO PAGADO' "
                                            "end as PAGADO from TBL_ESPERA where ID = ?"),
                             {idEspera});
}

QvReport::Pipeline productosEtiqueta(const QSqlDatabase &db, int idEspera, int noEtiqueta)
{
    // MAX_ETIQUETAS is taken over the whole record, not just the requested label, and repeats on
    // each row.
    return qv::queryPipeline(
        db, QStringLiteral("ProductosEnEtiqueta"),
        QStringLiteral("select i.ID_ESPERA, i.SEQ, i.QTY, i.DESC_SHORT, i.PRECIO_REAL, i.TOTAL, cat.NAME as CATEGORIA, "
                       "i.CLV_UNIDAD, i.CLV_PRODUCTO, i.UNID, i.NO_ETIQUETA, (select max(NO_ETIQUETA) from "
                       "TBL_ESPERA_ITEMS where ID_ESPERA = i.ID_ESPERA) as MAX_ETIQUETAS from TBL_ESPERA_ITEMS i "
                       "left join PRODUCTS p on p.ID = i.ID_PROD left join CAT_CATS cat on cat.ID = p.ID_CAT "
                       "where i.ID_ESPERA = ? and i.NO_ETIQUETA = ? order by i.SEQ"),
        {idEspera, noEtiqueta});
}

KitchenBatch takeKitchenLines(QSqlDatabase db, int idEspera, bool kitParts, bool lockHeld)
{
    return underLock(db, idEspera, lockHeld, [&](std::vector<AreaTicket> &tickets) {
        // Areas come from all lines of the record, printed or not; the B_PRINT test sits in the
        // selection below.
        addAreaTickets(tickets,
                       areas(db,
                             QStringLiteral("select p.ID_CAT from TBL_ESPERA_ITEMS i join PRODUCTS p on p.ID = i.ID_PROD "
                                            "where i.ID_ESPERA = ?"),
                             {idEspera}),
                       [&](int area) {
                           // Only the line's own B_PRINT is tested, so an unprinted line carries
                           // its components along even if they were marked before. They are joined
                           // whatever `kitParts` says.
                           return items(db,
                                        itemsSql(QStringLiteral("and k.NTIPO <> 100"),
                                                 QStringLiteral("and i.B_PRINT = 0 and p.ID_CAT in (") + kAreaCategories
                                                     + QLatin1Char(')'),
                                                 NoKitRow),
                                        {idEspera, area});
                       });
        if (!kitParts)
            return;
        // Components at their own area: selected before anything is marked, so a
        // component printed with its line prints at its own area too.
        addAreaTickets(tickets,
                       areas(db,
                             QStringLiteral("select p.ID_CAT from TBL_ESPERA_ITEMS_KIT k join PRODUCTS p on "
                                            "p.ID = k.ID_PRODUCTO where k.ID_ESPERA = ?"),
                             {idEspera}),
                       [&](int area) {
                           // The joined product `p` is the line's, so the component's category
                           // needs its own subselect. The inner join drops lines without a
                           // matching component, and the line's B_PRINT isn't tested. The area is
                           // bound first because its placeholder stands in the join. These tickets
                           // are appended, so one area can receive both a line ticket and a
                           // component ticket.
                           return items(db,
                                        itemsSql(QStringLiteral("and k.NTIPO <> 100 and k.B_PRINT = 0 and k.ID_PRODUCTO "
                                                                "in (select ID from PRODUCTS where ID_CAT in (")
                                                     + kAreaCategories + QStringLiteral("))"),
                                                 {}, NoKitRow, true),
                                        {area, idEspera});
                       });
    });
}

std::vector<AreaTicket> roundTickets(const QSqlDatabase &db, int idEspera, int round, const QList<int> &seqs,
                                     bool kitParts)
{
    std::vector<AreaTicket> tickets;
    // A round of -100 means the lines are named by `seqs`; with none named, the list would become
    // an empty "in ()".
    if (round == -100 && seqs.isEmpty())
        return tickets;
    QString filter;
    QVariantList values{idEspera};
    // One placeholder per line: seqs 3 and 5 give "and i.SEQ in (?,?)" with the values idEspera,
    // 3, 5. Any other round filters by NO_COMANDA.
    if (round == -100) {
        QStringList marks;
        for (int s : seqs) {
            marks << QStringLiteral("?");
            values << s;
        }
        filter = QStringLiteral("and i.SEQ in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        filter = QStringLiteral("and i.NO_COMANDA = ?");
        values << round;
    }
    const auto lineAreas = areas(db,
                                 QStringLiteral("select p.ID_CAT from TBL_ESPERA_ITEMS i join PRODUCTS p on "
                                                "p.ID = i.ID_PROD where i.ID_ESPERA = ? ")
                                     + filter,
                                 values);
    addAreaTickets(tickets, lineAreas, [&](int area) {
        // Each area works on its own copy, with its id last because the category subselect follows
        // the filter in the statement.
        QVariantList v = values;
        v << area;
        // B_PRINT is not tested, so the same round can be selected again. With `kitParts` the join
        // has no NTIPO condition, unlike takeKitchenLines, and kit quantities print with three
        // decimals.
        return items(db,
                     itemsSql(kitParts ? QString() : QStringLiteral("and 1 = 0"),
                              filter + QStringLiteral(" and p.ID_CAT in (") + kAreaCategories + QLatin1Char(')'),
                              NoKitRow),
                     v, 3);
    });
    return tickets;
}

KitchenBatch takeRoundLines(QSqlDatabase db, int idEspera, int round, const QList<int> &seqs, bool kitParts,
                            bool lockHeld)
{
    // Checked before underLock, so an empty selection neither takes the edit lock nor opens a
    // transaction.
    if (round == -100 && seqs.isEmpty())
        return {};
    return underLock(db, idEspera, lockHeld, [&](std::vector<AreaTicket> &tickets) {
        // underLock then marks these lines, which keeps them out of the line tickets of a later
        // takeKitchenLines.
        tickets = roundTickets(db, idEspera, round, seqs, kitParts);
    });
}

} // namespace qv::parking
