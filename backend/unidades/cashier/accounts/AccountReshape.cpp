/*
 * Splits an open account into sub-accounts or moves lines between two accounts, and keeps the
 * draft of a split while the user arranges it. splitByProduct, splitEqually and moveLines pass
 * their work to underLocks, which holds the accounts' edit locks, opens the transaction and
 * verifies the lines the user saw before a row is written. The draft functions work on three local
 * tables: start fills them, place and takeBack shift quantities between the account's lines and
 * the sub-accounts, and plan turns the result into the input of splitByProduct. No draft function
 * writes to the stored account.
 */
#include "cashier/accounts/AccountReshape.h"

#include "cashier/accounts/AccountCharge.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "sales/parking/ParkedRecords.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace pk = qv::parking;

namespace qv::accounts {

namespace {

// The edit locks of every touched account, taken in id order and released
// when the operation ends.
class HeldAccounts {
public:
    // Sorting makes two terminals that want the same accounts compete for the same id first,
    // instead of each getting one and being refused the other. Duplicates go, so that each account
    // is taken and released once. The first refusal ends the loop; the destructor still gives back
    // the ones taken before it.
    HeldAccounts(QSqlDatabase db, std::vector<int> ids) : m_db(db)
    {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (int id : ids) {
            const pk::Lock l = pk::takeEditLock(db, id);
            if (l != pk::Lock::Won) {
                m_busy = l == pk::Lock::Busy;
                m_missing = true;
                return;
            }
            m_taken.push_back(id);
        }
    }
    ~HeldAccounts()
    {
        for (int id : m_taken)
            pk::releaseEditLock(m_db, id);
    }
    HeldAccounts(const HeldAccounts &) = delete;
    HeldAccounts &operator=(const HeldAccounts &) = delete;
    // False with `r` telling why.
    bool held(Reshape &r) const
    {
        if (!m_missing)
            return true;
        r.busy = m_busy;
        r.error = QString::fromUtf8(m_busy ? EnEdicion : NoExisteCuenta);
        return false;
    }

private:
    QSqlDatabase m_db;
    std::vector<int> m_taken;
    // m_missing is set on either refusal and means that not all accounts are held; m_busy tells
    // which message applies.
    bool m_busy = false, m_missing = false;
};

// A line's unit fields, read to apply the line-amounts rule to a new quantity.
struct LineUnits {
    int seq = 0;
    double qty = 0;
    Currency price, tax, unitarioNeto, descIndividual;
    double pesoIndividual = 0;
};
struct LineAmounts {
    Currency total, importeNeto, montoDesc;
    double pesoTotal = 0;
};
// Scales the unit values to a quantity: 2 units at price 10 and tax 1.6 total 23.2. Only the total
// and the weight are rounded to roundDigit; net amount and discount keep the precision of
// Currency. The quantity passes through Currency too, so a third counts as 0.3333 in the money,
// while the weight uses the full double.
LineAmounts amountsFor(const LineUnits &u, double qty, int roundDigit)
{
    const Currency q = Currency::fromDouble(qty);
    return {(q * (u.price + u.tax)).roundTo(roundDigit), q * u.unitarioNeto, q * u.descIndividual,
            RoundTo(qty * u.pesoIndividual, roundDigit)};
}

std::map<int, LineUnits> accountLines(const QSqlDatabase &db, int idEspera)
{
    std::map<int, LineUnits> out;
    QSqlQuery q = run(db, QStringLiteral("select seq, qty, price, tax, unitario_neto, cdescindividual, peso_individual "
                                         "from tbl_espera_items where id_espera = ? order by seq"),
                      {idEspera});
    while (q.next()) {
        LineUnits u;
        u.seq = q.value(0).toInt();
        u.qty = q.value(1).toDouble();
        u.price = Currency::fromVariant(q.value(2));
        u.tax = Currency::fromVariant(q.value(3));
        u.unitarioNeto = Currency::fromVariant(q.value(4));
        u.descIndividual = Currency::fromVariant(q.value(5));
        u.pesoIndividual = q.value(6).toDouble();
        out[u.seq] = u;
    }
    return out;
}

// The stored columns of the lines table, in their order; every name checked,
// as it becomes part of the statement.
QStringList lineColumns(const QSqlDatabase &db)
{
    QStringList out;
    // Taking the columns from Firebird's system tables lets copyLine carry over every stored
    // column without naming it. Computed columns are left out because an insert cannot write them;
    // trim removes the padding of the system names.
    QSqlQuery q = run(db, QStringLiteral("select trim(rf.rdb$field_name) from rdb$relation_fields rf "
                                         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                         "where rf.rdb$relation_name = 'TBL_ESPERA_ITEMS' and f.rdb$computed_blr is null "
                                         "order by rf.rdb$field_position"));
    while (q.next()) {
        const QString c = q.value(0).toString().toUpper();
        if (!isSafeIdentifier(c))
            throw DbError("unexpected column name in TBL_ESPERA_ITEMS");
        out << c;
    }
    return out;
}

// Copies line `seq` of `from` into `to` as line `newSeq` with quantity `qty`
// and its amounts by the line-amounts rule, with its kit rows and its tax rows
// scaled to the quantity.
void copyLine(const QSqlDatabase &db, const QStringList &columns, int from, const LineUnits &u, int to, int newSeq,
              double qty, int roundDigit)
{
    const LineAmounts a = amountsFor(u, qty, roundDigit);
    // Columns listed here get a bound value in the new row; the others are selected from the
    // source row by name. The keys must be upper case, as lineColumns delivers them. The casts
    // give each parameter a type, which Firebird cannot infer for a bare ? in a select list.
    const std::map<QString, std::pair<QString, QVariant>> replaced{
        {QStringLiteral("ID_ESPERA"), {QStringLiteral("cast(? as integer)"), to}},
        {QStringLiteral("SEQ"), {QStringLiteral("cast(? as integer)"), newSeq}},
        {QStringLiteral("QTY"), {QStringLiteral("cast(? as double precision)"), qty}},
        {QStringLiteral("QTY_REAL"), {QStringLiteral("cast(? as double precision)"), qty}},
        {QStringLiteral("TOTAL"), {QStringLiteral("cast(? as numeric(18,4))"), a.total.toSql()}},
        {QStringLiteral("IMPORTE_NETO"), {QStringLiteral("cast(? as numeric(18,4))"), a.importeNeto.toSql()}},
        {QStringLiteral("MONTO_DESC"), {QStringLiteral("cast(? as numeric(18,4))"), a.montoDesc.toSql()}},
        {QStringLiteral("PESO_TOTAL"), {QStringLiteral("cast(? as double precision)"), a.pesoTotal}},
    };
    QStringList select;
    QVariantList values;
    // Values are collected in column order to match the placeholders. Columns ID_ESPERA, SEQ, UNID
    // would give "cast(? as integer),cast(? as integer),UNID" with the values to and newSeq,
    // followed by the two for the where clause.
    for (const QString &c : columns) {
        const auto r = replaced.find(c);
        if (r == replaced.end()) {
            select << c;
        } else {
            select << r->second.first;
            values << r->second.second;
        }
    }
    values << from << u.seq;
    run(db,
        QStringLiteral("insert into tbl_espera_items (") + columns.join(QLatin1Char(',')) + QStringLiteral(") select ")
            + select.join(QLatin1Char(',')) + QStringLiteral(" from tbl_espera_items where id_espera = ? and seq = ?"),
        values);
    // Kit rows keep their own qty; they only change account and line number.
    run(db,
        QStringLiteral("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo, b_print, b_view, "
                       "unitario, precio, no_frac_unidad, no_comanda, notas_) select cast(? as integer), "
                       "cast(? as integer), qty, desc_, id_producto, ntipo, b_print, b_view, unitario, precio, "
                       "no_frac_unidad, no_comanda, notas_ from tbl_espera_items_kit where id_espera = ? and seq = ?"),
        {to, newSeq, from, u.seq});
    // Share of the source line that goes to the copy: 1 out of 4 gives 0.25, so a tax amount of 16
    // becomes 4. The amounts are read from the stored rows, which is why copies have to be made
    // before resizeLine shrinks the source: with 3 left and a tax of 12, the same factor would
    // yield 3. A source quantity of 0 gives factor 0 and avoids the division.
    const double factor = u.qty != 0 ? qty / u.qty : 0;
    // Here id_master is the line's seq and id_parts the account, so newSeq is bound before to.
    // importe_individual is copied unscaled.
    run(db,
        QStringLiteral("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                       "base, importe_individual, order_) select cast(? as integer), cast(? as integer), "
                       "importe * cast(? as double precision), tasaocuota, tipofactor, impuesto, "
                       "base * cast(? as double precision), importe_individual, order_ from tbl_espera_items_imp "
                       "where id_parts = ? and id_master = ?"),
        {newSeq, to, factor, factor, from, u.seq});
}

// Gives line `seq` of `idEspera` the quantity `qty` (its tax rows scaled), or
// deletes it with its kit and tax rows when nothing is left.
void resizeLine(const QSqlDatabase &db, int idEspera, const LineUnits &u, double qty, int roundDigit)
{
    // Callers pass 0 for a line that was moved completely; its kit and tax rows go too, so none
    // stay behind without a line.
    if (qty <= 0) {
        run(db, QStringLiteral("delete from tbl_espera_items where id_espera = ? and seq = ?"), {idEspera, u.seq});
        run(db, QStringLiteral("delete from tbl_espera_items_kit where id_espera = ? and seq = ?"), {idEspera, u.seq});
        run(db, QStringLiteral("delete from tbl_espera_items_imp where id_parts = ? and id_master = ?"), {idEspera, u.seq});
        return;
    }
    const LineAmounts a = amountsFor(u, qty, roundDigit);
    run(db,
        QStringLiteral("update tbl_espera_items set qty = ?, total = ?, importe_neto = ?, monto_desc = ?, peso_total = ? "
                       "where id_espera = ? and seq = ?"),
        {qty, a.total.toSql(), a.importeNeto.toSql(), a.montoDesc.toSql(), a.pesoTotal, idEspera, u.seq});
    const double factor = u.qty != 0 ? qty / u.qty : 0;
    run(db,
        QStringLiteral("update tbl_espera_items_imp set importe = importe * ?, base = base * ? "
                       "where id_parts = ? and id_master = ?"),
        {factor, factor, idEspera, u.seq});
}

// A sub-account of `origin` named `name`, a copy of its header; its key.
int insertSubAccount(const QSqlDatabase &db, int origin, const QString &name)
{
    QSqlQuery h = run(db, QStringLiteral("select id_cliente, tipo, id_user, date_, b_online, id_online, id_tipodoc, "
                                         "id_formapago, tipo_oper, id_mesa from tbl_espera where id = ?"),
                      {origin});
    if (!h.next())
        throw DbError("the account to split is gone");
    // Sub-accounts count from 1 per origin. underLocks holds the origin's edit lock while this
    // maximum is read and used.
    const int number = scalarInt(db, QStringLiteral("select coalesce(max(no_sub_cuenta), 0) + 1 from tbl_espera "
                                                    "where cuenta_origen = ?"),
                                 {origin});
    return insertReturning(db,
                           QStringLiteral("insert into tbl_espera (id_cliente, name, tipo, id_user, date_, b_online, "
                                          "id_online, id_tipodoc, id_formapago, tipo_oper, no_sub_cuenta, cuenta_origen, "
                                          "id_mesa, token) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                           {h.value(0).toInt(), name, h.value(1).toInt(), h.value(2).toInt(), h.value(3).toDate(),
                            h.value(4).toInt(), h.value(5).toInt(), h.value(6).toInt(), h.value(7).toInt(),
                            h.value(8).toInt(), number, origin, h.value(9).toInt(), pk::newToken()},
                           QStringLiteral("id"))
        .toInt();
}

// Deletes account `idEspera` (its lines already gone) and makes its table
// dirty when no other account stays on it.
void deleteEmptiedAccount(const QSqlDatabase &db, int idEspera)
{
    // The table has to be read before the delete, as the account's row names it; the count below
    // runs after, so that this account no longer counts. An account without a table gives 0 and
    // marks nothing.
    const int mesa = scalarInt(db, QStringLiteral("select coalesce(id_mesa, 0) from tbl_espera where id = ?"), {idEspera});
    run(db, QStringLiteral("delete from tbl_espera where id = ?"), {idEspera});
    if (mesa > 0 && scalarInt(db, QStringLiteral("select count(*) from tbl_espera where id_mesa = ?"), {mesa}) == 0)
        run(db, QStringLiteral("update cat_mesas set estatus = 3 where id = ?"), {mesa});
}

// Runs `body` in one transaction while every account of `ids` is held; the
// new accounts are kept only when it committed.
template <typename F>
Reshape underLocks(QSqlDatabase db, std::vector<int> ids, const ReadCheck &shown, F body)
{
    Reshape r;
    // Declared outside the transaction, so the locks are released only after the commit or
    // rollback.
    HeldAccounts locks(db, std::move(ids));
    if (!locks.held(r))
        return r;
    r.ok = pk::inTransaction(db, &r.error, [&] {
        r.created.clear();
        // Checked inside the transaction and under the locks, before body writes. changedMeanwhile
        // lets the caller tell this refusal from other errors.
        if (!shown.holds(db)) {
            r.changedMeanwhile = true;
            throw DbError("the lines changed meanwhile");
        }
        body(r);
    });
    // body may have added ids before it failed; their rows were rolled back.
    if (!r.ok)
        r.created.clear();
    return r;
}

} // namespace

// Records seq, qty and total of each line, so an added, removed or changed line makes the check
// fail later. If the read itself fails, the result is a check that cannot hold, which refuses the
// reshape instead of letting it run unchecked.
ReadCheck linesAsRead(const QSqlDatabase &main, int idEspera)
{
    try {
        return ReadCheck().readQuery(
            main, QStringLiteral("select seq, qty, total from tbl_espera_items where id_espera = ? order by seq"),
            {idEspera});
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return unread(idEspera);
    }
}

ReadCheck unread(int idEspera)
{
    // An account's key is never null.
    return ReadCheck().row(QStringLiteral("tbl_espera"), idEspera, {{QStringLiteral("id"), QVariant()}});
}

// Works in three steps: the whole plan is checked against the lines, then the sub-accounts are
// created from the untouched source, and at last the source is reduced. `left` tracks what remains
// of each line.
Reshape splitByProduct(QSqlDatabase db, int idEspera, const std::vector<SubAccountPlan> &plan, int roundDigit,
                       const ReadCheck &shown)
{
    return underLocks(db, {idEspera}, shown, [&](Reshape &r) {
        const std::map<int, LineUnits> lines = accountLines(db, idEspera);
        std::map<int, double> left;
        for (const auto &[seq, u] : lines)
            left[seq] = u.qty;
        for (const SubAccountPlan &s : plan)
            for (const MovedQuantity &m : s.lines) {
                // The unknown-seq test comes first, so left never gains an entry for a line that
                // does not exist. Several sub-accounts may draw on one line: from 3, moving 2 and
                // 1 leaves 0, while 2 and 2 gives -1 and throws. The tolerance absorbs binary
                // fractions, as 0.3 less 0.1 and 0.2 ends slightly below 0.
                if (!lines.count(m.seq) || m.qty <= 0 || (left[m.seq] -= m.qty) < -1e-9)
                    throw DbError("a moved quantity exceeds its line");
            }
        // The origin must keep something on at least one line; an account without lines fails here
        // too.
        if (std::none_of(left.begin(), left.end(), [](const auto &l) { return l.second > 1e-9; }))
            throw DbError("the account would keep no line");
        const QStringList columns = lineColumns(db);
        for (const SubAccountPlan &s : plan) {
            // An empty sub-account in the plan creates no account.
            if (s.lines.empty())
                continue;
            const int id = insertSubAccount(db, idEspera, s.name);
            int k = 0;
            for (const MovedQuantity &m : s.lines)
                copyLine(db, columns, idEspera, lines.at(m.seq), id, ++k, m.qty, roundDigit);
            r.created.push_back(id);
        }
        // An untouched entry still holds the very double it was copied from, so the exact
        // comparison is reliable. A remainder of up to 1e-9 is taken as 0, which makes resizeLine
        // delete the line.
        for (const auto &[seq, qty] : left)
            if (qty != lines.at(seq).qty)
                resizeLine(db, idEspera, lines.at(seq), qty > 1e-9 ? qty : 0, roundDigit);
    });
}

Reshape splitEqually(QSqlDatabase db, int idEspera, int parts, const QString &name, int roundDigit,
                     const ReadCheck &shown)
{
    if (parts < 2) {
        Reshape r;
        r.error = QStringLiteral("at least two accounts");
        return r;
    }
    return underLocks(db, {idEspera}, shown, [&](Reshape &r) {
        const std::map<int, LineUnits> lines = accountLines(db, idEspera);
        const QStringList columns = lineColumns(db);
        // The original counts as one of the parts: with 3, two sub-accounts are created and a line
        // of 6 leaves 2 on each of the three.
        for (int i = 1; i < parts; ++i) {
            const int id = insertSubAccount(db, idEspera, name + QStringLiteral(" Sub-") + QString::number(i));
            for (const auto &[seq, u] : lines)
                copyLine(db, columns, idEspera, u, id, seq, u.qty / parts, roundDigit);
            r.created.push_back(id);
        }
        for (const auto &[seq, u] : lines)
            resizeLine(db, idEspera, u, u.qty / parts, roundDigit);
    });
}

Reshape moveLines(QSqlDatabase db, int source, int target, const QList<int> &seqs, const ReadCheck &shown)
{
    if (source == target) {
        Reshape r;
        r.error = QStringLiteral("an account cannot take its own lines");
        return r;
    }
    return underLocks(db, {source, target}, shown, [&](Reshape &) {
        const std::map<int, LineUnits> lines = accountLines(db, source);
        // Moved lines are numbered after the target's highest seq: with lines up to 4 there, the
        // first arrives as 5 and cannot collide.
        int next = scalarInt(db, QStringLiteral("select coalesce(max(seq), 0) from tbl_espera_items where id_espera = ?"),
                             {target});
        int moved = 0;
        for (const auto &[seq, u] : lines) {
            // An empty list means every line; numbers that the source does not have are ignored.
            if (!seqs.isEmpty() && !seqs.contains(seq))
                continue;
            ++next;
            ++moved;
            run(db, QStringLiteral("update tbl_espera_items set id_espera = ?, seq = ? where id_espera = ? and seq = ?"),
                {target, next, source, seq});
            // Kit and tax rows find their line through account and seq, so they must get the same
            // new pair.
            run(db, QStringLiteral("update tbl_espera_items_kit set id_espera = ?, seq = ? where id_espera = ? and seq = ?"),
                {target, next, source, seq});
            run(db,
                QStringLiteral("update tbl_espera_items_imp set id_parts = ?, id_master = ? where id_parts = ? and "
                               "id_master = ?"),
                {target, next, source, seq});
        }
        if (moved == 0)
            throw DbError("no line to move");
        if (moved == int(lines.size()))
            deleteEmptiedAccount(db, source);
    });
}

namespace draft {

void start(const QSqlDatabase &local, const QSqlDatabase &main, int idEspera)
{
    for (const char *table : {"tbl_tmpmain", "tbl_tmprest", "tbl_tmprestmain"})
        run(local, QStringLiteral("delete from ") + QLatin1String(table));
    QSqlQuery q = run(main, QStringLiteral("select seq, qty, precio_real, total, desc_short, price, tax, unid "
                                           "from tbl_espera_items where id_espera = ? order by seq"),
                      {idEspera});
    while (q.next())
        run(local,
            QStringLiteral("insert into tbl_tmpmain (id_producto, seq, qty, precio_real, total, desc_short, price, tax, "
                           "unid, status) values (0,?,?,?,?,?,?,?,?,0)"),
            {q.value(0).toInt(), q.value(1).toDouble(), Currency::fromVariant(q.value(2)).toSql(),
             Currency::fromVariant(q.value(3)).toSql(), dbText(q.value(4)), Currency::fromVariant(q.value(5)).toSql(),
             Currency::fromVariant(q.value(6)).toSql(), dbText(q.value(7))});
}

// One above the highest number in use, so the number of a deleted last sub-account is given out
// again.
int nextSubAccount(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select coalesce(max(id), 0) + 1 from tbl_tmprestmain"));
}

void addSubAccount(const QSqlDatabase &local, int number, const QString &name, const QString &origin)
{
    run(local, QStringLiteral("insert into tbl_tmprestmain (id, name, name_org, seq) values (?,?,?,?)"),
        {number, name, origin, number});
}

// Moves qty of a line to a sub-account and recomputes both totals from precio_real: 2 out of 3 at
// 10 leaves 1 with total 10 and places 2 with total 20. Returns false, with nothing written, when
// the line is not in the draft, when qty is below 1 or when it exceeds what is left.
bool place(const QSqlDatabase &local, int sub, int seq, double qty)
{
    QSqlQuery q = run(local, QStringLiteral("select qty, precio_real, price, tax, desc_short from tbl_tmpmain "
                                            "where seq = ?"),
                      {seq});
    if (!q.next() || qty < 1 || qty > q.value(0).toDouble() + 1e-9)
        return false;
    const Currency real = Currency::fromVariant(q.value(1));
    const double rest = q.value(0).toDouble() - qty;
    // seq_inc identifies this placement, so one line can be placed in the same sub-account several
    // times; takeBack takes that number.
    run(local,
        QStringLiteral("insert into tbl_tmprest (id_tmp, seq, qty, precio_real, total, price, tax, desc_short, seq_inc) "
                       "values (?,?,?,?,?,?,?,?,(select coalesce(max(seq_inc), 0) + 1 from tbl_tmprest))"),
        {sub, seq, qty, real.toSql(), (real * Currency::fromDouble(qty)).toSql(), Currency::fromVariant(q.value(2)).toSql(),
         Currency::fromVariant(q.value(3)).toSql(), dbText(q.value(4))});
    run(local, QStringLiteral("update tbl_tmpmain set qty = ?, total = ? where seq = ?"),
        {rest, (real * Currency::fromDouble(rest)).toSql(), seq});
    // A line placed completely disappears from the list; takeBack has to insert it again.
    run(local, QStringLiteral("delete from tbl_tmpmain where qty <= 0"));
    return true;
}

void takeBack(const QSqlDatabase &local, int seqInc)
{
    QSqlQuery q = run(local, QStringLiteral("select id_tmp, seq, qty, precio_real, price, tax, desc_short "
                                            "from tbl_tmprest where seq_inc = ?"),
                      {seqInc});
    if (!q.next())
        return;
    const int sub = q.value(0).toInt(), seq = q.value(1).toInt();
    const double qty = q.value(2).toDouble();
    const Currency real = Currency::fromVariant(q.value(3));
    QSqlQuery main = run(local, QStringLiteral("select qty from tbl_tmpmain where seq = ?"), {seq});
    // Part of the line may still be there: then the quantities are added, 1 and 2 to 3. Otherwise
    // the row is built anew from the placement, unchosen.
    if (main.next()) {
        const double now = main.value(0).toDouble() + qty;
        run(local, QStringLiteral("update tbl_tmpmain set qty = ?, total = ? where seq = ?"),
            {now, (real * Currency::fromDouble(now)).toSql(), seq});
    } else {
        run(local,
            QStringLiteral("insert into tbl_tmpmain (id_producto, seq, qty, precio_real, total, price, tax, desc_short, "
                           "status) values (0,?,?,?,?,?,?,?,0)"),
            {seq, qty, real.toSql(), (real * Currency::fromDouble(qty)).toSql(),
             Currency::fromVariant(q.value(4)).toSql(), Currency::fromVariant(q.value(5)).toSql(), dbText(q.value(6))});
    }
    run(local, QStringLiteral("delete from tbl_tmprest where seq_inc = ?"), {seqInc});
    // Counted after the delete above: a sub-account whose last row was taken back is dropped from
    // the draft.
    if (scalarInt(local, QStringLiteral("select count(*) from tbl_tmprest where id_tmp = ?"), {sub}) == 0)
        run(local, QStringLiteral("delete from tbl_tmprestmain where id = ?"), {sub});
}

// Returns the reason for a refusal, or an empty string once deleted. A sub-account that still has
// rows is refused because their quantities were already taken from tbl_tmpmain and would be lost
// to the draft.
QString deleteSubAccount(const QSqlDatabase &local, int sub)
{
    if (scalarInt(local, QStringLiteral("select count(*) from tbl_tmprestmain")) == 0)
        return QString::fromUtf8(SinCuentasEliminar);
    if (scalarInt(local, QStringLiteral("select count(*) from tbl_tmprest where id_tmp = ?"), {sub}) > 0)
        return QString::fromUtf8(TransfieraAntes);
    run(local, QStringLiteral("delete from tbl_tmprestmain where id = ?"), {sub});
    return {};
}

bool anyLineLeft(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select count(*) from tbl_tmpmain where qty > 0")) > 0;
}

namespace {
// Both queries must deliver their columns in this order: key, seq, qty, precio_real, total,
// description, unit, chosen.
std::vector<Row> draftRows(const QSqlDatabase &local, const QString &sql, const QVariantList &values)
{
    std::vector<Row> out;
    QSqlQuery q = run(local, sql, values);
    while (q.next()) {
        Row r;
        r.key = q.value(0).toInt();
        r.seq = q.value(1).toInt();
        r.qty = q.value(2).toDouble();
        r.precioReal = Currency::fromVariant(q.value(3));
        r.total = Currency::fromVariant(q.value(4));
        r.desc = dbText(q.value(5));
        r.unid = dbText(q.value(6));
        r.chosen = q.value(7).toInt() == 1;
        out.push_back(r);
    }
    return out;
}
} // namespace

std::vector<Row> lines(const QSqlDatabase &local)
{
    return draftRows(local, QStringLiteral("select seq, seq, qty, precio_real, total, desc_short, unid, status "
                                           "from tbl_tmpmain order by seq"),
                     {});
}

std::vector<Row> placed(const QSqlDatabase &local, int sub)
{
    // The key is seq_inc, the number takeBack expects; the constants fill the unit and chosen
    // columns, which placements do not have.
    return draftRows(local, QStringLiteral("select seq_inc, seq, qty, precio_real, total, desc_short, '', 0 "
                                           "from tbl_tmprest where id_tmp = ? order by seq_inc"),
                     {sub});
}

std::vector<Sub> subAccounts(const QSqlDatabase &local)
{
    std::vector<Sub> out;
    QSqlQuery q = run(local, QStringLiteral("select id, name from tbl_tmprestmain order by id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return out;
}

void choose(const QSqlDatabase &local, int seq, bool chosen)
{
    run(local, QStringLiteral("update tbl_tmpmain set status = ? where seq = ?"), {chosen ? 1 : 0, seq});
}

// Can be empty. moveLines reads an empty list as every line, so a caller that passes this on has
// to rule that out first.
QList<int> chosenLines(const QSqlDatabase &local)
{
    QList<int> out;
    QSqlQuery q = run(local, QStringLiteral("select seq from tbl_tmpmain where status = 1 order by seq"));
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// A null status counts as not chosen; an empty draft gives false.
bool anyUnchosen(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select count(*) from tbl_tmpmain where coalesce(status, 0) <> 1")) > 0;
}

// Sub-accounts without placements come out with no lines, and splitByProduct skips them. Lines
// follow the order of placement, which becomes their numbering in the new account.
std::vector<SubAccountPlan> plan(const QSqlDatabase &local)
{
    std::vector<SubAccountPlan> out;
    QSqlQuery subs = run(local, QStringLiteral("select id, name from tbl_tmprestmain order by id"));
    while (subs.next()) {
        SubAccountPlan p;
        p.name = dbText(subs.value(1));
        QSqlQuery l = run(local, QStringLiteral("select seq, qty from tbl_tmprest where id_tmp = ? order by seq_inc"),
                          {subs.value(0).toInt()});
        while (l.next())
            p.lines.push_back({l.value(0).toInt(), l.value(1).toDouble()});
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace draft

// Both bounds of the user range are included, so a single user is asked for by giving the same
// number twice.
std::vector<OpenAccount> openAccounts(const QSqlDatabase &db, int except, int userFrom, int userTo)
{
    std::vector<OpenAccount> out;
    try {
        QSqlQuery q = run(db,
                          QStringLiteral("select t.id, t.name from tbl_espera t where t.id_user between ? and ? "
                                         "and t.id <> ? and t.tipo_oper between 0 and 1000 order by t.id"),
                          {userFrom, userTo, except});
        while (q.next())
            out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    } catch (const DbError &) {
        // An unreadable list offers nothing to pick.
    }
    return out;
}

} // namespace qv::accounts
