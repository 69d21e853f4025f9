#pragma once
// A read for a window: its result, or an empty one with the database's reason
// in the text log, so a list that cannot be read shows empty.

#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

namespace qv::orders {

template <typename F> auto readOrLog(F read) -> decltype(read())
{
    try {
        return read();
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace qv::orders
