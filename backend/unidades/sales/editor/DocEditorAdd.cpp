// Adding a product the document editor's way: the code resolved, promotions,
// lots, sizes, supplier stock, price levels and currency, then a new line or
// more of an existing one.

#include "sales/editor/DocEditor.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "sales/workingcopy/SaleLine.h"

namespace qv::editor {

namespace {

using namespace qv::sales;

// A seq meant to match no row in parts. lineExists then answers false and the add takes the
// new-line path, where the line gets its real number from seq_partslocal, so this value is not
// what NewLine stores.
constexpr int kSeparateLine = 5000000;
const QString kNotFound = QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }
bool yes(const QString &text) { return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes; }
Currency cur(double v) { return Currency::fromDouble(v); }
// Quotations and orders reserve no goods here, so the stock checks and the lot window below are
// skipped for both kinds.
bool quoteOrOrder(int kind) { return kind == Pedido || kind == Cotizacion; }

// A seq of zero or less means that no line was found, and the local database is not asked.
bool lineExists(int seq)
{
    return seq > 0 && qv::scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts where seq = ?"), {seq}) > 0;
}

// The product id of a code or id, with the search by description and the promotion window.
int resolveProduct(AddContext &ctx, bool byId, const QString &code, bool &clearCode)
{
    const LineDialogs &dlg = lineDialogs();
    int p = dmData->function_id_producto(code, byId ? 1 : 0);
    // The description search is a fallback: the code lookup must have failed, the caller must have
    // typed a code rather than passed an id, and the switch must be on with at least one repeated
    // record for that text.
    if (p <= 0 && !byId && !code.trimmed().isEmpty() && dmDatalocal->activarBuscadorpordesc()
        && dmDatalocal->numero_registrosrepetidos(code) > 0) {
        PickedProduct pick{code, ctx.qty, 0, {}};
        // A missing or cancelled window gives -100 and not 0, because 0 leads to the "not found"
        // message below. A cancelled pick therefore ends quietly.
        p = dlg.pickProduct && dlg.pickProduct(pick) ? pick.id : -100;
        if (p > 0)
            ctx.qty = pick.qty;
    }
    if (p == 0) {
        info(kNotFound);
        clearCode = true;
        return 0;
    }
    if (p <= 0)
        clearCode = true;
    return p;
}

// A product in a promotion (b_relation 1) offers its window, which names the product
// sold; 0 when the window is refused. The product's row was read for the line already.
int promotedProduct(AddContext &ctx, const SaleProduct &p)
{
    // Returning the product's own id tells the caller that nothing was replaced, so it keeps the
    // row it has already read.
    if (ctx.noPromotion || p.relation != 1)
        return p.id;
    const LineDialogs &dlg = lineDialogs();
    // The window starts from the product and quantity scanned and may change both. A window that
    // is not installed counts as a refusal.
    PromoChoice promo{p.id, p.descShort, ctx.qty, 0};
    if (!dlg.promotion || !dlg.promotion(promo))
        return 0;
    ctx.qty = promo.qty;
    return promo.sold;
}

// The two switches of CONFIG row 1 that an add asks, in one read: sales below zero
// stock (B_DESSC_NEG) and one line per scan (b_reg_1_x_1).
struct AddSwitches {
    bool belowZero = false;
    bool separateLines = false;
};

// With no row for id 1 both switches stay false: no sales below zero, and equal products share a
// line. The second column has no coalesce in the SQL, hence its own null test.
AddSwitches addSwitches()
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select coalesce(b_dessc_neg, 0), b_reg_1_x_1 from config where id = 1"));
    AddSwitches s;
    if (q.next()) {
        s.belowZero = q.value(0).toInt() == 1;
        s.separateLines = !q.value(1).isNull() && q.value(1).toInt() == 1;
    }
    return s;
}

} // namespace

AddResult agregarProducto(AddContext &ctx, bool byId, const QString &code, int *seqOut)
{
    const LineDialogs &dlg = lineDialogs();
    if (ctx.qty <= 0) {
        info(QStringLiteral("No se ha capturado una cantidad valida de producto."));
        return AddResult::NotAdded;
    }
    // The switches are read afresh for each add, so a change in CONFIG applies from the next
    // product on. The stock switch is also published in the data module.
    const AddSwitches switches = addSwitches();
    dmData->FBDescCNEG = switches.belowZero;
    const bool belowZero = dmData->FBDescCNEG;
    bool clear = false;
    int pid = resolveProduct(ctx, byId, code, clear);
    if (pid <= 0)
        return AddResult::ClearCode;

    auto found = readSaleProduct(dmData->dbQXV2(), QString::number(pid), false);
    if (found) {
        const int sold = promotedProduct(ctx, *found);
        if (sold <= 0)
            return AddResult::ClearCode;
        // The promotion named another product, so its row replaces the first one. Stock, tax,
        // price and description below must all belong to the product really sold.
        if (sold != pid) {
            pid = sold;
            found = readSaleProduct(dmData->dbQXV2(), QString::number(pid), false);
        }
    }
    // Copied this late because the search and promotion windows may have changed ctx.qty. From
    // here on the pending and weighing steps alter q and leave ctx.qty alone.
    double q = ctx.qty;
    // Lot of the line
    LotChoice lot;
    // The date and lot text set here reach the line only when lotChosen is set. The lot's cost,
    // sale price and supplier are tested further down for every product.
    lot.date = QDate::currentDate();
    lot.lote = QStringLiteral("S/D");
    bool lotChosen = false;
    if (found && found->lot && !quoteOrOrder(ctx.kind)) {
        lot.productId = pid;
        lot.qty = q;
        lot.title = found->descShort;
        if (!dlg.pickLot || !dlg.pickLot(lot))
            return AddResult::ClearCode;
        lotChosen = true;
    }
    if (!found) {
        info(kNotFound);
        return AddResult::ClearCode;
    }
    const SaleProduct &p = *found;
    // The SAT product key is demanded just for electronic billing with the bill box ticked, while
    // the unit key below is demanded of every sale.
    if (dmData->FBElectronicBills && ctx.billChecked && p.claveSat.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con una clave del SAT."));
        return AddResult::ClearCode;
    }
    if (p.claveUnidad.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con unidad de medida/Clave de unidad."));
        return AddResult::ClearCode;
    }
    // s is the stock that the checks compare with. It starts as one of two product figures and is
    // replaced by the supplier's quantity or by the size's stock when those are chosen.
    double s = ctx.mesas ? p.qtyReal : p.invQty;
    int typeInv = 0;
    // Offers to sell from goods pending at the supplier. On acceptance the stock source, the
    // available quantity and the quantity sold change together; on refusal none of them does and
    // the caller must stop the add.
    const auto takePending = [&](const QString &question) {
        if (!yes(question))
            return false;
        PendingChoice pc{pid, q, 0, 0};
        if (!dlg.pendingEntry || !dlg.pendingEntry(pc))
            return false;
        typeInv = pc.idProv;
        s = pc.qtyInv;
        q = pc.qty;
        return true;
    };
    // First stock test, for a product with nothing left. Kits are judged later by IsKitAvailable
    // and virtual products have no stock to check. With s = 0 and q = 3, pending purchases of 5
    // bring the question, and of 2 the refusal.
    if (s <= 0 && !p.isKit && !p.isVirtual && !belowZero && !ctx.skipStock && !quoteOrOrder(ctx.kind)) {
        if (dmData->prod_pendientes_for_id(pid) >= q) {
            if (!takePending(QStringLiteral("No se encontró el producto en su almacén.\n\rPero se si se encontró compras "
                                            "en la bodega del proveedor.\n\r¿Desea registrar la venta vía bodega del "
                                            "proveedor?")))
                return AddResult::ClearCode;
        } else {
            info(QStringLiteral("El producto no tiene existencias."));
            return AddResult::ClearCode;
        }
    }

    int seq = 0;
    int idTalla = 0;
    QString sizeText;
    Currency price;
    bool taxIncluded = false;
    bool havePrice = false;
    QString desc = p.descShort;
    const auto askOpenPrice = [&] { return askExtraPrice(dlg, p, desc, price, taxIncluded); };
    if (p.sizes) {
        SizeChoice size{pid, p.isVirtual, 0, 0, {}, {}};
        // The size window must offer sizes without stock whenever the check below would let them
        // through.
        size.anyStock = quoteOrOrder(ctx.kind) || belowZero;
        if (!dlg.pickSize || !dlg.pickSize(size))
            return AddResult::ClearCode;
        s = size.qty;
        idTalla = size.idTalla;
        sizeText = QStringLiteral(" ") + size.desc;
        // Units of this size already in the working copy count too: with 2 entered, 2 more asked
        // and 3 in stock, 4 > 3 and the add is refused.
        if (q + dmDatalocal->suma_productos_parts_tallas(idTalla) > s && !p.isKit && !p.isVirtual
            && !quoteOrOrder(ctx.kind) && !belowZero) {
            info(QStringLiteral("El producto ") + p.descShort + QStringLiteral(" ") + sizeText
                 + QStringLiteral(" no cuenta con existencia suficiente para la talla seleccionada."));
            return AddResult::ClearCode;
        }
        if (p.volatilePrice) {
            if (!askOpenPrice())
                return AddResult::ClearCode;
        } else {
            price = size.price;
            taxIncluded = Config::TaxIncluded();
        }
        // Marks the price as settled, so the block for new lines further down does not replace the
        // size's price with the product's.
        havePrice = true;
        seq = dmDatalocal->selectSEQParts(pid, idTalla, typeInv);
    } else {
        double c = dmDatalocal->suma_productos_parts(pid) + dmDatalocal->suma_partes_producto(pid);
        // A chosen lot forces a line of its own, since a line holds one lot and one expiry date.
        // Otherwise the line is looked for by product and stock source.
        seq = switches.separateLines || lotChosen ? kSeparateLine
                                                               : dmDatalocal->selectSEQParts(pid, 0, typeInv);
        if (p.isKit) {
            // A kit is tested for the units asked plus those already entered, not against its own
            // stock figure.
            if (!quoteOrOrder(ctx.kind) && !dmData->IsKitAvailable(pid, q + c)) {
                info(QStringLiteral("Algunos productos del kit no tienen existencia."));
                return AddResult::ClearCode;
            }
        } else if (q + c > s && !p.isVirtual && !ctx.skipStock && !quoteOrOrder(ctx.kind) && !belowZero) {
            const QString shortProv = QStringLiteral("El producto no tiene existencias suficientes en la bodega del proveedor.");
            // Second stock test, for stock that exists but does not reach. With s = 5, c = 4 and q
            // = 2 the total of 6 is too much, so the pending purchases must cover the 2 now asked.
            if (dmData->prod_pendientes_for_id(pid) < q) {
                info(shortProv);
                return AddResult::ClearCode;
            }
            if (!takePending(QStringLiteral("No se encontró el producto suficiente en su almacén.\n\rPero se si se "
                                            "encontró compras en la bodega del proveedor.\n\r¿Desea registrar el "
                                            "incremento de la venta vía bodega del proveedor?")))
                return AddResult::ClearCode;
            // takePending has changed typeInv and s, so the line is searched again under the new
            // source and c is recounted from that line alone. Units sold from the own warehouse
            // must not be set against the supplier's quantity.
            seq = dmDatalocal->selectSEQParts(pid, 0, typeInv);
            c = seq > 0 ? qv::scalar(dmData->dbLocal(), QStringLiteral("select qty from parts where seq = ?"), {seq}).toDouble() : 0;
            if (q + c > s) {
                info(shortProv);
                return AddResult::ClearCode;
            }
        }
    }
    // Decided once, after the last change of seq. Price, warning and insertion below all depend on
    // it.
    const bool exists = lineExists(seq);
    const double t = p.taxPerc;

    // The price, only for a new line.
    Currency cost = Config::TaxIncludedCosto() ? p.priceCost : p.priceCost * cur(1 + t / 100.0);
    // Working copies of the product's values, because the price level window may replace them for
    // this line.
    int bConcat = p.bConcat, validateQty = p.validateQty, pdef = p.idPdef, renta = p.bTarifaRenta;
    Currency valueInc = p.valueInc;
    QString priceName = p.priceName;
    if (!exists && !havePrice) {
        if (p.volatilePrice) {
            if (!askOpenPrice())
                return AddResult::ClearCode;
        } else {
            // The product's own cost is kept before the lot's cost takes its place, as the margin
            // calculation below needs both.
            const Currency k0 = cost;
            if (lot.costo > Currency())
                cost = lot.costo;
            // A lot with its own sale price wins over every price level, so pdef is cleared and
            // the price is taken as tax included.
            if (lot.venta > Currency()) {
                price = lot.venta;
                pdef = 0;
                taxIncluded = true;
            } else {
                taxIncluded = Config::TaxIncluded();
                // The window opens when the user has this access bit and the product has more than
                // one price. Refusing it stops the add.
                if (dmData->VerifyAccess(0x200000) && dmData->noPreciosporproducto(pid) > 1) {
                    ChosenPrice cp;
                    cp.productId = pid;
                    cp.tag = p.lot && lot.costo > Currency() ? 245 : 0;
                    cp.costOriginal = k0;
                    cp.costLote = cost;
                    if (!dlg.priceLevel || !dlg.priceLevel(cp))
                        return AddResult::ClearCode;
                    taxIncluded = true;
                    price = cp.price;
                    bConcat = cp.bConcat;
                    valueInc = cp.valueInc;
                    validateQty = cp.validateQty;
                    priceName = cp.name;
                    pdef = cp.pdef;
                    renta = cp.renta;
                } else {
                    price = p.precioVenta;
                    if (p.lot && lot.costo > Currency()) {
                        taxIncluded = true;
                        // The price follows the lot's cost. Without a percentage the margin in
                        // money is kept: 150 with costs 100 and 110 gives 160. With 30 percent it
                        // is 110 x 1.30 = 143.
                        price = p.percent <= 0 ? price - k0 + cost : cost * cur(1 + p.percent / 100.0);
                    }
                    if (price <= Currency())
                        price = dmData->noPreciounicoproducto(pid);
                    else
                        price = price + p.priceModifier; // pdef is still the main price here
                }
            }
            // A zero price ends the add here unless zero-priced products are allowed.
            if (price <= Currency() && !dmData->b_productos_en0()) {
                info(QStringLiteral("No se encontró un precio de venta asigando para el producto.\n\rCódigo = ") + p.code
                     + QStringLiteral("\n\r") + QStringLiteral("Descripción = ") + p.descShort);
                return AddResult::ClearCode;
            }
        }
    }

    // Currency: quotations keep the product's, every other kind sells in pesos.
    int idMoneda = p.idMoneda;
    Currency cambio = p.cambio;
    QString moneda = p.moneda;
    if (ctx.kind != Cotizacion) {
        // Conversion comes before the comparison with the cost and before the split, so the line
        // is stored at a rate of 1: a price of 10 at 18.50 becomes 185.
        price = price * p.cambio;
        idMoneda = 1;
        cambio = cur(1);
        moneda = QStringLiteral("MXN");
    }
    price = cur(TdmData::FnRound(price.toDouble(), -6));
    if (price <= Currency() && !dmData->b_productos_en0()) {
        price = cost;
    } else if (p.isWeighted) {
        // The weight replaces the quantity asked. The new-line window receives the converted
        // price, which is why weighing waits until now; -100 means that it was cancelled.
        q = exists ? dmdataPermisos->select_qty() : dmdataPermisos->select_productoPesado(price.toDouble());
        if (q == -100)
            return AddResult::ClearCode;
    }

    // Both branches fill these three values, which the tax step after them needs.
    int lineId = 0;
    Currency base;
    double lineQty = q;
    if (!exists) {
        if (cost > price
            && !yes(QStringLiteral("El precio de venta es menor al precio de costo ¿desea continuar?")))
            return AddResult::ClearCode;
        // The increment is added after the cost warning, so that warning compares the price
        // without it.
        if (bConcat > 0 && valueInc > Currency())
            price = price + valueInc;
        const UnitPrice unit = splitPrice(pid, price, taxIncluded, ctx.multiTax, t);
        NewLine line;
        line.product = &p;
        // Both numbers are drawn before anything is written, because the ingredients and kit parts
        // are stored under the line's seq.
        line.seq = dmDatalocal->seq_partslocal();
        line.id = dmDatalocal->id_partslocal();
        line.qty = q;
        line.unit = unit;
        line.unitarioNeto = unit.price;
        line.precioReal = unit.price + unit.tax;
        line.ratePercent = t;
        // With bConcat 3 the price name joins the description: "Café" and "Grande" give "Café
        // (Grande)". The size text is empty for products without sizes.
        line.descShort = (bConcat == 3 ? desc + " (" + priceName + ")" : desc) + sizeText;
        line.descLong = p.descLong.trimmed().isEmpty() ? desc : desc + " (" + p.descLong + ")";
        line.marca = p.brand;
        line.comparativo = p.hasComparative ? dmData->noPreciocomparativoproducto(pid) : Currency();
        line.priceEx = cost;
        line.idMoneda = idMoneda;
        line.cambio = cambio;
        line.moneda = moneda;
        line.idTalla = idTalla;
        line.qtyInv = s;
        line.idTypeInv = typeInv;
        line.impuestos = taxLabel(p);
        line.lot = p.lot;
        if (lotChosen) {
            line.dtCaducidad = lot.date;
            line.noLote = lot.lote;
            line.strDtCaducidad = lot.dateText;
            line.idLote = lot.idLote;
        }
        line.idProveedor = lot.idProveedor > 0 ? lot.idProveedor : p.idProv;
        line.idPrecio = pdef;
        line.strPrecio = priceName;
        line.obs = ctx.notes;
        line.bTarifaRenta = renta;
        line.objImpuesto = p.objImpuesto;
        line.noDigits = dmData->FNO_DIGITS;
        // Ingredients and kit parts come before the line itself. If either is refused, the
        // function returns without reaching appendOrReport.
        if (!keepLineParts(writeIngredients(line.seq, bConcat, priceName, validateQty, dlg.parts), line.seq))
            return AddResult::ClearCode;
        if (p.isKit && !keepLineParts(writeKitParts(line.seq, pid, dlg.parts), line.seq))
            return AddResult::ClearCode;
        QSqlDatabase local = dmData->dbLocal();
        if (!appendOrReport(local, line))
            return AddResult::ClearCode;
        seq = line.seq;
        lineId = line.id;
        base = cur(q) * unit.price;
    } else {
        QSqlDatabase local = dmData->dbLocal();
        // The line grows at the price it already has. Quantity and base come back from growLine
        // because the taxes are saved for the line and not just for the units added.
        const GrownLine g = growLine(local, seq, q, t, dmData->FNO_DIGITS);
        lineId = g.id;
        lineQty = g.qty;
        base = g.base;
    }
    if (ctx.multiTax)
        dmDatalocal->save_localimpuestos(lineId, pid, lineQty, base.toDouble());
    // The quantity returns to 1 after a successful add, ready for the next scan. The early returns
    // do not reset it.
    ctx.qty = 1;
    dmData->FSeqParts = seq;
    if (seqOut)
        *seqOut = seq;
    return AddResult::Added;
}

} // namespace qv::editor
