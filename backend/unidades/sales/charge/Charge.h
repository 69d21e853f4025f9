#pragma once
// Rules of TfrmCharge (the charge dialog) and TfrmAddcaja (one amount).
//
// The cashier types up to six tenders; the dialog shows the change and accepts
// the charge when the sale is paid. A tip is paid on top of the sale in its own
// tender. What the dialog hands back keeps three promises:
// - the change is never negative, and never more than the cash handed over
//   (change is given in cash; a card paying a card tip gives no change);
// - a tip in cash must be covered by what was tendered, or the charge is refused;
// - the cash applied to the sale (FEfectivo) is never negative: when the other
//   tenders already pay the sale, all the cash given is change.

#include "core/money/Currency.h"

#include <QString>
#include <array>

namespace qv::sales {

// Tender codes of the documents' payments.
enum Tender { TenderCash = 0, TenderCreditCard, TenderDebitCard, TenderCheque, TenderVouchers, TenderTransfer,
              TenderCount };

struct Tenders {
    std::array<Currency, TenderCount> amount{};

    Currency cash() const { return amount[TenderCash]; }
    // FSumNotEfectivo: the five tenders other than cash.
    Currency nonCash() const;
    // FTotalPayment.
    Currency total() const { return cash() + nonCash(); }
};

struct ChargeTip {
    int tender = TenderCash;   // FTipoProp
    Currency amount;           // FAmountProp
};

// FChange for the amounts as typed: what is tendered beyond the sale (and a cash
// tip), at least 0 and at most the cash given.
Currency chargeChange(const Tenders &tenders, Currency total, const ChargeTip &tip);

// What the caller reads after an accepted charge.
struct ChargeSettlement {
    bool accepted = false;
    QString message;       // the error shown when refused
    Currency recibed;      // FRecibed: cash as typed, 0 without cash
    Currency efectivo;     // FEfectivo: cash that pays the sale
    Currency change;       // FChange
};

// The finish of "Solo guardar" / "Guardar y imprimir". Refusals, in this order:
// the tenders do not pay the sale; the tenders other than cash pay more than the
// sale and its tip; a cash tip is not covered.
ChargeSettlement settleCharge(const Tenders &tenders, Currency total, const ChargeTip &tip);

// TfrmAddcaja "Guardar": the amount must be above 0; the message otherwise, empty when accepted.
QString amountRefusal(Currency amount);

} // namespace qv::sales
