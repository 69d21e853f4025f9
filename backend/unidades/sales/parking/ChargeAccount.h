#pragma once
// Charging a waiting account into a sales note (save_documento_notas), and
// converting a parked record into a paid note without dialogs
// (convertir_temporalToNotas).
//
// Both write through the one document transaction (sales/checkout/
// DocumentTransaction.h): the note with its lines, kit rows, taxes, stock
// decrements, payments and tip, the counter advanced under the company's folio
// lock, the audit row and the deletion of the parked record commit together or
// not at all. A record that cannot be deleted (already charged by another
// terminal, a failing delete) leaves the note unsaved and the account open.
//
// The account ticket kept with a charged note is made as a PDF from the parked
// record before the transaction (afterwards the record is gone) and stored
// with the note after it; a PDF that could not be made stores nothing and
// stops nothing.

#include "core/money/Currency.h"
#include "sales/checkout/Finish.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>

class TdmData;

namespace qv::parking {

// The stock check of the working copy before an account is charged: lines
// grouped by product, lot and size.
struct StockCheck {
    bool ok = true;
    QString message; // empty when the size check told the user itself
    enum Failure { None, NoLot, Short, Size } failure = None;
    QString product; // desc_short of the failing group
};
// Tests the groups in order and stops at the first that fails; `sizesChecked`
// answers a size group (true when its stock suffices) and shows its own message.
StockCheck checkAccountStock(const QSqlDatabase &main, const QSqlDatabase &local,
                             const std::function<bool(int sizeRow, double qty)> &sizesChecked);

struct AccountCharge {
    int idEspera = 0;
    int client = 0;
    Currency total, sub, tax;
    int mesa = 0, waiter = 0, chofer = 0;
    QString cuenta;
    bool multiTax = false, credit = false, decrement = true, send = false;
    int seller = 0;
    double sellerPercent = 0;
    // From the charge dialog.
    std::array<Currency, checkout::TenderCount> tenders{};
    Currency received, change;
    int tipTender = 0;
    Currency tipAmount;
};
struct NoteResult {
    int idDoc = 0, folio = 0;
    QString error;
    bool ok() const { return idDoc > 0; }
};
// Writes the note of the account from the terminal's working copy.
NoteResult writeAccountNote(TdmData &dm, const AccountCharge &charge);

// save_documento_notas with its arguments in order (quick sale: idEspera 0).
struct ChargeRequest {
    int idEspera = 0, client = 0;
    Currency total, sub, tax;
    int mesa = 0, waiter = 0;
    QString cuenta;
    bool multiTax = false, quickSale = false, credit = false, decrement = true;
    int chofer = 0;
    bool send = false;
};
// The windows of a charge: the seller selector (false: no seller, the sale goes
// on) and the charge dialog (false: nothing is charged). Unset reads as cancelled.
struct ChargeDialogs {
    std::function<bool(int &seller, Currency &percent)> seller;
    std::function<bool(const checkout::ChargeRequest &, checkout::ChargeResult &)> charge;
};
// The whole charge on the main data modules: stock check, dialogs, the quick
// sale's record, the account PDF, the note's transaction, then the ticket, the
// stored PDF, the drawer and the emptied working copy. True when the note was
// committed.
bool chargeAccount(const ChargeRequest &request, const ChargeDialogs &dialogs);

// The parked record turned into a paid note: totals from its lines (or their
// tax rows with several taxes), one payment of the total in the record's
// payment form, no stock moved, no audit row; the record is deleted with it.
NoteResult convertParkedToNote(TdmData &dm, int idEspera, bool multiTax);

} // namespace qv::parking
