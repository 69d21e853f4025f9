/*
 * Turns the attributes of a Carta Porte element into name and value lists that the caller stores
 * as staging columns and rows. The entry point finds the complement, fixes its namespace for the
 * later look-ups, then passes five groups in turn through one attribute reader. No state is kept
 * between calls, and rows leave only through the `store` callback. The document must have been
 * parsed with namespace processing, since Qt otherwise leaves namespace URI and local name empty
 * and nothing would match.
 */
#include "printout/TrasladoPrintout.h"

#include "cfdi/CfdiXml.h"
#include "transfer/CartaPorte.h"

#include <QStringList>

namespace qv::cfdi {

namespace {

// Looks up direct children in one fixed namespace. A null parent has no children in Qt's DOM, so
// look-ups can be chained without testing each step: a missing element gives a null element or an
// empty list.
struct Lector {
    QString ns;
    QDomElement child(const QDomElement &parent, const char *local) const
    {
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.namespaceURI() == ns && e.localName() == QLatin1String(local))
                return e;
        return {};
    }
    QList<QDomElement> children(const QDomElement &parent, const char *local) const
    {
        QList<QDomElement> out;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.namespaceURI() == ns && e.localName() == QLatin1String(local))
                out << e;
        return out;
    }
};

// One attribute of a group: required ones end the group when missing.
struct Campo {
    // Names both the XML attribute and the staging column. Rows keep this pointer, not a copy, so
    // the text must outlive them, as string literals do.
    const char *column;
    bool required;
};

// Reads the fields in order into `row`; false at the first required one missing.
bool leer(const QDomElement &e, std::initializer_list<Campo> fields, ColumnasStaging &row)
{
    for (const Campo &f : fields) {
        const QString name = QLatin1String(f.column);
        // An attribute that is present but empty counts as found, even a required one. A null
        // element fails at its first required field.
        if (e.isNull() || !e.hasAttribute(name)) {
            if (f.required)
                return false;
            // Empty, not null, so a template joining it with other text still prints.
            row.append({f.column, QStringLiteral("")});
            continue;
        }
        row.append({f.column, e.attribute(name)});
    }
    return true;
}

} // namespace

void leerCartaPorte(const QDomElement &comprobante, ColumnasStaging &header, const FilaStaging &store)
{
    QDomElement complemento;
    for (QDomElement e = comprobante.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.namespaceURI() == QLatin1String(CfdiNamespace) && e.localName() == QLatin1String("Complemento"))
            complemento = e;
    QDomElement carta;
    for (QDomElement e = complemento.firstChildElement(); !e.isNull() && carta.isNull(); e = e.nextSiblingElement())
        for (const char *ns : {CartaPorteNamespace, "http://www.sat.gob.mx/CartaPorte30", CartaPorte20Namespace})
            if (e.namespaceURI() == QLatin1String(ns) && e.localName() == QLatin1String("CartaPorte"))
                carta = e;
    if (carta.isNull())
        return;
    // Bound to the version found, so a 2.0 complement is searched for 2.0 children only.
    const Lector r{carta.namespaceURI()};
    const QDomElement mercancias = r.child(carta, "Mercancias");
    const QDomElement auto_ = r.child(mercancias, "Autotransporte");

    // 1. Header: every value required, in this order.
    leer(carta, {{"Version", true}, {"TranspInternac", true}, {"TotalDistRec", true}}, header)
        && leer(mercancias, {{"PesoBrutoTotal", true}, {"UnidadPeso", true}, {"NumTotalMercancias", true}}, header)
        && leer(auto_, {{"PermSCT", true}, {"NumPermisoSCT", true}}, header);

    // 2. Locations; the address is the location's first child element.
    for (const QDomElement &u : r.children(r.child(carta, "Ubicaciones"), "Ubicacion")) {
        // Location and address share one row, stored only when both reads succeed. A location
        // without an address fails on Pais, and the break then ends the group.
        ColumnasStaging row;
        const QDomElement dom = u.firstChildElement();
        if (!leer(u, {{"TipoUbicacion", true}, {"RFCRemitenteDestinatario", true}, {"NombreRemitenteDestinatario", true},
                      {"FechaHoraSalidaLlegada", true}, {"DistanciaRecorrida", false}},
                  row)
            || !leer(dom, {{"Calle", false}, {"NumeroExterior", false}, {"NumeroInterior", false}, {"Colonia", false},
                           {"Localidad", false}, {"Municipio", false}, {"Estado", false}, {"Pais", true},
                           {"CodigoPostal", true}},
                     row))
            break;
        store("tblxmlubicaciones", row);
    }

    // 3. Goods.
    for (const QDomElement &m : r.children(mercancias, "Mercancia")) {
        ColumnasStaging row;
        if (!leer(m, {{"BienesTransp", true}, {"ClaveUnidad", true}, {"Unidad", true}, {"Cantidad", true},
                      {"Descripcion", true}, {"PesoEnKg", true}, {"ValorMercancia", true}, {"Moneda", true},
                      {"MaterialPeligroso", false}},
                  row))
            break;
        store("tblxmlmercancia", row);
    }

    // 4. Vehicle and insurance: one row, with what was read before a missing value.
    {
        // With the vehicle complete and PolizaRespCivil missing, the row holds four columns and is
        // still stored; with ConfigVehicular missing it stays empty and is skipped.
        ColumnasStaging row;
        leer(r.child(auto_, "IdentificacionVehicular"), {{"ConfigVehicular", true}, {"PlacaVM", true}, {"AnioModeloVM", true}},
             row)
            && leer(r.child(auto_, "Seguros"), {{"AseguraRespCivil", true}, {"PolizaRespCivil", true}}, row);
        if (!row.isEmpty())
            store("tblxmlautotransporte", row);
    }

    // 5. Transport figures.
    for (const QDomElement &f : r.children(r.child(carta, "FiguraTransporte"), "TiposFigura")) {
        // No field here is required, so each figure gives a row of four columns, blank where the
        // attribute is absent.
        ColumnasStaging row;
        leer(f, {{"TipoFigura", false}, {"RFCFigura", false}, {"NumLicencia", false}, {"NombreFigura", false}}, row);
        store("tblxmlTiposFigura", row);
    }
}

} // namespace qv::cfdi
