#pragma once
// Rules of TfrmEditorsaldos (balances in favour) and TfrmnewSaldos.
//
// A balance in favour is a pending row of `saldos` (f_aplicate 0) of kind 1 (left
// by a return or a credit note) or 2 (captured, or an advance). The cashier ticks
// balances that pay part of a sale. Balances from documents with a stamped invoice
// and balances without one never go into the same application: the income
// document that uses them is either related to stamped invoices or not.
// A split keeps the sum of the balance: the new row takes the amount typed, the
// old one keeps the rest, so the amount must be above 0 and below the balance.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class TdmData;

namespace qv::sales {

// One row of tmpSaldos.
struct SaldoRow {
    int id = 0;
    Currency monto;
    QDate fecha;
    int select_ = 0;
    QString uuid;
    int b_timbrado = 0;
    int id_doc = 0;
};

// The pending balances of a client, each ticked when `ticked` (FBDefault 1).
// A database error throws qv::DbError.
std::vector<SaldoRow> loadSaldos(const QSqlDatabase &db, int idCliente, bool ticked);

// "Dividir registro" is offered for a balance that no stamped invoice created.
bool canDivide(const SaldoRow &row);

struct BalanceApplication {
    bool accepted = false;
    QString message;      // information shown when refused
    Currency totalN;      // FTotalN
    Currency totalE;      // FTotalE
    bool timbrado = false;
};

// "Guardar": the ticked balances pay part of `total`.
BalanceApplication applyBalances(const std::vector<SaldoRow> &rows, Currency total);

// The refusal of a split of `balance` into `amount` and the rest; empty when accepted.
QString splitRefusal(Currency balance, Currency amount);
// TfrmnewSaldos "&Ok": the amount must be above 0; empty when accepted.
QString newAmountRefusal(Currency amount);

// The split of balance `id`: a copy dated `today` of `amount`, the rest left on `id`.
SqlScript splitBalanceScript(int id, Currency amount, const QDate &today);
// "Nuevo": a captured balance (kind 2) of `amount` for the client.
SqlScript newBalanceScript(int idCliente, Currency amount, const QDate &today, int idUser);
// "Cancelar ": balance `id` is cancelled (f_aplicate 2) by the user.
SqlScript cancelBalanceScript(int id, const QDate &today, int idUser);

// What a change of a listed balance rests on: its amount as the list shows it and
// that it is still pending. A sale that applies it states the same.
ReadCheck balanceAsListed(int id, Currency monto);

// "Dividir registro" and "Cancelar " on the balance as the list shows it, each in
// one transaction that first checks `listed` is still so: changed meanwhile when
// another till applied, cancelled or split it since.
CheckedSave splitBalance(TdmData &dm, const SaldoRow &listed, Currency amount, const QDate &today);
CheckedSave cancelBalance(TdmData &dm, const SaldoRow &listed, const QDate &today, int idUser);

} // namespace qv::sales
