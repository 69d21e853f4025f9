/*
 * Runs a warehouse hand-over from the list of pending sales to the written order. pendingDocuments
 * lists the sales; loadOrderLines copies the lines still owed by one of them into the terminal's
 * tbl_ordenentrega, where selectAll and setLine record what leaves now. orderLines reads that
 * table back into a Delivery, which goes through checkDelivery first and saveDelivery second. The
 * main database holds sales, orders and stock, while the local one holds just the working copy, so
 * ticking lines changes nothing for other terminals. deliveryOrders and filterRefusal serve the
 * list of orders already written.
 */
#include "accounts/warehouse/WarehouseDelivery.h"

#include "accounts/stored/StoredSave.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::acct::warehouse {

// Lists marked documents of class 0 or 1, oldest first, with the id breaking ties within a day.
// The left join keeps a sale whose client is not in the catalogue; its c.id is then null and
// idClient becomes 0. Columns are read by position, so the select list and the indexes below must
// change together.
std::vector<PendingDocument> pendingDocuments(const QSqlDatabase &main)
{
    std::vector<PendingDocument> rows;
    QSqlQuery q = run(main, QStringLiteral("select d.id, c.id id_cliente, d.doc_no, d.doc_date, c.name Cliente, "
                                           "d.B_DESCONTADO, D.ID_CHOFER from documents d left join cat_clients c "
                                           "on c.id = d.id_client where d.b_orden_entrega = 1 and (d.id_class in (0,1)) "
                                           "order by d.doc_date, d.id"));
    while (q.next()) {
        PendingDocument d;
        d.id = q.value(0).toInt();
        d.idClient = q.value(1).toInt();
        d.docNo = dbText(q.value(2));
        d.docDate = q.value(3).toDate();
        d.client = dbText(q.value(4));
        d.descontado = q.value(5).toInt();
        d.idChofer = q.value(6).toInt();
        rows.push_back(d);
    }
    return rows;
}

// Clears the same mark that pendingDocuments selects on and that saveDelivery clears at the end.
// It does not look at what is still owed, so a half-delivered document leaves the list as well.
bool removePending(TdmData &dm, int idDoc)
{
    return dm.executeScript({{QStringLiteral("update documents d set d.b_orden_entrega = 0 where d.id = ?"), {idDoc}}});
}

namespace {

// Shared reader for the transport lists: the query must give the id in the first column and the
// text to show in the second.
std::vector<Choice> choices(const QSqlDatabase &main, const QString &sql)
{
    std::vector<Choice> rows;
    QSqlQuery q = run(main, sql);
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return rows;
}

// Stock leaves a product as a sale takes it: services keep theirs, and a product
// already sent to the cloud is marked changed.
SqlStatement stockOut(int product, double qty)
{
    // The values follow the order of the question marks, quantity first and product second. The
    // F_VIRTUAL test guards the whole row, so a service keeps its B_SENDONLINE too. That mark goes
    // from 1 to 2 and keeps its value in the other cases.
    return {QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE), "
                           "inv_qty = inv_qty - ? where id = ? and F_VIRTUAL = 0"),
            {qty, product}};
}

} // namespace

std::vector<Choice> drivers(const QSqlDatabase &main)
{
    return choices(main, QStringLiteral("select id, name from cat_choferes order by name"));
}

// Joins plate and year into one text. Each part falls back to an empty text because joining with
// null would make the whole name null.
std::vector<Choice> trucks(const QSqlDatabase &main)
{
    return choices(main, QStringLiteral("select id, coalesce(placa, '') || ' ' || coalesce(year_, '') from cat_camiones "
                                        "order by placa"));
}

// Reads the document from the main database, then empties and refills the local table with one
// script, so the rows of the document shown before do not mix with the new ones. The code comes
// from the sale line, then from the product, then 'S/D'. A line without a product gets id_prod 0,
// which the later steps take as having no stock.
bool loadOrderLines(TdmData &dm, int idDoc)
{
    QSqlQuery q = run(dm.dbQXV2(),
                      QStringLiteral("select dp.id, coalesce(dp.id_prod, 0), coalesce(dp.qty, 0), dp.desc_short, "
                                     "coalesce(nullif(trim(dp.unid), ''), 'S/D'), coalesce(dp.qty_entregado, 0), "
                                     "coalesce(nullif(trim(dp.code), ''), nullif(trim(p.code), ''), 'S/D'), "
                                     "coalesce(p.f_is_kit, 0), coalesce(dp.id_type_inv, 0), coalesce(dp.b_talla, 0), "
                                     "coalesce(p.f_virtual, 0), coalesce(dp.id_talla, 0) from documents_parts dp "
                                     "left join products p on p.id = dp.id_prod where dp.id_doc = ? order by dp.seq, dp.id"),
                      {idDoc});
    SqlScript script{{QStringLiteral("delete from tbl_ordenentrega;"), {}}};
    // Lines with nothing left to hand over are skipped: sold 5 and delivered 5 is left out, sold 5
    // and delivered 3 goes in.
    while (q.next()) {
        if (q.value(2).toDouble() <= q.value(5).toDouble())
            continue;
        // The two fixed zeros are procesar and qty_salida, so a freshly loaded line starts
        // unticked with nothing leaving. The other twelve columns take the twelve values in the
        // same order.
        script.append({QStringLiteral("insert into tbl_ordenentrega (id_parts, id_prod, qty, desc_short, unidad, "
                                      "qty_entregado, procesar, qty_salida, code, is_kit, id_type_inv, b_talla, "
                                      "f_virtual, id_talla) values (?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)"),
                       {q.value(0), q.value(1), q.value(2).toDouble(), dbText(q.value(3)), dbText(q.value(4)),
                        q.value(5).toDouble(), dbText(q.value(6)), q.value(7), q.value(8), q.value(9), q.value(10),
                        q.value(11)}});
    }
    return dm.executeScriptLocal(script);
}

// The rowid order is the order in which loadOrderLines inserted the lines, that is by seq and id.
// The window loads its grid from here and builds the Delivery from here too, so Refusal::line can
// be used directly as a grid row.
std::vector<OrderLine> orderLines(const QSqlDatabase &local)
{
    std::vector<OrderLine> rows;
    QSqlQuery q = run(local, QStringLiteral("select id_parts, id_prod, qty, qty_entregado, qty_salida, procesar, "
                                            "desc_short, unidad, code, is_kit, b_talla, f_virtual, id_talla, id_type_inv "
                                            "from tbl_ordenentrega order by rowid"));
    while (q.next()) {
        OrderLine l;
        l.idParts = q.value(0).toInt();
        l.idProd = q.value(1).toInt();
        l.qty = q.value(2).toDouble();
        l.qtyEntregado = q.value(3).toDouble();
        l.qtySalida = q.value(4).toDouble();
        l.procesar = q.value(5).toInt() == 1;
        l.desc = dbText(q.value(6));
        l.unidad = dbText(q.value(7));
        l.code = dbText(q.value(8));
        l.isKit = q.value(9).toInt();
        l.bTalla = q.value(10).toInt();
        l.fVirtual = q.value(11).toInt();
        l.idTalla = q.value(12).toInt();
        l.idTypeInv = q.value(13).toInt();
        rows.push_back(l);
    }
    return rows;
}

// Ticking gives each line its full remainder: sold 10 and delivered 4 sets qty_salida to 6.
// Unticking also puts the quantity back to 0, so amounts typed earlier are lost.
bool selectAll(TdmData &dm, bool on)
{
    return dm.executeScriptLocal({{on ? QStringLiteral("update tbl_ordenentrega set qty_salida = (qty - qty_entregado),"
                                                       "procesar = 1;")
                                      : QStringLiteral("update tbl_ordenentrega set qty_salida = 0,procesar = 0;"),
                                   {}}});
}

// Writes the two values as given, without comparing them with what is owed; that comparison
// belongs to checkDelivery. The key is the sale line's id and not the product's, because a product
// may appear on several lines of a sale.
bool setLine(TdmData &dm, int idParts, bool procesar, double qtySalida)
{
    return dm.executeScriptLocal({{QStringLiteral("update tbl_ordenentrega set procesar = ?, qty_salida = ? "
                                                  "where id_parts = ?"),
                                   {procesar ? 1 : 0, qtySalida, idParts}}});
}

// Used by checkDelivery and again by saveDelivery, so the user reads the same text whether the
// excess is found in the local copy or in the sale line itself.
QString tooMuchMessage(const QString &desc)
{
    return QStringLiteral("La cantidad de entrega es mayor al de venta para el producto : \r\n\r\n") + desc +
           QStringLiteral("\r\n\r\nPor favor intente de nuevo.");
}

namespace {

// A line leaves when it is ticked and has a quantity above zero; one without the other is ignored.
// Checking and saving both use this test, which keeps them working on the same lines.
bool leaving(const OrderLine &l) { return l.procesar && l.qtySalida > 0; }

} // namespace

// Stops at the first refusal, in a fixed order: no lines, none leaving, then line by line the
// quantity and the stock. It writes nothing itself.
Refusal checkDelivery(TdmData &dm, const Delivery &d)
{
    Refusal r;
    if (d.lines.empty()) {
        r.message = QString::fromUtf8(NothingToProcess);
        return r;
    }
    if (std::none_of(d.lines.begin(), d.lines.end(), leaving)) {
        r.message = QString::fromUtf8(NothingSelected);
        return r;
    }
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const OrderLine &l = d.lines[i];
        // Lines without a product skip the quantity and stock checks here. Their quantity is still
        // held to what was sold by the conditional update in saveDelivery.
        if (!leaving(l) || l.idProd <= 0)
            continue;
        // Sold 10 with 4 delivered allows 6 more, since 10 is not less than 4 + 6; asking for 7
        // gives 10 < 11 and is refused.
        if (l.qty < l.qtyEntregado + l.qtySalida) {
            r.line = int(i);
            r.message = tooMuchMessage(l.desc);
            return r;
        }
        // When the sale already took the goods out of stock, saveDelivery takes nothing more, so
        // there is no stock to check.
        if (d.descontado)
            continue;
        bool ok = true;
        // An idTypeInv below 1 means own stock, checked by size and colour row when bTalla is 1
        // and by product otherwise. Higher values are checked against the supplier's pending
        // entries.
        if (l.idTypeInv < 1)
            ok = l.bTalla == 1 ? dm.validateExistenciaTallas(l.idTalla, l.qtySalida, 0)
                               : dm.validateExistencia(0, l.idProd, l.qtySalida, 0);
        else
            ok = dm.validate_prod_pendientes_prov(l.idProd, l.idTypeInv, l.qty);
        if (!ok) {
            r.line = int(i);
            return r;
        }
    }
    return r;
}

// Expects a Delivery that checkDelivery has let through: neither the stock nor the presence of a
// leaving line is tested again here. The order row is inserted first because its items need the
// new id. The delivered counts are updated at once, while items and stock movements are gathered
// in the script.
DeliveryResult saveDelivery(TdmData &dm, const Delivery &d)
{
    const QSqlDatabase db = dm.dbQXV2();
    const StoredSave saved = saveInTransaction(dm, [&](ScriptTransaction &tx, SqlScript &script, QString &error) {
        const int id = tx.insertReturning(QStringLiteral("insert into DOCUMENTS_ENTREGA (id_doc, id_cliente, date_doc, "
                                                         "time_doc, id_empresa, id_user, date_payment, id_chofer, "
                                                         "id_camion) values (?, ?, current_date, current_time, ?, ?, ?, "
                                                         "?, ?)"),
                                          {d.idDoc, d.idClient, dm.FIDCompany, dm.FIdUser, d.date, d.idChofer,
                                           d.idCamion},
                                          QStringLiteral("ID"))
                           .toInt();
        for (const OrderLine &l : d.lines) {
            if (!leaving(l))
                continue;
            script.append({QStringLiteral("insert into DOCUMENTS_ENTREGA_ITEMS (id_doc_out, id_prod, code, qty, "
                                          "desc_short, unidad) values (?, ?, ?, ?, ?, ?)"),
                           {id, l.idProd, l.code, l.qtySalida, l.desc, l.unidad}});
            // The sale line as it stands now: another terminal may have handed units over meanwhile.
            if (run(db, QStringLiteral("update documents_parts set qty_entregado = coalesce(qty_entregado, 0) + ? "
                                       "where id = ? and id_doc = ? and qty >= coalesce(qty_entregado, 0) + ?"),
                    {l.qtySalida, l.idParts, d.idDoc, l.qtySalida})
                    .numRowsAffected() != 1) {
                error = tooMuchMessage(l.desc);
                return 0;
            }
            // Stock moves here just for own goods that the sale did not take: lines already
            // discounted, lines with another inventory type and lines without a product end at
            // this point.
            if (d.descontado || l.idTypeInv != 0 || l.idProd <= 0)
                continue;
            // A kit has its components taken from stock instead of itself: 3 kits with 2 units of
            // a part each take 6 of that part. The continue keeps the kit's own inv_qty unchanged.
            if (l.isKit == 1) {
                QSqlQuery parts = run(db, QStringLiteral("select id_prod, qty from products_kits where id_prodmain = ?"),
                                      {l.idProd});
                while (parts.next())
                    script.append(stockOut(parts.value(0).toInt(), parts.value(1).toDouble() * l.qtySalida));
                continue;
            }
            // Goods with sizes are counted twice, in the size and colour row and in the product's
            // total, so both are lowered by the same quantity.
            if (l.bTalla == 1 && l.fVirtual == 0)
                script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA - ? where id = ?"),
                               {l.qtySalida, l.idTalla}});
            script.append(stockOut(l.idProd, l.qtySalida));
        }
        // The mark is cleared when no line has more sold than delivered, with null counted as 0.
        // Sold 10 and delivered 9.5 keeps the document pending for another hand-over.
        script.append({QStringLiteral("update documents d set d.b_orden_entrega = 0 where d.id = ? and not exists "
                                      "(select 1 from documents_parts p where p.id_doc = d.id and "
                                      "coalesce(p.qty, 0) > coalesce(p.qty_entregado, 0))"),
                       {d.idDoc}});
        return id;
    });
    DeliveryResult out;
    out.id = saved.id;
    out.error = saved.error;
    // Whether the sale is finished is read back from the document after saving, because the
    // statement above decides it in the database. A null mark counts as finished.
    if (saved.saved())
        out.completed = scalarInt(db, QStringLiteral("select coalesce(b_orden_entrega, 0) from documents where id = ?"),
                                  {d.idDoc}) == 0;
    return out;
}

// Lists one company's orders by id. Left joins keep orders without driver, truck or client, and
// the transport columns then show 'S/D'. The fields below are read by position in the select list.
std::vector<DeliveryOrder> deliveryOrders(const QSqlDatabase &main, int company, const AreaFilter &f)
{
    QString sql = QStringLiteral(
        "select e.id, c.name name_cliente, c.address dir_cliente, e.date_doc, e.time_doc, e.date_payment, "
        "coalesce(ch.name,'S/D') choferes, coalesce(ca.placa,'S/D') placa, coalesce(ca.year_,'S/D') year_, "
        "coalesce(m.name,'S/D') marca, coalesce(md.name,'S/D') modelo, em.name Usuario, d.doc_no Folio_nota, "
        "d.doc_date, d.doc_time from documents_entrega e left join cat_clients c on c.id = e.id_cliente "
        "left join cat_choferes ch on ch.id = e.id_chofer left join cat_camiones ca on ca.id = e.id_camion "
        "left join cat_brands m on m.id = ca.id_marca left join cat_modelo md on md.id = ca.id_modelo "
        "left join cat_employees em on em.id = e.id_user left join documents d on d.id = e.id_doc "
        "where e.id_empresa = ?");
    // Each condition adds its text and its values in the same step, so the order of the question
    // marks holds. With dates and client both on, the values are company, from, to, client; both
    // end dates are included.
    QVariantList values{company};
    if (f.dates) {
        sql += QStringLiteral(" and e.date_doc between ? and ?");
        values << f.from << f.to;
    }
    if (f.client) {
        sql += QStringLiteral(" and e.id_cliente = ?");
        values << f.idClient;
    }
    sql += QStringLiteral(" order by e.id");
    std::vector<DeliveryOrder> rows;
    QSqlQuery q = run(main, sql, values);
    while (q.next()) {
        DeliveryOrder o;
        o.id = q.value(0).toInt();
        o.client = dbText(q.value(1));
        o.address = dbText(q.value(2));
        o.date = q.value(3).toDate();
        o.time = q.value(4).toTime();
        o.datePayment = q.value(5).toDate();
        o.driver = dbText(q.value(6));
        o.plate = dbText(q.value(7));
        o.year = dbText(q.value(8));
        o.brand = dbText(q.value(9));
        o.model = dbText(q.value(10));
        o.user = dbText(q.value(11));
        o.folioNota = dbText(q.value(12));
        o.docDate = q.value(13).toDate();
        o.docTime = q.value(14).toTime();
        rows.push_back(o);
    }
    return rows;
}

// Checks just the parts of the filter that are switched on; an empty answer lets the dialog close.
// The client is judged by its name, which the dialog sets together with the id.
QString filterRefusal(const AreaFilter &f, const QString &clientName)
{
    if (f.dates && (!f.from.isValid() || !f.to.isValid()))
        return QStringLiteral("La fecha de inicio y de final son obligatorios.");
    if (f.client && clientName.trimmed().isEmpty())
        return QStringLiteral("No se ha seleccionado el nombre de un cliente.");
    return {};
}

} // namespace qv::acct::warehouse
