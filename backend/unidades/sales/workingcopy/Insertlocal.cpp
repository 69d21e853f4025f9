// Adding a product to the working copy from the cashier, restaurant and order
// screens: TdmDatalocal::Insertlocal and the ingredient and kit rows of its line.

#include "core/modules/dm_datalocal.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "sales/workingcopy/LineDialogs.h"
#include "sales/workingcopy/SaleLine.h"

namespace qv::sales {

// One static object serves all callers. Its members start empty, and calling an empty
// std::function throws, which is why callers test each one first.
LineDialogs &lineDialogs()
{
    static LineDialogs dialogs;
    return dialogs;
}

// Only the picker path touches `chosen`, so a productId still at 0 tells Insertlocal that no
// picker was used. Without the picker, a main price of 100 with an increment of 5 gives 105; a
// main price of 0 or less falls to noPreciounicoproducto, with no increment added.
std::optional<Currency> listPrice(const SaleProduct &p, const LineDialogs &dlg, ChosenPrice &chosen)
{
    if (dmData->VerifyAccess(0x200000) && dmData->noPreciosporproducto(p.id) > 1) {
        chosen.productId = p.id;
        if (!dlg.priceLevel || !dlg.priceLevel(chosen))
            return std::nullopt;
        return chosen.price;
    }
    if (p.precioVenta <= Currency())
        return dmData->noPreciounicoproducto(p.id);
    return p.precioVenta + dmData->selectAmountIncremento(p.id, p.idPdef);
}

// The dialog starts from the product's short description. The three output arguments are written
// only on acceptance, so a cancel leaves the caller's values alone.
bool askExtraPrice(const LineDialogs &dlg, const SaleProduct &p, QString &desc, Currency &price, bool &taxIncluded)
{
    ExtraPrice ep{p.descShort, {}, false};
    if (!dlg.extraPrice || !dlg.extraPrice(ep))
        return false;
    desc = ep.desc;
    price = ep.price;
    taxIncluded = ep.taxIncluded;
    return true;
}

QString noPriceText(const SaleProduct &p)
{
    return QStringLiteral("No se encontró un precio de venta asigando para el producto.\n\rCódigo = ") + p.code
         + QStringLiteral("\n\rDescripción = ") + p.descShort;
}

QString negativePriceText(const SaleProduct &p)
{
    return QStringLiteral("Ha ocurrido un error interno el precio es negativo. Por favor revise el producto\r\n\r\n")
         + "Código: " + p.code + "Código de barras: " + p.barcode + "Descripción: " + p.descShort + "\r\n\r\n"
         + "pues la parecer tiene un problema.";
}

} // namespace qv::sales

namespace {

using qv::Currency;
using namespace qv::sales;

constexpr int kSeparateLine = 5000000; // a seq no line carries
// The quantity dialogs report a cancel through this value, and the test is for exact equality.
constexpr double kCancelled = -100;

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

} // namespace

// True also when nTipo calls for no rows at all. False covers both a cancel and a failed write,
// and nothing is cleaned up here, unlike in Insertlocal.
bool TdmDatalocal::insert_ingrediente(int nSeq, int nTipo, const QString &strDesc, int nQtyL)
{
    return writeIngredients(nSeq, nTipo, strDesc, nQtyL, lineDialogs().parts) == PartsResult::Written;
}

bool TdmDatalocal::insert_partes_kits(int nSeq, int nIDP)
{
    return writeKitParts(nSeq, nIDP, lineDialogs().parts) == PartsResult::Written;
}

// Finds the product, settles price, quantity and stock, then either appends a new line or grows
// the existing one, and last saves its taxes. True does not promise a line: cancelling the
// open-price or the weighing dialog also returns true, with the cart and FSeqParts untouched.
bool TdmDatalocal::Insertlocal(int nType, const QString &strSearch, Currency cPercDesc, double nQtyAdquirido,
                               bool bMultiImpuesto, bool bValidateExistencia)
{
    const LineDialogs &dlg = lineDialogs();
    QSqlDatabase local = dmData->dbLocal();
    // An nType of 0 looks strSearch up as a barcode; any other value reads it as the product id.
    const auto found = readSaleProduct(dmData->dbQXV2(), strSearch, nType == 0);
    if (!found) {
        info(QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código."));
        return false;
    }
    const SaleProduct &p = *found;
    if (dmData->FBElectronicBills && p.claveSat.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con una clave del SAT."));
        return false;
    }
    if (p.claveUnidad.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con unidad de medida/clave de unidad."));
        return false;
    }
    // With separate lines on, the seq matches no line, so the product always gets a new one.
    // Otherwise a line counts as existing only if its seq is positive and found in parts.
    int seq = registros_separados() ? kSeparateLine : selectSEQParts(p.id, 0, 0);
    const bool exists = seq > 0
        && qv::scalarInt(local, QStringLiteral("select count(*) from parts where seq = ?"), {seq}) > 0;

    double qty = nQtyAdquirido;
    // Stays 0 when the line exists: growLine works from the unit values stored in the line, so no
    // price is looked up or asked for again.
    Currency price;
    bool taxIncluded = false;
    bool fromPicker = false;
    ChosenPrice chosen;
    QString desc = p.descShort;
    if (!exists) {
        if (p.volatilePrice) {
            // The open-price dialog also replaces the description and the quantity passed in, and
            // its price includes taxes.
            OpenPrice op{p.descShort, 1, Currency()};
            if (!dlg.openPrice || !dlg.openPrice(op))
                return true;
            price = op.price;
            desc = op.desc;
            qty = op.qty;
            taxIncluded = true;
        } else {
            const std::optional<Currency> listed = listPrice(p, dlg, chosen);
            if (!listed)
                return false;
            price = *listed;
            // A price from the picker counts as tax included whatever the configuration says; a
            // list price follows Config::TaxIncluded.
            fromPicker = chosen.productId > 0;
            taxIncluded = fromPicker || Config::TaxIncluded();
            // With b_productos_en0 on, a zero price goes through, and a negative one gets as far
            // as the check made before the line is built.
            if (price <= Currency() && !dmData->b_productos_en0()) {
                info(noPriceText(p));
                return false;
            }
        }
        // Brings the price into the sale's currency: 10 at an exchange rate of 17.5 becomes 175.
        price = Currency::fromDouble(TdmData::FnRound((price * p.cambio).toDouble(), -6));
    }

    if (p.isWeighted) {
        // This quantity replaces the one passed in. For a new line the dialog is given the
        // exchanged price, so it can open only after the price is settled.
        qty = exists ? dmdataPermisos->select_qty() : dmdataPermisos->select_productoPesado(price.toDouble());
        if (qty == kCancelled)
            return true;
    }

    if (bValidateExistencia) {
        const bool belowZero = dmData->FBDescCNEG;
        if (p.invQty <= 0 && !p.isKit && !p.isVirtual && !belowZero) {
            info(QStringLiteral("El producto no tiene existencias."));
            return false;
        }
        // What the cart already holds counts against the stock, both as lines and as parts of
        // other lines: with 10 in stock and 8 in the cart, 3 more make 11 and are refused.
        const double inCopy = suma_productos_parts(p.id) + suma_partes_producto(p.id);
        if (p.isKit) {
            if (!dmData->IsKitAvailable(p.id, qty + inCopy)) {
                info(QStringLiteral("Algunos productos del kit no tienen existencia."));
                return false;
            }
        } else if (qty + inCopy > p.qtyReal && !p.isVirtual && !belowZero) {
            info(QStringLiteral("El producto no cuenta con stock suficiente."));
            return false;
        }
    }

    const double rate = dmData->GetTaxPerc(p.idTax);
    GrownLine grown;
    if (!exists) {
        if (price < Currency()) {
            TSpanishDialog::MessageDlg(negativePriceText(p), mtError, mbOK);
            return false;
        }
        // The increment of a price level adds to the exchanged price.
        const int bConcat = fromPicker ? chosen.bConcat : p.bConcat;
        const Currency valueInc = fromPicker ? chosen.valueInc : p.valueInc;
        if (bConcat > 0 && valueInc > Currency())
            price = price + valueInc;
        // The line keeps both figures: gross before the discount, unit after it. With 116 tax
        // included, 16 percent tax and a 10 percent discount, gross is 100 + 16, the discounted
        // total 104.40 splits into 90 + 14.40, and descIndividual is 10.
        const UnitPrice gross = splitPrice(p.id, price, taxIncluded, bMultiImpuesto, rate);
        const double pct = cPercDesc.toDouble();
        const UnitPrice unit = discountedPrice(p.id, gross, pct, bMultiImpuesto, rate);

        NewLine line;
        line.product = &p;
        line.seq = seq_partslocal();
        line.id = id_partslocal();
        line.qty = qty;
        line.unit = unit;
        line.unitarioNeto = gross.price;
        line.precioReal = gross.price + gross.tax;
        line.percDesc = pct;
        line.descIndividual = pct > 0 ? gross.price * Currency::fromDouble(pct / 100.0) : Currency();
        line.ratePercent = rate;
        const QString priceName = fromPicker ? chosen.name : p.priceName;
        line.descShort = bConcat == 3 ? desc + " (" + priceName + ")" : desc;
        line.descLong = desc + " (" + p.descLong + ")";
        line.marca = dmData->Str_Marca(p.idBrand);
        line.comparativo = dmData->noPreciocomparativoproducto(p.id);
        // The stored cost includes tax: one already taxed is taken as it is, otherwise the tax is
        // added, so 50 at 16 percent becomes 58.
        line.priceEx = Config::TaxIncludedCosto() ? p.priceCost
                                                   : p.priceCost * Currency::fromDouble(1 + rate / 100.0);
        line.idMoneda = p.idMoneda;
        line.cambio = p.cambio;
        line.moneda = p.moneda;
        line.qtyInv = p.qtyReal;
        line.impuestos = taxLabel(p);
        line.noDigits = dmData->FNO_DIGITS;

        // Ingredients and kit parts are written before the line, tied to it by seq alone. If they
        // are cancelled or fail, keepLineParts clears that seq and no line is appended; a failed
        // append clears it too.
        if (!keepLineParts(writeIngredients(line.seq, bConcat, priceName, fromPicker ? chosen.validateQty : p.validateQty,
                                            dlg.parts),
                           line.seq))
            return false;
        if (p.isKit && !keepLineParts(writeKitParts(line.seq, p.id, dlg.parts), line.seq))
            return false;
        if (!appendOrReport(local, line))
            return false;
        seq = line.seq;
        // The same base growLine returns, net amount less discount: 2 units at 100 with 10 off
        // each give 180.
        grown = {line.id, qty, (Currency::fromDouble(qty) * line.unitarioNeto)
                                   - Currency::fromDouble(qty) * line.descIndividual};
    } else {
        // Growing a line writes no ingredient or kit rows; those from its first insertion stay as
        // they are.
        grown = growLine(local, seq, qty, rate, dmData->FNO_DIGITS);
    }
    // grown.qty is the whole quantity of the line after the change, not just what this call added.
    if (bMultiImpuesto)
        save_localimpuestos(grown.id, p.id, grown.qty, grown.base.toDouble());
    dmData->FSeqParts = seq;
    return true;
}
