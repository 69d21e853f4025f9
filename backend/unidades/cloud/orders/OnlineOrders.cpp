/*
 * Brings orders placed online into the branch's open accounts, and lists or re-offers them on
 * request. loadinfopedidos takes the orders one at a time: it finds or creates the tbl_espera
 * record, fetches the lines, turns them into SQL statements, writes them and only then confirms to
 * the service. An order that is not confirmed will be sent again, so its local traces are undone:
 * a record created here is removed, and an account that already existed gets its old rows back.
 * The functions at the end send single requests from the main thread and return the reply as rows.
 */
#include "cloud/orders/OnlineOrders.h"

#include "cloud/sync/Step.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/PlainDecimal.h"

#include <QDateTime>
#include <QLocale>
#include <climits>
#include <cmath>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qv::cloud {

namespace {

// The column name is placed into the SQL text itself, so pass literals only. A null flag reads as
// 0.
int configFlag(const QSqlDatabase &db, const char *column)
{
    return scalarInt(db, QStringLiteral("select first 1 coalesce(%1, 0) from config").arg(QLatin1String(column)));
}

// A whole number sent by the service; nullopt when it is not one.
std::optional<int> wholeNumber(const QString &text)
{
    // " 12 " is taken here directly. "12.0" fails as an int and passes below as 12, while "12.5"
    // and "3000000000" give nullopt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        return value;
    // Range first: converting a value an int cannot hold is undefined.
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(d) && d >= double(INT_MIN) && d <= double(INT_MAX) && d == std::trunc(d))
        return int(d);
    return std::nullopt;
}

// A line's quantity or price: missing is 0; anything but a plain decimal a till
// holds (an exponent, "nan", "inf", 1e300) is no amount, nullopt.
std::optional<double> lineAmount(const QString &text)
{
    // Blank and invalid differ on purpose: a blank price is written as 0, whereas an invalid one
    // makes loadinfopedidos refuse the whole order.
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<Currency> amount = plainDecimal(text);
    return amount ? std::optional<double>(amount->toDouble()) : std::nullopt;
}

// The order's date as the service writes it; null when it is none of these.
QVariant orderDate(const QString &text)
{
    const QString t = text.trimmed();
    // A format has to match the whole text, so "05/03/2024" fails the first three and is read as 5
    // March by the fourth. The time part, when there is one, is dropped.
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd/MM/yyyy",
                               "dd/MM/yyyy HH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // A null that still carries the date type, for binding to a date column.
    return QVariant(QMetaType(QMetaType::QDate));
}

const QString DeleteRecord = QStringLiteral("delete from tbl_espera where id = ?");
const QString DeleteLines = QStringLiteral("delete from tbl_espera_items where id_espera = ?");
const QString DeleteKit = QStringLiteral("delete from tbl_espera_items_kit where id_espera = ?");
// The tax table is the odd one: the order's key is in id_parts, while id_master holds the line's
// sequence number, as the insert in pricedLine shows.
const QString DeleteTaxes = QStringLiteral("delete from tbl_espera_items_imp where id_parts = ?");

// A product with its unit, currency and tax joined in. perc is the tax percentage, 0 when the
// product has no tax row.
struct Product {
    QSqlRecord row;
    double perc = 0;
};

// The left joins keep a product that lacks a unit, currency or tax; those columns are then null
// and pricedLine supplies defaults for some of them. nullopt means no product has this id.
std::optional<Product> product(const QSqlDatabase &db, int id)
{
    const auto rows = readRows(
        db,
        QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.desc_long, p.f_is_kit, p.price_cost, "
                       "p.clv_productosat, p.f_virtual, p.id_moneda, p.inv_qty, u.name unit_name, u.clave unit_key, "
                       "m.desc_ moneda, m.cambio, t.clave tax_key, t.valor_tasa, t.factor, t.perc "
                       "from products p left join cat_units u on u.id = p.id_unit "
                       "left join cat_stmoneda m on m.id = p.id_moneda left join cat_taxes t on t.id = p.id_tax "
                       "where p.id = ?"),
        {id});
    if (rows.empty())
        return std::nullopt;
    return Product{rows.front(), rows.front().value(QStringLiteral("perc")).toDouble()};
}

QVariant money(double value)
{
    return Currency::fromDouble(value).toSql();
}

// The statements of one downloaded line (with its kit rows and taxes).
SqlScript pricedLine(const SyncContext &ctx, int key, const QStringList &line, const Product &p, double qty,
                     double gross, bool multiTax, bool costIncludesTax)
{
    const QSqlRecord &r = p.row;
    // Must be read the same way as the seqs list in loadinfopedidos, since restoreAccount compares
    // that list with the numbers stored here.
    const int seq = wholeNumber(member(line, 0)).value_or(0);
    const double P = p.perc;
    // The price sent includes tax. With 116 and 16 percent, the unit is 116 / 1.16 = 100 and its
    // tax 16; for a quantity of 3, total is 348 and net 300.
    const Currency unit = Currency::fromDouble(gross / (1.0 + P / 100.0));
    // Computed from the unit as already held in Currency, so the stored price, tax and their sum
    // agree with each other.
    const Currency unitTax = Currency::fromDouble(P / 100.0 * unit.toDouble());
    const double total = TdmData::FnRound((unit + unitTax).toDouble() * qty, ctx.roundDigit);
    const Currency net = Currency::fromDouble(unit.toDouble() * qty);
    const Currency cost = Currency::fromVariant(r.value(QStringLiteral("price_cost")));
    // Brought to a tax-included figure: a cost of 50 at 16 percent becomes 58, or stays 50 when
    // the configuration says that costs already include tax.
    const Currency shownCost = costIncludesTax ? cost : Currency::fromDouble(cost.toDouble() * (1.0 + P / 100.0));
    // A product without an exchange rate counts as 1, and below a missing currency id also becomes
    // 1.
    const QVariant cambio = r.value(QStringLiteral("cambio")).isNull() ? QVariant(1) : r.value(QStringLiteral("cambio"));
    const auto t = [&r](const char *c) { return dbText(r.value(QLatin1String(c))); };

    SqlScript script;
    // Values are matched by position, and some columns take a literal in place of a marker. A new
    // column needs its name, its marker or literal, and its value at the same relative place. qty
    // is bound twice, for qty and qty_real.
    script.append(
        {QStringLiteral(
             "insert into tbl_espera_items (id_espera, id_prod, seq, code, code_ex, barcode, qty, qty_return, qty_real, "
             "desc_short, desc_long, price, total, tax, precio_real, price_ex, com_perc, id_doc, is_kit, unid, "
             "typeprod, id_serie, serial, marca, modelo_, id_status, id_prom, qty_prom, desc_prom, b_prom, perc_desc, "
             "cdescindividual, b_new, qty_entregado, clv_unidad, clv_producto, f_virtual, id_moneda, cambio, moneda, "
             "clv_iva, tasa_cuota_iva, factor_iva, unitario_neto, importe_neto, monto_desc, b_talla, id_talla, obs_, "
             "qty_inv, id_type_inv, id_cliente) values (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 0, "
             "0, '', '', '', 0, 0, 0, '', 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0, ?)"),
         {key,
          r.value(QStringLiteral("id")),
          seq,
          t("code"),
          t("code_ex"),
          t("barcode"),
          qty,
          qty,
          t("desc_short"),
          t("desc_long"),
          unit.toSql(),
          money(total),
          unitTax.toSql(),
          (unit + unitTax).toSql(),
          shownCost.toSql(),
          r.value(QStringLiteral("f_is_kit")).toInt(),
          t("unit_name"),
          t("unit_key"),
          t("clv_productosat"),
          r.value(QStringLiteral("f_virtual")).toInt(),
          r.value(QStringLiteral("id_moneda")).isNull() ? 1 : r.value(QStringLiteral("id_moneda")).toInt(),
          Currency::fromVariant(cambio).toSql(),
          t("moneda"),
          t("tax_key"),
          t("valor_tasa"),
          t("factor"),
          unit.toSql(),
          net.toSql(),
          member(line, 6),
          r.value(QStringLiteral("inv_qty")).toDouble(),
          wholeNumber(member(line, 9)).value_or(0)}});
    // Copies the kit's standard components, leaving out those marked b_custom. The quantity is the
    // one defined in the kit, not multiplied by the line's, and seq ties the rows to their line.
    if (r.value(QStringLiteral("f_is_kit")).toInt() == 1) {
        for (const QSqlRecord &k : readRows(ctx.main,
                                            QStringLiteral("select qty, name_desc, id_prod, ntipo, unitario, precio, "
                                                           "no_frac_unidad from products_kits where id_prodmain = ? and "
                                                           "coalesce(b_custom, 0) = 0 order by id"),
                                            {r.value(QStringLiteral("id"))}))
            script.append({QStringLiteral("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, "
                                          "ntipo, b_print, unitario, precio, no_frac_unidad) values (?, ?, ?, ?, ?, ?, 0, "
                                          "?, ?, ?)"),
                           {key, seq, k.value(0).toDouble(), dbText(k.value(1)), k.value(2), k.value(3),
                            Currency::fromVariant(k.value(4)).toSql(), Currency::fromVariant(k.value(5)).toSql(),
                            k.value(6).toInt()}});
    }
    // One row for each tax assigned to the product, computed on the line's net amount. The unit
    // price above still uses the single percentage of the product's own tax.
    if (multiTax) {
        for (const QSqlRecord &tx : readRows(ctx.main,
                                             QStringLiteral("select t.perc, t.valor_tasa, t.factor, t.clave, t.tipo from "
                                                            "products_impuestos i join cat_taxes t on t.id = i.id_tax "
                                                            "where i.id_producto = ? order by t.tipo desc, i.id"),
                                             {r.value(QStringLiteral("id"))})) {
            // 16 percent of a net of 300 is 48. importe_individual is that amount per piece, 48 /
            // 3 = 16, and 0 for a quantity of 0, which avoids the division.
            const Currency amount = Currency::fromDouble(tx.value(0).toDouble() / 100.0 * net.toDouble());
            script.append({QStringLiteral("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, "
                                          "tipofactor, impuesto, base, importe_individual, order_) values (?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?)"),
                           {seq, key, amount.toDouble(), dbText(tx.value(1)), dbText(tx.value(2)), dbText(tx.value(3)),
                            net.toDouble(), qty != 0 ? amount.toDouble() / qty : 0.0, tx.value(4).toInt()}});
        }
    }
    return script;
}

// The statements of one downloaded line (with its kit rows and taxes); nullopt
// when its quantity or price is no amount, or its amounts are beyond what a till holds.
std::optional<SqlScript> lineStatements(const SyncContext &ctx, int key, const QStringList &line, const Product &p,
                                        bool multiTax, bool costIncludesTax)
{
    const std::optional<double> qtyRead = lineAmount(member(line, 2)), grossRead = lineAmount(member(line, 4));
    if (!qtyRead || !grossRead)
        return std::nullopt;
    // Only these two exception types become a refusal of the line; a database error from the kit
    // or tax queries goes on to the caller.
    try {
        return pricedLine(ctx, key, line, p, *qtyRead, *grossRead, multiTax, costIncludesTax);
    } catch (const std::overflow_error &) {
        return std::nullopt;
    } catch (const std::domain_error &) {
        return std::nullopt;
    }
}

// A record the download created goes whole.
void removeDownload(const SyncContext &ctx, int key, int onlineId)
{
    // Record, lines, kit and taxes go in one script, and the log entry is written only when it
    // succeeded.
    if (ctx.script({{DeleteRecord, {key}}, {DeleteLines, {key}}, {DeleteKit, {key}}, {DeleteTaxes, {key}}}))
        TdmData::Bitacora(QStringLiteral("Se elimino el Folio %1 despues de descargado.").arg(onlineId));
}

// The lines, kit and tax rows of an open account, as they were before a download replaced them.
struct AccountRows {
    // Whole rows from "select *", so that insertRows can put back each column without a list of
    // names to maintain.
    std::vector<QSqlRecord> lines, kit, taxes;
};

const char *const LinesTable = "tbl_espera_items";
const char *const KitTable = "tbl_espera_items_kit";
const char *const TaxesTable = "tbl_espera_items_imp";

AccountRows accountRows(const QSqlDatabase &db, int key)
{
    return {readRows(db, QStringLiteral("select * from tbl_espera_items where id_espera = ?"), {key}),
            readRows(db, QStringLiteral("select * from tbl_espera_items_kit where id_espera = ?"), {key}),
            readRows(db, QStringLiteral("select * from tbl_espera_items_imp where id_parts = ?"), {key})};
}

// Builds each insert from the record's own fields, ids included. It relies on the caller's
// transaction: a throw halfway leaves the earlier inserts for that transaction to undo.
void insertRows(const QSqlDatabase &db, const char *table, const std::vector<QSqlRecord> &rows)
{
    for (const QSqlRecord &r : rows) {
        QStringList columns, marks;
        QVariantList values;
        for (int i = 0; i < r.count(); ++i) {
            // Names cannot be bound as values and end up in the SQL text, so each one is checked
            // first.
            if (!isSafeIdentifier(r.fieldName(i)))
                throw DbError("unexpected column name");
            columns << r.fieldName(i);
            marks << QStringLiteral("?");
            values << r.value(i);
        }
        run(db, QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    }
}

// Ascending and with duplicates kept, the form restoreAccount needs for its comparison.
QList<int> lineSeqs(const QSqlDatabase &db, int key)
{
    QList<int> seqs;
    QSqlQuery q = run(db, QStringLiteral("select seq from tbl_espera_items where id_espera = ? order by seq"), {key});
    while (q.next())
        seqs << q.value(0).toInt();
    return seqs;
}

// Replaces an open account's lines with the downloaded ones in one transaction;
// `before` receives what was there.
bool replaceAccountLines(const SyncContext &ctx, int key, const SqlScript &lines, AccountRows &before, QString *error)
{
    return ctx.transact(
        [&](QSqlDatabase &db) {
            // Read in the same transaction as the deletes, so the copy holds the rows about to be
            // removed. It has to come before them.
            before = accountRows(db, key);
            // The deletes run first; after the inserts they would remove the new lines as well,
            // since both carry the same key.
            for (const SqlStatement &s :
                 SqlScript{{DeleteLines, {key}}, {DeleteKit, {key}}, {DeleteTaxes, {key}}} + lines)
                run(db, s.sql, s.values);
        },
        error);
}

// An account whose download was not confirmed gets its rows back as they were,
// while it still holds just the downloaded lines; one changed since is left alone.
void restoreAccount(const SyncContext &ctx, int key, const AccountRows &before, QList<int> downloaded, int onlineId)
{
    std::sort(downloaded.begin(), downloaded.end());
    bool untouched = false;
    QString error;
    const bool done = ctx.transact(
        [&](QSqlDatabase &db) {
            // Checked in the same transaction as the replacement, so the decision and the write
            // belong together.
            untouched = lineSeqs(db, key) == downloaded;
            if (!untouched)
                return;
            for (const QString &sql : {DeleteLines, DeleteKit, DeleteTaxes})
                run(db, sql, {key});
            insertRows(db, LinesTable, before.lines);
            insertRows(db, KitTable, before.kit);
            insertRows(db, TaxesTable, before.taxes);
        },
        &error);
    if (!done)
        TdmData::Bitacora(QStringLiteral("No se restauró la cuenta %1 del pedido online %2 : %3")
                              .arg(key)
                              .arg(onlineId)
                              .arg(error));
    else if (!untouched)
        TdmData::Bitacora(QStringLiteral("La cuenta %1 cambió después de descargar el pedido online %2; se conserva.")
                              .arg(key)
                              .arg(onlineId));
    else
        TdmData::Bitacora(QStringLiteral("Se elimino el Folio %1 despues de descargado.").arg(onlineId));
}

} // namespace

// Tells whether an order is already here with lines. It also cleans up: a record without lines is
// deleted and reported as absent, so that the order can be downloaded again.
bool existe_id_online_in_local(const SyncContext &ctx, int onlineId)
{
    const QVariant key = scalar(ctx.main, QStringLiteral("select first 1 id from tbl_espera where id_online = ? "
                                                         "and b_online = 1 order by id"),
                                {onlineId});
    if (!key.isValid())
        return false;
    // A record is committed before its lines are fetched, so an interrupted download can leave one
    // empty.
    if (scalarInt(ctx.main, QStringLiteral("select count(*) from tbl_espera_items where id_espera = ?"), {key}) > 0)
        return true;
    ctx.script({{DeleteRecord, {key}}, {DeleteLines, {key}}, {DeleteKit, {key}}, {DeleteTaxes, {key}}});
    return false;
}

// Gives 0 for ids below 1 without a query. When several documents carry the id, the one with the
// lowest document id is used.
int folio_nota(const QSqlDatabase &main, int onlineId)
{
    if (onlineId < 1)
        return 0;
    return scalarInt(main, QStringLiteral("select first 1 doc_no from documents where id_online = ? order by id"),
                     {onlineId});
}

QString nombre_formadepago(const QSqlDatabase &main, int id)
{
    return dbText(scalar(main, QStringLiteral("select name from cat_pmtmtd where id = ?"), {id}));
}

// Returns false only when the list of orders arrives but cannot be read. A service that is not set
// up and a failed request return true, and so does a round in which single orders were skipped.
bool loadinfopedidos(const SyncContext &ctx)
{
    const auto step = openStep(ctx, OrdersService);
    if (!step)
        return true;
    const bool multiTax = configFlag(ctx.main, "b_mutiimpuestos") == 1;
    const bool restaurant = configFlag(ctx.main, "b_mesas") == 1;
    const bool costIncludesTax = configFlag(ctx.main, "tax_included_compra") == 1;
    const QString linesUrl = serviceUrl(ctx.local, OrderLinesService);
    const QString confirmUrl = serviceUrl(ctx.local, OrderConfirmService);

    // Started without a count until the reply gives the number of orders. Every path to the next
    // order then calls ctx.tick(), and each return after this point calls ctx.end(); new branches
    // must do the same.
    ctx.start(0, QStringLiteral("Pedidos : "));
    QByteArray reply;
    Failure why;
    if (!httpRemote().post(step->url, step->form(), reply, &why)) {
        logFailure(QStringLiteral("Error al descargar pedidos : "), why);
        ctx.end();
        return true;
    }
    const auto orders = readListReply(reply);
    if (!orders) {
        TdmData::Bitacora(QStringLiteral("Error al descargar pedidos : respuesta no válida"));
        ctx.end();
        return false;
    }
    ctx.start(int(orders->size()), QStringLiteral("Pedidos : "));
    for (const QStringList &order : *orders) {
        const auto onlineId = wholeNumber(member(order, 0));
        if (!onlineId) {
            TdmData::Bitacora(QStringLiteral("El pedido online no trae un folio válido: ") + member(order, 0));
            ctx.tick();
            continue;
        }
        // The lookup is optional; without it the order is stored with user 0.
        const int userId = ctx.onlineEmployee ? ctx.onlineEmployee(member(order, 8),
                                                                   wholeNumber(member(order, 7)).value_or(0))
                                              : 0;
        int key = 0;
        // Decides how a failure is undone later: a record made here is deleted, an existing
        // account is restored.
        bool createdHere = false;
        // In restaurant mode field 10 may name an open account. It is used only when it is at
        // least 1 and still exists; otherwise a new record is made.
        const int named = restaurant ? wholeNumber(member(order, 10)).value_or(0) : 0;
        if (named >= 1
            && scalarInt(ctx.main, QStringLiteral("select count(*) from tbl_espera where id = ?"), {named}) > 0) {
            key = named;
        } else {
            // Keeps a repeated order from being stored twice. Restaurant mode skips this test.
            if (!restaurant && existe_id_online_in_local(ctx, *onlineId)) {
                TdmData::Bitacora(QStringLiteral("El Folio de pedido online %1 Estareptido").arg(*onlineId));
                ctx.tick();
                continue;
            }
            const int table = restaurant ? wholeNumber(member(order, 11)).value_or(0) : 0;
            QString error;
            // The record and the table's status commit together, so a failed insert does not leave
            // a table marked.
            const bool written = ctx.transact(
                [&](QSqlDatabase &db) {
                    // The id returned here becomes the key of the lines, kit and tax rows written
                    // later.
                    key = insertReturning(
                              db,
                              QStringLiteral("insert into tbl_espera (id_cliente, name, tipo, id_user, date_, b_online, "
                                             "id_online, id_tipodoc, id_formapago, id_mesa, notas_, date_e, time_e) "
                                             "values (?, ?, 0, ?, ?, 1, ?, ?, ?, ?, ?, current_date, current_time)"),
                              {wholeNumber(member(order, 1)).value_or(0), member(order, 2), userId,
                               orderDate(member(order, 3)), *onlineId, wholeNumber(member(order, 4)).value_or(0),
                               wholeNumber(member(order, 5)).value_or(0), table, member(order, 6)},
                              QStringLiteral("id"))
                              .toInt();
                    if (table > 0)
                        run(db, QStringLiteral("update cat_mesas set estatus = 1 where id = ?"), {table});
                },
                &error);
            if (!written) {
                TdmData::Bitacora(QStringLiteral("El Folio de pedido online %1 Estareptido").arg(*onlineId));
                ctx.tick();
                continue;
            }
            createdHere = true;
        }

        TdmData::Bitacora(QStringLiteral("%1 - %2").arg(*onlineId).arg(linesUrl));
        CloudForm linesForm = step->form();
        linesForm.field("id", *onlineId);
        QByteArray linesReply;
        Failure linesWhy;
        std::optional<std::vector<QStringList>> lines;
        if (httpRemote().post(linesUrl, linesForm, linesReply, &linesWhy))
            lines = readListReply(linesReply);
        else
            logFailure(QStringLiteral("Error al descargar detalle de pedido : "), linesWhy);

        // The statements are only collected here and run after the last line has been read, so a
        // refusal partway has written no lines.
        SqlScript script;
        QList<int> seqs;
        bool refused = false;
        if (lines) {
            for (const QStringList &line : *lines) {
                const auto productId = wholeNumber(member(line, 8));
                const auto found = productId ? product(ctx.main, *productId) : std::nullopt;
                if (!found) {
                    TdmData::Bitacora(QStringLiteral("El producto no se encontro con ID : ") + member(line, 8));
                    continue;
                }
                const std::optional<SqlScript> statements =
                    lineStatements(ctx, key, line, *found, multiTax, costIncludesTax);
                if (!statements) {
                    // Half an order is no order: it stays in the service, unconfirmed, and the round goes on.
                    TdmData::Bitacora(QStringLiteral("El pedido online %1 trae una cantidad o un precio no válido "
                                                     "(cantidad \"%2\", precio \"%3\"); no se descargó.")
                                          .arg(*onlineId)
                                          .arg(member(line, 2).left(40), member(line, 4).left(40)));
                    refused = true;
                    break;
                }
                script.append(*statements);
                // Mirrors the sequence numbers in the script, for restoreAccount to recognise the
                // downloaded lines.
                seqs.append(wholeNumber(member(line, 0)).value_or(0));
            }
        }
        // No line was written yet, so only a record created for this order has to go; an open
        // account was not touched.
        if (refused) {
            if (createdHere)
                removeDownload(ctx, key, *onlineId);
            ctx.tick();
            continue;
        }
        // Also reached when the lines request failed, its reply could not be read, or none of the
        // products was found.
        if (script.isEmpty()) {
            // Nothing arrived to write: a record made for it goes, an open account stays as it was.
            if (createdHere)
                removeDownload(ctx, key, *onlineId);
            ctx.tick();
            continue;
        }
        QString error;
        AccountRows before;
        // A new record has no lines to clear, so the script runs alone; an open account is
        // replaced and its former rows are kept in `before`.
        const bool written = createdHere ? ctx.script(script, &error)
                                         : replaceAccountLines(ctx, key, script, before, &error);
        bool confirmed = false;
        if (written) {
            // Sent only after the write succeeded; confirming earlier could lose an order whose
            // write then failed. A valor of "1" takes the order, while reofferOrder sends "0".
            CloudForm confirm = step->form();
            confirm.field("id", *onlineId).field("valor", "1");
            QByteArray confirmReply;
            // Both are required: the request going through and a reply that says it was accepted.
            confirmed = httpRemote().post(confirmUrl, confirm, confirmReply) && isConfirmedReply(confirmReply);
        } else {
            TdmData::Bitacora(QStringLiteral("No Se ejecutó detalle : %1\n%2").arg(*onlineId).arg(error));
        }
        // Not confirmed: the order comes again, so the branch keeps nothing of it.
        // A failed write of an open account rolled back and left it as it was.
        if (!confirmed && createdHere)
            removeDownload(ctx, key, *onlineId);
        else if (!confirmed && written)
            restoreAccount(ctx, key, before, seqs, *onlineId);
        ctx.tick();
    }
    ctx.end();
    return true;
}

namespace {

// A main-thread request to `service` with the envelope and `fields`; the reply's rows,
// nullopt on a blank key, a failure or a body that does not parse.
std::optional<std::vector<QStringList>> listRequest(TdmData &dm, int service, const CloudForm &fields,
                                                    QByteArray *body = nullptr)
{
    const auto step = openStep(mainThreadContext(dm), service);
    if (!step)
        return std::nullopt;
    CloudForm form = step->form();
    form.append(fields);
    QByteArray reply;
    if (!httpRemote().post(step->url, form, reply))
        return std::nullopt;
    // Filled before parsing, so reofferOrder can examine a reply that is not a list of rows. It
    // stays untouched when the request fails.
    if (body)
        *body = reply;
    return readListReply(reply);
}

} // namespace

// An empty result means no orders in the period or a request that failed; the caller cannot tell
// them apart from it.
std::vector<OnlineOrderRow> onlineOrders(TdmData &dm, const QDate &from, const QDate &to)
{
    std::vector<OnlineOrderRow> out;
    CloudForm fields;
    fields.field("fecha1", from.toString(QStringLiteral("yyyy-MM-dd")))
        .field("fecha2", to.toString(QStringLiteral("yyyy-MM-dd")));
    const auto rows = listRequest(dm, OrdersByDateService, fields);
    if (!rows)
        return out;
    for (const QStringList &r : *rows) {
        OnlineOrderRow row;
        row.id = int(memberInt(r, 0));
        // Handled per row: a database error leaves the local note number or payment name at its
        // default, and the order is still listed. If the first lookup throws, the second is
        // skipped.
        try {
            row.folioNota = folio_nota(dm.dbQXV2(), row.id);
            row.formaPago = nombre_formadepago(dm.dbQXV2(), int(memberInt(r, 6))).left(25);
        } catch (const DbError &) {
        }
        // left() cuts longer texts to a fixed maximum and leaves shorter ones alone.
        row.fecha = member(r, 1).left(35);
        row.hora = member(r, 2).left(35);
        row.cliente = member(r, 3).left(255);
        row.usuario = member(r, 4).left(115);
        row.tipo = member(r, 5).left(15);
        row.estatus = member(r, 7).left(25);
        out.push_back(row);
    }
    return out;
}

bool reofferOrder(TdmData &dm, int onlineId)
{
    CloudForm fields;
    fields.field("id", onlineId).field("valor", "0");
    QByteArray reply;
    // The returned rows are ignored because the answer is a confirmation, judged from the raw
    // body; after a failed request that body is empty.
    listRequest(dm, OrderConfirmService, fields, &reply);
    return isConfirmedReply(reply);
}

std::vector<OnlineOrderLine> onlineOrderLines(TdmData &dm, int onlineId)
{
    std::vector<OnlineOrderLine> out;
    CloudForm fields;
    fields.field("id", onlineId);
    const auto rows = listRequest(dm, OrderLinesService, fields);
    if (!rows)
        return out;
    // The values follow the member order of OnlineOrderLine, texts before numbers, which is why
    // the reply's positions run 0, 1, 3, 6, 2, 4, 5.
    for (const QStringList &r : *rows)
        out.push_back({int(memberInt(r, 0)), member(r, 1), member(r, 3), member(r, 6), memberNumber(r, 2),
                       memberNumber(r, 4), memberNumber(r, 5)});
    return out;
}

} // namespace qv::cloud
