/*
 * Reads rows from the main database, turns them into form fields holding JSON arrays, posts them
 * one at a time and marks a row as sent once the service has saved it. An upload step opens a
 * Step, reads its rows whole, walks them with forRows and passes each to sendRow together with its
 * markRow statements. The state is kept in each row's mark: null or 0 is not sent yet, 1 is sent,
 * 2 is changed since. The TdmData overloads near the end run the same steps for one record, and
 * the count functions mostly repeat the steps' conditions to tell how many rows wait.
 */
#include "cloud/upload/Uploads.h"

#include "cloud/sync/Step.h"
#include "cloud/upload/Payload.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <cmath>

namespace qv::cloud {

namespace {

// Selects rows with Firebird, reporting failures of the read to the log as the step's failure.
std::vector<QSqlRecord> rowsOrLog(const SyncContext &ctx, const QString &logText, const QString &sql,
                                  const QVariantList &values = {})
{
    // To the caller a failed read looks like an empty result: the step then saves nothing and
    // returns 0, and the run goes on with the next step instead of ending with the exception.
    try {
        return readRows(ctx.main, sql, values);
    } catch (const DbError &e) {
        logFailure(logText, {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
        return {};
    }
}

int configFlag(const QSqlDatabase &db, const char *column)
{
    // The column name is put into the SQL as text because a placeholder cannot stand for a name,
    // so it must be a literal from the code. A read that fails, for instance because the column
    // does not exist, counts as an option switched off.
    try {
        return scalarInt(db, QStringLiteral("select first 1 coalesce(%1, 0) from config").arg(QLatin1String(column)));
    } catch (const DbError &) {
        return 0;
    }
}

// "update TABLE set COLUMN = 1 where id = ? and COLUMN = ? and ONLINE_REV = ?": the row
// read is marked only while nobody changed it since. Its mark alone would not tell: an edit
// of a row already marked 2 leaves it 2. ONLINE_REV moves on with every change of the row
// but this mark (a trigger of each uploaded table).
SqlStatement markRow(const char *table, const char *column, const QVariant &id, const QVariant &read,
                     const QVariant &revision)
{
    // Null has to count as 0 on both sides, because in SQL `null = 0` is not true and a row never
    // sent would not be marked. Example: a row read with mark null and revision 7 binds id, 0 and
    // 7. If it is edited during the send its revision is 8, the update matches no row, and it
    // stays pending with its new content. Matching no row is not an SQL error, so the rest of the
    // script still goes through.
    return {QStringLiteral("update %1 set %2 = 1 where id = ? and coalesce(%2, 0) = ? and coalesce(online_rev, 0) = ?")
                .arg(QLatin1String(table), QLatin1String(column)),
            {id, read.isNull() ? 0 : read.toInt(), revision.isNull() ? 0 : revision.toInt()}};
}

// The mark of a row read with its `column` and online_rev.
SqlStatement markRow(const char *table, const char *column, const QSqlRecord &r)
{
    // The values are looked up by name, so the select behind `r` must list id, the mark column and
    // online_rev. A name it lacks gives a null variant, which would be bound as 0 for the mark or
    // the revision and could keep the row from being marked.
    return markRow(table, column, r.value(QStringLiteral("id")), r.value(QLatin1String(column)),
                   r.value(QStringLiteral("online_rev")));
}

// The revision read with a row, kept out of what is sent.
QVariant takeRevision(QSqlRecord &r)
{
    // Changes the caller's record, so callers work on their own copy. Removing a field moves the
    // ones after it down by one; the selects used with this list online_rev last, so positions
    // such as value(0) stay as they were.
    const QVariant revision = r.value(QStringLiteral("online_rev"));
    r.remove(r.indexOf(QStringLiteral("online_rev")));
    return revision;
}

// Runs `each` over the rows with the step's progress around it.
template <typename Each>
int forRows(const SyncContext &ctx, const QString &caption, const std::vector<QSqlRecord> &rows, bool ticks, Each each)
{
    // With `ticks` false nothing reaches the progress calls; uploads of one record use it so, as
    // does the client class step, which follows the clients' own bar.
    if (ticks)
        ctx.start(int(rows.size()), caption);
    int saved = 0;
    for (const QSqlRecord &row : rows) {
        // A refused or failed row is just not counted, and the loop goes on with the next one.
        // Steps that read further rows for each record catch DbError inside `each`; if it escaped
        // from here, the remaining rows would be skipped and ctx.end() would not be called.
        if (each(row) == Outcome::Saved)
            ++saved;
        if (ticks)
            ctx.tick();
    }
    if (ticks)
        ctx.end();
    return saved;
}

QString periodFilter(const char *dateColumn)
{
    // Leaves two placeholders that the caller binds in order, first and last day, and both days
    // are included. Rows marked 2 do not match, unlike in the queries for sales and expenses,
    // which add them with a separate condition.
    return QStringLiteral("%1 between ? and ? and coalesce(b_online, 0) = 0").arg(QLatin1String(dateColumn));
}

// ---- products --------------------------------------------------------------------------------------

const QString ProductSql = QStringLiteral(
    "select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.inv_qty, p.b_sendonline, p.price_cost, "
    "p.desc_long, p.clv_productosat, p.id_tax, p.b_lote, u.clave unit_key, u.name unit_name, t.clave tax_key, "
    "t.valor_tasa, t.factor, t.perc, m.desc_ moneda, m.cambio, b.name marca, c.name categoria, g1.name grupo1, "
    "g2.name grupo2, p.online_rev, (select first 1 pp.price from products_prices pp where pp.id_product = p.id and pp.is_main = 1 "
    "order by pp.id) main_price "
    "from products p left join cat_units u on u.id = p.id_unit left join cat_taxes t on t.id = p.id_tax "
    "left join cat_stmoneda m on m.id = p.id_moneda left join cat_brands b on b.id = p.id_brand "
    "left join cat_cats c on c.id = p.id_cat left join cat_group1 g1 on g1.id = p.id_group1 "
    "left join cat_group2 g2 on g2.id = p.id_group2 "
    "where p.b_activate = 1 and p.b_online = 1 and coalesce(p.b_sendonline, 0) in (0, 2)");

QString text(const QSqlRecord &r, const char *column)
{
    return dbText(r.value(QLatin1String(column)));
}

std::string str(const QString &s)
{
    return s.toStdString();
}

// Sends one product as three arrays: the product itself, its price list and the net prices agreed
// with single clients. The last two are read here, so the function can throw DbError before
// anything is posted, and callers handle that for each product. `log` decides whether failures are
// written to the log; it does not change what is sent or the outcome.
Outcome sendProduct(const SyncContext &ctx, const Step &step, const QSqlRecord &p, bool withLot, bool log,
                    bool taxIncluded, bool costIncludesTax)
{
    const QVariant id = p.value(QStringLiteral("id"));
    const double perc = p.value(QStringLiteral("perc")).toDouble();
    const Currency cost = Currency::fromVariant(p.value(QStringLiteral("price_cost")));
    const Currency price = Currency::fromVariant(p.value(QStringLiteral("main_price")));
    // Adds the tax percentage to an amount stored without it: with perc 16, 100 becomes 116. A
    // product without a tax row has a null perc, which reads as 0 and leaves the amount unchanged.
    const auto withTax = [perc](Currency c) { return Currency::fromDouble(c.toDouble() * (1.0 + perc / 100.0)); };
    // Two separate settings decide this, one for purchase costs and one for sale prices, so one
    // may be raised while the other goes as stored. With perc 16, a cost of 50 stored without tax
    // goes as 58, while a sale price of 116 that already includes it stays 116.
    const Currency costOut = costIncludesTax ? cost : withTax(cost);
    const Currency priceOut = taxIncluded ? price : withTax(price);
    // In dataMain a missing exchange rate goes as "0", while the form field cCambio below sends
    // the same null as an empty text.
    const QString cambio = p.value(QStringLiteral("cambio")).isNull() ? QStringLiteral("0")
                                                                      : columnText(p.value(QStringLiteral("cambio")));

    Json main = Json::object();
    main["ID"] = str(columnText(id));
    main["CODE"] = str(text(p, "code"));
    main["CODE_EX"] = str(text(p, "code_ex"));
    main["BARCODE"] = str(text(p, "barcode"));
    main["DESC_SHORT"] = str(text(p, "desc_short"));
    // Quantities, flags and amounts pass through columnText and so arrive as strings; this payload
    // is in the column style although its keys are written by hand.
    main["INV_QTY"] = str(columnText(p.value(QStringLiteral("inv_qty"))));
    main["B_SENDONLINE"] = str(columnText(p.value(QStringLiteral("b_sendonline"))));
    main["TAX_INCLUDED"] = taxIncluded ? "1" : "0";
    main["PERC_TAX"] = str(columnText(perc));
    main["PRECIO_COSTO"] = str(columnText(costOut.toDouble()));
    main["PRECIO_VENTA"] = str(columnText(priceOut.toDouble()));
    main["MARCA"] = str(text(p, "marca"));
    main["CATEGORIA"] = str(text(p, "categoria"));
    main["GRUPO1"] = str(text(p, "grupo1"));
    main["GRUPO2"] = str(text(p, "grupo2"));
    main["DESC_LONG"] = str(text(p, "desc_long"));
    main["CLVPRODSAT"] = str(text(p, "clv_productosat"));
    // As with the exchange rate, a null tax id is "0" here but an empty text in the form field
    // idTax.
    main["ID_TAX"] = str(columnText(p.value(QStringLiteral("id_tax")).isNull() ? QVariant(0) : p.value(QStringLiteral("id_tax"))));
    main["CLVUNIDSAT"] = str(text(p, "unit_key"));
    main["CLVIVASAT"] = str(text(p, "tax_key"));
    main["TASASAT"] = str(text(p, "valor_tasa"));
    main["FACTORSAT"] = str(text(p, "factor"));
    main["NAMEUNIDAD"] = str(text(p, "unit_name"));
    main["TIPOMONEDA"] = str(text(p, "moneda"));
    main["CAMBIOMONEDA"] = str(cambio);
    // When the caller does not ask for it the member is left out altogether, not sent empty.
    // insertProductos_online is such a caller.
    if (withLot)
        main["B_LOTE"] = str(columnText(p.value(QStringLiteral("b_lote"))));

    Json items = Json::array();
    // The fields are read by position below, so the order of this select matters. A product
    // without prices sends an empty array.
    for (const QSqlRecord &pp :
         readRows(ctx.main,
                  QStringLiteral("select id_product, price_name, percent, price, id_pdef, is_main from products_prices "
                                 "where id_product = ? order by id"),
                  {id})) {
        const double stored = pp.value(QStringLiteral("price")).toDouble();
        // Prices in the list follow the same setting as the main price but are rounded to cents
        // afterwards. With perc 16 and tax not included, a stored 99.99 becomes 99.99 + 15.9984 =
        // 115.9884 and goes as "115.99", while PRECIO_VENTA above keeps its four decimals,
        // 115.9884.
        const double gross = taxIncluded ? stored : stored + stored * perc / 100.0;
        Json o = Json::object();
        o["ID_PRODUCT"] = str(columnText(pp.value(0)));
        o["PRICE_NAME"] = str(columnText(pp.value(1)));
        o["PERCENT"] = str(columnText(pp.value(2)));
        o["PRICE"] = str(Currency::fromDouble(gross).roundTo(-2).toString(2));
        o["ID_PDEF"] = str(columnText(pp.value(4)));
        o["IS_MAIN"] = str(columnText(pp.value(5)));
        items.push_back(o);
    }
    Json custom = Json::array();
    for (const QSqlRecord &cp : readRows(ctx.main,
                                         QStringLiteral("select id_cliente, id_producto, precio_neto from "
                                                        "cat_clients_prods where id_producto = ? order by id"),
                                         {id})) {
        // columnObject gives ID_CLIENTE, ID_PRODUCTO and PRECIO_NETO from the select; the barcode
        // is not a column of this table and is added from the product.
        Json o = columnObject(cp);
        o["BARCODE"] = str(text(p, "barcode"));
        custom.push_back(o);
    }

    // Each call to form() starts again from the step's envelope, so fields added for one product
    // are not carried into the next. The unit, tax and currency values go twice, as plain fields
    // here and inside dataMain.
    CloudForm form = step.form();
    form.field("clvUnidad", text(p, "unit_key"))
        .field("clvProducto", text(p, "clv_productosat"))
        .field("idTax", columnText(p.value(QStringLiteral("id_tax"))))
        .field("clvIvaSat", text(p, "tax_key"))
        .field("nameUnidad", text(p, "unit_name"))
        .field("TasaSat", text(p, "valor_tasa"))
        .field("FactorSat", text(p, "factor"))
        .field("cCambio", columnText(p.value(QStringLiteral("cambio"))))
        .field("strMoneda", text(p, "moneda"))
        .field("id_producto", columnText(id))
        .field("dataMain", singleArrayText(main))
        .field("dataItems", arrayText(items))
        .field("dataPrecioCustom", arrayText(custom));
    const QString idText = columnText(id);
    QByteArray reply;
    // The mark compares with the b_sendonline and online_rev read in ProductSql, so a product
    // edited while it was being sent stays pending. With an empty log text sendRow does not log a
    // transport failure.
    const Outcome out = sendRow(ctx, httpRemote(), step, form,
                                {markRow("products", "b_sendonline", p)},
                                log ? QStringLiteral("Error al subir producto %1 : ").arg(idText) : QString(), &reply);
    // Keeps the service's reply in the log for any product that was not saved, with the quotes
    // taken out. After a transport failure this line comes in addition to the one sendRow writes.
    if (log && out != Outcome::Saved) {
        QString shown = QString::fromUtf8(reply);
        shown.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        TdmData::Bitacora(QStringLiteral("Error al guardar producto %1 -> %2").arg(idText, shown));
    }
    return out;
}

// ---- sales -------------------------------------------------------------------------------------------

Outcome sendSale(const SyncContext &ctx, const Step &step, const QSqlRecord &d, const QString &logText)
{
    // A sale travels whole: header, lines, payments and balances go in one form, and one script
    // marks the header, payments and balances read here. The three inner reads can throw DbError;
    // that happens before the post, so nothing has been sent or marked by then.
    const QVariant id = d.value(QStringLiteral("id"));
    Json main = Json::object();
    main["id_statusdoc"] = jsonInt(d.value(QStringLiteral("id_status")));
    main["id_classdoc"] = jsonInt(d.value(QStringLiteral("id_class")));
    main["id_pmt"] = jsonInt(d.value(QStringLiteral("id_pmtmtd")));
    main["id_metodopago"] = jsonInt(d.value(QStringLiteral("id_metodopago")));
    main["id_usocfdi"] = jsonInt(d.value(QStringLiteral("id_usocfdi")));
    main["id_doc"] = jsonInt(id);
    main["no_doc"] = jsonInt(d.value(QStringLiteral("doc_no")));
    main["doc_date"] = jsonDate(d.value(QStringLiteral("doc_date")));
    main["doc_time"] = jsonTime(d.value(QStringLiteral("doc_time")));
    main["cliente"] = jsonText(d.value(QStringLiteral("cliente")));
    main["amount_sub"] = jsonNumber(d.value(QStringLiteral("amount_sub")));
    main["amount_tax"] = jsonNumber(d.value(QStringLiteral("amount_tax")));
    main["amount_total"] = jsonNumber(d.value(QStringLiteral("amount_total")));
    main["amount_payment"] = jsonNumber(d.value(QStringLiteral("amount_payment")));
    main["amount_saldo"] = jsonNumber(d.value(QStringLiteral("amount_saldo")));
    main["usuario"] = jsonText(d.value(QStringLiteral("usuario")));
    main["b_timbrado"] = jsonInt(d.value(QStringLiteral("b_timbrado")));
    main["uuid_"] = jsonText(d.value(QStringLiteral("uuid_")));
    main["b_devsaldof"] = jsonInt(d.value(QStringLiteral("b_devsaldof")));

    Json detail = Json::array();
    // The left joins keep a line whose product or category no longer exists; only its category is
    // then null. Brand, codes and description come from the line itself, as they were stored with
    // the sale, not from the product's present data.
    for (const QSqlRecord &l : readRows(
             ctx.main,
             QStringLiteral("select l.id_doc, l.code, l.code_ex, l.barcode, l.qty, l.qty_sfavor, l.desc_short, l.price, "
                            "l.tax, l.total, l.price_ex, l.unid, l.marca, l.clv_producto, l.clv_unidad, c.name categoria, "
                            "l.id_prod from documents_parts l left join products p on p.id = l.id_prod "
                            "left join cat_cats c on c.id = p.id_cat where l.id_doc = ? order by l.seq, l.id"),
             {id})) {
        const Currency price = Currency::fromVariant(l.value(QStringLiteral("price")));
        const Currency tax = Currency::fromVariant(l.value(QStringLiteral("tax")));
        const Currency total = Currency::fromVariant(l.value(QStringLiteral("total")));
        const Currency cost = Currency::fromVariant(l.value(QStringLiteral("price_ex")));
        const double qty = l.value(QStringLiteral("qty")).toDouble();
        // The cost of the whole line, taken from its price_ex and quantity. A line with qty 3,
        // cost 12.50 and total 60 gives costo_adquisicion 37.50 and ganancia 60 - 37.50 = 22.50.
        const Currency acquisition = Currency::fromDouble(cost.toDouble() * qty);
        Json o = Json::object();
        o["id_doc"] = jsonInt(l.value(QStringLiteral("id_doc")));
        o["code"] = jsonText(l.value(QStringLiteral("code")));
        o["code_ex"] = jsonText(l.value(QStringLiteral("code_ex")));
        o["barcode"] = jsonText(l.value(QStringLiteral("barcode")));
        o["qty"] = jsonQuantity(l.value(QStringLiteral("qty")));
        o["qty_sfavor"] = jsonQuantity(l.value(QStringLiteral("qty_sfavor")));
        o["desc_short"] = jsonText(l.value(QStringLiteral("desc_short")));
        o["price"] = price.toDouble();
        o["tax"] = tax.toDouble();
        // Price and tax of the line are added as stored: 100 and 16 give 116. Nothing is
        // recomputed from a percentage.
        o["precio_unitario"] = (price + tax).toDouble();
        o["total"] = total.toDouble();
        o["costo_unitario"] = cost.toDouble();
        o["costo_adquisicion"] = acquisition.toDouble();
        o["ganancia"] = (total - acquisition).toDouble();
        o["unidad"] = jsonText(l.value(QStringLiteral("unid")));
        o["marca"] = jsonText(l.value(QStringLiteral("marca")));
        o["clv_prod"] = jsonText(l.value(QStringLiteral("clv_producto")));
        o["clv_unidad"] = jsonText(l.value(QStringLiteral("clv_unidad")));
        o["categoria"] = jsonText(l.value(QStringLiteral("categoria")));
        o["id_producto"] = jsonInt(l.value(QStringLiteral("id_prod")));
        detail.push_back(o);
    }

    // Collects one update for each row that takes part in this form. Each update carries its own
    // condition, so a payment changed during the send keeps its old mark while the header and the
    // other rows are still marked.
    SqlScript marks = {markRow("documents", "b_online", d)};
    Json payments = Json::array();
    for (const QSqlRecord &p : readRows(
             ctx.main,
             QStringLiteral("select id, id_doc, id_formapago, hora, fecha, subtotal, iva, monto, amount_words, status, "
                            "recibido, cambio, st_pago, b_facturado, uuid, dt_captura, saldo_anterior, saldo_insoluto, "
                            "no_cuenta, b_online, online_rev from documents_cred_payment where id_doc = ? order by id"),
             {id})) {
        Json o = Json::object();
        o["id_doc"] = jsonInt(p.value(QStringLiteral("id_doc")));
        o["id_pmt"] = jsonInt(p.value(QStringLiteral("id_formapago")));
        o["hora"] = jsonTime(p.value(QStringLiteral("hora")));
        o["fecha"] = jsonDate(p.value(QStringLiteral("fecha")));
        o["subtotal"] = jsonNumber(p.value(QStringLiteral("subtotal")));
        o["iva"] = jsonNumber(p.value(QStringLiteral("iva")));
        o["monto"] = jsonNumber(p.value(QStringLiteral("monto")));
        o["amount_words"] = jsonText(p.value(QStringLiteral("amount_words")));
        o["status_"] = jsonInt(p.value(QStringLiteral("status")));
        o["recibido"] = jsonNumber(p.value(QStringLiteral("recibido")));
        o["cambio"] = jsonNumber(p.value(QStringLiteral("cambio")));
        o["st_pago"] = jsonInt(p.value(QStringLiteral("st_pago")));
        o["b_facturado"] = jsonInt(p.value(QStringLiteral("b_facturado")));
        o["uuid_"] = jsonText(p.value(QStringLiteral("uuid")));
        o["dt_captura"] = jsonDate(p.value(QStringLiteral("dt_captura")));
        o["saldo_anterior"] = jsonNumber(p.value(QStringLiteral("saldo_anterior")));
        o["saldo_insoluto"] = jsonNumber(p.value(QStringLiteral("saldo_insoluto")));
        o["no_cuenta"] = jsonText(p.value(QStringLiteral("no_cuenta")));
        payments.push_back(o);
        // Marked along with the sale because payments have no upload step of their own here. They
        // are read whatever their mark, so a sale sent again carries all its payments again.
        marks.append(markRow("documents_cred_payment", "b_online", p));
    }
    Json balances = Json::array();
    // Takes the balances this document generated, not those applied to it, and like the payments
    // it reads them whatever their mark.
    for (const QSqlRecord &s : readRows(ctx.main,
                                        QStringLiteral("select id, id_doc_generate, id_doc_aplicate, fecha, datecambio, "
                                                       "monto, id_tipo, f_aplicate, b_online, online_rev from saldos where id_doc_generate = ? "
                                                       "order by id"),
                                        {id})) {
        Json o = Json::object();
        o["id_doc_generate"] = jsonInt(s.value(QStringLiteral("id_doc_generate")));
        o["id_doc_aplicate"] = jsonInt(s.value(QStringLiteral("id_doc_aplicate")));
        o["fecha"] = jsonDate(s.value(QStringLiteral("fecha")));
        o["datecambio"] = jsonDate(s.value(QStringLiteral("datecambio")));
        o["monto"] = jsonNumber(s.value(QStringLiteral("monto")));
        o["id_tipo"] = jsonInt(s.value(QStringLiteral("id_tipo")));
        o["f_aplicate"] = jsonInt(s.value(QStringLiteral("f_aplicate")));
        balances.push_back(o);
        marks.append(markRow("saldos", "b_online", s));
    }

    CloudForm form = step.form();
    form.field("tipoLista", 7)
        .field("idDoc", columnText(id))
        .field("dataMain", singleArrayText(main))
        .field("dataDetail", arrayText(detail))
        .field("dataPayment", arrayText(payments))
        .field("dataSaldos", arrayText(balances));
    // sendRow runs `marks` only after the service has answered that it saved the form; otherwise
    // header, payments and balances all keep the state they had.
    return sendRow(ctx, httpExt(), step, form, marks, logText);
}

// Has no where clause and ends with a space, because insertIngresos appends its own condition and
// order. sendSale reads these columns by name, so an alias such as cliente or uuid_ must change in
// both places, and b_online and online_rev must stay for the mark. The left joins let a sale
// without client, seller or bill go out too.
const QString SalesSql = QStringLiteral(
    "select d.id, d.id_status, d.id_class, d.id_pmtmtd, d.id_metodopago, d.id_usocfdi, d.doc_no, d.doc_date, "
    "d.doc_time, c.name cliente, d.amount_sub, d.amount_tax, d.amount_total, d.amount_payment, d.amount_saldo, "
    "s.nombre usuario, d.b_timbrado, coalesce(e.uid, '') uuid_, d.b_devsaldof, d.b_online, d.online_rev "
    "from documents d left join cat_clients c on c.id = d.id_client left join cat_seller s on s.id = d.id_seller "
    "left join electronic_bill e on e.id = d.id_bill ");

} // namespace

// Uploads the restaurant tables, and only when the b_mesas option is on. Unlike the other steps it
// has no condition on the mark: each run sends the whole catalogue, tables already marked 1
// included. Returns how many were saved.
int sendmesasonline(const SyncContext &ctx)
{
    const QString log = QStringLiteral("Error al subir mesas : ");
    if (configFlag(ctx.main, "b_mesas") != 1)
        return 0;
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    const auto rows =
        rowsOrLog(ctx, log,
                  QStringLiteral("select id,no_mesa,name,capacidad,estatus,b_online,online_rev from cat_mesas order by id"));
    // Takes the record by value because takeRevision changes it. Once online_rev is gone, position
    // 0 is still the id and position 5 the mark. The mark stays in the record, so B_ONLINE is part
    // of what is sent, with the value it had before this upload.
    return forRows(ctx, QStringLiteral("Clientes : "), rows, true, [&](QSqlRecord r) {
        const QVariant revision = takeRevision(r);
        CloudForm form = step->form();
        form.field("tipoLista", 19).field("dataMain", singleArrayText(columnObject(r)));
        return sendRow(ctx, httpRemote(), *step, form,
                       {markRow("cat_mesas", "b_online", r.value(0), r.value(5), revision)}, log);
    });
}

// Sends all pending products, or just one when `onlyId` is given, and returns how many were saved.
// The single form keeps the conditions of ProductSql, so a product that is inactive, not meant for
// the cloud or already marked 1 gives no row and the result is 0.
int insertProductos(const SyncContext &ctx, std::optional<int> onlyId, bool withLot)
{
    const auto step = openStep(ctx, ProductsService);
    if (!step)
        return 0;
    // Both tax settings are read once for the whole step, so all products of a run are priced by
    // the same rule even if a setting changes meanwhile.
    const bool taxIncluded = configFlag(ctx.main, "tax_included") == 1;
    const bool costIncludesTax = configFlag(ctx.main, "tax_included_compra") == 1;
    // Separates the background run from a single upload: only the former shows progress and logs
    // each product that fails.
    const bool worker = !onlyId.has_value();
    // ProductSql ends inside its where clause, so each form only adds to it: a further condition
    // on the id, or an order for the full list.
    const auto rows = onlyId ? rowsOrLog(ctx, QString(), ProductSql + QStringLiteral(" and p.id = ?"), {*onlyId})
                             : rowsOrLog(ctx, QStringLiteral("Error al subir producto : "),
                                         ProductSql + QStringLiteral(" order by p.id"));
    return forRows(ctx, QStringLiteral("Productos : "), rows, worker, [&](const QSqlRecord &r) {
        // sendProduct reads prices from the database and may throw. Caught here, the failure costs
        // only this product, which keeps its mark and is taken again by a later run.
        try {
            return sendProduct(ctx, *step, r, withLot, worker, taxIncluded, costIncludesTax);
        } catch (const DbError &e) {
            if (worker)
                logFailure(QStringLiteral("Error al subir producto %1 : ").arg(columnText(r.value(0))),
                           {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
            return Outcome::Failed;
        }
    });
}

// Two independent uploads with one total: first the clients flagged with b_send, then the client
// classes. Each opens its own step for its own service, so when the first has no step the second
// is still tried.
int insertClientes(const SyncContext &ctx)
{
    int saved = 0;
    if (const auto step = openStep(ctx, ClientsService)) {
        const QString log = QStringLiteral("Error al subir Clientes : ");
        const auto rows = rowsOrLog(ctx, log,
                                    QStringLiteral("select id, coalesce(rfc, '') rfc, name, coalesce(email, '') email, "
                                                   "coalesce(phone_1, '') phone_1, id_class, b_online, online_rev from cat_clients "
                                                   "where b_send = 1 and coalesce(b_online, 0) in (0, 2) order by id"));
        saved += forRows(ctx, QStringLiteral("Clientes : "), rows, true, [&](QSqlRecord r) {
            const QVariant revision = takeRevision(r);
            // The mark is needed for the update's condition but is not part of the client's data,
            // so it is read first and then removed, as the revision was. Both columns come last in
            // the select, which keeps the id at position 0.
            const QVariant mark = r.value(QStringLiteral("b_online"));
            r.remove(r.indexOf(QStringLiteral("b_online")));
            CloudForm form = step->form();
            form.field("dataMain", singleArrayText(columnObject(r)));
            return sendRow(ctx, httpRemote(), *step, form,
                           {markRow("cat_clients", "b_online", r.value(0), mark, revision)}, log);
        });
    }
    if (const auto step = openStep(ctx, GeneralService)) {
        const QString log = QStringLiteral("Error al subir Categorías de clientes : ");
        const auto rows = rowsOrLog(ctx, log,
                                    QStringLiteral("select id, coalesce(name, '') name, b_online, online_rev from cat_client_class "
                                                   "where coalesce(b_online, 0) in (0, 2) order by id"));
        // The classes run without progress calls, so the clients' bar is not started again for
        // them. They have no b_send condition: any class with mark null, 0 or 2 is sent.
        saved += forRows(ctx, QString(), rows, false, [&](QSqlRecord r) {
            const QVariant revision = takeRevision(r);
            const QVariant mark = r.value(QStringLiteral("b_online"));
            r.remove(r.indexOf(QStringLiteral("b_online")));
            CloudForm form = step->form();
            form.field("tipoLista", 18).field("dataMain", singleArrayText(columnObject(r)));
            return sendRow(ctx, httpRemote(), *step, form,
                           {markRow("cat_client_class", "b_online", r.value(0), mark, revision)}, log);
        });
    }
    return saved;
}

// Sends cash movements not sent yet: those of the context's period, or a single one by its id
// whatever its date. In both forms a movement that already has a mark other than 0 is left out, so
// asking for it again returns 0.
int insertfondocaja(const SyncContext &ctx, std::optional<int> onlyId)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    const QString log = QStringLiteral("Error al subir fondo de caja : ");
    const QString sql = QStringLiteral("select id, id_payment, date_, amount, comment_, b_tipo, b_online, online_rev from tbl_fondocaja ");
    const auto rows = onlyId ? rowsOrLog(ctx, log, sql + QStringLiteral("where id = ? and coalesce(b_online, 0) = 0"),
                                         {*onlyId})
                             : rowsOrLog(ctx, log, sql + QStringLiteral("where ") + periodFilter("date_")
                                                       + QStringLiteral(" order by id"),
                                         {ctx.from, ctx.to});
    // Columns are read by position, in the order of the select above. The last two, mark and
    // revision, are used only by markRow and do not appear in the payload.
    return forRows(ctx, QStringLiteral("Clientes : "), rows, !onlyId, [&](const QSqlRecord &r) {
        Json o = Json::object();
        o["id"] = jsonInt(r.value(0));
        o["id_payment"] = jsonInt(r.value(1));
        o["date_"] = jsonDate(r.value(2));
        o["amount"] = jsonNumber(r.value(3));
        o["comment_"] = jsonText(r.value(4));
        o["b_tipo"] = jsonInt(r.value(5));
        CloudForm form = step->form();
        form.field("tipoLista", 17).field("dataMain", singleArrayText(o));
        return sendRow(ctx, httpRemote(), *step, form, {markRow("tbl_fondocaja", "b_online", r)},
                       log);
    });
}

// Sends sales with their lines, payments and balances and returns how many were saved. Besides the
// period, or the one document asked for, it takes every sale marked 2, so the result of a single
// upload can count other sales as well.
int insertIngresos(const SyncContext &ctx, std::optional<int> onlyId)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    // An empty text keeps a single upload quiet: sendRow then logs no transport failure, and the
    // catch below tests the text before it writes.
    const QString log = onlyId ? QString() : QStringLiteral("Error al subir ingresos : ");
    // The parentheses keep the date or id condition away from the second branch. A sale of last
    // month that was edited, and so is marked 2, goes out even when the period is only today. With
    // document 0 the first branch finds nothing unless a row has that id, and the changed sales
    // still go.
    const auto rows =
        onlyId ? rowsOrLog(ctx, log,
                           SalesSql + QStringLiteral("where (d.id = ? and coalesce(d.b_online, 0) = 0) or d.b_online = 2 "
                                                     "order by d.id"),
                           {*onlyId})
               : rowsOrLog(ctx, log,
                           SalesSql + QStringLiteral("where (d.doc_date between ? and ? and coalesce(d.b_online, 0) = 0) "
                                                     "or d.b_online = 2 order by d.id"),
                           {ctx.from, ctx.to});
    return forRows(ctx, QStringLiteral("Ingresos : "), rows, !onlyId, [&](const QSqlRecord &r) {
        // A sale whose lines, payments or balances cannot be read is counted as failed without
        // being posted, and the next sale is tried.
        try {
            return sendSale(ctx, *step, r, log);
        } catch (const DbError &e) {
            if (!log.isEmpty())
                logFailure(log, {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
            return Outcome::Failed;
        }
    });
}

// Sends expenses of the period not sent yet, plus those marked 2 whatever their date, each with
// its detail lines. Header values are read by position, so a column added to the select must go
// after the existing ones or the indexes below must follow.
int insertEgresos(const SyncContext &ctx)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    const QString log = QStringLiteral("Error al subir egresos : ");
    const auto rows = rowsOrLog(
        ctx, log,
        QStringLiteral("select d.id, p.name proveedor, d.id_status, d.id_pmtmtd, d.bill_no, d.amnt_sub, d.amnt_tax, "
                       "d.amnt_total, d.notes, d.doc_date, d.id_tipodoc, d.b_online, d.online_rev from documents_out d "
                       "left join cat_provs p on p.id = d.id_prov where (d.doc_date between ? and ? and "
                       "coalesce(d.b_online, 0) = 0) or d.b_online = 2 order by d.id"),
        {ctx.from, ctx.to});
    return forRows(ctx, QStringLiteral("Egresos : "), rows, true, [&](const QSqlRecord &r) {
        Json o = Json::object();
        o["id_doc"] = jsonInt(r.value(0));
        o["proveedor"] = jsonText(r.value(1));
        o["id_status"] = jsonInt(r.value(2));
        o["id_pmtmtd"] = jsonInt(r.value(3));
        o["bill_no"] = jsonText(r.value(4));
        o["amnt_sub"] = jsonNumber(r.value(5));
        o["amnt_tax"] = jsonNumber(r.value(6));
        o["amnt_total"] = jsonNumber(r.value(7));
        o["notes"] = jsonText(r.value(8));
        o["doc_date"] = jsonDate(r.value(9));
        o["id_tipodoc"] = jsonInt(r.value(10));
        Json detail = Json::array();
        try {
            // The braces build an object, not an array: the JSON library treats a list as an
            // object when each element is a pair whose first part is a string. Every entry must
            // keep that shape, or the whole line would change to an array.
            for (const QSqlRecord &l : readRows(ctx.main,
                                                QStringLiteral("select l.id_doc, c.name, l.amount, l.notes_ from "
                                                               "documents_out_detail l left join cat_pmt_class c on "
                                                               "c.id = l.id_type where l.id_doc = ? order by l.id"),
                                                {r.value(0)}))
                detail.push_back(
                    {{"id_doc", jsonInt(l.value(0))}, {"name", jsonText(l.value(1))}, {"amount", jsonNumber(l.value(2))},
                     {"notes_", jsonText(l.value(3))}});
        } catch (const DbError &e) {
            // Without its detail the expense is not posted at all. Its mark is unchanged, so it
            // stays pending for a later run.
            logFailure(log, {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
            return Outcome::Failed;
        }
        CloudForm form = step->form();
        form.field("tipoLista", 10)
            .field("idDoc", columnText(r.value(0)))
            .field("dataMain", singleArrayText(o))
            .field("dataDetail", arrayText(detail));
        return sendRow(ctx, httpExt(), *step, form, {markRow("documents_out", "b_online", r)},
                       log);
    });
}

// Sends the stock entries of the period with their items. Only rows with mark null or 0 are taken;
// periodFilter has no branch for 2, so an entry marked 2 is not picked up again here.
int insertEntradas(const SyncContext &ctx)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    const QString log = QStringLiteral("Error al subir entradas : ");
    const auto rows = rowsOrLog(
        ctx, log,
        QStringLiteral("select d.id, d.bill_no, d.date_movement, p.name proveedor, m.name motivo, e.name usuario, "
                       "d.b_online, d.online_rev from depot_in d left join cat_provs p on p.id = d.id_prov "
                       "left join cat_in_desc m on m.id = d.id_type left join cat_employees e on e.id = d.id_user "
                       "where d.") + periodFilter("date_movement") + QStringLiteral(" order by d.id"),
        {ctx.from, ctx.to});
    return forRows(ctx, QStringLiteral("Entradas : "), rows, true, [&](const QSqlRecord &r) {
        Json detail = Json::array();
        Currency sum;
        try {
            // An item's own description is used unless it is null or blank; trim and nullif turn
            // blanks into null, and coalesce then falls back to the product's description. Brand
            // and category come from the product as it is now.
            for (const QSqlRecord &l : readRows(
                     ctx.main,
                     QStringLiteral("select l.id_in, l.id_product, l.qty, coalesce(nullif(trim(l.desc_), ''), "
                                    "p.desc_short), l.price_orig, p.code, l.qty_previo, l.qty_last, b.name, c.name "
                                    "from depot_in_items l left join products p on p.id = l.id_product "
                                    "left join cat_brands b on b.id = p.id_brand left join cat_cats c on c.id = p.id_cat "
                                    "where l.id_in = ? order by l.id"),
                     {r.value(0)})) {
                // Each line is turned into Currency before it is added, so `suma` equals the sum
                // of the totals sent in the detail. Example: 2.5 at 10.10 gives 25.25 and 3 at
                // 4.00 gives 12.00, so suma is 37.25.
                const Currency line =
                    Currency::fromDouble(l.value(2).toDouble() * Currency::fromVariant(l.value(4)).toDouble());
                sum = sum + line;
                detail.push_back({{"id_in", jsonInt(l.value(0))},
                                  {"id_producto", jsonInt(l.value(1))},
                                  {"qty", jsonQuantity(l.value(2))},
                                  {"desc_short", jsonText(l.value(3))},
                                  {"price_orig", jsonNumber(l.value(4))},
                                  {"total", line.toDouble()},
                                  {"code", jsonText(l.value(5))},
                                  {"qty_previo", jsonQuantity(l.value(6))},
                                  {"qty_last", jsonQuantity(l.value(7))},
                                  {"marca", jsonText(l.value(8))},
                                  {"categoria", jsonText(l.value(9))}});
            }
        } catch (const DbError &e) {
            logFailure(log, {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
            return Outcome::Failed;
        }
        Json o = Json::object();
        o["id"] = jsonInt(r.value(0));
        // This member is a fixed number; the stored bill number may hold text and travels in
        // bill_no_str.
        o["bill_no"] = 0;
        o["date_movement"] = jsonDate(r.value(2));
        o["proveedor"] = jsonText(r.value(3));
        o["motivo"] = jsonText(r.value(4));
        o["usuario"] = jsonText(r.value(5));
        o["suma"] = sum.toDouble();
        o["bill_no_str"] = jsonText(r.value(1));
        CloudForm form = step->form();
        form.field("tipoLista", 8)
            .field("idDoc", columnText(r.value(0)))
            .field("dataMain", singleArrayText(o))
            .field("dataDetail", arrayText(detail));
        return sendRow(ctx, httpExt(), *step, form, {markRow("depot_in", "b_online", r)}, log);
    });
}

// Sends the stock outputs of the period with their items, choosing rows as insertEntradas does.
// The output's id serves twice in the header, as id and as folio.
int insertSalidas(const SyncContext &ctx)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return 0;
    const QString log = QStringLiteral("Error al Salidas : ");
    const auto rows = rowsOrLog(
        ctx, log,
        QStringLiteral("select d.id, t.name tipo, d.date_movement, e.name usuario, d.notes, d.b_transaction, "
                       "d.id_suc_destino, d.b_online, d.online_rev from depot_out d left join cat_out_desc t on t.id = d.id_type "
                       "left join cat_employees e on e.id = d.id_user where d.")
            + periodFilter("date_movement") + QStringLiteral(" order by d.id"),
        {ctx.from, ctx.to});
    return forRows(ctx, QStringLiteral("Salidas : "), rows, true, [&](const QSqlRecord &r) {
        Json detail = Json::array();
        Currency sum;
        try {
            // The indexes below follow this select: quantity is 5 and price_orig is 6, so a column
            // inserted before them would change what is multiplied. Lot, expiry, cost and sale
            // price are sent along but take no part in the sum.
            for (const QSqlRecord &l : readRows(
                     ctx.main,
                     QStringLiteral("select l.id_out, l.id_product, p.code, p.barcode, coalesce(nullif(trim(l.desc_), "
                                    "''), p.desc_short), l.qty, l.price_orig, b.name, c.name, l.b_lote, l.no_lote, "
                                    "l.dt_caducidad, l.b_caducidad, l.id_lote, l.precio_costo, l.precio_venta "
                                    "from depot_out_items l left join products p on p.id = l.id_product "
                                    "left join cat_brands b on b.id = p.id_brand left join cat_cats c on c.id = p.id_cat "
                                    "where l.id_out = ? order by l.id"),
                     {r.value(0)})) {
                // As for entries, the line total is quantity times price_orig, made Currency
                // before adding: 4 at 2.25 gives 9.00. precio_costo and precio_venta are not used
                // for it.
                const Currency line =
                    Currency::fromDouble(l.value(5).toDouble() * Currency::fromVariant(l.value(6)).toDouble());
                sum = sum + line;
                detail.push_back({{"id_out", jsonInt(l.value(0))},
                                  {"id_producto", jsonInt(l.value(1))},
                                  {"code", jsonText(l.value(2))},
                                  {"barcode", jsonText(l.value(3))},
                                  {"desc_short", jsonText(l.value(4))},
                                  {"qty", jsonQuantity(l.value(5))},
                                  {"price", jsonNumber(l.value(6))},
                                  {"total", line.toDouble()},
                                  {"marca", jsonText(l.value(7))},
                                  {"categoria", jsonText(l.value(8))},
                                  {"b_lote", jsonInt(l.value(9))},
                                  {"no_lote", jsonText(l.value(10))},
                                  {"dt_caducidad", jsonDate(l.value(11))},
                                  {"b_caducidad", jsonInt(l.value(12))},
                                  {"id_lote", jsonInt(l.value(13))},
                                  {"cPrecioCosto", jsonNumber(l.value(14))},
                                  {"cPrecioVenta", jsonNumber(l.value(15))}});
            }
        } catch (const DbError &e) {
            // An output whose items cannot be read is not posted with a partial list; it fails
            // alone and keeps its mark.
            logFailure(log, {QStringLiteral("DbError"), QString::fromUtf8(e.what())});
            return Outcome::Failed;
        }
        Json o = Json::object();
        o["id"] = jsonInt(r.value(0));
        o["folio"] = jsonInt(r.value(0));
        o["tipo"] = jsonText(r.value(1));
        o["fecha"] = jsonDate(r.value(2));
        o["usuario"] = jsonText(r.value(3));
        o["suma"] = sum.toDouble();
        o["notas_"] = jsonText(r.value(4));
        // These two go as text, unlike the other flags and ids of this header. A null therefore
        // arrives as an empty string, where jsonInt would have sent 0.
        o["b_traspaso"] = columnText(r.value(5)).toStdString();
        o["id_sucursal_d"] = columnText(r.value(6)).toStdString();
        CloudForm form = step->form();
        form.field("tipoLista", 9)
            .field("idDoc", columnText(r.value(0)))
            .field("dataMain", singleArrayText(o))
            .field("dataDetail", arrayText(detail));
        return sendRow(ctx, httpExt(), *step, form, {markRow("depot_out", "b_online", r)}, log);
    });
}

// Sends one product without its B_LOTE member. False does not always mean a failure: a product
// that is not pending, or a branch without a key, gives 0 as well.
bool insertProductos_online(TdmData &dm, int productId)
{
    return insertProductos(mainThreadContext(dm), productId, false) > 0;
}

bool insertfondocaja(TdmData &dm, int movementId)
{
    return insertfondocaja(mainThreadContext(dm), movementId) > 0;
}

// True when at least one sale was saved. Since the step also takes sales marked 2, that need not
// be the document asked for.
bool insertIngresos(TdmData &dm, int documentId)
{
    return insertIngresos(mainThreadContext(dm), documentId) > 0;
}

bool SendOnlineRunTime(TdmData &dm)
{
    // Only the value 1 switches it on. A database error is not swallowed as in configFlag but
    // reaches the caller; pushSale catches and logs it.
    return scalarInt(dm.dbQXV2(), QStringLiteral("select b_send_online_runtime from cat_company where id = 1")) == 1;
}

int count_clientessubir(const QSqlDatabase &main)
{
    // Must keep the same condition as the client query in insertClientes, or the number shown
    // would differ from what is sent. Client classes are not counted.
    return scalarInt(main, QStringLiteral("select count(*) numero from cat_clients where b_send = 1 and "
                                          "coalesce(b_online, 0) in (0, 2)"));
}

int count_productossubir(const QSqlDatabase &main)
{
    // Repeats the where clause of ProductSql; a change to which products are pending has to be
    // made in both.
    return scalarInt(main, QStringLiteral("select count(*) numero from products where b_activate = 1 and b_online = 1 "
                                          "and coalesce(b_sendonline, 0) in (0, 2)"));
}

int count_ingresossubir(const QSqlDatabase &main, const QDate &today)
{
    // Counts one day plus all sales marked 2. It agrees with insertIngresos when the context's
    // period is that same day; a longer period can send more than this number.
    return scalarInt(main, QStringLiteral("select count(*) numero from documents where (doc_date = ? and "
                                          "coalesce(b_online, 0) = 0) or b_online = 2"),
                     {today});
}

int count_egresossubir(const QSqlDatabase &main, const QDate &today)
{
    // Uses the condition of insertEgresos for a single day, again with the changed expenses of any
    // date.
    return scalarInt(main, QStringLiteral("select count(*) numero from documents_out where (doc_date = ? and "
                                          "coalesce(b_online, 0) = 0) or b_online = 2"),
                     {today});
}

int count_entradassubir(const QSqlDatabase &main, const QDate &today)
{
    // Has no branch for mark 2, in line with periodFilter, so it counts just the entries of that
    // day not sent yet.
    return scalarInt(main, QStringLiteral("select count(*) numero from depot_in where date_movement = ? and "
                                          "coalesce(b_online, 0) = 0"),
                     {today});
}

int count_salidassubir(const QSqlDatabase &main, const QDate &today)
{
    return scalarInt(main, QStringLiteral("select count(*) numero from depot_out where date_movement = ? and "
                                          "coalesce(b_online, 0) = 0"),
                     {today});
}

int count_ventasOnline(const QSqlDatabase &main)
{
    // Counts every row of the table, whatever its date or state, so unlike the counts above it is
    // not limited to pending rows by a condition.
    return scalarInt(main, QStringLiteral("select count(*) numero from tbl_ventaremotamaster"));
}

} // namespace qv::cloud
