/*
 * Compares values read earlier with what the database holds now, and lets a script write only when
 * they agree. Stated rows and queries collect in a ReadCheck; holds() reads the rows again first,
 * locking them on Firebird, and then repeats the queries. executeChecked puts that check, the
 * script and the commit in one transaction and sorts the result into saved, changed meanwhile or
 * failed.
 */
#include "core/db/ReadCheck.h"

#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace qv {

namespace {

// Table, key and column names are joined into SQL text and cannot be bound. They are checked when
// stated, so holds() can build its SELECT without checking again.
void checkName(const QString &name)
{
    if (!isSafeIdentifier(name))
        throw DbError("invalid identifier in a read check");
}

bool isNumber(const QVariant &v)
{
    // Currency is the program's own type and has no constant in QMetaType::Type, so it is tested
    // apart from the switch.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return true;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isTemporal(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
}

// An invalid variant counts as NULL, so a value left unset by the caller matches a NULL column.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A flag stated as true becomes 1 and so matches a column that stores 1.
QVariant asMoney(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool ? QVariant(v.toInt()) : v;
}

std::vector<QVariantList> allRows(QSqlQuery &q)
{
    std::vector<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

// Rows are compared by position. A stated query that can give several rows needs an ORDER BY, or
// the same rows in another order read as a change.
bool sameRows(const std::vector<QVariantList> &read, const std::vector<QVariantList> &now)
{
    if (read.size() != now.size())
        return false;
    for (size_t r = 0; r < read.size(); ++r) {
        if (read[r].size() != now[r].size())
            return false;
        for (qsizetype c = 0; c < read[r].size(); ++c)
            if (!ReadCheck::same(read[r][c], now[r][c]))
                return false;
    }
    return true;
}

} // namespace

bool ReadCheck::same(const QVariant &read, const QVariant &now)
{
    // Settled before the conversions below, which would turn NULL into 0 or an empty text and make
    // it equal to a real value.
    if (isNull(read) || isNull(now))
        return isNull(read) && isNull(now);
    if (isFloating(read) && isFloating(now)) {
        const double a = read.toDouble(), b = now.toDouble();
        // Also covers two equal infinities, whose difference is not a number and would fail the
        // test below. That test scales with the size: around 1000 a gap up to 0.000001 passes,
        // while below 1 the limit stays at 0.000000001.
        if (a == b)
            return true;
        // Quantities keep more decimals than money: equal when they differ by rounding noise only.
        return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
    }
    // One numeric side is enough, so an amount kept as the text "12.50" can match a stored 12.5. A
    // text that does not convert throws and is then compared as text.
    if (isNumber(read) || isNumber(now)) {
        try {
            return Currency::fromVariant(asMoney(read)) == Currency::fromVariant(asMoney(now));
        } catch (const std::exception &) {
            return read.toString() == now.toString();
        }
    }
    if (isTemporal(read) || isTemporal(now)) {
        if (read.typeId() == QMetaType::QTime || now.typeId() == QMetaType::QTime)
            return read.toTime() == now.toTime();
        // The coarser type decides: a QDate equals a QDateTime at 15:30 on the same day, because
        // only the day was stated.
        if (read.typeId() == QMetaType::QDate || now.typeId() == QMetaType::QDate)
            return read.toDate() == now.toDate();
        return read.toDateTime() == now.toDateTime();
    }
    // A picture is bytes, not text: two images must not compare equal by their undecodable bytes.
    if (read.typeId() == QMetaType::QByteArray && now.typeId() == QMetaType::QByteArray)
        return read.toByteArray() == now.toByteArray();
    return dbText(read) == dbText(now);
}

ReadCheck &ReadCheck::row(const QString &table, const QVariant &id, const Columns &columns, const QString &key)
{
    checkName(table);
    checkName(key);
    for (const auto &c : columns)
        checkName(c.first);
    // Nothing is read here; the caller vouches for the values until holds() compares them.
    m_rows.push_back({table, key, id, columns, false});
    return *this;
}

ReadCheck &ReadCheck::rowMissing(const QString &table, const QVariant &id, const QString &key)
{
    checkName(table);
    checkName(key);
    m_rows.push_back({table, key, id, {}, true});
    return *this;
}

ReadCheck::Columns ReadCheck::columnsNow(const QSqlDatabase &db, const QString &table, const QVariant &id,
                                        const QStringList &columns, const QString &key)
{
    checkName(table);
    checkName(key);
    for (const QString &c : columns)
        checkName(c);
    QSqlQuery q = run(db,
                      QStringLiteral("select %1 from %2 where %3 = ?")
                          .arg(columns.isEmpty() ? key : columns.join(QStringLiteral(", ")), table, key),
                      {id});
    Columns seen;
    // No row gives an empty list. So does an empty column list, where only the key is selected and
    // the loop adds nothing, which is why readRow asks for the key by name.
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            seen.emplace_back(columns[i], q.value(i));
    return seen;
}

ReadCheck &ReadCheck::readRow(const QSqlDatabase &db, const QString &table, const QVariant &id,
                              const QStringList &columns, const QString &key)
{
    // A row read for no column is found by its key.
    const Columns seen = columnsNow(db, table, id, columns.isEmpty() ? QStringList{key} : columns, key);
    if (seen.empty())
        return rowMissing(table, id, key);
    // With no columns asked for, the row is stated without values: holds() then tests only that it
    // still exists, and locks it where the driver allows.
    m_rows.push_back({table, key, id, columns.isEmpty() ? Columns{} : seen, false});
    return *this;
}

ReadCheck &ReadCheck::query(const QString &sql, const QVariantList &values, const std::vector<QVariantList> &rows)
{
    m_queries.push_back({sql, values, rows});
    return *this;
}

ReadCheck &ReadCheck::readQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db, sql, values);
    // The rows are copied out of the query here, so the statement keeps no cursor open between
    // this reading and the check.
    return query(sql, values, allRows(q));
}

ReadCheck &ReadCheck::add(const ReadCheck &other)
{
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
    m_queries.insert(m_queries.end(), other.m_queries.begin(), other.m_queries.end());
    return *this;
}

bool ReadCheck::holds(const QSqlDatabase &db) const
{
    // The embedded terminal file has one writer at a time and no row locks.
    const bool firebird = db.driverName() == QLatin1String("QIBASE");
    for (const Row &r : m_rows) {
        QStringList names;
        for (const auto &c : r.columns)
            names << c.first;
        // A row stated without columns, or stated missing, still needs something to select, so its
        // key is read.
        const QString sql = QStringLiteral("select %1 from %2 where %3 = ?%4")
                                .arg(names.isEmpty() ? r.key : names.join(QStringLiteral(", ")), r.table, r.key,
                                     firebird ? QStringLiteral(" with lock") : QString());
        std::vector<QVariantList> now;
        try {
            QSqlQuery q = run(db, sql, {r.id});
            now = allRows(q);
        } catch (const DbError &e) {
            // A lock refused because another transaction changed the row is an answer, not an
            // error. Other faults go to the caller, so a broken connection is not reported as a
            // change.
            if (engineFault(QString::fromUtf8(e.what())) == EngineFault::Conflict)
                return false;
            throw;
        }
        if (r.missing) {
            if (!now.empty())
                return false;
            continue;
        }
        if (now.empty())
            return false;
        // The key need not be unique: when several rows match, each must carry the stated values.
        for (const QVariantList &values : now)
            for (size_t i = 0; i < r.columns.size(); ++i)
                if (!same(r.columns[i].second, values.value(qsizetype(i))))
                    return false;
    }
    // Queries come after the rows, when the locks are already held; they take no locks of their
    // own.
    for (const Query &q : m_queries) {
        QSqlQuery again = run(db, q.sql, q.values);
        if (!sameRows(q.rows, allRows(again)))
            return false;
    }
    return true;
}

CheckedSave executeChecked(TdmData &dm, const ReadCheck &read, const SqlScript &script)
{
    CheckedSave out;
    // Sorts a failure by its engine text, so an update conflict becomes ChangedMeanwhile while the
    // text is still kept in `error` and logged.
    const auto failed = [&out](const QString &error) {
        out.error = error;
        out.outcome = engineFault(error) == EngineFault::Conflict ? SaveOutcome::ChangedMeanwhile : SaveOutcome::Failed;
        TdmData::Bitacora(QStringLiteral("executeChecked: ") + error);
        return out;
    };
    // Opened before the check, so that the row locks last until the commit and the script writes
    // under them.
    ScriptTransaction tx(dm);
    if (!tx.active())
        return failed(tx.error());
    try {
        if (!read.holds(dm.dbQXV2())) {
            // A plain difference is an expected outcome: it is neither logged nor given an error
            // text, and the script has not run.
            out.outcome = SaveOutcome::ChangedMeanwhile;
            return out;
        }
    } catch (const std::exception &e) {
        return failed(QString::fromUtf8(e.what()));
    }
    // The commit is tried only when the script succeeded. A conflict in either step passes through
    // failed() and is reported as changed meanwhile.
    if (!tx.exec(script) || !tx.commit())
        return failed(tx.error());
    out.outcome = SaveOutcome::Saved;
    return out;
}

} // namespace qv
