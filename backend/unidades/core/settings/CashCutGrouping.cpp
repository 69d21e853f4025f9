#include "core/settings/CashCutGrouping.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/settings/RowReads.h"

namespace qv::config {

std::vector<CutGroupingRow> listCutGroupings(const QSqlDatabase &db)
{
    return readRows(run(db, QStringLiteral("select id, name, activo from tbl_agrupacion_corte order by id")),
                    [](const QSqlQuery &q) {
                        return CutGroupingRow{q.value(0), q.value(0), dbText(q.value(1)), q.value(2).toInt(), false};
                    });
}

bool saveCutGroupings(QSqlDatabase db, const std::vector<CutGroupingRow> &rows, const std::vector<QVariant> &removedIds,
                      QString *error)
{
    SqlScript script;
    for (const QVariant &id : removedIds)
        script.push_back({QStringLiteral("delete from tbl_agrupacion_corte where id = ?"), {id}});
    for (const CutGroupingRow &r : rows) {
        // The driver binds a null key as 0: a row without its order is refused here.
        if (r.id.isNull()) {
            if (error)
                *error = QStringLiteral("Falta el orden de agrupación.");
            return false;
        }
        const QVariant &id = r.id;
        if (r.loadedId.isNull())
            script.push_back(
                {QStringLiteral("insert into tbl_agrupacion_corte (id, activo) values (?, ?)"), {id, r.activo}});
        else if (r.changed)
            script.push_back({QStringLiteral("update tbl_agrupacion_corte set id = ?, activo = ? where id = ?"),
                              {id, r.activo, r.loadedId}});
    }
    if (script.isEmpty())
        return true;
    ScriptOptions options;
    options.updateMustChangeRow = true;
    return runScript(db, script, options, error);
}

} // namespace qv::config
