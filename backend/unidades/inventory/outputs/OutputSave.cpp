/*
 * Turns the captured lines into a stored output. readOutputLines loads them from the local table,
 * and saveOutput writes the header first, because its new id goes into every item row, then
 * collects item rows and stock changes in one script that runs just before the commit. Errors come
 * back in the result with id still 0. Stock is not checked here, so the lines must have passed
 * outputStockProblem beforehand.
 */
#include "inventory/outputs/OutputSave.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>

namespace qv::inventory {

namespace {

// Shared by the product updates below: state 1 becomes 2, while 0, 2 or null stay as they are.
const char *StockSent = "B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE)";

QString quantityText(double qty)
{
    // Fifteen significant digits hide binary noise and trailing zeros: 0.1 + 0.2 prints as 0.3 and
    // 2.50 as 2.5.
    return QString::number(qty, 'g', 15);
}

} // namespace

std::vector<OutputLine> readOutputLines(const QSqlDatabase &local)
{
    std::vector<OutputLine> lines;
    // Values are read by position, so the column list and the indexes below must change together.
    // The id order is the order in which the item rows are later written.
    QSqlQuery q = qv::run(local, QStringLiteral(
        "select id_prod, qty, desc_short, price, tax, total, price_orig, obs_, NO_LOTE, b_caducidad, dt_caducidad, "
        "id_lote, precio_costo, precio_venta, is_kit, b_talla, id_talla from in_items order by id"));
    while (q.next()) {
        OutputLine l;
        l.idProd = q.value(0).toInt();
        l.qty = q.value(1).toDouble();
        l.descShort = qv::dbText(q.value(2));
        l.price = Currency::fromVariant(q.value(3));
        l.tax = Currency::fromVariant(q.value(4));
        l.total = Currency::fromVariant(q.value(5));
        l.priceOrig = Currency::fromVariant(q.value(6));
        l.obs = qv::dbText(q.value(7));
        l.noLote = qv::dbText(q.value(8));
        l.bCaducidad = q.value(9).toInt();
        l.dtCaducidad = q.value(10).toDate();
        l.idLote = q.value(11).toInt();
        l.precioCosto = Currency::fromVariant(q.value(12));
        l.precioVenta = Currency::fromVariant(q.value(13));
        l.isKit = q.value(14).toInt();
        l.bTalla = q.value(15).toInt();
        l.idTalla = q.value(16).toInt();
        lines.push_back(l);
    }
    return lines;
}

QString outputAuditDetail(const std::vector<OutputLine> &lines)
{
    QStringList detail;
    for (const OutputLine &l : lines)
        detail << quantityText(l.qty) + QStringLiteral("  ") + l.descShort;
    return detail.join(QLatin1Char('\n'));
}

OutputResult saveOutput(TdmData &dm, const OutputHeader &h, const std::vector<OutputLine> &lines, bool cloudOn)
{
    OutputResult result;
    // A transfer needs both the module and the header's flag; otherwise the flag and the
    // destination branch are both stored as 0, whatever the header says.
    const bool transfer = cloudOn && h.transaction;
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        result.error = tx.error();
        return result;
    }
    int id = 0;
    try {
        // Runs at once inside the transaction, ahead of the script, to obtain the key. items_count
        // is the number of lines, not of units.
        id = tx.insertReturning(
                   QStringLiteral("insert into DEPOT_OUT (id_type, id_from, id_to, date_movement, items_count, notes, "
                                  "id_user, DATE_CREATE, b_online, id_turno, B_TRANSACTION, ID_SUC_DESTINO, ID_RECIBIO, "
                                  "B_RUTA, ID_VENDEDOR, ID_CHOFER) values (?, ?, ?, ?, ?, ?, ?, current_date, 0, 0, ?, ?, "
                                  "?, ?, ?, ?)"),
                   {h.type, h.from, h.to, h.date, int(lines.size()), h.notes, h.idUser, transfer ? 1 : 0,
                    transfer ? h.branchDest : 0, h.idRecibio, h.ruta, h.idVendedor, h.idChofer},
                   QStringLiteral("ID"))
                 .toInt();
        qv::SqlScript script;
        for (const OutputLine &l : lines) {
            script.append({QStringLiteral("insert into DEPOT_OUT_ITEMS (id_out, id_product, qty, price, desc_, tax, "
                                          "total, price_orig, obs_, no_lote, b_caducidad, dt_caducidad, id_lote, "
                                          "precio_costo, precio_venta, b_lote) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?)"),
                           {id, l.idProd, l.qty, l.price.toSql(), l.descShort, l.tax.toSql(), l.total.toSql(),
                            l.priceOrig.toSql(), l.obs, l.noLote, l.bCaducidad,
                            l.dtCaducidad.isValid() ? QVariant(l.dtCaducidad) : QVariant(QMetaType(QMetaType::QDate)),
                            l.idLote, l.precioCosto.toSql(), l.precioVenta.toSql(), l.idLote >= 1 ? 1 : 0}});
            // Selling 3 of a kit that holds 2 of a part lowers that part by 6. The continue then
            // skips the product, size and lot updates, which do not apply to a kit line.
            if (l.isKit == 1) {
                QSqlQuery parts = qv::run(dm.dbQXV2(),
                                          QStringLiteral("select p.ID_PROD, p.qty from products_kits p "
                                                         "left join products pr on pr.id = p.id_prod "
                                                         "where p.id_prodmain = ? and p.ntipo = 0 and pr.f_virtual = 0"),
                                          {l.idProd});
                while (parts.next())
                    script.append({QStringLiteral("update products set %1, inv_qty = inv_qty - ? "
                                                  "where id = ? and F_IS_KIT = 0 and F_VIRTUAL = 0")
                                       .arg(QLatin1String(StockSent)),
                                   {parts.value(1).toDouble() * l.qty, parts.value(0).toInt()}});
                continue;
            }
            // The update subtracts from the current value instead of writing a computed one, so
            // several lines of one product add up: lines of 4 and 2 lower it by 6. The condition
            // leaves kits and virtual products unchanged.
            script.append({QStringLiteral("update products set %1, inv_qty = inv_qty - ? "
                                          "where id = ? and F_IS_KIT = 0 and F_VIRTUAL = 0")
                               .arg(QLatin1String(StockSent)),
                           {l.qty, l.idProd}});
            // A variant's stock is kept beside its product's, so both go down by the same
            // quantity.
            if (l.bTalla == 1)
                script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA - ? where id = ?"),
                               {l.qty, l.idTalla}});
            if (l.idLote > 0)
                script.append({QStringLiteral("update products_lote set qty = qty - ? where id = ?"), {l.qty, l.idLote}});
        }
        // Must come after all the lot updates to catch the lots this output empties. It covers the
        // whole table, not just the lots used here.
        script.append({QStringLiteral("delete from products_lote where qty <= 0"), {}});
        // The commit is tried only when the whole script ran; on either failure the function
        // returns without a commit and without an audit row.
        if (!tx.exec(script) || !tx.commit()) {
            result.error = tx.error();
            return result;
        }
    } catch (const qv::DbError &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.id = id;
    // Reached only after the commit, so the history never reports an output that was not stored.
    dmDatalocal->insert_historial(QStringLiteral("SE CAPTURÓ UNA SALIDA DE PRODUCTOS."), 24, outputAuditDetail(lines), 0);
    return result;
}

} // namespace qv::inventory
