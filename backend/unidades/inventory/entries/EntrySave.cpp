/*
 * Checks a captured entry and writes it to the main database in one transaction: header, payment,
 * lines, stock, costs, lots and audit record. saveInventoryEntry gives retried a function that
 * opens a fresh transaction and runs attemptSave. That inserts the header first, since the
 * payment, lines and lots need its id, then collects the remaining statements in a script, runs
 * them in order and commits. The form, kit and product checks are not called by the save, so a
 * caller has to run them beforehand.
 */
#include "inventory/entries/EntrySave.h"

#include "inventory/entries/ConnectionTransaction.h"

#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"

#include <QRandomGenerator>
#include <QThread>

namespace qv::inventory {

// The rules run in a fixed order and the first one broken decides the message and the field, so
// the user is told of one problem at a time. A field that is disabled on the form is not checked;
// the reason, the date and the number of lines are checked regardless.
EntryCheck checkEntryForm(const EntryForm &form)
{
    EntryCheck c;
    const auto fail = [&c](const char *message, EntryField field) {
        c.message = QString::fromUtf8(message);
        c.field = field;
        return c;
    };
    if (form.provEnabled && form.provId <= 0)
        return fail("Es necesario seleccionar a un proveedor.", EntryField::Supplier);
    if (!form.date.isValid())
        return fail("La fecha es un dato obligatorio.", EntryField::Date);
    if (form.billEnabled && form.billNo.trimmed().isEmpty())
        return fail("Es obligatorio introducir el número de la factura de compra.", EntryField::BillNo);
    if (form.dueEnabled && !form.dueDate.isValid())
        return fail("No se capturó una fecha límite de pago.", EntryField::DueDate);
    if (form.motiveId <= 0)
        return fail("Es obligatorio introducir el motivo de la entrada.", EntryField::Reason);
    // The list index counts from 0 and the stored status from 1: index 0 becomes 1, which
    // attemptSave books as paid, and index 1 becomes 2, booked as owed.
    if (form.statusEnabled)
        c.status = form.statusIndex + 1;
    if (form.tenderEnabled) {
        // Only a negative id counts as no choice; a tender with id 0 is accepted.
        if (form.tenderId < 0)
            return fail("Selecione una forma de pago.", EntryField::Tender);
        c.tender = form.tenderId;
    }
    if (form.lineCount == 0)
        return fail("No hay entradas de producto. Por favor añada cuando menos un producto a su\r\nentrada e intente de "
                    "nuevo.",
                    EntryField::Lines);
    return c;
}

QString kitWithLotParts(const QSqlDatabase &main, const QSqlDatabase &local)
{
    // The staged kits and the kit definitions are in different databases, so they cannot be joined
    // and the parts are counted kit by kit. The first kit with a lot part ends the search, and an
    // empty text means that none was found.
    QSqlQuery kits = run(local, QStringLiteral("select id_prod, desc_short from in_items where is_kit = 1 order by id"));
    while (kits.next()) {
        const int lotParts = scalarInt(main,
                                       QStringLiteral("select count(*) from products_kits k join products p on p.id = "
                                                      "k.id_prod where k.id_prodmain = ? and p.b_lote = 1"),
                                       {kits.value(0).toInt()});
        if (lotParts > 0)
            return QStringLiteral("El producto ") + dbText(kits.value(1)) +
                   QStringLiteral("\ntiene relacionado productos con lote \nseleccione estos productos de forma indivdual.");
    }
    return {};
}

bool isPurchaseReason(const QSqlDatabase &main, int reasonId)
{
    return scalarInt(main, QStringLiteral("select b_entrada from cat_in_desc where id = ?"), {reasonId}) == 1;
}

// An empty list passes; it is checkEntryForm that refuses an entry without lines.
bool everyLineHasProduct(const std::vector<InItem> &lines)
{
    for (const InItem &l : lines)
        if (l.id_prod <= 0)
            return false;
    return true;
}

QString costChangedMessage(const QString &product)
{
    return QStringLiteral("Otra terminal modificó el costo de %1 después de agregarlo a la entrada; elimínelo de la "
                          "entrada y agréguelo de nuevo.")
        .arg(product);
}

QString entryAuditDetail(const std::vector<InItem> &lines)
{
    QStringList detail;
    // Up to 15 significant digits are written without trailing zeros, so 2.50 units appear as 2.5
    // and 3 units as 3.
    for (const InItem &l : lines)
        detail << QString::number(l.qty, 'g', 15) + QStringLiteral("  ") + l.desc_short;
    return detail.join(QStringLiteral("\r\n"));
}

namespace {

// The cost an entry line gives its product.
Currency lineCost(const InItem &l, bool costsIncludeTax)
{
    // A line marked for the average gives the product its average cost, otherwise its own unit
    // cost. Either way costsIncludeTax chooses the form: price 100 with tax 16 gives 116 when
    // costs include tax and 100 when they do not.
    if (l.b_updatecostprom == 1)
        return Currency::fromDouble(costsIncludeTax ? l.costo_nuevo : l.price_nuevo);
    return costsIncludeTax ? l.price + l.tax : l.price;
}

// Queues the writes of one line in the script and executes none of them; only the query for kit
// parts runs at once. The queued order matters, because the insert has to read the stock before
// the update of the product changes it.
void appendLineStatements(PreparedStatements &main, SqlScript &script, int entryId, const EntryHeader &h,
                          const InItem &l)
{
    const bool received = l.B_RECIBIDO == 1;
    // The stock before and after is read from the product when the statement runs, not taken from
    // the staged line, which may be out of date. With 10 in stock and two received lines of 3 and
    // 2 of the same product, the first records 10 and 13 and the second 13 and 15. A quantity not
    // yet received is also stored as pending.
    script.append(
        {QStringLiteral(
             "insert into DEPOT_IN_ITEMS (id_in, id_product, qty, price, price_orig, discount, qty_previo, qty_last, "
             "desc_, b_recibido, QTY_PENDIENTE_IN, ID_PROVEEDOR, obs_, TAX, TOTAL) values (?, ?, ?, ?, ?, ?, "
             "(select coalesce(p.inv_qty,0) from products p where p.id = ?), "
             "(select coalesce(p.inv_qty,0) + cast(? as double precision) from products p where p.id = ?), "
             "?, ?, ?, ?, ?, ?, ?)"),
         {entryId, l.id_prod, l.qty, l.price.toSql(), l.price_orig.toSql(), l.discount, l.id_prod, l.qty, l.id_prod,
          l.desc_short, l.B_RECIBIDO, received ? 0.0 : l.qty, l.id_prov, l.obs_, l.tax.toSql(), l.total.toSql()}});

    // The stock of a kit is held by its parts, so each part grows by the line's quantity times the
    // part's quantity: 3 kits with 2 of a part add 6. The kit's own product row is left alone,
    // cost included.
    if (l.is_kit == 1) {
        QSqlQuery &parts = main.run(QStringLiteral("select k.id_prod, k.qty from products_kits k join products p on "
                                                   "p.id = k.id_prod where k.id_prodmain = ? and k.ntipo = 0 and "
                                                   "p.f_virtual = 0 order by k.id"),
                                    {l.id_prod});
        while (parts.next())
            script.append({QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1,2,B_SENDONLINE), "
                                          "inv_qty = inv_qty + cast(? as double precision) where id = ? and F_IS_KIT = 0 "
                                          "and F_VIRTUAL = 0"),
                           {l.qty * parts.value(1).toDouble(), parts.value(0).toInt()}});
    } else {
        // The statement is put together from optional pieces with positional marks, so each piece
        // must append its values in the same order as its marks, and the product id must come
        // last.
        QString sql = QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1,2,B_SENDONLINE), B_ACTIVATE = 1");
        QVariantList values;
        const Currency cost = lineCost(l, h.costsIncludeTax);
        if (h.updateCost && cost > Currency()) {
            // Assignments read the row as it was, so the previous cost is the old one.
            sql += QStringLiteral(", price_cost = cast(? as numeric(18,4)), price_avg = coalesce(cast(? as numeric(18,4)),0), "
                                  "PRICE_COSTO_PREVIO = iif(price_cost <> cast(? as numeric(18,4)), price_cost, "
                                  "PRICE_COSTO_PREVIO), DATE_UPDATE_COSTO = current_date, f_update_prices = 1");
            // The cost is bound twice: once as the new cost and once for the comparison that
            // decides on the previous cost. A cost going from 50 to 60 stores 50 as previous,
            // while entering 60 again keeps the 50.
            values << cost.toSql() << l.price_avg.toSql() << cost.toSql();
        }
        if (l.b_relation == 1) {
            sql += QStringLiteral(", code_ex = ?, CLV_PRODUCTOSAT = ?");
            values << l.code_ex << l.ClaveProdServ;
        }
        // Goods not received leave the stock as it is; their quantity stands only in the pending
        // column of the entry line.
        if (received) {
            sql += QStringLiteral(", inv_qty = inv_qty + cast(? as double precision)");
            values << l.qty;
        }
        sql += QStringLiteral(" where id = ? and F_IS_KIT = 0 and F_VIRTUAL = 0");
        values << l.id_prod;
        script.append({sql, values});
        // Here id_talla is the key of the size row itself, so the size's stock is raised along
        // with the product's total.
        if (received && l.b_talla == 1)
            script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA + cast(? as double "
                                          "precision) where id = ?"),
                           {l.qty, l.id_talla}});
    }

    // addProductLine sets b_caducidad for every lot product, with or without an expiry date;
    // b_fechacad tells whether there is one and is what goes into B_CADUCIDAD. Without it the
    // staged date is a filler, so a null of date type is bound instead.
    if (l.b_caducidad == 1) {
        const bool expiry = l.b_fechacad == 1;
        script.append({QStringLiteral("insert into products_lote (id_in, date_in, qty, id_producto, time_captura, "
                                      "date_captura, costo_neto, id_user, B_CADUCIDAD, dt_caducidad, no_lote, B_PRECIO, "
                                      "ID_PROVEEDOR, PRECIO_COSTO, PRECIO_VENTA) values (?, ?, ?, ?, current_time, "
                                      "current_date, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {entryId, h.date, l.qty, l.id_prod, l.price_orig.toSql(), h.userId, l.b_fechacad,
                        expiry && l.dt_caducidad.isValid() ? QVariant(l.dt_caducidad) : QVariant(QMetaType(QMetaType::QDate)),
                        l.NO_LOTE, l.b_preciolote, l.id_prov, l.precio_costo.toSql(), l.precio_venta.toSql()}});
    }
}

// A cost that the line took from the product as it read it (its own cost or
// an average weighed against it) is written only while that is still the
// product's cost; one the user typed is written as typed.
bool costReadFromProduct(const InItem &l, bool updateCost, bool costsIncludeTax)
{
    // The conditions follow those under which appendLineStatements writes a cost: updating is on,
    // the line is not a kit and the cost is above 0. They must change together, or a cost could be
    // written without this comparison. A line without costo_leido has nothing to compare and is
    // passed over.
    return updateCost && l.is_kit != 1 && l.costo_leido && (l.b_costoleido == 1 || l.b_updatecostprom == 1) &&
           lineCost(l, costsIncludeTax) > Currency();
}

// The first line whose product's cost another till changed since it was read.
const InItem *costChangedMeanwhile(const QSqlDatabase &db, const EntryHeader &h, const std::vector<InItem> &lines)
{
    for (const InItem &l : lines) {
        if (!costReadFromProduct(l, h.updateCost, h.costsIncludeTax))
            continue;
        // No lock: the line's own update of the product meets any later change
        // as an update conflict, and the whole save is tried again.
        const QVariant now = scalar(db, QStringLiteral("select coalesce(price_cost, 0) from products where id = ?"), {l.id_prod});
        if (!ReadCheck::same(l.costo_leido->toSql(), now))
            return &l;
    }
    return nullptr;
}

// Conflict is the only outcome that leads to another try; the others end the save.
enum class Attempt { Saved, Conflict, Failed, TransferFailed, CostChanged };

// Runs one try. Tx must offer active, error, insertReturning and commit, and db must be the
// connection that the transaction works on, since the checks and the script go through db
// directly. Each return before the commit leaves the work uncommitted.
template <typename Tx>
Attempt attemptSave(Tx &tx, const QSqlDatabase &db, const EntryHeader &h, const std::vector<InItem> &lines,
                    const std::function<bool()> &markTransfer, SaveResult &result)
{
    if (!tx.active()) {
        result.error = tx.error();
        return Attempt::Failed;
    }
    Currency total;
    for (const InItem &l : lines)
        total += l.total;
    // Status 1 books the whole total as paid and status 2 as owed: a total of 500 gives 500 and 0,
    // or 0 and 500. With another status both amounts are 0.
    const Currency paid = h.status == 1 ? total : Currency();
    const Currency owed = h.status == 2 ? total : Currency();
    try {
        // Checked before the first write, so a changed cost ends the try with nothing inserted.
        // The message names the product that has to be added again.
        if (const InItem *changed = costChangedMeanwhile(db, h, lines)) {
            result.message = costChangedMessage(changed->desc_short);
            return Attempt::CostChanged;
        }
        // The due date is either a piece of SQL or a bound mark, depending on the status. Only
        // status 2 adds a value, and it must be appended here, between the user and the total,
        // because that is where its mark stands in the statement.
        QString dueSql = QStringLiteral("null");
        QVariantList values{h.provId, h.motiveId, h.billNo, h.date, int(lines.size()), h.userId};
        if (h.status == 1) {
            dueSql = QStringLiteral("current_date");
        } else if (h.status == 2) {
            dueSql = QStringLiteral("?");
            values << h.dueDate;
        }
        values << total.toSql() << paid.toSql() << owed.toSql() << h.status << h.compra;
        const int entryId =
            tx.insertReturning(QStringLiteral("insert into DEPOT_IN (id_prov, id_type, bill_no, date_movement, "
                                              "items_count, id_user, DATE_CREATE, DATE_LIMITEPAGO, AMOUNT_TOTAL, "
                                              "AMOUNT_PAGADO, AMOUNT_SALDO, ID_ESTATUS, B_COMPRA) values (?, ?, ?, ?, ?, "
                                              "?, current_date, %1, ?, ?, ?, ?, ?)")
                                   .arg(dueSql),
                               values, QStringLiteral("ID"))
                .toInt();

        // The lines repeat a few statement texts: each is prepared once for the save.
        PreparedStatements statements(db);
        SqlScript script;
        // Only an entry paid at once gets a payment row, for the full total and with the chosen
        // tender.
        if (h.status == 1)
            script.append({QStringLiteral("insert into DEPOT_IN_PAGOS (date_, time_, amount, id_pago, id_out, "
                                          "id_proveedor, id_user, DATE_CAPTURA) values (current_date, current_time, ?, "
                                          "?, ?, ?, ?, current_date)"),
                           {total.toSql(), h.tender, entryId, h.provId, h.userId}});
        for (const InItem &l : lines)
            appendLineStatements(statements, script, entryId, h, l);
        script.append({QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) "
                                      "values (CURRENT_TIMESTAMP, ?, ?, ?, ?, 0)"),
                       {h.userId, QString::fromUtf8(EntryAuditReason), int(qv::audit::EntradaCapturada),
                        entryAuditDetail(lines)}});
        // The statements run strictly in the order queued: payment, then line by line, then the
        // audit record. Later lines thereby see the stock left by earlier ones.
        for (const SqlStatement &st : script)
            statements.run(st.sql, st.values);
        // Called after the entry's own writes and before the commit, so a refusal keeps the entry
        // from being committed. It is called again in each new try that gets this far, so it must
        // bear being repeated.
        if (markTransfer && !markTransfer())
            return Attempt::TransferFailed;
        // A conflict can also show up at the commit itself, so its error is sorted in the same way
        // as that of a failed statement.
        if (!tx.commit()) {
            result.error = tx.error();
            return isUpdateConflict(result.error) ? Attempt::Conflict : Attempt::Failed;
        }
        result.id = entryId;
        return Attempt::Saved;
    } catch (const DbError &e) {
        // Only database errors are turned into an outcome; another kind of exception passes
        // through retried to the caller.
        result.error = QString::fromUtf8(e.what());
        return isUpdateConflict(result.error) ? Attempt::Conflict : Attempt::Failed;
    }
}

// Tries the whole save again while another till's update of the same rows
// wins; `attempt` runs one try in a fresh transaction.
SaveResult retried(const std::function<Attempt(SaveResult &)> &attempt)
{
    constexpr int MaxAttempts = 10;
    SaveResult result;
    // The counter is the result's own field, so the caller learns how many tries were used: a save
    // that meets two conflicts and then succeeds returns 3.
    for (result.attempts = 1; result.attempts <= MaxAttempts; ++result.attempts) {
        switch (attempt(result)) {
        case Attempt::Saved:
            return result;
        case Attempt::TransferFailed:
            result.message = QString::fromUtf8(TransferNotFinished);
            return result;
        case Attempt::CostChanged:
            // The message was already set by attemptSave, which knows the product, so it is not
            // replaced by a general one.
            return result;
        case Attempt::Failed:
            result.message = QString::fromUtf8(SaveFailed);
            return result;
        case Attempt::Conflict:
            conflictPause(result.attempts);
            continue;
        }
    }
    // When the loop runs out the counter stands at 11, so it is set back to the 10 tries really
    // made.
    result.attempts = MaxAttempts;
    result.message = QString::fromUtf8(SaveFailed);
    return result;
}

} // namespace

SaveResult saveInventoryEntry(TdmData &dm, const EntryHeader &header, const std::vector<InItem> &lines,
                              const std::function<bool()> &markTransfer)
{
    return retried([&](SaveResult &result) {
        // Created inside the function so that each try begins with a transaction of its own; one
        // that met a conflict is not used again.
        ScriptTransaction tx(dm);
        return attemptSave(tx, dm.dbQXV2(), header, lines, markTransfer, result);
    });
}

SaveResult saveInventoryEntry(const QSqlDatabase &db, const EntryHeader &header, const std::vector<InItem> &lines)
{
    return retried([&](SaveResult &result) {
        ConnectionTransaction tx(db);
        // The empty function in place of markTransfer makes attemptSave skip the transfer step.
        return attemptSave(tx, db, header, lines, {}, result);
    });
}

} // namespace qv::inventory
