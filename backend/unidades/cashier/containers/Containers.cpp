/*
 * Reads the deposit lines of notes and moves them to returned or replaced. Every listing goes
 * through linesSql and readLines, so both dialogs see lines of the same shape. The two writing
 * functions follow one pattern: record the lines as listed in a ReadCheck, open a transaction,
 * confirm that the database still matches, then update the line and put the container back in
 * stock. A mismatch or an engine conflict is reported as changed meanwhile, apart from other
 * failures.
 */
#include "cashier/containers/Containers.h"

#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv::cashier {

namespace {

// The day a line expires, from its note's date and the loan days of the settings.
const QString kExpires = QStringLiteral(
    "dateadd(day, coalesce((select first 1 c.day_limiteprestamo from config c order by c.id), 0), d.doc_date)");

// Builds the select shared by all listings. readLines takes the columns by position, so a change
// to their order must be made in both places. The condition is spliced in as text, which is why
// callers put ? in it and bind the values. With 5 loan days, a note of 1 March expires on 6 March
// and is flagged overdue from 7 March on. The left join keeps lines that have no refund movement
// yet.
QString linesSql(const QString &where)
{
    return QStringLiteral("select p.id_doc, p.seq, p.id_prod, d.doc_no, p.b_tarifa_prestamo, p.qty, p.desc_short, "
                          "p.precio_real, p.total, d.doc_date, %1, f.date_, "
                          "iif(%1 < current_date, 1, 0), p.id from documents_parts p "
                          "join documents d on d.id = p.id_doc "
                          "left join tbl_fondocaja f on f.id = p.id_salidaefectivo "
                          "where d.id_class = 0 and d.b_withtarifa = 1 and p.b_prestamo_p = 1 and %2 ")
        .arg(kExpires, where);
}

// Indexes 0 to 13 follow the select list in linesSql. A line without a refund movement has a null
// date there and ends up with an invalid `received`.
std::vector<ContainerLine> readLines(QSqlQuery &q)
{
    std::vector<ContainerLine> out;
    while (q.next()) {
        ContainerLine l;
        l.idDoc = q.value(0).toInt();
        l.seq = q.value(1).toInt();
        l.idProd = q.value(2).toInt();
        l.folio = q.value(3).toInt();
        l.state = q.value(4).toInt();
        l.qty = q.value(5).toDouble();
        l.desc = dbText(q.value(6));
        l.precioReal = Currency::fromVariant(q.value(7));
        l.total = Currency::fromVariant(q.value(8));
        l.captured = q.value(9).toDate();
        l.expires = q.value(10).toDate();
        l.received = q.value(11).toDate();
        l.overdue = q.value(12).toInt() == 1;
        l.partId = q.value(13).toInt();
        out.push_back(l);
    }
    return out;
}

// The container back in stock (virtual products keep none) and its log row.
SqlScript restock(int product, double qty, int user)
{
    // The quantity is added in SQL rather than computed here, so it builds on the stock stored at
    // that moment: 10 in stock and 3 returned gives 13. B_SENDONLINE goes from 1 to 2 and keeps
    // any other value. The log row is an insert from a select with the same f_virtual filter, so a
    // virtual product gets no log row either.
    return {{QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE), "
                            "inv_qty = inv_qty + ? where id = ? and f_virtual = 0"),
             {qty, product}},
            {QStringLiteral("insert into IN_INVENTORI_APP (ID_PRODUCTO, QTY, ID_USER, DATE_, TIME_, STR_PHONE, "
                            "B_UPDATE, QTY_PREV) select id, ?, ?, current_date, current_time, ?, 0, 0 "
                            "from products where id = ? and f_virtual = 0"),
             {qty, user, QStringLiteral("DEVOLUCIÓN ENVASES"), product}}};
}

// Runs the statements in order on the caller's connection, which places them inside the
// transaction the caller has open. An exception stops the rest and passes to the caller.
void runAll(const QSqlDatabase &db, const SqlScript &script)
{
    for (const SqlStatement &st : script)
        run(db, st.sql, st.values);
}

// What the refund or the replacement pays or restocks: the line as listed.
void stateLine(ReadCheck &read, const ContainerLine &l)
{
    // The row is found by its own id and each listed column is an expected value, so a changed
    // quantity, total or state counts as a mismatch.
    read.row(QStringLiteral("documents_parts"), l.partId,
             {{QStringLiteral("id_doc"), l.idDoc},
              {QStringLiteral("seq"), l.seq},
              {QStringLiteral("id_prod"), l.idProd},
              {QStringLiteral("qty"), l.qty},
              {QStringLiteral("total"), QVariant::fromValue(l.total)},
              {QStringLiteral("b_prestamo_p"), 1},
              {QStringLiteral("b_tarifa_prestamo"), l.state}});
}

// Ordered by id because refundContainers compares the result with a list it sorts the same way.
const QString kPendingIds = QStringLiteral("select id from documents_parts where id_doc = ? and b_prestamo_p = 1 "
                                           "and b_tarifa_prestamo = 0 order by id");

// Tells a clash with another transaction from other database errors by classifying the engine's
// text.
bool isConflict(const DbError &e) { return engineFault(QString::fromUtf8(e.what())) == EngineFault::Conflict; }

} // namespace

QString containerStateName(int state)
{
    switch (state) {
    case Pendiente:
        return QStringLiteral("PENDIENTES PARA DEVOLVER");
    case Devuelto:
        return QStringLiteral("DEVUELTOS POR EL CLIENTE");
    case Repuesto:
        return QStringLiteral("MARCADO COMO REPUESTO");
    case Vencido:
        return QStringLiteral("VENCIDOS PARA REPONER");
    default:
        return {};
    }
}

std::vector<ContainerLine> pendingContainers(const QSqlDatabase &main, int company, int folio)
{
    // Folios are the company's own; should two notes still share one, the newest is the customer's.
    const int doc = scalarInt(main,
                              QStringLiteral("select max(d.id) from documents d where d.doc_no = ? and d.id_class = 0 "
                                             "and d.id_company = ? and d.b_withtarifa = 1 and exists (select 1 from "
                                             "documents_parts p where p.id_doc = d.id and p.b_prestamo_p = 1 "
                                             "and p.b_tarifa_prestamo = 0)"),
                              {folio, company});
    // No matching note: the second query is skipped and the caller gets an empty list.
    if (doc <= 0)
        return {};
    QSqlQuery q = run(main, linesSql(QStringLiteral("p.b_tarifa_prestamo = 0 and d.id = ?")) + QStringLiteral("order by p.seq"),
                      {doc});
    return readLines(q);
}

std::vector<ContainerLine> containersInState(const QSqlDatabase &main, int state)
{
    // Ordering by id_doc after the folio keeps the lines of each note together when two notes
    // share a folio.
    QSqlQuery q = run(main, linesSql(QStringLiteral("p.b_tarifa_prestamo = ?")) +
                                QStringLiteral("order by d.doc_no, p.id_doc, p.seq"),
                      {state});
    return readLines(q);
}

// Works in two stages inside one transaction: first the checks and the sum, then the cash movement
// and the lines. Each refusal returns before commit, with `ok` false and `movement` zero, so a
// caller can rely on the movement id only when `ok` is set.
Refund refundContainers(TdmData &dm, int idDoc, const std::vector<ContainerLine> &shown)
{
    Refund r;
    const QSqlDatabase db = dm.dbQXV2();
    // Clears the movement because a conflict can surface after the insert has already returned an
    // id.
    const auto changed = [&r] {
        r.changedMeanwhile = true;
        r.message = ChangedMeanwhileMessage;
        r.movement = 0;
        return r;
    };
    ReadCheck read;
    std::vector<QVariantList> ids;
    for (const ContainerLine &l : shown) {
        stateLine(read, l);
        ids.push_back({l.partId});
    }
    // The dialog lists lines by seq while kPendingIds returns them by id, so the expected ids are
    // put in id order to compare equal.
    std::sort(ids.begin(), ids.end(), [](const QVariantList &a, const QVariantList &b) {
        return a.value(0).toInt() < b.value(0).toInt();
    });
    read.query(kPendingIds, {idDoc}, ids);
    try {
        ScriptTransaction tx(dm);
        if (!tx.active()) {
            r.message = tx.error();
            return r;
        }
        // Checked inside the transaction, ahead of the first write.
        if (!read.holds(db))
            return changed();
        QSqlQuery q = run(db, linesSql(QStringLiteral("p.b_tarifa_prestamo = 0 and d.id = ?")) +
                                  QStringLiteral("order by p.seq"),
                          {idDoc});
        const std::vector<ContainerLine> lines = readLines(q);
        if (lines.empty()) {
            r.message = QString::fromUtf8(YaDevuelto);
            return r;
        }
        // One overdue line refuses the whole note, and the loop finishes before anything is
        // written. Otherwise the totals add up to a single movement: lines of 30 and 20 pay out
        // 50.
        for (const ContainerLine &l : lines) {
            if (l.overdue) {
                r.message = QString::fromUtf8(FolioVencido);
                return r;
            }
            r.amount += l.total;
        }
        // Inserted before the lines are updated because each of them stores this id in
        // id_salidaefectivo.
        r.movement = tx.insertReturning(
                           QStringLiteral("insert into TBL_FONDOCAJA (ID_USER, ID_USER_CHANGE, ID_PAYMENT, DATE_, TIME_, "
                                          "AMOUNT, COMMENT_, B_TIPO, B_ONLINE) values (?, ?, 0, current_date, "
                                          "current_time, ?, ?, 1, 0)"),
                           {dm.FIdUser, dm.FIdUser, r.amount.toSql(), QStringLiteral("DEVOLUCIÓN DE ENVASE")},
                           QStringLiteral("ID"))
                         .toInt();
        for (const ContainerLine &l : lines) {
            QSqlQuery u = run(db,
                              QStringLiteral("update documents_parts set b_tarifa_prestamo = 1, id_salidaefectivo = ? "
                                             "where id_doc = ? and seq = ? and b_prestamo_p = 1 "
                                             "and b_tarifa_prestamo = 0"),
                              {r.movement, l.idDoc, l.seq});
            // The update repeats the pending condition, so a line that is no longer pending
            // affects no row. Leaving here skips the commit, and the movement id is cleared
            // because it must not be used.
            if (u.numRowsAffected() != 1) {
                r.message = QString::fromUtf8(YaDevuelto);
                r.movement = 0;
                return r;
            }
            runAll(db, restock(l.idProd, l.qty, dm.FIdUser));
        }
        if (!tx.commit()) {
            r.message = tx.error();
            r.movement = 0;
            return r;
        }
        r.ok = true;
    } catch (const DbError &e) {
        // A conflict raised by the engine gets the same answer as a failed read check.
        if (isConflict(e))
            return changed();
        r.message = QString::fromUtf8(e.what());
        r.movement = 0;
    }
    // Of the failures, only an exception that is not a conflict gets this far; the refusals above
    // return directly and are not logged here.
    if (!r.ok)
        TdmData::Bitacora(QStringLiteral("Devolución de envase no pagada: ") + r.message);
    return r;
}

// An empty answer means the line may go on to confirmation. It is also what an unknown state
// gives, and markReplaced tests for Vencido itself.
QString replaceRefusal(int state)
{
    switch (state) {
    case Pendiente:
        return QStringLiteral("El folio no se encuentrá vencido. Para reponer es necesario que el folio este vencido.");
    case Repuesto:
        return QStringLiteral("El folio ya se encuentra repuesto.");
    case Devuelto:
        return QStringLiteral("El folio ya se encuentra devuelto.");
    default:
        return {};
    }
}

// Returns Saved only after the commit succeeds. The state test uses the line as listed, and the
// read check then confirms that the database row still has that state.
SaveOutcome markReplaced(TdmData &dm, const ContainerLine &line)
{
    ReadCheck read;
    stateLine(read, line);
    try {
        ScriptTransaction tx(dm);
        if (!tx.active())
            return SaveOutcome::Failed;
        const QSqlDatabase db = dm.dbQXV2();
        if (line.state != Vencido)
            return SaveOutcome::Failed;
        if (!read.holds(db))
            return SaveOutcome::ChangedMeanwhile;
        // The id alone is enough in the condition, since the read check has just compared the rest
        // of the row in this transaction.
        run(db, QStringLiteral("update documents_parts set b_tarifa_prestamo = 2 where id = ?"), {line.partId});
        runAll(db, restock(line.idProd, line.qty, dm.FIdUser));
        return tx.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("Envase no marcado como repuesto: ") + QString::fromUtf8(e.what()));
        return isConflict(e) ? SaveOutcome::ChangedMeanwhile : SaveOutcome::Failed;
    }
}

} // namespace qv::cashier
