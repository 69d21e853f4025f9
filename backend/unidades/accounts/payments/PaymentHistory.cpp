/*
 * Reads a document's payments and returns for display, decides whether a payment may be cancelled,
 * substituted or stamped, and carries out the reversal or the late stamping. The reading functions
 * turn joined rows into plain structs, and the refusal functions look only at such a row and touch
 * no database. A reversal runs in one transaction: it marks the payment, asks planReversal what
 * its instalments and document get back, restores the lines' paid quantities, then lets the
 * document and any invoices owe again. Stamping works from the amounts and balances the payment
 * already stores. The status value 2 marks a reversed payment throughout, and a null status counts
 * as 1.
 */
#include "accounts/payments/PaymentHistory.h"

#include "cfdi/ComplementoPago.h"
#include "cfdi/PagosAnteriores.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace qv::acct::pay {

namespace {

// Shared by cancelRefusal, statusRefusal and stampRefusal, so a payment with status 2 gets the
// same words from each.
const QString Cancelled = QStringLiteral("El pago se encuentra cancelado.");

} // namespace

// The client and the invoice are left joins, so a document without either still gives a header,
// with those texts empty. The t_folio column decides which number is shown: 1 takes doc_noid,
// anything else doc_no as text. Only a missing document gives nullopt.
std::optional<HistoryHeader> historyHeader(const QSqlDatabase &main, int idDoc)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select case d.t_folio when 1 then d.doc_noid else cast(d.doc_no as varchar(20)) "
                                         "end, c.name, b.uid, d.doc_date, d.doc_expired, coalesce(d.id_client, 0), "
                                         "coalesce(d.b_timbrado, 0), d.id_status, d.amount_total from documents d "
                                         "left join cat_clients c on c.id = d.id_client left join electronic_bill b "
                                         "on b.id = d.id_bill where d.id = ?"),
                          {idDoc});
    if (!q.next())
        return std::nullopt;
    HistoryHeader h;
    h.folio = dbText(q.value(0)).trimmed();
    h.client = dbText(q.value(1)).trimmed();
    h.uid = dbText(q.value(2)).trimmed();
    h.date = q.value(3).toDate();
    h.expiry = q.value(4).toDate();
    h.idClient = q.value(5).toInt();
    h.bTimbrado = q.value(6).toInt();
    h.idStatus = q.value(7).toInt();
    h.total = Currency::fromVariant(q.value(8));
    return h;
}

QString paymentState(bool complement, int stCancelado, int status)
{
    // The two lists give the same number different meanings: 1 is "Cancelado" for a complement but
    // "Pagado" for a payment without one. The caller must therefore pass the right flag along with
    // both states.
    static const char *const withComplement[] = {"Activo", "Cancelado", "Esperando confirmación"};
    static const char *const plain[] = {"Pendiente", "Pagado", "Cancelado"};
    const int i = complement ? stCancelado : status;
    // Both lists hold three entries; a state outside 0 to 2 gives an empty text instead of reading
    // past the end.
    if (i < 0 || i > 2)
        return {};
    // The texts are read as UTF-8 because one of them has an accented letter.
    return QString::fromUtf8(complement ? withComplement[i] : plain[i]);
}

// One row per payment, oldest id first. The complement and its substitute come from the same table
// under two aliases, e and s. The client is the one on the payment's own invoice when it has one,
// otherwise the document's, so EMAIL and RFC can differ from those of the note's client.
std::vector<PaymentRow> documentPayments(const QSqlDatabase &main, int idDoc)
{
    std::vector<PaymentRow> out;
    QSqlQuery q = qv::run(
        main,
        QStringLiteral("select t.name, p.fecha, p.monto, p.saldo_anterior, p.saldo_insoluto, coalesce(p.b_facturado, 0), "
                       "e.uid_complemento, coalesce(e.st_sustituido, 0), s.uid_complemento, p.no_letra, "
                       "e.str_clave_cancel, e.str_msg_cancel, p.id, coalesce(p.id_complemento, 0), p.id_doc, "
                       "coalesce(p.status, 1), c.email, c.rfc, e.ruta_pdf, e.ruta_general, "
                       "coalesce(e.id_comple_susti, 0), coalesce(e.st_cancelado, 0) "
                       "from documents_cred_payment p left join cat_pmtmtd t on t.id = p.id_formapago "
                       "left join electronic_comple e on e.id = p.id_complemento and p.id_complemento > 0 "
                       "left join electronic_comple s on s.id = e.id_comple_susti and e.id_comple_susti > 0 "
                       "left join documents d on d.id = p.id_doc "
                       "left join electronic_bill b on b.id = p.id_bill and p.id_bill > 0 "
                       "left join cat_clients c on c.id = coalesce(b.id_cliente, d.id_client) "
                       "where p.id_doc = ? order by p.id"),
        {idDoc});
    // The same marker that hasComplement compares with; any other text here would make every row
    // look as if it had a complement.
    const QString none = QLatin1String(PaymentRow::NoComplement);
    while (q.next()) {
        PaymentRow r;
        r.FORMA_PAGO = dbText(q.value(0)).trimmed();
        r.FECHA = q.value(1).toDate();
        r.MONTO = Currency::fromVariant(q.value(2));
        r.SALDO_ANTERIOR = Currency::fromVariant(q.value(3));
        r.SALDO_INSOLUTO = Currency::fromVariant(q.value(4));
        r.B_FACTURADO = q.value(5).toInt();
        r.UID = dbText(q.value(6)).trimmed();
        // A complement row stored with a blank UUID is treated like no complement at all, so its
        // payment's state is then taken from the payment's own status.
        if (r.UID.isEmpty())
            r.UID = none;
        r.ST_SUSTITUIDO = q.value(7).toInt();
        r.UUIDSUSTITUTO = dbText(q.value(8)).trimmed();
        if (r.UUIDSUSTITUTO.isEmpty())
            r.UUIDSUSTITUTO = none;
        r.NO_LETRA = q.value(9).toInt();
        // NO_LETRA turns a null instalment into 0, so the null is tested on the query's value to
        // keep "No Aplica" apart from a stored 0.
        r.LETRA = q.value(9).isNull() ? none : QString::number(r.NO_LETRA);
        r.STR_CLAVE_CANCEL = dbText(q.value(10)).trimmed();
        r.STR_MSG_CANCEL = dbText(q.value(11)).trimmed();
        r.ID_PAGO = q.value(12).toInt();
        r.ID_COMPLEMENTO = q.value(13).toInt();
        r.ID_DOC = q.value(14).toInt();
        r.STATUS = q.value(15).toInt();
        r.EMAIL = dbText(q.value(16)).trimmed();
        r.RFC = dbText(q.value(17)).trimmed();
        r.RUTA_PDF = dbText(q.value(18)).trimmed();
        r.RUTA_GENERAL = dbText(q.value(19)).trimmed();
        r.ID_COMPLE_SUSTI = q.value(20).toInt();
        // Must come after UID and STATUS are filled: hasComplement reads UID, which before that is
        // empty and would count as having a complement.
        r.ESTATUS = paymentState(r.hasComplement(), q.value(21).toInt(), r.STATUS);
        out.push_back(r);
    }
    return out;
}

// One row per returned line, so a return of three lines repeats its folio, date and time three
// times. Returns are documents themselves, tied to the original through id_rel_return.
std::vector<ReturnRow> documentReturns(const QSqlDatabase &main, int idDoc)
{
    std::vector<ReturnRow> out;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select r.doc_no, r.doc_date, r.doc_time, l.seq, l.qty, l.desc_short, "
                                         "l.price + l.tax, l.total, coalesce(r.b_devsaldof, 0) from documents r "
                                         "join documents_parts l on l.id_doc = r.id where r.id_class = 6 and "
                                         "r.id_rel_return = ? order by r.doc_no, l.seq"),
                          {idDoc});
    while (q.next())
        out.push_back({dbText(q.value(0)).trimmed(), q.value(1).toDate(), q.value(2).toTime(), q.value(3).toInt(),
                       q.value(4).toDouble(), dbText(q.value(5)).trimmed(), Currency::fromVariant(q.value(6)),
                       Currency::fromVariant(q.value(7)), q.value(8).toInt()});
    return out;
}

// The null test comes first because the later ones read the row. A complement covering several
// notes is refused even when the chosen payment itself could be cancelled, because
// reversePayments, given a complement, reverses all the payments it covers.
QString cancelRefusal(const PaymentRow *row, int ticketsInComplement)
{
    if (!row)
        return QStringLiteral("No se encontró información en la vista.");
    if (row->STATUS == 2)
        return Cancelled;
    if (ticketsInComplement > 1)
        return QStringLiteral("No se puede cancelar un complemento con pagos parciales de varias notas");
    return {};
}

QString statusRefusal(const PaymentRow *row)
{
    if (!row)
        return QStringLiteral("No se encontró información para cancelar.");
    return row->STATUS == 2 ? Cancelled : QString();
}

// Here the refused status is 1, not 2 as in the other checks. Because documentPayments reads a
// null status as 1, a payment stored without a status is refused too.
QString substituteRefusal(const PaymentRow *row)
{
    if (!row)
        return QStringLiteral("No se encontró información para sustituir.");
    return row->STATUS == 1 ? QStringLiteral("No se puede sustituir un registro pagado.") : QString();
}

// The cancelled test precedes the invoiced one, so a payment that is both is reported as
// cancelled.
QString stampRefusal(const PaymentRow *row)
{
    if (!row)
        return QStringLiteral("No se encontró información en la vista.");
    if (row->STATUS == 2)
        return Cancelled;
    if (row->B_FACTURADO == 1)
        return QStringLiteral("El pago ya se encuentra facturado.");
    return {};
}

// Only reads; the updates are returned for the caller to run in order, inside its own transaction.
// Three cases are told apart: a payment with records of its split per instalment, an older one
// known only by the instalments that name it, and one that touched no instalment.
PlanReversal planReversal(const QSqlDatabase &db, int payment, Currency amount, Currency balanceTaken)
{
    PlanReversal out;
    // Keeps the figure between zero and the amount paid. With a previous balance of 1000, an
    // unpaid one of 500 and a payment of 550, 500 goes back to the balance and the other 50 does
    // not. The amount must not be negative, as clamp needs its lower bound below or equal to the
    // upper.
    out.balanceBack = std::clamp(balanceTaken, Currency(), amount);
    // Joins the split records to themselves: same instalment, higher payment id, marked as
    // finishing it, and that payment not reversed. Say A pays 200 of an instalment of 500 and B
    // the last 300: B's record blocks A until B has been reversed.
    out.paidLater = qv::scalar(db,
                               QStringLiteral("select count(*) from documents_corrida_pagos p join "
                                              "documents_corrida_pagos l on l.id_corrida = p.id_corrida and "
                                              "l.id_payment > p.id_payment and coalesce(l.b_pagado, 0) = 1 join "
                                              "documents_cred_payment x on x.id = l.id_payment and "
                                              "coalesce(x.status, 1) <> 2 where p.id_payment = ?"),
                               {payment})
                        .toInt() > 0;
    QSqlQuery q = qv::run(db,
                          QStringLiteral("select p.id_corrida, coalesce(p.b_pagado, 0), coalesce(p.monto, 0), "
                                         "coalesce(p.monto_penalizacion, 0), coalesce(p.recargo, 0), "
                                         "coalesce(p.id_payment_ant, 0) from documents_corrida_pagos p "
                                         "join documents_corrida c on c.id = p.id_corrida where p.id_payment = ? "
                                         "order by p.id"),
                          {payment});
    bool recorded = false;
    while (q.next()) {
        recorded = true;
        // A paid instalment kept its amounts; one paid in part gets back what it received. It names
        // again the payment before this one while that one stands.
        const bool paid = q.value(1).toInt() == 1;
        // Reads the row the query stands on, so it has to be used before the next step of the
        // loop. Continuing the example of 500 paid as 200 and 300: the finishing payment left
        // monto at 300, so reversing it adds 0; reversing the first then adds 200 and brings back
        // 500.
        const auto back = [&](int column) { return (paid ? Currency() : Currency::fromVariant(q.value(column))).toSql(); };
        out.statements << SqlStatement{
            QStringLiteral("update documents_corrida set estatus = 0, monto = coalesce(monto, 0) + ?, "
                           "monto_penalizacion = coalesce(monto_penalizacion, 0) + ?, recargo = "
                           "coalesce(recargo, 0) + ?, id_payment = iif(id_payment = ?, coalesce((select "
                           "x.id from documents_cred_payment x where x.id = ? and coalesce(x.status, 1) <> 2), "
                           "0), id_payment) where id = ?"),
            {back(2), back(3), back(4), payment, q.value(5).toInt(), q.value(0).toInt()}};
    }
    // With split records the plan is complete, and the fallback below must not run as well or the
    // instalments would be given money twice. The delete comes last in the script and drops the
    // records the updates were built from.
    if (recorded) {
        out.statements << SqlStatement{QStringLiteral("delete from documents_corrida_pagos where id_payment = ?"),
                                       {payment}};
        return out;
    }
    // A payment stored before the split was kept: what it took goes back to its first instalment paid in part.
    QSqlQuery old = qv::run(db,
                            QStringLiteral("select id, estatus, coalesce(monto, 0) from documents_corrida "
                                           "where id_payment = ? order by seq, id"),
                            {payment});
    struct Row {
        int id, estatus;
        Currency monto;
    };
    std::vector<Row> rows;
    while (old.next())
        rows.push_back({old.value(0).toInt(), old.value(1).toInt(), Currency::fromVariant(old.value(2))});
    // No instalment names this payment, so it was not a pay run's: the whole amount returns to the
    // balance, replacing the clamped figure set at the top.
    if (rows.empty()) {
        out.balanceBack = amount;
        return out;
    }
    // What is left after the instalments this payment finished. If it took 700 from the balance
    // and finished one of 500, the remaining 200 belongs to the one it paid in part.
    Currency rest = out.balanceBack;
    for (const Row &r : rows)
        if (r.estatus == 1)
            rest -= r.monto;
    for (const Row &r : rows) {
        // A finished instalment still holds its amount and gets 0 added. The first unfinished one
        // takes all the rest, which is then zeroed so that a second one gets nothing. A negative
        // rest is raised to 0, so no instalment shrinks.
        const Currency back = r.estatus == 1 ? Currency() : std::max(rest, Currency());
        if (r.estatus != 1)
            rest = Currency();
        out.statements << SqlStatement{QStringLiteral("update documents_corrida set estatus = 0, id_payment = 0, "
                                                      "monto = monto + ? where id = ?"),
                                       {back.toSql(), r.id}};
    }
    return out;
}

namespace {

// The lines a payment paid are unpaid again by what it added to each. A payment
// made with the sale has no such record: it paid every line of the note it settled.
void restorePaidQuantities(const QSqlDatabase &db, int payment, int doc)
{
    // Without records, the lines are cleared only if the note's status is still 1 and the
    // payment's st_pago is 0 or null. The status test means this has to run before the caller sets
    // the document's status back to 0.
    QSqlQuery q = qv::run(db, QStringLiteral("select id_part, qty from documents_cred_payment_parts where id_payment = ?"),
                          {payment});
    std::vector<std::pair<int, double>> added;
    while (q.next())
        added.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
    if (added.empty()) {
        qv::run(db,
                QStringLiteral("update documents_parts set qty_pagado = 0 where id_doc = ? and exists (select 1 from "
                               "documents where id = ? and id_status = 1) and exists (select 1 from "
                               "documents_cred_payment where id = ? and coalesce(st_pago, 0) = 0)"),
                {doc, doc, payment});
        return;
    }
    // The floor of 0 keeps a line from showing a negative paid quantity when less is stored than
    // the record adds back, for instance 2 stored and 3 recorded.
    for (const auto &[part, qty] : added)
        qv::run(db,
                QStringLiteral("update documents_parts set qty_pagado = maxvalue(0, coalesce(qty_pagado, 0) - ?) "
                               "where id = ?"),
                {qty, part});
    // The records go once they have been applied, so the same quantities cannot be subtracted a
    // second time.
    qv::run(db, QStringLiteral("delete from documents_cred_payment_parts where id_payment = ?"), {payment});
}

} // namespace

// When idComplemento is above 0 it alone selects the payments and idPago is ignored. Every early
// return inside the loop leaves before the commit, so one refused payment also undoes those of the
// same complement already handled. A result of 0 means there was nothing left to reverse, which is
// not a failure.
int reversePayments(TdmData &dm, int idPago, int idComplemento)
{
    ScriptTransaction tx(dm);
    if (!tx.active())
        return -1;
    const QSqlDatabase db = dm.dbQXV2();
    int reversed = 0;
    try {
        QSqlQuery q = qv::run(db,
                              idComplemento > 0
                                  ? QStringLiteral("select id, id_doc, monto, coalesce(saldo_anterior, 0) - "
                                                   "coalesce(saldo_insoluto, 0) from documents_cred_payment where "
                                                   "id_complemento = ? and coalesce(status, 1) <> 2 order by id")
                                  : QStringLiteral("select id, id_doc, monto, coalesce(saldo_anterior, 0) - "
                                                   "coalesce(saldo_insoluto, 0) from documents_cred_payment where "
                                                   "id = ? and coalesce(status, 1) <> 2"),
                              {idComplemento > 0 ? idComplemento : idPago});
        struct Paid {
            int id, doc;
            Currency amount, balanceTaken;
        };
        // The payments are copied out before the loop starts, because the loop updates the same
        // table the query reads.
        std::vector<Paid> payments;
        while (q.next())
            payments.push_back({q.value(0).toInt(), q.value(1).toInt(), Currency::fromVariant(q.value(2)),
                                Currency::fromVariant(q.value(3))});
        for (const Paid &p : payments) {
            // The mark is the guard: a payment another terminal reversed meanwhile changes no row.
            if (qv::run(db,
                        QStringLiteral("update documents_cred_payment set status = 2 where id = ? and "
                                       "coalesce(status, 1) <> 2"),
                        {p.id})
                    .numRowsAffected() != 1)
                continue;
            // Planned after the mark, within the same transaction, so the payment being reversed
            // already counts as cancelled when the plan looks at which payments still stand.
            const PlanReversal plan = planReversal(db, p.id, p.amount, p.balanceTaken);
            if (plan.paidLater)
                return ReversalPaidLater; // the transaction rolls back unfinished
            for (const SqlStatement &st : plan.statements)
                qv::run(db, st.sql, st.values);
            // A pay run's payment took from the balance only its instalments' amounts.
            const Currency back = plan.balanceBack;
            // Has to come before the document's update: when a payment has no line records, the
            // quantities are cleared only while the note's status is still 1, and that update sets
            // it to 0.
            restorePaidQuantities(db, p.id, p.doc);
            // Money a return handed back, or turned into a balance in favour, is no
            // longer the document's to owe again.
            // A note returned whole owes nothing more, late charges included: a payment
            // of it cannot make it owe again.
            if (qv::run(db,
                        QStringLiteral("update documents set amount_payment = amount_payment - ?, amount_saldo = "
                                       "amount_saldo + ?, b_online = 2, id_status = 0 where id = ? and "
                                       "coalesce(amount_payment, 0) >= ? and coalesce(id_status, 0) <> 3 and not "
                                       "exists (select 1 from documents r where r.id_rel_return = documents.id and "
                                       "r.id_class = 6 and coalesce(r.b_devsaldof, 0) = 1)"),
                        {back.toSql(), back.toSql(), p.doc, back.toSql()})
                    .numRowsAffected() != 1)
                // the transaction rolls back unfinished
                return qv::scalarInt(db, QStringLiteral("select coalesce(id_status, 0) from documents where id = ?"),
                                 {p.doc}) == 3
                           ? ReversalReturnedWhole
                           : ReversalGivenBack;
            ++reversed;
        }
        // Links are touched only if this call reversed at least one payment; a repeated call finds
        // none and so cannot credit the invoices again. Links already cancelled are left out by
        // the query for the same reason.
        if (reversed > 0 && idComplemento > 0) {
            QSqlQuery links = qv::run(db,
                                      QStringLiteral("select id, id_detail, amout_pagado from electronic_relational "
                                                     "where id_rel = ? and coalesce(st_cancel, 0) = 0"),
                                      {idComplemento});
            // Read in full first, since the loop after it changes the very rows the query selects.
            // The amount is kept ready to bind because it is used twice, off the paid figure and
            // onto the balance.
            std::vector<std::tuple<int, int, QVariant>> rows;
            while (links.next())
                rows.emplace_back(links.value(0).toInt(), links.value(1).toInt(),
                                  Currency::fromVariant(links.value(2)).toSql());
            for (const auto &[id, bill, amount] : rows) {
                qv::run(db, QStringLiteral("update electronic_relational set st_cancel = 1 where id = ?"), {id});
                qv::run(db,
                        QStringLiteral("update electronic_bill set pagado = pagado - ?, saldo = saldo + ?, "
                                       "id_status = 0 where id = ?"),
                        {amount, amount, bill});
            }
        }
    } catch (const DbError &e) {
        // Only the log gets the database's message; the caller sees -1, the same as when the
        // transaction cannot start or commit.
        TdmData::Bitacora(QStringLiteral("No se revirtieron los pagos: ") + QString::fromUtf8(e.what()));
        return -1;
    }
    if (!tx.commit())
        return -1;
    return reversed;
}

// Fills the complement from the stored payment, in the order the calls need, then hands it over to
// be stamped. A payment that is missing, or whose document is, gives an empty result with no
// message, while a failure during preparation shows a dialog first.
cfdi::PagoTimbrado stampStoredPayment(TdmData &dm, int idPago, const cfdi::CertificadoEmpresa &cert)
{
    cfdi::ComplementoPorTimbrar c;
    int idDoc = 0;
    Currency total;
    cfdi::DocumentoPagado d;
    try {
        // The complement states the payment's stored amounts and balances, read before
        // them and checked again before the stamp.
        c.read.readRow(dm.dbQXV2(), QStringLiteral("documents_cred_payment"), idPago,
                       {QStringLiteral("monto"), QStringLiteral("subtotal"), QStringLiteral("iva"),
                        QStringLiteral("saldo_anterior"), QStringLiteral("saldo_insoluto"), QStringLiteral("no_letra"),
                        QStringLiteral("id_bill"), QStringLiteral("b_facturado")});
        QSqlQuery q = qv::run(dm.dbQXV2(),
                              QStringLiteral("select p.id_doc, p.id_formapago, p.subtotal, p.iva, p.monto, "
                                             "case when coalesce(p.id_bill, 0) > 0 then p.id_bill else "
                                             "coalesce(d.id_bill, 0) end, p.saldo_anterior, p.saldo_insoluto, "
                                             "t.clave, d.amount_total, coalesce(d.id_client, 0), coalesce(p.no_letra, 0) "
                                             "from documents_cred_payment p join documents d on d.id = p.id_doc "
                                             "left join cat_pmtmtd t on t.id = p.id_formapago where p.id = ?"),
                              {idPago});
        if (!q.next())
            return {};
        idDoc = q.value(0).toInt();
        c.idFormaPago = q.value(1).toInt();
        const Currency monto = Currency::fromVariant(q.value(4));
        // The payment's own invoice wins; the document's is used only when the payment names none.
        // The instalment number, the UUID and the invoice's balance below all depend on this
        // choice.
        c.idBill = q.value(5).toInt();
        total = dm.roundMoney(Currency::fromVariant(q.value(9)));
        cfdi::stageConceptoPago(dm, Currency::fromVariant(q.value(2)), Currency::fromVariant(q.value(3)), monto);
        // The payment keeps its own instalment; one stored without any takes the invoice's next.
        c.noLetra = q.value(11).toInt() > 0 ? q.value(11).toInt() : cfdi::max_numeroletra(dm.dbQXV2(), c.idBill);
        if (q.value(11).toInt() <= 0)
            // Another payment of the invoice given that instalment meanwhile would make two alike.
            c.read.query(QStringLiteral("select coalesce(max(no_letra), 0) + 1 from documents_cred_payment where "
                                        "id_bill = ?"),
                         {c.idBill}, {{c.noLetra}});
        QSqlQuery b = qv::run(dm.dbQXV2(), QStringLiteral("select uid, no_folio from electronic_bill where id = ?"),
                              {c.idBill});
        // An invoice row that is not found leaves the UUID and folio empty and the preparation
        // goes on.
        if (b.next()) {
            d.uid = dbText(b.value(0)).trimmed();
            d.folio = dbText(b.value(1)).trimmed();
        }
        d.metodopago = QStringLiteral("PPD");
        d.NumParcialidad = c.noLetra;
        d.ImpSaldoAnt = Currency::fromVariant(q.value(6));
        d.ImpPagado = monto;
        d.ImpSaldoInsoluto = Currency::fromVariant(q.value(7));
        cfdi::ArgumentosComplemento &a = c.args;
        a.nIDCliente = q.value(10).toInt();
        a.FormaDePagoP = dbText(q.value(8)).trimmed();
        // The payment form is a left join, so a form that is missing from the catalogue or has no
        // key arrives here empty and takes this fallback.
        if (a.FormaDePagoP.isEmpty())
            a.FormaDePagoP = QStringLiteral("99");
        a.cMonto = monto;
        // A complement issued later is dated when it is issued.
        const QDateTime now = QDateTime::currentDateTime();
        a.dtFecha = now.date();
        a.tmTime = QTime(now.time().hour(), now.time().minute(), now.time().second());
        // The list takes a copy, so every field of d must be set before this line; later changes
        // to d would not reach the complement.
        a.documentos = {d};
        const auto saldo = cfdi::saldoDeFactura(dm.dbQXV2(), c.idBill, d.uid, monto, total, d.ImpSaldoInsoluto);
        // Gets a null pointer when no invoice balance was found. The value it points to otherwise
        // lives only in this block, which is enough for the call.
        cfdi::refreshimpuetos(dm.dbQXV2(), dm.dbLocal(), idDoc, monto, total, 0, saldo ? &*saldo : nullptr);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar el complemento de pago.\r\n") +
                                       QString::fromUtf8(e.what()),
                                   mtError, mbOK, 0);
        return {};
    }
    // Outside the try block, so an exception thrown while stamping reaches the caller and does not
    // show the dialog above.
    return cfdi::timbrarPagoGuardado(dm, idPago, cert, c);
}

// Lists documents newest id first, with or without an invoice, narrowed by two independent
// filters. The pending filter keeps status 0, the state reversePayments gives a document back, so
// a note whose payment was reversed shows up here again.
std::vector<BillDocument> billDocuments(const QSqlDatabase &main, bool pending, bool byDate, const QDate &from,
                                        const QDate &to)
{
    QString sql = QStringLiteral(
        "select d.id, b.uid, case d.t_folio when 1 then d.doc_noid else cast(d.doc_no as varchar(20)) end, c.rfc, "
        "c.name, d.doc_date, d.doc_time, d.doc_payment, d.amount_sub, d.amount_tax, d.amount_total, "
        "d.amount_payment, d.amount_saldo, u.name, c.email, coalesce(b.b_tipoxml, 0), coalesce(d.id_bill, 0), "
        "b.no_folio, coalesce(d.b_timbrado, 0), d.id_class, d.id_status from documents d "
        "left join electronic_bill b on b.id = d.id_bill left join cat_clients c on c.id = d.id_client "
        "left join cat_employees u on u.id = d.id_user where d.id > 0");
    // Values are added in step with the placeholders in the text, so a new filter must append both
    // in the same order. The fixed condition on the id lets each filter start with "and". The date
    // range includes both ends.
    QVariantList values;
    if (pending)
        sql += QStringLiteral(" and d.id_status = 0");
    if (byDate) {
        sql += QStringLiteral(" and d.doc_date between ? and ?");
        values << from << to;
    }
    sql += QStringLiteral(" order by d.id desc");
    std::vector<BillDocument> out;
    QSqlQuery q = qv::run(main, sql, values);
    static const char *const versions[] = {"3.2", "3.3", "4.0"};
    while (q.next()) {
        BillDocument r;
        r.id = q.value(0).toInt();
        r.uid = dbText(q.value(1)).trimmed();
        r.folio = dbText(q.value(2)).trimmed();
        r.rfc = dbText(q.value(3)).trimmed();
        r.client = dbText(q.value(4)).trimmed();
        r.date = q.value(5).toDate();
        r.time = q.value(6).toTime();
        r.payDate = q.value(7).toDate();
        r.sub = Currency::fromVariant(q.value(8));
        r.tax = Currency::fromVariant(q.value(9));
        r.total = Currency::fromVariant(q.value(10));
        r.paid = Currency::fromVariant(q.value(11));
        r.saldo = Currency::fromVariant(q.value(12));
        r.user = dbText(q.value(13)).trimmed();
        r.email = dbText(q.value(14)).trimmed();
        r.b_tipoxml = q.value(15).toInt();
        // The column is an index into the version list, so 2 gives "4.0"; a number outside the
        // list leaves the text empty.
        r.tipoXml = r.b_tipoxml >= 0 && r.b_tipoxml <= 2 ? QString::fromLatin1(versions[r.b_tipoxml]) : QString();
        r.id_factura = q.value(16).toInt();
        r.folio_bill = q.value(17).toInt();
        r.b_timbrado = q.value(18).toInt();
        r.id_class = q.value(19).toInt();
        r.id_status = q.value(20).toInt();
        out.push_back(r);
    }
    return out;
}

} // namespace qv::acct::pay
