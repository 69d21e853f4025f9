/*
 * Carries an unfinished sale from one opening of a screen to the next through a single row in the
 * local database. keepSale writes the row with the cart's fingerprint; takeKeptSale reads and
 * deletes it, then compares the fingerprint with the cart as it is now. A match alone is not
 * enough: the parked order must also still be held or be locked again. If either test fails, the
 * order is released and the caller gets nothing.
 */
#include "sales/workingcopy/KeptSale.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>
#include <QStringList>

namespace qv::sales {

using qv::run;
using qv::DbError;
using qv::SqlScript;

namespace {
// The screen's state beside the cart it left, in the working copy, so a restart finds it too.
const QString KeptTable = QStringLiteral("create table if not exists till_kept_sale (id integer primary key, "
                                         "id_cliente integer, id_espera integer, id_mesa integer, "
                                         "id_user_mesa integer, b_credito integer, cart text)");

// The kept order's lock, still this program's, or taken again when the program that held it
// is gone (a restart); false when another terminal holds it now or the order is gone.
bool regainOrder(int order)
{
    // A sale without a parked order has no lock to regain.
    if (order <= 0 || dmDatalocal->edicion_propia(order))
        return true;
    SqlScript stale;
    // Clears the lock only if its connection is missing from mon$attachments, Firebird's table of
    // live connections. A lock held by a running program stays, and tomar_edicion then decides who
    // has the order.
    stale.append({QStringLiteral("update tbl_espera e set e.b_edit_mode = 0, e.id_conex_edit = 0, e.terminal_edit = null "
                                 "where e.id = ? and e.b_edit_mode = 1 and not exists (select 1 from mon$attachments a "
                                 "where a.mon$attachment_id = e.id_conex_edit)"),
                  {order}});
    if (!dmData->executeScript(stale))
        return false;
    return dmDatalocal->tomar_edicion(order);
}
} // namespace

// Sorting by id makes the same lines give the same text. An empty cart and a failed read both give
// an empty text, which takeKeptSale does not accept as a match.
QString cartFingerprint()
{
    QStringList rows;
    try {
        QSqlQuery q = run(dmData->dbLocal(), QStringLiteral("select id, seq, id_prod, qty, total, desc_short from parts "
                                                            "order by id"));
        // The multi-argument form of arg fills all places at once, so a description containing
        // something like %1 is not replaced a second time.
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return {};
    }
    return rows.join(QLatin1Char('\n'));
}

void keepSale(const KeptSale &sale)
{
    // Deleting first leaves room for the new row at id 1, so a newer kept sale replaces an older
    // one.
    dmData->executeScriptLocal({{KeptTable, {}},
                                {QStringLiteral("delete from till_kept_sale"), {}},
                                {QStringLiteral("insert into till_kept_sale (id, id_cliente, id_espera, id_mesa, "
                                                "id_user_mesa, b_credito, cart) values (1, ?, ?, ?, ?, ?, ?)"),
                                 {sale.client, sale.order, sale.mesa, sale.userMesa, sale.credit ? 1 : 0, sale.cart}}});
}

std::optional<KeptSale> takeKeptSale()
{
    std::optional<KeptSale> kept;
    try {
        QSqlDatabase local = dmData->dbLocal();
        run(local, KeptTable);
        QSqlQuery q = run(local, QStringLiteral("select id_cliente, id_espera, id_mesa, id_user_mesa, b_credito, cart "
                                                "from till_kept_sale where id = 1"));
        if (q.next())
            kept = KeptSale{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                            q.value(4).toInt() == 1, q.value(5).toString()};
        // Ends the select before the same table is written to.
        q.finish();
        run(local, QStringLiteral("delete from till_kept_sale"));
    } catch (const DbError &e) {
        // If the row was read and only the delete failed, the sale is still judged below.
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (!kept)
        return kept;
    // The lock comes last because regaining it writes to the main database; an empty or changed
    // cart never gets that far.
    if (!kept->cart.isEmpty() && kept->cart == cartFingerprint() && regainOrder(kept->order))
        return kept;
    // A release that fails is only logged; the caller still gets nothing.
    if (kept->order > 0 && !dmDatalocal->liberar_edicion(kept->order))
        TdmData::Bitacora(QStringLiteral("No se liberó el pedido ") + QString::number(kept->order));
    return std::nullopt;
}

} // namespace qv::sales
