#pragma once
// The rows of a query run through core/db/Query.h as structs, for the settings'
// grids and editors: `read` makes one row of the query's current record.

#include <QSqlQuery>
#include <vector>

namespace qv {

template <typename Read>
auto readRows(QSqlQuery q, Read read) -> std::vector<decltype(read(q))>
{
    std::vector<decltype(read(q))> rows;
    while (q.next())
        rows.push_back(read(q));
    return rows;
}

// The first row into `row`; false when there is none.
template <typename Row, typename Read>
bool readFirstRow(QSqlQuery q, Read read, Row *row)
{
    if (!q.next())
        return false;
    *row = read(q);
    return true;
}

} // namespace qv
