/*
 * Hands over a layaway's goods in parts and turns unpaid exits into a sale note. addDelivery
 * gathers the goods in the local parts table; saveDelivery writes them as a note plus an exit and
 * raises qty_entregado on the layaway's lines. For a conversion, loadExit puts pending exits into
 * parts and saveConversion writes one note for them. The id_doc of a parts row is the layaway
 * line's id during a delivery and the exit's id during a conversion, and the steps here rely on
 * it. Both saves test the stored state again while writing, because another till may have been
 * faster.
 */
#include "accounts/layaway/Deliveries.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/session/Config.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/lineeditor/LineEditor.h"
#include "sales/workingcopy/SaleLine.h"

#include <QSqlQuery>
#include <QTime>
#include <stdexcept>

namespace qv::acct::layaway {

namespace {

// Quantities are doubles: 0.1 + 0.2 delivered of 0.3 comes out about 5.6e-17 too high and must
// still count as exactly delivered.
constexpr double Epsilon = 1e-6;

// Points into the vector, so the result is valid only until the vector grows or shrinks; nullptr
// when no line has the id.
LayawayLine *lineById(std::vector<LayawayLine> &lines, int id)
{
    for (LayawayLine &l : lines)
        if (l.id == id)
            return &l;
    return nullptr;
}

} // namespace

// The left join keeps a line whose product is no longer in products; its codes are then null in
// the query and it counts as not sized.
std::vector<LayawayLine> layawayLines(const QSqlDatabase &main, int layaway)
{
    std::vector<LayawayLine> out;
    QSqlQuery q = run(main,
                      QStringLiteral("select dp.id, dp.id_prod, p.code, p.barcode, p.code_ex, dp.desc_short, dp.qty, "
                                     "coalesce(dp.qty_entregado, 0), dp.price, dp.tax, dp.total, "
                                     "coalesce(p.b_tallas_colores, 0), coalesce(dp.id_talla, 0), dp.id_moneda, dp.cambio "
                                     "from documents_parts dp left join products p on p.id = dp.id_prod "
                                     "where dp.id_doc = ? order by dp.seq, dp.id"),
                      {layaway});
    while (q.next()) {
        LayawayLine l;
        l.id = q.value(0).toInt();
        l.idProd = q.value(1).toInt();
        l.code = dbText(q.value(2));
        l.barcode = dbText(q.value(3));
        l.codeEx = dbText(q.value(4));
        l.desc = dbText(q.value(5));
        l.qty = q.value(6).toDouble();
        l.delivered = q.value(7).toDouble();
        l.price = Currency::fromVariant(q.value(8));
        l.tax = Currency::fromVariant(q.value(9));
        l.total = Currency::fromVariant(q.value(10));
        l.sized = q.value(11).toInt() == 1;
        l.idTalla = q.value(12).toInt();
        // A line stored without a currency gets currency 1, and a rate that is not above zero
        // becomes 1, so each returned line has a positive cambio.
        l.idMoneda = q.value(13).isNull() ? 1 : q.value(13).toInt();
        const Currency cambio = Currency::fromVariant(q.value(14));
        l.cambio = cambio > Currency() ? cambio : Currency::fromUnits(1);
        out.push_back(l);
    }
    return out;
}

// A paid note offers the forms with id_metodopago 1, any other state those with 2. noteDocument
// sets paymentMethod by the same rule, so the two have to change together.
std::vector<PaymentForm> paymentForms(const QSqlDatabase &main, int state)
{
    std::vector<PaymentForm> out;
    QSqlQuery q = run(main, QStringLiteral("select m.id, m.name, m.clave from cat_pmtmtd m where m.id_metodopago = ? "
                                           "order by m.id"),
                      {state == Pagado ? 1 : 2});
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2))});
    return out;
}

bool accountEnabled(int form) { return form >= 1 && form <= 5; }

// ---- Delivery quantity dialog -------------------------------------------------------

std::vector<DeliveryPrice> deliveryPrices(const QSqlDatabase &main, int product, bool sized, int idTalla)
{
    std::vector<DeliveryPrice> out;
    // A sized product is priced per size, with two fixed levels numbered 0 and 1; an unknown
    // idTalla gives an empty list. Other products take the levels of the line editor.
    if (sized) {
        QSqlQuery q = run(main, QStringLiteral("select precio_venta, precio_mayoreo from products_tallascolores "
                                               "where id = ?"),
                          {idTalla});
        if (q.next()) {
            out.push_back({0, QStringLiteral("PRECIO MENUDEO"), Currency::fromVariant(q.value(0))});
            out.push_back({1, QStringLiteral("PRECIO MAYOREO"), Currency::fromVariant(q.value(1))});
        }
        return out;
    }
    for (const qv::lineeditor::PriceLevel &p : qv::lineeditor::priceLevels(main, product))
        out.push_back({p.idPdef, p.priceName, p.precioFinal});
    return out;
}

// With 5 pending, entering 2 leaves 3, and entering 7 gives 0 instead of -2; checkQtyDialog is
// what refuses the excess.
double remaining(double pending, double entered) { return entered > pending ? 0 : pending - entered; }

// The first failing check decides. An empty message means the delivery is accepted and price holds
// the amount to use. A missing quantity gives a message without setting error, unlike the other
// refusals.
QtyDialogVerdict checkQtyDialog(const QtyDialogState &s)
{
    QtyDialogVerdict v;
    if (s.entregar <= 0) {
        v.message = QStringLiteral("No se ha capturado la cantidad a entregar.");
        return v;
    }
    if (s.entregar > s.pending + Epsilon) {
        v.message = QStringLiteral("La cantidad a entregar no puede ser mayor a la pendiente.");
        v.error = true;
        return v;
    }
    // An empty free price matters only while it is the one that would be used; in the other modes
    // it must not hold up the delivery.
    const bool freeEnabled = s.modify && s.listEnabled && s.custom;
    if (freeEnabled && s.free <= Currency()) {
        v.message = QStringLiteral("No se ha capturado el precio neto de venta.");
        v.error = true;
        return v;
    }
    // Order of precedence: the current price when changing is off or the list is disabled, then
    // the free price, then the list price. Only the last can be absent, and that refuses.
    if (!s.modify || !s.listEnabled) {
        v.price = s.current;
    } else if (s.custom) {
        v.price = s.free;
    } else if (s.listPrice) {
        v.price = *s.listPrice;
    } else {
        v.message = QStringLiteral("No se encontró una lista de precio definida.");
        v.error = true;
    }
    return v;
}

// ---- The delivery's working copy --------------------------------------------------------

bool addDelivery(TdmData &dm, LayawayLine &line, Currency P, double q)
{
    // Refused before anything is written: with 5 pending, 5.0000005 passes and 5.1 does not.
    // line.delivered is raised only at the end, after the local write, so a failure leaves the
    // line as it was.
    if (q <= 0 || q > line.pending() + Epsilon)
        return false;
    QSqlDatabase local = dm.dbLocal();
    try {
        // Looks for a row this layaway line already has in parts. If there is one it grows by q
        // and P is not used, so a second delivery of the same line keeps the price of the first.
        const int seq = scalarInt(local, QStringLiteral("select seq from parts where id_doc = ? order by seq"),
                                  {line.id});
        if (seq > 0) {
            qv::sales::growLine(local, seq, q, 0, dm.FNO_DIGITS);
        } else {
            const auto p = qv::sales::readSaleProduct(dm.dbQXV2(), QString::number(line.idProd), false);
            if (!p)
                return false;
            const double rate = dm.GetTaxPerc(p->idTax);
            // The dialog's price includes tax whatever the sale prices do.
            const qv::sales::UnitPrice unit = qv::sales::splitPrice(p->id, P, true, false, rate);
            WorkLine l;
            l.idProd = p->id;
            l.idDoc = line.id;
            l.qty = q;
            l.descShort = line.desc;
            l.descLong = line.desc + QStringLiteral(" (") + p->descLong + QLatin1Char(')');
            // At a rate of 16, a P of 116.00 splits into price 100.00 and tax 16.00; precioReal
            // adds the two back together.
            l.price = l.unitarioNeto = unit.price;
            l.tax = unit.tax;
            l.precioReal = unit.price + unit.tax;
            l.code = p->code;
            l.codeEx = p->codeEx;
            l.barcode = p->barcode;
            l.claveUnidad = p->claveUnidad;
            l.claveProducto = p->claveSat;
            l.unid = p->nombreUnidad;
            l.comPerc = scalar(dm.dbQXV2(), QStringLiteral("select coalesce(com_perc, 0) from products where id = ?"),
                               {p->id})
                            .toDouble();
            l.marca = dm.Str_Marca(p->idBrand);
            l.isKit = p->isKit;
            l.isVirtual = p->isVirtual;
            // The cost is taken as stored when FTaxIncluded is 1; otherwise the tax is added, so
            // 100.00 at a rate of 16 becomes 116.00.
            l.priceEx = AppConfig.FTaxIncluded == 1 ? p->priceCost
                                                    : p->priceCost + p->priceCost * Currency::fromDouble(rate / 100.0);
            l.foto = p->picture;
            l.claveIva = p->claveTax;
            l.tasaCuotaIva = p->valorTasa;
            l.factorIva = p->factor;
            l.talla = line.sized;
            l.idTalla = line.idTalla;
            l.idMoneda = line.idMoneda;
            l.cambio = line.cambio;
            // Has to follow the quantity, price and tax set above and come before the append,
            // which stores the row with its amounts.
            editing::recomputeAmounts(l, dm.FNO_DIGITS);
            editing::appendWorkLine(local, l);
        }
    } catch (const std::exception &e) {
        // The reason goes to the log only; the caller sees just false.
        TdmData::Bitacora(QStringLiteral("add_entrega: ") + QString::fromUtf8(e.what()));
        return false;
    }
    line.delivered += q;
    return true;
}

// Passes price plus tax because addDelivery expects a price with tax included. The call stands
// left of &&, so it runs even after an earlier line failed: false means at least one line is
// missing, while the others are already in parts.
bool deliverAll(TdmData &dm, std::vector<LayawayLine> &lines)
{
    bool ok = true;
    for (LayawayLine &l : lines)
        if (l.pending() > Epsilon)
            ok = addDelivery(dm, l, l.price + l.tax, l.pending()) && ok;
    return ok;
}

// Takes back a whole parts row: with 5 delivered and a row of 2, the line returns to 3. The floor
// at zero keeps rounding from leaving a negative quantity. The row is deleted even if its layaway
// line is not in the vector.
void undoDelivery(TdmData &dm, const WorkLine &handed, std::vector<LayawayLine> &lines)
{
    if (LayawayLine *l = lineById(lines, handed.idDoc))
        l->delivered = std::max(0.0, l->delivered - handed.qty);
    editing::deleteWorkLine(dm.dbLocal(), handed.seq);
}

// ---- Writing -----------------------------------------------------------------------------

editing::Totals conversionTotals(const std::vector<WorkLine> &lines)
{
    // Works from quantity and unit values, not from the lines' stored totals: 2 pieces at 100.00
    // with 16.00 tax each give 200.00, 32.00 and 232.00. The total is the sum of the other two, so
    // the three agree.
    editing::Totals t;
    for (const WorkLine &l : lines) {
        const Currency n = Currency::fromDouble(l.qty);
        t.sub += n * l.price;
        t.tax += n * l.tax;
    }
    t.total = t.sub + t.tax;
    return t;
}

int exitTemplate(int state) { return state == Pagado ? 1002 : 1004; }

namespace {

// A plain copy, field by field: a field added to both types is lost on saving unless it is added
// here too. Lot and kit are not set here; carryLine takes them from the stored line.
qv::checkout::DocumentLine documentLine(const WorkLine &l)
{
    qv::checkout::DocumentLine d;
    d.seq = l.seq;
    d.idProd = l.idProd;
    d.code = l.code;
    d.codeEx = l.codeEx;
    d.barcode = l.barcode;
    d.claveUnidad = l.claveUnidad;
    d.claveProducto = l.claveProducto;
    d.unid = l.unid;
    d.qty = l.qty;
    d.price = l.price;
    d.total = l.total;
    d.tax = l.tax;
    d.descShort = l.descShort;
    d.descLong = l.descLong;
    d.comPerc = l.comPerc;
    d.marca = l.marca;
    d.unitarioNeto = l.unitarioNeto;
    d.importeNeto = l.importeNeto;
    d.precioReal = l.precioReal;
    d.montoDesc = l.montoDesc;
    d.descIndividual = l.descIndividual;
    d.percDesc = l.percDesc;
    d.priceEx = l.priceEx;
    d.idMoneda = l.idMoneda;
    d.cambio = l.cambio;
    d.claveIva = l.claveIva;
    d.tasaCuotaIva = l.tasaCuotaIva;
    d.factorIva = l.factorIva;
    d.talla = l.talla;
    d.idTalla = l.idTalla;
    d.obs = l.obs;
    d.isVirtual = l.isVirtual;
    return d;
}

// The note as a delivery or a conversion writes it.
qv::checkout::DocumentInput noteDocument(const NoteInput &in, const editing::Totals &t)
{
    qv::checkout::DocumentInput d;
    d.kind = editing::Note;
    d.client = in.client;
    d.status = in.state;
    d.pmtForm = in.pmtForm;
    d.paymentMethod = in.state == Pagado ? 1 : 2;
    d.user = in.user;
    d.seller = in.seller;
    d.sellerPercent = in.sellerPercent;
    d.total = t.total;
    d.sub = t.sub;
    d.tax = t.tax;
    d.paymentDate = in.paymentDate;
    d.time = QTime::currentTime();
    d.expires = in.expires;
    d.delivery = in.delivery;
    d.wordsCurrency = 1;
    d.vehicle = in.vehicle;
    d.mechanic = in.mechanic;
    d.account = in.account;
    // The layaway's id goes in as the order number, by which pendingExits and saveConversion later
    // find the exit.
    d.noOrder = in.layaway;
    d.noStock = true; // the layaway took the goods out of stock
    for (const WorkLine &l : in.lines)
        d.lines.push_back(documentLine(l));
    // Only a paid note carries tenders. If the money was already taken they are used as they came,
    // possibly spread over several forms; otherwise the whole total goes to pmtForm, whose range
    // paidFormRefusal has checked beforehand.
    if (in.state == Pagado) {
        if (in.charged)
            d.tenders = in.tenders;
        else
            d.tenders[in.pmtForm] = t.total;
        d.received = in.received;
        d.change = in.change;
    }
    return d;
}

// A delivered line leaves as the line it comes from (the layaway's, or the
// delivery note's when converted) took it: its lot and its kit's parts, so that
// returning the note gives back what the layaway took from stock.
void carryLine(const QSqlDatabase &main, int doc, int part, qv::checkout::DocumentLine &d)
{
    // Both ids must match; a part that does not belong to doc leaves d untouched.
    QSqlQuery q = run(main,
                      QStringLiteral("select coalesce(b_lote, 0), coalesce(id_lote, 0), no_lote, dt_caducidad, seq, qty "
                                     "from documents_parts where id = ? and id_doc = ?"),
                      {part, doc});
    if (!q.next())
        return;
    d.lote = q.value(0).toInt() == 1;
    d.idLote = q.value(1).toInt();
    d.noLote = dbText(q.value(2));
    if (!q.value(3).isNull())
        d.caducidad = q.value(3).toDate();
    // documents_kit holds the parts for the whole line, while d.kit wants them per unit: 6 pieces
    // on a line of 3 become 2. A quantity of zero or less cannot be divided by, so such a line
    // gets no kit.
    const double qty = q.value(5).toDouble();
    if (qty <= 0)
        return;
    QSqlQuery k = run(main,
                      QStringLiteral("select id_producto, qty, desc_, ntipo from documents_kit where id_doc = ? and "
                                     "seq = ?"),
                      {doc, q.value(4)});
    while (k.next())
        d.kit.push_back({k.value(0).toInt(), k.value(1).toDouble() / qty, dbText(k.value(2)), k.value(3).toInt()});
}

// An exit's lines are its delivery note's (the exit's ID_COMPROBANTE until converted), line for line.
void carryDeliveredLines(const QSqlDatabase &main, const NoteInput &in, qv::checkout::DocumentInput &note)
{
    // Pairs by position: the k-th working line of an exit takes lot and kit from the k-th line of
    // its delivery note. With lines of exits 40, 40 and 41, the third line gets the first stored
    // line of 41's note. An exit's lines must therefore stay complete and in their loaded order,
    // and note.lines must run parallel to in.lines.
    for (const int exit : in.exits) {
        std::vector<std::pair<int, int>> delivered;
        QSqlQuery q = run(main,
                          QStringLiteral("select p.id_doc, p.id from documents e join documents n on n.id = "
                                         "e.id_comprobante and n.id_class = 0 join documents_parts p on p.id_doc = n.id "
                                         "where e.id = ? and e.id_class = 7 order by p.seq, p.id"),
                          {exit});
        while (q.next())
            delivered.emplace_back(q.value(0).toInt(), q.value(1).toInt());
        size_t k = 0;
        for (size_t i = 0; i < in.lines.size() && i < note.lines.size() && k < delivered.size(); ++i)
            if (in.lines[i].idDoc == exit) {
                carryLine(main, delivered[k].first, delivered[k].second, note.lines[i]);
                ++k;
            }
    }
}

// Both saves call this before writing. noteDocument uses pmtForm as an index into the tenders
// without a test of its own, so for a paid note not yet charged it must lie between 0 and
// TenderCount - 1.
QString paidFormRefusal(const NoteInput &in)
{
    if (in.lines.empty())
        return QStringLiteral("No se tienen productos en la lista.");
    if (in.state == Pagado && !in.charged && (in.pmtForm < 0 || in.pmtForm >= qv::checkout::TenderCount))
        return QStringLiteral("La forma de pago no admite el cobro del documento.");
    return {};
}

// The update's where clause is the check: if the row changed since it was read, no row is affected
// and the exception ends the save with why as its reason. The exception copies the text, so a
// temporary's buffer may be passed.
void mustChangeOne(const QSqlDatabase &db, const QString &sql, const QVariantList &values, const char *why)
{
    QSqlQuery q = run(db, sql, values);
    if (q.numRowsAffected() != 1)
        throw std::runtime_error(why);
}

// Status 0 is the only one that still allows a delivery, and a missing layaway fails as well.
// saveDelivery sets 5 once nothing is owed, so a later delivery from another till stops here.
void requireLayawayOpen(const QSqlDatabase &db, int layaway)
{
    const QVariant s = scalar(db, QStringLiteral("select id_status from documents where id = ? and id_class = 5"),
                              {layaway});
    if (!s.isValid() || s.toInt() != 0)
        throw std::runtime_error("El apartado ya no está pendiente de entrega.");
}

// Relies on the order given to writeDocuments: the note first, the exit second. A conversion
// writes the note alone, so its exit values are not filled in.
NoteResult results(const std::vector<qv::checkout::DocumentResult> &r)
{
    NoteResult out;
    if (r.empty())
        return out;
    out.error = r.front().error;
    if (!r.front().ok())
        return out;
    out.note = r.front().id;
    out.noteFolio = r.front().folio;
    if (r.size() > 1) {
        out.exit = r[1].id;
        out.exitFolio = r[1].folio;
    }
    return out;
}

} // namespace

NoteResult saveDelivery(TdmData &dm, const NoteInput &in)
{
    if (const QString refusal = paidFormRefusal(in); !refusal.isEmpty())
        return {0, 0, 0, 0, refusal};
    const editing::Totals t = editing::lineTotals(in.lines, dm.FNO_DIGITS);
    qv::checkout::DocumentInput note = noteDocument(in, t);
    // Copied before carryLine runs, so lots and kit parts go into the note alone. The exit's
    // tenders are emptied below, otherwise the same payment would stand in both documents.
    qv::checkout::DocumentInput exit = note;
    exit.kind = editing::LayawayExit;
    // 6 leaves the exit where pendingExits finds it; 7 is the state saveConversion gives a
    // converted one, so a paid delivery has nothing left to convert.
    exit.status = in.state == Pagado ? 7 : 6;
    // The exit refers to the document written just before it, so the note has to stand first in
    // the list below.
    exit.comprobanteIsPrevious = true;
    exit.tenders = {};
    for (size_t i = 0; i < in.lines.size() && i < note.lines.size(); ++i)
        carryLine(dm.dbQXV2(), in.layaway, in.lines[i].idDoc, note.lines[i]);
    note.kitRowsWithoutStock = true;
    const auto r = qv::checkout::writeDocuments(
        dm, {note, exit}, [&in](const QSqlDatabase &db, const std::vector<int> &) {
            requireLayawayOpen(db, in.layaway);
            // Tested against the stored quantity at the moment of the update, not the one this
            // till read: on a line of 5 with 3 delivered, 2 more pass and 3 more fail the whole
            // save.
            for (const WorkLine &l : in.lines)
                // Never more than the line still owes, also when another till delivered meanwhile.
                mustChangeOne(db,
                              QStringLiteral("update DOCUMENTS_PARTS set qty_entregado = coalesce(qty_entregado, 0) + ? "
                                             "where id = ? and id_doc = ? and coalesce(qty_entregado, 0) + ? <= qty + ?"),
                              {l.qty, l.idDoc, in.layaway, l.qty, Epsilon},
                              "La partida del apartado ya fue entregada o cambió.");
            // Must come after the updates above, since it closes the layaway when no line owes
            // anything beyond the tolerance. After a partial delivery it changes no row, which is
            // normal, hence no mustChangeOne.
            run(db,
                QStringLiteral("update DOCUMENTS set id_status = 5, B_ONLINE = 2 where id = ? and not exists "
                               "(select 1 from DOCUMENTS_PARTS where id_doc = ? and qty > coalesce(qty_entregado, 0) + ?)"),
                {in.layaway, in.layaway, Epsilon});
        });
    return results(r);
}

// ---- Conversion of exits ------------------------------------------------------------------

std::vector<PendingExit> pendingExits(const QSqlDatabase &main, int layaway)
{
    std::vector<PendingExit> out;
    QSqlQuery q = run(main, QStringLiteral("select id, doc_no, doc_date, amount_total from documents d "
                                           "where d.id_class = 7 and d.id_status = 6 and d.no_order = ? order by id"),
                      {layaway});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDate(), Currency::fromVariant(q.value(3))});
    return out;
}

// Writing the exit's id into idDoc is what lets dropExit remove one exit and carryDeliveredLines
// pair its lines. Each call appends, so loading an exit that is already in parts would put its
// goods there twice.
void loadExit(TdmData &dm, int exit)
{
    for (WorkLine &l : editing::storedLines(dm.dbQXV2(), exit)) {
        l.idDoc = exit;
        l.qtyEntregado = l.qtyReturn = l.qtyReal = 0;
        editing::appendWorkLine(dm.dbLocal(), l);
    }
}

void dropExit(TdmData &dm, int exit) { run(dm.dbLocal(), QStringLiteral("delete from parts where id_doc = ?"), {exit}); }

NoteResult saveConversion(TdmData &dm, const NoteInput &in)
{
    if (const QString refusal = paidFormRefusal(in); !refusal.isEmpty())
        return {0, 0, 0, 0, refusal};
    if (in.exits.empty())
        return {0, 0, 0, 0, QStringLiteral("No se tienen productos en la lista.")};
    qv::checkout::DocumentInput note = noteDocument(in, conversionTotals(in.lines));
    // Has to run before writeDocuments: the update there replaces ID_COMPROBANTE with the new
    // note's id, and the way to the delivery note's lines is gone.
    carryDeliveredLines(dm.dbQXV2(), in, note);
    note.kitRowsWithoutStock = true;
    const auto r = qv::checkout::writeDocuments(dm, {note}, [&in](const QSqlDatabase &db, const std::vector<int> &ids) {
        // One exit that is no longer pending, or belongs to another layaway, fails the whole
        // conversion. ids.front() is the note just written, the only document in the list.
        for (int exit : in.exits)
            // An exit converted meanwhile by another till is not converted twice.
            mustChangeOne(db,
                          QStringLiteral("update DOCUMENTS set id_status = 7, ID_COMPROBANTE = ?, B_ONLINE = 2 "
                                         "where id = ? and id_class = 7 and id_status = 6 and no_order = ?"),
                          {ids.front(), exit, in.layaway}, qv::ChangedMeanwhileMessage.toUtf8().constData());
    });
    return results(r);
}

} // namespace qv::acct::layaway
