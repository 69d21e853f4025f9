/*
 * Reads a client's pending balances, decides whether a set of ticked ones can pay part of a sale,
 * and builds the SQL that splits, creates or cancels a balance. The rules are pure functions that
 * answer with a message or an empty string and never touch the database. Splitting and cancelling
 * go through executeChecked with the amount the user saw, while a new balance has no earlier row
 * to check.
 */
#include "sales/balances/Balances.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::sales {

std::vector<SaldoRow> loadSaldos(const QSqlDatabase &db, int idCliente, bool ticked)
{
    // Left joins keep balances that have no document or no electronic bill; inner joins would drop
    // them from the list.
    QSqlQuery q = run(db,
                      QStringLiteral("select s.id, s.fecha, s.monto, e.uid, d.id as id_doc from saldos s "
                                     "left join documents d on d.id = s.id_doc_generate "
                                     "left join electronic_bill e on e.id_doc = d.id "
                                     "where s.f_aplicate = 0 and s.id_tipo in (1, 2) and s.id_cliente = ? "
                                     "order by s.id"),
                      {idCliente});
    std::vector<SaldoRow> rows;
    while (q.next()) {
        SaldoRow r;
        r.id = q.value(0).toInt();
        r.fecha = q.value(1).toDate();
        r.monto = Currency::fromVariant(q.value(2));
        r.uuid = dbText(q.value(3));
        r.id_doc = q.value(4).toInt();
        r.select_ = ticked ? 1 : 0;
        // A uuid that is empty or just blanks counts as not stamped.
        r.b_timbrado = r.uuid.trimmed().isEmpty() ? 0 : 1;
        rows.push_back(r);
    }
    return rows;
}

bool canDivide(const SaldoRow &row)
{
    return row.uuid.trimmed().isEmpty() && row.b_timbrado == 0;
}

BalanceApplication applyBalances(const std::vector<SaldoRow> &rows, Currency total)
{
    BalanceApplication a;
    int stamped = 0;
    int plain = 0;
    for (const SaldoRow &r : rows) {
        if (r.select_ != 1)
            continue;
        // The total grows before any check, so a refused result still carries the sum of the
        // ticked rows.
        a.totalN += r.monto;
        ++(r.b_timbrado != 0 ? stamped : plain);
    }
    // Tested before the amounts, so a mixed selection gets this message whatever it adds up to,
    // and timbrado stays false.
    if (stamped > 0 && plain > 0) {
        a.message = QStringLiteral("No se puede seleccionar saldos timbrados y no timbrados\n\r"
                                   "para un mismo documento de ingreso.");
        return a;
    }
    a.timbrado = stamped > 0;
    if (a.totalN <= Currency()) {
        a.message = QStringLiteral("No se ha seleccionado información en lista.");
        return a;
    }
    if (a.totalN > total) {
        a.message = QStringLiteral("El total del saldo a favor no puede ser mayor al total de la venta.");
        return a;
    }
    // With a total of 500 and ticked balances of 200 and 150, totalN is 350 and totalE 150.
    // Balances equal to the total are accepted and leave totalE at 0.
    a.totalE = total - a.totalN;
    a.accepted = true;
    return a;
}

QString newAmountRefusal(Currency amount)
{
    return amount > Currency() ? QString() : QStringLiteral("No se ha capturado un monto valido.");
}

QString splitRefusal(Currency balance, Currency amount)
{
    if (QString m = newAmountRefusal(amount); !m.isEmpty())
        return m;
    // An equal amount is refused too, since it would leave the old row at 0.
    if (amount >= balance)
        return QStringLiteral("El monto a dividir debe ser menor al saldo del registro.");
    return {};
}

SqlScript splitBalanceScript(int id, Currency amount, const QDate &today)
{
    // Splitting 200 off a balance of 500 inserts a row of 200 and leaves 300 on the old one. The
    // copy keeps client, documents, kind and state, so it is still pending and tied to the same
    // origin.
    return {
        {QStringLiteral("insert into saldos (id_cliente, id_doc_generate, id_doc_aplicate, fecha, monto, datecambio, "
                        "id_tipo, id_user_generate, id_user_change, f_aplicate, b_online) "
                        "select id_cliente, id_doc_generate, id_doc_aplicate, ?, ?, datecambio, id_tipo, "
                        "id_user_generate, id_user_change, f_aplicate, b_online from saldos where id = ?"),
         {today, amount.toSql(), id}},
        {QStringLiteral("update saldos set monto = monto - ? where id = ?"), {amount.toSql(), id}},
    };
}

SqlScript newBalanceScript(int idCliente, Currency amount, const QDate &today, int idUser)
{
    // Kind 2 and f_aplicate 0 are what loadSaldos selects, so the new balance appears at the next
    // read.
    return {{QStringLiteral("insert into saldos (id_cliente, id_doc_generate, fecha, monto, id_tipo, "
                            "id_user_generate, f_aplicate) values (?, 0, ?, ?, 2, ?, 0)"),
             {idCliente, today, amount.toSql(), idUser}}};
}

SqlScript cancelBalanceScript(int id, const QDate &today, int idUser)
{
    // The row is kept for the record; a state other than 0 takes it out of loadSaldos.
    return {{QStringLiteral("update saldos set datecambio = ?, id_user_change = ?, f_aplicate = 2 where id = ?"),
             {today, idUser, id}}};
}

ReadCheck balanceAsListed(int id, Currency monto)
{
    ReadCheck read;
    // Both columns are needed: a split changes monto but leaves f_aplicate at 0, while a
    // cancellation changes f_aplicate and leaves monto alone.
    read.row(QStringLiteral("saldos"), id, {{QStringLiteral("monto"), QVariant::fromValue(monto)}, {QStringLiteral("f_aplicate"), 0}});
    return read;
}

CheckedSave splitBalance(TdmData &dm, const SaldoRow &listed, Currency amount, const QDate &today)
{
    return executeChecked(dm, balanceAsListed(listed.id, listed.monto), splitBalanceScript(listed.id, amount, today));
}

CheckedSave cancelBalance(TdmData &dm, const SaldoRow &listed, const QDate &today, int idUser)
{
    return executeChecked(dm, balanceAsListed(listed.id, listed.monto), cancelBalanceScript(listed.id, today, idUser));
}

} // namespace qv::sales
