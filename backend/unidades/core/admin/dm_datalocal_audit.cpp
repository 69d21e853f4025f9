/*
 * Writes the audit trail and prepares its report. Entries go into BITACORA on the main database;
 * the report reads a date range back from there and copies it into the local table
 * reporte_bitacora, turning some notes into readable item lists on the way. A failed audit entry
 * is only logged, whereas a failed local delete or insert throws DbError.
 */
#include "core/modules/dm_datalocal.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

// Does not report failure to the caller, so the action being recorded goes on even if its entry
// could not be stored. The time comes from the database server, not from this machine.
void TdmDatalocal::insert_historial(const QString &motivo, int nTipo, const QString &notas, int nIDEspera)
{
    const bool ok = dmData->executeScript(
        {{QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) "
                         "values (CURRENT_TIMESTAMP, ?, ?, ?, ?, ?)"),
          {dmData->FIdUser, motivo, nTipo, notas, nIDEspera}}});
    if (!ok)
        dmData->Bitacora(QStringLiteral("No se guardó la bitácora (acción %1): %2 %3")
                             .arg(nTipo)
                             .arg(motivo, dmData->lastScriptError()));
}

// Expects one item per line with fields parted by "|": "0|5|Cafe|2|x|20|10" becomes number 5,
// Cafe, unit price 10 and total 20. Lines with fewer than seven fields are dropped, so free text
// gives an empty result.
QString TdmDatalocal::reporteItemList(const QString &notas)
{
    QStringList out;
    for (const QString &line : notas.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 7)
            continue;
        out << QStringLiteral("# : ") + f[1] + QStringLiteral("     Desc : ") + f[2] + QStringLiteral("    Unitario : ") +
                   f[6] + QStringLiteral("     Total : ") + f[5];
    }
    return out.join(QStringLiteral("\r\n"));
}

int TdmDatalocal::generate_reportebitacora(int nTipo, const QDate &dtIni, const QDate &dtFin)
{
    QSqlDatabase local = dmData->dbLocal();
    QSqlQuery clear(local);
    if (!clear.exec(QStringLiteral("delete from reporte_bitacora")))
        throw qv::DbError(clear.lastError().text().toStdString());

    QString sql = QStringLiteral("select b.DATE_, b.MOTIVO, a.name, b.NOTAS_, e.name, b.USE_TIPO from BITACORA b "
                                 "left join bitacora_cat_act a on a.id = b.USE_TIPO "
                                 "left join cat_employees e on e.id = b.ID_USER "
                                 "where b.date_b between ? and ?");
    QVariantList values = {dtIni, dtFin};
    // Zero or a negative type means all types. Both dates are included in the range.
    if (nTipo > 0) {
        sql += QStringLiteral(" and b.USE_TIPO = ?");
        values << nTipo;
    }
    sql += QStringLiteral(" order by b.DATE_");
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql, values);

    local.transaction();
    QSqlQuery ins(local);
    ins.prepare(QStringLiteral("insert into reporte_bitacora (id, date_, descripcion, tipo, notas_, usuario, use_tipo) "
                               "values (?, ?, ?, ?, ?, ?, ?)"));
    int n = 0;
    while (q.next()) {
        // Values are read by position, so the column order of the select above must not change
        // without these indexes.
        const int code = q.value(5).toInt();
        QString notas = qv::dbText(q.value(3));
        if (code == 3 || code == 4 || code == 5 || code == 6 || code == 9)
            notas = reporteItemList(notas);
        QDateTime when = q.value(0).toDateTime();
        // Cuts the time to whole seconds.
        when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
        // Rows are numbered from 1 in date order. The bound values must follow the column order of
        // the insert.
        ins.addBindValue(++n);
        ins.addBindValue(when);
        ins.addBindValue(qv::dbText(q.value(1)));
        ins.addBindValue(qv::dbText(q.value(2)));
        ins.addBindValue(notas);
        ins.addBindValue(qv::dbText(q.value(4)));
        ins.addBindValue(code);
        if (!ins.exec()) {
            const QString error = ins.lastError().text();
            local.rollback();
            throw qv::DbError(error.toStdString());
        }
    }
    local.commit();
    return 0;
}
