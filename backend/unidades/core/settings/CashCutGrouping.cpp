/*
 * Builds two things side by side from the grid's edits: the SQL script and, in a ReadCheck, the
 * state the stored rows must still have for that script to run. Deletions go first, then inserts
 * and updates in grid order, so a new row can take an order that a deletion frees. executeChecked
 * gets both and gives the outcome.
 */
#include "core/settings/CashCutGrouping.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/settings/RowReads.h"

#include <QSet>

namespace qv::config {

std::vector<CutGroupingRow> listCutGroupings(const QSqlDatabase &db)
{
    return readRows(run(db, QStringLiteral("select id, name, activo from tbl_agrupacion_corte order by id")),
                    [](const QSqlQuery &q) {
                        // ID and ACTIVO go in twice: one copy for the user to edit, the other kept
                        // as read, to find the row and check it at the save.
                        return CutGroupingRow{q.value(0), q.value(0), dbText(q.value(1)), q.value(2).toInt(), false,
                                              q.value(2).toInt()};
                    });
}

CheckedSave saveCutGroupings(TdmData &dm, const std::vector<CutGroupingRow> &rows,
                             const std::vector<QVariant> &removedIds)
{
    const QString table = QStringLiteral("tbl_agrupacion_corte");
    SqlScript script;
    ReadCheck read;
    // Every ID the grid had read, deleted rows included. It has to be complete before the loop
    // that builds inserts, because a new row may come before the stored row whose order it
    // repeats.
    QSet<int> loaded;
    for (const QVariant &id : removedIds) {
        loaded << id.toInt();
        read.row(table, id, {});
        script.push_back({QStringLiteral("delete from tbl_agrupacion_corte where id = ?"), {id}});
    }
    for (const CutGroupingRow &r : rows)
        if (!r.loadedId.isNull())
            loaded << r.loadedId.toInt();
    for (const CutGroupingRow &r : rows) {
        // The driver binds a null key as 0: a row without its order is refused here.
        if (r.id.isNull()) {
            CheckedSave refused;
            refused.error = QStringLiteral("Falta el orden de agrupación.");
            return refused;
        }
        const QVariant &id = r.id;
        if (r.loadedId.isNull()) {
            // An order the grid showed taken is the user's to change; one free then must be free still.
            if (!loaded.contains(id.toInt()))
                read.rowMissing(table, id);
            script.push_back(
                {QStringLiteral("insert into tbl_agrupacion_corte (id, activo) values (?, ?)"), {id, r.activo}});
        } else if (r.changed) {
            // The row is found by loadedId because id may itself have been edited: one read as 2
            // and retyped as 4 is sent as set id = 4 where id = 2.
            read.row(table, r.loadedId, {{QStringLiteral("activo"), r.loadedActivo}});
            script.push_back({QStringLiteral("update tbl_agrupacion_corte set id = ?, activo = ? where id = ?"),
                              {id, r.activo, r.loadedId}});
        }
    }
    // With no edits the save counts as done, and executeChecked is not called.
    if (script.isEmpty()) {
        CheckedSave nothing;
        nothing.outcome = SaveOutcome::Saved;
        return nothing;
    }
    return executeChecked(dm, read, script);
}

} // namespace qv::config
