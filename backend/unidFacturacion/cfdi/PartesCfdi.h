#pragma once
// What every CFDI builder shares: the issuer and receiver rows, the XML writer
// whose optional attributes are left out when empty, and attribute lists written
// once for both the XML and the original chain, in the order the SAT's
// stylesheet reads them.
#include "cfdi/CfdiXml.h"
#include "ssl/Sello.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QXmlStreamWriter>
#include <utility>
#include <vector>

namespace qv::cfdi {

struct Emisor {
    QString rfc, nombre, cp, regimen, serie;
};
struct Receptor {
    QString rfc, nombre, cp, regimen;
    int idRetIsr = 0;
};
// The company row, or FacturaError when it is missing. Throws qv::DbError.
Emisor leerEmisor(const QSqlDatabase &main, int idCompany);
// The client row, or FacturaError when it is missing. Throws qv::DbError.
Receptor leerReceptor(const QSqlDatabase &main, int idCliente);

// An element's attributes in the order the XML writes them and the chain reads them.
using Attrs = std::vector<std::pair<const char *, QString>>;

inline void addAll(CadenaOriginal &c, const Attrs &list)
{
    for (const auto &[name, value] : list)
        c.add(value);
}

class EscritorCfdi {
public:
    explicit EscritorCfdi(QByteArray *out) : w(out) { w.setAutoFormatting(false); }
    void start(const char *name) { w.writeStartElement(QLatin1String(name)); }
    void end() { w.writeEndElement(); }
    // Optional attributes that are empty are left out.
    void attr(const char *name, const QString &value)
    {
        const QString v = CfdiValue(value);
        if (!v.trimmed().isEmpty())
            w.writeAttribute(QString::fromUtf8(name), v);
    }
    void attrs(const Attrs &list)
    {
        for (const auto &[name, value] : list)
            attr(name, value);
    }
    // An element without children.
    void element(const char *name, const Attrs &list)
    {
        start(name);
        attrs(list);
        end();
    }
    QXmlStreamWriter w;
};

// A transferred tax: Base, Impuesto, TipoFactor, and TasaOCuota and Importe unless exempt.
Attrs trasladoAttrs(const QString &base, const QString &impuesto, const QString &factor, const QString &tasa,
                    const QString &importe, bool exento);

// The document's tax row of (Impuesto, TipoFactor, TasaOCuota), added with zero sums
// when missing: IVA and IEPS at one rate never merge, exempt rows go by ("Exento", "-1").
FilaImpuesto &grupoImpuesto(std::vector<FilaImpuesto> &rows, const QString &clave, const QString &factor,
                            const QString &tasa);

// The document's retention row of a tax, added with zero sums when missing: one row
// per Impuesto whatever the factor and rate of its concepts or documents.
FilaImpuesto &grupoRetencion(std::vector<FilaImpuesto> &rows, const QString &clave, const QString &factor,
                             const QString &tasa);

// The document's taxes (cfdi:Impuestos) from its groups, amounts with two decimals:
// retentions with their total when any is above 0, the transferred rows, and their
// total when a non-exempt tax was seen; nothing at all when there are neither.
// Chain and XML list the same values.
struct ImpuestosDocumento {
    const std::vector<FilaImpuesto> &traslados, &retenciones;
    Dec6 totalTrasladados, totalRetenidos;
    bool nonExemptSeen = false;
    void cadena(CadenaOriginal &c) const;
    void xml(EscritorCfdi &x) const;
};

// Opens the document element: the CFDI namespaces (with a complement's prefix and
// schema when given) and its attributes around the seal and the certificate.
struct Complemento {
    QString prefix, ns, schema;
};
void abrirComprobante(EscritorCfdi &x, const Attrs &before, const QByteArray &sello, const CertificadoEmpresa &cert,
                      const Attrs &after, const Complemento &complemento = {});
// The body of a document whose concepts carry no taxes (a payment complement, a
// transfer): the related UUID when given, issuer, receiver and concepts; then
// opens cfdi:Complemento for the caller's complement.
void escribirCuerpoSinImpuestos(EscritorCfdi &x, const QString &tipoRelacion, const QString &uuidRelacionado,
                                const Attrs &emisor, const Attrs &receptor, const std::vector<Attrs> &conceptos);
// Closes the document and writes it as `path`; FacturaError (`what`) when the writer failed.
void terminarXml(EscritorCfdi &x, ResultadoCfdi &r, const QString &path, const QString &what);

// Writes the bytes to the path, whole or not at all; FacturaError when it cannot.
void guardarXml(const QString &path, const QByteArray &xml);

} // namespace qv::cfdi
