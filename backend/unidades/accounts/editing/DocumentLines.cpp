/*
 * Edits a stored document through a working copy in the local parts table and writes it back in
 * one transaction. loadLines() comes first: it empties parts, copies the stored lines into it and
 * fills a Ledger with their quantities and a snapshot of the stored document. Adding and removing
 * change both the table and the Ledger, while repricing changes the table alone. saveDocument()
 * then needs that same Ledger, since its snapshot shows whether another till changed the document
 * meanwhile and its rows give the stock to move for a layaway.
 */
#include "accounts/editing/DocumentLines.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/AmountInWords.h"
#include "core/session/Config.h"
#include "sales/workingcopy/SaleLine.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <cmath>
#include <map>

namespace qv::acct::editing {

namespace {

constexpr double Epsilon = 1e-9;

Currency qtyOf(double qty) { return Currency::fromDouble(qty); }

// With a size, the size id alone decides and the product id is not compared. Without one, the
// product id alone decides.
bool sameKey(const LedgerRow &r, int idProd, bool talla, int idTalla)
{
    return talla ? r.talla && r.idTalla == idTalla : r.idProd == idProd;
}

// The order is a contract: the values in appendWorkLine(), the reads in readWorkLine() and the
// select in storedLines() follow it by position. A column added here has to go in the same place
// in those three, or the fields after it shift.
const QString kWorkColumns = QStringLiteral(
    "seq, id, id_prod, id_doc, code, code_ex, barcode, clv_unidad, clv_producto, unid, qty, qty_Return, qty_Real, "
    "qty_entregado, desc_short, desc_long, marca, price, tax, precio_real, unitario_neto, importe_neto, "
    "cDescIndividual, monto_desc, total, price_ex, perc_desc, com_perc, clv_iva, tasa_cuota_iva, factor_iva, is_kit, "
    "f_virtual, b_talla, id_talla, id_moneda, cambio, moneda, obs_, b_new, foto");

} // namespace

void appendWorkLine(QSqlDatabase local, WorkLine &l)
{
    l.seq = scalarInt(local, QStringLiteral("select coalesce(max(seq), 0) + 1 from parts"));
    const int id = scalarInt(local, QStringLiteral("select coalesce(max(id), 0) + 1 from parts"));
    run(local,
        QStringLiteral("insert into parts (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(kWorkColumns),
        {l.seq, id, l.idProd, l.idDoc, l.code, l.codeEx, l.barcode, l.claveUnidad, l.claveProducto, l.unid, l.qty,
         l.qtyReturn, l.qtyReal, l.qtyEntregado, l.descShort, l.descLong, l.marca, l.price.toSql(), l.tax.toSql(),
         l.precioReal.toSql(), l.unitarioNeto.toSql(), l.importeNeto.toSql(), l.descIndividual.toSql(),
         l.montoDesc.toSql(), l.total.toSql(), l.priceEx.toSql(), l.percDesc, l.comPerc, l.claveIva, l.tasaCuotaIva,
         l.factorIva, l.isKit ? 1 : 0, l.isVirtual ? 1 : 0, l.talla ? 1 : 0, l.idTalla, l.idMoneda, l.cambio.toSql(),
         l.moneda, l.obs, l.isNew, l.foto});
}

// Writes only the columns that repricing or removing can change, for the row with the line's seq.
// A change made in memory to another field, such as qtyEntregado or percDesc, does not reach the
// table through here.
void updateWorkLine(QSqlDatabase local, const WorkLine &l)
{
    run(local,
        QStringLiteral("update parts set qty = ?, qty_Return = ?, desc_short = ?, price = ?, tax = ?, precio_real = ?, "
                       "unitario_neto = ?, importe_neto = ?, cDescIndividual = ?, monto_desc = ?, total = ?, "
                       "obs_ = ?, b_new = ? where seq = ?"),
        {l.qty, l.qtyReturn, l.descShort, l.price.toSql(), l.tax.toSql(), l.precioReal.toSql(),
         l.unitarioNeto.toSql(), l.importeNeto.toSql(), l.descIndividual.toSql(), l.montoDesc.toSql(),
         l.total.toSql(), l.obs, l.isNew, l.seq});
}

void deleteWorkLine(QSqlDatabase local, int seq) { run(local, QStringLiteral("delete from parts where seq = ?"), {seq}); }

namespace {

// A row of kWorkColumns, in that order.
WorkLine readWorkLine(const QSqlQuery &q)
{
    WorkLine l;
    int i = 0;
    // Each call moves on one column, so the statements below must stay in column order. The two
    // helpers after it go through this one and move the position as well.
    auto v = [&] { return q.value(i++); };
    auto t = [&] { return dbText(v()); };
    auto m = [&] { return Currency::fromVariant(v()); };
    l.seq = v().toInt();
    // The working copy's own id is not kept in WorkLine, but its column has to be read past to
    // keep the position right.
    v();
    l.idProd = v().toInt();
    l.idDoc = v().toInt();
    l.code = t();
    l.codeEx = t();
    l.barcode = t();
    l.claveUnidad = t();
    l.claveProducto = t();
    l.unid = t();
    l.qty = v().toDouble();
    l.qtyReturn = v().toDouble();
    l.qtyReal = v().toDouble();
    l.qtyEntregado = v().toDouble();
    l.descShort = t();
    l.descLong = t();
    l.marca = t();
    l.price = m();
    l.tax = m();
    l.precioReal = m();
    l.unitarioNeto = m();
    l.importeNeto = m();
    l.descIndividual = m();
    l.montoDesc = m();
    l.total = m();
    l.priceEx = m();
    l.percDesc = v().toDouble();
    l.comPerc = v().toDouble();
    l.claveIva = t();
    l.tasaCuotaIva = t();
    l.factorIva = t();
    l.isKit = v().toInt() != 0;
    l.isVirtual = v().toInt() != 0;
    l.talla = v().toInt() == 1;
    l.idTalla = v().toInt();
    l.idMoneda = v().toInt();
    l.cambio = m();
    l.moneda = t();
    l.obs = t();
    l.isNew = v().toInt();
    l.foto = v();
    return l;
}

} // namespace

std::vector<WorkLine> workLines(const QSqlDatabase &local)
{
    std::vector<WorkLine> out;
    QSqlQuery q = run(local, QStringLiteral("select %1 from parts order by seq").arg(kWorkColumns));
    while (q.next())
        out.push_back(readWorkLine(q));
    return out;
}

// The rate is a fraction held as text, not a percentage: a net of 100 at "0.16" gives 16. Text
// that does not parse as a number gives zero tax instead of an error. The result is not rounded,
// which is left to the caller.
Currency taxAtRate(Currency net, const QString &rate)
{
    const auto r = Currency::fromString(rate.trimmed());
    return r ? net * *r : Currency();
}

// Derives the line's amounts from its quantity and unit values, so those must be set before the
// call. For 3 units with price 10, tax 1.60, unitarioNeto 12 and descIndividual 2, total is 34.80,
// importeNeto 36 and montoDesc 6. Only total is rounded here; lineTotals() rounds the other two
// when it adds them up.
void recomputeAmounts(WorkLine &l, int noDigits)
{
    const Currency n = qtyOf(l.qty);
    l.total = (n * (l.price + l.tax)).roundTo(noDigits);
    l.importeNeto = n * l.unitarioNeto;
    l.montoDesc = n * l.descIndividual;
}

// ---- Ledger -------------------------------------------------------------------

LedgerRow *Ledger::find(int idProd, bool talla, int idTalla)
{
    for (LedgerRow &r : rows)
        if (sameKey(r, idProd, talla, idTalla))
            return &r;
    return nullptr;
}

// Adds a row without looking for one with the same key, so a document with two lines of one
// product gets two rows. find() returns the first of them, and later changes gather there. The
// stock result is the same, because stockMoves() works from what was added and removed and not
// from existe.
void Ledger::loaded(int idProd, double qty, bool talla, int idTalla)
{
    LedgerRow r;
    r.idProd = idProd;
    r.existe = qty;
    r.talla = talla;
    r.idTalla = idTalla;
    rows.push_back(r);
}

// Books q units as added, first against loaded units removed earlier in this edit (tmpExiste) and
// only then as new ones (tmpNuevo). With tmpExiste 3 and tmpNuevo 0, adding 5 leaves 0 and 2:
// three units only go back to where they were, and two need stock. nuevo grows by the full 5, as
// it is the running total.
void Ledger::added(int idProd, bool talla, int idTalla, double q)
{
    LedgerRow *r = find(idProd, talla, idTalla);
    if (!r) {
        LedgerRow n;
        n.idProd = idProd;
        // Action 1 marks a key that had no row yet, so the document did not hold it when it was
        // loaded; stockMoves() treats such rows apart.
        n.action = 1;
        n.nuevo = n.tmpNuevo = q;
        n.talla = talla;
        n.idTalla = idTalla;
        rows.push_back(n);
        return;
    }
    r->nuevo += q;
    if (r->tmpExiste <= 0) {
        r->tmpNuevo += q;
    } else if (q <= r->tmpExiste) {
        r->tmpExiste -= q;
    } else {
        r->tmpNuevo += q - r->tmpExiste;
        r->tmpExiste = 0;
    }
}

// The reverse of added(): units added in this edit go first, and the rest counts as loaded units
// taken out. With tmpNuevo 2, removing 5 leaves tmpNuevo at 0 and raises tmpExiste by 3. A key
// without a row is ignored.
void Ledger::removed(int idProd, bool talla, int idTalla, double q)
{
    LedgerRow *r = find(idProd, talla, idTalla);
    if (!r)
        return;
    r->eliminado += q;
    if (q > r->tmpNuevo) {
        r->tmpExiste += q - r->tmpNuevo;
        r->tmpNuevo = 0;
    } else {
        r->tmpNuevo -= q;
    }
}

// Units that this edit adds beyond what the document already held; 0 for an unknown key.
// addProduct() counts them on top of a new request, because the stored stock does not show them
// before the save.
double Ledger::pendingAdded(int idProd, bool talla, int idTalla)
{
    const LedgerRow *r = find(idProd, talla, idTalla);
    return r ? r->tmpNuevo : 0;
}

// The net change per row, signed as it is added to the stock: positive goes back, negative is
// taken. A loaded row with 3 removed and 5 added gives -2. A row new to the document with 4 added
// and 1 removed gives -3, and with 4 added and 4 removed it gives no move, since nothing of it had
// ever been taken.
std::vector<Ledger::StockMove> Ledger::stockMoves() const
{
    std::vector<StockMove> moves;
    for (const LedgerRow &r : rows) {
        double n = 0;
        if (r.action == 0)
            n = r.eliminado - r.nuevo;
        else if (r.nuevo - r.eliminado > 0)
            n = -(r.nuevo - r.eliminado);
        if (std::abs(n) > Epsilon)
            moves.push_back({r.idProd, r.talla, r.idTalla, n});
    }
    return moves;
}

// ---- Loading --------------------------------------------------------------------

std::optional<DocumentHeader> documentHeader(const QSqlDatabase &main, int id)
{
    // The left joins keep the header readable when the client, the employee or the class is gone;
    // only a missing document gives nullopt.
    QSqlQuery q = run(main,
                      QStringLiteral("select d.id, d.id_class, d.id_status, d.id_client, d.t_folio, d.doc_no, "
                                     "d.doc_noid, d.doc_date, d.doc_time, c.name, c.rfc, e.name, k.name, d.notas_, "
                                     "c.no_cuenta from documents d "
                                     "left join cat_clients c on c.id = d.id_client "
                                     "left join cat_employees e on e.id = d.id_user "
                                     "left join cat_doc_classes k on k.id = d.id_class where d.id = ?"),
                      {id});
    if (!q.next())
        return std::nullopt;
    DocumentHeader h;
    h.id = q.value(0).toInt();
    h.kind = q.value(1).toInt();
    h.status = q.value(2).toInt();
    h.client = q.value(3).toInt();
    // t_folio chooses which of the two numbers is shown: 1 takes doc_noid, any other value doc_no.
    h.folio = q.value(4).toInt() == 1 ? dbText(q.value(6)) : dbText(q.value(5));
    h.date = q.value(7).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    h.time = q.value(8).toTime().toString(QStringLiteral("HH:mm:ss"));
    h.clientName = dbText(q.value(9));
    h.rfc = dbText(q.value(10));
    h.userName = dbText(q.value(11));
    h.kindName = dbText(q.value(12));
    h.notes = dbText(q.value(13));
    h.account = dbText(q.value(14));
    return h;
}

// The id goes both ways: when the client does not exist it is set to 0, so the caller does not go
// on with a dead key. An id of 0 means no client, whatever the query finds.
QString clientName(const QSqlDatabase &main, int &id)
{
    QSqlQuery q = run(main, QStringLiteral("select id, name from cat_clients where id = ?"), {id});
    if (id == 0 || !q.next()) {
        id = 0;
        return {};
    }
    return dbText(q.value(1));
}

std::vector<WorkLine> storedLines(const QSqlDatabase &main, int docId)
{
    // The select names dp.id twice. The first fills the column readWorkLine() skips, the second
    // becomes idDoc, the key by which saveDocument() recognises a line that was already stored.
    // The fixed 0 near the end is b_new, so a loaded line starts as unchanged.
    std::vector<WorkLine> out;
    // The columns of kWorkColumns, in its order.
    QSqlQuery q = run(main,
                      QStringLiteral("select dp.seq, dp.id, dp.id_prod, dp.id, dp.code, dp.code_ex, dp.barcode, u.clave, "
                                     "p.clv_productosat, coalesce(u.name, dp.unid), dp.qty, dp.qty_return, dp.qty_real, "
                                     "dp.qty_entregado, dp.desc_short, dp.desc_long, coalesce(b.name, dp.marca), "
                                     "dp.price, dp.tax, dp.precio_real, dp.unitario_neto, dp.importe_neto, "
                                     "dp.cDescIndividual, dp.monto_desc, dp.total, dp.price_ex, dp.perc_desc, "
                                     "dp.com_perc, dp.clv_iva, coalesce(dp.tasa_cuota_iva, '0.000000'), "
                                     "coalesce(dp.factor_iva, 'Tasa'), p.f_is_kit, p.f_virtual, dp.b_talla, "
                                     "dp.id_talla, coalesce(dp.id_moneda, 1), dp.cambio, '', dp.obs_, 0, p.pic_big "
                                     "from documents_parts dp left join products p on p.id = dp.id_prod "
                                     "left join cat_units u on u.id = p.id_unit "
                                     "left join cat_brands b on b.id = p.id_brand where dp.id_doc = ? "
                                     "order by dp.seq, dp.id"),
                      {docId});
    while (q.next()) {
        WorkLine l = readWorkLine(q);
        // A line stored before rates were kept reads as the base rate.
        if (l.cambio <= Currency())
            l.cambio = Currency::fromUnits(1);
        out.push_back(std::move(l));
    }
    return out;
}

namespace {

// The stored document as another till's payment, return, delivery or edit
// would change it; its row is locked when the save checks it.
ReadCheck storedState(const QSqlDatabase &main, int docId)
{
    ReadCheck state;
    state.row(QStringLiteral("DOCUMENTS"), docId, {});
    // The two counts notice a payment or a return that was added without a change to the
    // document's own row. Payments with status 2 are left out, and one with no status counts as 1.
    state.readQuery(main,
                    QStringLiteral("select coalesce(amount_total, 0), coalesce(amount_payment, 0), "
                                   "coalesce(amount_saldo, 0), id_status, id_client, (select count(*) from "
                                   "documents_cred_payment p where p.id_doc = d.id and coalesce(p.status, 1) <> 2), "
                                   "(select count(*) from documents r where r.id_rel_return = d.id and r.id_class = 6) "
                                   "from documents d where d.id = ?"),
                    {docId});
    // The fixed order matters: without it, two reads of unchanged lines could come back in a
    // different sequence.
    state.readQuery(main,
                    QStringLiteral("select id, qty, coalesce(qty_return, 0), coalesce(qty_entregado, 0), "
                                   "coalesce(qty_pagado, 0), coalesce(qty_sfavor, 0), total from DOCUMENTS_PARTS "
                                   "where id_doc = ? order by id"),
                    {docId});
    return state;
}

} // namespace

// Replaces whatever the working copy held, so unsaved changes to another document are lost. The
// stored tax, discount and totals are not taken over but worked out again from price, rate and
// percentage.
void loadLines(TdmData &dm, int docId, Ledger &ledger)
{
    QSqlDatabase main = dm.dbQXV2(), local = dm.dbLocal();
    const QString moneda = dbText(scalar(main, QStringLiteral("select desc_ from cat_stmoneda where id = 1")));
    run(local, QStringLiteral("delete from parts"));
    ledger.rows.clear();
    // Taken before the lines are read: a change made elsewhere between the two reads then differs
    // from this snapshot and stops the save, instead of slipping in unnoticed.
    ledger.stored = storedState(main, docId);
    for (WorkLine &l : storedLines(main, docId)) {
        l.moneda = moneda;
        l.foto = QVariant();
        l.tax = taxAtRate(l.price, l.tasaCuotaIva);
        // The discount per unit comes from the net price before discount: 10 percent of 50 gives
        // 5. This and the tax above must be set before recomputeAmounts(), which multiplies them
        // by the quantity.
        l.descIndividual = Currency::fromDouble(l.percDesc / 100.0) * l.unitarioNeto;
        recomputeAmounts(l, dm.FNO_DIGITS);
        ledger.loaded(l.idProd, l.qty, l.talla, l.idTalla);
        // Gives the line a new seq counting from 1, as the table was just emptied. It can differ
        // from the stored seq, which is why saveDocument() finds a line's old number through
        // idDoc.
        appendWorkLine(local, l);
    }
}

// ---- Adding -----------------------------------------------------------------------

namespace {

const QString kNotFound =
    QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");

// A refusal carries a text for the user, and the error flag sets an internal error apart from an
// ordinary one. A cancel below carries no text, only its own flag.
AddOutcome fail(const QString &message, bool error = false) { return {message, error, false}; }
AddOutcome cancel() { return {QString(), false, true}; }

// The working-copy line of a product and size drawn on no supplier; 0 when none.
int lineOf(const QSqlDatabase &local, int idProd, int idTalla)
{
    QString sql = QStringLiteral("select seq from parts where id_prod = ? and coalesce(id_type_inv, 0) = 0");
    QVariantList v{idProd};
    // The size narrows the search only when there is one. If several lines match, the lowest seq
    // is returned.
    if (idTalla > 0) {
        sql += QStringLiteral(" and id_talla = ?");
        v << idTalla;
    }
    return scalarInt(local, sql + QStringLiteral(" order by seq"), v);
}

} // namespace

// Reads the product, checks stock, settles size, description and price, then either grows a
// matching line or appends a new one, and books the quantity in the ledger. The refusals and
// cancels all return before the first write, so they leave the working copy and the ledger as they
// were. A dialog callback that is not set counts as cancelled.
AddOutcome addProduct(TdmData &dm, const AddRequest &req, Ledger &ledger, const qv::sales::LineDialogs &dialogs)
{
    QSqlDatabase main = dm.dbQXV2(), local = dm.dbLocal();
    const auto product = qv::sales::readSaleProduct(main, req.key, req.byBarcode);
    if (!product)
        return fail(kNotFound);
    const qv::sales::SaleProduct &p = *product;
    // Orders and quotations are not held to the stock on hand. Kits and virtual products are left
    // out as well, because their own inv_qty does not decide; a kit is checked further down
    // through IsKitAvailable().
    const bool stockRules = req.kind != Order && req.kind != Quotation && !p.isKit && !p.isVirtual;
    if (stockRules && p.invQty <= 0)
        return fail(QStringLiteral("El producto no tiene existencias."));
    const double q = req.qty;
    QString desc = p.descShort;
    Currency price;
    int idTalla = 0;
    if (p.sizes) {
        qv::sales::SizeChoice size;
        size.productId = p.id;
        size.isVirtual = p.isVirtual;
        if (!dialogs.pickSize || !dialogs.pickSize(size))
            return cancel();
        if (q > size.qty && stockRules)
            return fail(QStringLiteral("El producto no cuenta con existencia suficiente para la talla seleccionada."));
        idTalla = size.idTalla;
        desc += QLatin1Char(' ') + size.desc;
        // A size brings its own price, except for a product with a volatile price, where the user
        // enters price and description.
        if (p.volatilePrice) {
            qv::sales::ExtraPrice extra{desc, Currency(), AppConfig.FTaxIncluded == 1};
            if (!dialogs.extraPrice || !dialogs.extraPrice(extra))
                return cancel();
            price = extra.price;
            desc = extra.desc;
        } else {
            price = size.price;
        }
    } else {
        // Stock must cover this request plus what the edit has already added: with 2 pending, a
        // request for 3 needs 5 on hand, so a stock of 4 is refused.
        const double required = q + ledger.pendingAdded(p.id, false, 0);
        if (p.isKit) {
            if (req.kind != Order && req.kind != Quotation && !dm.IsKitAvailable(p.id, required))
                return fail(QStringLiteral("Algunos productos del kit no tienen existencia."));
        } else if (stockRules && p.invQty < required) {
            return fail(QStringLiteral("El producto no cuenta con stock suficiente."));
        }
        // Price and description are asked for only when a new line will be made. A product already
        // in the working copy grows its line, and the price variable then stays unused.
        if (lineOf(local, p.id, 0) == 0) {
            const bool descVolatile =
                scalarInt(main, QStringLiteral("select coalesce(f_desc_volatile, 0) from products where id = ?"),
                          {p.id}) == 1;
            if (p.volatilePrice || descVolatile) {
                qv::sales::ExtraPrice extra{desc, Currency(), AppConfig.FTaxIncluded == 1};
                if (!dialogs.extraPrice || !dialogs.extraPrice(extra))
                    return cancel();
                desc = extra.desc;
                price = extra.price;
            }
            // When only the description is volatile, the price from the dialog is replaced here by
            // the price list, and just the text is kept.
            if (!p.volatilePrice) {
                // No price on the list refuses the product, a single one is taken without asking,
                // and with more the user picks the level.
                const int prices = dm.noPreciosporproducto(p.id);
                if (prices <= 0)
                    return fail(QStringLiteral("No se encontró un precio para el producto."));
                if (prices == 1) {
                    price = dm.noPreciounicoproducto(p.id);
                } else {
                    qv::sales::ChosenPrice chosen;
                    chosen.productId = p.id;
                    if (!dialogs.priceLevel || !dialogs.priceLevel(chosen))
                        return cancel();
                    price = chosen.price;
                }
            }
        }
    }

    if (const int seq = lineOf(local, p.id, idTalla)) {
        qv::sales::growLine(local, seq, q, 0, dm.FNO_DIGITS);
    } else {
        // Only a negative price is refused; zero passes.
        if (price < Currency())
            return fail(QStringLiteral("Ha ocurrido un error interno: el precio es negativo. Por favor revise el "
                                       "producto\r\n\r\nCódigo: %1\r\nCódigo de barras: %2\r\nDescripción: %3"
                                       "\r\n\r\npues al parecer tiene un problema.")
                            .arg(p.code, p.barcode, desc),
                        true);
        const bool included = AppConfig.FTaxIncluded == 1;
        const double rate = dm.GetTaxPerc(p.idTax);
        const qv::sales::UnitPrice unit = qv::sales::splitPrice(p.id, price, included, false, rate);
        WorkLine l;
        l.idProd = p.id;
        l.code = p.code;
        l.codeEx = p.codeEx;
        l.barcode = p.barcode;
        l.claveUnidad = p.claveUnidad;
        l.claveProducto = p.claveSat;
        l.unid = p.nombreUnidad;
        l.qty = q;
        l.descShort = desc;
        l.descLong = desc + QStringLiteral(" (") + p.descLong + QLatin1Char(')');
        l.marca = dm.Str_Marca(p.idBrand);
        // A new line starts without a discount, so the net price before discount and the price
        // charged are the same.
        l.unitarioNeto = l.price = unit.price;
        l.tax = unit.tax;
        l.precioReal = unit.price + unit.tax;
        l.claveIva = p.claveTax;
        l.tasaCuotaIva = p.valorTasa;
        l.factorIva = p.factor;
        l.isKit = p.isKit;
        // Brings the cost to a figure with tax. If prices already include tax it is taken as it
        // is; otherwise tax is added, so a cost of 100 at 16 percent becomes 116.
        l.priceEx = included ? p.priceCost : p.priceCost + p.priceCost * Currency::fromDouble(rate / 100.0);
        l.foto = p.picture;
        l.idMoneda = p.idMoneda > 0 ? p.idMoneda : 1;
        l.cambio = p.cambio;
        l.moneda = p.moneda;
        l.isVirtual = p.isVirtual;
        l.talla = p.sizes;
        l.idTalla = idTalla;
        // The marks are 0 for a line as loaded, 1 for one appended here and 2 for one reduced by
        // removeQuantity().
        l.isNew = 1;
        recomputeAmounts(l, dm.FNO_DIGITS);
        appendWorkLine(local, l);
    }
    // Booked once the line is written, for a grown line as much as for a new one, so that the
    // ledger follows the table.
    ledger.added(p.id, p.sizes, idTalla, q);
    return {};
}

// ---- Changing and removing ----------------------------------------------------------

void reprice(WorkLine &l, Currency entered, bool taxBox, double p, int noDigits)
{
    // Works back from the price the user typed; taxBox says whether it includes tax. With 116
    // entered, tax included, p 16 and a 10 percent discount, the net n is 100 and precioReal 116.
    // The discounted 104.40 splits into price 90 and tax 14.40, and descIndividual is 10. Note
    // that p is a percentage, unlike the fraction in tasaCuotaIva.
    const Currency rate = Currency::fromDouble(p / 100.0);
    const Currency one = Currency::fromUnits(1);
    const Currency n = taxBox ? entered / (one + rate) : entered;
    // The discount is applied in whole percents: 12.5 counts as 12 and 13.5 as 14. At 0.5 it
    // becomes 0 and the line is priced without a discount. percDesc itself keeps its value.
    const double d = std::nearbyint(l.percDesc); // halves to the even one
    const Currency r = n + n * rate;
    l.precioReal = r;
    l.unitarioNeto = n;
    if (d > 0) {
        const Currency discounted = r - r * Currency::fromDouble(d / 100.0);
        l.price = p == 0 ? discounted : discounted / (one + rate);
        l.tax = p == 0 ? Currency() : l.price * rate;
    } else {
        l.price = n;
        l.tax = n * rate;
    }
    l.descIndividual = n * Currency::fromDouble(d / 100.0);
    recomputeAmounts(l, noDigits);
}

// Works on a copy of the line, so the caller has to read the table again to see the new amounts.
// The rate is the product's present one, not the one stored with the line. The quantity does not
// change, so no ledger is needed.
void editWorkLine(TdmData &dm, WorkLine l, const QString &desc, Currency entered, bool taxBox)
{
    reprice(l, entered, taxBox, dm.GetTaxPerc(dm.getIdTax(l.idProd)), dm.FNO_DIGITS);
    l.descShort = desc;
    updateWorkLine(dm.dbLocal(), l);
}

// What was delivered must stay on the document: of 10 units with 4 delivered, 6 can go.
// removeQuantity() takes its q as given, so the caller has to keep it within this limit.
double removable(const WorkLine &l) { return l.qty - l.qtyEntregado; }

void removeQuantity(QSqlDatabase local, WorkLine l, double q, Ledger &ledger)
{
    // The units move from qty to qtyReturn: removing 2 from a line of 5 with none returned leaves
    // 3 and 2.
    l.qty -= q;
    l.qtyReturn += q;
    const Currency n = qtyOf(l.qty);
    l.total = n * (l.price + l.tax);
    l.montoDesc = l.precioReal * n - l.total;
    l.importeNeto = n * l.unitarioNeto;
    l.isNew = 2;
    // A line with nothing left is deleted. The tolerance catches a tiny remainder from subtracting
    // fractions.
    if (l.qty <= Epsilon)
        deleteWorkLine(local, l.seq);
    else
        updateWorkLine(local, l);
    // Called whether the line was deleted or only reduced, since the stock to give back is the
    // same.
    ledger.removed(l.idProd, l.talla, l.idTalla, q);
}

Totals workingCopyTotals(const QSqlDatabase &local, int noDigits) { return lineTotals(workLines(local), noDigits); }

// Each line is rounded before it is added, so the totals agree with the rounded amounts of the
// lines: two bases of 10.004 at two digits give 20.00, not 20.01. Tax is taken on the base after
// discount. A line with importeNeto 36, montoDesc 6 and rate 0.16 adds 30 to sub and 4.80 to tax,
// which makes 34.80 in total.
Totals lineTotals(const std::vector<WorkLine> &lines, int noDigits)
{
    Totals t;
    for (const WorkLine &l : lines) {
        const Currency base = l.importeNeto - l.montoDesc;
        t.sub += base.roundTo(noDigits);
        t.tax += taxAtRate(base, l.tasaCuotaIva).roundTo(noDigits);
        t.discount += l.montoDesc.roundTo(noDigits);
        t.net += l.importeNeto.roundTo(noDigits);
    }
    // Built from the rounded sums, not from the lines' own total fields, so that sub plus tax
    // always equals the total.
    t.total = t.sub + t.tax;
    return t;
}

// ---- Saving -----------------------------------------------------------------------

namespace {

// The delivered counts the editor loaded must still be the stored ones, or the
// write-back would undo what another till handed over. The lines are locked
// first (a delivery in flight elsewhere makes the lock fail), then compared; a
// line the editor dropped had nothing delivered when it was loaded.
bool deliveriesKept(const QSqlDatabase &db, int docId, const std::vector<WorkLine> &lines)
{
    try {
        // Setting the column to itself changes no value, but it makes this transaction the writer
        // of the rows, so no delivery can get in between the comparison and the write-back.
        run(db, QStringLiteral("update DOCUMENTS_PARTS set qty_entregado = qty_entregado where id_doc = ?"), {docId});
    } catch (const DbError &) {
        return false;
    }
    std::map<int, double> loaded;
    for (const WorkLine &l : lines)
        if (l.idDoc > 0)
            loaded[l.idDoc] = l.qtyEntregado;
    QSqlQuery q = run(db, QStringLiteral("select id, coalesce(qty_entregado, 0) from DOCUMENTS_PARTS where id_doc = ?"),
                      {docId});
    while (q.next()) {
        const auto it = loaded.find(q.value(0).toInt());
        // A stored line that the working copy no longer has is compared with 0. If 2 units of it
        // were delivered meanwhile, the save is refused instead of deleting the record of them.
        const double was = it == loaded.end() ? 0 : it->second;
        if (std::abs(q.value(1).toDouble() - was) > Epsilon)
            return false;
    }
    return true;
}

// The document is locked for this transaction (a change in flight elsewhere makes
// the lock fail), then compared with what the editor loaded.
bool documentKept(const QSqlDatabase &db, const ReadCheck &loaded)
{
    try {
        return loaded.holds(db);
    } catch (const DbError &) {
        return false;
    }
}

// A kept line goes back under its key with what the working copy does not
// carry: what was paid of it (no more than it now holds), the balance in favour
// it gave, its lot and its shift.
void keepWhatTheEditorDoesNotCarry(const QSqlDatabase &db, int docId, SqlScript &script)
{
    // The values are read now, while the old rows still exist, but the updates are appended to the
    // script and run after the rows were deleted and inserted again. A line paid for 5 units and
    // cut to 3 gets qty_pagado 3. For a line taken out, the update finds no row and does nothing.
    QSqlQuery q = run(db,
                      QStringLiteral("select id, coalesce(qty_pagado, 0), coalesce(qty_sfavor, 0), b_lote, id_lote, "
                                     "no_lote, dt_caducidad, id_turno from DOCUMENTS_PARTS where id_doc = ?"),
                      {docId});
    while (q.next())
        script.append({QStringLiteral("update DOCUMENTS_PARTS set qty_pagado = minvalue(qty, ?), qty_sfavor = ?, "
                                      "b_lote = ?, id_lote = ?, no_lote = ?, dt_caducidad = ?, id_turno = ? where id = ?"),
                       {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), q.value(0)}});
}

} // namespace

// Builds the whole script first, then opens the transaction, checks that nothing changed
// elsewhere, runs the script and commits. Failures come back as text in out.error with saved not
// set to true.
SaveResult saveDocument(TdmData &dm, const SaveInput &in, const Ledger &ledger)
{
    SaveResult out;
    QSqlDatabase local = dm.dbLocal();
    std::vector<WorkLine> lines;
    Totals t;
    try {
        lines = workLines(local);
        t = lineTotals(lines, dm.FNO_DIGITS);
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    // The statements run in the order they are appended. The kit rows come first, because their
    // update looks up a line's old seq in DOCUMENTS_PARTS, and those rows are deleted a few steps
    // later.
    SqlScript script;
    // What a sale took for each kit is kept by its line's number, which the
    // editor gives again: a kept line's rows follow it (through negative numbers,
    // so that two lines may swap), and those of a line taken out go with it.
    for (const WorkLine &l : lines)
        if (l.idDoc > 0)
            script.append({QStringLiteral("update documents_kit set seq = ? where id_doc = ? and seq = (select seq "
                                          "from DOCUMENTS_PARTS where id = ? and id_doc = ?)"),
                           {-l.seq, in.docId, l.idDoc, in.docId}});
    script.append({QStringLiteral("delete from documents_kit where id_doc = ? and seq > 0"), {in.docId}});
    script.append({QStringLiteral("update documents_kit set seq = -seq where id_doc = ? and seq < 0"), {in.docId}});
    script.append({QStringLiteral("delete from DOCUMENTS_PARTS where id_doc = ?"), {in.docId}});
    // A pending document's balance follows its new total; others keep theirs.
    script.append({QStringLiteral("update DOCUMENTS set amount = ?, ID_CLIENT = ?, amount_sub = ?, amount_tax = ?, "
                                  "amount_total = ?, amount_words = ?, notas_ = ?, B_ONLINE = 2, "
                                  "amount_saldo = iif(id_status = 0, maxvalue(cast(? as numeric(18,4)) - "
                                  "coalesce(amount_payment, 0), 0), amount_saldo) where id = ?"),
                   {t.total.toSql(), in.client, t.sub.toSql(), t.tax.toSql(), t.total.toSql(),
                    AmountInWords(1, t.total.toDouble()), in.notes, t.total.toSql(), in.docId}});
    for (const WorkLine &l : lines) {
        // A loaded line goes back under its own key, so the line-tax rows and
        // the deliveries that name it still find it.
        const bool kept = l.idDoc > 0;
        // The values match the insert's columns by position. id_status is not among them, as the
        // statement writes it as a fixed 1, and a kept line's key goes last.
        QVariantList values{in.docId, l.code, l.codeEx, l.barcode, l.claveUnidad, l.claveProducto, l.unid, l.seq,
                            l.idProd, l.qty, l.qtyReturn, l.qtyReal, l.qtyEntregado, l.price.toSql(), l.total.toSql(),
                            l.descShort, l.descLong, l.comPerc, l.tax.toSql(), l.marca, l.unitarioNeto.toSql(),
                            l.importeNeto.toSql(), l.precioReal.toSql(), l.montoDesc.toSql(),
                            l.descIndividual.toSql(), l.percDesc, l.priceEx.toSql(), l.idMoneda, l.cambio.toSql(),
                            l.claveIva, l.tasaCuotaIva, l.factorIva, l.talla ? 1 : 0, l.idTalla, l.obs};
        if (kept)
            values << l.idDoc;
        // The id column and its placeholder are added only for a kept line; for a new one the key
        // is left to the database.
        script.append(
            {QStringLiteral("insert into DOCUMENTS_PARTS (id_doc, code, code_ex, barcode, clv_unidad, clv_producto, "
                            "unid, seq, id_prod, qty, qty_return, qty_real, qty_entregado, price, total, desc_short, "
                            "desc_long, com_perc, tax, marca, unitario_neto, importe_neto, id_status, precio_real, "
                            "monto_desc, cDescIndividual, perc_desc, price_ex, id_moneda, cambio, clv_iva, "
                            "tasa_cuota_iva, factor_iva, b_talla, id_talla, obs_%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
                 .arg(kept ? QStringLiteral(", id") : QString(), kept ? QStringLiteral(", ?") : QString()),
             values});
    }
    // Only a layaway moves stock when it is edited; for other kinds the ledger's moves are not
    // written.
    if (in.kind == Layaway) {
        for (const Ledger::StockMove &m : ledger.stockMoves()) {
            // The quantity is already signed, so -2 lowers the stock by 2. Virtual products are
            // passed over, and B_SENDONLINE goes from 1 to 2 while its other values stay.
            script.append({QStringLiteral("update products set inv_qty = inv_qty + ?, "
                                          "B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) "
                                          "where id = ? and F_VIRTUAL = 0"),
                           {m.qty, m.idProd}});
            // A sized product keeps stock twice, for the product and for the size, and both must
            // move by the same amount.
            if (m.talla)
                script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set existencia = existencia + ? "
                                              "where id = ?"),
                               {m.qty, m.idTalla}});
        }
    }
    // The checks below and the script share this transaction, so the locks the checks take still
    // hold while the script writes.
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        out.error = tx.error();
        return out;
    }
    try {
        if (!deliveriesKept(dm.dbQXV2(), in.docId, lines)) {
            out.error = QString::fromUtf8(DeliveredMeanwhile);
            return out;
        }
        // A ledger without a snapshot, one that loadLines() did not fill, skips this comparison;
        // the delivery check above applies in either case.
        if (!ledger.stored.isEmpty() && !documentKept(dm.dbQXV2(), ledger.stored)) {
            out.error = QString::fromUtf8(ChangedMeanwhile);
            return out;
        }
        // Comes after the checks, so it reads values that are locked, and goes last into the
        // script, so its updates find the lines inserted again.
        keepWhatTheEditorDoesNotCarry(dm.dbQXV2(), in.docId, script);
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    // The commit is tried only when the script ran through; the error text comes from the
    // transaction in both cases.
    out.saved = tx.exec(script) && tx.commit();
    if (!out.saved)
        out.error = tx.error();
    return out;
}

// Maps the kind of document to the number of its print template; a kind not listed gives 0.
int printTemplate(int kind)
{
    switch (kind) {
    case Note:
        return 1002;
    case Sale:
        return 1000;
    case Order:
        return 1001;
    case Quotation:
        return 700;
    case Layaway:
        return 1003;
    case Return:
        return 1;
    default:
        return 0;
    }
}

} // namespace qv::acct::editing
