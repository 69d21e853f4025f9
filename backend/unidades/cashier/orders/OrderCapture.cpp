/*
 * Searches products, edits the lines of an order in the local parts table and saves them as a new
 * parked record. Lines are addressed by seq: captureLines lists them, and both quantity functions
 * go through rewriteQuantity, which updates the line first and its tax rows after. For saving,
 * saveWorkingOrder reads the working copy, saveOrder stamps it as round 1 and hands it to
 * parking::park, and the audit entry follows only when an id above 0 comes back.
 */
#include "cashier/orders/OrderCapture.h"

#include "cashier/orders/OrderStock.h"
#include "cashier/orders/ReadOrLog.h"
#include "core/admin/AuditLog.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/workingcopy/SaleLine.h"

#include <QMutexLocker>
#include <QSqlQuery>

namespace qv::orders {

std::vector<OrderProduct> searchProducts(const QSqlDatabase &main, const QString &text)
{
    // The loop below reads these columns by position, so a new one belongs at the end or the
    // indexes must shift. The left joins keep products that lack a category, brand, group, unit or
    // supplier, and a null b_notventa counts as sellable. "first 1" holds the price subquery to a
    // single row, and coalesce makes a missing main price 0.
    QString sql = QStringLiteral(
        "select p.id, p.code, p.barcode, p.desc_short, ct.name, b.name, g1.name, g2.name, u.name, p.id_tax, "
        "coalesce((select first 1 round(pp.price, 6) from products_prices pp where pp.id_product = p.id "
        "and pp.is_main = 1), 0), p.inv_qty, p.f_virtual, p.f_is_weighted, p.b_lote, pv.name, p.desc_long "
        "from products p left join cat_cats ct on ct.id = p.id_cat left join cat_brands b on b.id = p.id_brand "
        "left join cat_group1 g1 on g1.id = p.id_group1 left join cat_group2 g2 on g2.id = p.id_group2 "
        "left join cat_units u on u.id = p.id_unit left join cat_provs pv on pv.id = p.id_prov "
        "where p.b_activate = 1 and (ct.b_notventa is null or ct.b_notventa <> 1)");
    QVariantList values;
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // Typing " caf " gives "%CAF%", which finds the text anywhere in a column because the
        // columns are upper-cased too. The casts give the parameters a length of their own, as
        // Firebird would otherwise size them from the compared column and could refuse a longer
        // pattern.
        const QString pattern = QLatin1Char('%') + t.toUpper() + QLatin1Char('%');
        sql += QStringLiteral(" and (upper(trim(p.desc_short)) like cast(? as varchar(8191)) or upper(trim(p.code)) like cast(? as varchar(8191)) "
                              "or upper(trim(p.barcode)) like cast(? as varchar(8191)) or upper(trim(p.code_ex)) like cast(? as varchar(8191)) "
                              "or upper(p.desc_long) like cast(? as varchar(8191)))");
        // One value for each of the five placeholders above; adding a searched column needs
        // another entry here.
        values = {pattern, pattern, pattern, pattern, pattern};
    }
    // The id settles the order of products with equal descriptions, so repeated searches list them
    // alike.
    sql += QStringLiteral(" order by p.desc_short, p.id");
    std::vector<OrderProduct> out;
    QSqlQuery q = run(main, sql, values);
    while (q.next()) {
        OrderProduct p;
        p.id = q.value(0).toInt();
        p.code = dbText(q.value(1));
        p.barcode = dbText(q.value(2));
        p.desc = dbText(q.value(3));
        p.categoria = dbText(q.value(4));
        p.marca = dbText(q.value(5));
        p.grupo1 = dbText(q.value(6));
        p.grupo2 = dbText(q.value(7));
        p.unidad = dbText(q.value(8));
        p.idTax = q.value(9).toInt();
        p.precioVenta = Currency::fromVariant(q.value(10));
        p.invQty = q.value(11).toDouble();
        p.isVirtual = q.value(12).toInt() == 1;
        p.weighted = q.value(13).toInt() == 1;
        p.lot = q.value(14).toInt() == 1;
        p.proveedor = dbText(q.value(15));
        p.descLong = dbText(q.value(16));
        out.push_back(p);
    }
    return out;
}

std::vector<CaptureLine> captureLines(const QSqlDatabase &local)
{
    std::vector<CaptureLine> out;
    QSqlQuery q = run(local, QStringLiteral("select id, seq, id_prod, qty, desc_short, obs_, precio_real, price, tax, "
                                            "total, b_pesado, b_caducidad, id_lote from parts order by seq"));
    while (q.next()) {
        CaptureLine l;
        l.id = q.value(0).toInt();
        l.seq = q.value(1).toInt();
        l.product = q.value(2).toInt();
        l.qty = q.value(3).toDouble();
        l.desc = dbText(q.value(4));
        l.obs = dbText(q.value(5));
        l.precioReal = Currency::fromVariant(q.value(6));
        l.price = Currency::fromVariant(q.value(7));
        l.tax = Currency::fromVariant(q.value(8));
        l.total = Currency::fromVariant(q.value(9));
        // A null flag converts to 0 and so reads as false; the same holds for expiry, while a null
        // lot becomes 0.
        l.weighed = q.value(10).toInt() == 1;
        l.expiry = q.value(11).toInt() == 1;
        l.lot = q.value(12).toInt();
        out.push_back(l);
    }
    return out;
}

namespace {

struct LineKeys
{
    int id = 0, product = 0;
    double qty = 0;
};
// Reads what the line holds before a change; an empty result means that no line has this seq.
std::optional<LineKeys> lineKeys(int seq)
{
    QSqlQuery q = run(dmData->dbLocal(), QStringLiteral("select id, id_prod, qty from parts where seq = ?"), {seq});
    if (!q.next())
        return std::nullopt;
    return LineKeys{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
}

// An absent obs leaves the stored notes alone, whereas an empty string overwrites them. A missing
// line or a quantity of 0 or less is refused before anything is written.
bool rewriteQuantity(int seq, double qty, const std::optional<QString> &obs, bool multiTax)
{
    const std::optional<LineKeys> k = lineKeys(seq);
    if (!k || qty <= 0)
        return false;
    QSqlDatabase local = dmData->dbLocal();
    const sales::GrownLine g = sales::setLineQuantity(local, seq, qty, dmData->FNO_DIGITS);
    if (obs && !dmData->executeScriptLocal({{QStringLiteral("update parts set obs_ = ? where seq = ?"), {*obs, seq}}}))
        return false;
    // The taxes are the product's; a size id would name none.
    if (multiTax)
        dmDatalocal->save_localimpuestos(g.id, k->product, g.qty, g.base.toDouble());
    return true;
}

} // namespace

bool setQuantity(int seq, double qty, const QString &obs, bool multiTax)
{
    return rewriteQuantity(seq, qty, obs, multiTax);
}

bool stepQuantity(int seq, int delta, bool multiTax)
{
    const std::optional<LineKeys> k = lineKeys(seq);
    // A line at 1 stepped by -1 would reach 0 and is refused, so it stays at 1; 2.5 stepped by -1
    // becomes 1.5. The notes are not touched.
    return k && rewriteQuantity(seq, k->qty + delta, std::nullopt, multiTax);
}

bool setLineLot(int seq, int lotId, const QString &noLote, const QDate &expiry)
{
    // The expiry is stored both as a date and as day-first text, 7 March 2025 becoming
    // "07/03/2025", so the two columns must be written together.
    return dmData->executeScriptLocal(
        {{QStringLiteral(
              "update parts set dt_caducidad = ?, no_lote = ?, strdt_caducidad = ?, id_lote = ? where seq = ?"),
          {expiry, noLote, expiry.toString(QStringLiteral("dd/MM/yyyy")), lotId, seq}}});
}

// The working copy is taken by value: the round stamps below change this copy, not the caller's
// records. An empty one returns with id 0 and a message before the database is touched.
SavedOrder saveOrder(QSqlDatabase db, const OrderHeader &h, parking::WorkingCopy wc, const QDateTime &roundAt)
{
    SavedOrder out;
    if (wc.empty()) {
        out.error = QString::fromUtf8(SinProductos);
        return out;
    }
    // A new order is its first kitchen round.
    for (QSqlRecord &l : wc.lines) {
        l.setValue(QStringLiteral("no_comanda_"), 1);
        l.setValue(QStringLiteral("date_comanda_"), roundAt.date());
        l.setValue(QStringLiteral("time_comanda_"), roundAt.time());
    }
    // Kit rows take the round number alone, in a field spelled without the trailing underscore
    // that the line fields have. QSqlRecord ignores a name it doesn't hold, so a misspelling would
    // go unnoticed.
    for (QSqlRecord &k : wc.kits)
        k.setValue(QStringLiteral("no_comanda"), 1);
    parking::ParkRequest p;
    p.mode = parking::ParkMode::New;
    p.idCliente = h.client;
    p.name = h.name;
    p.tipo = 0;
    p.idUser = h.user;
    p.tipoOper = h.tipoOper;
    p.notas = h.notes;
    // The order's own date and the request's current date both come from h.today; the promised day
    // and time travel separately.
    p.date = h.today;
    p.dateE = h.promised;
    p.timeE = h.promisedTime;
    p.advance = h.advance;
    p.advanceAmount = h.advanceAmount;
    p.advanceForm = h.advanceForm;
    p.today = h.today;
    const parking::ParkResult r = parking::park(db, p, wc);
    out.id = r.idEspera;
    out.error = r.error;
    return out;
}

SavedOrder saveWorkingOrder(const OrderHeader &h)
{
    SavedOrder saved;
    try {
        const parking::WorkingCopy wc = parking::readWorkingCopy(dmData->dbLocal());
        // Held for the server time query and the save, and released when the try block ends, by
        // exception as well, so the audit calls below run without it.
        QMutexLocker lock(&dmData->scriptLock());
        saved = saveOrder(dmData->dbQXV2(), h, wc, serverNow(dmData->dbQXV2()));
    } catch (const DbError &e) {
        // A database exception becomes an ordinary failed result, so the check below handles it
        // together with a failure that park reports.
        saved = {0, QString::fromUtf8(e.what())};
    }
    if (saved.id <= 0) {
        TdmData::Bitacora(QStringLiteral("Pedido no guardado: ") + saved.error);
        return saved;
    }
    QString detail;
    // The detail text is fetched with the new id, so this can only follow a successful save and
    // must precede the history entry that carries it.
    dmDatalocal->load_detalletemporal(saved.id, detail);
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::CuentaAbierta) + h.name, audit::CuentaAbierta, detail,
                                  saved.id);
    return saved;
}

accounts::ChargeClient captureClient(int id)
{
    // When the read yields nothing, a default ChargeClient is returned, so the caller has no
    // missing value to handle.
    return readOrLog([id] { return accounts::chargeClient(dmData->dbQXV2(), id); }).value_or(accounts::ChargeClient{});
}

} // namespace qv::orders
