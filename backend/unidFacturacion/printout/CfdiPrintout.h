#pragma once
// The printed representation of a CFDI XML file.
//
// The file is read into the staging tables of the terminal's file (tblxml and the
// eleven beside it, emptied first), completed with the issuer's and receiver's
// addresses from the main database, and printed with the template of its number
// in REPORTS (1006 invoice or credit note, 1008 payment complement, 1031 transfer
// document) into a PDF or the preview. Elements are found by namespace and local
// name, so a document that binds other prefixes prints the same. A file that is
// not well-formed XML is reported and nothing prints; the staging tables then keep
// what they held.
//
// The stamp's chain (`cadena_cert_sat`) is the SAT's TFD 1.1 chain:
// "||1.1|UUID|FechaTimbrado|RfcProvCertif|[Leyenda|]SelloCFD|NoCertificadoSAT||".
#include <QDate>
#include <QDomDocument>
#include <QSqlDatabase>
#include <QString>

class TdmData;

namespace qv::cfdi {

inline constexpr const char *TfdNamespace = "http://www.sat.gob.mx/TimbreFiscalDigital";

struct ImpresionCfdi {
    QString AFilename;     // the CFDI XML file
    bool bPreview = false; // true: the preview; false: a PDF
    QString AFilenamePdf;
    QString strQR;         // the QR text of the stamping reply
    int nIDDoc = 0;        // ELECTRONIC_BILL.ID whose sale completes the printout; 0 when none
    int nIDReporte = 1006;
    int nIDRetencion = 0;  // not used by the printout
    QDate dtFecha;         // expiry date shown for "PPD" when nIDDoc is 0
    QString strNotas;      // notes shown when nIDDoc is 0
};

// AFilenamePdf after PDF output; empty after a preview, for a missing file, and
// after the message of a file that does not load or a template that is missing.
// A failure of the databases or the report engine throws.
QString GeneratePDFFromXML(TdmData &dm, const ImpresionCfdi &p);

// The SAT's chain of a TimbreFiscalDigital element; empty when a required value is missing.
QString cadenaTimbre(const QDomElement &tfd);

// The verification text a printout's QR encodes for a stored document (nTipo 0 an
// ELECTRONIC_BILL row, 1 an ELECTRONIC_COMPLE row): the bill's CADENAQR, else the
// SAT's verification address made from its stamped XML (UUID, issuer and receiver
// RFC, total, the seal's last eight characters); empty when neither is there.
QString textoQrGuardado(const QSqlDatabase &main, int nTipo, int id, const QString &xmlPath);

} // namespace qv::cfdi
