/*
 * Keeps the single CloudSeams object shared by all callers, created on first use.
 */
#include "cloud/seams/CloudSeams.h"

namespace qv::cloud {

CloudSeams &cloudSeams()
{
    static CloudSeams seams;
    return seams;
}

} // namespace qv::cloud
