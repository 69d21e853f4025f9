/*
 * Supplies the pieces from which CFDI documents are put together: issuer and receiver data, tax
 * grouping, and the opening, body and saving of the XML. Tax rows are gathered with grupoImpuesto
 * and grupoRetencion, then written twice by ImpuestosDocumento, once into the original string and
 * once into the XML. Both outputs use the same rows and formatting helpers, because the seal is
 * computed over the string and must agree with the document. A document starts with
 * abrirComprobante, which takes the finished seal, and ends with terminarXml, which writes the
 * file through guardarXml.
 */
#include "cfdi/PartesCfdi.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/FacturaTipos.h"

#include <QFile>
#include <cstdio>

namespace qv::cfdi {

Emisor leerEmisor(const QSqlDatabase &main, int idCompany)
{
    qv::CommittedReads reads(main);
    const auto rows = reads.rows(QStringLiteral("select c.rfc, c.nombre, c.cp, sr.clave clave_regimen, "
                                                "coalesce(c.serie_factura,'') serie from cat_company c "
                                                "left join sat_regimenfiscal sr on sr.id = c.id_regimenfiscal "
                                                "where c.id = ?"),
                                 {idCompany});
    if (rows.empty())
        throw FacturaError(QStringLiteral("No se encontraron los datos de la empresa."));
    const QVariantList &r = rows.front();
    // The values fill Emisor by position, so the select list and the struct's fields must keep the
    // same order.
    return {qv::dbText(r[0]), qv::dbText(r[1]), qv::dbText(r[2]).trimmed(), qv::dbText(r[3]),
            qv::dbText(r[4]).trimmed()};
}

Receptor leerReceptor(const QSqlDatabase &main, int idCliente)
{
    qv::CommittedReads reads(main);
    const auto rows =
        reads.rows(QStringLiteral("select c.rfc, c.name, c.codepost, r.clave clv_regimen, c.id_retisr "
                                  "from cat_clients c left join sat_regimenfiscal r on r.id = c.id_regimenfiscal "
                                  "where c.id = ?"),
                   {idCliente});
    if (rows.empty())
        throw FacturaError(QStringLiteral("No se encontraron los datos del cliente."));
    const QVariantList &r = rows.front();
    // An empty or non-numeric id_retisr becomes 0, since toInt gives 0 on failure.
    return {qv::dbText(r[0]).trimmed(), qv::dbText(r[1]), qv::dbText(r[2]).trimmed(), qv::dbText(r[3]),
            qv::dbText(r[4]).trimmed().toInt()};
}

// An exempt transfer states only Base, Impuesto and TipoFactor; tasa and importe are ignored for
// it. The order of the pairs is also the order in which they enter the original string.
Attrs trasladoAttrs(const QString &base, const QString &impuesto, const QString &factor, const QString &tasa,
                    const QString &importe, bool exento)
{
    Attrs a{{"Base", base}, {"Impuesto", impuesto}, {"TipoFactor", factor}};
    if (!exento) {
        a.push_back({"TasaOCuota", tasa});
        a.push_back({"Importe", importe});
    }
    return a;
}

// Finds the row for this tax, factor and rate, or appends one with zero sums. The reference points
// into the vector, so it must not be kept across another call that may append and move the rows.
FilaImpuesto &grupoImpuesto(std::vector<FilaImpuesto> &rows, const QString &clave, const QString &factor,
                            const QString &tasa)
{
    for (FilaImpuesto &r : rows)
        if (r.clave == clave && r.factor == factor && r.tasa_cuota == tasa)
            return r;
    rows.push_back({clave, factor, tasa, {}, {}});
    return rows.back();
}

// Groups by tax key alone, because a document-level withholding states just Impuesto and Importe.
// Two rates of one tax therefore share a row, which keeps the factor and rate of the first. The
// reference has the same short life as in grupoImpuesto.
FilaImpuesto &grupoRetencion(std::vector<FilaImpuesto> &rows, const QString &clave, const QString &factor,
                             const QString &tasa)
{
    for (FilaImpuesto &r : rows)
        if (r.clave == clave)
            return r;
    rows.push_back({clave, factor, tasa, {}, {}});
    return rows.back();
}

namespace {

// Rounding happens only on output, so the groups add up at full precision: 10.004 + 10.004 is
// written as 20.01, not 20.00.
QString dos(Dec6 v) { return v.roundTo(-2).toString(2); }

Attrs traslado(const FilaImpuesto &r)
{
    // A rate of "-1" is the mark of an exempt row and is never written out.
    return trasladoAttrs(dos(r.base), r.clave, r.factor, r.tasa_cuota, dos(r.sumaIva), r.tasa_cuota == QLatin1String("-1"));
}

Attrs retencion(const FilaImpuesto &r) { return {{"Impuesto", r.clave}, {"Importe", dos(r.sumaIva)}}; }

} // namespace

// In the string each total follows its rows, withholdings before transfers, while in the XML the
// totals are attributes ahead of them. The conditions here must stay equal to those in xml(), or
// the seal would cover a different text.
void ImpuestosDocumento::cadena(CadenaOriginal &c) const
{
    // Concepts that withhold make the document withhold, even when it adds up to less than a cent.
    if (!retenciones.empty()) {
        for (const FilaImpuesto &r : retenciones)
            addAll(c, retencion(r));
        c.add(dos(totalRetenidos));
    }
    for (const FilaImpuesto &r : traslados)
        addAll(c, traslado(r));
    // With exempt transfers alone there is no total to state, so it is left out rather than given
    // as 0.00.
    if (nonExemptSeen)
        c.add(dos(totalTrasladados));
}

void ImpuestosDocumento::xml(EscritorCfdi &x) const
{
    // A document without taxes has no (empty) Impuestos element.
    if (retenciones.empty() && traslados.empty())
        return;
    x.start("cfdi:Impuestos");
    if (!retenciones.empty())
        x.attr("TotalImpuestosRetenidos", dos(totalRetenidos));
    // Attributes have to be written before the first child element, so both totals precede the row
    // lists.
    if (nonExemptSeen)
        x.attr("TotalImpuestosTrasladados", dos(totalTrasladados));
    if (!retenciones.empty()) {
        x.start("cfdi:Retenciones");
        for (const FilaImpuesto &r : retenciones)
            x.element("cfdi:Retencion", retencion(r));
        x.end();
    }
    if (!traslados.empty()) {
        x.start("cfdi:Traslados");
        for (const FilaImpuesto &r : traslados)
            x.element("cfdi:Traslado", traslado(r));
        x.end();
    }
    x.end();
}

// Leaves cfdi:Complemento open: the caller goes on writing inside it and closes it before the
// document is ended.
void escribirCuerpoSinImpuestos(EscritorCfdi &x, const QString &tipoRelacion, const QString &uuidRelacionado,
                                const Attrs &emisor, const Attrs &receptor, const std::vector<Attrs> &conceptos)
{
    if (!uuidRelacionado.trimmed().isEmpty()) {
        x.start("cfdi:CfdiRelacionados");
        x.attr("TipoRelacion", tipoRelacion.trimmed());
        x.element("cfdi:CfdiRelacionado", {{"UUID", uuidRelacionado.trimmed()}});
        x.end();
    }
    x.element("cfdi:Emisor", emisor);
    x.element("cfdi:Receptor", receptor);
    x.start("cfdi:Conceptos");
    for (const Attrs &k : conceptos)
        x.element("cfdi:Concepto", k);
    x.end();
    x.start("cfdi:Complemento");
}

// The root's start tag is still open on return, with before, the seal and certificate, and after
// written in that order. A complement's namespace is declared here on the root, and its namespace
// and schema are appended as one more pair to schemaLocation.
void abrirComprobante(EscritorCfdi &x, const Attrs &before, const QByteArray &sello, const CertificadoEmpresa &cert,
                      const Attrs &after, const Complemento &complemento)
{
    x.w.writeStartDocument(QStringLiteral("1.0"));
    x.start("cfdi:Comprobante");
    x.w.writeAttribute(QStringLiteral("xmlns:cfdi"), QLatin1String(CfdiNamespace));
    x.w.writeAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    QString location = QLatin1String(CfdiSchemaLocation);
    if (!complemento.prefix.isEmpty()) {
        x.w.writeAttribute(QStringLiteral("xmlns:xs"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
        x.w.writeAttribute(QStringLiteral("xmlns:") + complemento.prefix, complemento.ns);
        location += QLatin1Char(' ') + complemento.ns + QLatin1Char(' ') + complemento.schema;
    }
    x.w.writeAttribute(QStringLiteral("xsi:schemaLocation"), location);
    x.attrs(before);
    x.attr("Sello", QString::fromLatin1(sello));
    x.attr("NoCertificado", cert.FNoCertificado_F);
    x.attr("Certificado", cert.FCertificado_F);
    x.attrs(after);
}

void terminarXml(EscritorCfdi &x, ResultadoCfdi &r, const QString &path, const QString &what)
{
    x.end();
    x.w.writeEndDocument();
    // Checked once after the end of the document, which covers every earlier write because the
    // writer keeps its error state. What gets saved is r.xml, so x must have been writing into it.
    if (x.w.hasError())
        throw FacturaError(QStringLiteral("No se pudo escribir el XML ") + what + QLatin1Char('.'));
    r.path = path;
    guardarXml(r.path, r.xml);
}

void guardarXml(const QString &path, const QByteArray &xml)
{
    // A work file, built again for every document and read back at once: it is
    // written whole under another name and renamed over the old one, without the
    // wait for the disk that a save file's commit adds.
    const QString part = path + QStringLiteral(".part");
    // The temporary name lies in the same directory, so the rename stays within one file system.
    QFile file(part);
    // A short write counts as failure, and flush brings out errors still held in the buffer before
    // the old file is replaced.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml) == xml.size() &&
                         file.flush();
    file.close();
    // If any step fails, the partial file is removed and a document already at path keeps its
    // content.
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        throw FacturaError(QStringLiteral("No se pudo escribir el archivo: ") + path);
    }
}

} // namespace qv::cfdi
