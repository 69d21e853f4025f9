#pragma once
// The cancellation steps with their dialogs, for the lists that cancel (invoices,
// documents, payment history): the request asks its reason in
// TfrmmotivoCancelbill, the release of an invoice's notes its options in
// "Cancelar facturas".
#include <QString>

class QWidget;

namespace qv::cfdi::ui {

// TdmData.cancelarFactura with the reason dialog; true when the document ended cancelled.
bool cancelarFactura(QWidget *parent, const QString &uuid, int nID, const QString &strEmail, int nIDTipo,
                     const QString &rfcReceptor, const QString &strTotal);
// TdmDatalocal.cancelar_notas_to_Bill with its options dialog.
bool cancelar_notas_to_Bill(QWidget *parent, int nIDBill);

} // namespace qv::cfdi::ui
