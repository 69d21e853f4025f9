/*
 * Builds credit notes, stamps them and stores them. The concepts of a note live in the local parts
 * table: an amount, a product or the lines of a stamped invoice put rows there, and later edits
 * change those rows in place. Stamping reads them back through noteTotals and arguments to form
 * the XML, obtains a UUID, and then writes the bill and the rows that hang from it in one
 * transaction on the main database. The folio lock has to be held from reading the next folio
 * until the counter has moved. A preview takes the same path as far as the XML and prints it
 * instead.
 */
#include "accounts/creditnote/CreditNote.h"
#include "core/db/EngineError.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/AmountInWords.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "mail/CorreoCfdi.h"
#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/workingcopy/LineDialogs.h"
#include "ssl/CertificadoEmpresa.h"
#include "ssl/FacturaTipos.h"
#include "stamping/Timbrado.h"

#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace qv::acct {

namespace {

// Turns a failed script into a DbError, so the concept functions below can return nothing and
// still report a failure. Their callers must be ready to catch it.
void exec(QSqlDatabase &local, const SqlScript &s)
{
    QString why;
    if (!runScript(local, s, {}, &why))
        throw DbError(why.toStdString());
}

void error(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK, 0);
}

void info(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtInformation, mbOK, 0);
}

// amount with tax at percentage p: price = A / (1 + p/100), tax = p/100 x price.
std::pair<Currency, Currency> split(Currency withTax, int perc, int digit)
{
    // The tax comes from the already rounded price and is rounded again, so the two need not add
    // up to withTax. With a digit of -2, 116.00 at 16 gives 100.00 and 16.00, but 0.11 gives 0.09
    // (from 0.0948) and 0.01 (from 0.0144), one cent short. addAmountConcept deals with that gap
    // itself.
    const Currency price =
        (withTax * Currency::fromUnits(100) / Currency::fromUnits(100 + perc)).roundTo(digit);
    const Currency tax = (price * Currency::fromUnits(perc) / Currency::fromUnits(100)).roundTo(digit);
    return {price, tax};
}

bool certificate(TdmData &dm, cfdi::CertificadoEmpresa &cert)
{
    // A FacturaError is caught and shown here. A plain false from the generator passes through
    // with no message from this function, and any other exception reaches the caller; both callers
    // run this before their own try block.
    try {
        return cfdi::generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey,
                                               cert);
    } catch (const cfdi::FacturaError &e) {
        error(e.message());
        return false;
    }
}

// Serves the stamped note and the preview alike; the folio is text because the preview passes S/D
// instead of a number. Discount and precision are read from the local parts table at this moment,
// so t must have been computed from the same, unchanged rows.
cfdi::ArgumentosCfdi arguments(const CreditNoteRequest &r, const NoteTotals &t, const QString &folio)
{
    cfdi::ArgumentosCfdi a;
    a.nIDCliente = r.client;
    a.nNoFolio = folio;
    a.strFormaPago = r.formaClave;
    a.strClaveUsoCDFI = r.usoClave;
    a.cIvaPtv = t.tax;
    // The totals are net of the lines' discounts: the note writes them as its Descuento.
    a.cDescuento = Currency::fromVariant(scalar(dmData->dbLocal(), QStringLiteral("select coalesce(sum(monto_desc), 0) "
                                                                                  "from parts")));
    // noteTotals has already taken monto_desc off, so it is added back here. A line of 100.00 with
    // a discount of 10.00 arrives as 90.00 and goes out as a subtotal of 100.00 with a Descuento
    // of 10.00.
    a.cSubTotalNeto = t.sub + a.cDescuento;
    // A concept for an amount carries its base at four decimals (addAmountConcept).
    a.bMaxPrecicion = scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts where id_prod = 0 and "
                                                                   "importe_neto <> round(importe_neto, 2)")) > 0;
    a.strMetodopago = r.metodoClave;
    a.strTipoDocumento = QStringLiteral("E");
    // The relation key is sent only together with at least one related UUID; with none it stays
    // empty, whatever the request holds.
    a.claveRelacion = r.related.empty() ? QString() : r.relacionClave;
    for (const RelatedUuid &u : r.related)
        a.strUuidRelacionados << u.uuid;
    a.dtDate = QDate::currentDate();
    a.dtTime = QTime::currentTime();
    return a;
}

} // namespace

// These codes also choose the table in relatedInForce: 0 checks electronic_bill and 1 checks
// electronic_comple. A new code needs a case in both places; without one it reads as undefined
// here and gets no check there.
QString tipoDocText(int tipoDoc)
{
    switch (tipoDoc) {
    case 0:
        return QStringLiteral("Factura");
    case 1:
        return QStringLiteral("Complemento de pago");
    default:
        return QStringLiteral("No definido");
    }
}

RelatedUuid relatedInvoice(const QSqlDatabase &main, const QString &uuid)
{
    RelatedUuid r;
    r.uuid = uuid.trimmed();
    r.tipoDoc = 0;
    // A null id_tipocomprobante counts as 1, while the notes written by storeLocked carry 2 and so
    // are not matched. If several bills share the UUID, the lowest id wins. The id found decides
    // whether relatedInForce can check this document, since it skips ids that are not positive.
    r.idBill = scalarInt(main,
                         QStringLiteral("select first 1 id from electronic_bill where trim(uid) = trim(?) "
                                        "and coalesce(id_tipocomprobante, 1) = 1 order by id"),
                         {r.uuid});
    return r;
}

// An empty text is a valid empty list, whereas nullopt means the text is malformed. "12, 15" gives
// 12 and 15; "12,,15", "12,x" and "0" are refused as a whole, because a piece that is blank, not a
// number or not positive ends the parse. Repeated ids are kept.
std::optional<QList<int>> parseDocumentIds(const QString &text)
{
    QList<int> ids;
    if (text.trimmed().isEmpty())
        return ids;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return std::nullopt;
        ids << id;
    }
    return ids;
}

// If the id is not in cat_taxes the result is a default NoteTax. A null percentage becomes 0, with
// which split leaves the whole amount as price and no tax.
NoteTax noteTax(const QSqlDatabase &main, int taxId)
{
    NoteTax t;
    QSqlQuery q = run(main, QStringLiteral("select id, clave, valor_tasa, factor, perc from cat_taxes where id = ?"),
                      {taxId});
    if (q.next()) {
        t.id = q.value(0).toInt();
        t.clave = dbText(q.value(1)).trimmed();
        t.valorTasa = dbText(q.value(2)).trimmed();
        t.factor = dbText(q.value(3)).trimmed();
        t.perc = q.value(4).isNull() ? 0 : int(q.value(4).toDouble());
    }
    return t;
}

void addAmountConcept(QSqlDatabase local, const NoteTax &tax, Currency amount, const QString &uuid, int digit)
{
    // Cents of base and cents of tax that add up to the amount asked for; the base is
    // carried at four decimals, inside its cent, so that its tax at the rate rounds to
    // those cents (a base in whole cents cannot reach every total).
    auto [price, t] = split(amount, tax.perc, digit);
    // Worked case, 0.11 at 16 with two decimals: cents is 0.09 and taxCents 0.02, but 0.09 x 0.16
    // = 0.0144 rounds to 0.01. The base wanted is 0.02 / 0.16 = 0.125, clamped to 0.0949, whose
    // tax 0.0152 does round to 0.02. The concept is stored as 0.0949 plus 0.0151, which is exactly
    // 0.11.
    if (tax.perc > 0) {
        const Currency cents = split(amount, tax.perc, -2).first;
        const Currency taxCents = amount - cents;
        const Currency rate = Currency::fromUnits(tax.perc) / Currency::fromUnits(100);
        // 0.0049 is the furthest the base may move at four decimals and still round to the same
        // cents: around 0.09 it allows 0.0851 to 0.0949. A wider edge would change the subtotal
        // the note shows.
        const Currency edge = Currency::fromRaw(49);
        Currency base = cents;
        if ((cents * rate).roundTo(-2) != taxCents)
            base = std::clamp((taxCents / rate).roundTo(-4), cents - edge, cents + edge);
        // The clamp may have cut the base short of what the tax needs, so both roundings are
        // tested before it is accepted. If either fails, the plain result of split stays in place.
        if (base.roundTo(-2) == cents && (base * rate).roundTo(-2) == taxCents) {
            price = base;
            t = amount - base;
        }
    }
    // Kept unrounded in the tax row; noteTotals rounds it when it adds up the taxes. For a price
    // of 0.0949 at 16 this is 0.015184, which counts as 0.02.
    const double taxAmount = tax.perc > 0 ? price.toDouble() * tax.perc / 100.0 : 0;
    // A concept for an amount replaces whatever the note held. Emptying the three tables first is
    // what allows the fixed id 1 and seq 1 below, and the tax row finds its concept through that
    // same id in id_parts.
    exec(local, {{QStringLiteral("delete from parts"), {}},
                 {QStringLiteral("delete from parts_impuestos"), {}},
                 {QStringLiteral("delete from parts_parts"), {}},
                 {QStringLiteral("insert into parts (id, id_prod, seq, clv_iva, tasa_cuota_iva, factor_iva, code, "
                                 "code_ex, barcode, clv_producto, clv_unidad, unid, qty, desc_short, desc_long, price, "
                                 "tax, total, marca, unitario_neto, importe_neto, cDescIndividual, monto_desc, id_tax) "
                                 "values (1, 0, 1, ?, ?, ?, '84111506', '84111506', '84111506', '84111506', 'ACT', "
                                 "'Actividad', 1, 'Devolución de productos ', ?, ?, ?, ?, '', ?, ?, 0, 0, ?)"),
                  {tax.clave, tax.valorTasa, tax.factor, QStringLiteral("Devolución productos : ") + uuid,
                   price.toSql(), t.toSql(), (price + t).toSql(), price.toSql(), price.toSql(), tax.id}},
                 // Its tax row, for the several-taxes mode.
                 {QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                                 "base, importe_individual, order_) values (1, 1, ?, ?, ?, ?, ?, ?, 0)"),
                  {taxAmount, tax.valorTasa, tax.factor, tax.clave, price.toSql(), taxAmount}}});
}

// Moves the concepts to another tax while keeping what the customer sees, the unit price with tax.
// A line of 100.00 + 16.00 taken to 8 becomes 116.00 / 1.08 = 107.41 plus 8.59. Discounts are
// cleared, because the price rewritten here is the one that counts from now on.
void applyTax(QSqlDatabase local, const NoteTax &tax, int digit)
{
    // The updates are collected first and run as one script, so the rows being read are not
    // changed during the loop. Rows are addressed by seq, which has to be unique within parts.
    SqlScript s;
    for (const ConceptRow &c : concepts(local)) {
        const auto [price, t] = split(c.price + c.tax, tax.perc, digit);
        s << SqlStatement{QStringLiteral("update parts set price = ?, tax = ?, total = ?, unitario_neto = ?, "
                                         "importe_neto = ?, cDescIndividual = 0, monto_desc = 0, clv_iva = ?, "
                                         "tasa_cuota_iva = ?, factor_iva = ?, marca = '', id_tax = ? where seq = ?"),
                          {price.toSql(), t.toSql(), (price + t).toSql(), price.toSql(),
                           (price * Currency::fromDouble(c.qty)).roundTo(digit).toSql(), tax.clave, tax.valorTasa,
                           tax.factor, tax.id, c.seq}};
    }
    exec(local, s);
}

// withTax is the price of one unit including its taxes, not of the line. A seq that no longer
// exists is ignored without a message.
void editConcept(const QSqlDatabase &main, QSqlDatabase local, int seq, const QString &desc, Currency withTax,
                 bool multiTax, int digit)
{
    QSqlQuery q = run(local, QStringLiteral("select id, id_prod, id_tax, qty from parts where seq = ?"), {seq});
    if (!q.next())
        return;
    const int id = q.value(0).toInt(), product = q.value(1).toInt();
    const double qty = q.value(3).toDouble();
    Currency price, tax;
    // With several taxes the division is left to splitPrice, which is given the product and told
    // that the price includes its taxes; the single rate is then passed as 0. Otherwise one
    // percentage is enough and split does it.
    if (multiTax) {
        const sales::UnitPrice u = sales::splitPrice(product, withTax, true, true, 0);
        price = u.price;
        tax = u.tax;
    } else {
        // A catalogue product takes the tax it has now in the catalogue. A concept without product
        // has no catalogue row to ask, so it uses the id_tax stored on its own line.
        const int taxId = product > 0 ? dmData->getIdTax(product) : q.value(2).toInt();
        std::tie(price, tax) = split(withTax, noteTax(main, taxId).perc, digit);
    }
    const Currency n = Currency::fromDouble(qty);
    // price and tax stay per unit while total and importe_neto cover the quantity: 116.00 for 3
    // units stores 100.00 and 16.00, a total of 348.00 and a net of 300.00. The line discount is
    // reset, so the typed price is charged in full.
    exec(local, {{QStringLiteral("update parts set desc_short = ?, price = ?, tax = ?, total = ?, unitario_neto = ?, "
                                 "importe_neto = ?, cDescIndividual = 0, monto_desc = 0 where seq = ?"),
                  {desc, price.toSql(), tax.toSql(), ((price + tax) * n).roundTo(digit).toSql(), price.toSql(),
                   (price * n).toSql(), seq}}});
    // The tax rows depend on the net amount of the line, so they are saved again after the update,
    // with the new base.
    if (multiTax)
        dmDatalocal->save_localimpuestos(id, product, qty, (price * n).toDouble());
}

void setConceptQuantity(QSqlDatabase local, int seq, double qty, bool multiTax, int digit)
{
    // Zero and negative quantities leave the line as it was; removing a concept goes through
    // deleteConcept.
    if (qty <= 0)
        return;
    // The result carries the id, quantity and base of the line after the change. Those values, not
    // the arguments, feed the tax rows, and an id that is not positive means there is no line to
    // save taxes for.
    const sales::GrownLine g = sales::setLineQuantity(local, seq, qty, digit);
    if (multiTax && g.id > 0)
        dmDatalocal->save_localimpuestos(g.id, qv::scalarInt(local, QStringLiteral("select id_prod from parts where "
                                                                                    "seq = ?"),
                                                              {seq}),
                                         g.qty, g.base.toDouble());
}

void deleteConcept(int seq)
{
    dmDatalocal->delete_tmpdatos(seq);
}

// Adds a product or, when the note already has a line for it (and for the same size), increases
// that line. It returns false with parts untouched by this function when the product is not
// usable, a dialog is cancelled or the price is refused; the checks and questions therefore come
// before any line is written.
bool addProductConcept(int product, double qty, bool multiTax)
{
    using namespace qv::sales;
    const LineDialogs &dlg = lineDialogs();
    QSqlDatabase local = dmData->dbLocal();
    const std::optional<SaleProduct> found = readSaleProduct(dmData->dbQXV2(), QString::number(product), false);
    if (!found) {
        info(QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código."));
        return false;
    }
    const SaleProduct &p = *found;
    // The SAT key is demanded only where electronic bills are in use, while the unit key below is
    // demanded in either case.
    if (dmData->FBElectronicBills && p.claveSat.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con una clave del SAT."));
        return false;
    }
    if (p.claveUnidad.trimmed().isEmpty()) {
        info(QStringLiteral("El producto no cuenta con unidad de medida/Clave de unidad."));
        return false;
    }
    Currency price;
    bool taxIncluded = Config::TaxIncluded();
    QString desc = p.descShort, sizeText;
    int idTalla = 0;
    double stock = p.qtyReal;
    // Shared by the sized and the unsized branch. It works on the captured desc, price and
    // taxIncluded, so the answers of the dialog flow into splitPrice and the new line further
    // down.
    const auto askOpenPrice = [&] { return askExtraPrice(dlg, p, desc, price, taxIncluded); };
    int seq = 0;
    if (p.sizes) {
        SizeChoice size{p.id, p.isVirtual, 0, 0, {}, {}};
        // A dialog hook that was not set counts as a cancelled choice.
        if (!dlg.pickSize || !dlg.pickSize(size))
            return false;
        idTalla = size.idTalla;
        stock = size.qty;
        sizeText = QStringLiteral(" ") + size.desc;
        if (p.volatilePrice) {
            if (!askOpenPrice())
                return false;
        } else {
            price = size.price;
        }
        // The size is part of the search, so two sizes of one product stay on separate lines.
        seq = dmDatalocal->selectSEQParts(p.id, idTalla, 0);
    } else {
        seq = dmDatalocal->selectSEQParts(p.id, 0, 0);
        // The price is asked for or looked up only when a new line is needed. With seq above 0 the
        // existing line grows at the price it already has and the local price variable stays
        // unused.
        if (seq == 0 && p.volatilePrice) {
            if (!askOpenPrice())
                return false;
        } else if (seq == 0) {
            ChosenPrice chosen;
            const std::optional<Currency> listed = listPrice(p, dlg, chosen);
            if (!listed)
                return false;
            price = *listed;
            if (price <= Currency()) {
                info(noPriceText(p));
                return false;
            }
        }
    }
    const double rate = dmData->GetTaxPerc(p.idTax);
    GrownLine line;
    if (seq > 0) {
        line = growLine(local, seq, qty, rate, dmData->FNO_DIGITS);
    } else {
        // Prices from the list were already required to be above zero; this check covers the other
        // sources, a typed price and the price of a size, where zero is accepted but a negative
        // value is not.
        if (price < Currency()) {
            error(negativePriceText(p));
            return false;
        }
        const UnitPrice unit = splitPrice(p.id, price, taxIncluded, multiTax, rate);
        NewLine l;
        l.product = &p;
        l.id = dmDatalocal->id_partslocal();
        l.seq = dmDatalocal->seq_partslocal();
        l.qty = qty;
        l.descShort = desc + sizeText;
        l.descLong = desc + QStringLiteral(" (") + p.descLong + QLatin1Char(')');
        l.marca = dmData->Str_Marca(p.idBrand);
        l.unit = unit;
        l.unitarioNeto = unit.price;
        l.precioReal = unit.price + unit.tax;
        l.comparativo = dmData->noPreciocomparativoproducto(p.id);
        // priceEx is a cost with tax. If costs are already kept with tax it is taken as it is;
        // otherwise the rate is added, so 50.00 at 16 becomes 58.00.
        l.priceEx = Config::TaxIncludedCosto() ? p.priceCost : p.priceCost * Currency::fromDouble(1 + rate / 100.0);
        l.ratePercent = rate;
        l.idMoneda = p.idMoneda;
        l.cambio = p.cambio;
        l.moneda = p.moneda;
        l.idTalla = idTalla;
        l.qtyInv = stock;
        l.impuestos = taxLabel(p);
        l.noLote.clear();
        l.noDigits = dmData->FNO_DIGITS;
        appendLine(local, l);
        // Puts a new line into the same form growLine returns, id, quantity and net base, so the
        // tax rows below are saved the same way for both. Two units at 100.00 give a base of
        // 200.00.
        line = {l.id, qty, Currency::fromDouble(qty) * unit.price};
    }
    if (multiTax)
        dmDatalocal->save_localimpuestos(line.id, p.id, line.qty, line.base.toDouble());
    return true;
}

// One invoice can cover several documents, so the lines are counted across all documents that
// point to the bill. The joins and the filter match the inner part of the query in
// addInvoiceConcepts.
int invoiceLineCount(const QSqlDatabase &main, int idBill)
{
    return scalarInt(main,
                     QStringLiteral("select count(*) from documents_parts dp join documents d on d.id = dp.id_doc "
                                    "where d.id_bill = ?"),
                     {idBill});
}

// Appends the invoice's lines to what parts already holds and returns how many were added. The
// catalogue tables are left joined, so a line whose product, unit, brand or currency no longer
// exists is still credited. Keys stored on the sale line win, and a blank one falls back to the
// catalogue.
int addInvoiceConcepts(const QSqlDatabase &main, QSqlDatabase local, int idBill, bool multiTax, int digit)
{
    QSqlQuery q = run(
        main, QStringLiteral(
                  "select p.id, dp.qty, dp.precio_real, dp.perc_desc, dp.code, dp.code_ex, dp.barcode, "
                  "coalesce(nullif(trim(dp.clv_unidad), ''), u.clave), "
                  "coalesce(nullif(trim(dp.clv_producto), ''), p.clv_productosat), coalesce(dp.unid, u.name), "
                  "dp.desc_short, dp.desc_long, dp.clv_iva, dp.tasa_cuota_iva, dp.factor_iva, dp.id_tax, dp.price_ex, "
                  "b.name, dp.id_moneda, coalesce(m.cambio, 0), coalesce(p.f_virtual, 0), coalesce(p.f_is_kit, 0), "
                  "dp.id_type_inv, coalesce(p.c_peso_individual, 0), dp.b_lote, dp.dt_caducidad, dp.no_lote, "
                  "dp.id_lote, dp.b_talla, dp.id_talla, case when dp.id_talla > 0 then (select t.existencia from "
                  "products_tallascolores t where t.id = dp.id_talla) else p.inv_qty end, "
                  "dp.id, dp.price, dp.tax, dp.unitario_neto, dp.cdescindividual "
                  "from documents_parts dp join documents d on d.id = dp.id_doc "
                  "left join products p on p.id = dp.id_prod left join cat_units u on u.id = p.id_unit "
                  "left join cat_brands b on b.id = p.id_brand left join cat_stmoneda m on m.id = dp.id_moneda "
                  "where d.id_bill = ? order by d.id, dp.seq"),
        {idBill});
    int added = 0;
    while (q.next()) {
        int i = 0;
        // Columns are consumed strictly by position. Adding, removing or moving one in the select
        // requires the same change in the reads below, and no read may be skipped, or the values
        // after it shift by one.
        const auto next = [&q, &i] { return q.value(i++); };
        sales::SaleProduct p;
        p.id = next().toInt(); // 0: the product is gone
        const double qty = next().toDouble();
        const Currency charged = Currency::fromVariant(next());
        const double percent = next().toDouble();
        p.code = dbText(next());
        p.codeEx = dbText(next());
        p.barcode = dbText(next());
        p.claveUnidad = dbText(next()).trimmed();
        p.claveSat = dbText(next()).trimmed();
        p.nombreUnidad = dbText(next());
        p.descShort = dbText(next());
        p.descLong = dbText(next());
        p.claveTax = dbText(next()).trimmed();
        p.valorTasa = dbText(next()).trimmed();
        p.factor = dbText(next()).trimmed();
        p.idTax = next().toInt();
        const Currency priceEx = Currency::fromVariant(next());
        const QString marca = dbText(next());
        const int idMoneda = next().toInt();
        Currency cambio = Currency::fromVariant(next());
        // A currency that is gone arrives as 0 through the coalesce. It is used as a factor on the
        // net price below, so 1 keeps the amount instead of wiping it out.
        if (cambio <= Currency())
            cambio = Currency::fromUnits(1);
        p.isVirtual = next().toInt() != 0;
        p.isKit = next().toInt() == 1;
        const int idTypeInv = next().toInt();
        p.pesoIndividual = next().toDouble();
        const bool lot = next().toInt() == 1;
        const QDate caducidad = next().toDate();
        const QString noLote = dbText(next());
        const int idLote = next().toInt();
        p.sizes = next().toInt() == 1;
        const int idTalla = next().toInt();
        const double stock = next().toDouble();
        const QVariant soldLine = next();
        // The braces fix the order of evaluation from left to right, so price is read before tax.
        // Passing the two calls as ordinary function arguments would not guarantee that.
        const sales::UnitPrice sold{Currency::fromVariant(next()), Currency::fromVariant(next())};
        const Currency soldNeto = Currency::fromVariant(next()), soldDiscount = Currency::fromVariant(next());
        // What is credited is what was charged: the sale line's own tax, whatever the
        // product's is today, so the tax charged is the tax reversed.
        const bool exempt = p.factor.compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0;
        // A missing rate is written out as zero, except for an exempt line, where the absence of a
        // rate is kept.
        if (p.valorTasa.isEmpty() && !exempt)
            p.valorTasa = QStringLiteral("0.000000");
        // The stored rate is a fraction and the sales functions take a percentage: 0.160000
        // becomes 16. An exempt line counts as 0.
        const double rate = exempt ? 0 : p.valorTasa.toDouble() * 100;
        // The charged unit price holds its taxes (price + tax of the sale line).
        const sales::UnitPrice gross = multiTax ? sales::UnitPrice{soldNeto, charged - soldNeto}
                                                : sales::splitPrice(p.id, charged, true, multiTax, rate);
        sales::NewLine l;
        l.product = &p;
        l.id = dmDatalocal->id_partslocal();
        l.seq = dmDatalocal->seq_partslocal();
        l.qty = qty;
        l.descShort = p.descShort;
        l.descLong = p.descLong;
        l.marca = marca;
        // Several taxes: the line as sold, its cascade of that day stored beside it.
        l.unit = multiTax ? sold : sales::discountedPrice(p.id, gross, percent, multiTax, rate);
        l.unitarioNeto = multiTax ? soldNeto : gross.price * cambio;
        l.precioReal = gross.price + gross.tax;
        l.percDesc = percent;
        // Unrounded, as the sale took it: rounding the unit discount moves the credit by cents.
        l.descIndividual = multiTax          ? soldDiscount
                           : percent > 0 ? gross.price * Currency::fromDouble(percent / 100.0)
                                         : Currency();
        l.priceEx = priceEx;
        l.ratePercent = rate;
        l.idMoneda = idMoneda;
        l.cambio = cambio;
        l.moneda = QString();
        l.idTalla = idTalla;
        l.qtyInv = stock;
        l.idTypeInv = idTypeInv;
        l.lot = lot;
        l.dtCaducidad = caducidad;
        l.noLote = noLote;
        l.strDtCaducidad = caducidad.isValid() ? caducidad.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        l.idLote = idLote;
        l.noDigits = digit;
        sales::appendLine(local, l);
        if (multiTax) {
            // The tax rows are copied from the sale instead of being calculated again, so a later
            // change in the product's taxes does not alter the credit. soldLine is the id of the
            // sale line, l.id that of the new local line.
            QSqlQuery rows = run(main,
                                 QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, order_ "
                                                "from documents_parts_imp where id_parts = ? order by order_ desc"),
                                 {soldLine});
            while (rows.next()) {
                const double importe = rows.value(0).toDouble();
                // importe is the tax for the whole line and importe_individual its share per unit:
                // 32.00 over 2 units gives 16.00. A quantity of 0 stores 0 rather than dividing.
                run(local,
                    QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                                   "base, importe_individual, order_) values (?,?,?,?,?,?,?,?,?)"),
                    {dmDatalocal->id_partsimpuestoslocal(), l.id, importe, dbText(rows.value(1)), dbText(rows.value(2)),
                     dbText(rows.value(3)), rows.value(4).toDouble(), qty != 0 ? importe / qty : 0.0, rows.value(5)});
            }
        }
        ++added;
    }
    return added;
}

// The values fill ConceptRow by position, so the select, the indexes and the struct's fields must
// keep one order. applyTax and storeLocked both work from this list.
std::vector<ConceptRow> concepts(const QSqlDatabase &local)
{
    QSqlQuery q = run(local, QStringLiteral("select id, seq, qty, code, clv_unidad, desc_short, price, tax, total, "
                                            "importe_neto from parts order by seq"));
    std::vector<ConceptRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), dbText(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), Currency::fromVariant(q.value(6)),
                        Currency::fromVariant(q.value(7)), Currency::fromVariant(q.value(8)),
                        Currency::fromVariant(q.value(9))});
    return rows;
}

// Rounds line by line and then adds, so the totals equal the sum of the rounded lines. A line of
// 100.00 with a discount of 10.00 and a rate of 0.16 adds 90.00 to sub and 14.40 to tax. In the
// several-taxes mode each tax row is rounded on its own.
NoteTotals noteTotals(const QSqlDatabase &local, bool multiTax, int digit)
{
    NoteTotals t;
    QSqlQuery q = run(local, QStringLiteral("select id, importe_neto, monto_desc, tasa_cuota_iva from parts "
                                            "order by seq"));
    while (q.next()) {
        const Currency base = Currency::fromVariant(q.value(1)) - Currency::fromVariant(q.value(2));
        bool rows = false;
        if (multiTax) {
            QSqlQuery taxes = run(local, QStringLiteral("select importe from parts_impuestos where id_parts = ?"),
                                  {q.value(0).toInt()});
            while (taxes.next()) {
                t.tax = t.tax + Currency::fromVariant(taxes.value(0)).roundTo(digit);
                rows = true;
            }
        }
        // A concept for an amount has no tax rows: its own rate, or its tax would be lost.
        if (!rows) {
            // The rate is a fraction stored as text. Blank or unreadable text counts as 0, so such
            // a line adds to the subtotal but not to the tax.
            const Currency rate = Currency::fromString(dbText(q.value(3)).trimmed()).value_or(Currency());
            t.tax = t.tax + (base * rate).roundTo(digit);
        }
        t.sub = t.sub + base.roundTo(digit);
    }
    return t;
}

namespace {

// The egress counter moves to the folio a stamp used, and never back: another
// till may have stamped a later one since this note was numbered.
void advanceEgreso(const QSqlDatabase &db, int company, int folio)
{
    run(db, QStringLiteral("update cat_company set no_egreso = ? where id = ? and coalesce(no_egreso, 0) < ?"),
        {folio, company, folio});
}

// The rows of a stamped note, with the folio lock held by the caller.
int storeLocked(TdmData &dm, const CreditNoteRequest &r, const StampedNote &s)
{
    // id doubles as the success flag. It is set by the insert, before the rest of the script and
    // the commit, which is why the catch block has to put it back to 0.
    int id = 0;
    QString why;
    {
        ScriptTransaction tx(dm);
        try {
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            QSqlDatabase db = dm.dbQXV2();
            id = tx.insertReturning(
                       QStringLiteral("insert into ELECTRONIC_BILL (ID_DOC, AMOUNT_SUB, AMOUNT_TAX, AMOUNT_TOTAL, "
                                      "AMOUNT_WORLD, DATE_, TIME_, STATUS_FACTURA, STR_RUTAPDF, STR_RUTA, uid, "
                                      "no_folio, str_serie, id_sucursal, ID_CLIENTE, ID_FORMAPAYMENT, id_metodopago, "
                                      "id_usocfdi, ID_USER, id_payment, id_retencion, no_cuenta, ID_TIPOCOMPROBANTE, "
                                      "B_TIPOXML, B_RELACIONADO) values (?, ?, ?, ?, ?, current_date, current_time, "
                                      "1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, '', 2, 1, ?)"),
                       {r.fidr, s.totals.sub.toSql(), s.totals.tax.toSql(), s.totals.total().toSql(),
                        AmountInWords(1, s.totals.total().toDouble()), s.files.value(QStringLiteral("rutaPDF")),
                        s.files.value(QStringLiteral("rutaFolder")), s.uuid, s.folio,
                        cfdi::str_seriefactura(db, dm.FIDCompany), r.client, r.formaId, r.metodoId, r.usoId,
                        dm.FIdUser, r.related.empty() ? 0 : 1},
                       QStringLiteral("ID"))
                     .toInt();
            SqlScript script;
            for (const ConceptRow &c : concepts(dm.dbLocal()))
                script << SqlStatement{QStringLiteral("insert into ELECTRONIC_BILL_PARTS (ID_BILL, ID_PRODUCTO, QTY, "
                                                      "CONCEPTO, PRICE, TAX, TOTAL) values (?, 0, 1, ?, ?, ?, ?)"),
                                       {id, c.desc, c.importeNeto.toSql(), c.tax.toSql(), c.total.toSql()}};
            // The source document is marked together with the listed ones, so all of them point to
            // the new bill.
            QList<int> marked = r.documents;
            if (r.fidr >= 1)
                marked.prepend(r.fidr);
            for (int doc : marked)
                script << SqlStatement{QStringLiteral("update DOCUMENTS set B_ONLINE = 2, ID_BILL = ?, b_timbrado = 1 "
                                                      "where id = ?"),
                                       {id, doc}};
            // The balance row needs a source document to refer to, and it is written only when
            // insertSaldos is false.
            if (r.fidr >= 1 && !r.insertSaldos)
                script << SqlStatement{QStringLiteral("insert into SALDOS (id_cliente, id_doc_generate, fecha, monto, "
                                                      "id_tipo, ID_USER_GENERATE, f_aplicate) "
                                                      "values (?, ?, current_date, ?, 1, ?, 0)"),
                                       {r.client, r.fidr, s.totals.total().toSql(), dm.FIdUser}};
            for (const RelatedUuid &u : r.related)
                script << SqlStatement{QStringLiteral("insert into ELECTRONIC_RELATIONAL (ID_REL, UID, TIPO_, "
                                                      "ID_DETAIL, TIPO_MASTER, DATE_) values (?, ?, ?, ?, 2, "
                                                      "current_date)"),
                                       {id, u.uuid, u.tipoDoc, u.idBill}};
            if (!tx.exec(script))
                throw DbError(tx.error().toStdString());
            // Part of the same transaction as the rows: if the commit fails, this step is undone
            // too and has to be repeated on its own below.
            advanceEgreso(db, dm.FIDCompany, s.folio);
            if (!tx.commit())
                throw DbError(tx.error().toStdString());
        } catch (const std::exception &e) {
            id = 0;
            why = QString::fromUtf8(e.what());
        }
    }
    if (id > 0)
        return id;
    TdmData::Bitacora(QStringLiteral("storeCreditNote: ") + why);
    // The stamped number is spent whatever happened to the rows.
    {
        // A separate transaction, opened once the failed one has gone out of scope. An error here
        // is only logged, with folio and UUID, since the note is already stamped and still has to
        // be reported to the user.
        ScriptTransaction tx(dm);
        try {
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            advanceEgreso(dm.dbQXV2(), dm.FIDCompany, s.folio);
            if (!tx.commit())
                throw DbError(tx.error().toStdString());
        } catch (const std::exception &e) {
            TdmData::Bitacora(QStringLiteral("El folio %1 de la nota de crédito %2 no quedó guardado: %3")
                                  .arg(s.folio)
                                  .arg(s.uuid, QString::fromUtf8(e.what())));
        }
    }
    checkout::reportStampedNotStored(QStringLiteral("la nota de crédito"), s.uuid, s.files);
    return 0;
}

} // namespace

// Records the status, bill and stamp mark of the source and the listed documents as they are now.
// Tested again under the folio lock, such a check shows whether another user billed or changed one
// of them in between.
ReadCheck sourceAsRead(const QSqlDatabase &main, int fidr, const QList<int> &documents)
{
    const QStringList columns{QStringLiteral("id_status"), QStringLiteral("id_bill"), QStringLiteral("b_timbrado")};
    ReadCheck read;
    QList<int> all = documents;
    if (fidr > 0)
        all.prepend(fidr);
    for (int doc : all)
        read.readRow(main, QStringLiteral("documents"), doc, columns);
    // Whether the source's balance row exists decides whether the note writes one.
    if (fidr > 0)
        read.readQuery(main, QStringLiteral("select count(*) from saldos where id_doc_generate = ?"), {fidr});
    return read;
}

// Unlike sourceAsRead, this states the values expected and not those found: status_factura 1 for a
// bill and st_cancelado 0 for a complement. UUIDs without a row in this database are skipped,
// because there is nothing to compare.
ReadCheck relatedInForce(const std::vector<RelatedUuid> &related)
{
    ReadCheck read;
    for (const RelatedUuid &u : related) {
        if (u.idBill <= 0)
            continue;
        if (u.tipoDoc == 0)
            read.row(QStringLiteral("electronic_bill"), u.idBill, {{QStringLiteral("status_factura"), 1}});
        else if (u.tipoDoc == 1)
            read.row(QStringLiteral("electronic_comple"), u.idBill, {{QStringLiteral("st_cancelado"), 0}});
    }
    return read;
}

// For a caller that does not hold the folio lock; stampCreditNote already has it and calls
// storeLocked directly. The result is the bill id, or 0 if the lock was not obtained or the rows
// were not stored.
int storeCreditNote(TdmData &dm, const CreditNoteRequest &r, const StampedNote &s)
{
    TdmDatalocal::FolioGuard lock(*dmDatalocal);
    if (!lock.held())
        return 0;
    return storeLocked(dm, r, s);
}

// The result separates two outcomes: stamped false means no note exists, while stamped true with
// billId 0 means the note was stamped but its rows were not saved. A caller must not stamp again
// in the second case.
StampedNote stampCreditNote(TdmData &dm, const CreditNoteRequest &r)
{
    StampedNote s;
    cfdi::CertificadoEmpresa cert;
    if (!certificate(dm, cert))
        return s;
    // Held until the function returns, so the folio read below, the stamping and the move of the
    // counter form one step for others that use this lock. The certificate is checked earlier, so
    // a failure there does not take the lock at all.
    TdmDatalocal::FolioGuard lock(*dmDatalocal);
    if (!lock.held())
        return s;
    try {
        // The check runs under the lock and before a folio is read, so a note based on outdated
        // documents is never sent. Its transaction only reads and ends with this block, before the
        // slow stamping call.
        if (!r.read.isEmpty()) {
            ScriptTransaction tx(dm);
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            if (!r.read.holds(dm.dbQXV2())) {
                TSpanishDialog::MessageDlg(ChangedMeanwhileMessage, mtWarning, mbOK, 0);
                s.changedMeanwhile = true;
                return s;
            }
        }
        s.totals = noteTotals(dm.dbLocal(), r.multiTax, dm.FNO_DIGITS);
        s.folio = cfdi::nextFolio(dm.dbQXV2(), dm.FIDCompany, cfdi::TipoFolio::Egreso);
        const cfdi::ResultadoCfdi xml =
            cfdi::create_xml(dm, cert, arguments(r, s.totals, QString::number(s.folio)));
        if (xml.path.isEmpty())
            return s;
        const QByteArray json = cfdi::stampingRequestBody(xml.path, cfdi::uuidBill(dm.dbQXV2(), dm.FIDCompany));
        QStringList response;
        s.files = cfdi::timbrar_factura(dm, dm.FBillUrl, json, response, dm.FBillPw, 0, 0, QDate(), QString());
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar la nota de crédito.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("stampCreditNote")));
        // With the files emptied the uuid below is empty too, so an exception ends as not stamped.
        s.files.clear();
    }
    // The UUID in the response is the only sign of success; the steps that store and print run
    // only when it is there.
    s.uuid = s.files.value(QStringLiteral("uuid"));
    s.stamped = !s.uuid.isEmpty();
    if (!s.stamped)
        return s;
    s.billId = storeLocked(dm, r, s);
    // Printing does not depend on billId: the stamped note is printed even when its rows could not
    // be stored.
    cfdi::billPrint(s.files.value(QStringLiteral("rutaPDF")));
    return s;
}

// Builds the XML with the same totals and arguments as the real note, so what is shown matches
// what would be stamped from the same rows. It takes no folio and no lock, hence the text S/D in
// place of the number, and returns false when the certificate or the XML fails.
bool previewCreditNote(TdmData &dm, const CreditNoteRequest &r)
{
    cfdi::CertificadoEmpresa cert;
    if (!certificate(dm, cert))
        return false;
    try {
        const NoteTotals t = noteTotals(dm.dbLocal(), r.multiTax, dm.FNO_DIGITS);
        const cfdi::ResultadoCfdi xml = cfdi::create_xml(dm, cert, arguments(r, t, QStringLiteral("S/D")));
        if (xml.path.isEmpty())
            return false;
        cfdi::ImpresionCfdi p;
        p.AFilename = xml.path;
        p.bPreview = true;
        p.nIDReporte = 1006;
        cfdi::GeneratePDFFromXML(dm, p);
        return true;
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar la nota de crédito.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("previewCreditNote")));
        return false;
    }
}

} // namespace qv::acct
