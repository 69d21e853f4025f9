#pragma once
// The product administrator's list (TfrmProductAdmin): its query, bound search and
// the rights of its buttons. No widget header.
//
// The search is a case-insensitive substring of code, supplier code, barcode or name,
// bound as a value. With the restaurant tables module on the stock shown is net of
// what open accounts hold, their kit lines counting for the parts.

#include "core/db/SqlScript.h"

#include <QString>

class QSqlDatabase;

namespace qv::products {

// The statement of the list for active or deactivated products and a search text.
qv::SqlStatement productAdminQuery(bool active, const QString &text, bool netStock);

// The rights of the buttons: bit 7 adds, 8 changes (and reactivates), 9 deletes.
struct AdminRights {
    bool add = false, edit = false, remove = false;
    bool panel() const { return add || edit || remove; }
};
AdminRights adminRights(int privileges);

} // namespace qv::products
