/*
 * Builds, seals and writes a global invoice, a CFDI 4.0 of type "I" with one concept for each row
 * of the local `parts` table. Each row becomes a Concepto with its transferred taxes, which also
 * feed the document's tax groups and running totals. The same attribute lists then go twice
 * through the document, first into the original string and then into the XML, so what is sealed
 * and what is written agree. The seal has to exist before the XML is opened, since the root
 * element carries it. The period helpers supply the catalogue entries and turn a chosen entry back
 * into its key.
 */
#include "cfdi/FacturaGlobal.h"

#include "cfdi/PartesCfdi.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/Sello.h"

namespace qv::cfdi {

namespace {

// One transferred tax of a concept, with base and importe already in cents when it is stored, so
// the groups and the total add exactly what the line shows.
struct Traslado {
    Dec6 base, importe;
    QString impuesto, factor, tasa;
    bool exento = false;
};

// The order of attrs matters, because the original string is built from them in sequence. With no
// traslados the concept gets no cfdi:Impuestos element.
struct Concepto {
    Attrs attrs;
    std::vector<Traslado> traslados;
};

bool isExento(const QString &factor) { return factor.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0; }

// Lists the entries as key, separator, name. The separator must start with ")", where clavePeriodo
// cuts the key off again. The table name becomes part of the SQL text, since a table cannot be
// bound as a parameter.
QStringList items(const QSqlDatabase &main, const char *table, const char *separator)
{
    QStringList out;
    QSqlQuery q = qv::run(main, QStringLiteral("select name, clave from %1 order by id").arg(QLatin1String(table)));
    while (q.next())
        out << qv::dbText(q.value(1)).trimmed() + QLatin1String(separator) + qv::dbText(q.value(0)).trimmed();
    return out;
}

} // namespace

QStringList periodicidades(const QSqlDatabase &main) { return items(main, "sat_glob_periodo", ") "); }
QStringList mesesPeriodo(const QSqlDatabase &main) { return items(main, "SAT_GLOB_PER_MES", ")"); }

// Takes what stands before the first ")", so "12)Diciembre" looks up "12"; the space that only one
// of the two lists puts after it makes no difference. A text without ")" is looked up whole.
QString clavePeriodo(const QSqlDatabase &main, const QString &item, bool meses)
{
    const QString key = item.section(QLatin1Char(')'), 0, 0).trimmed();
    const QString sql = meses ? QStringLiteral("select clave from SAT_GLOB_PER_MES where trim(clave) = trim(?)")
                              : QStringLiteral("select clave from sat_glob_periodo where trim(clave) = trim(?)");
    return qv::dbText(qv::scalar(main, sql, {key})).trimmed();
}

// Without a certificate it throws before anything is changed. After that it updates `parts` and
// the shared rounding digit while it works, so a later failure comes when those have already been
// touched.
ResultadoCfdi create_xml_facturaglobal_RGL(const ContextoCfdi &ctx, const ArgumentosGlobal &a, const Periodicidad &p)
{
    if (!ctx.certificado)
        throw FacturaError(QStringLiteral("No se han leído el certificado y la llave."));
    // Whatever is not "03" is handled as "02"; single notes may still drop to "01" below.
    const QString objImp = p.objetoImp == QLatin1String("03") ? QStringLiteral("03") : QStringLiteral("02");
    qv::run(ctx.local, QStringLiteral("update parts set B_OBJIMP_ = ?"), {objImp});
    if (ctx.FNO_DIGITS)
        *ctx.FNO_DIGITS = -2;
    // Each amount is rounded to cents before it is summed, whatever digit the caller had set.
    const auto r2 = [](double v) { return Dec6::fromDouble(v, -2); };
    const auto text = [](Dec6 v) { return v.roundTo(-2).toString(2); };

    const Emisor em = leerEmisor(ctx.main, ctx.idCompany);
    const Receptor re = leerReceptor(ctx.main, a.nIDCliente);

    ResultadoCfdi result;
    std::vector<Concepto> conceptos;
    // Sums over the notes: D the discounts, A the amounts before discount, X the transferred
    // taxes.
    Dec6 D, A, X;
    bool nonExemptSeen = false;
    // The columns are read by position below (8 unitario_neto, 9 importe_neto, 10 monto_desc, 12
    // total), so a change to this list must be carried into those indexes.
    QSqlQuery lines = qv::run(ctx.local,
                              QStringLiteral("select id, id_prod, qty, code, clv_producto, clv_unidad, unid, desc_short, "
                                             "unitario_neto, importe_neto, monto_desc, cDescIndividual, total "
                                             "from parts order by seq"));
    while (lines.next()) {
        const auto num = [&](int i) { return lines.value(i).toDouble(); };
        const auto txt = [&](int i) { return qv::dbText(lines.value(i)); };
        // Not an object of tax, a note is written at its total, already net of its
        // discount, and so with no Descuento of its own.
        const bool net = objImp == QLatin1String("03");
        const Dec6 unit = r2(net ? num(12) : num(8));
        const Dec6 discount = net ? Dec6() : r2(num(10));
        const Dec6 amount = r2(net ? num(12) : num(9));
        D += discount;
        A += amount;
        Concepto k;
        k.attrs = {{"ClaveProdServ", txt(4)}, {"NoIdentificacion", txt(3)}, {"Cantidad", cantidadText(num(2))},
                   {"ClaveUnidad", txt(5)},  {"Unidad", txt(6)},           {"Descripcion", txt(7)},
                   {"ValorUnitario", text(unit)}, {"Importe", text(amount)}};
        // Descuento is left out when it is zero, and it has to be added before ObjetoImp to keep
        // the order of the original string.
        if (discount > Dec6())
            k.attrs.push_back({"Descuento", text(discount)});
        if (objImp == QLatin1String("02")) {
            if (ctx.multiImpuesto) {
                QSqlQuery tq = qv::run(ctx.local,
                                       QStringLiteral("select importe, base, impuesto, tipofactor, tasaocuota "
                                                      "from parts_impuestos where id_parts = ? order by impuesto desc, id"),
                                       {lines.value(0)});
                while (tq.next()) {
                    // Traslado takes the base first while the query returns importe first, hence
                    // index 1 before index 0.
                    Traslado t{r2(tq.value(1).toDouble()), r2(tq.value(0).toDouble()), qv::dbText(tq.value(2)).trimmed(),
                               qv::dbText(tq.value(3)).trimmed(), qv::dbText(tq.value(4)).trimmed(), false};
                    t.exento = isExento(t.factor);
                    // A tax on nothing is no tax: the schema refuses a base of 0.
                    if (t.base > Dec6())
                        k.traslados.push_back(t);
                }
            } else {
                // Without staged taxes they are worked out from the sales document's own parts,
                // id_prod being that document's id. One row comes back per key, factor and rate.
                // Parts with key '000' or without a positive precio_real are left out, while a
                // null key counts as '' and stays in.
                QSqlQuery g = qv::run(ctx.main,
                                      QStringLiteral("select sum(dp.importe_neto), dp.clv_iva, dp.factor_iva, dp.tasa_cuota_iva, "
                                                     "coalesce(sum(dp.price * dp.qty), 0) from documents_parts dp "
                                                     "where dp.id_doc = ? and trim(coalesce(dp.clv_iva, '')) <> '000' "
                                                     "and dp.precio_real > 0 group by dp.tasa_cuota_iva, dp.clv_iva, "
                                                     "dp.id_doc, dp.factor_iva order by dp.tasa_cuota_iva"),
                                      {lines.value(1)});
                while (g.next()) {
                    Traslado t;
                    t.impuesto = qv::dbText(g.value(1)).trimmed();
                    t.factor = qv::dbText(g.value(2)).trimmed();
                    t.tasa = qv::dbText(g.value(3)).trimmed();
                    t.exento = isExento(t.factor);
                    bool ok = false;
                    const Dec6 rate = Dec6::fromText(t.tasa, &ok);
                    // A discounted note's bases are its prices after the discount.
                    const Dec6 base = Dec6::fromDouble(discount > Dec6() ? g.value(4).toDouble() : g.value(0).toDouble());
                    t.base = base.roundTo(-2);
                    // The product uses the base at six places, not the rounded one: 100.844 at
                    // 0.16 is 16.13504 and gives 16.14, where 100.84 would give 16.13. An exempt
                    // tax, or a rate that does not read as a number, gets 0.
                    t.importe = t.exento || !ok ? Dec6() : (base * rate).roundTo(-2);
                    if (t.base > Dec6())
                        k.traslados.push_back(t);
                }
            }
            for (const Traslado &t : k.traslados) {
                X += t.importe;
                nonExemptSeen = nonExemptSeen || !t.exento;
                // Exempt rows share the fixed factor "Exento" and rate "-1", so differences in
                // spelling or stored rate do not split them into several groups of one tax.
                FilaImpuesto &row = t.exento ? grupoImpuesto(result.memTraslado, t.impuesto, QStringLiteral("Exento"),
                                                             QStringLiteral("-1"))
                                             : grupoImpuesto(result.memTraslado, t.impuesto, t.factor, t.tasa);
                row.base += t.base;
                row.sumaIva += t.importe;
            }
        }
        // A note without tax rows is no object of tax.
        const QString lineObjImp = objImp == QLatin1String("02") && k.traslados.empty() ? QStringLiteral("01") : objImp;
        // The staging row is brought into line with the "01" the XML will carry for this note.
        if (lineObjImp != objImp)
            qv::run(ctx.local, QStringLiteral("update parts set B_OBJIMP_ = ? where id = ?"), {lineObjImp, lines.value(0)});
        // ObjetoImp goes last for two reasons: its value depends on whether tax rows were found,
        // and it follows Descuento in the original string.
        k.attrs.push_back({"ObjetoImp", lineObjImp});
        conceptos.push_back(std::move(k));
    }

    // Exact, since the three sums hold only cents: amounts of 100.00, a discount of 10.00 and
    // taxes of 14.40 give 104.40.
    const Dec6 total = A - D + X;
    const QString fecha = QDateTime(p.fecha, p.hora).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    Attrs head{{"Version", QStringLiteral("4.0")}, {"Serie", em.serie}, {"Folio", a.nNoFolio.trimmed()},
               {"Fecha", fecha}, {"FormaPago", a.strFormaPago}};
    Attrs amounts{{"SubTotal", text(A)}};
    if (D > Dec6())
        amounts.push_back({"Descuento", text(D)});
    amounts.insert(amounts.end(), {{"Moneda", QStringLiteral("MXN")},
                                   {"Total", text(total)},
                                   {"TipoDeComprobante", QStringLiteral("I")},
                                   {"Exportacion", QStringLiteral("01")},
                                   {"MetodoPago", a.strMetodopago.trimmed()},
                                   {"LugarExpedicion", em.cp}});
    const Attrs global{{"Periodicidad", p.FstrP}, {"Meses", p.FstrM}, {"Año", p.FstrYear_}};
    const Attrs emisor{{"Rfc", em.rfc}, {"Nombre", em.nombre}, {"RegimenFiscal", em.regimen}};
    const Attrs receptor{{"Rfc", re.rfc}, {"Nombre", re.nombre}, {"DomicilioFiscalReceptor", re.cp},
                         {"RegimenFiscalReceptor", re.regimen}, {"UsoCFDI", a.strClaveUsoCDFI}};
    const auto lineTraslado = [&](const Traslado &t) {
        return trasladoAttrs(text(t.base), t.impuesto, t.factor, t.tasa, text(t.importe), t.exento);
    };

    CadenaOriginal c;
    addAll(c, head);
    // The certificate number stands between FormaPago and SubTotal in the original string, which
    // is why the root's attributes are split into head and amounts.
    c.add(ctx.certificado->FNoCertificado_F);
    addAll(c, amounts);
    addAll(c, global);
    addAll(c, emisor);
    addAll(c, receptor);
    for (const Concepto &k : conceptos) {
        addAll(c, k.attrs);
        // A concept's taxes follow its own attributes directly, before the next concept begins, as
        // they are nested in the XML.
        for (const Traslado &t : k.traslados)
            addAll(c, lineTraslado(t));
    }
    // No retentions are gathered here, so their total is passed as zero. The last flag is true
    // only when at least one tax row is not exempt.
    const ImpuestosDocumento impuestos{result.memTraslado, result.memRetenciones, X, Dec6(),
                                       !result.memTraslado.empty() && nonExemptSeen};
    impuestos.cadena(c);
    result.cadena = c.finished();
    // Seals the finished string; an attribute changed after this point would no longer match the
    // seal.
    result.sello = SellarCadenaOriginal(result.cadena, ctx.llave, ctx.certificado->certificadoDer, ctx.PATH_TMP);

    EscritorCfdi x(&result.xml);
    abrirComprobante(x, head, result.sello, *ctx.certificado, amounts);
    x.element("cfdi:InformacionGlobal", global);
    x.element("cfdi:Emisor", emisor);
    x.element("cfdi:Receptor", receptor);
    x.start("cfdi:Conceptos");
    for (const Concepto &k : conceptos) {
        x.start("cfdi:Concepto");
        x.attrs(k.attrs);
        // The schema does not accept a Traslados element with nothing in it, so notes under "01"
        // or "03" skip the whole block.
        if (!k.traslados.empty()) {
            x.start("cfdi:Impuestos");
            x.start("cfdi:Traslados");
            for (const Traslado &t : k.traslados)
                x.element("cfdi:Traslado", lineTraslado(t));
            x.end();
            x.end();
        }
        x.end();
    }
    x.end();
    // With no tax group at all, as when every note is "01" or "03", the document's tax summary is
    // left out of the XML.
    if (!result.memTraslado.empty())
        impuestos.xml(x);
    terminarXml(x, result, ctx.PATH_TMP + QLatin1String(InvoiceFileName), QStringLiteral("de la factura global"));
    if (ctx.FNO_DIGITS)
        *ctx.FNO_DIGITS = -2;
    return result;
}

} // namespace qv::cfdi
