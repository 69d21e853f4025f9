#pragma once
// The period, user and client filter of the cash cut and of the sales totals it
// uses, and the conditions it adds to a statement.
//
// Start and end are bound values: dates when the hour filter is off (each table's
// date column is compared), time stamps when it is on (its date-and-time column).
// A user id of 0 means every user. The client filter kinds are those of the cut's
// dialog: 0 every client, 1 the clients of the list, 2 all but them, 3 the one
// chosen client of the list. An empty list (no client carries the generic RFC,
// or none was chosen) keeps no rows for kinds 1 and 3 and filters nothing for
// kind 2. Client ids are bound one by one; an entry that is not a number throws
// qv::DbError, so no text of the list ever reaches the statement.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv::cashcut {

struct Filter
{
    QDateTime start;
    QDateTime end;
    bool byTime = false;
    int userId = 0;
    int clientKind = 0;
    QString clientList; // "5,7"
};

// Conditions joined with " and ", with their values in order.
class Where
{
public:
    // Column names come from code only.
    Where &add(const QString &condition, const QVariantList &values = {});
    // [range]: dateColumn between the two dates, or stampColumn between the two
    // time stamps with the hour filter.
    Where &range(const Filter &f, const QString &dateColumn, const QString &stampColumn);
    // [user]: the column equal to the user id when it is above 0.
    Where &user(const Filter &f, const QString &column);
    Where &user(int userId, const QString &column);
    // [client] on a document's client column.
    Where &client(const Filter &f, const QString &column);
    Where &client(int kind, const QString &list, const QString &column);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // "c1 and c2 ..." ("1 = 1" when empty).
    QString sql() const;
    const QVariantList &values() const { return m_values; }

private:
    QStringList m_parts;
    QVariantList m_values;
};

// The client ids of a list; throws qv::DbError for an entry that is not a number.
QList<int> clientIds(const QString &list);

} // namespace qv::cashcut
