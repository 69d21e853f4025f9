/*
 * Moves units of a sale between `parts` and `in_items` and works out the money that results. The
 * readers turn table rows into structs, the move functions build statements from those structs and
 * send them through exec, which throws on failure, and the totals are computed from rows the
 * caller has already read. Nothing is kept in memory between calls, so after a move the tables
 * must be read again before anything is shown or totalled. returnSale is the one function that
 * reads the main database, and it writes nothing.
 */
#include "accounts/returns/ReturnLines.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::acct {

namespace {

// The tax is an amount per unit, not a rate: price 100, tax 16 and quantity 3 give 116 x 3 = 348.
Currency lineTotal(Currency price, Currency tax, double qty)
{
    return (price + tax) * Currency::fromDouble(qty);
}

// Turns the false result of runScript into a DbError carrying its reason, so callers need not
// check each write.
void exec(QSqlDatabase &local, const SqlScript &script)
{
    QString why;
    if (!runScript(local, script, {}, &why))
        throw DbError(why.toStdString());
}

// Writes back only what a move can change. Price, product data and qty_sfavor are not in the
// statement, so altering them in a SaleLine has no effect on the table.
SqlStatement updateSaleLine(const SaleLine &l)
{
    return {QStringLiteral("update parts set qty = ?, qty_Return = ?, qty_Real = ?, tax = ?, total = ?, id_status = ? "
                           "where seq = ?"),
            {l.qty, l.qtyReturn, l.qtyReal, l.tax.toSql(), l.total.toSql(), l.idStatus, l.seq}};
}

// The id is worked out by the statement itself, 1 on an empty table and otherwise the highest plus
// one, so several inserts in one script get different ids. The 20 bound values must follow the
// column list after id. An invalid expiry date is stored as NULL, and is_kit is reduced to 0 or 1.
SqlStatement insertReturned(const SaleLine &l, double n, int idOper)
{
    return {QStringLiteral("insert into in_items (id, id_prod, seq, qty, price, tax, total, id_oper, desc_short, code, "
                           "code_ex, barcode, b_talla, id_talla, b_caducidad, dt_caducidad, NO_LOTE, id_lote, "
                           "B_TARIFARENTA, Unidad, is_kit) values ((select coalesce(max(id), 0) + 1 from in_items), "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.idProd, l.seq, n, l.price.toSql(), l.tax.toSql(), lineTotal(l.price, l.tax, n).toSql(), idOper, l.desc,
             l.code, l.codeEx, l.barcode, l.bTalla, l.idTalla, l.bCaducidad,
             l.dtCaducidad.isValid() ? QVariant(l.dtCaducidad) : QVariant(), l.noLote, l.idLote, l.tarifaRenta, l.unid,
             l.isKit ? 1 : 0}};
}

// Line `l` with n units moved to the returned list (n < 0: back to the sale):
// qty + qty_Return stays qty_Real, the total follows the active quantity and a
// line with none left is inactive.
SaleLine shifted(SaleLine l, double n)
{
    // With 5 active units at 100 plus 16 tax, n = 2 gives qtyReturn 2, qty 3, qtyReal 5 and total
    // 348; n = -2 on that result restores 5, 0 and 580. The range of n is not checked here, so
    // callers must do it first.
    l.qtyReturn += n;
    l.qty -= n;
    l.qtyReal = l.qty + l.qtyReturn;
    l.total = lineTotal(l.price, l.tax, l.qty);
    // Works in both directions: a line that was returned whole becomes active again once units
    // come back.
    l.idStatus = l.qty > 0 ? 1 : 0;
    return l;
}

// A returned row at quantity `qty`.
SqlStatement updateReturned(const ReturnedRow &r, double qty)
{
    // Takes price and tax from the returned row, not from the sale line, and leaves id_oper as it
    // was when the row was made.
    return {QStringLiteral("update in_items set qty = ?, total = ? where id = ?"),
            {qty, lineTotal(r.price, r.tax, qty).toSql(), r.id}};
}

// The pointer refers into the caller's vector, so it holds only while that vector lives unchanged.
// Null means the line has no returned row yet.
const ReturnedRow *rowOf(const std::vector<ReturnedRow> &rows, int seq)
{
    for (const ReturnedRow &r : rows)
        if (r.seq == seq)
            return &r;
    return nullptr;
}

// NULL becomes an invalid date. If the direct conversion fails, the first ten characters are read
// as an ISO date, so "2024-05-01 00:00:00" gives 2024-05-01.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

std::optional<ReturnSale> returnSale(const QSqlDatabase &main, int id)
{
    // The left joins keep a document that has no electronic bill or no client: the bill id then
    // reads 0 and its uid is empty. The values are fetched by position below, so a column added in
    // the middle shifts the ones after it.
    QSqlQuery q = run(main, QStringLiteral("select coalesce(elec.id, 0) id_factura, coalesce(d.amount_saldo, 0), "
                                           "coalesce(d.amount_sub, 0), coalesce(d.amount_tax, 0), "
                                           "coalesce(d.amount_total, 0), d.id, d.id_client, d.id_status, "
                                           "coalesce(elec.uid, ''), d.b_timbrado, coalesce(d.amount_payment, 0), "
                                           "coalesce(elec.b_tipoxml, 0), d.doc_no, d.doc_date, d.doc_time, "
                                           "d.id_class, c.name cliente from documents d "
                                           "left join electronic_bill elec on elec.id = d.id_bill "
                                           "left join cat_clients c on c.id = d.id_client where d.id = ?"),
                      {id});
    if (!q.next())
        return std::nullopt;
    ReturnSale s;
    s.idFactura = q.value(0).toInt();
    s.saldo = Currency::fromVariant(q.value(1));
    s.sub = Currency::fromVariant(q.value(2));
    s.tax = Currency::fromVariant(q.value(3));
    s.total = Currency::fromVariant(q.value(4));
    s.id = q.value(5).toInt();
    s.idClient = q.value(6).toInt();
    s.idStatus = q.value(7).toInt();
    s.uidFactura = dbText(q.value(8)).trimmed();
    s.bTimbrado = q.value(9).toInt();
    s.payment = Currency::fromVariant(q.value(10));
    s.bTipoXml = q.value(11).toInt();
    s.docNo = q.value(12).toInt();
    s.date = q.value(13).toDate();
    s.time = q.value(14).toTime();
    s.idClass = q.value(15).toInt();
    s.cliente = dbText(q.value(16));
    return s;
}

std::vector<SaleLine> saleLines(const QSqlDatabase &local)
{
    // The columns are read by position, so this list and the indexes below must change together.
    QSqlQuery q = run(local, QStringLiteral("select seq, id_prod, desc_short, code, code_ex, barcode, unid, qty, "
                                            "qty_Return, qty_Real, qty_sfavor, price, tax, total, id_status, b_prom, "
                                            "is_kit, f_virtual, b_talla, id_talla, b_caducidad, dt_caducidad, "
                                            "NO_LOTE, id_lote, B_TARIFARENTA from parts order by seq"));
    std::vector<SaleLine> lines;
    while (q.next()) {
        SaleLine l;
        l.seq = q.value(0).toInt();
        l.idProd = q.value(1).toInt();
        l.desc = dbText(q.value(2));
        l.code = dbText(q.value(3));
        l.codeEx = dbText(q.value(4));
        l.barcode = dbText(q.value(5));
        l.unid = dbText(q.value(6));
        l.qty = q.value(7).toDouble();
        l.qtyReturn = q.value(8).toDouble();
        l.qtyReal = q.value(9).toDouble();
        l.qtySfavor = q.value(10).toDouble();
        l.price = Currency::fromVariant(q.value(11));
        l.tax = Currency::fromVariant(q.value(12));
        l.total = Currency::fromVariant(q.value(13));
        l.idStatus = q.value(14).toInt();
        l.bProm = q.value(15).toInt();
        l.isKit = q.value(16).toInt();
        l.fVirtual = q.value(17).toInt();
        l.bTalla = q.value(18).toInt();
        l.idTalla = q.value(19).toInt();
        l.bCaducidad = q.value(20).toInt();
        l.dtCaducidad = dateOf(q.value(21));
        l.noLote = dbText(q.value(22));
        l.idLote = q.value(23).toInt();
        l.tarifaRenta = q.value(24).toInt();
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<ReturnedRow> returnedRows(const QSqlDatabase &local)
{
    // Ordered by id, which is the order of creation, since a new row takes the highest id plus
    // one. The indexes below follow this column list.
    QSqlQuery q = run(local, QStringLiteral("select id, seq, id_prod, qty, price, tax, total, id_oper, desc_short, code, "
                                            "code_ex, barcode, Unidad, b_talla, id_talla, b_caducidad, dt_caducidad, "
                                            "NO_LOTE, id_lote, B_TARIFARENTA, is_kit from in_items order by id"));
    std::vector<ReturnedRow> rows;
    while (q.next()) {
        ReturnedRow r;
        r.id = q.value(0).toInt();
        r.seq = q.value(1).toInt();
        r.idProd = q.value(2).toInt();
        r.qty = q.value(3).toDouble();
        r.price = Currency::fromVariant(q.value(4));
        r.tax = Currency::fromVariant(q.value(5));
        r.total = Currency::fromVariant(q.value(6));
        r.idOper = q.value(7).toInt();
        r.desc = dbText(q.value(8));
        r.code = dbText(q.value(9));
        r.codeEx = dbText(q.value(10));
        r.barcode = dbText(q.value(11));
        r.unidad = dbText(q.value(12));
        r.bTalla = q.value(13).toInt();
        r.idTalla = q.value(14).toInt();
        r.bCaducidad = q.value(15).toInt();
        r.dtCaducidad = dateOf(q.value(16));
        r.noLote = dbText(q.value(17));
        r.idLote = q.value(18).toInt();
        r.tarifaRenta = q.value(19).toInt();
        r.isKit = q.value(20).toInt();
        rows.push_back(std::move(r));
    }
    return rows;
}

double qty_devuelta(const std::vector<ReturnedRow> &rows, int seq)
{
    const ReturnedRow *r = rowOf(rows, seq);
    return r ? r->qty : 0;
}

// Judges by quantity alone; the line's status and promotion mark play no part.
bool existen_partidas(const std::vector<SaleLine> &lines)
{
    for (const SaleLine &l : lines)
        if (l.qty > 0)
            return true;
    return false;
}

// The null test must come first, as the other two read the line. A line that is both inactive and
// a promotion gets the message for inactive.
QString moveRefusal(const SaleLine *line)
{
    if (!line)
        return QStringLiteral("No se encontró información en lista de productos.");
    if (line->idStatus == 0)
        return QStringLiteral("Este producto ya se encuentra cancelado.");
    if (line->bProm == 1)
        return QStringLiteral("No se puede devolver una promoción.");
    return {};
}

// Returning exactly the limit is allowed. A zero or negative n also passes here and is dropped
// later by moveToReturn.
QString quantityRefusal(double n, double limit)
{
    if (n > limit)
        return QStringLiteral("La cantidad de productos que se están devolviendo es mayor a la cantidad activa.");
    return {};
}

// A virtual kit may go back to stock; a virtual product with is_kit 0 may not.
bool mayRestock(const SaleLine &line)
{
    return !(line.fVirtual == 1 && line.isKit == 0);
}

// The line must carry its current counts: they are the base of the new ones and are not read again
// here. With 3 active and 2 returned, n = 1 leaves 2 active and raises the returned row to 3.
void moveToReturn(QSqlDatabase local, const SaleLine &line, double n, bool toStock)
{
    // A quantity of nothing or less would turn the line's counts around.
    if (n <= 0 || n > line.qty)
        return;
    // The sale line and its returned row change in the same script, because their quantities must
    // keep matching.
    SqlScript s{updateSaleLine(shifted(line, n))};
    const std::vector<ReturnedRow> rows = returnedRows(local);
    if (const ReturnedRow *r = rowOf(rows, line.seq))
        s << updateReturned(*r, r->qty + n);
    else
        s << insertReturned(line, n, toStock && mayRestock(line) ? 1 : 0);
    exec(local, s);
}

void moveAllToReturn(QSqlDatabase local, const std::function<bool(const SaleLine &)> &restore)
{
    // Read once before the loop. The statements are merely collected while restore asks its
    // questions, so nothing is written until the last answer is in.
    const std::vector<ReturnedRow> before = returnedRows(local);
    SqlScript s;
    for (const SaleLine &l : saleLines(local)) {
        if (l.idStatus != 1 || l.bProm != 0 || l.qty <= 0)
            continue;
        // A line returned in part gains its remaining units: with 2 returned and 3 active the row
        // goes to 5. It keeps its mark, and restore is not asked again.
        if (const ReturnedRow *r = rowOf(before, l.seq))
            s << updateReturned(*r, r->qty + l.qty);
        else if (l.isKit)
            s << insertReturned(l, l.qty, 1);
        else if (l.fVirtual != 1) {
            // Without a returned row the line also fails the exists test of the update below, so
            // it stays sold with its quantity untouched.
            if (!restore(l))
                continue;
            s << insertReturned(l, l.qty, 1);
        } else
            s << insertReturned(l, l.qty, 0);
    }
    // These rows must be stored before the next statement runs, as it takes its quantities and its
    // exists test from in_items. By then a row holds all the units of its line, so the same figure
    // serves for both qty_Return and qty_Real.
    exec(local, s);
    // Each line with a returned row is now returned whole.
    exec(local, {{QStringLiteral("update parts set qty_Return = (select i.qty from in_items i where i.seq = parts.seq), "
                                 "qty_Real = (select i.qty from in_items i where i.seq = parts.seq), qty = 0, "
                                 "id_status = 0, total = 0 where b_prom = 0 and id_status = 1 and "
                                 "exists (select 1 from in_items i where i.seq = parts.seq)"),
                  {}}});
}

// The row must be as currently stored, since its quantity is both the limit for n and the base of
// the new value. A row with no matching sale line produces no statement.
void moveBack(QSqlDatabase local, const ReturnedRow &row, double n)
{
    if (n <= 0 || n > row.qty)
        return;
    SqlScript s;
    for (SaleLine l : saleLines(local)) {
        if (l.seq != row.seq)
            continue;
        // The line takes over the tax of the returned row before its total is computed, so the
        // units that come back are priced with the tax they were returned at.
        l.tax = row.tax;
        l = shifted(l, -n);
        s << updateSaleLine(l);
        // The line's own count decides. With 2 returned, taking back 1 leaves the row at 1, while
        // taking back 2 brings the count to 0 and the row is deleted instead of staying at zero.
        if (l.qtyReturn != 0)
            s << updateReturned(row, row.qty - n);
        else
            s << SqlStatement{QStringLiteral("delete from in_items where id = ?"), {row.id}};
    }
    exec(local, s);
}

// Undoes the returned quantity of each line in full: 1 active and 4 returned become 5 and 0. Lines
// without a returned row are not written.
void moveAllBack(QSqlDatabase local)
{
    const std::vector<ReturnedRow> rows = returnedRows(local);
    SqlScript s;
    for (SaleLine l : saleLines(local)) {
        if (const ReturnedRow *r = rowOf(rows, l.seq)) {
            l.tax = r->tax;
            s << updateSaleLine(shifted(l, -r->qty));
        }
    }
    // Runs last and without a condition, so rows whose sale line no longer exists go as well.
    s << SqlStatement{QStringLiteral("delete from in_items"), {}};
    exec(local, s);
}

// Gives nothing back to `parts`; use moveAllBack when the units must return to the sale.
void clearReturned(QSqlDatabase local)
{
    exec(local, {{QStringLiteral("delete from in_items"), {}}});
}

// The existence test comes last, so productExists is called just for active lines with units left.
SaleTotals calcular_venta(const std::vector<SaleLine> &lines, const std::function<bool(int)> &productExists)
{
    SaleTotals t;
    for (const SaleLine &l : lines) {
        if (l.idStatus != 1 || l.qty <= 0 || !productExists(l.idProd))
            continue;
        const Currency q = Currency::fromDouble(l.qty);
        // The total adds the stored line totals, while tax and subtotal are recomputed from the
        // unit amounts: 3 units at 100 plus 16 add 348, 48 and 300.
        t.total = t.total + l.total;
        t.tax = t.tax + q * l.tax;
        t.sub = t.sub + q * l.price;
    }
    return t;
}

// Tax is kept apart from price: 2 units at 100 plus 16 add 232 to total, 200 to price and 32 to
// tax. A rental-tariff row is skipped before all three sums.
ReturnTotals calcular_devolucion(const std::vector<ReturnedRow> &rows)
{
    ReturnTotals t;
    for (const ReturnedRow &r : rows) {
        if (r.tarifaRenta == 1)
            continue;
        const Currency q = Currency::fromDouble(r.qty);
        t.total = t.total + r.total;
        t.price = t.price + q * r.price;
        t.tax = t.tax + q * r.tax;
    }
    return t;
}

// The return first pays off what is still owed, and just the excess goes back. With balance 100
// and payment 400, a return of 150 gives d 50, e 0, f 350; a return of 60 gives d 0, e 40, f 400.
// A return equal to the balance takes the second path and leaves d and e at zero.
Settlement settle(Currency saldo, Currency payment, Currency returned)
{
    if (returned > saldo) {
        const Currency d = returned - saldo;
        return {d, Currency(), payment - d};
    }
    return {Currency(), saldo - returned, payment};
}

} // namespace qv::acct
