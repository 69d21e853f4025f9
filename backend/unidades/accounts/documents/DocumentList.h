#pragma once
// TfrmListDocs' rules, without widgets: the documents page's statement by the
// caller's Tag and the filter of TfrmFilterconvert, and what each button asks
// of the focused document.
//
// Every typed value is bound. Administrators and users who may see every
// document get no user condition at all; anyone else sees only the rows taken
// under his own id.

#include "accounts/seams/AccountsSeams.h"
#include "core/db/SqlScript.h"

#include <QDate>
#include <QString>

namespace qv::acct {

// What TfrmFilterconvert hands back.
struct ConvertFilter {
    bool byFolio = false;
    int folio = 0;
    bool byDate = false;
    QDate from, to;
    bool byClient = false;
    int clientId = 0;
};

UserScope userScope(bool administrator, bool showAllDocuments, int userId);

// Tag 0: notes and quotations not stamped; 2: quotations; any other: every class.
// The select list is the main window's (AccountsSeams::salesDocumentsSelect);
// an empty statement while it is not installed.
SqlStatement documentListQuery(const ConvertFilter &f, int company, int tag, const UserScope &user);

// The template of "Imprimir" on the documents page; 0 prints nothing.
int listPrintTemplate(int docClass);

// Why "Devolución" refuses the focused document; empty when the return editor may open.
QString returnRefusal(bool empty, int docClass, int status);
// Why "Pagar" refuses it; empty when the payment window may open. bTipoXml: the
// invoice's version mark, 2 when it has none.
QString paymentRefusal(bool empty, int status, bool electronicBills, int bTipoXml);
// Why "Cancelar" refuses a sales document; empty when it may be cancelled.
QString cancelRefusal(bool empty, int status, int bTimbrado);

inline constexpr char EmptyView[] =
    "La vista actual no contiene documentos. Por favor aplique un criterio \r\ndistinto para filtrarlos e intente de "
    "nuevo. ";

} // namespace qv::acct
