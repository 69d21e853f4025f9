/*
 * Holds the process-wide set of hooks, constructed on first use.
 */
#include "products/seams/ProductsSeams.h"

namespace qv::products {

ProductsSeams &productsSeams()
{
    static ProductsSeams seams;
    return seams;
}

} // namespace qv::products
