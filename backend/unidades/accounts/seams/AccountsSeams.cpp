/*
 * Builds the one shared set of seams on first use.
 */
#include "accounts/seams/AccountsSeams.h"

namespace qv::acct {

AccountsSeams &accountsSeams()
{
    static AccountsSeams seams;
    return seams;
}

} // namespace qv::acct
