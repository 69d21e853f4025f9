/*
 * Saves one or more sale documents with their lines, taxes, stock movements, payments, applied
 * balances and audit entries, all in one transaction. writeDocuments makes sure the connection has
 * no transaction open, takes the folio lock and calls attempt, repeating it only when another
 * till's change caused a conflict. attempt passes each document to writeOne, then runs the
 * caller's tail and releases the lock within the same commit. Failures travel as exceptions up to
 * attempt, which gives every result the same error. The order inside writeOne matters: header
 * first, then lines, then the check for changes by others, then the updates that this check
 * guards.
 */
#include "sales/checkout/DocumentTransaction.h"

#include "core/admin/AuditLog.h"
#include "core/db/EngineError.h"
#include "core/db/PreparedStatements.h"
#include "core/db/ReadCheck.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/AmountInWords.h"
#include "core/session/FolioLock.h"
#include "sales/balances/Balances.h"
#include "sales/parking/ParkedRecords.h"

#include "core/db/CommittedReads.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace qv::checkout {

namespace {

// A null that still carries the date type, unlike an empty QVariant, for binding to date columns.
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDate)); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : nullDate(); }
int flag(bool b) { return b ? 1 : 0; }

// The statement failed because another till changed the same rows first.
bool isConflict(const QString &error) { return engineFault(error) == EngineFault::Conflict; }

// Leaves writeOne from any depth with the text to report. The text is stored as UTF-8 and attempt
// decodes it the same way, so accents survive.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the sale rests on was changed by another till: trying again cannot help.
class ChangedMeanwhileError : public SaveError {
public:
    ChangedMeanwhileError() : SaveError("otra terminal modificó los saldos a favor o los pedidos que toma la venta") {}
};

// Turns a false return into an exception, so that writeOne cannot carry on after a failed script.
void exec(ScriptTransaction &tx, const SqlScript &script)
{
    if (!tx.exec(script))
        throw SaveError(tx.error().toStdString());
}

// Compares the rate as a number, so "0.16" and "0.160000" both match. A text that is not a number,
// such as "Exento", does not.
bool isVat16(const QString &impuesto, const QString &rate)
{
    bool ok = false;
    const double r = rate.trimmed().toDouble(&ok);
    return impuesto.trimmed() == QLatin1String("002") && ok && std::abs(r - 0.16) < 1e-9;
}

// A currency given for the document wins. Otherwise the highest idMoneda among the lines is used,
// and never less than 1: lines with 1, 2 and 1 give 2.
int wordsCurrency(const DocumentInput &in)
{
    if (in.wordsCurrency > 0)
        return in.wordsCurrency;
    int c = 1;
    for (const DocumentLine &l : in.lines)
        c = std::max(c, l.idMoneda);
    return c;
}

// B_DESCONTADO: a sale through a delivery order moves no stock unless the
// server says such sales do.
bool movesStock(const DocumentInput &in) { return !in.noStock && (!in.ordenEntrega || in.stockByOrder); }

// Inserts the header and returns its new ID. The column list, the marks and the values are matched
// by position alone, so a column must be added at the same place in all three. doc_noid, t_folio
// and B_TRAZABILIDAD have literals among the marks and therefore no entry in the values.
int insertHeader(ScriptTransaction &tx, const DocumentInput &in, int company, int folio, int comprobante)
{
    const bool paidAtOnce = in.paymentMethod == 1;
    Currency commission;
    // A seller with 2.5 percent on a total of 1000 earns 25. Without a seller or a percentage the
    // commission stays 0.
    if (in.seller > 0 && in.sellerPercent > 0)
        commission = (Currency::fromDouble(in.sellerPercent) * in.total / Currency::fromUnits(100)).roundTo(4);
    const bool withTarifa =
        std::any_of(in.lines.begin(), in.lines.end(), [](const DocumentLine &l) { return l.prestamo; });
    QString columns = QStringLiteral(
        "id_company, id_class, id_client, id_status, id_pmtmtd, id_user, id_seller, id_terminal, amount, amount_sub, "
        "amount_tax, amount_total, amount_saldo, amount_payment, doc_date, doc_payment, doc_expired, doc_time, "
        "amount_words, doc_delivery, doc_no, doc_noid, t_folio, b_timbrado, id_vehiculo, id_mecanico, no_cuenta, "
        "notas_, cambio_g, id_metodopago, id_retencion, id_usocfdi, id_bill, id_order_in_t, b_orden_entrega, "
        "id_online, date_online, B_TIPO, B_WITHTARIFA, TOTAL_COMPARATIVO, AMOUNT_COMISION, C_PERC_COMISION, "
        "B_DESCONTADO, ID_MESA, ID_USER_COMANDA, ID_TURNO, ID_CHOFER, B_TRAZABILIDAD, B_RECOGER, ID_USER_ONLINE, "
        "NO_ORDER, ID_COMPROBANTE");
    // doc_date is either a bound value or the server's current date. The bound form needs one more
    // value, which is added right after the fourteen that come before it.
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, ?, ?, ?, ?, ?, ?, '', 0, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?")
                        .arg(in.captureDate ? QStringLiteral("?") : QStringLiteral("current_date"));
    // The last two values are the amount still owed and the amount paid. A total of 500 is stored
    // as 0 owed and 500 paid with payment method 1, and as 500 owed and 0 paid with any other.
    QVariantList v{company,       in.kind, in.client, in.status, in.pmtForm, in.user, in.seller > 0 ? in.seller : 0, in.terminal,
                   in.total.toSql(), in.sub.toSql(), in.tax.toSql(), in.total.toSql(),
                   (paidAtOnce ? Currency() : in.total).toSql(), (paidAtOnce ? in.total : Currency()).toSql()};
    if (in.captureDate)
        v << *in.captureDate;
    // B_DESCONTADO follows movesStock only when descontadoFollowsStock is set, and then noStock
    // clears it too. Otherwise only a delivery order without stockByOrder clears it. An order
    // number of 0 or less is stored as null, and the seller's percentage as 0 when there is no
    // seller.
    v << dateOrNull(in.paymentDate) << dateOrNull(in.expires) << (in.time.isValid() ? QVariant(in.time) : QVariant())
      << AmountInWords(wordsCurrency(in), in.total.toDouble()) << dateOrNull(in.delivery) << folio << flag(in.stamped)
      << in.vehicle << in.mechanic << in.account << in.notes << in.cambioG.toSql() << in.paymentMethod
      << in.retention << in.usoCfdi << in.billId << in.orderInTaller << flag(in.ordenEntrega) << in.idOnline
      << dateOrNull(in.dateOnline) << in.tipoServicio << flag(withTarifa) << in.totalComparativo.toSql()
      << commission.toSql() << (in.seller > 0 ? in.sellerPercent : 0.0)
      << flag(in.descontadoFollowsStock ? movesStock(in) : !(in.ordenEntrega && !in.stockByOrder)) << in.mesa << in.userComanda << in.turno << in.chofer
      << flag(bool(in.pickupDate)) << in.userOnline << (in.noOrder > 0 ? QVariant(in.noOrder) : QVariant())
      << comprobante;
    // Columns, marks and values grow together, and only at their ends, so the positions before
    // them do not move.
    if (in.pickupDate) {
        columns += QStringLiteral(", DATE_RECOGER, TIME_RECOGER");
        marks += QStringLiteral(", ?, ?");
        v << *in.pickupDate << in.pickupTime;
    }
    return tx
        .insertReturning(QStringLiteral("insert into DOCUMENTS (%1) values (%2)").arg(columns, marks), v,
                         QStringLiteral("ID"))
        .toInt();
}

// Inserts one line and returns its ID, which the tax rows need as id_parts. As in the header,
// columns, marks and values match by position; id_status and B_TARIFA_PRESTAMO are literals in the
// marks. The statement text changes only with the expiry date, so the lines of a sale need no more
// than two prepared forms.
int insertLine(PreparedStatements &ps, const DocumentInput &in, int docId, const DocumentLine &l)
{
    QString columns = QStringLiteral(
        "id_doc, code, code_ex, barcode, clv_unidad, clv_producto, unid, seq, id_prod, qty, qty_real, price, total, "
        "desc_short, desc_long, com_perc, tax, marca, unitario_neto, importe_neto, id_status, precio_real, "
        "PRECIO_COMPARATIVO, monto_desc, cDescIndividual, perc_desc, price_ex, id_moneda, cambio, clv_iva, "
        "tasa_cuota_iva, factor_iva, b_talla, id_talla, obs_, id_type_inv, IS_SERIAL, LIST_SERIES, impuestos, "
        "B_PRESTAMO_P, B_TARIFA_PRESTAMO, id_tax, NO_LOTE, B_LOTE, ID_LOTE, ID_PROVEEDOR, ID_PRECIO, STR_PRECIO, "
        "ID_TURNO, AREA_ENTREGA, B_RENTA_ACTIVA, QTY_PAGADO, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, B_NO_DESCONTADO, "
        "comision_unitario");
    // The closing subselect copies the product's commission into the line as it stands at the
    // sale, or 0 when the product has none or is not found.
    QString marks = QStringLiteral(
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "coalesce((select comision_botellon from products where id = ?), 0)");
    // qty_real is filled only for kind 5, and QTY_PAGADO only when the document has status 1. The
    // product ID comes twice: once for id_prod and again at the end for the commission subselect.
    QVariantList v{docId,
                   l.code,
                   l.codeEx,
                   l.barcode,
                   l.claveUnidad,
                   l.claveProducto,
                   l.unid,
                   l.seq,
                   l.idProd,
                   l.qty,
                   in.kind == 5 ? l.qty : 0.0,
                   l.price.toSql(),
                   l.total.toSql(),
                   l.descShort,
                   l.descLong,
                   l.comPerc,
                   l.tax.toSql(),
                   l.marca,
                   l.unitarioNeto.toSql(),
                   l.importeNeto.toSql(),
                   l.precioReal.toSql(),
                   l.precioComparativo.toSql(),
                   l.montoDesc.toSql(),
                   l.descIndividual.toSql(),
                   l.percDesc,
                   l.priceEx.toSql(),
                   l.idMoneda,
                   l.cambio.toSql(),
                   l.claveIva,
                   l.tasaCuotaIva,
                   l.factorIva,
                   flag(l.talla),
                   l.idTalla,
                   l.obs,
                   l.idTypeInv,
                   flag(l.serial),
                   l.serials,
                   l.impuestos,
                   flag(l.prestamo),
                   l.idTax,
                   l.noLote,
                   flag(l.lote),
                   l.idLote,
                   l.idProveedor,
                   l.idPrecio,
                   l.strPrecio,
                   in.turno,
                   l.areaEntrega,
                   flag(l.rentaActiva),
                   in.status == 1 ? l.qty : 0.0,
                   flag(l.cuentaPredial),
                   l.noCuentaPredial,
                   flag(in.noStock),
                   l.idProd};
    if (l.caducidad) {
        // The column only when the line carries an expiry date.
        columns += QStringLiteral(", DT_CADUCIDAD");
        marks += QStringLiteral(", ?");
        v << *l.caducidad;
    }
    return ps
        .insertReturning(QStringLiteral("insert into DOCUMENTS_PARTS (%1) values (%2)").arg(columns, marks), v,
                         QStringLiteral("ID"))
        .toInt();
}

// The pending receipts of the line's supplier, oldest first, until the quantity
// is covered. Each receipt line by its own row: an entry may hold two lines of
// the product, and each gives only what it has pending.
void consumeReceipts(const QSqlDatabase &db, SqlScript &script, const DocumentLine &l)
{
    double remaining = l.qty;
    // The updates are only collected here. lineMovements runs them before the next line is
    // handled, so a second line of the same product reads what this one has left pending.
    QSqlQuery q = run(db,
                      QStringLiteral("select i_it.id, i_it.qty_pendiente_in from depot_in_items i_it "
                                     "left join depot_in i on i.id = i_it.id_in "
                                     "where i_it.id_product = ? and i.id_prov = ? and i_it.qty_pendiente_in > 0 "
                                     "order by i.date_movement, i_it.id"),
                      {l.idProd, l.idTypeInv});
    while (remaining > 0 && q.next()) {
        const int item = q.value(0).toInt();
        const double pending = q.value(1).toDouble();
        // For a quantity of 10 against receipts with 4 and 8 pending, the first is closed and 6
        // remain, which the second gives while keeping 2. A receipt that matches the remainder
        // exactly takes the other branch and is closed as well. Anything the receipts do not cover
        // changes no row.
        if (pending > remaining) {
            script.append({QStringLiteral("update depot_in_items set qty_pendiente_in = qty_pendiente_in - ? "
                                          "where id = ?"),
                           {remaining, item}});
            remaining = 0;
        } else {
            script.append({QStringLiteral("update depot_in_items set qty_pendiente_in = 0, B_RECIBIDO = 2, "
                                          "DATE_IN_BODEGA = current_date where id = ?"),
                           {item}});
            remaining -= pending;
        }
    }
}

// Takes the quantity from stock and, in the same statement, turns a B_SENDONLINE of 1 into 2 while
// leaving other values alone. A product with F_VIRTUAL set matches no row, so its stock never
// moves.
SqlStatement productDecrement(int product, double qty)
{
    return {QStringLiteral("update PRODUCTS set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE), "
                           "INV_QTY = INV_QTY - ? where ID = ? and F_VIRTUAL = 0"),
            {qty, product}};
}

// Keeps each product once, in the order of first use, however many lines or kit rows share it.
void remember(std::vector<int> &products, int id)
{
    if (std::find(products.begin(), products.end(), id) == products.end())
        products.push_back(id);
}

// A kit part sold by lot leaves its lots as the part's own sale would leave the
// one chosen: the lot that expires first gives first, so the lots still add up
// to the product's stock. What the lots do not hold is left to the stock alone.
void takeFromLots(const QSqlDatabase &db, SqlScript &script, int product, double qty)
{
    // Only products marked as sold by lot have lots to reduce; for the others the stock decrement
    // is enough.
    if (scalarInt(db, QStringLiteral("select coalesce(b_lote, 0) from products where id = ?"), {product}) != 1)
        return;
    QSqlQuery q = run(db,
                      QStringLiteral("select id, qty from products_lote where id_producto = ? and qty > 0 "
                                     "order by dt_caducidad nulls last, id"),
                      {product});
    double left = qty;
    // Taking 5 from lots of 3 and 4 empties the first and takes 2 from the second. Lots without an
    // expiry date come last. The small tolerance keeps a rounding remainder of the doubles from
    // touching one more lot.
    while (left > 1e-9 && q.next()) {
        const double take = std::min(left, q.value(1).toDouble());
        script.append({QStringLiteral("update PRODUCTS_LOTE set qty = qty - ? where id = ?"), {take, q.value(0)}});
        left -= take;
    }
}

// Serials, receipts, stock, kit rows and taxes of one written line; the same
// few statements for every line, each prepared once for the whole sale.
void lineMovements(PreparedStatements &ps, const QSqlDatabase &db, const DocumentInput &in, int docId, int lineId,
                   const DocumentLine &l, DocumentResult &out)
{
    SqlScript script;
    // Kinds 2 and 3 use no serials, receipts, stock or kit rows. Their taxes are still written
    // below.
    if (in.kind != 2 && in.kind != 3) {
        if (l.serial) {
            // The serials arrive as one text, so "A1|A2" becomes two values and the condition "in
            // (?,?)". An empty list is skipped because "in ()" is not valid SQL.
            const QStringList numbers = l.serials.split(QLatin1Char('|'), Qt::SkipEmptyParts);
            if (!numbers.isEmpty()) {
                QStringList marks;
                QVariantList v{docId, l.idProd};
                for (const QString &n : numbers) {
                    marks << QStringLiteral("?");
                    v << n;
                }
                script.append({QStringLiteral("update PRODUCTS_SERIALS set id_doc = ?, f_used = 1 where id_prod = ? "
                                              "and serial in (%1)")
                                   .arg(marks.join(QLatin1Char(','))),
                               v});
            }
        }
        // At most one of the three branches runs. A line with idTypeInv draws on the supplier's
        // receipts and leaves the product's own stock alone; a kit draws on its parts; any other
        // line draws on its own product.
        if (l.idTypeInv > 0) {
            consumeReceipts(db, script, l);
        } else if (!l.kit.empty() && (movesStock(in) || in.kitRowsWithoutStock)) {
            for (const KitRow &k : l.kit) {
                // Kit quantities are per unit sold: 3 kits with 2 of a part need 6 of it.
                const double qty = k.qty * l.qty;
                // Rows without a product, and documents that move no stock, skip the decrement but
                // still get their documents_kit row below.
                if (k.idProducto > 0 && movesStock(in)) {
                    script.append(productDecrement(k.idProducto, qty));
                    takeFromLots(db, script, k.idProducto, qty);
                    remember(out.stockProducts, k.idProducto);
                }
                script.append({QStringLiteral("insert into documents_kit (id_doc, id_producto, qty, seq, desc_, "
                                              "ntipo) values (?, ?, ?, ?, ?, ?)"),
                               {docId, k.idProducto, qty, l.seq, k.desc, k.tipo}});
            }
        } else if (l.kit.empty() && movesStock(in)) {
            // The count of the size or colour goes down in addition to the product's total, so the
            // two stay in step.
            if (l.talla && !l.isVirtual)
                script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA - ? "
                                              "where ID = ?"),
                               {l.qty, l.idTalla}});
            script.append(productDecrement(l.idProd, l.qty));
            remember(out.stockProducts, l.idProd);
            if (l.lote)
                script.append(
                    {QStringLiteral("update PRODUCTS_LOTE set qty = qty - ? where id = ?"), {l.qty, l.idLote}});
        }
    }
    std::vector<LineTax> taxes = l.taxes;
    // Higher order_ values are written first, and the stable sort keeps equal ones in the line's
    // own sequence. It works on a copy because the line is const.
    std::stable_sort(taxes.begin(), taxes.end(), [](const LineTax &a, const LineTax &b) { return a.order > b.order; });
    for (const LineTax &t : taxes)
        script.append({QStringLiteral("insert into DOCUMENTS_PARTS_IMP (ID_DOC, id_parts, importe, tasaocuota, "
                                      "tipofactor, impuesto, base, order_) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {docId, lineId, t.importe.toSql(), t.tasaOCuota, t.tipoFactor, t.impuesto, t.base.toSql(),
                        t.order}});
    // Runs in the order in which the statements were added. They go through the shared
    // PreparedStatements, so a text that repeats from line to line is prepared once.
    for (const SqlStatement &st : script)
        ps.run(st.sql, st.values);
}

// Builds one payment row without running it. With a capture date the same mark stands in two
// places, fecha and dt_captura, so the date has to be bound twice, each time at its own position.
// A row for an applied balance carries no received amount, change or account number, since no
// money changed hands.
SqlStatement payment(const DocumentInput &in, int docId, Currency amount, PaymentSplit split, int code, bool balance)
{
    const QString date = in.captureDate ? QStringLiteral("?") : QStringLiteral("current_date");
    QVariantList v{docId, amount.toSql()};
    if (in.captureDate)
        v << *in.captureDate;
    v << AmountInWords(1, amount.toDouble()) << in.user << split.subtotal.toSql() << split.iva.toSql() << code
      << (balance ? Currency() : in.received).toSql() << (balance ? Currency() : in.change).toSql() << in.billId
      << in.uuid;
    if (in.captureDate)
        v << *in.captureDate;
    v << (balance ? QString() : in.account) << in.turno;
    return {QStringLiteral("insert into DOCUMENTS_CRED_PAYMENT (id_doc, monto, fecha, hora, amount_words, id_user, "
                           "subtotal, iva, ID_FORMAPAGO, RECIBIDO, CAMBIO, ST_PAGO, id_bill, id_complemento, uuid, "
                           "dt_captura, saldo_anterior, saldo_insoluto, no_cuenta, ID_TURNO) "
                           "values (?, ?, %1, current_time, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, %1, 0, 0, ?, ?)")
                .arg(date),
            v};
}

SqlScript payments(const DocumentInput &in, int docId)
{
    SqlScript script;
    // Only a document with status 1 gets payment rows. Anything else is left owing and its tenders
    // are ignored.
    if (in.status != 1)
        return script;
    // The applied balance comes first, under its own tender code and with an empty split, so its
    // subtotal and tax are 0.
    if (in.balanceAmount > Currency())
        script.append(payment(in, docId, in.balanceAmount, {}, BalanceTender, true));
    const bool vat16 = allVat16(in.lines);
    // The position in the tenders array is itself the code stored in ID_FORMAPAGO, so reordering
    // the array would change what the rows say.
    for (int code = 0; code < TenderCount; ++code)
        if (in.tenders[code] > Currency())
            script.append(payment(in, docId, in.tenders[code], splitPayment(in.tenders[code], in.sub, in.tax, vat16),
                                  code, false));
    return script;
}

// Lots at 0 or below that no document line refers to, and the client's last purchase.
SqlScript afterSaleScript(int client)
{
    // Inside a sale this must run after the lines are written: a lot that a new line has just
    // emptied is then kept, because that line refers to it.
    return {{QStringLiteral("delete from PRODUCTS_LOTE l where l.qty <= 0 and not exists "
                            "(select 1 from DOCUMENTS_PARTS p where p.id_lote = l.id)"),
             {}},
            {QStringLiteral("update cat_clients set date_lastcompra = current_date where id = ?"), {client}}};
}

// What attempt reports to the retry loop. Conflict alone is worth another try; the other three end
// the loop.
enum class Outcome { Saved, Conflict, ChangedMeanwhile, Failed };

} // namespace

// Covers the two columns that writeOne changes when a sale takes an order over, and the status.
// writeOne tests such a check through takenAsLoaded before it marks the orders, so an order that
// was taken or changed since it was read stops the save.
ReadCheck takenAsLoaded(const QSqlDatabase &db, int document)
{
    return ReadCheck().readRow(db, QStringLiteral("documents"), document,
                               {QStringLiteral("b_orderprocess"), QStringLiteral("id_docrelacion"),
                                QStringLiteral("id_status")});
}

namespace {

// A note or sale on credit whose total is nothing owes nothing: stored pending
// it would wait among the client's debts for a payment no window can take.
bool owesNothingOnCredit(const DocumentInput &in)
{
    // Limited to kinds 0 and 1 with status 0. writeOne then saves the document with status 1, as
    // one already paid.
    return (in.kind == 0 || in.kind == 1) && in.status == 0 && in.total <= Currency();
}

// One document inside the caller's transaction; throws on a failure.
void writeOne(TdmData &dm, ScriptTransaction &tx, const DocumentInput &given, int company, int comprobante,
              DocumentResult &out)
{
    // The input is const, so the corrected status goes into a copy, made only when it is needed.
    // The copy is declared at this level because the reference below may point to it until the
    // function ends.
    DocumentInput paid;
    if (owesNothingOnCredit(given)) {
        paid = given;
        paid.status = 1;
    }
    const DocumentInput &in = owesNothingOnCredit(given) ? paid : given;
    QSqlDatabase db = dm.dbQXV2();
    int folio = 0;
    // Reads the counter while the folio lock is held; it is moved on further down, in the same
    // transaction. Kinds without a counter column keep folio 0. The column name is put into the
    // text because SQL cannot bind a name as a parameter.
    if (const char *column = folio::counterColumn(in.kind))
        folio = scalarInt(db, QStringLiteral("select %1 from CAT_COMPANY where id = ?").arg(QLatin1String(column)),
                          {company});
    const int docId = insertHeader(tx, in, company, folio, comprobante);
    {
        // One PreparedStatements serves all the lines and is gone before the scripts below run.
        // insertLine is evaluated as an argument, so the line's ID exists before its movements and
        // taxes are built.
        PreparedStatements ps(db);
        for (const DocumentLine &l : in.lines)
            lineMovements(ps, db, in, docId, insertLine(ps, in, docId, l), l, out);
    }

    // Tests that the balances and orders are still as the cashier saw them. It has to come before
    // the script below, which changes the very columns being compared. A mismatch throws the one
    // error that is not retried, since the screen would still show outdated data.
    ReadCheck listed;
    for (const AppliedBalance &b : in.balances)
        listed.add(sales::balanceAsListed(b.id, b.monto));
    listed.add(in.takenAsLoaded);
    if (!listed.holds(db))
        throw ChangedMeanwhileError();
    SqlScript script = payments(in, docId);
    // Taken over once: another sale that took the same order meanwhile failed the check.
    for (int order : in.takenOrders)
        script.append({QStringLiteral("update documents set B_ORDERPROCESS = 1, ID_DOCRELACION = ? where id = ?"),
                       {docId, order}});
    // Collects the documents the applied balances belong to, handed back as one text such as
    // "12,15".
    QStringList balanceDocs;
    for (const AppliedBalance &b : in.balances) {
        // A balance already applied elsewhere changes no row and fails the save.
        script.append({QStringLiteral("update saldos s set s.datecambio = current_date, s.f_aplicate = 1, "
                                      "s.ID_DOC_APLICATE = ? where s.id = ? and coalesce(s.f_aplicate, 0) = 0"),
                       {docId, b.id}});
        balanceDocs << QString::number(b.idDoc);
    }
    if (in.tipAmount > Currency())
        script.append({QStringLiteral("insert into DOCUMENTS_PROPINAS (ID_PMT, ID_DOC, ID_USER, MONTO_, ESTATUS_, "
                                      "DATE_LIQ, TIME_LIQ) values (?, ?, ?, ?, 0, current_date, current_time)"),
                       {in.tipTender, docId, in.user, in.tipAmount.toSql()}});
    if (in.closeWorkshopSheet > 0)
        script.append({QStringLiteral("update documents_in_taller set estatus = 1, date_out = current_date, "
                                      "time_out = current_time where id = ?"),
                       {in.closeWorkshopSheet}});
    for (const TaxTotal &t : in.taxTotals)
        script.append({QStringLiteral("insert into DOCUMENTS_TOTAL_IMP (ID_DOC, IMPORTE, TASAOCUOTA, TIPOFACTOR, "
                                      "IMPUESTO, BASE, B_RETENCION) values (?, ?, ?, ?, ?, ?, ?)"),
                       {docId, t.importe.toSql(), t.tasaOCuota, t.tipoFactor, t.impuesto, t.base.toSql(),
                        flag(t.retencion)}});
    // Advances the counter in the transaction that uses the folio, so a save that fails does not
    // use up a number. Kinds without a counter add no statement.
    if (const auto advance = folio::counterAdvance(company, in.kind, folio))
        script.append(*advance);
    // The script joins the transaction that attempt opened instead of starting its own. An update
    // that finds no row counts as a failure; this is what turns the condition on f_aplicate into a
    // refusal when a balance was used elsewhere.
    ScriptOptions mustChange;
    mustChange.ownTransaction = false;
    mustChange.updateMustChangeRow = true;
    if (!runScript(db, script, mustChange, &out.error))
        throw SaveError(out.error.toStdString());
    if (in.parkedId > 0) {
        // Charged once: the record must still be there, and goes with the sale. A record this
        // program took for editing goes only while its lock is still this program's.
        const parking::Lock held = dmDatalocal->edicion_propia(in.parkedId) ? parking::claimEditLock(db, in.parkedId)
                                   : scalarInt(db, QStringLiteral("select count(*) from tbl_espera where id = ?"),
                                               {in.parkedId}) == 1
                                       ? parking::Lock::Won
                                       : parking::Lock::Missing;
        if (held == parking::Lock::Busy)
            throw SaveError("otra terminal tomó el registro en espera");
        // Everything but a won claim ends the save. Busy was handled just above so that the
        // cashier learns whether another till holds the record or it no longer exists.
        if (held != parking::Lock::Won)
            throw SaveError("el registro en espera ya no existe");
        if (!dm.delete_dataespera(in.parkedId))
            throw SaveError(dm.lastScriptError().toStdString());
    }
    if (in.cleanUpWithSale)
        exec(tx, afterSaleScript(in.client));
    SqlScript audit;
    const QString auditSql = QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, "
                                            "ID_ESPERA) values (CURRENT_TIMESTAMP, ?, ?, ?, ?, ?)");
    // The reason is assembled around the folio because the number is known only after it was read
    // in this transaction. With both parts empty no entry is written.
    if (!in.auditBeforeFolio.isEmpty() || !in.auditAfterFolio.isEmpty())
        audit.append({auditSql, {in.user, in.auditBeforeFolio + QString::number(folio) + in.auditAfterFolio,
                                 int(audit::DocumentoGuardado), QString(), 0}});
    if (in.parkedId > 0 && !in.parkedAuditReason.isEmpty())
        audit.append({auditSql, {in.user, in.parkedAuditReason, int(audit::CobroOPago), in.parkedAuditDetail,
                                 in.parkedId}});
    exec(tx, audit);
    // Set once every statement has run, but still before the commit. attempt clears the ID and the
    // folio again if the commit fails.
    out.id = docId;
    out.folio = folio;
    out.balanceDocs = balanceDocs.join(QLatin1Char(','));
}

// Writes the documents in one transaction; the folio lock of `lockCompany` is
// released by that transaction's commit, and stays held when nothing was saved.
Outcome attempt(TdmData &dm, const std::vector<DocumentInput> &docs, const DocumentsTail &tail, int company,
                int lockCompany, std::vector<DocumentResult> &outs)
{
    // Starts each try with fresh results, so products remembered in a failed try do not carry over
    // to the next one.
    outs.assign(docs.size(), DocumentResult{});
    ScriptTransaction tx(dm);
    const bool started = tx.active();
    QString error;
    bool changed = false;
    if (!started) {
        error = tx.error();
    } else {
        try {
            std::vector<int> ids;
            for (size_t i = 0; i < docs.size(); ++i) {
                // Lets a document refer to the one saved just before it, whose ID does not exist
                // until now. The first of the list has none before it and uses its own
                // comprobante.
                const int comprobante = docs[i].comprobanteIsPrevious && i > 0 ? ids.back() : docs[i].comprobante;
                writeOne(dm, tx, docs[i], company, comprobante, outs[i]);
                ids.push_back(outs[i].id);
            }
            // The caller's extra work sees the new IDs on the same connection, before the commit.
            // A standard exception thrown there fails the whole save.
            if (tail)
                tail(dm.dbQXV2(), ids);
            // The release goes with the sale's commit instead of a forced write of its own.
            exec(tx, {folio::releaseStatement(lockCompany)});
            if (tx.commit())
                return Outcome::Saved;
            error = tx.error();
        } catch (const ChangedMeanwhileError &e) {
            error = QString::fromUtf8(e.what());
            // This handler stands before the one for std::exception, which would also catch the
            // error and lose the fact that retrying is useless.
            changed = true;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty())
                error = tx.error();
        }
    }
    // The documents are saved together or not at all, so each result gets the same error and loses
    // the ID and folio it was given before the failure.
    for (DocumentResult &o : outs) {
        o.id = 0;
        o.folio = 0;
        o.error = error;
        o.changedMeanwhile = changed;
    }
    // A transaction that did not start is never treated as a conflict, whatever its error text
    // says, so it is not tried again.
    if (!started)
        return Outcome::Failed;
    if (changed)
        return Outcome::ChangedMeanwhile;
    return isConflict(error) ? Outcome::Conflict : Outcome::Failed;
}

// True when this connection's attachment has no read-write transaction open
// (the look-up's own is read-only). Asked in a read-only look-up: starting and
// ending a read-write transaction forces writes to the disk, and the server's
// count of open transactions takes as long and counts every other till's too.
// False when it cannot tell.
bool noTransactionOpen(const QSqlDatabase &db)
{
    // The query reads Firebird's monitoring tables, so without such an attachment the answer is
    // "cannot tell" and the caller tests in another way.
    if (!qv::firebirdAttachment(db))
        return false;
    try {
        const auto rows = CommittedReads(db).rows(
            QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = current_connection "
                           "and mon$transaction_id <> current_transaction and mon$read_only = 0"));
        return !rows.empty() && !rows.front().isEmpty() && rows.front().front().toInt() == 0;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

// A line with its own taxes is judged by them alone; a line without any is judged by its claveIva
// and rate. An empty list gives false, so splitPayment does not assume 16 percent for a document
// without lines.
bool allVat16(const std::vector<DocumentLine> &lines)
{
    for (const DocumentLine &l : lines) {
        if (l.taxes.empty()) {
            if (!isVat16(l.claveIva, l.tasaCuotaIva))
                return false;
            continue;
        }
        for (const LineTax &t : l.taxes)
            if (!isVat16(t.impuesto, t.tasaOCuota))
                return false;
    }
    return !lines.empty();
}

// Divides a payment into subtotal and tax. At 16 percent, 116 becomes 100 and 16. Otherwise the
// document's proportion is used: with 200 and 16 of tax, a payment of 108 becomes 100 and 8. The
// zero test comes before the division by the total. The products are formed in 128 bits because
// two raw amounts multiplied can exceed 64.
PaymentSplit splitPayment(Currency amount, Currency sub, Currency tax, bool vat16)
{
    PaymentSplit s;
    const Currency total = sub + tax;
    if (vat16)
        s.subtotal = Currency::fromRaw(divideHalfEven(__int128(amount.raw()) * 100, 116));
    else if (tax.isZero() || total.isZero())
        s.subtotal = amount;
    else
        s.subtotal = Currency::fromRaw(divideHalfEven(__int128(amount.raw()) * sub.raw(), total.raw()));
    // Taken as the difference and not rounded by itself, so the two parts always add up to the
    // payment.
    s.iva = amount - s.subtotal;
    return s;
}

DocumentResult writeDocument(TdmData &dm, const DocumentInput &in) { return writeDocuments(dm, {in}).front(); }

std::vector<DocumentResult> writeDocuments(TdmData &dm, const std::vector<DocumentInput> &docs,
                                           const DocumentsTail &tail)
{
    // The first document decides for the whole list: its company, or the module's current one when
    // it names none, is used for the headers, folios and counters of them all.
    const int company = !docs.empty() && docs.front().company > 0 ? docs.front().company : dm.FIDCompany;
    const int user = docs.empty() ? 0 : docs.front().user;
    std::vector<DocumentResult> outs(docs.size());
    // Gives every result the same error and logs it. It is used only before the folio lock is
    // taken, so there is nothing to release.
    auto refuse = [&](const QString &error) {
        for (DocumentResult &o : outs)
            o.error = error;
        TdmData::Bitacora(QStringLiteral("writeDocument: ") + error);
        return outs;
    };
    // Returns before any lock is taken, and keeps the calls to front() further down valid.
    if (docs.empty())
        return outs;
    {
        // Another caller's open transaction on this connection is not the save's to commit.
        QMutexLocker script(&dm.scriptLock());
        QSqlDatabase db = dm.dbQXV2();
        // Otherwise only starting one tells: the driver refuses a second.
        if (!noTransactionOpen(db)) {
            // Started only as a test and rolled back at once, since attempt opens the transaction
            // that does the work.
            if (!db.transaction())
                return refuse(QStringLiteral("la conexión tiene una transacción abierta"));
            db.rollback();
        }
    }
    // The folio lock before the folio is read; released whatever happens.
    // Taking it polls while another till holds it, so no separate wait for it to be free.
    const bool locked = dmDatalocal ? dmDatalocal->bloquearRegFolios()
                                    : folio::take(dm.dbQXV2(), company, user, 200, 120000, &dm.scriptLock());
    if (!locked) {
        for (DocumentResult &o : outs)
            o.error = QStringLiteral("los folios están ocupados");
        return outs;
    }
    // The release must name the company whose lock was taken. Through dmDatalocal that is the
    // company of dmData, which may differ from the one the documents are saved under.
    const int lockCompany = dmDatalocal && dmData ? dmData->FIDCompany : company;
    constexpr int MaxAttempts = 5;
    Outcome outcome = Outcome::Failed;
    for (int i = 1; i <= MaxAttempts; ++i) {
        outcome = attempt(dm, docs, tail, company, lockCompany, outs);
        if (outcome != Outcome::Conflict)
            break;
        // Waits 10 to 19 ms after the first conflict and 20 to 29 after the second. The growing
        // part gives the other till time to finish, and the random part keeps two tills from
        // colliding again in step. The folio lock stays held meanwhile.
        QThread::msleep(unsigned(10 * i + QRandomGenerator::global()->bounded(10)));
    }
    // A saved sale has already released the lock with its commit. Every other outcome leaves it
    // held, and other tills would then have to wait for their folios, so it is released here by
    // the same means that took it.
    if (outcome != Outcome::Saved) {
        if (dmDatalocal)
            dmDatalocal->desbloquearRegFolios();
        else
            folio::release(dm.dbQXV2(), company);
    }
    // All results share one error, so logging the first is enough.
    if (!outs.front().ok())
        TdmData::Bitacora(QStringLiteral("writeDocument: ") + outs.front().error);
    return outs;
}

// Runs the same clean-up outside the save, for a sale written without cleanUpWithSale. A failure
// here can no longer undo the sale and is only reported by the return value.
bool cleanUpAfterSale(TdmData &dm, int client)
{
    return dm.executeScript(afterSaleScript(client));
}

// Adds up the taxes of all lines into one total for each combination of tax, rate and factor, in
// the order they first appear. The keys are compared as text, so "0.16" and "0.160000" give two
// totals.
std::vector<TaxTotal> lineTaxTotals(const std::vector<DocumentLine> &lines)
{
    std::vector<TaxTotal> totals;
    const auto add = [&totals](const QString &impuesto, const QString &tasa, const QString &factor, Currency base,
                               Currency importe) {
        // A line with no tax code, or with "000", adds nothing, not even its base.
        if (impuesto.trimmed().isEmpty() || impuesto.trimmed() == QLatin1String("000"))
            return;
        for (TaxTotal &t : totals)
            if (t.impuesto == impuesto && t.tasaOCuota == tasa && t.tipoFactor == factor) {
                t.base += base;
                t.importe += importe;
                return;
            }
        totals.push_back({importe, base, tasa, factor, impuesto, false});
    };
    for (const DocumentLine &l : lines) {
        // The taxes listed on a line take precedence; claveIva and the rate are used only when
        // there are none, so no line is counted both ways.
        if (!l.taxes.empty()) {
            for (const LineTax &t : l.taxes)
                add(t.impuesto, t.tasaOCuota, t.tipoFactor, t.base, t.importe);
            continue;
        }
        // The discount comes off before the tax: a net amount of 200 with 20 off at a rate of 0.16
        // has a base of 180 and a tax of 28.80.
        const Currency base = l.importeNeto - l.montoDesc;
        const QString tasa = l.tasaCuotaIva.trimmed();
        // An exempt line still contributes its base, with an empty rate and no tax. It is handled
        // before the conversion to a number, which would fail on this word and drop the line.
        if (tasa.compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0) {
            add(l.claveIva.trimmed(), QString(), QStringLiteral("Exento"), base, Currency());
            continue;
        }
        bool ok = false;
        const double rate = tasa.toDouble(&ok);
        if (!ok)
            continue;
        // A line that names no factor is counted under "Tasa", so it joins the lines that state it
        // explicitly at the same rate.
        add(l.claveIva.trimmed(), tasa, l.factorIva.trimmed().isEmpty() ? QStringLiteral("Tasa") : l.factorIva.trimmed(),
            base, Currency::fromDouble(base.toDouble() * rate));
    }
    return totals;
}

} // namespace qv::checkout
