/*
 * Decides whether a stamped file, a chosen UUID or a typed concept may be used, and hands refusals
 * back as text for the dialogs to show. Nothing here opens a window itself.
 */
#include "accounts/uuid/RelatedUuid.h"

#include "dialogs/SeleccionCfdi.h"
#include "records/ElectronicRecords.h"

namespace qv::acct {

std::optional<UuidFromFile> relatedUuidFromFile(const QSqlDatabase &db, const QString &path, QString &refusal)
{
    refusal.clear();
    const cfdi::XmlCfdi x = cfdi::leerXmlCfdi(path);
    if (!x.refusal.isEmpty()) {
        refusal = x.refusal;
        return std::nullopt;
    }
    // Returns with `refusal` still empty, which is how the caller tells another kind of file from
    // a faulty one.
    if (x.tipo != QLatin1String("I") && x.tipo != QLatin1String("P"))
        return std::nullopt;
    if (!x.total) {
        refusal = x.tipo == QLatin1String("I") ? QStringLiteral("El comprobante no tiene un Total válido.")
                                               : QStringLiteral("El complemento de pago no tiene un Monto válido.");
        return std::nullopt;
    }
    UuidFromFile r;
    r.tipo = x.tipo == QLatin1String("I") ? 0 : 1;
    r.total = *x.total;
    r.uuid = x.uuid;
    r.ruta = path;
    // Needs r.tipo set above, as the look-up depends on the kind. A -1 is passed on in idBill, not
    // turned into a refusal.
    r.idBill = cfdi::id_doc_electronic(db, x.uuid, r.tipo);
    return r;
}

QString relatedUuidRefusal(const QString &uuid, const QString &ruta)
{
    if (uuid.trimmed().isEmpty())
        return QStringLiteral("No se capturó un folio de factura.");
    if (ruta.trimmed().isEmpty())
        return QStringLiteral("Seleccione una factura para procesar.");
    return {};
}

// The description is tested first, so with both wrong only that is reported. A price of zero
// passes; the dialog asks about it.
ConceptRefusal conceptRefusal(const QString &description, Currency price)
{
    if (description.trimmed().isEmpty())
        return {ConceptRefusal::Description, QStringLiteral("Es obligatorio introducir una descripción.")};
    if (price < Currency())
        return {ConceptRefusal::Price, QStringLiteral("El precio de venta no puede ser negativo. ")};
    return {};
}

} // namespace qv::acct
