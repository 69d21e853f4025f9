#pragma once
// The return, credit-note, related egress and document-list windows of the
// accounts unit. backend/main.cpp calls installDocumentWindows() once at
// start-up for the lower units' seams and hands the others to the main window.

#include "core/money/Currency.h"

#include <QString>

class QWidget;

namespace qv::acct {

// TfrmEditorReturn with FStatus and FID; true on OK.
bool editReturn(QWidget *parent, int status, int idDoc);

// TfrmeditorNotecredito with Tag, FIDR, FIDCliente, FMonto, FTipo, FstrIDS and FUUID; true
// when stamped and stored.
bool creditNote(QWidget *parent, int tag, int idReturn, int idClient, Currency amount, int kind,
                const QString &documentIds = {}, const QString &uuid = {});

// TfrmCredpayment (Tag 0) for payment `onlineId` taken in the cloud (FBAbonoOnline) of `amount`;
// true on OK. The save is refused when a till already applied that payment.
bool cloudPayment(QWidget *parent, int idDoc, bool stamped, bool withBill, Currency amount, qint64 onlineId);

// TfrmdocEgresosrelacionados with FTipo and FID.
void relatedEgress(QWidget *parent, int kind, int id);

// The document list and the kind filter into the sales unit's seams.
void installDocumentWindows();

} // namespace qv::acct
