/*
 * Writes the lines of an output as a CFDI file marked as a transfer, and reads such files, or
 * ordinary CFDI documents, back into the catalogue and the entry's staging lines. writeTransferXml
 * builds the file from the database and adds its own attributes and a price list to each Concepto.
 * On the way in, load_xmlFile has readCfdiFile parse and check the whole document, lets
 * addnewRegxml write the products of a transfer, and only then prices each concept and inserts it
 * as an InItem. The order matters, because the staging lines look up the products written just
 * before. XmlConcept carries the checked values between these steps.
 */
#include "inventory/transfer/TransferXml.h"

#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/PlainDecimal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "inventory/entries/EntryLines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace qv::inventory {

namespace {

// Elements are recognised by namespace and not by prefix, so a file may bind another prefix than
// cfdi. Both are accepted when reading; writing uses the first.
const QString Cfdi33 = QStringLiteral("http://www.sat.gob.mx/cfd/3");
const QString Cfdi40 = QStringLiteral("http://www.sat.gob.mx/cfd/4");

// A plain decimal with up to `decimals` places, no exponent, no trailing zeros.
QString plain(double v, int decimals = 6)
{
    // The fixed format never yields an exponent: 12.5 comes out as 12.500000 and is cut to 12.5,
    // and 3 is cut from 3.000000 to 3. The test for a point keeps a text without decimals, such as
    // 100, from losing its zeros.
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.0000001 is formatted as -0.000000 and trimmed to -0, which is
    // written as 0.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The amount mask "0.00…": as many decimals as the rounding digit says.
QString masked(Currency amount, int digit)
{
    // Decimal places are given to roundTo as negative digits, -2 being two decimals, so the
    // absolute value is the number of decimals to print.
    const int decimals = std::abs(digit);
    const Currency r = amount.roundTo(digit);
    if (decimals <= 4)
        return r.toString(decimals);
    // toString is asked for four decimals at most and zeros fill the rest: with digit -6 an amount
    // of 1.5 becomes 1.5000 and then 1.500000.
    return r.toString(4) + QString(decimals - 4, QLatin1Char('0'));
}

// ---- A small element tree, namespaces kept --------------------------------------

struct Node {
    QString ns, name;
    QXmlStreamAttributes attributes;
    // In document order. Text between the tags is not kept, because the reader takes its values
    // from attributes.
    std::vector<Node> children;
};

// The name is compared with its case. The added elements preciosout and precioout have to pass
// this test too, which is why the writer puts them in the CFDI namespace.
bool isCfdi(const Node &n, const char *local)
{
    return (n.ns == Cfdi33 || n.ns == Cfdi40) && n.name == QLatin1String(local);
}

// Looks at direct children only and gives the first match. The pointer leads into the tree, so it
// is valid as long as the root node lives unchanged; the same holds for the pointers from
// children().
const Node *child(const Node &n, const char *local)
{
    for (const Node &c : n.children)
        if (isCfdi(c, local))
            return &c;
    return nullptr;
}

std::vector<const Node *> children(const Node &n, const char *local)
{
    std::vector<const Node *> found;
    for (const Node &c : n.children)
        if (isCfdi(c, local))
            found.push_back(&c);
    return found;
}

// Expects the reader on a start element and leaves it on the matching end element. A nested
// element is consumed whole by the recursive call, so the first end element met at this level is
// the node's own. After a parse error atEnd() is true and a partial tree comes back, so the caller
// has to ask hasError().
Node readNode(QXmlStreamReader &r)
{
    Node n;
    // Copied into strings, because the reader's views last only until the next read.
    n.ns = r.namespaceUri().toString();
    n.name = r.name().toString();
    n.attributes = r.attributes();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            n.children.push_back(readNode(r));
        else if (r.isEndElement())
            break;
    }
    return n;
}

// A missing attribute and an empty one both read as an empty string; where the difference matters,
// the map of attributes is asked with contains().
QString attribute(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

// Reads with the C locale, so the decimal point does not depend on the terminal's settings. A
// blank or unreadable text gives nullopt, which lets the caller choose its default.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A text that is no amount becomes zero without any report, so a value that must be right has to
// be tested before it comes here.
Currency money(const QString &text)
{
    return Currency::fromString(text.trimmed()).value_or(Currency());
}

// A flag or id of the file; 0 when it is no number an int holds.
int whole(const QString &text)
{
    const double v = number(text).value_or(0);
    // The finite test stops "inf" and "nan", which parse as numbers, and the range test keeps the
    // cast within int. "2.6" gives 3 and "99999999999" gives 0.
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(std::lround(v)) : 0;
}

// A transfer's tax percentage, read as a whole number; a tax takes nothing below 0
// and a price divides by 1 + percentage / 100.
constexpr int MaxTaxPercent = 999;

// The staging values of a concept that do not depend on the product.
struct ConceptLine {
    // unitValue is per unit with the discount already taken off and unitTax is per unit as well,
    // while discount is that of the whole line.
    Currency unitValue, unitTax, discount;
};

// Spreads the line's discount and tax over its quantity. With quantity 4, unit value 100, discount
// 40 and rate 0.16, the unit discount is 10 and the net value 90; the tax is 0.16 × 90 × 4 =
// 57.60, or 14.40 per unit. Currency arithmetic may throw on values it cannot hold.
ConceptLine priced(const XmlConcept &c)
{
    ConceptLine l;
    l.discount = money(c.value("Descuento"));
    const Currency qty = Currency::fromDouble(c.qty);
    // A zero quantity gets neither a unit discount nor a unit tax, since both are divisions by it.
    const Currency unitDiscount = qty.isZero() ? Currency() : l.discount / qty;
    l.unitValue = c.unitValue - unitDiscount;
    Currency taxTotal;
    // With a discount the tax is worked out anew from the rate on the reduced value; without one
    // the amount stated in the file is taken. Several taxes of one concept add up.
    for (const XmlTax &t : c.taxes)
        taxTotal += l.discount > Currency() ? money(t.tasa) * l.unitValue * qty : money(t.importe);
    l.unitTax = qty.isZero() ? Currency() : taxTotal / qty;
    return l;
}

// The catalogue values a transfer concept brings besides its line: each one a
// number that prices the product, or missing (its default). The cost and the
// prices without tax are computed here so that no concept stops half way.
bool checkTransferValues(XmlConcept &c, const std::function<void(const char *)> &refuse)
{
    // Blank or missing gives zero, while a text that is there but is no plain decimal gives
    // nullopt and is refused.
    const auto optionalAmount = [&c](const char *name) -> std::optional<Currency> {
        const QString text = c.value(name);
        return text.trimmed().isEmpty() ? std::optional<Currency>(Currency()) : plainDecimal(text);
    };
    const std::optional<Currency> unitTax = optionalAmount("ValorTax");
    if (!unitTax) {
        refuse("ValorTax");
        return false;
    }
    // Both bounds are allowed. They keep the divisor used for prices without tax between 1 and
    // 10.99.
    const std::optional<Currency> percent = optionalAmount("perc_tax");
    if (!percent || *percent < Currency() || *percent > Currency::fromUnits(MaxTaxPercent)) {
        refuse("perc_tax");
        return false;
    }
    // Only tested here; addnewRegxml reads both again from the attributes when it writes the
    // product.
    for (const char *name : {"minimo", "maximo"})
        if (!optionalAmount(name)) {
            refuse(name);
            return false;
        }
    // The sum of two valid amounts can still be more than Currency holds. Caught here, it becomes
    // a refusal of the file instead of an exception in the caller.
    try {
        c.cost = c.unitValue + *unitTax;
        c.unitTax = *unitTax;
    } catch (const std::exception &) {
        refuse("ValorTax");
        return false;
    }
    // raw() counts in steps of 1 / Currency::Scale, so the division gives whole percent: 16 stays
    // 16 and 15.6 becomes 16. The range tested above fits an int.
    c.percTax = int(percent->roundTo(0).raw() / Currency::Scale);
    return true;
}

} // namespace

// ---- Writing ----------------------------------------------------------------------

bool writeTransferXml(const QSqlDatabase &main, int company, int output, int roundingDigit, const QString &path,
                      QString *error)
{
    // QSaveFile writes to a temporary file and gives it the target name only on commit(), so a
    // file already at `path` stays whole when the export fails half way.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    try {
        QXmlStreamWriter w(&file);
        w.setAutoFormatting(true);
        w.writeStartDocument(QStringLiteral("1.0"));
        // Declared before the root is opened, so that the prefix is written on the root and serves
        // the elements inside it.
        w.writeNamespace(Cfdi33, QStringLiteral("cfdi"));
        w.writeStartElement(Cfdi33, QStringLiteral("Comprobante"));
        w.writeAttribute(QStringLiteral("Version"), QStringLiteral("3.3"));
        w.writeAttribute(QStringLiteral("Folio"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("Moneda"), QStringLiteral("MXN"));
        // The marker by which XmlFile::isTransfer knows the file again when it is read.
        w.writeAttribute(QStringLiteral("TipoDeComprobante"), QLatin1String(TransferMarker));
        w.writeAttribute(QStringLiteral("MetodoPago"), QStringLiteral("ND"));

        QSqlQuery em = run(main,
                           QStringLiteral("select c.rfc, c.nombre, r.clave from cat_company c "
                                          "left join sat_regimenfiscal r on r.id = c.id_regimenfiscal where c.id = ?"),
                           {company});
        // Without a company row the three attributes are still written, but empty.
        const bool hasCompany = em.next();
        w.writeStartElement(Cfdi33, QStringLiteral("Emisor"));
        w.writeAttribute(QStringLiteral("Rfc"), hasCompany ? dbText(em.value(0)) : QString());
        w.writeAttribute(QStringLiteral("Nombre"), hasCompany ? dbText(em.value(1)) : QString());
        w.writeAttribute(QStringLiteral("RegimenFiscal"), hasCompany ? dbText(em.value(2)) : QString());
        w.writeEndElement();
        w.writeStartElement(Cfdi33, QStringLiteral("Receptor"));
        w.writeAttribute(QStringLiteral("Rfc"), QStringLiteral("TRASLADO"));
        w.writeAttribute(QStringLiteral("Nombre"), QStringLiteral("OTROS"));
        w.writeAttribute(QStringLiteral("UsoCFDI"), QStringLiteral("TRASLADO"));
        w.writeEndElement();

        w.writeStartElement(Cfdi33, QStringLiteral("Conceptos"));
        // Left joins keep an output line even when its product or one of the product's references
        // is not found. The values are read by position, from 0 for p.id_class to 34 for
        // cf.tax_included, so a column added in the middle shifts the numbers used below.
        QSqlQuery q = run(
            main,
            QStringLiteral(
                "select p.id_class, p.clv_productosat, p.code_ex, p.code, p.barcode, o.qty, u.clave, u.name, o.desc_, "
                "o.price, o.tax, c.name, b.name, g1.name, g2.name, pr.name, p.inv_min, p.inv_max, p.f_custom_prices, "
                "p.b_price_venta_fijo, p.f_price_volatile, t.perc, t.clave, p.b_online, o.no_lote, o.b_lote, "
                "o.id_lote, o.b_caducidad, o.precio_costo, o.precio_venta, o.dt_caducidad, t.factor, t.valor_tasa, "
                "o.id_product, cf.tax_included from depot_out_items o "
                "left join products p on p.id = o.id_product left join cat_units u on u.id = p.id_unit "
                "left join cat_taxes t on t.id = p.id_tax left join cat_cats c on c.id = p.id_cat "
                "left join cat_brands b on b.id = p.id_brand left join cat_group1 g1 on g1.id = p.id_group1 "
                "left join cat_group2 g2 on g2.id = p.id_group2 left join cat_provs pr on pr.id = p.id_prov "
                "left join config cf on cf.id = 1 where o.id_out = ? order by o.id"),
            {output});
        const auto text = [&q](int i) { return dbText(q.value(i)); };
        // "S/D" is also what addnewRegxml falls back to for a missing attribute, so on arrival an
        // empty name and an absent one are looked up under the same text.
        const auto orSd = [&q](int i) {
            const QString s = dbText(q.value(i));
            return s.isEmpty() ? QStringLiteral("S/D") : s;
        };
        const auto integer = [&q](int i) { return QString::number(q.value(i).toLongLong()); };
        while (q.next()) {
            const double qty = q.value(5).toDouble();
            const Currency price = Currency::fromVariant(q.value(9));
            const Currency tax = Currency::fromVariant(q.value(10));
            // Quantity times unit price without tax, 3 × 12.50 = 37.50, rounded to the document's
            // digit. It serves both as the line's Importe and as the Base of its tax.
            const Currency amount = (Currency::fromDouble(qty) * price).roundTo(roundingDigit);
            const bool expires = q.value(27).toInt() == 1;
            w.writeStartElement(Cfdi33, QStringLiteral("Concepto"));
            // The reader finds these by exact name, case included, so an attribute renamed here
            // would read as missing there. ValorUnitario and ValorTax are per unit; Importe is for
            // the whole line.
            const std::pair<const char *, QString> attrs[] = {
                {"id_class", integer(0)},
                {"ClaveProdServ", text(1)},
                {"NoIdentificacion", text(2)},
                {"Code", text(3)},
                {"Barcode", text(4)},
                {"Cantidad", plain(qty)},
                {"ClaveUnidad", text(6)},
                {"Unidad", orSd(7)},
                {"Descripcion", text(8)},
                {"ValorUnitario", price.toString(4)},
                {"ValorTax", tax.toString(4)},
                {"Importe", masked(amount, roundingDigit)},
                {"Descuento", masked(Currency(), roundingDigit)},
                {"categoria", orSd(11)},
                {"marca", orSd(12)},
                {"grupo1", orSd(13)},
                {"grupo2", orSd(14)},
                {"proveedor", orSd(15)},
                {"minimo", plain(q.value(16).toDouble())},
                {"maximo", plain(q.value(17).toDouble())},
                {"b_personalizar", integer(18)},
                {"b_preciofijo", integer(19)},
                {"b_editpriceventa", integer(20)},
                {"perc_tax", plain(q.value(21).toDouble())},
                {"perc_tax_clave", text(22)},
                {"b_online", integer(23)},
                {"NO_LOTE", text(24)},
                {"B_LOTE", integer(25)},
                {"ID_LOTE", integer(26)},
                {"b_caducidad", integer(27)},
                {"loteCosto", Currency::fromVariant(q.value(28)).toString(4)},
                {"loteVenta", Currency::fromVariant(q.value(29)).toString(4)},
                {"DT_CADUCIDAD", expires ? q.value(30).toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            };
            for (const auto &[name, value] : attrs)
                w.writeAttribute(QLatin1String(name), value);
            // A line without tax gets no Impuestos element; priced() then finds no taxes and
            // arrives at a unit tax of zero.
            if (tax > Currency()) {
                w.writeStartElement(Cfdi33, QStringLiteral("Impuestos"));
                w.writeStartElement(Cfdi33, QStringLiteral("Traslados"));
                w.writeStartElement(Cfdi33, QStringLiteral("Traslado"));
                w.writeAttribute(QStringLiteral("Base"), masked(amount, roundingDigit));
                w.writeAttribute(QStringLiteral("Impuesto"), text(22));
                w.writeAttribute(QStringLiteral("TipoFactor"), text(31));
                w.writeAttribute(QStringLiteral("TasaOCuota"), text(32));
                w.writeAttribute(QStringLiteral("Importe"),
                                 masked((Currency::fromDouble(qty) * tax).roundTo(roundingDigit), roundingDigit));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeStartElement(Cfdi33, QStringLiteral("preciosout"));
            // The price list travels with tax. Prices stored with tax go out as they are, and
            // others get it added: 100 at 16 percent is written as 116.00. addnewRegxml takes it
            // off again where sale prices are kept without tax.
            const bool taxIncluded = q.value(34).toInt() == 1;
            const Currency rate = Currency::fromDouble(q.value(21).toDouble()) / Currency::fromUnits(100);
            QSqlQuery prices = run(main,
                                   QStringLiteral("select price_name, percent, is_main, price, b_comparativo "
                                                  "from products_prices where id_product = ? order by id"),
                                   {q.value(33)});
            while (prices.next()) {
                const Currency stored = Currency::fromVariant(prices.value(3));
                const Currency final = taxIncluded ? stored : stored + stored * rate;
                w.writeStartElement(Cfdi33, QStringLiteral("precioout"));
                w.writeAttribute(QStringLiteral("price_name"), dbText(prices.value(0)));
                w.writeAttribute(QStringLiteral("percent"), plain(prices.value(1).toDouble()));
                w.writeAttribute(QStringLiteral("is_main"), QString::number(prices.value(2).toInt()));
                w.writeAttribute(QStringLiteral("precio_final"), final.roundTo(-2).toString(2));
                w.writeAttribute(QStringLiteral("b_comparativo"), QString::number(prices.value(4).toInt()));
                w.writeEndElement();
            }
            w.writeEndElement(); // preciosout
            w.writeEndElement(); // Concepto
        }
        w.writeEndElement(); // Conceptos
        w.writeEndElement(); // Comprobante
        w.writeEndDocument();
    } catch (const DbError &e) {
        // After this the temporary file is dropped and whatever was at `path` before remains.
        file.cancelWriting();
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // Write errors met on the way, such as a full disk, surface here, because the stream writer
    // does not throw and commit() fails after a failed write.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Calls writeTransferXml with the session's company and rounding digit and reports the outcome in
// a dialog either way, so a caller need not show the error again.
bool create_xmlout(TdmData &dm, const QString &path, int output)
{
    QString why;
    if (!writeTransferXml(dm.dbQXV2(), dm.FIDCompany, output, dm.FNO_DIGITS, path, &why)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar el XML : ") + why, mtError, mbOK);
        return false;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("XML generado en : \n\r") + path, mtInformation, mbOK);
    return true;
}

QString askTransferXmlPath()
{
    FileRequest r;
    r.kind = FileRequest::Save;
    r.purpose = QStringLiteral("Savexml");
    r.filter = QStringLiteral("*.xml");
    QString path = askFileName(r);
    // Only a name without a suffix gets one: "salida" becomes "salida.xml", while "salida.txt"
    // stays. An empty path is returned as it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    return path;
}

// ---- Reading ----------------------------------------------------------------------

bool XmlFile::isTransfer() const
{
    // Case and outer blanks of the attribute are ignored. Since the text is raised to upper case,
    // the marker has to be upper case to match.
    return tipo.trimmed().toUpper() == QLatin1String(TransferMarker);
}

// Gives back a file only when the whole document was accepted. A refusal sets `error` and leaves
// `file` empty, and a path that does not exist leaves both empty. Nothing is written to a database
// here.
XmlRead readCfdiFile(const QString &path)
{
    XmlRead result;
    QFile f(path);
    if (!QFileInfo::exists(path))
        return result;
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("No se pudo abrir el archivo ") + path;
        return result;
    }
    QXmlStreamReader r(&f);
    std::optional<Node> root;
    // Passes over the declaration and comments to the root element, from which readNode takes the
    // entire tree.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            root = readNode(r);
            break;
        }
    }
    // The rest of the document must parse too.
    while (!r.atEnd())
        r.readNext();
    // Tested before the tree is looked at, because readNode also returns after a parse error, with
    // only part of the elements.
    if (r.hasError()) {
        result.error = QStringLiteral("El archivo no es un XML válido (línea %1): %2").arg(r.lineNumber()).arg(r.errorString());
        return result;
    }
    if (!root || !isCfdi(*root, "Comprobante")) {
        result.error = QStringLiteral("El archivo no contiene un comprobante (cfdi:Comprobante).");
        return result;
    }
    XmlFile file;
    file.tipo = attribute(root->attributes, "TipoDeComprobante");
    const Node *conceptos = child(*root, "Conceptos");
    int position = 0;
    // A document without Conceptos gives an empty list and is accepted as a file with no concepts.
    // `position` counts from 1, for the messages.
    for (const Node *n : conceptos ? children(*conceptos, "Concepto") : std::vector<const Node *>{}) {
        ++position;
        XmlConcept c;
        for (const QXmlStreamAttribute &a : n->attributes)
            c.attributes.insert(a.name().toString(), a.value().toString());
        // Only records the message, so the code calling it must return right after. `result.file`
        // is not set until the end, which is why such a return hands out no half-read file.
        const auto refuse = [&](const char *what) {
            result.error = QStringLiteral("El concepto %1 no tiene un valor válido en %2.").arg(position).arg(QLatin1String(what));
        };
        // Every quantity and amount is a plain decimal that Currency holds, and so are
        // the line's products of them, before anything of the file is written.
        const auto optionalAmount = [](const QString &text) { return text.trimmed().isEmpty() || plainDecimal(text); };
        const QString qtyText = c.value("Cantidad");
        if (!plainDecimal(qtyText)) {
            refuse("Cantidad");
            return result;
        }
        // Has to be present but may be empty.
        if (!c.attributes.contains(QStringLiteral("Descripcion"))) {
            refuse("Descripcion");
            return result;
        }
        const std::optional<Currency> unit = plainDecimal(c.value("ValorUnitario"));
        if (!unit) {
            refuse("ValorUnitario");
            return result;
        }
        if (!optionalAmount(c.value("Descuento"))) {
            refuse("Descuento");
            return result;
        }
        c.qty = number(qtyText).value_or(0);
        c.desc = c.value("Descripcion");
        c.unitValue = *unit;
        if (const Node *imp = child(*n, "Impuestos"))
            if (const Node *tras = child(*imp, "Traslados"))
                for (const Node *t : children(*tras, "Traslado")) {
                    // Both are kept as text after the test; priced() later converts the one it
                    // needs, the rate with a discount and the amount without.
                    const XmlTax tax{attribute(t->attributes, "TasaOCuota"), attribute(t->attributes, "Importe")};
                    if (!optionalAmount(tax.tasa) || !optionalAmount(tax.importe)) {
                        refuse("Traslado");
                        return result;
                    }
                    c.taxes.push_back(tax);
                }
        if (const Node *list = child(*n, "preciosout")) {
            // Set by the presence of the element, even when it holds no prices.
            c.hasPriceList = true;
            for (const Node *p : children(*list, "precioout")) {
                const QString percent = attribute(p->attributes, "percent"), final = attribute(p->attributes, "precio_final");
                if (!optionalAmount(percent) || !optionalAmount(final)) {
                    refuse("precioout");
                    return result;
                }
                c.prices.push_back({attribute(p->attributes, "price_name"), number(percent).value_or(0),
                                    whole(attribute(p->attributes, "is_main")),
                                    whole(attribute(p->attributes, "b_comparativo")), money(final)});
            }
        }
        try {
            // A trial of the arithmetic load_xmlFile does later: the unit amounts, then quantity
            // times value plus tax. The results are dropped. What matters is that an amount
            // Currency cannot hold throws here, before a product or staging line has been written.
            const ConceptLine line = priced(c);
            (void)(Currency::fromDouble(c.qty) * (line.unitValue + line.unitTax));
        } catch (const std::exception &) {
            refuse("Cantidad");
            return result;
        }
        // Comes after the general tests, as it adds to the unit value they set. It also fills
        // `cost` and `percTax`, which addnewRegxml relies on.
        if (file.isTransfer() && !checkTransferValues(c, refuse))
            return result;
        file.concepts.push_back(std::move(c));
    }
    result.file = std::move(file);
    return result;
}

// `key` picks the attribute that identifies the product. An ordinary CFDI carries no Code or
// Barcode, so keys 2 and 3 use NoIdentificacion there. Any other key gives an empty text, for
// which load_xmlFile does no look-up.
QString keyValue(const XmlConcept &c, int key, bool transferFile)
{
    switch (key) {
    case 0: return c.value("NoIdentificacion");
    case 1: return c.value("ClaveProdServ");
    case 2: return transferFile ? c.value("Code") : c.value("NoIdentificacion");
    case 3: return transferFile ? c.value("Barcode") : c.value("NoIdentificacion");
    default: return {};
    }
}

// Creates or updates one product per concept and returns how many were written. The concepts must
// come from readCfdiFile with the file marked as a transfer, because `cost` and `percTax` are set
// only then.
int addnewRegxml(TdmData &dm, const XmlFile &file, int key, bool costsIncludeTax, bool salePricesIncludeTax,
                 const std::function<void(const QString &)> &notify)
{
    const QSqlDatabase main = dm.dbQXV2();
    int written = 0;
    // The whole file is one transaction; each concept is a part of it that a failure
    // undoes alone.
    ScriptTransaction file_(dm);
    if (!file_.active())
        return 0;
    PreparedStatements statements(main);
    // Names and keys repeat from concept to concept: each found is looked up once a file.
    QHash<QString, int> found;
    // Remembers ids above 0 only, so a look-up that found nothing is tried again at the next
    // concept. The prefix in `what`, a table number, "tax:" or "unit:", keeps a brand and a
    // category of the same name from sharing an id.
    const auto once = [&found](const QString &what, const auto &lookUp) {
        if (const auto f = found.constFind(what); f != found.constEnd())
            return *f;
        const int id = lookUp();
        if (id > 0)
            found.insert(what, id);
        return id;
    };
    for (const XmlConcept &c : file.concepts) {
        // The fallback replaces an absent attribute only; one that is present but empty stays
        // empty.
        const auto text = [&c](const char *name, const char *fallback = "") {
            return c.attributes.contains(QLatin1String(name)) ? c.value(name) : QString::fromUtf8(fallback);
        };
        const auto catalogue = [&](NamedTable t, const char *name) {
            const QString value = text(name, "S/D");
            return once(QStringLiteral("%1:").arg(int(t)) + value, [&] {
                const FindOrCreate r = idByName(main, t, value);
                if (!r.failure.isEmpty() && notify)
                    notify(r.failure);
                return r.id;
            });
        };
        // These look-ups run before the concept's own transaction opens. Inside it, a failed
        // concept would undo a new catalogue row whose id `found` goes on handing to later
        // concepts.
        const int supplier = catalogue(NamedTable::Suppliers, "proveedor");
        const int category = catalogue(NamedTable::Categories, "categoria");
        const int brand = catalogue(NamedTable::Brands, "marca");
        const int group1 = catalogue(NamedTable::Group1, "grupo1");
        const int group2 = catalogue(NamedTable::Group2, "grupo2");
        const int percent = c.percTax;
        int tax = 0, unit = 0, product = 0;
        try {
            tax = once(QStringLiteral("tax:%1:").arg(percent) + text("perc_tax_clave"),
                       [&] { return id_Tax(main, percent, text("perc_tax_clave")); });
            unit = once(QStringLiteral("unit:") + text("ClaveUnidad"), [&] { return id_unidad(main, text("ClaveUnidad")); });
            // Passing true makes keys 2 and 3 read Code and Barcode.
            product = validate_productos(statements, keyValue(c, key, true), key);
        } catch (const DbError &) {
            continue;
        }
        const Currency unitValue = c.unitValue;
        // `c.cost` is the unit value plus ValorTax, 100 + 16 = 116. The flag decides whether that
        // or the bare 100 is stored.
        const Currency cost = costsIncludeTax ? c.cost : unitValue;
        // Shared by the update and the insert, so in both statements these seven columns must
        // stand together in this order.
        const QVariantList catalogueValues = {whole(text("id_class")), brand, category, group1, group2, unit, supplier};

        ScriptTransaction tx(dm);
        if (!tx.active())
            continue;
        try {
            if (product > 0) {
                // The cost is bound twice. The first is compared with the stored price_cost, so
                // the previous cost moves only when the cost changes: going from 80 to 90 records
                // 80, and loading the same file again leaves 80 there.
                statements.run(QStringLiteral(
                                  "update products set PRICE_COSTO_PREVIO = iif(price_cost <> ?, price_cost, "
                                  "PRICE_COSTO_PREVIO), DATE_UPDATE_COSTO = current_date, id_class = ?, id_brand = ?, "
                                  "id_cat = ?, id_group1 = ?, id_group2 = ?, id_unit = ?, id_prov = ?, code = ?, "
                                  "barcode = ?, desc_short = ?, price_cost = ?, inv_min = ?, inv_max = ?, f_virtual = 0, "
                                  "expiration = current_date, f_is_kit = 0, f_is_weighted = 0, code_ex = ?, "
                                  "f_custom_prices = ?, f_price_volatile = ?, f_desc_volatile = 0, com_perc = 0, "
                                  "com_ends = current_date, id_tax = ?, id_moneda = 1, clv_productosat = ?, "
                                  "b_tallas_colores = 0, B_SENDONLINE = 2, b_online = ?, B_PRICE_VENTA_FIJO = ?, "
                                  "B_SERIEALIZE = 0, B_RELATION = 0, B_TARIFA_PRESTAMO = 0 where id = ?"),
                              QVariantList{cost.toSql()} + catalogueValues +
                                  QVariantList{text("Code"), text("Barcode"), c.desc, cost.toSql(),
                                               number(text("minimo")).value_or(0), number(text("maximo")).value_or(0),
                                               text("NoIdentificacion"), whole(text("b_personalizar")),
                                               whole(text("b_editpriceventa")), tax, text("ClaveProdServ"),
                                               whole(text("b_online")), whole(text("b_preciofijo")), product});
                // The loop below writes the file's prices in place of these. Both steps belong to
                // the concept's transaction, so a failure brings the old rows back.
                statements.run(QStringLiteral("delete from PRODUCTS_PRICES where ID_PRODUCT = ?"), {product});
            } else {
                // A new product starts with its previous cost equal to its cost. The returned id
                // replaces the 0 in `product`, because the price rows below need it.
                product = statements.insertReturning(
                                QStringLiteral(
                                    "insert into products (id_class, id_brand, id_cat, id_group1, id_group2, id_unit, "
                                    "id_prov, code, barcode, desc_short, price_cost, inv_min, inv_max, f_virtual, "
                                    "expiration, f_is_kit, f_is_weighted, code_ex, f_custom_prices, f_price_volatile, "
                                    "f_desc_volatile, com_perc, com_ends, id_tax, id_moneda, clv_productosat, "
                                    "b_tallas_colores, B_SENDONLINE, b_online, B_PRICE_VENTA_FIJO, PRICE_COSTO_PREVIO, "
                                    "DATE_UPDATE_COSTO, B_SERIEALIZE, B_RELATION, B_TARIFA_PRESTAMO) values (?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, 0, current_date, 0, 0, ?, ?, ?, 0, 0, current_date, ?, 1, "
                                    "?, 0, 0, ?, ?, ?, current_date, 0, 0, 0)"),
                                catalogueValues +
                                    QVariantList{text("Code"), text("Barcode"), c.desc, cost.toSql(),
                                                 number(text("minimo")).value_or(0), number(text("maximo")).value_or(0),
                                                 text("NoIdentificacion"), whole(text("b_personalizar")),
                                                 whole(text("b_editpriceventa")), tax, text("ClaveProdServ"),
                                                 whole(text("b_online")), whole(text("b_preciofijo")), cost.toSql()},
                                QStringLiteral("ID"))
                              .toInt();
            }
            for (size_t k = 0; k < c.prices.size(); ++k) {
                const XmlPrice &p = c.prices[k];
                // The file's prices include tax. Where sale prices are kept without it, the price
                // is divided by 1 + percent / 100: 116 at 16 percent gives 116 / 1.16 = 100.
                const Currency price =
                    salePricesIncludeTax ? p.precioFinal
                                         : p.precioFinal / (Currency::fromUnits(1) + Currency::fromUnits(percent) /
                                                                                          Currency::fromUnits(100));
                // ID_PDEF comes from the position in the file, counting down from zero: 0, -1, -2.
                statements.run(QStringLiteral("insert into PRODUCTS_PRICES (ID_PRODUCT, ID_PDEF, PRICE_NAME, PERCENT, "
                                              "PRICE, IS_MAIN, IS_WHOLESALE, ID_CAT, B_PROVEEDOR, B_CONCAT, VALUE_INC, "
                                              "VALIDATE_QTY, B_COMPARATIVO) values (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?)"),
                               {product, -int(k), p.name, p.percent, price.toSql(), p.isMain, p.comparativo});
            }
            if (tx.commit())
                ++written;
        } catch (const DbError &) {
            // The concept rolls back alone; the next one goes on.
        }
    }
    // If the outer commit fails nothing of the file is kept, so the count of concepts is dropped
    // as well.
    return file_.commit() ? written : 0;
}

// Turns a file into staging lines and returns how many were appended. `message` stays empty when
// the load ran to its end; when it stops at a missing size, the lines of earlier concepts are
// already in and counted.
XmlLoad load_xmlFile(TdmData &dm, const QString &path, int key, bool transfer, const SizePicker &pickSize)
{
    XmlLoad result;
    const XmlRead read = readCfdiFile(path);
    if (!read.file) {
        result.message = read.error;
        return result;
    }
    const XmlFile &file = *read.file;
    // Both the caller and the file must say transfer, so an ordinary CFDI leaves the catalogue
    // alone. This has to come before the loop, which looks up the products written here.
    if (transfer && file.isTransfer())
        addnewRegxml(dm, file, key, Config::TaxIncludedCosto(), Config::TaxIncluded(),
                     [](const QString &m) { TSpanishDialog::MessageDlg(m, mtInformation, mbOK); });
    const QSqlDatabase main = dm.dbQXV2(), local = dm.dbLocal();
    PreparedStatements statements(main);
    const bool transferFile = file.isTransfer();
    for (const XmlConcept &c : file.concepts) {
        const ConceptLine priced_ = priced(c);
        InItem l;
        // The codes from the file serve a concept whose product is not found; a match below
        // overwrites them with the catalogue's own.
        l.code = l.barcode = c.value("NoIdentificacion");
        if (transferFile) {
            l.code = c.value("Code");
            l.barcode = c.value("Barcode");
        }
        l.code_ex = c.value("NoIdentificacion");
        const QString value = keyValue(c, key, transferFile);
        QString sizeText;
        // With a blank value no product is searched for, yet the line is still staged with what
        // the file says.
        if (!value.trimmed().isEmpty()) {
            QSqlQuery &q = statements.run(
                QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, p.inv_qty, p.b_tallas_colores "
                               "from products p where p.id = ?"),
                {validate_productos(statements, value, key)});
            if (q.next()) {
                l.id_prod = q.value(0).toInt();
                l.code = dbText(q.value(1));
                l.code_ex = dbText(q.value(2));
                l.barcode = dbText(q.value(3));
                l.qty_previo = q.value(4).toDouble();
                // Stock before plus the quantity received, 5 + 3 = 8.
                l.qty_last = l.qty_previo + c.qty;
                if (q.value(5).toInt() == 1) {
                    // A missing `pickSize` counts the same as no choice: a product with sizes
                    // cannot be staged without one.
                    const std::optional<std::pair<int, QString>> size = pickSize ? pickSize(l.id_prod) : std::nullopt;
                    if (!size) {
                        result.message = QStringLiteral("No se seleccionó una talla para vender.");
                        return result;
                    }
                    l.b_talla = 1;
                    l.id_talla = size->first;
                    sizeText = QStringLiteral("(") + size->second + QStringLiteral(")");
                }
            }
        }
        l.id = maxIDEntradas(local);
        l.qty = c.qty;
        l.price = priced_.unitValue;
        l.tax = priced_.unitTax;
        // Price and tax are per unit after the discount, and their sum is what the quantity
        // multiplies: 4 × (90 + 14.40) = 417.60.
        l.price_orig = priced_.unitValue + priced_.unitTax;
        l.total = Currency::fromDouble(c.qty) * l.price_orig;
        // The discount of the whole line, kept for information; it is already out of price and
        // total and must not be subtracted again.
        l.discount = priced_.discount.toDouble();
        l.desc_short = c.desc + QLatin1Char(' ') + sizeText;
        l.ClaveUnidad = c.value("ClaveUnidad");
        l.Unidad = c.value("Unidad");
        l.ClaveProdServ = c.value("ClaveProdServ");
        l.B_RECIBIDO = 1;
        // The names do not line up: the line's b_caducidad takes the file's B_LOTE, and b_fechacad
        // takes the file's b_caducidad.
        l.b_caducidad = whole(c.value("B_LOTE"));
        l.b_fechacad = whole(c.value("b_caducidad"));
        const QDate expiry = QDate::fromString(c.value("DT_CADUCIDAD").trimmed(), QStringLiteral("dd/MM/yyyy"));
        l.dt_caducidad = expiry.isValid() ? expiry : QDate(1899, 12, 29);
        l.strdt_caducidad = expiry.isValid() ? c.value("DT_CADUCIDAD").trimmed() : QString();
        l.NO_LOTE = c.value("NO_LOTE");
        l.b_preciolote = 1;
        l.precio_costo = money(c.value("loteCosto"));
        l.precio_venta = money(c.value("loteVenta"));
        insertLine(local, l);
        ++result.appended;
    }
    return result;
}

} // namespace qv::inventory
