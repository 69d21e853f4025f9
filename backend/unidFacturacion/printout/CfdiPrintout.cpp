/*
 * Turns a CFDI XML file into its printed form. GeneratePDFFromXML parses the file, empties the
 * local staging tables, fills them from the XML plus catalog, company, client and sale data of the
 * main database, then gives queries over them to a report template that is previewed or written as
 * PDF. Detail rows are inserted along the way, while the header row is gathered in memory and
 * inserted once they are in. The staging tables hold one document at a time, so one printout must
 * end before another starts. textoQrGuardado stands apart from that flow and returns the QR text
 * of a stored document.
 */
#include "printout/CfdiPrintout.h"

#include "cfdi/ComplementoPago.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/AmountInWords.h"
#include "core/money/Currency.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "printout/TrasladoPrintout.h"
#include "records/ElectronicRecords.h"
#include "report.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace qv::cfdi {

namespace {

// Elements are matched by namespace URI and local name, so the prefix a file happens to use makes
// no difference.
const QString Cfdi = QLatin1String(CfdiNamespace);
const QString Tfd = QLatin1String(TfdNamespace);

// Searches at any depth and takes the first match in document order; a null element comes back
// when there is none, which attr and hasAttr accept. Use it only for names where the first
// occurrence is the wanted one; pathNS is for names that repeat at several levels.
QDomElement firstNS(const QDomNode &root, const QString &ns, const QString &local)
{
    const QDomNodeList list = root.isDocument() ? root.toDocument().elementsByTagNameNS(ns, local)
                                                : root.toElement().elementsByTagNameNS(ns, local);
    return list.isEmpty() ? QDomElement() : list.at(0).toElement();
}

// Looks at direct children only, in document order. A null parent gives an empty list, so calls
// can be nested without testing each level.
QList<QDomElement> childrenNS(const QDomElement &parent, const QString &ns, const QString &local)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.namespaceURI() == ns && e.localName() == local)
            out << e;
    return out;
}

// Every element along a path of CFDI elements below `from`, in document order.
QList<QDomElement> pathNS(const QDomElement &from, const QStringList &steps)
{
    // Each step replaces the current level with the matching children of all its elements, so one
    // path gathers across repeated parents. A null start or a step without matches ends in an
    // empty list; no steps at all would return the start itself.
    QList<QDomElement> level{from};
    for (const QString &s : steps) {
        QList<QDomElement> next;
        for (const QDomElement &e : level)
            next << childrenNS(e, Cfdi, s);
        level = next;
    }
    return level;
}

// Attribute values are read without regard to prefix (CFDI attributes carry none).
QString attr(const QDomElement &e, const char *name)
{
    return e.isNull() ? QString() : e.attribute(QLatin1String(name));
}

// Tells an absent attribute from an empty one, which attr alone cannot. The header uses it to
// leave a column blank instead of asking a catalog for a code that is not there.
bool hasAttr(const QDomElement &e, const char *name)
{
    return !e.isNull() && e.hasAttribute(QLatin1String(name));
}

// An absent, blank or unreadable amount becomes the default Currency instead of an error, so
// optional attributes such as Descuento need no test of their own.
Currency decimal(const QString &text)
{
    return Currency::fromString(text.trimmed()).value_or(Currency());
}

// The code and its catalog text in one column: "03" and "Transferencia" give "03 - Transferencia".
// The separator is added even when the description is empty, so callers check first that the code
// exists.
QString withDescription(const QString &code, const QString &description)
{
    return code + QStringLiteral(" - ") + description;
}

// Values are bound, but the table and column names go into the SQL text as they are, so they must
// be identifiers fixed in code. For the columns id and desc_ of tblxmlImp the statement reads
// "insert into tblxmlImp (id,desc_) values (?,?)". A failed insert throws; leerPagos wraps this
// call where it wants to go on.
void insertRow(const QSqlDatabase &local, const char *table, const QList<QPair<const char *, QVariant>> &values)
{
    QStringList columns, marks;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        columns << QLatin1String(column);
        marks << QStringLiteral("?");
        bound << value;
    }
    qv::run(local, QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            bound);
}

// One printout line: the columns of tblxmlitems in their order.
struct ItemRow {
    // The order of the fields matters: the working copy branch of GeneratePDFFromXML fills an
    // ItemRow by position, so a field moved or inserted here shifts values into the wrong columns
    // unless that list changes too. id_prod holds a product id for the working copy and a running
    // line number for lines read from the XML.
    QVariant id_prod;
    QString code, code_ex, barcode;
    double qty = 0;
    QString desc_short;
    Currency price, tax, total;
    QString unid, marca;
    Currency subtotal, unitario_neto, importe_neto, monto_desc;
    QString clv_producto, clv_unidad, obs_, list_series, impuestos, no_cuenta_predial;
};

// Pairs each field with its column by name, so a new column needs the field in ItemRow and an
// entry here.
void insertItem(const QSqlDatabase &local, const ItemRow &r)
{
    insertRow(local, "tblxmlitems",
              {{"id_prod", r.id_prod}, {"code", r.code}, {"code_ex", r.code_ex}, {"barcode", r.barcode}, {"qty", r.qty},
               {"desc_short", r.desc_short}, {"price", r.price.toSql()}, {"tax", r.tax.toSql()}, {"total", r.total.toSql()},
               {"unid", r.unid}, {"marca", r.marca}, {"subtotal", r.subtotal.toSql()},
               {"unitario_neto", r.unitario_neto.toSql()}, {"importe_neto", r.importe_neto.toSql()},
               {"monto_desc", r.monto_desc.toSql()}, {"clv_producto", r.clv_producto}, {"clv_unidad", r.clv_unidad},
               {"obs_", r.obs_}, {"list_series", r.list_series}, {"impuestos", r.impuestos},
               {"no_cuenta_predial", r.no_cuenta_predial}});
}

// The label goes with the value: a blank value drops both, so the address shows no empty "C.P : ".
QString nonBlank(const QString &piece, const QString &label)
{
    return piece.trimmed().isEmpty() ? QString() : label + piece;
}

// Blank parts are dropped but the separating spaces stay: a blank state between two names leaves
// two spaces. Callers trim the ends of the finished address.
QString place(const QString &city, const QString &state, const QString &country)
{
    return (city.trimmed().isEmpty() ? QString() : city) + QLatin1Char(' ') +
           (state.trimmed().isEmpty() ? QString() : state) + QLatin1Char(' ') +
           (country.trimmed().isEmpty() ? QString() : country);
}

// The payment data of a Pagos 2.0 complement (template 1008): the totals and the
// first payment, every document paid with its taxes, and the payments' transferred
// taxes. Each attribute is read on its own; a row that cannot be stored is left out.
void leerPagos(const QSqlDatabase &main, const QSqlDatabase &local, const QDomElement &comp)
{
    // A comprobante may carry several Complemento nodes, and each may hold Pagos nodes, so they
    // are all gathered before anything is read from them.
    const QString pagos = QLatin1String(PagosNamespace);
    QList<QDomElement> pagosEl;
    for (const QDomElement &c : childrenNS(comp, Cfdi, QStringLiteral("Complemento")))
        pagosEl << childrenNS(c, pagos, QStringLiteral("Pagos"));
    QList<QDomElement> pagoList;
    QDomElement totales;
    for (const QDomElement &ps : pagosEl) {
        // The totals come from the first Pagos node that has a Totales child, while the payments
        // of all the nodes are joined into one list.
        if (totales.isNull()) {
            const QList<QDomElement> t = childrenNS(ps, pagos, QStringLiteral("Totales"));
            if (!t.isEmpty())
                totales = t.first();
        }
        pagoList << childrenNS(ps, pagos, QStringLiteral("Pago"));
    }
    // Only DbError is swallowed, so one rejected row does not stop the rest of the complement from
    // being stored; anything else thrown still reaches the caller.
    const auto store = [&](const char *table, const QList<QPair<const char *, QVariant>> &values) {
        try {
            insertRow(local, table, values);
        } catch (const DbError &) {
        }
    };
    const auto money = [](const QDomElement &e, const char *name) { return decimal(attr(e, name)).toSql(); };
    // With no payment at all this stays a null element, and the row below is still written, with
    // blank texts and default amounts.
    const QDomElement first = pagoList.isEmpty() ? QDomElement() : pagoList.first();
    QList<QPair<const char *, QVariant>> row;
    // The column names of tblxmlpago equal the attribute names of the complement, which lets one
    // list serve for both reading and storing. Renaming a column breaks that pairing.
    for (const char *t : {"TotalTrasladosBaseIVA16", "TotalTrasladosImpuestoIVA16", "TotalTrasladosBaseIVA8",
                          "TotalTrasladosImpuestoIVA8", "TotalTrasladosBaseIVA0", "TotalTrasladosImpuestoIVA0",
                          "TotalTrasladosBaseIVAExento", "MontoTotalPagos", "TotalRetencionesIVA",
                          "TotalRetencionesISR", "TotalRetencionesIEPS"})
        row.append({t, money(totales, t)});
    const QString forma = attr(first, "FormaDePagoP");
    row.append({"FechaPago", attr(first, "FechaPago")});
    // The catalog is asked only when the attribute is present; otherwise the column is an empty
    // string instead of a bare separator.
    row.append({"FormaDePagoP", hasAttr(first, "FormaDePagoP") ? withDescription(forma, strFormapagof(main, forma))
                                                               : QString()});
    row.append({"MonedaP", attr(first, "MonedaP")});
    row.append({"Monto", money(first, "Monto")});
    for (const char *t : {"RfcEmisorCtaOrd", "CtaOrdenante", "RfcEmisorCtaBen", "CtaBeneficiario"})
        row.append({t, attr(first, t)});
    store("tblxmlpago", row);

    for (const QDomElement &pago : pagoList) {
        for (const QDomElement &d : childrenNS(pago, pagos, QStringLiteral("DoctoRelacionado"))) {
            // The same trimmed id is written to the document row and to its tax rows. It is the
            // only link between the two tables, and the Xmlrelacion query joins on it.
            const QString id = attr(d, "IdDocumento").trimmed();
            store("tblxmlRelacionado", {{"IdDocumento", id},
                                        {"Folio", attr(d, "Folio")},
                                        {"MonedaDR", attr(d, "MonedaDR")},
                                        {"NumParcialidad", attr(d, "NumParcialidad")},
                                        {"ImpSaldoAnt", money(d, "ImpSaldoAnt")},
                                        {"ImpPagado", money(d, "ImpPagado")},
                                        {"ImpSaldoInsoluto", money(d, "ImpSaldoInsoluto")}});
            // Withheld taxes are stored before transferred ones in the same table, and queries
            // ordered by rowid print them in that order. Factor and rate stay as text, exactly as
            // the XML has them; only the base and the amount become money.
            for (const QDomElement &imp : childrenNS(d, pagos, QStringLiteral("ImpuestosDR")))
                for (const auto &[group, item] : {std::pair{"RetencionesDR", "RetencionDR"}, std::pair{"TrasladosDR", "TrasladoDR"}})
                    for (const QDomElement &g : childrenNS(imp, pagos, QLatin1String(group)))
                        for (const QDomElement &t : childrenNS(g, pagos, QLatin1String(item)))
                            store("tblxml_pagoDR", {{"Id_docrelacion", id},
                                                    {"BaseDR", money(t, "BaseDR")},
                                                    {"ImpuestoDR", attr(t, "ImpuestoDR")},
                                                    {"TipoFactorDR", attr(t, "TipoFactorDR")},
                                                    {"TasaOCuotaDR", attr(t, "TasaOCuotaDR")},
                                                    {"ImporteDR", money(t, "ImporteDR")}});
        }
        // These are the taxes of the payment as a whole, separate from the ones stored per
        // document above, and they go to their own table.
        for (const QDomElement &imp : childrenNS(pago, pagos, QStringLiteral("ImpuestosP")))
            for (const QDomElement &g : childrenNS(imp, pagos, QStringLiteral("TrasladosP")))
                for (const QDomElement &t : childrenNS(g, pagos, QStringLiteral("TrasladoP")))
                    store("tblxml_pagoP", {{"BaseP", money(t, "BaseP")},
                                           {"ImpuestoP", attr(t, "ImpuestoP")},
                                           {"TipoFactorP", attr(t, "TipoFactorP")},
                                           {"TasaOCuotaP", attr(t, "TasaOCuotaP")},
                                           {"ImporteP", money(t, "ImporteP")}});
    }
}

} // namespace

// Builds the original chain of the stamp from the TimbreFiscalDigital element. With UUID U, date
// F, provider R, seal S and certificate N the result is "||1.1|U|F|R|S|N||"; a Leyenda L goes
// between R and S. A null element or a missing or empty required attribute gives an empty string,
// never a partial chain.
QString cadenaTimbre(const QDomElement &tfd)
{
    if (tfd.isNull())
        return {};
    const QStringList required{QStringLiteral("UUID"), QStringLiteral("FechaTimbrado"), QStringLiteral("RfcProvCertif"),
                               QStringLiteral("SelloCFD"), QStringLiteral("NoCertificadoSAT")};
    // Checked before anything is joined: an empty field would leave two bars together in the
    // middle of the chain, where "||" marks its start and end.
    for (const QString &a : required)
        if (tfd.attribute(a).isEmpty())
            return {};
    QString chain = QStringLiteral("||1.1|") + tfd.attribute(QStringLiteral("UUID")) + QLatin1Char('|') +
                    tfd.attribute(QStringLiteral("FechaTimbrado")) + QLatin1Char('|') +
                    tfd.attribute(QStringLiteral("RfcProvCertif")) + QLatin1Char('|');
    // Leyenda is optional and adds its bar only together with its text, so without it the chain
    // has one field less instead of an empty one.
    if (!tfd.attribute(QStringLiteral("Leyenda")).isEmpty())
        chain += tfd.attribute(QStringLiteral("Leyenda")) + QLatin1Char('|');
    return chain + tfd.attribute(QStringLiteral("SelloCFD")) + QLatin1Char('|') +
           tfd.attribute(QStringLiteral("NoCertificadoSAT")) + QStringLiteral("||");
}

// Returns the PDF path only when a PDF was written. An empty result covers a missing file,
// unreadable XML, a missing template and also a preview that was shown, so it does not by itself
// mean failure. An invalid template or a PDF that cannot be written throws FacturaError, and a
// failed staging insert outside leerPagos throws as well.
QString GeneratePDFFromXML(TdmData &dm, const ImpresionCfdi &p)
{
    // A missing file ends here without a message and before the staging tables are touched.
    if (!QFileInfo::exists(p.AFilename))
        return {};
    QFile file(p.AFilename);
    QDomDocument doc;
    QString parseError;
    int line = 0;
    // The true argument turns on namespace processing; without it namespaceURI and the searches by
    // namespace would find nothing. When the file cannot be opened the parser never runs, so
    // parseError stays empty and the message shows just the path.
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file, true, &parseError, &line)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo leer el archivo XML: ") + p.AFilename +
                                       (parseError.isEmpty() ? QString() : QStringLiteral("\r\n%1 (línea %2)").arg(parseError).arg(line)),
                                   mtError, mbOK, 0);
        return {};
    }
    const QSqlDatabase main = dm.dbQXV2();
    const QSqlDatabase local = dm.dbLocal();
    // All the staging tables are emptied, including those this template will not fill, because
    // every query below is registered whatever the template. A table left out of this list would
    // print rows of the previous document.
    qv::SqlScript empty;
    for (const char *t : {"tblxml", "tblxmlImp", "tblxmlitems", "tblxmlpago", "tblxmlRelacionado", "tblxmlUUIDSutituido",
                          "tblxmlautotransporte", "tblxmlmercancia", "tblxmlTiposFigura", "tblxmlubicaciones",
                          "tblxml_pagoDR", "tblxml_pagoP"})
        empty.push_back({QStringLiteral("delete from ") + QLatin1String(t), {}});
    dm.executeScriptLocal(empty);

    const QDomElement root = doc.documentElement();
    // With any other root element comp is null: its header columns come out blank or with default
    // amounts, and the sections for templates 1006, 1008 and 1031 are skipped.
    const bool isCfdi = root.namespaceURI() == Cfdi && root.localName() == QLatin1String("Comprobante");
    const QDomElement comp = isCfdi ? root : QDomElement();
    // The tblxml row is collected here because its values come from the XML, the databases and the
    // caller at different points. A column never put is simply absent from the insert. Put each
    // column once per run.
    QList<QPair<const char *, QVariant>> h;
    auto put = [&](const char *column, const QVariant &v) { h.append({column, v}); };
    put("id", 1);
    put("CADENAQR", p.strQR);
    put("serie_factura", attr(comp, "Serie"));
    put("folio", attr(comp, "Folio"));
    put("fecha", attr(comp, "Fecha"));
    const QString formaPago = attr(comp, "FormaPago");
    put("formaDePago", hasAttr(comp, "FormaPago") ? withDescription(formaPago, strFormapagof(main, formaPago)) : QString());
    put("noCertificado", attr(comp, "NoCertificado"));
    put("subTotal", decimal(attr(comp, "SubTotal")).toSql());
    put("CondicionesDePago", attr(comp, "CondicionesDePago"));
    const Currency descuento = decimal(attr(comp, "Descuento"));
    put("descuento", descuento.toSql());
    put("Moneda", attr(comp, "Moneda"));
    const Currency total = decimal(attr(comp, "Total"));
    put("total", total.toSql());
    put("total_word", qv::printedWords(AmountInWords(1, total.toDouble())));
    const QString tipo = attr(comp, "TipoDeComprobante");
    put("tipoDeComprobante", hasAttr(comp, "TipoDeComprobante") ? withDescription(tipo, strTipodocumentof(main, tipo)) : QString());
    const QString metodo = attr(comp, "MetodoPago");
    put("metodoDePago", hasAttr(comp, "MetodoPago") ? withDescription(metodo, strMetodopagof(main, metodo)) : QString());
    put("LugarExpedicion", attr(comp, "LugarExpedicion"));
    // The expiry date is printed only for invoices paid later; other payment methods leave both
    // expiry columns out.
    const bool ppd = metodo.trimmed() == QLatin1String("PPD");

    // Expiry date, notes and cancellation mark.
    int saleId = 0;
    // nIDDoc is the id of an electronic_bill row, not of the sale; the sale is reached through
    // documents.id_bill. A positive id means a stored document is printed again, and the same test
    // later chooses where the lines come from.
    if (p.nIDDoc > 0) {
        QSqlQuery q = qv::run(main,
                              QStringLiteral("select first 1 d.id, d.doc_expired, d.notas_, e.status_factura from documents d "
                                             "left join electronic_bill e on e.id = d.id_bill where e.id = ?"),
                              {p.nIDDoc});
        if (q.next()) {
            // Kept for the line lookup further down, where documents_parts is searched by the id
            // of the sale. It stays 0 when no sale names this invoice.
            saleId = q.value(0).toInt();
            const QDate expired = q.value(1).toDate();
            if (ppd) {
                put("fecha_expiracion", expired);
                put("str_fecha_expiracion", QStringLiteral("Fecha de Expiración : ") + expired.toString(QStringLiteral("dd/MM/yyyy")));
            }
            put("notas_", qv::dbText(q.value(2)));
            // Status 2 prints the cancellation mark; any other status, and a null one, which reads
            // as 0, leaves it empty.
            put("strCancelado", q.value(3).toInt() == 2 ? QStringLiteral("CANCELADO") : QString());
        }
    } else {
        // With no stored document there is no row to read, so the date and the notes come from the
        // caller.
        if (ppd) {
            put("fecha_expiracion", p.dtFecha);
            put("str_fecha_expiracion",
                QStringLiteral("Fecha de Expiración : ") + QLocale().toString(p.dtFecha, QLocale::ShortFormat));
        }
        put("notas_", p.strNotas);
    }

    // Related documents: the first group only.
    const QDomElement rel = firstNS(doc, Cfdi, QStringLiteral("CfdiRelacionados"));
    const QString tipoRelacion = attr(rel, "TipoRelacion");
    // Without a relation type neither the header column nor the list of UUIDs is filled.
    if (!tipoRelacion.trimmed().isEmpty()) {
        put("clv_relacionuuids", withDescription(tipoRelacion, select_tiporelacion(main, tipoRelacion)));
        for (const QDomElement &r : childrenNS(rel, Cfdi, QStringLiteral("CfdiRelacionado"))) {
            // The first entry without a UUID ends the list; the ones before it stay stored.
            if (!r.hasAttribute(QStringLiteral("UUID")))
                break;
            insertRow(local, "tblxmlUUIDSutituido", {{"uuid", r.attribute(QStringLiteral("UUID"))}});
        }
    }

    // RFC, name and tax regime of the issuer are taken from the XML, so they match what was
    // sealed. The address, phone and email below come from the current company record, so a
    // reprint shows today's address.
    const QDomElement emisor = firstNS(doc, Cfdi, QStringLiteral("Emisor"));
    put("emi_rfc", attr(emisor, "Rfc"));
    put("emi_nombre", attr(emisor, "Nombre"));
    put("emi_Regimen", attr(emisor, "RegimenFiscal"));
    {
        QSqlQuery q = qv::run(main,
                              QStringLiteral("select c.direccion, c.colonia, c.cp, c.no_ext, c.no_int, c.telefono, "
                                             "ct.name ciudad, s.name estado, ps.name pais, "
                                             "(select first 1 email from config_databills where id = 1) email "
                                             "from cat_company c left join cat_cities ct on ct.id = c.id_ciudad "
                                             "left join cat_states s on s.id = ct.id_state "
                                             "left join cat_countries ps on ps.id = s.id_pais where c.id = ?"),
                              {dm.FIDCompany});
        if (q.next()) {
            const auto t = [&](int i) { return qv::dbText(q.value(i)); };
            put("emi_calle", t(0));
            put("emi_colonia", t(1));
            put("emi_municipio", t(6));
            put("emi_estado", t(7));
            put("emi_pais", t(8));
            put("emi_codigoPostal", t(2));
            put("emi_phone", t(5));
            put("emi_email", t(9));
            // The one-line address needs street and colonia to be non-null; a blank text passes.
            // Interior and exterior numbers print only above zero, and the missing pieces leave
            // their spaces behind, of which the final trim removes those at the ends.
            if (!q.value(0).isNull() && !q.value(1).isNull()) {
                const int noExt = q.value(3).toInt(), noInt = q.value(4).toInt();
                const QString full = t(0) + QLatin1Char(' ') + t(1) + QLatin1Char(' ') + nonBlank(t(2), QStringLiteral("C.P : ")) +
                                     QLatin1Char(' ') + (noExt > 0 ? QStringLiteral("No Ext : %1").arg(noExt) : QString()) +
                                     QLatin1Char(' ') + (noInt > 0 ? QStringLiteral("No Int : %1").arg(noInt) : QString()) +
                                     QLatin1Char(' ') + place(t(6), t(7), t(8));
                put("dir_company_full", full.trimmed());
            }
        }
    }

    const QDomElement receptor = firstNS(doc, Cfdi, QStringLiteral("Receptor"));
    const QString recRfc = attr(receptor, "Rfc");
    put("rec_rfc", recRfc);
    put("rec_nombre", attr(receptor, "Nombre"));
    const QString uso = attr(receptor, "UsoCFDI");
    put("UsoCFDI", hasAttr(receptor, "UsoCFDI") ? withDescription(uso, strUsocfdif(main, uso)) : QString());
    // The XML does not supply the client's street address here, so the client is looked up by RFC,
    // with both sides trimmed. Without a match the RFC, name and use from the XML still print and
    // the address columns are left out.
    if (!recRfc.trimmed().isEmpty()) {
        QSqlQuery q = qv::run(main,
                              QStringLiteral("select first 1 c.address, c.colonia, l.name localidad, ct.name ciudad, "
                                             "s.name estado, ps.name pais, c.codepost, c.no_int, c.no_ext, c.phone_1, "
                                             "c.email, r.clave, r.desc_, rz.name razon from cat_clients c "
                                             "left join tbl_razonsocial rz on rz.id = c.id_razonsocial "
                                             "left join sat_regimenfiscal r on r.id = c.id_regimenfiscal "
                                             "left join cat_locs l on l.id = c.id_loc "
                                             "left join cat_cities ct on ct.id = c.id_city "
                                             "left join cat_states s on s.id = ct.id_state "
                                             "left join cat_countries ps on ps.id = s.id_pais "
                                             "where trim(c.rfc) = trim(?)"),
                              {recRfc});
        if (q.next()) {
            const auto t = [&](int i) { return qv::dbText(q.value(i)); };
            put("rec_calle", t(0));
            put("rec_colonia", t(1));
            put("rec_localidad", t(2));
            put("rec_municipio", t(3));
            put("rec_estado", t(4));
            put("rec_pais", t(5));
            put("rec_codigoPostal", t(6));
            put("rec_noInterior", t(7));
            put("rec_noExterior", t(8));
            put("rec_phone", t(9));
            put("rec_email", t(10));
            // The regime comes from the client's catalog entry, not from the XML, and is blank
            // when the client has none assigned.
            put("rec_regimen", q.value(11).isNull() ? QString() : withDescription(t(11), t(12)));
            put("rec_razon", t(13));
            // A blank piece becomes a single space instead of nothing. With exterior number 12, no
            // interior number and postal code 37000 the middle of the address reads " No Ext :
            // 12", one space, then " C.P : 37000".
            const auto piece = [&](int i, const QString &label) {
                return t(i).trimmed().isEmpty() ? QStringLiteral(" ") : label + t(i);
            };
            const QString full = t(0) + QLatin1Char(' ') + t(1) + piece(8, QStringLiteral(" No Ext : ")) +
                                 piece(7, QStringLiteral(" No Int : ")) + piece(6, QStringLiteral(" C.P : ")) +
                                 piece(9, QStringLiteral(" Tel : ")) + place(t(3), t(4), t(5));
            put("dir_cliente_full", full.trimmed());
        }
    }

    // Tax summary of invoices and credit notes.
    int taxRows = 0;
    // taxRows serves twice: incremented for each row it is the id that orders the printed summary,
    // and its value at the end tells whether anything was added.
    auto addTax = [&](const QString &label, Currency amount) {
        insertRow(local, "tblxmlImp", {{"id", ++taxRows}, {"desc_", label}, {"monto", amount.toSql()}});
    };
    if (p.nIDReporte == 1006 && isCfdi) {
        // The discount goes in first, and since the summary is ordered by id it prints above the
        // taxes.
        if (descuento > Currency())
            addTax(QStringLiteral("Descuento"), descuento);
        // Walking the path from the root picks the tax totals of the document. Each concept has an
        // Impuestos node of its own, and a search at any depth would add those to the summary as
        // well.
        for (const QDomElement &t : pathNS(comp, {QStringLiteral("Impuestos"), QStringLiteral("Traslados"), QStringLiteral("Traslado")})) {
            // An exempt transfer carries no rate, so "0" stands in for it and the label reads
            // "Exento 0 %". Without a factor type the label is empty but the amount is still
            // listed.
            const QString rate = hasAttr(t, "TasaOCuota") ? attr(t, "TasaOCuota") : QStringLiteral("0");
            addTax(hasAttr(t, "TipoFactor") ? attr(t, "TipoFactor") + QLatin1Char(' ') + rate + QStringLiteral(" %") : QString(),
                   decimal(attr(t, "Importe")));
        }
        for (const QDomElement &r : pathNS(comp, {QStringLiteral("Impuestos"), QStringLiteral("Retenciones"), QStringLiteral("Retencion")})) {
            // A withholding without a tax code ends the loop, and the rows already added stay.
            // Codes "001" and "002" get their names; any other code prints just "Retención".
            if (!hasAttr(r, "Impuesto"))
                break;
            const QString code = attr(r, "Impuesto").trimmed();
            QString label = QStringLiteral("Retención");
            if (code == QLatin1String("001"))
                label += QStringLiteral(" ISR");
            else if (code == QLatin1String("002"))
                label += QStringLiteral(" IVA");
            addTax(label, decimal(attr(r, "Importe")));
        }
    }

    // The stamp.
    const QDomElement tfd = firstNS(doc, Tfd, QStringLiteral("TimbreFiscalDigital"));
    // A document not yet stamped has no such element; its stamp columns are left out and the rest
    // prints as usual.
    if (!tfd.isNull()) {
        put("comp_version", attr(tfd, "Version"));
        put("comp_UUID", attr(tfd, "UUID"));
        put("comp_FechaTimbrado", attr(tfd, "FechaTimbrado"));
        put("comp_selloCFD", attr(tfd, "SelloCFD"));
        put("noCertificadoSAT", attr(tfd, "NoCertificadoSAT"));
        put("selloSAT", attr(tfd, "SelloSAT"));
        put("cadena_cert_sat", cadenaTimbre(tfd));
    }

    // Lines: the stored concepts of a regenerated printout, else the working copy.
    if (p.nIDDoc > 0) {
        // Numbers the lines from 1 and becomes id_prod, since the XML carries no product id.
        int n = 0;
        for (const QDomElement &k : pathNS(comp, {QStringLiteral("Conceptos"), QStringLiteral("Concepto")})) {
            const char *required[] = {"Cantidad", "Descripcion", "ValorUnitario", "Importe", "ClaveProdServ", "ClaveUnidad"};
            bool complete = true;
            // The first concept lacking one of these attributes stops the reading: the lines
            // before it are printed, and it and those after it are not.
            for (const char *a : required)
                complete = complete && hasAttr(k, a);
            if (!complete)
                break;
            // NoIdentificacion is optional in a CFDI; without it the product key stands in as the
            // printed code and as the search key below.
            const QString code = hasAttr(k, "NoIdentificacion") ? attr(k, "NoIdentificacion") : attr(k, "ClaveProdServ");
            QString impuestos, series, obs;
            // Taxes text, serial numbers and notes are not read from the XML but from the line of
            // the stored sale with the same trimmed code. Template 1008 skips this, as the concept
            // of a payment complement is not a line of a sale.
            if (p.nIDReporte != 1008) {
                QSqlQuery q = qv::run(main,
                                      QStringLiteral("select first 1 impuestos, list_series, obs_ from documents_parts "
                                                     "where id_doc = ? and trim(code) = trim(?)"),
                                      {saleId, code});
                if (q.next()) {
                    impuestos = qv::dbText(q.value(0));
                    series = qv::dbText(q.value(1));
                    obs = qv::dbText(q.value(2));
                }
            }
            // The value for no_cuenta_predial is read from the second child element of the
            // concept, found by position and not by name. With fewer than two children, or when
            // that child has no Numero, the column stays blank.
            QDomElement second = k.firstChildElement();
            if (!second.isNull())
                second = second.nextSiblingElement();
            // Only the net columns are known from the XML: price, tax, total, subtotal and marca
            // keep their defaults in this branch.
            ItemRow row;
            row.id_prod = ++n;
            row.code = row.code_ex = row.barcode = code;
            row.qty = attr(k, "Cantidad").toDouble();
            row.desc_short = attr(k, "Descripcion");
            row.unid = hasAttr(k, "Unidad") ? attr(k, "Unidad") : attr(k, "ClaveUnidad");
            row.unitario_neto = decimal(attr(k, "ValorUnitario"));
            row.importe_neto = decimal(attr(k, "Importe"));
            row.monto_desc = decimal(attr(k, "Descuento"));
            row.clv_producto = attr(k, "ClaveProdServ");
            row.clv_unidad = attr(k, "ClaveUnidad");
            row.obs_ = obs;
            row.list_series = series;
            row.impuestos = impuestos;
            row.no_cuenta_predial = attr(second, "Numero");
            insertItem(local, row);
        }
    } else {
        // For a document not stored yet the lines come from the local parts table in the order of
        // seq. This branch does not depend on the concepts of the XML.
        QSqlQuery q = qv::run(local, QStringLiteral("select id_prod, code, code_ex, barcode, qty, desc_short, price, tax, "
                                                    "total, unid, marca, unitario_neto, importe_neto, monto_desc, "
                                                    "clv_producto, clv_unidad, obs_, no_serial, impuestos, "
                                                    "NO_CUENTA_PREDIAL, B_OBJIMP_ from parts order by seq"));
        while (q.next()) {
            const auto t = [&](const char *c) { return qv::dbText(q.value(QLatin1String(c))); };
            const auto m = [&](const char *c) { return Currency::fromVariant(q.value(QLatin1String(c))); };
            // Parts marked "03" take the line total for both net columns; the others use their
            // stored net unit price and net amount.
            const bool exempt = t("B_OBJIMP_").trimmed() == QLatin1String("03");
            const double qty = q.value(QStringLiteral("qty")).toDouble();
            // Filled by position, in the order ItemRow declares its fields. The subtotal is worked
            // out here instead of read: a price of 50 with quantity 3 gives 150. The no_serial
            // column goes into list_series.
            ItemRow row{q.value(0), t("code"), t("code_ex"), t("barcode"), qty, t("desc_short"), m("price"), m("tax"),
                        m("total"), t("unid"), t("marca"), m("price") * Currency::fromDouble(qty),
                        exempt ? m("total") : m("unitario_neto"), exempt ? m("total") : m("importe_neto"),
                        m("monto_desc"), t("clv_producto"), t("clv_unidad"), t("obs_"), t("no_serial"),
                        t("impuestos"), t("NO_CUENTA_PREDIAL")};
            insertItem(local, row);
        }
    }
    if (p.nIDReporte == 1008 && isCfdi)
        leerPagos(main, local, comp);
    // The header list is passed along with a row writer, so this call must stay ahead of the
    // insert of the header row. Unlike the store of leerPagos, the writer does not swallow a
    // failed insert.
    if (p.nIDReporte == 1031 && isCfdi)
        leerCartaPorte(comp, h, [&](const char *table, const ColumnasStaging &row) { insertRow(local, table, row); });
    // Keeps the summary from being empty: when nothing was added, as with any template other than
    // 1006, one row with the default amount is stored.
    if (taxRows == 0)
        addTax(QStringLiteral("Excento"), Currency());
    // From here on the header is fixed; a put after this line would not reach the printout.
    insertRow(local, "tblxml", h);

    // The template and the output.
    QSqlQuery tq = qv::run(main, QStringLiteral("select first 1 name, report from reports where id_internal = ?"), {p.nIDReporte});
    // Templates live in the main database and are found by their internal number. A missing one is
    // reported and ends quietly, while one that does not load is thrown below as an error.
    if (!tq.next()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró el formato de impresión."), mtError, mbOK, 0);
        return {};
    }
    QvReport::Report report;
    QString error;
    if (!report.setTemplateXml(tq.value(1).toByteArray(), &error))
        throw FacturaError(QStringLiteral("El formato de impresión no es válido: ") + error);
    report.setImageFolder(TdmData::programFolder());
    // The first text of each pair is the name its query is registered under, so renaming one
    // affects the templates that use it. Ordering by rowid repeats the order of insertion and so
    // that of the document. In Xmlrelacion a document with two taxes gives two rows, and one
    // without taxes still gives a row, with null tax columns.
    const QList<QPair<const char *, const char *>> pipes{
        {"XmlMain", "select * from tblxml"},
        {"Impuestos", "select * from tblxmlImp order by id"},
        {"XmlItems", "select * from tblxmlitems order by rowid"},
        {"UUIDR", "select * from tblxmlUUIDSutituido order by rowid"},
        {"Xmlpago", "select * from tblxmlpago"},
        {"Xmlrelacion", "select r.IdDocumento, r.Folio, r.MonedaDR, r.MetodoDePagoDR, r.NumParcialidad, r.ImpSaldoAnt, "
                        "r.ImpPagado, r.ImpSaldoInsoluto, p.BaseDR, p.ImpuestoDR, p.TipoFactorDR, p.TasaOCuotaDR, "
                        "p.ImporteDR from tblxmlRelacionado r left join tblxml_pagoDR p on "
                        "trim(p.Id_docrelacion) = trim(r.IdDocumento) order by r.IdDocumento, r.rowid, p.rowid"},
        {"xmlPagoImpDR", "select * from tblxml_pagoDR order by rowid"},
        {"ppxmlpagoP", "select * from tblxml_pagoP order by rowid"},
        {"tblxmlubicaciones", "select * from tblxmlubicaciones order by rowid"},
        {"tblxmlmercancia", "select * from tblxmlmercancia order by rowid"},
        {"tblxmlautotransporte", "select * from tblxmlautotransporte"},
        {"tblxmlTiposFigura", "select * from tblxmlTiposFigura order by rowid"}};
    // Every query is registered for every template; those whose tables were not filled just return
    // no rows.
    for (const auto &[name, sql] : pipes)
        report.addPipeline(qv::queryPipeline(local, QLatin1String(name), QLatin1String(sql), {}, {QStringLiteral("img_QD")}));
    // A preview writes no PDF, so both ways out return an empty path. The preview is a hook of the
    // user interface that may not be installed, hence the test before the call.
    if (p.bPreview) {
        if (!uiPort().previewReport) {
            TSpanishDialog::MessageDlg(QStringLiteral("No hay vista previa disponible."), mtError, mbOK, 0);
            return {};
        }
        uiPort().previewReport(report, AppConfig.FPrnMarbs, 1, &error);
        return {};
    }
    if (!report.printToPdf(p.AFilenamePdf, &error))
        throw FacturaError(QStringLiteral("No se pudo escribir el PDF: ") + error);
    return p.AFilenamePdf;
}

} // namespace qv::cfdi

namespace qv::cfdi {

// Returns the text for the QR code of a stored document. For nTipo 0 the text saved with the
// invoice wins; when it is blank, and for other types, the text is rebuilt from the XML file. The
// result is empty, without any message, when the XML cannot be read or bears no stamp.
QString textoQrGuardado(const QSqlDatabase &main, int nTipo, int id, const QString &xmlPath)
{
    if (nTipo == 0) {
        const QString stored =
            qv::dbText(qv::scalar(main, QStringLiteral("select cadenaqr from electronic_bill where id = ?"), {id})).trimmed();
        // Returning here means the XML file need not exist for an invoice that has its text saved.
        if (!stored.isEmpty())
            return stored;
    }
    QFile f(xmlPath);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
        return {};
    const QDomElement root = doc.documentElement();
    // When nothing matches, the null element that results has empty attributes, so a missing node
    // gives an empty value here and not an error.
    const auto first = [&](const QString &ns, const char *name) {
        return doc.elementsByTagNameNS(ns, QLatin1String(name)).at(0).toElement();
    };
    const QString uuid = first(QLatin1String(TfdNamespace), "TimbreFiscalDigital").attribute(QStringLiteral("UUID"));
    // The UUID identifies the document in the lookup, so an unstamped file gets no QR text at all.
    if (uuid.isEmpty())
        return {};
    const QString sello = root.attribute(QStringLiteral("Sello"));
    // An RFC may hold "&" or "Ñ": escaped, it stays one value of the address.
    const auto rfc = [&](const char *party) {
        // Percent encoding yields plain ASCII, so reading it back as Latin-1 loses nothing: "&"
        // becomes "%26" and "Ñ" becomes "%C3%91".
        return QString::fromLatin1(
            QUrl::toPercentEncoding(first(QLatin1String(CfdiNamespace), party).attribute(QStringLiteral("Rfc"))));
    };
    // The five values go in with a single arg call, which fills all the markers in one pass, so
    // the percent signs of an encoded RFC are not read as markers. The last value is the final
    // eight characters of the seal: one ending in "kL9xQw==" gives exactly that text.
    return QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=%1&re=%2&rr=%3&tt=%4&fe=%5")
        .arg(uuid, rfc("Emisor"), rfc("Receptor"), root.attribute(QStringLiteral("Total")), sello.right(8));
}

} // namespace qv::cfdi
