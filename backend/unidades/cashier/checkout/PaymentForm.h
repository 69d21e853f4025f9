#pragma once
// Rules of Tfrmformapagocajero, "Forma de pago": cash, credit card, debit card
// and transfer, alone or mixed, for the amount to collect. The form holds the
// four amount fields (value, enabled, read-only) and follows them as the
// cashier types and chooses tenders; the window only shows them. The finish is
// the charge dialog's (sales/charge/Charge.h): refused while short or while
// the non-cash tenders pay more than the sale; the cash applied is the rest of
// the sale after the other tenders, never below 0. No widget header.

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <array>

class TdmData;

namespace qv::cashier {

// Tender numbers of the buttons, the keys and FTIPO.
enum PayTender { PayCash = 0, PayCredit = 1, PayDebit = 2, PayTransfer = 3 };
inline constexpr int PayTenderCount = 4;
// DOCUMENTS_CRED_PAYMENT.ID_FORMAPAGO of a tender number.
int paymentCodeOf(int tender);

struct PayField {
    Currency value;
    bool enabled = false;
    bool readOnly = false;
};

class CashierPaymentForm {
public:
    // Show: the amount in the cash field; with `tipo` 0 it keeps the focus.
    void open(Currency total, int tipo);
    // An amount field changed (typed, or left).
    void typed(int tender, Currency value);
    // An amount field received the focus (UltimoEdit).
    void focused(int tender) { m_lastFocused = tender; }
    // A tender button or its key.
    void choose(int tender);
    // "Pago Mixto": off chooses the last focused field's tender as single payment.
    void setMixed(bool on);
    bool mixed() const { return m_mixed; }

    struct Finish {
        bool accepted = false;
        QString message; // the refusal
    };
    // "Pagar Imp F7" / Enter (print) and "Solo Pagar F6".
    Finish finish(bool print);

    const PayField &field(int tender) const { return m_fields[std::size_t(tender)]; }
    // The field to focus after the last operation; -1 for none.
    int focusTarget() const { return m_focus; }
    int lastFocused() const { return m_lastFocused; }

    Currency FTotal, FTotalcuenta;
    Currency FEfectivo, FTarjetaC, FTarjetaD, FTranferencia;
    Currency FSumNotEfectivo, FTotalPayment, FChange, FRecibed;
    bool FPrint = false, FBFirst = false, FBFinish = false;

private:
    void recompute();
    void set(int tender, Currency value);
    std::array<PayField, PayTenderCount> m_fields{};
    bool m_mixed = false;
    int m_lastFocused = PayCash;
    int m_focus = -1;
};

// tbl_configkeytouch row 1: whether the form shows its keypad.
bool keypadShown(const QSqlDatabase &local);
// Stores it with one local script; false (the runner's message shown) when it failed.
bool storeKeypadShown(TdmData &dm, bool shown);

} // namespace qv::cashier
