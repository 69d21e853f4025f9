/*
 * Stages the taxes of a payment in the local table tblxmlpagosImpuestos and builds the sealed
 * payment complement from them. Staging comes first, document by document, either from the stored
 * document taxes or from the invoice's XML. The build then reads the table back, keeps the rows of
 * the documents it relates, and adds them into groups and totals. The link is id_relation: the nID
 * given when staging has to be the id_doc of the document paid. One set of attribute lists feeds
 * both the original chain and the XML, which receives the seal made from that chain.
 */
#include "cfdi/ComplementoPago.h"

#include "cfdi/PagosAnteriores.h"
#include "cfdi/PartesCfdi.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/Sello.h"

#include <QDomDocument>
#include <QFile>
#include <algorithm>
#include <map>
#include <set>

namespace qv::cfdi {

namespace {

// Stands in the factor and also in the rate: both staging functions store it as TasaOCuotaDR of an
// exempt tax, so either column can tell.
const QString Exento = QStringLiteral("Exento");

// One staged tax of one paid document, with relacion as that document's key. Base and amount are
// already in cents when the row is kept.
struct FilaPago {
    int relacion = 0;
    Dec6 base, importe;
    QString impuesto, factor, tasa;
    bool retencion = false;
    bool exento() const { return tasa == Exento || factor.compare(Exento, Qt::CaseInsensitive) == 0; }
};

// The Totales element: its attributes in the stylesheet's order; each written
// only when above 0, but the 0 % VAT amount always beside its base.
struct Totales {
    Dec6 retIva, retIsr, retIeps, base16, iva16, base8, iva8, base0, iva0, baseExento;
    // The amount paid is pushed last and without a condition. The caller counts on that when it
    // moves the last attribute to the front for the XML.
    Attrs attrs(const std::function<QString(Dec6)> &text, const QString &monto) const
    {
        Attrs a;
        const auto add = [&](const char *name, Dec6 v) {
            if (v > Dec6())
                a.push_back({name, text(v)});
        };
        add("TotalRetencionesIVA", retIva);
        add("TotalRetencionesISR", retIsr);
        add("TotalRetencionesIEPS", retIeps);
        // The base alone decides for each pair: a base of 0.03 at 16 % has a tax of 0.0048,
        // rounded to 0.00, and both attributes are still written.
        if (base16 > Dec6()) {
            a.push_back({"TotalTrasladosBaseIVA16", text(base16)});
            a.push_back({"TotalTrasladosImpuestoIVA16", text(iva16)});
        }
        if (base8 > Dec6()) {
            a.push_back({"TotalTrasladosBaseIVA8", text(base8)});
            a.push_back({"TotalTrasladosImpuestoIVA8", text(iva8)});
        }
        if (base0 > Dec6()) {
            a.push_back({"TotalTrasladosBaseIVA0", text(base0)});
            a.push_back({"TotalTrasladosImpuestoIVA0", text(iva0)});
        }
        add("TotalTrasladosBaseIVAExento", baseExento);
        a.push_back({"MontoTotalPagos", monto});
        return a;
    }
};

QString fechaCfdi(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

} // namespace

// Empties the staging of every document at once; impuestosDesdeXml, by contrast, replaces the rows
// of a single nID.
void clearImpuestospagos(const QSqlDatabase &local)
{
    qv::run(local, QStringLiteral("delete from tblxmlpagosImpuestos"));
}

// Stages each stored tax of a document in proportion to the payment. Paying 580 of a total of 1160
// gives a share of 0.5, so a base of 1000 at 0.160000 is staged as 500 with a tax of 80. When
// earlier payments are passed in `saldo`, what is left of the tax takes the place of that share.
void refreshimpuetos(const QSqlDatabase &main, const QSqlDatabase &local, int nIDDoc, Currency cMonto,
                     Currency cTotalFact, int nID, const PagosAnteriores *saldo)
{
    // An nID below 1 begins a new staging. With a higher one the rows are added to whatever is
    // there, so the caller has to clear the table before staging the same document again.
    if (nID < 1)
        clearImpuestospagos(local);
    // The total is the divisor below, so 0 must not get past this point.
    if (cTotalFact <= Currency())
        throw FacturaError(QStringLiteral("La factura no tiene un total para calcular los impuestos del pago."));
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, B_RETENCION "
                                         "from documents_total_imp where id_doc = ? order by b_retencion desc, impuesto asc, id"),
                          {nIDDoc});
    // Both raw values have the same scale, which cancels out in the division.
    const long double p = (long double)cMonto.raw() / (long double)cTotalFact.raw();
    int seq = 0;
    while (q.next()) {
        QString tasa = qv::dbText(q.value(1)).trimmed();
        const QString factor = qv::dbText(q.value(2)).trimmed();
        bool ok = false;
        double rate = tasa.toDouble(&ok);
        // An unreadable rate counts as 0 in the arithmetic, while its text is still stored as it
        // was read.
        if (!ok)
            rate = 0;
        if (factor.compare(Exento, Qt::CaseInsensitive) == 0) {
            rate = 0;
            tasa = Exento;
        }
        Currency base = Currency::fromDouble(double((long double)Currency::fromVariant(q.value(4)).toDouble() * p));
        // Worked from the scaled base, which already has the four decimals of Currency, and not
        // from the stored amount: a base of 333.3333 at 0.16 gives 53.3333.
        Currency importe = Currency::fromDouble(base.toDouble() * rate);
        // The remainder is asked for with the document's full base and amount, not with the share
        // just computed. A false answer skips the tax, and because seq is raised only on insert,
        // nSeq keeps no gap for it.
        if (saldo) {
            FiguraImpuesto resto;
            if (!restoDelImpuesto({q.value(5).toInt() == 1, qv::dbText(q.value(3)).trimmed(), factor, tasa},
                                  Dec6::fromCurrency(Currency::fromVariant(q.value(4))),
                                  Dec6::fromCurrency(Currency::fromVariant(q.value(0))), *saldo, resto))
                continue;
            base = resto.base.toCurrency();
            importe = resto.importe.toCurrency();
        }
        qv::run(local,
                QStringLiteral("insert into tblxmlpagosImpuestos (id_relation, nSeq, BaseDR, ImpuestoDR, TipoFactorDR, "
                               "TasaOCuotaDR, ImporteDR, B_RETENCION) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {nID, ++seq, base.toDouble(), qv::dbText(q.value(3)).trimmed(), factor, tasa, importe.toDouble(),
                 q.value(5).toInt()});
    }
}

// Does the same staging from the invoice's own XML: adds up the tax rows of the concepts by tax,
// factor, rate and kind, scales the sums by the payment's share and replaces the rows of nID. The
// table is touched only after the file has been read and checked, so an unreadable file leaves the
// earlier staging in place.
void impuestosDesdeXml(const QSqlDatabase &local, const QString &path, int nID, Currency cMonto, Currency cTotal,
                       int digit, const PagosAnteriores *saldo)
{
    if (cTotal <= Currency())
        throw FacturaError(QStringLiteral("La factura no tiene un total para calcular los impuestos del pago."));
    QFile f(path);
    QDomDocument doc;
    // The `true` turns on namespace processing; without it localName() and namespaceURI(), on
    // which every check below relies, would be empty.
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
        throw FacturaError(QStringLiteral("No se pudo leer el XML de la factura: ") + path);
    const QDomElement root = doc.documentElement();
    if (root.namespaceURI() != QLatin1String(CfdiNamespace) || root.localName() != QLatin1String("Comprobante"))
        throw FacturaError(QStringLiteral("El archivo no es un comprobante fiscal digital (CFDI): ") + path);
    // The sum of one tax over all concepts, for the whole invoice and before the payment's share
    // is taken.
    struct Linea {
        QString impuesto, factor, tasa;
        int retencion = 0;
        Dec6 base, importe;
    };
    std::vector<Linea> lineas;
    // Looks at direct children only and compares namespace and local name, so the prefix used in
    // the file does not matter.
    const auto children = [](const QDomElement &e, const char *name) {
        std::vector<QDomElement> out;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.namespaceURI() == QLatin1String(CfdiNamespace) && c.localName() == QLatin1String(name))
                out.push_back(c);
        return out;
    };
    // A missing or unreadable attribute counts as 0, which also covers exempt rows that carry no
    // Importe.
    const auto number = [](const QDomElement &e, const char *attr) {
        bool ok = false;
        const Dec6 v = Dec6::fromText(e.attribute(QLatin1String(attr)).trimmed(), &ok);
        return ok ? v : Dec6();
    };
    // Walks the taxes inside the concepts only. The document's own Impuestos element is a sibling
    // of Conceptos that sums up the same taxes, and reading it too would count them twice. Within
    // each concept the retentions come before the transferred taxes.
    for (const QDomElement &conceptos : children(root, "Conceptos"))
        for (const QDomElement &concepto : children(conceptos, "Concepto"))
            for (const QDomElement &impuestos : children(concepto, "Impuestos"))
                for (int retencion : {1, 0})
                    for (const QDomElement &grupo : children(impuestos, retencion ? "Retenciones" : "Traslados"))
                        for (const QDomElement &t : children(grupo, retencion ? "Retencion" : "Traslado")) {
                            Linea l;
                            l.retencion = retencion;
                            l.impuesto = t.attribute(QStringLiteral("Impuesto")).trimmed();
                            l.factor = t.attribute(QStringLiteral("TipoFactor")).trimmed();
                            l.tasa = t.attribute(QStringLiteral("TasaOCuota")).trimmed();
                            // Without a rate, a transferred tax is taken as exempt and a retention
                            // as one at 0.
                            if (l.tasa.isEmpty())
                                l.tasa = retencion ? QStringLiteral("0.000000") : Exento;
                            if (l.factor == Exento)
                                l.tasa = Exento;
                            // The rates are compared as text, so "0.16" and "0.160000" would
                            // remain two lines.
                            auto it = std::find_if(lineas.begin(), lineas.end(), [&](const Linea &o) {
                                return o.impuesto == l.impuesto && o.factor == l.factor && o.tasa == l.tasa &&
                                       o.retencion == l.retencion;
                            });
                            // The copy inserted still has a base and an amount of 0, so the
                            // additions below count the first row once. insert returns the new
                            // element's position, which holds even if the vector had to grow.
                            if (it == lineas.end())
                                it = lineas.insert(lineas.end(), l);
                            it->base += number(t, "Base");
                            it->importe += number(t, "Importe");
                        }
    const long double share = (long double)cMonto.raw() / (long double)cTotal.raw();
    // The delete heads the same script as the inserts, so staging a document again replaces its
    // rows and leaves those of other documents alone.
    SqlScript script{{QStringLiteral("delete from tblxmlpagosImpuestos where id_relation = ?"), {nID}}};
    int seq = 0;
    for (const Linea &l : lineas) {
        Currency base = Currency::fromDouble(double(l.base.toDouble() * share)).roundTo(digit);
        Currency importe = Currency::fromDouble(double(l.importe.toDouble() * share));
        bool ok = false;
        const double rate = l.tasa.toDouble(&ok);
        const Currency atRate = Currency::fromDouble(base.toDouble() * (ok ? rate : 0)).roundTo(digit);
        // Base times rate wins over the scaled amount when the two differ: a base of 100.00 with a
        // tax of 16.01 in the XML, paid in full, is staged with 16.00. At a rate of 0, exempt or
        // unreadable, the scaled amount stays.
        if (atRate > Currency() && atRate != importe)
            importe = atRate;
        importe = importe.roundTo(digit);
        // The remainder is measured against the unscaled sums of the concepts, and its figures
        // replace both values after they were rounded to `digit`.
        if (saldo) {
            FiguraImpuesto resto;
            if (!restoDelImpuesto({l.retencion == 1, l.impuesto, l.factor, l.tasa}, l.base, l.importe, *saldo, resto))
                continue;
            base = resto.base.toCurrency();
            importe = resto.importe.toCurrency();
        }
        script << SqlStatement{QStringLiteral("insert into tblxmlpagosImpuestos (id_relation, nSeq, BaseDR, ImpuestoDR, "
                                              "TipoFactorDR, TasaOCuotaDR, ImporteDR, B_RETENCION) "
                                              "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                               {nID, ++seq, base.toDouble(), l.impuesto, l.factor, l.tasa, importe.toDouble(),
                                l.retencion}};
    }
    QString error;
    // `local` is const, while runScript gets a plain handle. A copied QSqlDatabase refers to the
    // same connection, so the script still runs on the caller's database.
    QSqlDatabase db = local;
    if (!qv::runScript(db, script, {}, &error))
        throw DbError(error.toStdString());
}

// Looks a staged tax up by rate, tax and kind, and returns the nSeq of the first match in table
// order. id_relation is not part of the condition, so a row of any document can match. nSeq starts
// at 1, so 0 does not belong to a staged row.
int id_pagoimpuestos(const QSqlDatabase &local, const QString &tasa, const QString &impuesto, int nRetencion)
{
    return qv::scalar(local,
                      QStringLiteral("select nSeq from tblxmlpagosImpuestos where trim(TasaOCuotaDR) = trim(?) and "
                                     "trim(ImpuestoDR) = trim(?) and B_RETENCION = ? order by rowid limit 1"),
                      {tasa, impuesto, nRetencion})
        .toInt();
}

// Besides the staged taxes, `parts` must hold the payment's own concept at this point and not the
// lines of a sale, because its rows are written as the concepts, with price and amount 0 and
// ObjetoImp "01".
ResultadoCfdi create_xml_complemento(const ContextoCfdi &ctx, const ArgumentosComplemento &a)
{
    if (!ctx.certificado)
        throw FacturaError(QStringLiteral("No se han leído el certificado y la llave."));
    // The currency's decimals, whatever the program's rounding digit: the schema
    // refuses six decimals in the payment's amounts.
    const int digit = -2;
    const int decimals = 2;
    const auto rounded = [&](double v) { return Dec6::fromDouble(v, digit); };
    const auto text = [&](Dec6 v) { return v.roundTo(digit).toString(decimals); };
    const auto money = [&](Currency c) { return text(Dec6::fromCurrency(c)); };

    const Emisor em = leerEmisor(ctx.main, ctx.idCompany);
    const Receptor re = leerReceptor(ctx.main, a.nIDCliente);

    // The staged taxes of each document paid, in their order: withheld first. Only
    // the documents this complement relates count: the payment's taxes are the sums
    // of its documents', whatever else an earlier staging left in the table.
    std::set<int> relacionados;
    for (const DocumentoPagado &d : a.documentos)
        relacionados.insert(d.id_doc);
    std::map<int, std::vector<FilaPago>> porDocumento;
    ResultadoCfdi result;
    Totales t;
    // Among rows of one kind rowid keeps the staging order, which also decides the order of the
    // groups and so of the chain.
    QSqlQuery q = qv::run(ctx.local, QStringLiteral("select id_relation, BaseDR, ImpuestoDR, TipoFactorDR, TasaOCuotaDR, "
                                                    "ImporteDR, B_RETENCION from tblxmlpagosImpuestos "
                                                    "order by B_RETENCION desc, rowid"));
    while (q.next()) {
        FilaPago f;
        f.relacion = q.value(0).toInt();
        if (!relacionados.count(f.relacion))
            continue;
        // Rounded before anything is added, so groups and totals are the sums of what the
        // documents write: three rows of 33.333 make 99.99, not 100.00.
        f.base = rounded(q.value(1).toDouble());
        // A share too small for a cent of base leaves nothing of this tax to pay.
        if (f.base <= Dec6())
            continue;
        f.impuesto = qv::dbText(q.value(2)).trimmed();
        f.factor = qv::dbText(q.value(3)).trimmed();
        f.tasa = qv::dbText(q.value(4)).trimmed();
        // exento() reads factor and tasa, so both have to be filled in before this line.
        f.importe = f.exento() ? Dec6() : rounded(q.value(5).toDouble());
        f.retencion = q.value(6).toInt() == 1;
        // The retention totals go by tax alone, whatever the rate: 001 is ISR, 002 IVA and 003
        // IEPS. A row with another code counts in its group but in none of these totals.
        if (f.retencion) {
            if (f.impuesto == QLatin1String("001"))
                t.retIsr += f.importe;
            else if (f.impuesto == QLatin1String("002"))
                t.retIva += f.importe;
            else if (f.impuesto == QLatin1String("003"))
                t.retIeps += f.importe;
            FilaImpuesto &g = grupoRetencion(result.memRetenciones, f.impuesto, f.factor, f.tasa);
            g.base += f.base;
            g.sumaIva += f.importe;
        } else {
            // Only IVA has transferred totals, and they are chosen by the exact text of the rate,
            // so it must be staged with six decimals to be counted here. Other taxes and rates
            // appear in the payment's groups alone.
            if (f.impuesto == QLatin1String("002")) {
                if (f.exento())
                    t.baseExento += f.base;
                else if (f.tasa == QLatin1String("0.160000")) {
                    t.base16 += f.base;
                    t.iva16 += f.importe;
                } else if (f.tasa == QLatin1String("0.080000")) {
                    t.base8 += f.base;
                    t.iva8 += f.importe;
                } else if (f.tasa == QLatin1String("0.000000")) {
                    t.base0 += f.base;
                    t.iva0 += f.importe;
                }
            }
            FilaImpuesto &g = grupoImpuesto(result.memTraslado, f.impuesto, f.factor, f.tasa);
            g.base += f.base;
            g.sumaIva += f.importe;
        }
        porDocumento[f.relacion].push_back(f);
    }

    // The concepts the caller staged (the single "Pago").
    std::vector<Attrs> conceptos;
    QSqlQuery lines = qv::run(ctx.local, QStringLiteral("select clv_producto, qty, clv_unidad, desc_short from parts order by seq"));
    while (lines.next())
        conceptos.push_back({{"ClaveProdServ", qv::dbText(lines.value(0))},
                             {"Cantidad", cantidadText(lines.value(1).toDouble())},
                             {"ClaveUnidad", qv::dbText(lines.value(2))},
                             {"Descripcion", qv::dbText(lines.value(3))},
                             {"ValorUnitario", QStringLiteral("0")},
                             {"Importe", QStringLiteral("0")},
                             {"ObjetoImp", QStringLiteral("01")}});

    // Here the UUID decides: without one, the relation type is left out of the chain as well.
    const bool related = !a.uuidRelacionado.trimmed().isEmpty();
    // The attributes of the root element are split in two lists because the chain has the
    // certificate number between them.
    const Attrs comprobante{{"Version", QStringLiteral("4.0")},
                            {"Serie", em.serie},
                            {"Folio", a.nNoFolio.trimmed()},
                            {"Fecha", fechaCfdi(ctx.now)}};
    // The document itself is worth 0 in the currency "XXX"; the money stands in the complement, in
    // MXN.
    const Attrs comprobante2{{"SubTotal", QStringLiteral("0")},       {"Moneda", QStringLiteral("XXX")},
                             {"Total", QStringLiteral("0")},          {"TipoDeComprobante", QStringLiteral("P")},
                             {"Exportacion", QStringLiteral("01")},   {"LugarExpedicion", em.cp}};
    const Attrs emisor{{"Rfc", em.rfc}, {"Nombre", em.nombre}, {"RegimenFiscal", em.regimen}};
    const Attrs receptor{{"Rfc", re.rfc}, {"Nombre", re.nombre}, {"DomicilioFiscalReceptor", re.cp},
                         {"RegimenFiscalReceptor", re.regimen}, {"UsoCFDI", a.strClaveUsoCFDI}};
    // One text serves both Monto and MontoTotalPagos, since the complement holds a single payment;
    // the two cannot drift apart.
    const QString monto = money(a.cMonto);
    const Attrs totales = t.attrs(text, monto);
    const Attrs pago{{"FechaPago", fechaCfdi(QDateTime(a.dtFecha, a.tmTime))},
                     {"FormaDePagoP", a.FormaDePagoP},
                     {"MonedaP", QStringLiteral("MXN")},
                     {"TipoCambioP", QStringLiteral("1")},
                     {"Monto", monto},
                     {"RfcEmisorCtaOrd", a.rfcCuentaOrigen.trimmed()},
                     {"CtaOrdenante", a.noCuentaOrigen.trimmed()},
                     {"RfcEmisorCtaBen", a.rfcCuentaDestino.trimmed()},
                     {"CtaBeneficiario", a.noCuentaDestino.trimmed()}};
    // Gives an empty list for a document without rows, and does so without adding an entry to the
    // map, as its operator[] would.
    const auto filas = [&](int relacion) {
        const auto it = porDocumento.find(relacion);
        return it == porDocumento.end() ? std::vector<FilaPago>() : it->second;
    };
    // ObjetoImpDR follows the rows that were kept: a document whose shares were all too small for
    // a cent is written with "01" and gets no ImpuestosDR element below.
    const auto docto = [&](const DocumentoPagado &d) {
        return Attrs{{"IdDocumento", d.uid.trimmed()},
                     {"Folio", d.folio.trimmed()},
                     {"MonedaDR", d.moneda},
                     {"EquivalenciaDR", QStringLiteral("1")},
                     {"NumParcialidad", QString::number(d.NumParcialidad)},
                     {"ImpSaldoAnt", money(d.ImpSaldoAnt)},
                     {"ImpPagado", money(d.ImpPagado)},
                     {"ImpSaldoInsoluto", money(d.ImpSaldoInsoluto)},
                     {"ObjetoImpDR", filas(d.id_doc).empty() ? QStringLiteral("01") : QStringLiteral("02")}};
    };
    // An exempt row has a base but neither rate nor amount, in the chain and in the XML.
    const auto filaDR = [&](const FilaPago &f) {
        Attrs at{{"BaseDR", text(f.base)}, {"ImpuestoDR", f.impuesto}, {"TipoFactorDR", f.factor}};
        if (!f.exento()) {
            at.push_back({"TasaOCuotaDR", f.tasa});
            at.push_back({"ImporteDR", text(f.importe)});
        }
        return at;
    };
    // Only the tax and its amount are written, as a retention group at payment level shows neither
    // base nor rate.
    const auto retencionP = [&](const FilaImpuesto &g) { return Attrs{{"ImpuestoP", g.clave}, {"ImporteP", text(g.sumaIva)}}; };
    const auto trasladoP = [&](const FilaImpuesto &g) {
        const bool exento = g.tasa_cuota == Exento || g.factor.compare(Exento, Qt::CaseInsensitive) == 0;
        Attrs at{{"BaseP", text(g.base)}, {"ImpuestoP", g.clave}, {"TipoFactorP", g.factor}};
        if (!exento) {
            at.push_back({"TasaOCuotaP", g.tasa_cuota});
            at.push_back({"ImporteP", text(g.sumaIva)});
        }
        return at;
    };

    // The original chain, in the stylesheet's order.
    CadenaOriginal c;
    addAll(c, comprobante);
    c.add(ctx.certificado->FNoCertificado_F);
    addAll(c, comprobante2);
    if (related)
        c.add(a.claveRelacion.trimmed()).add(a.uuidRelacionado.trimmed());
    addAll(c, emisor);
    addAll(c, receptor);
    for (const Attrs &k : conceptos)
        addAll(c, k);
    // The complement's own version. The XML writes the same value on pago20:Pagos, so the two must
    // change together.
    c.add(QStringLiteral("2.0"));
    addAll(c, totales);
    addAll(c, pago);
    for (const DocumentoPagado &d : a.documentos) {
        addAll(c, docto(d));
        // Two passes, withheld first and then transferred, as in the XML below. The order has to
        // be the same there, because the seal covers this sequence.
        for (bool retencion : {true, false})
            for (const FilaPago &f : filas(d.id_doc))
                if (f.retencion == retencion)
                    addAll(c, filaDR(f));
    }
    // The payment's groups follow after the last document, which is also their place in the XML.
    for (const FilaImpuesto &g : result.memRetenciones)
        addAll(c, retencionP(g));
    for (const FilaImpuesto &g : result.memTraslado)
        addAll(c, trasladoP(g));
    result.cadena = c.finished();
    result.sello = SellarCadenaOriginal(result.cadena, ctx.llave, ctx.certificado->certificadoDer, ctx.PATH_TMP);

    // The XML.
    EscritorCfdi x(&result.xml);
    // The prefix pago20 is passed along with its namespace and schema when the root is opened,
    // since the elements further down are written with it.
    abrirComprobante(x, comprobante, result.sello, *ctx.certificado, comprobante2,
                     {QStringLiteral("pago20"), QLatin1String(PagosNamespace),
                      QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd")});
    // Leaves the Complemento element open; the last of the three end() calls at the bottom closes
    // it.
    escribirCuerpoSinImpuestos(x, a.claveRelacion, a.uuidRelacionado, emisor, receptor, conceptos);
    x.start("pago20:Pagos");
    x.attr("Version", QStringLiteral("2.0"));
    // MontoTotalPagos first, then the totals above 0.
    Attrs totalesXml{totales.back()};
    // Takes everything but the last attribute, which is already in front. The list is never empty,
    // as the amount paid is in it even when no tax is. The order of attributes has no meaning in
    // XML, so this does not affect the seal.
    totalesXml.insert(totalesXml.end(), totales.begin(), totales.end() - 1);
    x.element("pago20:Totales", totalesXml);
    x.start("pago20:Pago");
    x.attrs(pago);
    for (const DocumentoPagado &d : a.documentos) {
        x.start("pago20:DoctoRelacionado");
        x.attrs(docto(d));
        const std::vector<FilaPago> rows = filas(d.id_doc);
        if (!rows.empty()) {
            x.start("pago20:ImpuestosDR");
            for (bool retencion : {true, false}) {
                // Delays the group element until the first row of its kind turns up, so a document
                // with transferred taxes only gets no empty RetencionesDR.
                bool open = false;
                for (const FilaPago &f : rows) {
                    if (f.retencion != retencion)
                        continue;
                    if (!open) {
                        x.start(retencion ? "pago20:RetencionesDR" : "pago20:TrasladosDR");
                        open = true;
                    }
                    x.element(retencion ? "pago20:RetencionDR" : "pago20:TrasladoDR", filaDR(f));
                }
                if (open)
                    x.end();
            }
            x.end();
        }
        x.end();
    }
    // A payment whose documents left no tax rows has no ImpuestosP element at all.
    if (!result.memRetenciones.empty() || !result.memTraslado.empty()) {
        x.start("pago20:ImpuestosP");
        if (!result.memRetenciones.empty()) {
            x.start("pago20:RetencionesP");
            for (const FilaImpuesto &g : result.memRetenciones)
                x.element("pago20:RetencionP", retencionP(g));
            x.end();
        }
        if (!result.memTraslado.empty()) {
            x.start("pago20:TrasladosP");
            for (const FilaImpuesto &g : result.memTraslado)
                x.element("pago20:TrasladoP", trasladoP(g));
            x.end();
        }
        x.end();
    }
    x.end(); // Pago
    x.end(); // Pagos
    x.end(); // Complemento
    terminarXml(x, result, ctx.PATH_TMP + QLatin1String(ComplementFileName), QStringLiteral("del complemento de pago"));
    return result;
}

// Returns the number for the next payment of a document, not the last one used: after 1 and 2 it
// gives 3. With no payments max() is null, coalesce makes it 0 and the result is 1. Nothing is
// reserved, so two calls before the payment is stored return the same number.
int last_pago(const QSqlDatabase &main, int nIDDoc)
{
    return qv::scalarInt(main, QStringLiteral("select coalesce(max(no_letra), 0) + 1 from documents_cred_payment "
                                              "where id_doc = ?"),
                         {nIDDoc});
}

// The same next number, counted over the payments tied to an id_bill instead of an id_doc.
int max_numeroletra(const QSqlDatabase &main, int nIDBill)
{
    return qv::scalarInt(main, QStringLiteral("select coalesce(max(no_letra), 0) + 1 from documents_cred_payment "
                                              "where id_bill = ?"),
                         {nIDBill});
}

// Counts the complements of a bill that still stand: a null st_cancelado counts as not cancelled,
// and only the value 1 leaves a row out.
int count_numerocomplemeto(const QSqlDatabase &main, int nIDBill)
{
    return qv::scalarInt(main, QStringLiteral("select count(*) from electronic_comple where id_bill = ? and "
                                              "coalesce(st_cancelado, 0) <> 1"),
                         {nIDBill});
}

} // namespace qv::cfdi
