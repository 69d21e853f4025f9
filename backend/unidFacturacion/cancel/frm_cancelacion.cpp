/*
 * Runs the two cancellation steps of qv::cfdi with their answers taken from modal dialogs. Each
 * step receives a callback that opens its dialog and returns the choice as a value, so the step
 * itself knows nothing of widgets. Both work on dmData, which must exist before either is called.
 */
#include "cancel/frm_cancelacion.h"

#include "cancel/Cancelacion.h"
#include "core/modules/dm_data.h"
#include "dialogs/frm_lista_bills.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>

namespace qv::cfdi::ui {

bool cancelarFactura(QWidget *parent, const QString &uuid, int nID, const QString &strEmail, int nIDTipo,
                     const QString &rfcReceptor, const QString &strTotal)
{
    return qv::cfdi::cancelarFactura(*dmData, uuid, nID, strEmail, nIDTipo, rfcReceptor, strTotal,
                                     [parent]() -> std::optional<MotivoCancelacion> {
                                         TfrmmotivoCancelbill dlg(parent);
                                         // Leaving the dialog any other way gives nullopt, which
                                         // keeps a dismissed dialog apart from one accepted with
                                         // blank fields.
                                         if (dlg.exec() != QDialog::Accepted)
                                             return std::nullopt;
                                         return MotivoCancelacion{dlg.FClave, dlg.FUUID};
                                     });
}

bool cancelar_notas_to_Bill(QWidget *parent, int nIDBill)
{
    return qv::cfdi::cancelar_notas_to_Bill(*dmData, nIDBill, [parent]() -> std::optional<OpcionesCancelarNotas> {
        Tfrmdialogcancelbill dlg(parent);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return OpcionesCancelarNotas{dlg.chnotas->isChecked(), dlg.chQty->isChecked()};
    });
}

} // namespace qv::cfdi::ui
