/*
 * Turns the lines of the working copy into concepts, adds their taxes into document groups on the
 * way, derives the totals from these, and then writes the same values twice: into the original
 * chain and into the XML. The order is fixed, because the XML carries the seal, the seal needs the
 * finished chain and the chain needs the totals. Both outputs use the same attribute builders, so
 * a value cannot differ between them. The main overload takes its surroundings from ContextoCfdi;
 * the TdmData one fills that context and keeps the seal in the certificate data.
 */
#include "cfdi/CfdiXml.h"

#include "cfdi/PartesCfdi.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "sales/workingcopy/InvoiceFigures.h"
#include "ssl/Sello.h"

#include <map>

namespace qv::cfdi {

// Prints six fixed decimals and then strips them: 2.5 goes from "2.500000" to "2.5". A tiny
// negative such as -0.0000001 prints as "-0.000000", shrinks to "-0" and is returned as "0".
QString cantidadText(double qty)
{
    QString s = QString::number(qty, 'f', 6);
    // Zeros are cut only when there is a point to stop at, so 10 becomes "10." and then "10", not
    // "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

namespace {

// Sets the rounding digit back to two decimals when the build ends, however it ends.
struct DigitsGuard {
    // Null when the context gave no digit to switch; the destructor then does nothing.
    int *digits;
    ~DigitsGuard()
    {
        if (digits)
            *digits = -2;
    }
};

// One transferred tax of a concept. The rate stays the text that was read, because that text is
// written and also keys the document's group; the arithmetic parses it where needed.
struct Traslado {
    Dec6 base;
    QString impuesto, tipoFactor, tasa;
    Dec6 importe;
    bool exento = false;
};

// One retention of a concept. Its tasa can differ from the catalogue's, as a concept taxed below
// 16 % is withheld at a rate of its own.
struct Retencion {
    Dec6 base;
    QString impuesto, tipoFactor, tasa;
    Dec6 importe;
};

// One sale line as the document writes it. The amounts are rounded before they are stored here, so
// the document sums add up exactly what the concepts show.
struct Concepto {
    QString claveProdServ, noIdentificacion, cantidad, claveUnidad, unidad, descripcion;
    Dec6 valorUnitario, importe, descuento;
    QString objetoImp;
    std::vector<Traslado> traslados;
    std::vector<Retencion> retenciones;
    QString cuentaPredial;
    bool hasPredial = false;
};

// A retention from the catalogue with its rate parsed once: tasa is the text to write, rate the
// number to multiply by.
struct RetentionTax {
    QString impuesto, tipoFactor, tasa;
    Dec6 rate;
};

// Leaves it to the caller what an unreadable rate means: a retention stops the build, while a
// stored tax row falls back on its own amount.
Dec6 rateOf(const QString &text, bool *ok)
{
    return Dec6::fromText(text.trimmed(), ok);
}

// Accepts blanks around the word and any letter case; the document's group is keyed with the fixed
// spelling "Exento" whatever the row says.
bool isExento(const QString &factor)
{
    return factor.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0;
}


} // namespace

// The amounts come from `parts`, and from `parts_impuestos` when several taxes are on, so both
// tables must hold the sale before the call. The invoice file is handed over in the last step,
// after every query, the totals and the seal have succeeded.
ResultadoCfdi create_xml(const ContextoCfdi &ctx, const ArgumentosCfdi &a)
{
    if (!ctx.certificado)
        throw FacturaError(QStringLiteral("No se han leído el certificado y la llave."));
    // The digit goes back to -2, not to the value it had before, so a caller working with another
    // digit has to set it again.
    DigitsGuard guard{ctx.FNO_DIGITS};
    const bool six = ctx.multiImpuesto || a.bMaxPrecicion;
    // A digit is the negative count of decimals: -6 rounds to 0.000001, -2 to 0.01.
    const int lineDigit = six ? -6 : -2;
    if (ctx.FNO_DIGITS)
        *ctx.FNO_DIGITS = lineDigit;
    const int lineDecimals = six ? 6 : 2;
    auto lineRound = [&](double v) { return Dec6::fromDouble(v, lineDigit); };
    auto lineText = [&](Dec6 v) { return v.roundTo(lineDigit).toString(lineDecimals); };
    auto docText = [](Dec6 v) { return v.roundTo(-2).toString(2); };
    // With the mode off, a line's monto_desc is taken neither from its tax base nor from Total,
    // and no Descuento attribute is written.
    const bool discountMode = a.cDescuento > Currency();

    // Issuer and receiver.
    const Emisor em = leerEmisor(ctx.main, ctx.idCompany);
    const QString emRfc = em.rfc, emNombre = em.nombre, emCp = em.cp, emRegimen = em.regimen, serie = em.serie;
    const Receptor re = leerReceptor(ctx.main, a.nIDCliente);
    const QString reRfc = re.rfc, reNombre = re.nombre, reCp = re.cp, reRegimen = re.regimen;
    const int idRetIsr = re.idRetIsr;

    // Retention taxes: the client's ISR and the caller's IVA; an id of 0 or blank is none.
    std::vector<RetentionTax> retentionTaxes;
    QVariantList ids;
    for (int id : {idRetIsr, a.nIDRetIVA})
        if (id > 0)
            ids << id;
    if (!ids.isEmpty()) {
        // The placeholders must match the one or two ids bound. The same id given twice still
        // matches its row once.
        const QString where = ids.size() == 1 ? QStringLiteral("id = ?") : QStringLiteral("id in (?, ?)");
        qv::CommittedReads reads(ctx.main);
        // Sorting by clave puts ISR (001) before IVA (002), and this is the order in which every
        // concept writes its retentions.
        for (const QVariantList &row :
             reads.rows(QStringLiteral("select clave, factor, valor_tasa from cat_taxes where ") + where +
                            QStringLiteral(" order by clave, id"),
                        ids)) {
            RetentionTax t{
                qv::dbText(row[0]).trimmed(), qv::dbText(row[1]).trimmed(), qv::dbText(row[2]).trimmed(), {}};
            bool ok = false;
            t.rate = rateOf(t.tasa, &ok);
            // Taken as 0, an unreadable rate would give a retention of 0, which is skipped further
            // down, and the document would lose it without notice.
            if (!ok)
                throw FacturaError(QStringLiteral("La tasa de la retención no es un número: ") + t.tasa);
            retentionTaxes.push_back(t);
        }
    }

    ResultadoCfdi result;
    std::vector<Concepto> conceptos;
    // Set by any transferred row that is not exempt, even at a rate of 0, so that a transferred
    // total of 0 can be told from a document with exempt rows only.
    bool nonExemptSeen = false;

    // Every line's tax rows in one read, each line's in the order it writes them.
    struct TaxRow {
        QString impuesto, tipoFactor, tasa;
        double importe = 0, base = 0;
    };
    std::map<int, std::vector<TaxRow>> lineTaxes;
    if (ctx.multiImpuesto) {
        QSqlQuery tq =
            qv::run(ctx.local, QStringLiteral("select id_parts, impuesto, tipofactor, tasaocuota, importe, base "
                                              "from parts_impuestos order by id_parts, order_ desc, id"));
        while (tq.next())
            if (!tq.value(0).isNull())
                lineTaxes[tq.value(0).toInt()].push_back(
                    {qv::dbText(tq.value(1)).trimmed(), qv::dbText(tq.value(2)).trimmed(),
                     qv::dbText(tq.value(3)).trimmed(), tq.value(4).toDouble(), tq.value(5).toDouble()});
    }

    QSqlQuery lines = qv::run(ctx.local,
                              QStringLiteral("select id, qty, desc_short, unid, code, clv_unidad, clv_producto, "
                                             "unitario_neto, importe_neto, monto_desc, clv_iva, factor_iva, "
                                             "tasa_cuota_iva, B_CUENTA_PREDIAL, NO_CUENTA_PREDIAL, B_OBJIMP_, cDescIndividual "
                                             "from parts order by seq"));
    const qv::NamedColumns line(lines);
    while (lines.next()) {
        const auto num = [&](const char *c) { return line.number(c); };
        const auto txt = [&](const char *c) { return line.text(c); };
        Concepto k;
        k.claveProdServ = txt("clv_producto");
        k.noIdentificacion = txt("code");
        k.cantidad = cantidadText(num("qty"));
        k.claveUnidad = txt("clv_unidad");
        k.unidad = txt("unid");
        k.descripcion = txt("desc_short");
        k.valorUnitario = lineRound(num("unitario_neto"));
        // The net is taken from these unrounded figures and rounded once, instead of subtracting
        // two amounts that were each rounded already.
        const Dec6 importe6 = Dec6::fromDouble(num("importe_neto"));
        const Dec6 desc6 = Dec6::fromDouble(num("monto_desc"));
        k.importe = importe6.roundTo(lineDigit);
        k.descuento = desc6.roundTo(lineDigit);
        // Six-decimal builds replace both amounts just set with figures worked out from quantity,
        // price and discounts. They arrive as raw Dec6 units, millionths, so 160000 is 0.16.
        if (six) {
            const sales::SixDecimalConcept c =
                sales::sixDecimalConcept(num("qty"), num("unitario_neto"), num("cDescIndividual"), num("monto_desc"));
            k.importe = Dec6::fromRaw(c.importe);
            k.descuento = Dec6::fromRaw(c.descuento);
        }
        // A blank code counts as taxed, "02". Any other code skips the whole tax block and is
        // written as it stands.
        const QString obj = txt("B_OBJIMP_").trimmed();
        k.objetoImp = obj.isEmpty() ? QStringLiteral("02") : obj;
        const Dec6 net6 = discountMode ? importe6 - desc6 : importe6;
        // At two decimals the sale charges each line its net and its tax (in money of four
        // decimals) once rounded: the concept's base and tax are those, and its discount is
        // what takes its amount to that base, so the document totals what was charged.
        const auto charged = [](Currency v) { return Dec6::fromCurrency(v.roundTo(-2)); };
        const Dec6 b = six ? net6.roundTo(lineDigit) : charged(net6.toCurrency());
        // With an amount of 10.014 and a discount of 1.006, the concept writes 10.01 and its base
        // is 9.008 rounded, 9.01. The discount becomes 1.00, not 1.01, so that 10.01 less 1.00
        // meets the base.
        if (!six && discountMode)
            k.descuento = k.importe - b;

        if (k.objetoImp == QLatin1String("02")) {
            Dec6 retentionBase = b;
            // Adds a row to the document's group and to the concept in one step, so the groups
            // stay the sums of the rows written. Exempt rows go under the rate "-1", the mark by
            // which the document total leaves them out.
            auto addTraslado = [&](Traslado t) {
                if (t.exento) {
                    FilaImpuesto &r = grupoImpuesto(result.memTraslado, t.impuesto, QStringLiteral("Exento"), QStringLiteral("-1"));
                    r.base += t.base;
                    r.sumaIva += t.importe;
                } else {
                    nonExemptSeen = true;
                    FilaImpuesto &r = grupoImpuesto(result.memTraslado, t.impuesto, t.tipoFactor, t.tasa);
                    r.base += t.base;
                    r.sumaIva += t.importe;
                }
                k.traslados.push_back(t);
            };
            if (ctx.multiImpuesto) {
                // A line without stored taxes, or without an id, walks this empty list. Being
                // static, it outlives the loop that refers to it.
                static const std::vector<TaxRow> none;
                const QVariant lineId = line.value("id");
                const auto found = lineId.isNull() ? lineTaxes.end() : lineTaxes.find(lineId.toInt());
                bool baseTaken = false;
                for (const TaxRow &row : found == lineTaxes.end() ? none : found->second) {
                    Traslado t;
                    t.impuesto = row.impuesto;
                    t.tipoFactor = row.tipoFactor;
                    t.tasa = row.tasa;
                    t.base = lineRound(row.base);
                    // A tax on nothing is no tax: the schema refuses a base of 0.
                    if (t.base <= Dec6())
                        continue;
                    t.exento = isExento(t.tipoFactor);
                    // Each tax is its base times its rate; a rate that does not read keeps the stored amount.
                    bool rateOk = false;
                    const Dec6 rate = t.exento ? Dec6() : rateOf(t.tasa, &rateOk);
                    t.importe = t.exento  ? Dec6()
                                : rateOk ? (t.base * rate).roundTo(lineDigit)
                                         : lineRound(row.importe);
                    // The first IVA (002) or IEPS (003) row in the stored order fixes the base for
                    // retentions, and later rows leave it alone. An IVA retention replaces it
                    // below with the base of the IVA row itself.
                    if (!baseTaken && t.base > Dec6() &&
                        (t.impuesto == QLatin1String("002") || t.impuesto == QLatin1String("003"))) {
                        retentionBase = t.base;
                        baseTaken = true;
                    }
                    addTraslado(t);
                }
            } else {
                Traslado t;
                t.impuesto = txt("clv_iva").trimmed();
                t.tipoFactor = txt("factor_iva").trimmed();
                t.tasa = txt("tasa_cuota_iva").trimmed();
                t.exento = isExento(t.tipoFactor);
                t.base = b;
                if (!t.exento) {
                    bool ok = false;
                    const Dec6 rate = rateOf(t.tasa, &ok);
                    // The tax of the amount written as its base; at two decimals the tax the sale charged.
                    t.importe = !ok  ? Dec6()
                                : six ? (b * rate).roundTo(lineDigit)
                                      : Dec6::fromCurrency(sales::taxAtCents(net6.toCurrency(), rate.toDouble()));
                }
                // A net of 0 or less gets no transferred row, and the retention loop stops on the
                // same base, so the concept ends as "01" below.
                if (b > Dec6())
                    addTraslado(t);
            }
            // IVA is withheld only where IVA is transferred at a rate above 0, at most at that rate.
            const Traslado *iva = nullptr;
            Dec6 ivaRate;
            for (const Traslado &t : k.traslados) {
                bool ok = false;
                const Dec6 rate = t.exento ? Dec6() : rateOf(t.tasa, &ok);
                if (t.impuesto == QLatin1String("002") && ok && rate > Dec6()) {
                    // The pointer stays good because k.traslados gets no more rows while it is in
                    // use; a row added after this point could move the vector's contents.
                    iva = &t;
                    ivaRate = rate;
                    break;
                }
            }
            for (const RetentionTax &rt : retentionTaxes) {
                if (retentionBase <= Dec6())
                    break;
                Retencion r{retentionBase, rt.impuesto, rt.tipoFactor, rt.tasa, {}};
                Dec6 rate = rt.rate;
                if (rt.impuesto == QLatin1String("002")) {
                    if (!iva)
                        continue;
                    r.base = iva->base;
                    // The catalogue's rate is the share withheld of 16 %: a concept at a lower
                    // rate has the same share of its own, never rounded up.
                    if (const Dec6 full = Dec6::fromRaw(160000); ivaRate < full) {
                        // The division of raw units drops the fraction: a catalogue rate of
                        // 0.106667 on an 8 % concept is 106667 * 80000 / 160000 = 53333.5, kept as
                        // 53333 and written "0.053333".
                        rate = Dec6::fromRaw(rate.raw() * ivaRate.raw() / full.raw());
                        r.tasa = rate.toString(6);
                    }
                    // A catalogue rate of 0.20 over IVA at 0.16 is cut to 0.16. The text is
                    // replaced along with the number, so the TasaOCuota written still explains the
                    // amount.
                    if (ivaRate < rate) {
                        rate = ivaRate;
                        r.tasa = iva->tasa;
                    }
                }
                r.importe = (r.base * rate).roundTo(lineDigit);
                // Nothing withheld is no retention: the document would owe a row of 0.
                if (r.importe <= Dec6())
                    continue;
                FilaImpuesto &row = grupoRetencion(result.memRetenciones, rt.impuesto, rt.tipoFactor, rt.tasa);
                row.base += r.base;
                row.sumaIva += r.importe;
                // Keyed by the rate the concept really used: with a catalogue rate of 0.106667, a
                // 16 % and an 8 % concept give two rows here, 0.106667 and 0.053333.
                FilaImpuesto &atRate = grupoImpuesto(result.retencionesPorTasa, rt.impuesto, rt.tipoFactor, r.tasa);
                atRate.base += r.base;
                atRate.sumaIva += r.importe;
                k.retenciones.push_back(r);
            }
            // A courtesy line, or one discounted in full, has nothing to tax.
            if (k.traslados.empty() && k.retenciones.empty())
                k.objetoImp = QStringLiteral("01");
        }
        // Independent of the tax block: a line that is not subject to tax can still carry its
        // predial account.
        if (line.integer("B_CUENTA_PREDIAL") == 1) {
            k.hasPredial = true;
            k.cuentaPredial = txt("NO_CUENTA_PREDIAL");
        }
        conceptos.push_back(std::move(k));
    }

    // Document amounts.
    // SubTotal and Descuento are the sums of what the concepts write, in every mode.
    Dec6 sumImporte, sumDescuento;
    for (const Concepto &k : conceptos) {
        sumImporte += k.importe;
        sumDescuento += k.descuento;
    }
    // Half away from zero, as the totals of the screens round their subtotal.
    const auto cents = [](Dec6 v) { return Dec6::fromDouble(TdmData::FnRound(v.toDouble(), -2), -2); };
    // Rounding comes after the sum: three concepts of 0.333333 add up to 0.999999 and give 1.00,
    // where rounding each one first would give 0.99.
    const Dec6 subTotal = cents(sumImporte);
    const Dec6 descuento = cents(sumDescuento);
    // Each group is rounded to cents before it is added, so two groups of 0.124 make 0.24 and not
    // 0.25. Retentions follow the same rule.
    Dec6 totalTrasladados;
    for (const FilaImpuesto &r : result.memTraslado)
        if (r.tasa_cuota != QLatin1String("-1"))
            totalTrasladados += r.sumaIva.roundTo(-2);
    Dec6 totalRetenidos;
    for (const FilaImpuesto &r : result.memRetenciones)
        totalRetenidos += r.sumaIva.roundTo(-2);
    // For example, a subtotal of 1000.00 with IVA of 160.00 and 106.67 withheld gives 1053.33.
    const Dec6 total = (subTotal - (discountMode ? descuento : Dec6()) + totalTrasladados - totalRetenidos).roundTo(-2);

    // ctx.now is by default the moment the context was created, not the moment of sealing. The
    // text is made once, because chain and XML must carry the same second.
    const QString fecha = (a.bChangetime ? QDateTime(a.dtDate, a.dtTime) : ctx.now)
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QString folio = a.nNoFolio.trimmed();
    const QString metodo = a.strMetodopago.trimmed();
    // A blank relation type drops the related UUIDs as well, in the chain and in the XML alike.
    const bool related = !a.claveRelacion.trimmed().isEmpty();

    // Every element's attributes, once for the chain and the XML.
    const Attrs emisor{{"Rfc", emRfc}, {"Nombre", emNombre}, {"RegimenFiscal", emRegimen}};
    const Attrs receptor{{"Rfc", reRfc}, {"Nombre", reNombre}, {"DomicilioFiscalReceptor", reCp},
                         {"RegimenFiscalReceptor", reRegimen}, {"UsoCFDI", a.strClaveUsoCDFI}};
    // Position matters here because the chain reads the list in order: Descuento has to stand
    // between Importe and ObjetoImp.
    auto conceptoAttrs = [&](const Concepto &k) {
        Attrs at{{"ClaveProdServ", k.claveProdServ}, {"NoIdentificacion", k.noIdentificacion}, {"Cantidad", k.cantidad},
                 {"ClaveUnidad", k.claveUnidad},     {"Unidad", k.unidad},                     {"Descripcion", k.descripcion},
                 {"ValorUnitario", lineText(k.valorUnitario)}, {"Importe", lineText(k.importe)}};
        if (discountMode)
            at.push_back({"Descuento", lineText(k.descuento)});
        at.push_back({"ObjetoImp", k.objetoImp});
        return at;
    };
    auto lineTraslado = [&](const Traslado &t) {
        return trasladoAttrs(lineText(t.base), t.impuesto, t.tipoFactor, t.tasa, lineText(t.importe), t.exento);
    };
    auto lineRetencion = [&](const Retencion &r) {
        return Attrs{{"Base", lineText(r.base)}, {"Impuesto", r.impuesto}, {"TipoFactor", r.tipoFactor},
                     {"TasaOCuota", r.tasa}, {"Importe", lineText(r.importe)}};
    };

    // The original chain, in the SAT's order.
    CadenaOriginal c;
    // The head of the chain lists by hand what abrirComprobante receives further down, with the
    // certificate number after the payment form. A field added, moved or dropped in one place
    // needs the same change in the other, or the seal no longer matches the XML.
    c.add(QStringLiteral("4.0")).add(serie).add(folio).add(fecha).add(a.strFormaPago).add(ctx.certificado->FNoCertificado_F);
    c.add(a.strCondicionpago).add(subTotal.toString(2));
    if (discountMode)
        c.add(descuento.toString(2));
    c.add(QStringLiteral("MXN")).add(total.toString(2)).add(a.strTipoDocumento).add(QStringLiteral("01")).add(metodo).add(emCp);
    if (related) {
        c.add(a.claveRelacion.trimmed());
        for (const QString &u : a.strUuidRelacionados)
            c.add(u);
    }
    addAll(c, emisor);
    addAll(c, receptor);
    for (const Concepto &k : conceptos) {
        addAll(c, conceptoAttrs(k));
        for (const Traslado &t : k.traslados)
            addAll(c, lineTraslado(t));
        for (const Retencion &r : k.retenciones)
            addAll(c, lineRetencion(r));
        if (k.hasPredial)
            c.add(k.cuentaPredial);
    }
    // One object serves both outputs, and in both the document's taxes come after the last
    // concept.
    const ImpuestosDocumento impuestos{result.memTraslado, result.memRetenciones, totalTrasladados, totalRetenidos,
                                       nonExemptSeen};
    impuestos.cadena(c);
    result.cadena = c.finished();
    // The seal must exist before the XML is begun, since it is passed to the call that opens the
    // root element.
    result.sello = SellarCadenaOriginal(result.cadena, ctx.llave, ctx.certificado->certificadoDer, ctx.PATH_TMP);

    // The XML.
    EscritorCfdi x(&result.xml);
    // Kept as a separate list because these attributes are passed after the seal and the
    // certificate; Descuento is pushed before the rest to keep its place behind SubTotal.
    Attrs after{{"CondicionesDePago", a.strCondicionpago}, {"SubTotal", subTotal.toString(2)}};
    if (discountMode)
        after.push_back({"Descuento", descuento.toString(2)});
    after.insert(after.end(), {{"Moneda", QStringLiteral("MXN")},
                               {"Total", total.toString(2)},
                               {"TipoDeComprobante", a.strTipoDocumento},
                               {"Exportacion", QStringLiteral("01")},
                               {"MetodoPago", metodo},
                               {"LugarExpedicion", emCp}});
    abrirComprobante(x,
                     {{"Version", QStringLiteral("4.0")}, {"Serie", serie}, {"Folio", folio}, {"Fecha", fecha},
                      {"FormaPago", a.strFormaPago}},
                     result.sello, *ctx.certificado, after);
    if (related) {
        x.start("cfdi:CfdiRelacionados");
        x.attr("TipoRelacion", a.claveRelacion.trimmed());
        for (const QString &u : a.strUuidRelacionados)
            x.element("cfdi:CfdiRelacionado", {{"UUID", u}});
        x.end();
    }
    x.element("cfdi:Emisor", emisor);
    x.element("cfdi:Receptor", receptor);
    x.start("cfdi:Conceptos");
    for (const Concepto &k : conceptos) {
        x.start("cfdi:Concepto");
        x.attrs(conceptoAttrs(k));
        // A concept without tax rows gets no Impuestos element at all, and each of the two inner
        // groups is opened only when it has a row.
        if (!k.traslados.empty() || !k.retenciones.empty()) {
            x.start("cfdi:Impuestos");
            if (!k.traslados.empty()) {
                x.start("cfdi:Traslados");
                for (const Traslado &t : k.traslados)
                    x.element("cfdi:Traslado", lineTraslado(t));
                x.end();
            }
            if (!k.retenciones.empty()) {
                x.start("cfdi:Retenciones");
                for (const Retencion &r : k.retenciones)
                    x.element("cfdi:Retencion", lineRetencion(r));
                x.end();
            }
            x.end();
        }
        if (k.hasPredial)
            x.element("cfdi:CuentaPredial", {{"Numero", k.cuentaPredial}});
        x.end();
    }
    x.end();
    impuestos.xml(x);
    terminarXml(x, result, ctx.PATH_TMP + QLatin1String(InvoiceFileName), QStringLiteral("de la factura"));
    return result;
}

// The context points at dm.FNO_DIGITS and at `cert` without owning them, so both must outlive it,
// and a build made with it changes the program's own digit.
ContextoCfdi contextoDe(TdmData &dm, const CertificadoEmpresa &cert)
{
    ContextoCfdi ctx;
    ctx.main = dm.dbQXV2();
    ctx.local = dm.dbLocal();
    ctx.idCompany = dm.FIDCompany;
    ctx.FNO_DIGITS = &dm.FNO_DIGITS;
    // The setting multi_impuesto_activado() reads, without the forced writes of a transaction of its own.
    qv::CommittedReads reads(ctx.main);
    const auto multi = reads.rows(QStringLiteral("select coalesce(B_MUTIIMPUESTOS, 0) from config where id = 1"));
    // A missing config row counts as the setting being off, just as a null does.
    ctx.multiImpuesto = !multi.empty() && multi.front().front().toInt() == 1;
    ctx.certificado = &cert;
    ctx.llave = companyKey(ctx.main, dm.FIDCompany, dm.FRutaFileKey);
    ctx.PATH_TMP = dm.PATH_TMP;
    return ctx;
}

// The seal is stored only once the build has returned; if it throws, `cert` keeps the seal it had.
ResultadoCfdi create_xml(TdmData &dm, CertificadoEmpresa &cert, const ArgumentosCfdi &args)
{
    ResultadoCfdi r = create_xml(contextoDe(dm, cert), args);
    cert.fSelloDigitalCalculado_F = r.sello;
    return r;
}

} // namespace qv::cfdi
