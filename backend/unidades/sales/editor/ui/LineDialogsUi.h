#pragma once
// Fills qv::sales::lineDialogs() with the sales windows that adding a product
// opens: the open-price dialog, the price-level picker, the extra-data editor
// asking an open price, the product picker and the customised kit slots. The
// members that stand for windows of other units are left as they are.

namespace qv::sales {

void installLineDialogs();

} // namespace qv::sales
