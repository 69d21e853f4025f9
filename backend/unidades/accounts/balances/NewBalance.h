#pragma once
// TfrmEditornewsaldo: a balance in favour typed by hand for a client, a pending
// SALDOS row of kind 2 (captured directly) by the logged user, never sent.
//
// A negative balance in favour would charge the client instead of crediting
// them, so it is refused; 0 is accepted.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>

class TdmData;

namespace qv::acct {

// The message that refuses `amount`, empty when it may be recorded.
QString newBalanceRefusal(Currency amount);
// Writes the row; false when the write failed (nothing written).
bool recordNewBalance(TdmData &dm, int idCliente, Currency amount, const QDate &today);

} // namespace qv::acct
