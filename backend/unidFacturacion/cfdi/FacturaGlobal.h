#pragma once
// The global invoice to the public in general: one CFDI 4.0 "I" with one concept
// per sales note staged in the working copy (NotasFactura.h) and the period the
// notes cover (cfdi:InformacionGlobal), sealed and written as
// PATH_TMP + "xml_factura.xml".
//
// Amounts are rounded half to even to two decimals. A concept carries Descuento
// whenever the discount taken for it is above 0, so the document's Descuento is
// always the sum of the concepts' and Total = SubTotal - Descuento + taxes. With tax
// object "02" a concept is the note's net amount before discount, and a note without
// tax rows is no object of tax ("01"); with "03" it is the note's total, already net
// of its discount, and carries no Descuento. Tax rows are grouped by (Impuesto,
// TipoFactor, TasaOCuota).
#include "cfdi/CfdiXml.h"

namespace qv::cfdi {

// What Tfrmperiodicidad asks.
struct Periodicidad {
    QString FstrP;      // sat_glob_periodo.clave: Periodicidad
    QString FstrM;      // SAT_GLOB_PER_MES.clave: Meses
    QString FstrYear_;  // Año, as typed
    QDate fecha;
    QTime hora;
    QString objetoImp = QStringLiteral("02"); // "02" or "03"
};

struct ArgumentosGlobal {
    int nIDCliente = 0;
    QString nNoFolio;   // "S/D" for previews
    QString strFormaPago;
    QString strClaveUsoCDFI;
    QString strMetodopago;
};

// The periodicities and months of the dialog: "clave) name" and "clave)name".
QStringList periodicidades(const QSqlDatabase &main);
QStringList mesesPeriodo(const QSqlDatabase &main);
// The catalogue key of a chosen item (the text before ")"), empty when the key is not in the table.
QString clavePeriodo(const QSqlDatabase &main, const QString &item, bool meses);

// Writes the tax object into every working-copy line, then builds, seals and writes
// the document. Throws FacturaError or qv::DbError.
ResultadoCfdi create_xml_facturaglobal_RGL(const ContextoCfdi &ctx, const ArgumentosGlobal &a, const Periodicidad &p);

} // namespace qv::cfdi
