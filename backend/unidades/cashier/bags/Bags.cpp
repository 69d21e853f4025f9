/*
 * Groups the lines of a parked account into numbered bags by writing no_etiqueta on each line; a
 * bag exists only as the lines that share its number. The readers list unassigned lines, bag
 * numbers or one bag's contents, while makeBag and removeBag change the numbers inside a
 * transaction. Removing a bag closes the gap it leaves, so the remaining bags count from 1.
 */
#include "cashier/bags/Bags.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "sales/parking/KitchenTickets.h"
#include "sales/parking/ParkedRecords.h"

#include <QSqlQuery>

namespace qv::bags {

namespace {

// The condition is pasted into the SQL text, so callers pass fixed fragments and bind their values
// through the placeholders, in the order these appear.
std::vector<BagLine> lines(const QSqlDatabase &main, const QString &where, const QVariantList &values)
{
    std::vector<BagLine> out;
    QSqlQuery q = run(main,
                      QStringLiteral("select ti.seq, ti.qty, ti.desc_short from tbl_espera_items ti where ") + where +
                          QStringLiteral(" order by ti.seq"),
                      values);
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toDouble(), dbText(q.value(2)), false});
    return out;
}

} // namespace

// A line counts as unassigned with a null number as well as with 0, the value removeBag writes.
std::vector<BagLine> unlabelledLines(const QSqlDatabase &main, int idEspera)
{
    return lines(main, QStringLiteral("coalesce(ti.no_etiqueta, 0) < 1 and ti.id_espera = ?"), {idEspera});
}

// Ascending order matters to removeBag, which renumbers by walking this list.
std::vector<int> bagNumbers(const QSqlDatabase &main, int idEspera)
{
    std::vector<int> out;
    QSqlQuery q = run(main,
                      QStringLiteral("select distinct ti.no_etiqueta from tbl_espera_items ti "
                                     "where ti.id_espera = ? and ti.no_etiqueta > 0 order by ti.no_etiqueta"),
                      {idEspera});
    while (q.next())
        out.push_back(q.value(0).toInt());
    return out;
}

std::vector<BagLine> bagLines(const QSqlDatabase &main, int idEspera, int bag)
{
    return lines(main, QStringLiteral("ti.id_espera = ? and ti.no_etiqueta = ?"), {idEspera, bag});
}

std::vector<LabelTemplate> bagTemplates(const QSqlDatabase &main)
{
    std::vector<LabelTemplate> out;
    QSqlQuery q = run(main, QStringLiteral("select r.id_internal, r.name2 from reports r "
                                           "where r.id_internal in (1040, 1041, 1042) order by r.id_internal, r.id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return out;
}

// Gives the lines the next free number and returns it; 0 means no lines were passed or the
// transaction failed. With bags 1 and 2 the new one is 3, and the first bag of an account gets 1
// because coalesce turns the missing maximum into 0.
int makeBag(QSqlDatabase db, int idEspera, const QList<int> &seqs, QString *error)
{
    if (seqs.isEmpty())
        return 0;
    int number = 0;
    const bool ok = parking::inTransaction(db, error, [&] {
        number = scalarInt(db,
                           QStringLiteral("select coalesce(max(ti.no_etiqueta), 0) + 1 from tbl_espera_items ti "
                                          "where ti.id_espera = ?"),
                           {idEspera});
        for (int seq : seqs)
            run(db, QStringLiteral("update tbl_espera_items set no_etiqueta = ? where id_espera = ? and seq = ?"),
                {number, idEspera, seq});
    });
    return ok ? number : 0;
}

bool removeBag(QSqlDatabase db, int idEspera, int bag, QString *error)
{
    return parking::inTransaction(db, error, [&] {
        run(db, QStringLiteral("update tbl_espera_items set no_etiqueta = 0 where id_espera = ? and no_etiqueta = ?"),
            {idEspera, bag});
        int k = 0;
        // Closes the gap: after bag 2 of 1, 2, 3 is removed the list is 1, 3, so 1 stays and 3
        // becomes 2. Going upwards, each target number is already free, so two bags never run
        // together.
        for (int old : bagNumbers(db, idEspera)) {
            if (++k != old)
                run(db,
                    QStringLiteral(
                        "update tbl_espera_items set no_etiqueta = ? where id_espera = ? and no_etiqueta = ?"),
                    {k, idEspera, old});
        }
    });
}

// Only the product pipeline is narrowed to the bag; the other two take the account alone.
std::vector<QvReport::Pipeline> bagPipelines(const QSqlDatabase &main, int idEspera, int bag)
{
    return {parking::codebarTmp(main, idEspera), parking::mainEspera(main, idEspera),
            parking::productosEtiqueta(main, idEspera, bag)};
}

} // namespace qv::bags
