#pragma once
// What the customer display (Tfrmscrenservice) shows of the sale being
// captured: the working copy's lines by seq and its total, four decimals.

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::display {

struct Line {
    int seq = 0;
    double qty = 0;
    QString desc;
    Currency unitario, total;
    bool operator==(const Line &) const = default;
};
// Throws qv::DbError.
std::vector<Line> workingLines(const QSqlDatabase &local);
Currency workingTotal(const std::vector<Line> &lines);

} // namespace qv::display
