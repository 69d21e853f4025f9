/*
 * Checks a typed balance in favour and writes it through the sales module's script, under the
 * logged user.
 */
#include "accounts/balances/NewBalance.h"

#include "core/modules/dm_data.h"
#include "sales/balances/Balances.h"

namespace qv::acct {

QString newBalanceRefusal(Currency amount)
{
    return amount < Currency() ? QStringLiteral("El saldo a favor no puede ser negativo.") : QString();
}

bool recordNewBalance(TdmData &dm, int idCliente, Currency amount, const QDate &today)
{
    // Repeats the check, so a caller that skipped it still writes no negative balance.
    if (!newBalanceRefusal(amount).isEmpty())
        return false;
    // b_online takes its default 0: never sent.
    return dm.executeScript(qv::sales::newBalanceScript(idCliente, amount, today, dm.FIdUser));
}

} // namespace qv::acct
