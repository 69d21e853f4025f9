#pragma once
// Cancelling a sales document from the document list, and undoing what a
// cancelled payment complement had paid.
//
// A sales document's cancellation is one transaction with its audit row: the
// document state, its payments (not for a layaway), a return's unapplied
// balances in favour, and either its lines marked not returned or its goods back
// in stock. Names, lot numbers and every other value are bound, so a product
// named with an apostrophe cancels like any other. A failure keeps every row and
// the audit log as they were.
//
// Goods back (per line of the document, q = qty - qty_entregado for a layaway,
// qty otherwise; a line with nothing left to return writes nothing):
// - a product with kit components of kind 0 returns each component, k x q of it,
//   never the kit product itself;
// - otherwise the product returns q, recorded at its real price with the line's
//   total x q / qty;
// - virtual products keep their stock; lot lines get a new lot row of q; a size
//   and colour gets q back.
//
// A note charged without taking stock (B_DESCONTADO 0) has nothing to put back:
// it is not offered the restock and its lines are only marked.
#include "accounts/seams/AccountsSeams.h"
#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>

class TdmData;

namespace qv::mainwin::docs {

// Whether "¿Desea reintegrar los productos a inventario?" is asked at all.
bool offersRestock(int docClass, int bDescontado);

// The cancellation statements of document `id` of class `docClass`; the lines
// and kits are read from `db`. `userId` is the user recorded on returned goods.
SqlScript cancelDocumentScript(const QSqlDatabase &db, int id, int docClass, bool restock, int userId);

enum class CancelOutcome { Cancelled, ChangedMeanwhile, Failed };
// Runs the cancellation and its audit row "Se canceló la nota de venta folio : "
// + folio (code 3) as one transaction, the document locked and its lines read in
// it. The list offered the cancel on a document neither cancelled nor stamped:
// when another till did either since, nothing is written (ChangedMeanwhile).
CancelOutcome cancelSalesDocumentChecked(TdmData &dm, int id, int docClass, const QString &folio, bool restock);
// The same; true only when it was cancelled.
bool cancelSalesDocument(TdmData &dm, int id, int docClass, const QString &folio, bool restock);
// The same on the main data module, as the accounts' document list asks for it.
qv::acct::AccountsSeams::Cancelled cancelFromDocumentList(int id, int docClass, const QString &folio, bool restock);

// The reversal of complement `id`: each payment of it not yet cancelled is
// cancelled, its instalments owe again what it took from each and its document
// owes again what it took from the balance (state 0); each invoice it paid gets
// PAGADO lowered and SALDO raised, matched by UUID with the billing module on
// and by the relation's ID_DETAIL with it off. Throws qv::DbError, also when a
// later payment still standing finished one of its instalments.
SqlScript complementReversalScript(const QSqlDatabase &db, int id, bool billingModule);

// Runs the reversal as one transaction, with the audit row `auditReason`
// (code 3) when it is not empty. False when nothing was to be done or it failed.
bool reverseComplement(TdmData &dm, int id, bool billingModule, const QString &auditReason);

// True while some payment of the complement is not cancelled: a reversal that
// did not run after the service accepted.
bool complementNeedsReversal(const QSqlDatabase &db, int id);

} // namespace qv::mainwin::docs
