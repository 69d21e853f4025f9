/*
 * Holds the process's single SalesSeams, built on the first call.
 */
#include "sales/seams/SalesSeams.h"

namespace qv {

SalesSeams &salesSeams()
{
    static SalesSeams seams;
    return seams;
}

} // namespace qv
