#pragma once
// A write of the restaurant's windows that rests on rows they read: one
// transaction on the connection given (no transaction open on it), in which
// `read` must hold before `body` runs.

#include "core/db/EngineError.h"
#include "core/db/ReadCheck.h"
#include "sales/parking/ParkedRecords.h"

namespace qv {

// Saved, or ChangedMeanwhile when `read` no longer holds or the body met an
// update conflict with another till; Failed otherwise (the engine's text in
// `out.error`). `body` throws qv::DbError to fail.
template <typename F>
void checkedTransaction(QSqlDatabase db, const ReadCheck &read, CheckedSave &out, F body)
{
    bool changed = false;
    const bool ok = parking::inTransaction(db, &out.error, [&] {
        if (!read.holds(db)) {
            changed = true;
            throw DbError("changed meanwhile");
        }
        body();
    });
    out.outcome = ok ? SaveOutcome::Saved
                  : changed || engineFault(out.error) == EngineFault::Conflict ? SaveOutcome::ChangedMeanwhile
                                                                               : SaveOutcome::Failed;
}

} // namespace qv
