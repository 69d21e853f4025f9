/*
 * Keeps the process's one CoreSeams, built empty on first call.
 */
#include "core/seams/CoreSeams.h"

namespace qv {

CoreSeams &coreSeams()
{
    static CoreSeams seams;
    return seams;
}

} // namespace qv
