/*
 * Turns a transfer and the working copy's concept lines into a sealed XML document. Each part of
 * the document first becomes an ordered attribute list; create_xml_complemento feeds those lists
 * to the original chain, seals the chain, and then hands the same lists to the XML writer. Because
 * chain and XML share the lists, a change of order or format in one place reaches both, and the
 * seal still matches what is written. Number texts pass through numeroTexto on the way, and the
 * totals are summed from values rounded as they are written.
 */
#include "transfer/CartaPorte.h"

#include "cfdi/PartesCfdi.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/Sello.h"

#include <QUuid>

namespace qv::cfdi {

namespace {

// A number with fixed decimals and a point; empty for a blank text so the
// attribute is left out.
QString fixed(const QString &text, int decimals)
{
    if (text.trimmed().isEmpty())
        return {};
    // The negative digit tells fromDouble where to round, and toString then pads: "1,5" with 3
    // decimals becomes "1.500". A text that is not blank but is no number counts as 0 and is still
    // written.
    return Dec6::fromDouble(numeroTexto(text), -decimals).toString(decimals);
}

QString cantidad(const QString &text)
{
    // Blank stays blank here too, because numeroTexto would turn it into 0 and the attribute would
    // then appear.
    return text.trimmed().isEmpty() ? QString() : cantidadText(numeroTexto(text));
}

// The order of the entries is the order in the chain, so moving one changes the seal. This
// function is called once for the chain and once for the XML.
Attrs ubicacionAttrs(const Ubicacion &u)
{
    return {{"TipoUbicacion", u.TipoUbicacion},
            {"RFCRemitenteDestinatario", u.RFCRemitenteDestinatario.trimmed()},
            {"NombreRemitenteDestinatario", u.NombreRemitenteDestinatario},
            {"FechaHoraSalidaLlegada", u.FechaHoraSalidaLlegada},
            {"DistanciaRecorrida", fixed(u.DistanciaRecorrida, 2)}};
}

Attrs domicilioAttrs(const Ubicacion &u)
{
    return {{"Calle", u.Calle},         {"NumeroExterior", u.NumeroExterior}, {"NumeroInterior", u.NumeroInterior},
            {"Colonia", u.Colonia},     {"Localidad", u.Localidad},           {"Municipio", u.Municipio},
            {"Estado", u.Estado},       {"Pais", u.Pais},                     {"CodigoPostal", u.CodigoPostal}};
}

// MaterialPeligroso is the constant "No" and does not come from m.materialpeligroso, which is
// empty for goods loaded from a document and would drop the attribute.
Attrs mercanciaAttrs(const Mercancia &m)
{
    return {{"BienesTransp", m.BienesTransp},
            {"Descripcion", m.Descripcion},
            {"Cantidad", cantidad(m.Cantidad)},
            {"ClaveUnidad", m.ClaveUnidad},
            {"Unidad", m.Unidad},
            {"MaterialPeligroso", QStringLiteral("No")},
            {"PesoEnKg", fixed(m.PesoEnKg, 3)},
            {"ValorMercancia", fixed(m.ValorMercancia, 2)},
            {"Moneda", m.Moneda.trimmed()}};
}

// descFigura is only the readable name of the figure type and stays out of the document.
Attrs figuraAttrs(const FiguraTransporte &f)
{
    return {{"TipoFigura", f.TipoFigura.trimmed()},
            {"RFCFigura", f.RFCFigura.trimmed()},
            {"NumLicencia", f.NumLicencia.trimmed()},
            {"NombreFigura", f.NombreFigura}};
}

} // namespace

double numeroTexto(const QString &text)
{
    QString t = text.trimmed();
    // Texts must come without thousands separators: "1,5" gives 1.5, but "1,234.50" becomes
    // "1.234.50", which is no number and yields 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString nuevoIdCCP()
{
    // The first three characters of the 36 are replaced, not preceded, so length and hyphens stay:
    // "1A2B3C4D-..." becomes "CCCB3C4D-...".
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("CCC") + id.mid(3);
}

TotalesTraslado totalesTraslado(const DocumentoTraslado &d)
{
    // The sums of the values as the complement writes them (distances with two
    // decimals, weights with three), so the totals equal the sums of what is written.
    TotalesTraslado t;
    // Each value is rounded before it is added. Two weights of 1.0004 are written as 1.000 each
    // and total 2.000; adding them first would give 2.0008, written as 2.001.
    Dec6 distancia, peso;
    for (const Ubicacion &u : d.ubicaciones)
        distancia += Dec6::fromDouble(numeroTexto(u.DistanciaRecorrida), -2);
    for (const Mercancia &m : d.mercancias)
        peso += Dec6::fromDouble(numeroTexto(m.PesoEnKg), -3);
    t.distancia = distancia.toDouble();
    t.pesoBruto = peso.toDouble();
    t.mercancias = int(d.mercancias.size());
    return t;
}

ResultadoCfdi create_xml_complemento(const ContextoCfdi &ctx, const DocumentoTraslado &d)
{
    // Checked before any query runs, since the certificate's number goes into the chain and its
    // DER form into the seal.
    if (!ctx.certificado)
        throw FacturaError(QStringLiteral("No se han leído el certificado y la llave."));
    const Emisor em = leerEmisor(ctx.main, ctx.idCompany);
    const Receptor re = leerReceptor(ctx.main, d.nIDCliente);
    const TotalesTraslado tot = totalesTraslado(d);
    const QString fecha = ctx.now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QString folio = d.nNoFolio.trimmed();
    const bool related = !d.uuidRelacionado.trimmed().isEmpty();
    // A generated identifier is not written back to d, which is const: building the same document
    // twice with an empty IdCCP gives two different identifiers.
    const QString idCcp = d.IdCCP.isEmpty() ? nuevoIdCCP() : d.IdCCP;
    // Any text starting with S or s counts as yes, so the editor's "Si" is written with its accent
    // as "Sí"; everything else, blank included, becomes "No".
    const QString internacional =
        d.TranspInternac.trimmed().startsWith(QLatin1Char('S'), Qt::CaseInsensitive) ? QStringLiteral("Sí")
                                                                                     : QStringLiteral("No");

    // The root attributes are split in two lists because the certificate's number stands between
    // them in the chain.
    const Attrs before{{"Version", QStringLiteral("4.0")}, {"Serie", em.serie.trimmed()}, {"Folio", folio},
                       {"Fecha", fecha}};
    const Attrs after{{"SubTotal", QStringLiteral("0")},          {"Moneda", QStringLiteral("XXX")},
                      {"Total", QStringLiteral("0")},             {"TipoDeComprobante", QStringLiteral("T")},
                      {"Exportacion", QStringLiteral("01")},      {"LugarExpedicion", em.cp.trimmed()}};
    const Attrs emisor{{"Rfc", em.rfc}, {"Nombre", em.nombre}, {"RegimenFiscal", em.regimen}};
    const Attrs receptor{{"Rfc", re.rfc}, {"Nombre", re.nombre}, {"DomicilioFiscalReceptor", re.cp},
                         {"RegimenFiscalReceptor", re.regimen}, {"UsoCFDI", d.strClaveUsoCFDI}};

    // The lines are read into memory once, as they are needed twice: for the chain and again for
    // the XML body.
    std::vector<Attrs> conceptos;
    QSqlQuery lines = qv::run(ctx.local, QStringLiteral("select clv_producto, code, qty, clv_unidad, unid, desc_short "
                                                        "from parts order by seq"));
    while (lines.next())
        conceptos.push_back({{"ClaveProdServ", qv::text(lines, QStringLiteral("clv_producto")).trimmed()},
                              {"NoIdentificacion", qv::text(lines, QStringLiteral("code")).trimmed()},
                              {"Cantidad", cantidadText(lines.value(2).toDouble())},
                              {"ClaveUnidad", qv::text(lines, QStringLiteral("clv_unidad")).trimmed()},
                              {"Unidad", qv::text(lines, QStringLiteral("unid"))},
                              {"Descripcion", qv::text(lines, QStringLiteral("desc_short"))},
                              {"ValorUnitario", QStringLiteral("0")},
                              {"Importe", QStringLiteral("0")},
                              {"ObjetoImp", QStringLiteral("01")}});

    // A total distance of 0 gives an empty text, which leaves the attribute out instead of writing
    // "0.00".
    const Attrs cartaPorte{{"Version", QStringLiteral("3.1")},
                           {"IdCCP", idCcp},
                           {"TranspInternac", internacional},
                           {"TotalDistRec", tot.distancia > 0 ? Dec6::fromDouble(tot.distancia, -2).toString(2) : QString()}};
    const Attrs mercancias{{"PesoBrutoTotal", Dec6::fromDouble(tot.pesoBruto, -3).toString(3)},
                           {"UnidadPeso", d.UnidadPeso.trimmed()},
                           {"NumTotalMercancias", QString::number(tot.mercancias)}};
    const Autotransporte &t = d.transporte;
    const Attrs autotransporte{{"PermSCT", t.PermSCT.trimmed()}, {"NumPermisoSCT", t.NumPermisoSCT.trimmed()}};
    const Attrs vehiculo{{"ConfigVehicular", t.ConfigVehicular.trimmed()},
                         {"PesoBrutoVehicular", fixed(t.PesoBrutoVehicular, 2)},
                         {"PlacaVM", t.PlacaVM.trimmed()},
                         {"AnioModeloVM", t.AnioModeloVM.trimmed()}};
    const Attrs seguros{{"AseguraRespCivil", t.AseguraRespCivil}, {"PolizaRespCivil", t.PolizaRespCivil.trimmed()}};

    // The chain, in the order of the CFDI's and the complement's stylesheets.
    CadenaOriginal c;
    addAll(c, before);
    c.add(ctx.certificado->FNoCertificado_F);
    addAll(c, after);
    // Without a related UUID the relation key stays out of the chain too, even if it is set.
    if (related)
        c.add(d.claveRelacion.trimmed()).add(d.uuidRelacionado.trimmed());
    addAll(c, emisor);
    addAll(c, receptor);
    for (const Attrs &k : conceptos)
        addAll(c, k);
    addAll(c, cartaPorte);
    // Each place is followed at once by its own address, the same nesting the XML has below; two
    // separate loops would give another chain.
    for (const Ubicacion &u : d.ubicaciones) {
        addAll(c, ubicacionAttrs(u));
        addAll(c, domicilioAttrs(u));
    }
    addAll(c, mercancias);
    for (const Mercancia &m : d.mercancias)
        addAll(c, mercanciaAttrs(m));
    addAll(c, autotransporte);
    addAll(c, vehiculo);
    addAll(c, seguros);
    for (const FiguraTransporte &f : d.figuras)
        addAll(c, figuraAttrs(f));

    ResultadoCfdi result;
    result.cadena = c.finished();
    // The seal covers the chain as it stands here, so the attribute lists must not change between
    // this call and the writing below.
    result.sello = SellarCadenaOriginal(result.cadena, ctx.llave, ctx.certificado->certificadoDer, ctx.PATH_TMP);

    EscritorCfdi x(&result.xml);
    abrirComprobante(x, before, result.sello, *ctx.certificado, after,
                     {QStringLiteral("cartaporte31"), QLatin1String(CartaPorteNamespace), QLatin1String(CartaPorteSchema)});
    escribirCuerpoSinImpuestos(x, d.claveRelacion, d.uuidRelacionado, emisor, receptor, conceptos);
    x.start("cartaporte31:CartaPorte");
    x.attrs(cartaPorte);
    x.start("cartaporte31:Ubicaciones");
    for (const Ubicacion &u : d.ubicaciones) {
        x.start("cartaporte31:Ubicacion");
        x.attrs(ubicacionAttrs(u));
        x.element("cartaporte31:Domicilio", domicilioAttrs(u));
        x.end();
    }
    x.end();
    x.start("cartaporte31:Mercancias");
    x.attrs(mercancias);
    for (const Mercancia &m : d.mercancias)
        x.element("cartaporte31:Mercancia", mercanciaAttrs(m));
    // The vehicle data belong inside Mercancias, after the goods, so that element is still open
    // here and is closed by the second of the two end calls that follow.
    x.start("cartaporte31:Autotransporte");
    x.attrs(autotransporte);
    x.element("cartaporte31:IdentificacionVehicular", vehiculo);
    x.element("cartaporte31:Seguros", seguros);
    x.end();
    x.end();
    // With no figures the whole element is omitted; the chain loop above added nothing for them
    // either.
    if (!d.figuras.empty()) {
        x.start("cartaporte31:FiguraTransporte");
        for (const FiguraTransporte &f : d.figuras)
            x.element("cartaporte31:TiposFigura", figuraAttrs(f));
        x.end();
    }
    // This closes CartaPorte, and the next call closes the element around it, which was opened by
    // the calls before the complement.
    x.end();
    x.end();
    terminarXml(x, result, ctx.PATH_TMP + QLatin1String(TrasladoFileName), QStringLiteral("del traslado"));
    return result;
}

} // namespace qv::cfdi
