/*
 * Holds the one shared seams object, built on the first call and kept afterwards.
 */
#include "inventory/seams/InventorySeams.h"

namespace qv {

InventorySeams &inventorySeams()
{
    static InventorySeams seams;
    return seams;
}

} // namespace qv
