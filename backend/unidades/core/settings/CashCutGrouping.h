#pragma once
// The grouping of the cash-cut report, TBL_AGRUPACION_CORTE of the main
// database, as its settings grid edits it: the order (ID) and the active check
// of each grouping; the name and the field grouped by come with the row.
//
// The grid holds its changes until they are saved; a save stores them in one
// transaction, so a refused row keeps none of the others. Nothing here includes
// a widget header.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv::config {

struct CutGroupingRow
{
    QVariant loadedId; // the ID the row was read with; null for a row not stored yet
    QVariant id;       // ID, the grouping order; null until typed
    QString name;
    int activo = 0;
    bool changed = false; // edited since it was read
};

// The rows by ID; throws qv::DbError.
std::vector<CutGroupingRow> listCutGroupings(const QSqlDatabase &db);

// Deletes the rows read with `removedIds`, updates each changed stored row by
// the ID it was read with and inserts each new row. False with the database's
// text in `error` when a statement fails or a stored row is no longer there;
// nothing is kept then.
bool saveCutGroupings(QSqlDatabase db, const std::vector<CutGroupingRow> &rows, const std::vector<QVariant> &removedIds,
                      QString *error = nullptr);

} // namespace qv::config
