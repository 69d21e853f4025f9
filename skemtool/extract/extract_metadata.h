#pragma once

// Reading a database's metadata from its system tables into a metadata set.
//
// ExtractMetadata runs one step per object kind, in a fixed order, each with
// its log title, skipping the kinds whose CompareMask bit is clear and
// returning before the next step once FTerminated is set. Only user objects are
// read: no system objects, no generators of identity columns, only external
// (legacy) functions, and procedures and functions outside packages. Objects
// the model does not hold (packages, PSQL functions, database triggers) get one
// log line each and are left alone. Every query that names an object binds the
// name.
//
// The set is begun (beginLoad) here and finished (finishLoad) only when every
// step ran: an error propagates as fb::FbError with the set holding what was
// read so far, and a terminated run leaves it partly filled; either way the set
// is not loaded and no compare may use it.

#include "fb_database.h"
#include "objs.h"

#include <functional>

namespace skem::fb {
class Statement;
}

namespace skem::extract {

struct ExtractOptions
{
    // The main window's "Full Log" box: one log line per object read.
    bool fullLog = false;
    // Called after every step from the second on (the main window's gauge).
    std::function<void()> advanceGauge;
};

// The caller has connected the database, started the transaction and set
// CurrentDialect; it commits with retaining afterwards. The connection names
// the database's own character set (lc_ctype), in which sources, exception
// messages and descriptions are read.
void ExtractMetadata(fb::Database &db, fb::Transaction &transaction, model::TObjs &objs,
                     const ExtractOptions &options = ExtractOptions());

// Marks what an update cannot make NOT NULL by itself: target tables with rows
// that are to get a NOT NULL column without a default (HasRows), and target
// columns the master wants NOT NULL that hold a NULL (HoldsNulls). Runs on the
// target's connection, in CurrentDialect, after both sets have been read.
void ReadRowsForNotNull(fb::Database &db, fb::Transaction &transaction, model::TObjs &master,
                        model::TObjs &target);

// Stores the database's default character set in the set.
void ReadDbCharSet(fb::Statement &statement, model::TObjs &objs);

// The text trimmed, without a leading "DEFAULT " in any letter case, trimmed again.
QString StripDefault(const QString &source);

} // namespace skem::extract
