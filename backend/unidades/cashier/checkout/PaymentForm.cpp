/*
 * Holds the state of one payment: four amount fields, and the sums and change that recompute
 * derives from them. open starts a payment, typed and choose alter the fields, and finish puts the
 * amounts through settleCharge. Once accepted, FBFinish freezes the result: typed, choose,
 * setMixed and finish do nothing more until open runs again. The two functions at the end read and
 * store the keypad choice in the local database.
 */
#include "cashier/checkout/PaymentForm.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "sales/charge/Charge.h"

#include <algorithm>

namespace qv::cashier {

// An unknown tender number falls back to the cash code.
int paymentCodeOf(int tender)
{
    static constexpr std::array<int, PayTenderCount> codes{sales::TenderCash, sales::TenderCreditCard,
                                                           sales::TenderDebitCard, sales::TenderTransfer};
    return tender >= 0 && tender < PayTenderCount ? codes[std::size_t(tender)] : sales::TenderCash;
}

void CashierPaymentForm::open(Currency total, int tipo)
{
    FTotal = total;
    FBFirst = true;
    // Must be cleared before the recompute below, which returns at once while it is set.
    FBFinish = false;
    m_mixed = false;
    FTotalcuenta = FTotal;
    for (PayField &f : m_fields)
        f = {};
    m_fields[PayCash].enabled = true;
    set(PayCash, FTotalcuenta);
    m_focus = m_lastFocused = PayCash;
    if (tipo == PayCash)
        set(PayCash, FTotal);
    recompute();
    FBFirst = false;
}

void CashierPaymentForm::set(int tender, Currency value)
{
    // A negative amount becomes 0. The tender is not checked here, so callers must pass a valid
    // index.
    m_fields[std::size_t(tender)].value = std::max(value, Currency());
}

void CashierPaymentForm::typed(int tender, Currency value)
{
    if (tender < 0 || tender >= PayTenderCount || FBFinish)
        return;
    set(tender, value);
    recompute();
}

void CashierPaymentForm::recompute()
{
    if (FBFinish)
        return;
    FEfectivo = m_fields[PayCash].value;
    FTarjetaC = m_fields[PayCredit].value;
    FTarjetaD = m_fields[PayDebit].value;
    FTranferencia = m_fields[PayTransfer].value;
    FSumNotEfectivo = FTarjetaC + FTarjetaD + FTranferencia;
    FTotalPayment = FEfectivo + FSumNotEfectivo;
    // Negative while the payment is short: 60 paid on 100 gives -40.
    FChange = FTotalPayment - FTotal;
}

void CashierPaymentForm::choose(int t)
{
    if (t < 0 || t >= PayTenderCount || FBFinish)
        return;
    PayField &f = m_fields[std::size_t(t)];
    if (!m_mixed) {
        for (int i = 0; i < PayTenderCount; ++i) {
            m_fields[std::size_t(i)].enabled = i == t;
            m_fields[std::size_t(i)].value = Currency();
        }
        set(t, FTotalcuenta);
        // The cash field stays open: the cashier types what was handed over.
        f.readOnly = t != PayCash;
    } else {
        if (t != PayCash)
            f.readOnly = false;
        f.enabled = !f.enabled;
        for (PayField &other : m_fields)
            if (!other.enabled)
                other.value = Currency();
        // The new tender is offered what is still unpaid: with 100 due and cash typed down to 60,
        // it gets 40. Disabled fields were emptied just above, so they do not count as paid.
        if (f.enabled) {
            Currency paid;
            for (const PayField &other : m_fields)
                paid += other.value;
            set(t, f.value + std::max(FTotalcuenta - paid, Currency()));
        }
    }
    recompute();
    m_focus = f.enabled && !f.readOnly ? t : -1;
}

void CashierPaymentForm::setMixed(bool on)
{
    if (FBFinish)
        return;
    // Set before choose, which must take its single-tender branch to put the whole total on one
    // field.
    m_mixed = on;
    if (!on)
        choose(m_lastFocused);
    m_focus = m_lastFocused;
}

CashierPaymentForm::Finish CashierPaymentForm::finish(bool print)
{
    Finish r;
    if (FBFinish)
        return r;
    recompute();
    sales::Tenders t;
    t.amount[sales::TenderCash] = FEfectivo;
    t.amount[sales::TenderCreditCard] = FTarjetaC;
    t.amount[sales::TenderDebitCard] = FTarjetaD;
    t.amount[sales::TenderTransfer] = FTranferencia;
    const sales::ChargeSettlement s = sales::settleCharge(t, FTotal, {});
    if (!s.accepted) {
        r.message = s.message;
        return r;
    }
    FBFinish = true;
    FRecibed = s.recibed;
    // Cash typed becomes cash applied: 70 by card and 50 in cash on 100 leave 30. FChange keeps
    // the 20 worked out from the typed amounts, because recompute no longer runs.
    if (FEfectivo > Currency())
        FEfectivo = s.efectivo;
    FPrint = print;
    r.accepted = true;
    return r;
}

bool keypadShown(const QSqlDatabase &local)
{
    try {
        return scalarInt(local, QStringLiteral("select b_tecladocobro from tbl_configkeytouch where id = 1")) == 1;
    } catch (const DbError &) {
        return false;
    }
}

bool storeKeypadShown(TdmData &dm, bool shown)
{
    // A terminal file without the row gets it, so the choice is kept all the same.
    return dm.executeScriptLocal({{QStringLiteral("insert or replace into tbl_configkeytouch (id, b_tecladocobro) "
                                                  "values (1, ?)"),
                                   {shown ? 1 : 0}}});
}

} // namespace qv::cashier
