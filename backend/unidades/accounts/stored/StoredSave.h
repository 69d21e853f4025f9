#pragma once
// The one-transaction save of a stored record (warehouse hand-overs, expense
// documents): `body` writes through the transaction and returns the record's id
// with the statements still to run; they run, the transaction commits, and any
// failure (a refusal from `body`, a statement, the commit) rolls everything back.

#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

#include <QString>

namespace qv::acct {

struct StoredSave {
    int id = 0;
    QString error;
    bool saved() const { return id > 0; }
};

// `body(tx, script, error)` returns the id, or 0 with `error` set to refuse.
template <typename F>
StoredSave saveInTransaction(TdmData &dm, F body)
{
    StoredSave out;
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        out.error = tx.error();
        return out;
    }
    try {
        SqlScript script;
        const int id = body(tx, script, out.error);
        if (id <= 0)
            return out;
        if (!tx.exec(script) || !tx.commit()) {
            out.error = tx.error();
            return out;
        }
        out.id = id;
    } catch (const DbError &e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace qv::acct
