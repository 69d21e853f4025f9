#include "cashier/seams/CashierSeams.h"

namespace qv {

CashierSeams &cashierSeams()
{
    static CashierSeams seams;
    return seams;
}

} // namespace qv
