/*
 * Decides by objectName whether an action is an invoicing one, and asks for the session's
 * invoicing right only then.
 */
#include "main/ribbon/InvoicingActions.h"

#include "core/modules/dm_data.h"
#include "core/session/InvoicingRight.h"

#include <QStringList>

namespace qv::mainwin {

bool isInvoicingAction(const QString &name)
{
    static const QStringList actions = {QStringLiteral("cmdBillMod"),    QStringLiteral("cmdComplexOper"),
                                        QStringLiteral("cmdDocToBills"), QStringLiteral("cmdPaymnet"),
                                        QStringLiteral("cmdNoteC"),      QStringLiteral("cmdCartaporte")};
    return actions.contains(name);
}

bool invoicingRefused(const QString &name)
{
    // The order matters: other actions never reach mayInvoice, and dmData is tested before it is
    // dereferenced.
    return isInvoicingAction(name) && dmData && !qv::session::mayInvoice(*dmData);
}

} // namespace qv::mainwin
