/*
 * Reads the working copy's lines from the local database and sums their totals for the display
 * window, which calls both on each refresh.
 */
#include "cashier/display/CustomerDisplay.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::display {

std::vector<Line> workingLines(const QSqlDatabase &local)
{
    // The fixed order matters because the window compares successive reads element by element.
    QSqlQuery q = run(local, QStringLiteral("select seq, qty, desc_short, unitario_neto, total from parts order by seq"));
    std::vector<Line> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toDouble(), dbText(q.value(2)), Currency::fromVariant(q.value(3)),
                       Currency::fromVariant(q.value(4))});
    return out;
}

Currency workingTotal(const std::vector<Line> &lines)
{
    Currency t;
    for (const Line &l : lines)
        t += l.total;
    return t;
}

} // namespace qv::display
