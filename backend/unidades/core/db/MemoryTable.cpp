/*
 * Holds field names and rows of values in memory and serves them to views through the table model
 * interface. Rows are matched to fields by position alone, so every change of the fields also
 * drops the rows. Changes are wrapped in the model's begin and end calls, which attached views
 * need to stay in step with the data.
 */
#include "core/db/MemoryTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

void MemoryTable::clear()
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    endResetModel();
}

void MemoryTable::setFields(const QStringList &fields)
{
    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    endResetModel();
}

// The new row's index equals the old size: with 3 rows the insertion is announced as 3 to 3. The
// row's length is not checked against the fields; value() and data() give an invalid value for a
// missing cell.
void MemoryTable::appendRow(const QVariantList &row)
{
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void MemoryTable::copyFrom(QSqlQuery &query)
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    const QSqlRecord rec = query.record();
    // Names are taken before any row is read, so a select without rows still yields its columns.
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    // first() rewinds a query that was already read from; a forward-only query that has moved on
    // cannot go back and leaves the table without rows.
    if (query.isActive() && query.isSelect()) {
        // first row on, whatever the query was positioned at
        if (query.first()) {
            // Each row is sized once: grown value by value, a wide list spent
            // most of its fill reallocating rows.
            const int columns = rec.count();
            do {
                QVariantList row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << query.value(i);
                m_rows.append(std::move(row));
            } while (query.next());
        }
    }
    endResetModel();
}

// Ignores case and returns the first match, or -1 when no field has that name.
int MemoryTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryTable::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row].value(c);
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int MemoryTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MemoryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemoryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // QList::value gives a default for an index out of range, so a row shorter than the field list
    // shows an empty cell.
    return m_rows.value(index.row()).value(index.column());
}

QVariant MemoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qv
