/*
 * Decides whether invoicing may go on and turns a refusal into an error box that names what is
 * missing.
 */
#include "core/session/InvoicingRight.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::session {

QString invoicingMissing(TdmData &dm)
{
    // The terminal is tested before the user, so a till without stamping access reports that even
    // when its user also lacks the right.
    if (!dm.FBElectronicBills)
        return QStringLiteral("La facturación electrónica no está configurada en esta terminal: falta el acceso al "
                              "servicio de timbrado. Solicite su configuración al administrador.");
    if (!dm.user_bills())
        return QStringLiteral("Su usuario no tiene permiso para facturar. Solicite la factura a un usuario autorizado.");
    return {};
}

bool mayInvoice(TdmData &dm)
{
    const QString missing = invoicingMissing(dm);
    if (missing.isEmpty())
        return true;
    TSpanishDialog::MessageDlg(missing, mtError, mbOK);
    return false;
}

} // namespace qv::session
