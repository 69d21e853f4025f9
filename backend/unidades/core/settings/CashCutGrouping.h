#pragma once
// The grouping of the cash-cut report, TBL_AGRUPACION_CORTE of the main
// database, as its settings grid edits it: the order (ID) and the active check
// of each grouping; the name and the field grouped by come with the row.
//
// The grid holds its changes until they are saved; a save stores them in one
// transaction, so a refused row keeps none of the others, and only while the
// stored rows it changes or deletes are as the grid read them (and an order it
// adds was free then). Nothing here includes a widget header.

#include "core/db/ReadCheck.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv::config {

using qv::CheckedSave;

struct CutGroupingRow
{
    QVariant loadedId; // the ID the row was read with; null for a row not stored yet
    QVariant id;       // ID, the grouping order; null until typed
    QString name;
    int activo = 0;
    bool changed = false; // edited since it was read
    int loadedActivo = 0; // ACTIVO as read
};

// The rows by ID; throws qv::DbError.
std::vector<CutGroupingRow> listCutGroupings(const QSqlDatabase &db);

// Deletes the rows read with `removedIds`, updates each changed stored row by
// the ID it was read with and inserts each new row. Changed meanwhile when
// another till deleted or changed a row this save changes or deletes, or took
// an order it adds; a failure carries its text in `error` (the program's own
// sentence or the database's). Nothing is kept unless saved.
CheckedSave saveCutGroupings(TdmData &dm, const std::vector<CutGroupingRow> &rows,
                             const std::vector<QVariant> &removedIds);

} // namespace qv::config
