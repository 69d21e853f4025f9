#pragma once
// Rules of TfrmAdduuid (the UUID of a stamped CFDI to relate to a new one) and
// TfrmEditorItemsBills (one concept of a credit note), without widgets.
//
// A CFDI file is read by the one reader of stamped files (dialogs/SeleccionCfdi.h):
// an invoice ("I") gives its Total, a payment complement ("P") its first payment's
// Monto. A file that cannot be used is refused with the reader's reason and
// changes nothing; a file of another kind ("E", "T") changes nothing either.

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv::acct {

// What a stamped file gives to relate (its kind, total and path); not a memUuidrel row.
struct UuidFromFile {
    QString uuid;
    int idBill = 0;  // ELECTRONIC_BILL.ID or ELECTRONIC_COMPLE.ID; -1 when it cannot be related
    int tipo = -1;   // 0 invoice, 1 payment complement
    Currency total;
    QString ruta;
};

// The stamped document of the file at `path`. nullopt when nothing is to
// change: `refusal` then holds the message to show, or is empty for a file of
// another kind. The database look-up reports a cancelled document itself
// (TdmData.id_doc_electronic). Throws qv::DbError.
std::optional<UuidFromFile> relatedUuidFromFile(const QSqlDatabase &db, const QString &path, QString &refusal);

// TfrmAdduuid "&Ok": the refusal, empty when accepted.
QString relatedUuidRefusal(const QString &uuid, const QString &ruta);

// TfrmEditorItemsBills "&Ok", before the confirmation of a zero price: the
// refusal, empty when the concept may be taken.
struct ConceptRefusal {
    enum Field { None, Description, Price };
    Field field = None;
    QString message;
};
ConceptRefusal conceptRefusal(const QString &description, Currency price);

} // namespace qv::acct
