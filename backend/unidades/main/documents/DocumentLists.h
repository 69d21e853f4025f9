#pragma once
// The document pages of the "Área de ventas" tab: what each page lists, the
// statements its filter builds, which actions a page and a focused document
// allow, and the colour of an invoice or complement row.
//
// Pages by index (every rule tests the index): 0 sales documents, 1 expense
// documents, 2 electronic documents (inner 0 invoices, 1 payment complements),
// 3 payment receipts. Every filter value, typed texts and dates included, is a
// bound value. A user who may see every document gets no user condition at all,
// so no id is out of range; anyone else sees only rows taken under his own id.
#include "core/db/SqlScript.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace qv::mainwin::docs {

enum Page { SalesPage = 0, ExpensePage = 1, ElectronicPage = 2, ReceiptPage = 3 };
enum ElectronicInner { InvoicesInner = 0, ComplementsInner = 1 };

// nullopt: every user's rows; otherwise only the rows of that user.
using UserScope = std::optional<int>;
UserScope userScope(bool administrator, bool showAllDocuments, int userId);

// What TfrmFilterDocIn hands back.
struct SalesFilter
{
    int kind = 100;       // rgDocs: 0..7 a class, 1 invoices, 99 notes not stamped, 100 all
    bool byFolio = false; // "Folio del documento" instead of "Datos mixtos"
    int folio = 0;
    bool byDate = false;
    QDate from, to;
    bool byClient = false;
    int clientId = 0;
    bool byStatus = false;
    int status = 0;
};
// Computes every column in the statement.
SqlStatement salesDocumentsQuery(const SalesFilter &f, int company, const UserScope &user);
// The select list and joins of the sales-document list read by qv::acct::readSalesDocuments (alias d),
// ending before its conditions: the columns that read another table per document are its placeholders.
QString salesDocumentsSelect();

// What TfrmfilterBill hands back; `type` is the index of "Consultar".
struct ElectronicFilter
{
    int type = 0;
    bool byDate = false;
    QDate from, to;
    bool byClient = false;
    int clientId = 0;
    bool byUid = false;
    QString uid;
    bool byFolio = false;
    int folio = 0;
};
SqlStatement invoicesQuery(const ElectronicFilter &f, const UserScope &user);
SqlStatement complementsQuery(const ElectronicFilter &f, const UserScope &user);

SqlStatement expensesQuery(const QDate &from, const QDate &to, int company, const UserScope &user);
SqlStatement receiptsQuery(const QDate &from, const QDate &to, const UserScope &user);
// Lines of every listed master row at once: ids from the first to the last row.
SqlStatement expenseDetailQuery(int firstId, int lastId);
SqlStatement invoiceItemsQuery(int firstId, int lastId);

struct ActionState
{
    const char *name;
    bool enabled;
};
// Enabling by page of pcDocs.
std::vector<ActionState> actionsForPage(int page);
// Enabling by the focused sales document (class c, status s). The last row,
// cmdAplicarDev, is a visibility.
std::vector<ActionState> actionsForDocument(int docClass, int status, int stDev);

struct RowColour
{
    QColor background, text;
};
// Invoice rows by status_factura, complement rows by st_cancelado; none for any
// other value, a null or an unreadable one.
std::optional<RowColour> invoiceRowColour(const QVariant &statusFactura);
std::optional<RowColour> complementRowColour(const QVariant &stCancelado);

} // namespace qv::mainwin::docs
