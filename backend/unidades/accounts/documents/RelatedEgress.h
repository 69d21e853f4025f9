#pragma once
// TfrmdocEgresosrelacionados' list: the live credit notes (status 1 in force,
// 3 waiting for the receiver) whose links of kind `kind` (0 invoice, 1 payment
// complement) point to document `id`. A stamped document with any of them
// cannot be cancelled itself.

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::acct {

struct RelatedEgressRow {
    int id = 0;
    int folio = 0;
    QString uid;
    Currency total;
    QString rfc, email, estatus;
};

// Throws qv::DbError.
std::vector<RelatedEgressRow> relatedEgress(const QSqlDatabase &main, int kind, int id);

} // namespace qv::acct
