/*
 * Holds the one program-wide set of window callbacks, created on first use.
 */
#include "main/seams/MainSeams.h"

namespace qv::mainwin {

DocumentWindows &documentWindows()
{
    static DocumentWindows windows;
    return windows;
}

} // namespace qv::mainwin
