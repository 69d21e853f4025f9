#pragma once
// Windows of the customer-accounts unit that the document list opens. Each is
// installed by backend/main.cpp once that unit provides it; while one is unset
// the button that opens it stays disabled and its handler does nothing.
#include "core/money/Currency.h"
#include "sales/checkout/InstalmentPlan.h"

#include <QString>
#include <functional>

class QWidget;

namespace qv::mainwin {

struct DocumentWindows
{
    // TfrmCredpayment (Tag 0, FAmountCorrida 0): true on OK.
    std::function<bool(QWidget *, int idDoc, bool stamped, bool showComplement)> creditPayment;
    // TfrmCredpayment in down-payment mode, for a new instalment plan of a note.
    qv::checkout::DownPaymentDialog downPayment;
    // TfrmPagarcorrida: pays instalments of a planned document; true on OK.
    std::function<bool(QWidget *, int idDoc)> payInstalments;
    // TfrmAddpaymentFacturaToNotas: the id of the document to focus afterwards.
    std::function<int(QWidget *, int idBill)> payNotesOfInvoice;
    // Tfrmpagoslote: true on OK.
    std::function<bool(QWidget *)> batchPayments;
    // Tfrmconsultabonos, its refresh and add buttons only for a pending document.
    std::function<void(QWidget *, int idDoc, bool pending)> documentPayments;
    // TfrmEditorReturn: true on OK.
    std::function<bool(QWidget *, int status, int idDoc)> editReturn;
    // TfrmeditorNotecredito with its Tag, FIDR, FIDCliente, FMonto, FTipo, FstrIDS (the
    // documents whose balances it covers, "1,2") and FUUID (the invoice it relates to): true on OK.
    std::function<bool(QWidget *, int tag, int idReturn, int idClient, Currency amount, int kind,
                       const QString &documentIds, const QString &uuid)>
        creditNote;
    // TfrmCredpayment for payment `onlineId` taken in the cloud (FBAbonoOnline) of `amount`: true on OK.
    std::function<bool(QWidget *, int idDoc, bool stamped, bool withBill, Currency amount, qint64 onlineId)>
        cloudPayment;
    // TfrmEditorApartado: true on OK.
    std::function<bool(QWidget *, int idDoc, int idClient, int docClass)> editLayaway;
    // TfrmDocOutEditor with Tag 0 (new) or 1 (edit FIDOUT): true on OK.
    std::function<bool(QWidget *, int tag, int idOut)> editExpense;
    // TfrmeditorEntrega: true on OK.
    std::function<bool(QWidget *, int idDoc, int idClient)> deliverLayaway;
    // TfrmEditoroutapartado: true on OK with the id of the document to focus.
    std::function<bool(QWidget *, int idDoc, int idClient, int &focusId)> layawayOutput;
    // Tfrmeditorcomplemento.
    std::function<void(QWidget *)> complements;
    // TfrmdocEgresosrelacionados with FTipo and FID.
    std::function<void(QWidget *, int kind, int id)> relatedEgress;
};

DocumentWindows &documentWindows();

} // namespace qv::mainwin
