/*
 * Lists, reads, adds, changes and deletes the rows that tie a user and a print area to one of the
 * area's two printers. An editor reads a row with readAssignment and hands that same reading back
 * to saveAssignment as `loaded`, so the save can tell whether the stored row moved in between. The
 * reads let a database error pass to the caller, while the save reports it as a message.
 */
#include "cashier/accounts/PrintAreas.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::accounts {

std::vector<PrintAssignment> printAssignments(const QSqlDatabase &main, int idUser)
{
    // The left joins keep an assignment in the list even when its area or user row no longer
    // exists, so it can still be found and deleted.
    QString sql = QStringLiteral("select a.id, p.name, p.print_name, p.print_name2, e.name, a.no_printer "
                                 "from TBL_APP_PINTERUSER a left join cat_print_area p on p.id = a.id_area "
                                 "left join cat_employees e on e.id = a.id_user");
    QVariantList values;
    if (idUser > 0) {
        sql += QStringLiteral(" where a.id_user = ?");
        values << idUser;
    }
    sql += QStringLiteral(" order by p.name, e.name, a.id");
    std::vector<PrintAssignment> out;
    QSqlQuery q = run(main, sql, values);
    while (q.next()) {
        PrintAssignment a;
        a.id = q.value(0).toInt();
        a.area = dbText(q.value(1));
        a.printName = dbText(q.value(2));
        a.printName2 = dbText(q.value(3));
        a.user = dbText(q.value(4));
        // Any number other than 1 counts as the first printer.
        a.printerApp = q.value(5).toInt() == 1 ? a.printName2 : a.printName;
        out.push_back(a);
    }
    return out;
}

std::vector<AreaPrinter> areaPrinters(const QSqlDatabase &main, int idArea)
{
    std::vector<AreaPrinter> out;
    QSqlQuery q = run(main, QStringLiteral("select print_name, print_name2 from cat_print_area where id = ?"), {idArea});
    if (!q.next())
        return out;
    // The column position is the printer number, so an area whose first name is blank and whose
    // second is "BAR" yields one entry with number 1, not 0.
    for (int i = 0; i < 2; ++i) {
        const QString name = dbText(q.value(i)).trimmed();
        if (!name.isEmpty())
            out.push_back({name, i});
    }
    return out;
}

AssignmentRow readAssignment(const QSqlDatabase &main, int id)
{
    QSqlQuery q = run(main, QStringLiteral("select id_area, id_user, no_printer from TBL_APP_PINTERUSER where id = ?"),
                      {id});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
}

AssignmentSave saveAssignment(TdmData &dm, int id, const AssignmentRow &row, const AssignmentRow &loaded)
{
    AssignmentSave out;
    const QString sameArea = QStringLiteral("select count(*) from TBL_APP_PINTERUSER where id_user = ? and "
                                            "id_area = ? and id <> ?");
    try {
        // Leaving out the row's own id lets an update keep its area without being refused as its
        // own duplicate.
        if (scalarInt(dm.dbQXV2(), sameArea, {row.idUser, row.idArea, id}) > 0) {
            out.outcome = SaveOutcome::Duplicate;
            out.message = QString::fromUtf8(AreaRepetida);
            return out;
        }
    } catch (const DbError &e) {
        out.message = QString::fromUtf8(e.what());
        return out;
    }
    // The count above gives the user a clear refusal; the same count goes into the checked save,
    // expected to be 0, so a duplicate added between the two steps stops the write. An update also
    // expects the row's three columns to match what the editor loaded.
    ReadCheck read;
    read.query(sameArea, {row.idUser, row.idArea, id}, {{0}});
    if (id > 0)
        read.row(QStringLiteral("TBL_APP_PINTERUSER"), id,
                 {{QStringLiteral("id_area"), loaded.idArea},
                  {QStringLiteral("id_user"), loaded.idUser},
                  {QStringLiteral("no_printer"), loaded.noPrinter}});
    const SqlStatement st =
        id > 0 ? SqlStatement{QStringLiteral("update TBL_APP_PINTERUSER set ID_AREA = ?, ID_USER = ?, NO_PRINTER = ? "
                                             "where id = ?"),
                              {row.idArea, row.idUser, row.noPrinter, id}}
               : SqlStatement{QStringLiteral("insert into TBL_APP_PINTERUSER (ID_AREA, ID_USER, NO_PRINTER) values "
                                             "(?, ?, ?)"),
                              {row.idArea, row.idUser, row.noPrinter}};
    const CheckedSave saved = executeChecked(dm, read, {st});
    if (saved.changedMeanwhile()) {
        out.outcome = SaveOutcome::ChangedMeanwhile;
        out.message = ChangedMeanwhileMessage;
        return out;
    }
    if (!saved.saved()) {
        out.message = saved.error;
        return out;
    }
    out.outcome = SaveOutcome::Saved;
    return out;
}

bool deleteAssignment(TdmData &dm, int id)
{
    return dm.executeScript({{QStringLiteral("delete from TBL_APP_PINTERUSER where id = ?"), {id}}});
}

} // namespace qv::accounts
