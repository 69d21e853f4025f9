/*
 * Turns what the return editor captured into one database save. returnInput gathers the working
 * lines, the returned rows, the totals and the settlement into a ReturnInput, and either
 * saveReturn takes the folio lock, opens a transaction and hands that input to writeReturn. There
 * the sale is corrected first, then the return document, its lines and the balance row are added,
 * and last the goods go back to stock. Failures travel as exceptions up to saveReturn, which
 * undoes the work and reports them in ReturnResult. The folio lock must span the whole
 * transaction, since the return number is read and advanced inside it.
 */
#include "accounts/returns/ReturnSave.h"

#include "accounts/payrun/PlanBalance.h"
#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/AmountInWords.h"
#include "core/session/FolioLock.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace qv::acct {

namespace {

// Runs the script inside the transaction the caller already opened: with both options off, it
// neither opens one of its own nor commits halfway. A false result becomes a DbError, so a failed
// script reaches the same catch as a failed query.
void execAll(QSqlDatabase &db, const SqlScript &s)
{
    ScriptOptions inside;
    inside.ownTransaction = false;
    inside.commitWorkCommits = false;
    QString why;
    if (!runScript(db, s, inside, &why))
        throw DbError(why.toStdString());
}

QString words(Currency amount)
{
    return AmountInWords(1, amount.toDouble());
}

// An invalid date is bound as a null that still carries the date type, so a lot without an expiry
// date stores null.
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// A guarded write that must change exactly its one row: another till that
// returned from the sale since the editor loaded it leaves none.
void mustChangeOne(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Zero rows means the condition in the SQL no longer held. Qt reports -1 when it can't tell
    // the count, and that is refused too.
    if (run(db, sql, values).numRowsAffected() != 1)
        throw ReturnTakenError();
}

// The sale's lines and header, each on the condition that the stored row is
// still what the editor loaded (and the sale neither cancelled nor returned
// whole since: a cancellation already gave its goods back), and the removal of
// the lines returned whole.
void writeSale(const QSqlDatabase &db, const ReturnInput &in)
{
    // The totals are read before the updates below because the header update copies them to the
    // amount_2 columns, which so hold the figures from just before this return. The status is kept
    // for the case where the return doesn't change it.
    QSqlQuery h = run(db,
                      QStringLiteral("select coalesce(amount_sub, 0), coalesce(amount_tax, 0), coalesce(amount_total, 0), "
                                     "id_status from documents where id = ?"),
                      {in.saleId});
    if (!h.next())
        throw DbError("la venta ya no existe");
    const Currency subOriginal = Currency::fromVariant(h.value(0));
    const Currency taxOriginal = Currency::fromVariant(h.value(1));
    const Currency totalOriginal = Currency::fromVariant(h.value(2));
    const int current = h.value(3).toInt();
    // What the return takes off the balance comes off a plan's pending instalments
    // too; a note returned whole has nothing left for its plan to collect.
    const bool whole = !existen_partidas(in.lines);
    // The plan drops by what the balance drops: with 500 held and 300 left after the return, 200
    // comes off. A balance in favour leaves amount_saldo alone, so its plan isn't lowered.
    if (in.kind != BalanceInFavour && in.heldSaldo > in.money.e)
        payrun::lowerPlan(db, in.saleId, in.heldSaldo - in.money.e, 0);
    if (whole)
        payrun::cancelPlan(db, in.saleId);
    // Nothing left on the sale gives 3. Otherwise a balance of zero or less gives 1, but only if
    // the plan owes no late charges, and in the remaining case the stored status stays. The
    // charges are asked for after the plan was lowered or cancelled above, so the answer reflects
    // this return.
    const int status = whole                                                                     ? 3
                       : in.money.e <= Currency() && !payrun::planOwesLateCharges(db, in.saleId) ? 1
                                                                                                 : current;

    // Each line holds its quantity after the return, so adding back what was taken gives what the
    // editor loaded. With 5 loaded and 2 returned, l.qty is 3 and the row must still hold 5. Had
    // another till returned 1 meanwhile, it would hold 4, no row would match and the save would
    // stop. The tolerance absorbs rounding in fractional quantities.
    for (const SaleLine &l : in.lines) {
        const double taken = qty_devuelta(in.returned, l.seq);
        // QTY_SFAVOR grows by the units taken now, while qty_return is overwritten with the line's
        // own running figure. countedValue must match the form chosen here, and it's bound first
        // because %1 stands first in the statement.
        const QString counted = in.kind == BalanceInFavour ? QStringLiteral("QTY_SFAVOR = QTY_SFAVOR + ?")
                                                           : QStringLiteral("qty_return = ?");
        const QVariant countedValue = in.kind == BalanceInFavour ? taken : l.qtyReturn;
        mustChangeOne(db,
                      // Units returned from a paid line were paid units: it stays paid at most what it holds.
                      QStringLiteral("update DOCUMENTS_PARTS set %1, qty = ?, qty_real = ?, id_status = ?, "
                                     "total = ?, importe_neto = unitario_neto * ?, "
                                     "qty_pagado = minvalue(coalesce(qty_pagado, 0), ?) where seq = ? and id_doc = ? "
                                     "and abs(qty - ?) < 0.000001")
                          .arg(counted),
                      {countedValue, l.qty, l.qtyReal, l.idStatus, l.total.toSql(), l.qty, l.qty, l.seq, in.saleId,
                       l.qty + taken});
    }
    // Both forms demand the loaded balance and payment and a status of 0 or 1, with nulls read as
    // zero. For a balance in favour the sale keeps its amounts and counts as paid in full; the
    // other kinds rewrite the totals, the balance and the payment from the settlement.
    if (in.kind == BalanceInFavour)
        mustChangeOne(db,
                      QStringLiteral("update documents set B_ONLINE = 2, id_status = ?, amount_payment = amount_total "
                                     "where id = ? and coalesce(amount_saldo, 0) = ? "
                                     "and coalesce(amount_payment, 0) = ? and coalesce(id_status, 0) in (0, 1)"),
                      {status, in.saleId, in.heldSaldo.toSql(), in.heldPayment.toSql()});
    else
        mustChangeOne(db,
                      QStringLiteral("update documents set amount = ?, amount_sub = ?, amount_tax = ?, "
                                     "amount_total = ?, amount_words = ?, amount_saldo = ?, amount_payment = ?, "
                                     "amount_2 = ?, amount_sub_2 = ?, amount_tax_2 = ?, amount_total_2 = ?, "
                                     "id_status = ?, B_ONLINE = 2 where id = ? and coalesce(amount_saldo, 0) = ? "
                                     "and coalesce(amount_payment, 0) = ? and coalesce(id_status, 0) in (0, 1)"),
                      {in.sale.sub.toSql(), in.sale.sub.toSql(), in.sale.tax.toSql(), in.sale.total.toSql(),
                       words(in.sale.total), in.money.e.toSql(), in.money.f.toSql(), subOriginal.toSql(),
                       subOriginal.toSql(), taxOriginal.toSql(), totalOriginal.toSql(), status, in.saleId,
                       in.heldSaldo.toSql(), in.heldPayment.toSql()});
    // A line returned whole takes with it what payments recorded having paid on it.
    run(db, QStringLiteral("delete from documents_cred_payment_parts where id_part in (select id from DOCUMENTS_PARTS "
                           "where qty <= 0 and id_doc = ?)"),
        {in.saleId});
    // Must follow the delete above, whose subquery finds the payment records through these same
    // lines.
    run(db, QStringLiteral("delete from DOCUMENTS_PARTS where qty <= 0 and id_doc = ?"), {in.saleId});
}

// Adds the return as a document of its own and gives back its new key, which the lines and the
// balance row need. It has no balance; money.d, the amount to hand back, goes in as both
// amount_payment and amount_devolver, and id_rel_return ties it to the sale.
int insertReturnDocument(const QSqlDatabase &db, const ReturnInput &in, int folio)
{
    const Currency d = in.money.d;
    return insertReturning(
               db,
               QStringLiteral("insert into DOCUMENTS (doc_no, ID_PMTMTD, id_status, id_company, id_class, id_client, "
                              "id_user, id_seller, id_terminal, amount, amount_sub, amount_tax, amount_saldo, "
                              "amount_payment, amount_total, doc_date, doc_time, amount_words, notas_, "
                              "amount_devolver, uuid_origen, id_rel_return, B_DEVSALDOF) "
                              "values (?, ?, 3, ?, 6, ?, ?, 0, 0, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {folio, in.tender, in.company, in.clientId, in.user, in.ret.total.toSql(), in.ret.price.toSql(),
                in.ret.tax.toSql(), d.toSql(), in.ret.total.toSql(), in.date, in.time, words(in.ret.total),
                in.note.toUpper(), d.toSql(), in.uuidOrigen, in.saleId, in.kind == BalanceInFavour ? 1 : 0},
               QStringLiteral("ID"))
        .toInt();
}

// The return document's lines, the returned goods, the counter and the balance row.
SqlScript returnStatements(const QSqlDatabase &db, const ReturnInput &in, int returnId, int folio)
{
    // Statements are only collected here and run later by execAll; the product lookups run at
    // once. Lines are renumbered from 1 in the order of the returned rows, apart from the numbers
    // they had in the sale.
    SqlScript s;
    int seq = 0;
    for (const ReturnedRow &r : in.returned) {
        QString unit, brand;
        QSqlQuery p = run(db,
                          QStringLiteral("select u.name, b.name from products p left join cat_units u on u.id = "
                                         "p.id_unit left join cat_brands b on b.id = p.id_brand where p.id = ?"),
                          {r.idProd});
        // A product no longer in the catalogue leaves unit and brand blank, and its line is
        // written all the same.
        if (p.next()) {
            unit = dbText(p.value(0));
            brand = dbText(p.value(1));
        }
        // A row with tarifaRenta 1 goes on the return document at zero price, tax and total, while
        // its DOCUMENTS_DEVUELTOS row below keeps the real amounts.
        const bool free = r.tarifaRenta == 1;
        s << SqlStatement{QStringLiteral("insert into DOCUMENTS_PARTS (id_doc, seq, code, CODE_EX, BARCODE, unid, "
                                         "id_prod, qty, price, tax, total, desc_short, marca, id_status) "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                          {returnId, ++seq, r.code, r.codeEx, r.barcode, unit, r.idProd, r.qty,
                           (free ? Currency() : r.price).toSql(), (free ? Currency() : r.tax).toSql(),
                           (free ? Currency() : r.total).toSql(), r.desc, brand}};
        s << SqlStatement{QStringLiteral("insert into DOCUMENTS_DEVUELTOS (id_producto, qty, unitario, total, "
                                         "desc_short, id_doc, id_user, B_TIPO) values (?, ?, ?, ?, ?, ?, ?, 0)"),
                          {r.idProd, r.qty, (r.price + r.tax).toSql(), r.total.toSql(), r.desc, in.saleId, in.user}};
    }
    // Stores the next number to hand out: a return saved as 57 leaves 58. It's written as a plain
    // value, not as an increment, so it is right only while the folio lock keeps other returns
    // from reading the same number.
    s << SqlStatement{QStringLiteral("update cat_company set id_return = ? where id = ?"), {folio + 1, in.company}};
    // Only a balance in favour is stored as not yet applied, leaving it open for later use. When
    // nothing goes back the row is still written, with a zero amount.
    const bool settled = in.kind != BalanceInFavour;
    s << SqlStatement{QStringLiteral("insert into SALDOS (id_cliente, id_doc_generate, fecha, monto, id_tipo, "
                                     "ID_USER_GENERATE, f_aplicate) values (?, ?, ?, ?, ?, ?, ?)"),
                      {in.clientId, returnId, in.date, (in.kind == NothingBack ? Currency() : in.money.d).toSql(),
                       in.kind, in.user, settled ? 1 : 0}};
    return s;
}

// Queues two updates. The first turns B_SENDONLINE from 1 to 2 and leaves other values as they
// are, for virtual products too; the second adds the units and skips virtual products.
void stockUp(SqlScript &s, int product, double qty)
{
    s << SqlStatement{QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) "
                                     "where id = ?"),
                      {product}};
    s << SqlStatement{QStringLiteral("update products set inv_qty = inv_qty + ? where F_VIRTUAL = 0 and id = ?"),
                      {qty, product}};
}

// What one unit of each kit line took from its stocked parts, as the sale
// recorded it: the catalogue's kit may have changed since.
using KitTaken = std::map<int, std::vector<std::pair<int, double>>>;
// Divides what the sale took of each part by the units the line first had, which are those still
// active plus those returned or put in favour before. With 12 of a part recorded and a line of 4
// active and 2 returned, one kit took 12 / 6 = 2. Lines whose sum isn't above zero are left out,
// which avoids a division by zero. The result is grouped by the line's seq.
KitTaken kitTaken(const QSqlDatabase &db, int saleId)
{
    KitTaken taken;
    QSqlQuery q = run(db,
                      QStringLiteral("select k.seq, k.id_producto, k.qty / (p.qty + coalesce(p.qty_return, 0) + "
                                     "coalesce(p.qty_sfavor, 0)) from documents_kit k join documents_parts p on "
                                     "p.id_doc = k.id_doc and p.seq = k.seq where k.id_doc = ? and "
                                     "coalesce(k.ntipo, 0) = 0 and k.id_producto > 0 and "
                                     "p.qty + coalesce(p.qty_return, 0) + coalesce(p.qty_sfavor, 0) > 0 order by k.seq"),
                      {saleId});
    while (q.next())
        taken[q.value(0).toInt()].emplace_back(q.value(1).toInt(), q.value(2).toDouble());
    return taken;
}

// The entry flagged as a return and the goods it puts back.
int reenterStock(QSqlDatabase &db, const ReturnInput &in, int folio, const KitTaken &kits)
{
    // Only rows marked to go back to stock (idOper 1) count towards the value of the entry. The
    // entry is inserted straight away because its key is needed by the item and lot rows, and it
    // exists even when no row goes back.
    Currency back;
    for (const ReturnedRow &r : in.returned)
        if (r.idOper == 1)
            back = back + r.total;
    const int entry = insertReturning(db,
                                      QStringLiteral("insert into DEPOT_IN (id_prov, id_type, bill_no, date_movement, "
                                                     "items_count, ITEMS_TOTAL_PRICE, id_user, DATE_CREATE, "
                                                     "B_DEVOLUCION) values (0, 0, ?, ?, ?, ?, ?, ?, 1)"),
                                      {QStringLiteral("DEVOLUCIÓN_") + QString::number(folio), in.date,
                                       double(in.returned.size()), back.toSql(), in.user, in.date},
                                      QStringLiteral("ID"))
                          .toInt();
    // From here on the changes are queued and run together by execAll after the loop.
    SqlScript s;
    for (const ReturnedRow &r : in.returned) {
        if (r.idOper != 1)
            continue;
        s << SqlStatement{QStringLiteral("insert into DEPOT_IN_ITEMS (id_in, id_product, qty, price, price_orig, "
                                         "b_recibido) values (?, ?, ?, ?, ?, 1)"),
                          {entry, r.idProd, r.qty, r.price.toSql(), (r.price + r.tax).toSql()}};
        // A kit's own stock isn't raised; its parts are. The amounts recorded with the sale come
        // first, and the catalogue's present make-up is used only when the sale recorded none for
        // that line.
        if (r.isKit == 1) {
            std::vector<std::pair<int, double>> parts;
            if (const auto k = kits.find(r.seq); k != kits.end()) {
                parts = k->second;
            } else {
                QSqlQuery q = run(db,
                                  QStringLiteral("select id_prod, qty from PRODUCTS_KITS where NTIPO = 0 and "
                                                 "ID_PRODMAIN = ? order by id"),
                                  {r.idProd});
                while (q.next())
                    parts.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
            }
            for (const auto &[part, perUnit] : parts) {
                // With 2 units of the part per kit and 3 kits returned, 6 go back.
                stockUp(s, part, r.qty * perUnit);
                // A part kept by lot gets its units back in a lot of its own, as a returned lot line does.
                if (scalarInt(db, QStringLiteral("select coalesce(b_lote, 0) from products where id = ?"), {part}) == 1)
                    s << SqlStatement{QStringLiteral("insert into products_lote (id_in, date_in, qty, id_producto, "
                                                     "time_captura, date_captura, id_user) values (?, ?, ?, ?, "
                                                     "current_time, current_date, ?)"),
                                      {entry, in.date, r.qty * perUnit, part, in.user}};
            }
        } else {
            stockUp(s, r.idProd, r.qty);
        }
        // A line with an expiry date gets a fresh lot under this entry with its own date and lot
        // number, in addition to the stock added above.
        if (r.bCaducidad == 1)
            s << SqlStatement{QStringLiteral("insert into products_lote (id_in, date_in, qty, id_producto, "
                                             "time_captura, date_captura, costo_neto, id_user, dt_caducidad, no_lote) "
                                             "values (?, ?, ?, ?, current_time, current_date, ?, ?, ?, ?)"),
                              {entry, in.date, r.qty, r.idProd, (r.price + r.tax).toSql(), in.user,
                               dateOrNull(r.dtCaducidad), r.noLote}};
        // Stock by size is kept apart from the product's total, so both must rise by the same
        // quantity.
        if (r.bTalla == 1)
            s << SqlStatement{QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA + ? "
                                             "where id = ?"),
                              {r.qty, r.idTalla}};
    }
    execAll(db, s);
    return entry;
}

// Every statement of the return inside the caller's open transaction; throws on
// the first failure.
void writeReturn(QSqlDatabase db, const ReturnInput &in, ReturnResult &out)
{
    // The kit amounts must be read before writeSale, which deletes the lines returned whole: the
    // query joins those lines and would find nothing for them afterwards.
    const KitTaken kits = kitTaken(db, in.saleId);
    writeSale(db, in);
    const int folio = scalarInt(db, QStringLiteral("select id_return from cat_company where id = ?"), {in.company});
    const int id = insertReturnDocument(db, in, folio);
    execAll(db, returnStatements(db, in, id, folio));
    // The result is filled in before the commit, so the callers must clear it if the commit then
    // fails.
    out.entryId = reenterStock(db, in, folio, kits);
    out.folio = folio;
    out.id = id;
}

} // namespace

// Collects what the save needs without writing anything. The main connection serves only to tell
// calcular_venta which products still exist. The sale's balance and payment go in twice: into
// settle for the new figures, and as the held values that writeSale later compares with the stored
// row.
ReturnInput returnInput(const QSqlDatabase &main, const QSqlDatabase &local, const ReturnSale &sale, int company,
                        int user)
{
    ReturnInput in;
    in.saleId = sale.id;
    in.clientId = sale.idClient;
    in.company = company;
    in.user = user;
    in.uuidOrigen = sale.uidFactura;
    in.lines = saleLines(local);
    in.returned = returnedRows(local);
    in.sale = calcular_venta(in.lines, [&main](int id) {
        return scalarInt(main, QStringLiteral("select count(*) from products where id = ?"), {id}) > 0;
    });
    in.ret = calcular_devolucion(in.returned);
    in.money = settle(sale.saldo, sale.payment, in.ret.total);
    in.heldSaldo = sale.saldo;
    in.heldPayment = sale.payment;
    return in;
}

ReturnResult saveReturn(TdmData &dm, const ReturnInput &in)
{
    ReturnResult out;
    // Leaves before the lock is taken, so there is nothing to release.
    if (in.returned.empty()) {
        out.error = QStringLiteral("no hay productos para devolver");
        return out;
    }
    // The lock goes through dmDatalocal when it exists and straight through folio otherwise. The
    // release below repeats the same test, so dmDatalocal must not change in between.
    const bool locked = dmDatalocal ? dmDatalocal->bloquearRegFolios()
                                    : folio::take(dm.dbQXV2(), in.company, in.user, 200, 120000, &dm.scriptLock());
    if (!locked) {
        out.error = QStringLiteral("los folios están ocupados");
        return out;
    }
    {
        // tx lives in this inner block so that it is gone before the folio lock is released.
        ScriptTransaction tx(dm);
        try {
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            writeReturn(dm.dbQXV2(), in, out);
            if (!tx.commit())
                throw DbError(tx.error().toStdString());
        } catch (const std::exception &e) {
            // Clears any id set before a failed commit, since ok() looks only at the id. The cast
            // then tells a sale changed by someone else from other errors.
            out = {};
            out.error = QString::fromUtf8(e.what());
            out.taken = dynamic_cast<const ReturnTakenError *>(&e) != nullptr;
        }
    }
    if (dmDatalocal)
        dmDatalocal->desbloquearRegFolios();
    else
        folio::release(dm.dbQXV2(), in.company);
    if (!out.ok())
        TdmData::Bitacora(QStringLiteral("saveReturn: ") + out.error);
    return out;
}

ReturnResult saveReturn(QSqlDatabase db, const ReturnInput &in, QRecursiveMutex *scriptLock)
{
    ReturnResult out;
    if (in.returned.empty()) {
        out.error = QStringLiteral("no hay productos para devolver");
        return out;
    }
    if (!folio::take(db, in.company, in.user, 50, 120000, scriptLock)) {
        out.error = QStringLiteral("los folios están ocupados");
        return out;
    }
    // Qt returns false when the transaction can't start. Nothing has been written then, so the
    // code goes straight on to release the lock.
    if (!db.transaction()) {
        out.error = QStringLiteral("la conexión tiene una transacción abierta");
    } else {
        try {
            writeReturn(db, in, out);
            if (!db.commit())
                throw DbError(driverText(db.lastError()).toStdString());
        } catch (const std::exception &e) {
            // Undoes the partial writes, the advanced return number included, before the lock is
            // released and another till can read that number.
            db.rollback();
            out = {};
            out.error = QString::fromUtf8(e.what());
            out.taken = dynamic_cast<const ReturnTakenError *>(&e) != nullptr;
        }
    }
    folio::release(db, in.company);
    return out;
}

} // namespace qv::acct
