/*
 * Scans the bytes once, tracking the open brackets, and stops at the first one beyond the limit.
 */
#include "core/modules/JsonNesting.h"

namespace qv {

bool jsonNestedWithin(const QByteArray &json, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : json) {
        // Brackets inside strings don't count, and an escaped quote doesn't end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            // Stops stray closers from going below zero and offsetting later openers.
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace qv
