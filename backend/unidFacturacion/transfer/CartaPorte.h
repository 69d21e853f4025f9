#pragma once
// The transfer document: a CFDI 4.0 of kind "T" with the Carta Porte 3.1 transport
// complement for road transport, sealed and written as PATH_TMP +
// "xml_factura_comple.xml".
//
// The document is the one the SAT publishes: no payment form, method or conditions,
// currency "XXX" with subtotal and total 0, "Exportacion" 01, concepts that are not
// objects of tax ("01") at value 0, the receiver's tax domicile and regime, CFDI use
// "S01", and the complement with its "IdCCP" ("CCC" and 33 hexadecimal digits in
// the 8-4-4-4-12 form). Attributes are written and chained in the order the SAT's
// stylesheet reads them, empty ones left out. Weights carry three decimals,
// distances and values two, quantities at most six, whatever the rounding digit.
//
// Nothing is shown: a failure of the seal, a query or the file throws, and the
// previous file stays as it was.
#include "cfdi/CfdiXml.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace qv::cfdi {

inline constexpr const char *CartaPorteNamespace = "http://www.sat.gob.mx/CartaPorte31";
inline constexpr const char *CartaPorteSchema = "http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte31.xsd";
inline constexpr const char *CartaPorte20Namespace = "http://www.sat.gob.mx/CartaPorte20";
// The work file, shared with the payment complement: each build overwrites it.
inline constexpr const char *TrasladoFileName = "xml_factura_comple.xml";

// A place of the trip (memUbicacion).
struct Ubicacion {
    QString TipoUbicacion;             // "Origen" or "Destino"
    QString RFCRemitenteDestinatario, NombreRemitenteDestinatario;
    QString Pais, Estado, Municipio, Localidad, Colonia, CodigoPostal;
    QString NumeroInterior, NumeroExterior, Calle, Referencia;
    QString FechaHoraSalidaLlegada;    // yyyy-MM-ddTHH:mm:ss
    QString DistanciaRecorrida;        // kilometres from the previous place; empty for the origin
};

// Goods carried (memMercancia). Numbers are kept as the editor shows them.
struct Mercancia {
    int id_prod = -1;                  // -1 typed by hand
    QString BienesTransp, Descripcion, Cantidad, ClaveUnidad, Unidad, PesoEnKg, ValorMercancia, Moneda;
    QString materialpeligroso;         // "No" for goods typed by hand, empty for loaded ones
};

// A driver (memFigTransporte).
struct FiguraTransporte {
    QString NombreFigura, NumLicencia, RFCFigura, TipoFigura, descFigura;
};

// The vehicle with its permit and insurance (tab "Datos de transporte").
struct Autotransporte {
    QString PermSCT, NumPermisoSCT;
    QString ConfigVehicular, PesoBrutoVehicular, PlacaVM, AnioModeloVM;
    QString AseguraRespCivil, PolizaRespCivil;
};

struct DocumentoTraslado {
    int nIDCliente = 0;
    QString nNoFolio;
    QString strClaveUsoCFDI = QStringLiteral("S01");
    QString claveRelacion, uuidRelacionado;
    QString TranspInternac = QStringLiteral("No"); // "No" or "Si"
    QString UnidadPeso = QStringLiteral("KGM");
    std::vector<Ubicacion> ubicaciones;
    std::vector<Mercancia> mercancias;
    std::vector<FiguraTransporte> figuras;
    Autotransporte transporte;
    QString IdCCP;                     // empty: a new one for the build
};

struct TotalesTraslado {
    double distancia = 0;              // sum of the destinations' distances, each at two decimals
    double pesoBruto = 0;              // sum of the goods' weights, each at three decimals
    int mercancias = 0;
};
// total_distancia and total_mercancias: the numbers of blank texts count as 0.
TotalesTraslado totalesTraslado(const DocumentoTraslado &d);

// A number typed or shown in the editor ("1,5" or "1.5"); 0 when it is not one.
double numeroTexto(const QString &text);
// A new complement identifier in the published form.
QString nuevoIdCCP();

// Builds, seals and writes the document from the working copy's concept lines and
// `d`. Throws FacturaError or qv::DbError.
ResultadoCfdi create_xml_complemento(const ContextoCfdi &ctx, const DocumentoTraslado &d);

} // namespace qv::cfdi
