// Loading a parked record or a saved document into the working copy, and the
// list of parked records of the "En espera" tab.

#include "sales/editor/DocEditor.h"

#include "core/db/Columns.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/workingcopy/SaleLine.h"

#include <QPainter>
#include <QSqlQuery>
#include <set>

namespace qv::editor {

namespace {

using qv::columns::Column;
using qv::columns::Kind;

Currency cur(double v) { return Currency::fromDouble(v); }
Currency money(const QVariant &v) { return Currency::fromVariant(v); }
// Uses the data module's money rounding, so amounts computed here agree with those rounded
// elsewhere through the same function.
Currency rounded(Currency v) { return dmData->roundMoney(v); }

// tbl_espera_items (i) into the working copy `parts`, by name.
constexpr Column ParkedItemToWorkingCopy[] = {
    {"i.id_prod", "id_prod", Kind::Int}, {"i.code", "code", Kind::Text}, {"i.code_ex", "code_ex", Kind::Text},
    {"i.barcode", "barcode", Kind::Text}, {"i.qty", "qty", Kind::Double}, {"i.qty_return", "qty_Return", Kind::Double},
    {"i.qty_real", "qty_Real", Kind::Double}, {"i.desc_short", "desc_short", Kind::Text},
    {"i.desc_long", "desc_long", Kind::Text}, {"i.price", "price", Kind::Money}, {"i.total", "total", Kind::Money},
    {"i.tax", "tax", Kind::Money}, {"i.precio_real", "precio_real", Kind::Money},
    {"i.price_ex", "price_ex", Kind::Money}, {"i.com_perc", "com_perc", Kind::Double},
    {"i.id_doc", "id_doc", Kind::Int}, {"i.is_kit", "is_kit", Kind::Flag}, {"i.unid", "unid", Kind::Text},
    {"i.typeprod", "typeprod", Kind::Int}, {"i.is_serial", "is_serial", Kind::Int}, {"i.marca", "marca", Kind::Text},
    {"i.modelo_", "modelo_", Kind::Text}, {"i.id_status", "id_status", Kind::Int}, {"i.id_prom", "id_prom", Kind::Int},
    {"i.qty_prom", "qty_prom", Kind::Double}, {"i.desc_prom", "desc_prom", Kind::Text},
    {"i.b_prom", "b_prom", Kind::Int}, {"i.perc_desc", "perc_desc", Kind::Double},
    {"i.cdescindividual", "cDescIndividual", Kind::Money}, {"i.b_new", "b_new", Kind::Double},
    {"i.qty_entregado", "qty_entregado", Kind::Double}, {"i.clv_unidad", "clv_unidad", Kind::Text},
    {"i.clv_producto", "clv_producto", Kind::Text}, {"i.f_virtual", "f_virtual", Kind::Int},
    {"i.id_moneda", "id_moneda", Kind::Int}, {"i.cambio", "cambio", Kind::Money}, {"i.moneda", "moneda", Kind::Text},
    {"i.clv_iva", "clv_iva", Kind::Text}, {"i.tasa_cuota_iva", "tasa_cuota_iva", Kind::Text},
    {"i.factor_iva", "factor_iva", Kind::Text}, {"i.unitario_neto", "unitario_neto", Kind::Money},
    {"i.importe_neto", "importe_neto", Kind::Money}, {"i.monto_desc", "monto_desc", Kind::Money},
    {"i.b_talla", "b_talla", Kind::Int}, {"i.id_talla", "id_talla", Kind::Int}, {"i.obs_", "obs_", Kind::Text},
    {"i.id_type_inv", "id_type_inv", Kind::Int}, {"i.b_print", "B_PRINT", Kind::Int},
    {"i.b_estatus_cocina", "B_ESTATUS_COCINA", Kind::Int}, {"i.peso_individual", "peso_individual", Kind::Double},
    {"i.peso_total", "peso_total", Kind::Double}, {"i.id_tax", "id_tax", Kind::Int},
    {"i.b_caducidad", "b_caducidad", Kind::Int}, {"i.no_lote", "NO_LOTE", Kind::Text},
    {"i.id_lote", "id_lote", Kind::Int}, {"i.id_proveedor", "id_proveedor", Kind::Int},
    {"i.id_precio", "id_precio", Kind::Int}, {"i.str_precio", "str_precio", Kind::Text},
    {"i.area_entrega", "AREA_ENTREGA", Kind::Text}, {"i.b_tarifarenta", "B_TARIFARENTA", Kind::Int},
    {"i.b_cuenta_predial", "B_CUENTA_PREDIAL", Kind::Int}, {"i.no_cuenta_predial", "NO_CUENTA_PREDIAL", Kind::Text},
    {"i.b_estatus_existencia", "B_ESTATUS_EXISTENCIA", Kind::Int}, {"i.qty_compra", "QTY_COMPRA", Kind::Double},
    {"i.desc_sustituido", "DESC_SUSTITUIDO", Kind::Text}, {"i.qty_sustituido", "QTY_SUSTITUIDO", Kind::Double},
    {"i.b_no_se_cubrio_qty", "B_NO_SE_CUBRIO_QTY", Kind::Int}, {"i.qty_no_cubierto", "QTY_NO_CUBIERTO", Kind::Double},
    {"i.no_comanda", "NO_COMANDA", Kind::Int}, {"i.date_comanda", "DATE_COMANDA", Kind::Date},
    {"i.time_comanda", "TIME_COMANDA", Kind::Text},
};

} // namespace

// Copies a parked record into the working copy without emptying it first. The header and the lines
// are read separately, so h.found tells whether the record exists, and h.seqs maps each stored
// line number to the number it received.
ParkedHeader cargarDataespera(int idEspera)
{
    ParkedHeader h;
    QSqlDatabase main = dmData->dbQXV2();
    QSqlDatabase local = dmData->dbLocal();
    QSqlQuery hq = qv::run(main, QStringLiteral("select notas_, tipo_oper, name, id_mesa, id_user, id_cliente, b_online, "
                                                "id_online, date_ from tbl_espera where id = ?"),
                           {idEspera});
    if (hq.next()) {
        h.found = true;
        h.notas = qv::dbText(hq.value(0));
        h.tipoOper = hq.value(1).toInt();
        h.name = qv::dbText(hq.value(2));
        h.idMesa = hq.value(3).toInt();
        h.idUser = hq.value(4).toInt();
        h.idCliente = hq.value(5).toInt();
        h.bOnline = hq.value(6).toInt();
        h.idOnline = hq.value(7).toInt();
        h.date = hq.value(8).toDate();
    }
    // One column list drives the select, the insert and the values, so the three stay in the same
    // order. A new column belongs in the table above and not in the SQL texts.
    const qv::columns::ColumnList cols(ParkedItemToWorkingCopy);
    // Five columns follow the list: seq, expiry date, its text, picture and stock, read below as n
    // to n + 4. The left joins keep lines whose product no longer exists, and a line with a size
    // takes the stock of that size.
    QSqlQuery items = qv::run(
        main,
        QStringLiteral("select ") + qv::columns::selectList(cols)
            + QStringLiteral(", i.seq, i.dt_caducidad, i.strdt_caducidad, "
                             "case when i.typeprod = 100 then null else p.pic_big end, "
                             "case when i.b_talla = 1 then t.existencia else p.inv_qty end "
                             "from tbl_espera_items i left join products p on p.id = i.id_prod "
                             "left join products_tallascolores t on t.id = i.id_talla "
                             "where i.id_espera = ? order by i.seq"),
        {idEspera});
    // These six names must stay in the order in which the values are appended below, since the
    // insert binds by position.
    const QString insert = qv::columns::insertSql(
        QStringLiteral("parts"), cols,
        {QStringLiteral("id"), QStringLiteral("seq"), QStringLiteral("dt_caducidad"), QStringLiteral("strdt_caducidad"),
         QStringLiteral("foto"), QStringLiteral("qty_inv")});
    const int n = int(cols.size());
    // Start of the range for lines whose own number is already in use.
    int renumber = 100000;
    while (items.next()) {
        // Each line is guarded on its own: a database error is logged and the next line is still
        // loaded. If the insert itself fails, the line gets no entry in h.seqs.
        try {
            const int storedSeq = items.value(n).toInt();
            int seq = storedSeq;
            const auto taken = [&local](int s) {
                return qv::scalarInt(local, QStringLiteral("select count(*) from parts where seq = ?"), {s}) > 0;
            };
            // A stored number is kept when it is free. If 3 is taken the line becomes 100000 and
            // the next clash looks from 100001. The test runs against the table, so it also sees
            // lines inserted earlier in this loop.
            if (taken(seq)) {
                while (taken(renumber))
                    ++renumber;
                seq = renumber++;
            }
            // This id, and not the seq, links the line with its rows in parts_impuestos.
            const int id = dmDatalocal->id_partslocal();
            QVariantList values = qv::columns::values(items, cols);
            // Lines without the lot flag get a null expiry date and an empty text, whatever the
            // parked row holds.
            const bool lot = items.value("b_caducidad").toInt() == 1;
            values << id << seq << (lot ? items.value(n + 1) : QVariant()) << (lot ? qv::dbText(items.value(n + 2)) : QString())
                   << items.value(n + 3) << items.value(n + 4).toDouble();
            qv::run(local, insert, values);
            // Recorded once the insert has succeeded, so the map holds just lines that are really
            // in the working copy.
            h.seqs[storedSeq] = seq;
            // The stored taxes belong to the stored seq, whatever number the line now has.
            QSqlQuery taxes = qv::run(main, QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, "
                                                           "importe_individual, order_ from tbl_espera_items_imp "
                                                           "where id_master = ? and id_parts = ?"),
                                      {storedSeq, idEspera});
            // The column names of the tax table mislead: id_master is matched with the line's
            // stored seq and id_parts with the parked record's id. The copied rows use id_parts
            // for the new line id.
            qv::SqlScript script;
            // Each statement takes its id from the current maximum plus one, so the inserts must
            // run one after another for every row to see the one before.
            while (taxes.next())
                script << qv::SqlStatement{
                    QStringLiteral("insert into parts_impuestos(id,id_parts,importe,tasaocuota,tipofactor,impuesto,"
                                   "base,importe_individual,order_) values ((select coalesce(max(id),0) + 1 from "
                                   "parts_impuestos),?,?,?,?,?,?,?,?)"),
                    {id, taxes.value(0).toDouble(), qv::dbText(taxes.value(1)), qv::dbText(taxes.value(2)),
                     qv::dbText(taxes.value(3)), taxes.value(4).toDouble(), taxes.value(5).toDouble(),
                     taxes.value(6).toInt()}};
            dmData->executeScriptLocal(script);
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QString::fromUtf8(e.what()));
        }
    }
    return h;
}

// Loads a saved document by recalculating it: the tax-included price is split again with today's
// taxes and all amounts are turned into pesos. Lines are appended under new numbers, in the
// document's order.
void cargarDocumento(int idDocument, bool multiTax)
{
    QSqlDatabase main = dmData->dbQXV2();
    QSqlDatabase local = dmData->dbLocal();
    const QString peso = qv::dbText(qv::scalar(main, QStringLiteral("select desc_ from cat_stmoneda where status = 1 and id = 1")));
    // Lines with a zero or negative precio_real are left out. The exchange rate comes from the
    // active currency row and is 1 if there is none, and a line with a size shows that size's
    // stock.
    QSqlQuery q = qv::run(main, QStringLiteral(
        "select dp.id_prod, dp.code, dp.code_ex, dp.barcode, u.clave, p.clv_productosat, u.name, dp.qty, dp.desc_short, "
        "dp.desc_long, dp.clv_iva, dp.tasa_cuota_iva, dp.factor_iva, dp.precio_real, dp.perc_desc, dp.price_ex, "
        "m.name, dp.com_perc, p.f_virtual, dp.obs_, case when dp.b_talla = 1 then t.existencia else p.inv_qty end, "
        "dp.id_type_inv, dp.id_tax, dp.id_lote, dp.b_lote, dp.dt_caducidad, dp.no_lote, dp.area_entrega, "
        "dp.b_cuenta_predial, dp.no_cuenta_predial, coalesce(s.cambio,1) "
        "from documents_parts dp left join products p on p.id = dp.id_prod "
        "left join cat_units u on u.id = p.id_unit left join cat_brands m on m.id = p.id_brand "
        "left join cat_stmoneda s on s.id = dp.id_moneda and s.status = 1 "
        "left join products_tallascolores t on t.id = dp.id_talla "
        "where dp.id_doc = ? and dp.precio_real > 0 order by dp.seq"),
        {idDocument});
    while (q.next()) {
        const int product = q.value(0).toInt();
        const Currency p = money(q.value(13));
        const double d = q.value(14).toDouble();
        int idTax = q.value(22).toInt();
        QString clvIva = qv::dbText(q.value(10)), tasa = qv::dbText(q.value(11));
        double t = 0;
        qv::sales::UnitPrice ab;
        if (multiTax) {
            // With several taxes the net price is found first and the tax is then calculated on
            // it. The rate t stays 0 on this path.
            ab.price = cur(dmDatalocal->price_notimpuestos(product, p));
            ab.tax = cur(dmDatalocal->sum_impuestos(product, ab.price));
        } else {
            // The product's present tax replaces the one saved in the document. A line without a
            // product keeps its stored tax id, key and rate.
            if (product > 0) {
                idTax = dmData->getIdTax(product);
                QSqlQuery tx = qv::run(main, QStringLiteral("select clave, valor_tasa from cat_taxes where id = ?"), {idTax});
                clvIva = tx.next() ? qv::dbText(tx.value(0)) : QString();
                // isValid is still false when next found no row, so a missing tax gives an empty
                // key and a zero rate.
                tasa = tx.isValid() ? qv::dbText(tx.value(1)) : QStringLiteral("0.000000");
            }
            t = dmData->GetTaxPerc(idTax);
            ab = qv::sales::splitPrice(product, p, true, false, t);
        }
        // v and g keep the net and tax-included unit price before the discount. The stored list
        // price and the discount amounts are based on them, while line carries the price after it.
        const Currency v = ab.price;
        const Currency g = ab.price + ab.tax;
        qv::sales::UnitPrice line = ab;
        // The discount is taken from the tax-included price and the result is split again, so net
        // and tax fall together: 116 less 10 percent is 104.40 before the split.
        if (d > 0)
            line = qv::sales::splitPrice(product, g * cur(1 - d / 100.0), true, multiTax, t);
        Currency c = money(q.value(30));
        // A rate of zero or less would wipe out or reverse the amounts, so it counts as 1.
        if (c <= Currency())
            c = cur(1);
        // One rate for every amount of the line; the line is then in pesos.
        const Currency n = cur(q.value(7).toDouble());
        const Currency price = line.price * c, tax = line.tax * c;
        const Currency unitario = v * c;
        const Currency importe = n * unitario;
        // The discount is rounded per unit and then multiplied. With a unit of 100, 10 percent and
        // 3 pieces, importe is 300, the unit discount 10 and monto 30.
        const Currency descInd = rounded(unitario * cur(d / 100.0));
        const Currency monto = n * descInd;
        const int id = dmDatalocal->id_partslocal();
        // A document line without a factor type is given "Tasa".
        const QString factor = qv::dbText(q.value(12)).isEmpty() ? QStringLiteral("Tasa") : qv::dbText(q.value(12));
        // Currency and rate are written as the constants 1 and 1 because the amounts are already
        // converted. price, tax and total are after the discount, while precio_real and
        // unitario_neto are before it. The values bind by position, so a new column needs its
        // place in all three lists.
        qv::run(local, QStringLiteral(
            "insert into parts (id, seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, qty, desc_short, "
            "desc_long, clv_iva, tasa_cuota_iva, factor_iva, price, tax, precio_real, total, price_ex, marca, "
            "unitario_neto, importe_neto, perc_desc, cDescIndividual, monto_desc, com_perc, f_virtual, id_moneda, cambio, "
            "moneda, obs_, qty_inv, id_type_inv, id_tax, id_lote, b_caducidad, dt_caducidad, strdt_caducidad, NO_LOTE, "
            "AREA_ENTREGA, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL) values (?,?,?,?,?,?,?,?,?,?,?, ?,?,?,?,?,?,?,?,?,?, "
            "?,?,?,?,?,?,?,1,1, ?,?,?,?,?,?,?,?,?,?, ?,?,?)"),
            {id, dmDatalocal->seq_partslocal(), product, qv::dbText(q.value(1)), qv::dbText(q.value(2)),
             qv::dbText(q.value(3)), qv::dbText(q.value(4)), qv::dbText(q.value(5)), qv::dbText(q.value(6)),
             q.value(7).toDouble(), qv::dbText(q.value(8)), qv::dbText(q.value(9)), clvIva, tasa, factor,
             price.toSql(), tax.toSql(), (g * c).toSql(), rounded(n * (price + tax)).toSql(),
             money(q.value(15)).toSql(), qv::dbText(q.value(16)), unitario.toSql(), importe.toSql(), d,
             descInd.toSql(), monto.toSql(), q.value(17).toDouble(), q.value(18).toInt(), peso,
             qv::dbText(q.value(19)), q.value(20).toDouble(), q.value(21).toInt(), idTax, q.value(23).toInt(),
             q.value(24).toInt(), q.value(25), q.value(25).toDate().toString(QStringLiteral("dd/MM/yyyy")),
             qv::dbText(q.value(26)), qv::dbText(q.value(27)), q.value(28).toInt(), qv::dbText(q.value(29))});
        // The taxes are calculated on the amount after the discount, 300 - 30 = 270 in the example
        // above, and are tied to the line by its id.
        if (multiTax)
            dmDatalocal->save_localimpuestos(id, product, q.value(7).toDouble(), (importe - monto).toDouble());
    }
}

// Lists parked records within a range of operation types, oldest id first, and narrows them to one
// date_e when byDate is set.
std::vector<ParkedRow> selectPedidos(bool byDate, int operFrom, int operTo, const QDate &dateE)
{
    // The wide range stands for all users. When the module restricts the view, both ends become
    // the current user, so the same BETWEEN serves both cases.
    int userFrom = 0, userTo = 10000000;
    if (dmData->verificate_showpendientesUser())
        userFrom = userTo = dmData->FIdUser;
    // The subquery counts the record's items whose b_estatus_cocina is below 3, with null taken as
    // 0. That count, and not a stored state, becomes r.estatus.
    QString sql = QStringLiteral(
        "select t.id, t.id_cliente, t.name, t.notas_, t.tipo, t.id_user, t.date_, e.name, t.b_online, c.no_cliente, "
        "t.id_tipodoc, t.id_formapago, f.name, t.id_online, t.tipo_oper, t.b_edit_mode, "
        "(select count(*) from tbl_espera_items i where i.id_espera = t.id and coalesce(i.b_estatus_cocina,0) < 3), "
        "t.date_e, t.time_e, k.name, t.id_mesa, t.b_pagado "
        "from tbl_espera t left join cat_employees e on e.id = t.id_user "
        "left join cat_clients c on c.id = t.id_cliente left join cat_client_class k on k.id = c.id_class "
        "left join cat_pmtmtd f on f.id = t.id_formapago "
        "where t.id_user between ? and ? and t.tipo_oper between ? and ?");
    QVariantList values{userFrom, userTo, operFrom, operTo};
    // The condition and its value are added together at the end, which keeps the placeholders in
    // step with the list.
    if (byDate) {
        sql += QStringLiteral(" and t.date_e = ?");
        values << dateE;
    }
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql + QStringLiteral(" order by t.id"), values);
    // The position in this list is the tipo_oper value, so the order matters. A number outside it
    // leaves the description empty.
    static const QStringList kTipos{QStringLiteral("Temporal"), QStringLiteral("Para Comedor"), QStringLiteral("Por Enviar"),
                                    QStringLiteral("Enviado a domicilio"), QStringLiteral("Venta rápida")};
    std::vector<ParkedRow> rows;
    while (q.next()) {
        ParkedRow r;
        r.id = q.value(0).toInt();
        r.idCliente = q.value(1).toInt();
        r.notas = qv::dbText(q.value(3));
        r.name = qv::dbText(q.value(2));
        // Notes that are not blank are shown behind the name, as in "Mesa 4 (sin prisa)", while
        // r.notas keeps the plain text.
        if (!r.notas.trimmed().isEmpty())
            r.name += QStringLiteral(" (") + r.notas + QStringLiteral(")");
        r.tipo = q.value(4).toInt();
        r.idUser = q.value(5).toInt();
        r.date = q.value(6).toDateTime();
        r.usuario = qv::dbText(q.value(7));
        r.bOnline = q.value(8).toInt();
        r.noCliente = qv::dbText(q.value(9));
        r.idTipoDoc = q.value(10).toInt();
        r.idFormaPago = q.value(11).toInt();
        r.formaPago = qv::dbText(q.value(12));
        r.idOnline = q.value(13).toInt();
        r.tipoOper = q.value(14).toInt();
        r.descTipo = r.tipoOper >= 0 && r.tipoOper < kTipos.size() ? kTipos[r.tipoOper] : QString();
        r.bEditMode = q.value(15).toInt();
        r.estatus = q.value(16).toInt();
        r.dateE = q.value(17).toDate();
        // A record without a time gives an empty text here, because an invalid QTime formats to
        // nothing.
        r.timeE = q.value(18).toTime().toString(QStringLiteral("HH:mm"));
        r.claseCliente = qv::dbText(q.value(19));
        r.idMesa = q.value(20).toInt();
        r.bPagado = q.value(21).toInt();
        rows.push_back(r);
    }
    return rows;
}

// Deletes the records one by one and returns how many went. A failed deletion does not stop the
// rest, but it is neither counted nor written to the history.
int deleteParked(const std::vector<std::pair<int, QString>> &records, const QString &reason)
{
    int deleted = 0;
    for (const auto &[id, name] : records) {
        QStringList detail;
        // The lines are read before the deletion, since the history entry needs their contents and
        // they could not be read afterwards.
        QSqlQuery items = qv::run(dmData->dbQXV2(), QStringLiteral("select seq, qty, desc_short, price, tax, total, "
                                                                   "precio_real from tbl_espera_items where id_espera = ? "
                                                                   "order by seq"),
                                  {id});
        // One text per line, its fields joined by a bar in the order of the select: seq, quantity,
        // description, price, tax, total and precio_real.
        while (items.next())
            detail << QStringList{items.value(0).toString(), items.value(1).toString(), qv::dbText(items.value(2)),
                                  money(items.value(3)).toString(2), money(items.value(4)).toString(2),
                                  money(items.value(5)).toString(2), money(items.value(6)).toString(2)}
                          .join(QLatin1Char('|'));
        if (!dmData->delete_dataespera(id))
            continue;
        // The history entry is written after the deletion has succeeded, with the user's reason on
        // a new line if one was given.
        QString motivo = QStringLiteral("Eliminación del registro en espera de : ") + name;
        if (!reason.isEmpty())
            motivo += QStringLiteral("\n\r") + reason;
        dmDatalocal->insert_historial(motivo, 3, detail.join(QLatin1Char('\n')), id);
        ++deleted;
    }
    return deleted;
}

} // namespace qv::editor

namespace qv::editor {

// An id of 0 asks for the main client. If no row matches, the untouched ClientInfo is returned, so
// callers must be ready for a result without data.
ClientInfo readClient(int id)
{
    ClientInfo c;
    QSqlDatabase main = dmData->dbQXV2();
    // "first 1" limits the answer to one row even if several clients are marked as main.
    QSqlQuery q = id == 0
        ? qv::run(main, QStringLiteral("select first 1 id,name,no_cuenta,b_tipo,rfc,ID_RETISR,B_RETISR from cat_clients "
                                       "where b_main = 1"))
        : qv::run(main, QStringLiteral("select id,name,no_cuenta,b_tipo,rfc,ID_RETISR,B_RETISR from cat_clients where id = ?"),
                  {id});
    if (!q.next())
        return c;
    c.id = q.value(0).toInt();
    c.name = qv::dbText(q.value(1));
    c.cuenta = qv::dbText(q.value(2));
    c.tipo = q.value(3).toInt();
    c.rfc = qv::dbText(q.value(4));
    // The withholding id counts when its flag is 1; otherwise 0 is returned even if an id is
    // stored.
    c.idRetIsr = q.value(6).toInt() == 1 ? q.value(5).toInt() : 0;
    // The id read from the row is used and not the argument, which may be 0 for the main client.
    // With no unapplied rows of types 1 and 2 the sum is 0.
    c.saldo = money(qv::scalar(main, QStringLiteral("select coalesce(sum(s.monto),0) suma from saldos s where s.f_aplicate = 0 "
                                                    "and (s.id_tipo in (1,2)) and s.id_cliente = ?"),
                               {c.id}));
    c.adeudo = dmData->adeudos_cliente(c.id);
    return c;
}

namespace {

// Shared reader for the selection lists. The query must give id, name and key in that order; a
// query with two columns leaves the key empty.
std::vector<IdName> idNames(const QString &sql, const QVariantList &values = {})
{
    std::vector<IdName> out;
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql, values);
    while (q.next())
        out.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), q.value(2).isValid() ? qv::dbText(q.value(2)) : QString()});
    return out;
}

} // namespace

std::vector<IdName> paymentMethods()
{
    return idNames(QStringLiteral("select m.id,m.name,m.clave from sat_cat_metodopago m order by m.id"));
}

// Depends on the payment method chosen: a method without forms gives an empty list.
std::vector<IdName> paymentForms(int idMetodo)
{
    return idNames(QStringLiteral("select m.id,m.name,m.clave from cat_pmtmtd m where m.id_metodopago = ? order by m.id"),
                   {idMetodo});
}

// Client type 1 gets the uses flagged b_moral; every other value, 0 included, gets those flagged
// b_fisica.
std::vector<IdName> cfdiUses(int tipoCliente)
{
    return idNames(tipoCliente == 1
                       ? QStringLiteral("select id, desc_, clave from sat_cat_usocfdi where b_moral = 1 order by id")
                       : QStringLiteral("select id, desc_, clave from sat_cat_usocfdi where b_fisica = 1 order by id"));
}

std::vector<IdName> retentionRates()
{
    return idNames(QStringLiteral("select id, name, clave from cat_taxes where tipo = 3 order by id"));
}

// Finds active products that contain the text in a description, a code or the barcode, without
// regard to case. Blank text becomes "%%", which matches every value that is not null, so it lists
// nearly the whole catalogue.
std::vector<SearchRow> searchProducts(const QString &text)
{
    std::vector<SearchRow> rows;
    const QString pattern = QStringLiteral("%") + text.trimmed().toUpper() + QStringLiteral("%");
    // The casts give the parameters a length of their own; otherwise Firebird sizes them by the
    // compared column and a longer search text raises a truncation error. Being the main price is
    // part of the join, so a product without one stays in the list at price 0. A product without a
    // category also stays.
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral(
        "select p.id, p.code, p.barcode, p.desc_short, c.name, b.name, g1.name, g2.name, u.name, p.id_tax, "
        "round(coalesce(pp.price,0),6), p.inv_qty, p.f_virtual, p.f_is_weighted, p.b_lote, v.name, p.desc_long "
        "from products p left join cat_provs v on v.id = p.id_prov left join cat_brands b on b.id = p.id_brand "
        "left join cat_cats c on c.id = p.id_cat left join cat_group1 g1 on g1.id = p.id_group1 "
        "left join cat_group2 g2 on g2.id = p.id_group2 left join cat_units u on u.id = p.id_unit "
        "left join products_prices pp on pp.id_product = p.id and pp.is_main = 1 "
        "where p.b_activate = 1 and coalesce(c.b_notventa,0) <> 1 and (upper(trim(p.desc_short)) like cast(? as varchar(8191)) "
        "or upper(trim(p.code)) like cast(? as varchar(8191)) or upper(trim(p.barcode)) like cast(? as varchar(8191)) or upper(trim(p.code_ex)) like cast(? as varchar(8191)) "
        "or upper(p.desc_long) like cast(? as varchar(8191))) order by p.desc_short"),
        {pattern, pattern, pattern, pattern, pattern});
    while (q.next()) {
        SearchRow r;
        r.id = q.value(0).toInt();
        r.code = qv::dbText(q.value(1));
        r.barcode = qv::dbText(q.value(2));
        r.desc = qv::dbText(q.value(3));
        r.categoria = qv::dbText(q.value(4));
        r.marca = qv::dbText(q.value(5));
        r.grupo1 = qv::dbText(q.value(6));
        r.grupo2 = qv::dbText(q.value(7));
        r.unidad = qv::dbText(q.value(8));
        r.idTax = q.value(9).toInt();
        r.precioVenta = money(q.value(10));
        r.invQty = q.value(11).toDouble();
        r.fVirtual = q.value(12).toInt();
        r.weighted = q.value(13).toInt();
        r.bLote = q.value(14).toInt();
        r.proveedor = qv::dbText(q.value(15));
        r.descLong = qv::dbText(q.value(16));
        rows.push_back(r);
    }
    return rows;
}

// The empty third column fills the key that idNames expects.
std::vector<IdName> cardCategories()
{
    return idNames(QStringLiteral("select c.id, c.name, '' from cat_cats c where c.b_show = 1 order by c.id"));
}

// Reads the picture bytes of each product together with its texts, so a large category costs
// memory and time in one go.
std::vector<CardProduct> categoryProducts(int idCat)
{
    std::vector<CardProduct> rows;
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select p.id, p.code, p.desc_short, p.pic_big from products p "
                                         "where p.id_cat = ? order by p.id"),
                          {idCat});
    while (q.next())
        rows.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), qv::dbText(q.value(2)), q.value(3).toByteArray()});
    return rows;
}

// A missing product and a product without a picture both give an empty array.
QByteArray productPicture(int idProd)
{
    return qv::scalar(dmData->dbQXV2(), QStringLiteral("select pic_big from products where id = ?"), {idProd})
        .toByteArray();
}

// Without a CONFIG row the defaults of CardSettings apply. The column numbers below follow the
// order of the select.
CardSettings cardSettings()
{
    CardSettings s;
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select N_SIZE_IMG,N_TIPO_IMG,N_SIZE_DESC,N_SIZE_CODE,N_SIZE_CATEGORIA,"
                                         "B_VIEW_IMG,B_VIEW_CODE from config where id = 1"));
    if (!q.next())
        return s;
    // Null, zero and negative sizes fall back to the given number of lines, so a card part cannot
    // shrink to nothing through an unset value.
    const auto lines = [&q](int column, int otherwise) {
        const int n = q.value(column).toInt();
        return n > 0 ? n : otherwise;
    };
    s.pictureLines = lines(0, 4);
    // Taken as it is, with no fallback: null reads as 0, which fitCardPicture treats as filling
    // the box.
    s.fit = q.value(1).toInt();
    s.descLines = lines(2, 1);
    s.codeLines = lines(3, 1);
    s.categoryLines = lines(4, 1);
    s.showPicture = q.value(5).toInt() == 1;
    s.showCode = q.value(6).toInt() == 1;
    return s;
}

// Draws the picture centred on a transparent image of exactly the box's size, so every card
// picture has equal dimensions. An empty picture gives the bare transparent box.
QImage fitCardPicture(const QImage &picture, const QSize &box, int fit)
{
    QImage card(box, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    if (picture.isNull() || box.isEmpty())
        return card;
    QSize size = picture.size();
    // Mode 0 fills the box and may crop, 1 shrinks a larger picture but does not enlarge a small
    // one, 3 fits it whole and 4 stretches it. Any other mode keeps the natural size. For a 200 x
    // 100 picture in a 100 x 100 box, mode 0 gives 200 x 100 and modes 1 and 3 give 100 x 50.
    switch (fit) {
    case 0: size.scale(box, Qt::KeepAspectRatioByExpanding); break;
    case 1:
        if (size.width() > box.width() || size.height() > box.height())
            size.scale(box, Qt::KeepAspectRatio);
        break;
    case 3: size.scale(box, Qt::KeepAspectRatio); break;
    case 4: size = box; break;
    default: break;
    }
    QPainter p(&card);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half the spare room goes on each side. If the picture is larger the offset is negative: a
    // width of 200 in a box of 100 starts at -50, and the painter clips 50 from either side.
    const QRect target((box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(),
                       size.height());
    p.drawImage(target, picture);
    return card;
}

// Gives the products that are in stock or virtual and whose code occurs once in the view. The
// count covers the whole view before the stock filter, so a code on two rows is left out even if
// just one of them has stock.
QString associationQuery()
{
    return QStringLiteral("select * from asociacion_view v\n"
                          "where (v.inv_qty > 0 or v.f_virtual = 1)\n"
                          "and (v.code in (SELECT p.code FROM asociacion_view p GROUP BY p.code HAVING COUNT(p.code)=1))");
}

} // namespace qv::editor
