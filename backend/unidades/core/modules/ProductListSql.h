#pragma once
// The statements of the main window's product list, as TdmData::load_viewproductos
// runs them: first the count of open layaways, then the list itself.

#include "core/db/SqlScript.h"

#include <QString>

namespace qv {

// The number of layaways not cancelled. With none, the list's held quantity is 0
// instead of a subquery per product.
QString openLayawaysSql();

// The list's select with its values bound. `panel` is the search box: any of the
// non-blank texts `desc`, `barcode` and `code` contained; otherwise each given
// filter must hold. `netStock` (tables in use) shows stock less what parked
// records hold; `layaways` adds the quantity held in open layaways.
SqlStatement productListSql(bool active, int idProv, int idCat, const QString &desc, const QString &notes,
                            const QString &code, const QString &barcode, bool panel, bool netStock, bool layaways);

} // namespace qv
