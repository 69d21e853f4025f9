#pragma once
// The payment complement: a CFDI 4.0 of kind "P" with the Pagos 2.0 complement,
// sealed and written as PATH_TMP + "xml_factura_comple.xml".
//
// The caller stages the payment: the single concept in the working copy (`parts`),
// the invoices paid (DocumentoPagado), and their taxes prorated to the amount paid
// in `tblxmlpagosImpuestos` (refreshimpuetos). Bases and amounts are rounded half to
// even to the currency's two decimals, whatever the program-wide rounding digit,
// before they are summed, so the payment's groups and totals are exactly the sums of
// the documents' rows.
//
// The payment's transferred taxes are grouped by (Impuesto, TipoFactor, TasaOCuota),
// so IVA and IEPS at one rate stay apart; retentions by Impuesto alone.
// The VAT totals of the Totales element follow the rows of IVA: whenever the 0 %
// base is written, so is its amount ("0.00"). A document paid without tax rows is
// not an object of tax ("01"). Nothing is shown: failures throw FacturaError or
// qv::DbError and the previous file stays.
#include "cfdi/CfdiXml.h"

#include <QDate>
#include <QTime>
#include <vector>

namespace qv::cfdi {

inline constexpr const char *PagosNamespace = "http://www.sat.gob.mx/Pagos20";
inline constexpr const char *ComplementFileName = "xml_factura_comple.xml";

// One invoice paid (memCfdiRelacion).
struct DocumentoPagado {
    int id = 0;         // row number
    int id_doc = 0;     // the key of its rows in tblxmlpagosImpuestos (id_relation)
    int id_factura = 0; // ELECTRONIC_BILL.ID
    QString uid;
    QString folio;
    QString moneda = QStringLiteral("MXN");
    QString metodopago;
    int NumParcialidad = 1;
    Currency ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto;
};

struct ArgumentosComplemento {
    int nIDCliente = 0;
    QString nNoFolio;
    QString FormaDePagoP;
    QString strClaveUsoCFDI = QStringLiteral("CP01");
    Currency cMonto;
    QString rfcCuentaOrigen, noCuentaOrigen, rfcCuentaDestino, noCuentaDestino;
    QDate dtFecha;
    QTime tmTime;
    QString claveRelacion, uuidRelacionado; // a complement this one replaces
    std::vector<DocumentoPagado> documentos;
};

struct PagosAnteriores;

// refreshimpuetos: appends the invoice's tax totals (DOCUMENTS_TOTAL_IMP of the sales
// document nIDDoc), prorated to cMonto / cTotalFact, as the rows of document nID;
// nID below 1 empties the staging table first. An invoice total of 0 or less is
// refused with FacturaError: there is no proportion to take. With `saldo`, the
// payment settles the invoice and takes what its earlier complements left of each
// tax (cfdi/PagosAnteriores.h) instead of a share.
void refreshimpuetos(const QSqlDatabase &main, const QSqlDatabase &local, int nIDDoc, Currency cMonto,
                     Currency cTotalFact, int nID, const PagosAnteriores *saldo = nullptr);
// The taxes of a paid invoice from its stamped XML (the elements matched by namespace
// and local name): every concept's retentions and transfers summed by tax, factor,
// rate and kind, scaled to the share cMonto / cTotal (a base at a rate gives its
// amount at that rate) and staged as the rows of relation nID, replacing those it
// had. An XML that does not read and a total of 0 are refused with FacturaError.
// `saldo` as for refreshimpuetos.
void impuestosDesdeXml(const QSqlDatabase &local, const QString &path, int nID, Currency cMonto, Currency cTotal,
                       int digit, const PagosAnteriores *saldo = nullptr);
// clearImpuestospagos: empties the staging table.
void clearImpuestospagos(const QSqlDatabase &local);
// id_pagoimpuestos: nSeq of the first staging row of that rate, key and flag; 0 when none.
int id_pagoimpuestos(const QSqlDatabase &local, const QString &tasa, const QString &impuesto, int nRetencion);

// Builds, seals and writes the complement. Throws FacturaError or qv::DbError.
ResultadoCfdi create_xml_complemento(const ContextoCfdi &ctx, const ArgumentosComplemento &a);

// last_pago / max_numeroletra: the next instalment number of a sales document or of an
// invoice (1 when it has no payments); count_numerocomplemeto: its complements in force.
int last_pago(const QSqlDatabase &main, int nIDDoc);
int max_numeroletra(const QSqlDatabase &main, int nIDBill);
int count_numerocomplemeto(const QSqlDatabase &main, int nIDBill);

} // namespace qv::cfdi
