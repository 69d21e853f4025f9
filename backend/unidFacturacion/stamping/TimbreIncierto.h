#pragma once
// A stamp whose outcome is unknown: the request went out and no answer came, so the
// service may have stamped it. Its folio is spent at once (no other document and no
// other station takes it) and a copy of the sealed XML it carried is kept in the work
// folder, so that the next try of the same document sends that very XML again and
// one folio never becomes two CFDI. A service answers a document it has stamped
// already with its stamp; an answered refusal of the kept XML means it was never
// stamped, and the document then goes out freshly sealed.
#include "records/ElectronicRecords.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

class TdmData;

namespace qv::cfdi {

struct TimbreIncierto {
    QString folio;
    QString xmlPath; // the kept copy of the sealed XML
};

// The kept try of the folio kind in the work folder, if any.
std::optional<TimbreIncierto> timbreIncierto(const QString &workFolder, TipoFolio tipo);
// True when two sealed documents are the same but for their folio, date, seal and certificate.
bool mismoDocumento(const QString &xmlA, const QString &xmlB);

// The stamping of a sealed document of the folio kind: when the kept try of that kind
// is the same document, its XML goes again under its folio (`folio` then names it) in
// place of `xmlPath`. A stamp forgets the kept try; an unknown outcome spends the folio,
// keeps the XML sent and tells the user so. The result map of timbrar_factura.
// Throws FacturaError when the XML cannot be read.
QMap<QString, QString> timbrarDocumento(TdmData &dm, TipoFolio tipo, QString &folio, const QString &xmlPath,
                                        int nTipoDoc, int nIDRet, const QDate &dtFechaExpiracion,
                                        const QString &strNotas);

} // namespace qv::cfdi
