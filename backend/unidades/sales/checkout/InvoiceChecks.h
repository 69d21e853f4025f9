#pragma once
// The editor's side of an invoice: the checks the finish makes before it asks
// anything else ("Uso de factura"), the request the invoice stage receives, and
// the invoice preview ("Previo ") with its own checks in their order. The preview
// writes no document, stamps nothing and moves no folio.

#include "sales/checkout/Finish.h"

#include <QString>
#include <QStringList>

namespace qv::checkout {

// The finish's checks of an invoice, in their order, each with its message; the
// invoice substituted is asked for when "Relacionar factura" is checked.
bool invoiceChecks(const FinishForm &f, QString &relatedUuid);

// The UUIDs of the invoices that created the applied balances.
QStringList stampedBalanceUuids(const std::vector<AppliedBalance> &balances);

// The request of the invoice stage: related to the balances' invoices ("02") when
// there are any, else to the invoice substituted ("04"), else to none.
InvoiceRequest invoiceRequest(const FinishForm &f, const QString &relatedUuid, const QStringList &balanceUuids);

// cmdPrevioClick: true when the preview was built; otherwise the first failed
// check has been shown and `focus` says where the user goes.
bool previewInvoice(const FinishForm &f, FinishFocus &focus);

} // namespace qv::checkout
