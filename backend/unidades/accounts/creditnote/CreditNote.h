#pragma once
// TfrmeditorNotecredito's rules, without widgets: the concepts of a credit note
// in the terminal's cart (`parts`), its totals, and the stamp and store.
//
// The credit-note folio is read under the company folio lock, and the lock is
// held across the sealing and the stamping until the folio is advanced, so two
// tills never stamp the same number. Once the service returned a UUID the
// folio is spent: it advances whatever the storing does. The bill (key from
// RETURNING), its concepts, the marks on its source documents, the balance in
// favour and its links are one transaction; a failure there keeps nothing of
// it, and the stamped note (its UUID and files) is told and logged, to be
// stored again. Every link names its kind and the bill of its UUID, so a live
// credit note blocks the cancellation of the invoice it relates to.
//
// What the window read when it opened (its source documents and whether the
// source's balance row existed) and that each related document is still in
// force are checked again under the lock, before anything is sealed: a stamp
// cannot be taken back, so a note whose source another till credited,
// cancelled or changed meanwhile is refused before it is sent.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct {

// A row of memUuidrel.
struct RelatedUuid {
    QString uuid;
    int idDoc = 0;
    int idBill = 0;   // ELECTRONIC_BILL (or complement) of the UUID
    int tipoDoc = -1; // 0 invoice, 1 payment complement
};
QString tipoDocText(int tipoDoc); // "Factura", "Complemento de pago", "No definido"
// The related row of a UUID the caller gave: an invoice, with its stamped bill's id (0 when unknown).
RelatedUuid relatedInvoice(const QSqlDatabase &main, const QString &uuid);

// FstrIDS: the ids of a comma-separated list; nullopt when a piece is not a
// positive whole number.
std::optional<QList<int>> parseDocumentIds(const QString &text);

// A row of CAT_TAXES as a concept takes it.
struct NoteTax {
    int id = 0;
    QString clave, valorTasa, factor;
    int perc = 0; // whole percentage
};
NoteTax noteTax(const QSqlDatabase &main, int taxId);

// agregar_concepto_monto: the cart emptied and one concept "Devolución de productos " for
// `amount` with tax, split into price and tax at the tax's percentage so that the
// note's cents of base and tax add up to `amount` (the base at four decimals when its
// cents cannot, and the note then written with six), with its tax row.
void addAmountConcept(QSqlDatabase local, const NoteTax &tax, Currency amount, const QString &uuid, int digit);
// aplicar_impuesto: every concept keeps its amount with tax and is split again at `tax`.
void applyTax(QSqlDatabase local, const NoteTax &tax, int digit);
// cmdEdititemsClick: a concept's new description and amount with tax T, split
// again at the tax of its product (of the line itself when it has none), or by
// the product's taxes when there are several per product.
void editConcept(const QSqlDatabase &main, QSqlDatabase local, int seq, const QString &desc, Currency withTax,
                 bool multiTax, int digit);
// tvNCCellDblClick: a concept's quantity, its tax rows following.
void setConceptQuantity(QSqlDatabase local, int seq, double qty, bool multiTax, int digit);
// cmDeleteitemsClick: the line with its kit and tax rows.
void deleteConcept(int seq);
// agregar_concepto_producto: product `product` in the cart the way a sale takes
// it (its size, open price, price level or the time's increment, through
// qv::sales::lineDialogs()), or `qty` more of its line of the same size. False
// when a dialog was cancelled or a check refused it (its message shown).
// Throws qv::DbError.
bool addProductConcept(int product, double qty, bool multiTax);

// The sale lines of the documents a stamped invoice covers, as concepts at the
// unit price they were charged and at the tax they were charged (the line's own,
// not the product's of today), their discount taken again from the gross price
// (with several taxes, each line and its tax rows as sold); the number added.
// Throws qv::DbError.
int invoiceLineCount(const QSqlDatabase &main, int idBill);
int addInvoiceConcepts(const QSqlDatabase &main, QSqlDatabase local, int idBill, bool multiTax, int digit);

struct ConceptRow {
    int id = 0, seq = 0;
    double qty = 0;
    QString code, clvUnidad, desc;
    Currency price, tax, total, importeNeto;
};
std::vector<ConceptRow> concepts(const QSqlDatabase &local);

struct NoteTotals {
    Currency sub, tax;
    Currency total() const { return sub + tax; }
};
// The preview's and the confirmation's totals: one tax per line, or the lines'
// tax rows; a line without tax rows (a concept for an amount) by its own tax.
NoteTotals noteTotals(const QSqlDatabase &local, bool multiTax, int digit);

struct CreditNoteRequest {
    int fidr = 0;           // source document, 0 when none
    QList<int> documents;   // FstrIDS
    int client = 0;
    int formaId = 0, metodoId = 0, usoId = 0;
    QString formaClave, metodoClave, usoClave, relacionClave;
    std::vector<RelatedUuid> related;
    bool insertSaldos = false; // FBInsertSaldos: the source's balance row exists
    bool multiTax = false;
    ReadCheck read; // what the window read of its source documents (sourceAsRead)
};

// The source document and the covered documents as they are now, and whether the
// source's balance row exists, for the window to state when it opens. Throws qv::DbError.
ReadCheck sourceAsRead(const QSqlDatabase &main, int fidr, const QList<int> &documents);
// Each related invoice still in force, each related complement not cancelled.
ReadCheck relatedInForce(const std::vector<RelatedUuid> &related);

struct StampedNote {
    bool stamped = false;
    QString uuid;
    QMap<QString, QString> files;
    int folio = 0;
    NoteTotals totals;
    int billId = 0; // 0 until stored
    bool changedMeanwhile = false; // refused before sealing: what the window read changed
    bool stored() const { return billId > 0; }
};

// Certificate, folio under the lock, XML "E", stamp, folio advance, then the
// store. False `stamped` after the message of the first failure.
StampedNote stampCreditNote(TdmData &dm, const CreditNoteRequest &r);
// The rows of a stamped credit note in one transaction; its id, 0 after the
// failure was reported (nothing stored).
int storeCreditNote(TdmData &dm, const CreditNoteRequest &r, const StampedNote &s);
// The XML built and sealed with folio "S/D" and shown in the preview; nothing stamped or stored.
bool previewCreditNote(TdmData &dm, const CreditNoteRequest &r);

} // namespace qv::acct
