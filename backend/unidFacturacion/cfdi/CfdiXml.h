#pragma once
// The CFDI 4.0 invoice ("I") and credit note ("E") of the sale in the terminal's
// working copy (`parts`, `parts_impuestos`), sealed and written as
// PATH_TMP + "xml_factura.xml".
//
// The XML and its original chain are built from the same values in one pass:
// attributes in the order the SAT's stylesheet reads them, empty optional ones
// left out, a "|" removed from every value. Line amounts are rounded half to even
// to six decimals when several taxes per product are on or maximum precision is
// asked for (two otherwise), document amounts to two. The program-wide rounding
// digit is six decimals for the time of a six-decimal build and two again when it
// ends, on every path.
//
// Transferred taxes of the document are one row per (Impuesto, TipoFactor,
// TasaOCuota), exempt ones per (Impuesto, "Exento"), so IVA and IEPS at one rate
// never merge; retentions are one row per Impuesto. A concept's retentions and the
// document's are computed on the same base; IVA is withheld only on concepts that
// transfer IVA at a rate above 0, on that IVA's base and never above its rate. Each
// tax is its base times its rate. SubTotal and Descuento are the sums of the
// concepts' amounts in every mode; Total = SubTotal - Descuento + transferred -
// retained.
//
// Nothing is shown: a failure of the seal, a query or the file throws, and the
// previous "xml_factura.xml" stays as it was.
#include "cfdi/Decimal6.h"
#include "core/money/Currency.h"
#include "ssl/CertificadoEmpresa.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::cfdi {

inline constexpr const char *CfdiNamespace = "http://www.sat.gob.mx/cfd/4";
inline constexpr const char *CfdiSchemaLocation =
    "http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd";
inline constexpr const char *InvoiceFileName = "xml_factura.xml";

// The arguments of create_xml, in the callers' order.
struct ArgumentosCfdi {
    int nIDCliente = 0;
    QString nNoFolio;            // "S/D" for previews
    QString strFormaPago;
    QString strCondicionpago;
    QString strClaveUsoCDFI;
    Currency cIvaPtv;            // no effect on the document
    Currency cSubTotalNeto;      // no effect: SubTotal is the sum of the concepts
    Currency cDescuento;         // above 0 turns the discount attributes on (the amount is the lines')
    QString strMetodopago;
    int nIDRetIVA = 0;           // CAT_TAXES key of an IVA retention, 0 for none
    Currency cSumaRetIVA;        // no effect on the document
    QString strCuenta;           // no effect on the document
    QString strTipoDocumento = QStringLiteral("I");
    QString claveRelacion;
    QStringList strUuidRelacionados;
    bool bMaxPrecicion = false;
    bool bChangetime = false;
    QDate dtDate;
    QTime dtTime;
};

// One row of the document's tax groups (memTraslado / memRetenciones).
struct FilaImpuesto {
    QString clave;      // Impuesto
    QString factor;     // TipoFactor
    QString tasa_cuota; // TasaOCuota ("-1" for the exempt row)
    Dec6 base;
    Dec6 sumaIva;
};

struct ContextoCfdi {
    QSqlDatabase main;
    QSqlDatabase local;
    int idCompany = 1;
    int *FNO_DIGITS = nullptr;   // the program-wide rounding digit, switched for the build
    bool multiImpuesto = false;  // CONFIG.B_MUTIIMPUESTOS
    const CertificadoEmpresa *certificado = nullptr;
    LlaveSello llave;
    QString PATH_TMP;            // ends with a separator
    QDateTime now = QDateTime::currentDateTime();
};

struct ResultadoCfdi {
    QString path;                // PATH_TMP + "xml_factura.xml"
    QByteArray sello;
    QString cadena;              // the original chain that was sealed
    std::vector<FilaImpuesto> memTraslado;
    std::vector<FilaImpuesto> memRetenciones;
    // The retentions per Impuesto and the rate each concept withheld at: IVA on 8 %
    // concepts is withheld at a rate of its own, which one row per Impuesto hides.
    std::vector<FilaImpuesto> retencionesPorTasa;
    QByteArray xml;              // the bytes written
};

// Builds, seals and writes the document. Throws FacturaError or qv::DbError.
ResultadoCfdi create_xml(const ContextoCfdi &ctx, const ArgumentosCfdi &args);
// The main data module's connections, company, settings, rounding digit and work
// folder with the certificate data of generate_data_certificado.
ContextoCfdi contextoDe(TdmData &dm, const CertificadoEmpresa &cert);
// The same over the main data module's connections, company, settings and rounding
// digit, with the certificate data of generate_data_certificado; the seal is kept in
// `cert.fSelloDigitalCalculado_F`.
ResultadoCfdi create_xml(TdmData &dm, CertificadoEmpresa &cert, const ArgumentosCfdi &args);

// A quantity as the CFDI writes it: at most six decimals, no exponent, no trailing zeros.
QString cantidadText(double qty);

} // namespace qv::cfdi
