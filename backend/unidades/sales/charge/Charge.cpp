/*
 * Works out the change of a charge and decides whether it can be finished, from the amounts alone
 * and without touching any window. settleCharge refuses with a message or fills in the cash
 * received, applied and returned. It takes the change from the same chargeChange that callers can
 * use while amounts are typed, so both show one figure.
 */
#include "sales/charge/Charge.h"

#include <algorithm>

namespace qv::sales {

Currency Tenders::nonCash() const
{
    Currency sum;
    for (int t = TenderCreditCard; t < TenderCount; ++t)
        sum += amount[std::size_t(t)];
    return sum;
}

namespace {
Currency dueWithTip(Currency total, const ChargeTip &tip)
{
    return tip.tender == TenderCash ? total + tip.amount : total;
}
} // namespace

Currency chargeChange(const Tenders &tenders, Currency total, const ChargeTip &tip)
{
    const Currency over = tenders.total() - dueWithTip(total, tip);
    // Cash of 150 for a sale of 100 with a cash tip of 10 gives 40. With no cash the upper bound
    // is 0, so nothing is returned. The inner max keeps that bound from falling below the lower
    // one, which std::clamp requires.
    return std::clamp(over, Currency(), std::max(tenders.cash(), Currency()));
}

ChargeSettlement settleCharge(const Tenders &tenders, Currency total, const ChargeTip &tip)
{
    ChargeSettlement s;
    if (tenders.total() < total) {
        s.message = QStringLiteral("No se ha saldado por completo el total de la venta.");
        return s;
    }
    if (tenders.nonCash() > total + tip.amount) {
        s.message = QStringLiteral("El monto pagado es mayor al total de la venta.");
        return s;
    }
    if (tenders.total() < dueWithTip(total, tip)) {
        s.message = QStringLiteral("La propina en efectivo no está cubierta por el monto pagado.");
        return s;
    }
    s.accepted = true;
    if (tenders.cash() > Currency()) {
        s.recibed = tenders.cash();
        // A sale of 100 with 70 by card and 50 in cash applies 30 here, and the other 20 are
        // change.
        s.efectivo = std::max(total - tenders.nonCash(), Currency());
    }
    s.change = chargeChange(tenders, total, tip);
    return s;
}

QString amountRefusal(Currency amount)
{
    return amount > Currency() ? QString() : QStringLiteral("No se ha capturado el monto");
}

} // namespace qv::sales
