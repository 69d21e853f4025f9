#pragma once
// Calls from the accounts unit up to the main window's unit. Accounts cannot
// include it, so it calls through these members. backend/main.cpp is the only
// place that installs them; tests set their own. Each member names its caller
// and what happens while it is not installed.

#include "core/db/SqlScript.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qv::acct {

// nullopt: every user's rows; otherwise only the rows of that user.
using UserScope = std::optional<int>;

struct AccountsSeams {
    // TfrmListDocs: the select list and joins of the main window's sales-document
    // lists (alias d), ending before its conditions. Unset: nothing is listed.
    std::function<QString()> salesDocumentsSelect;
    // TfrmListDocs "Cancelar": whether the restock is offered, and the main
    // window's cancellation of a sales document with its audit row in one
    // transaction: cancelled, refused because another till cancelled or stamped
    // the document since the list read it, or failed (nothing changed either
    // way). Unset: "Cancelar" on the documents page does nothing.
    std::function<bool(int docClass, int bDescontado)> offersRestock;
    enum class Cancelled { Yes, ChangedMeanwhile, Failed };
    std::function<Cancelled(int id, int docClass, const QString &folio, bool restock)> cancelSalesDocument;
    // TfrmListDocs "Filtrar" on the invoice page: the invoice filter
    // (TfrmfilterBill) and its statement for the user scope; false when
    // cancelled. Unset: the invoice page is not filtered.
    std::function<bool(QWidget *parent, const UserScope &user, SqlStatement &query)> askInvoiceFilter;
    // TfrmListDocs "Pagar": the payment window (TfrmCredpayment, Tag 0); true on
    // OK. Unset: the button is disabled.
    std::function<bool(QWidget *parent, int idDoc, bool stamped, bool showComplement)> creditPayment;
};

AccountsSeams &accountsSeams();

} // namespace qv::acct
