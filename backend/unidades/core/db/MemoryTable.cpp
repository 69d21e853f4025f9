#include "core/db/MemoryTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

void MemoryTable::clear()
{
    beginResetModel();
    m_fields.clear();
    m_values.clear();
    m_rowCount = 0;
    endResetModel();
}

void MemoryTable::setFields(const QStringList &fields)
{
    beginResetModel();
    m_fields = fields;
    m_values.clear();
    m_rowCount = 0;
    endResetModel();
}

void MemoryTable::appendRow(const QVariantList &row)
{
    beginInsertRows({}, m_rowCount, m_rowCount);
    const qsizetype width = m_fields.size();
    for (qsizetype c = 0; c < width; ++c)
        m_values.append(row.value(c));
    ++m_rowCount;
    endInsertRows();
}

void MemoryTable::copyFrom(QSqlQuery &query)
{
    beginResetModel();
    m_fields.clear();
    m_values.clear();
    m_rowCount = 0;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    if (query.isActive() && query.isSelect()) {
        // first row on, whatever the query was positioned at
        if (query.first()) {
            const int columns = rec.count();
            do {
                for (int i = 0; i < columns; ++i)
                    m_values.append(query.value(i));
                ++m_rowCount;
            } while (query.next());
        }
    }
    endResetModel();
}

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
    if (row < 0 || row >= m_rowCount || c < 0)
        return {};
    return m_values.value(qsizetype(row) * m_fields.size() + c);
}

int MemoryTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int MemoryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemoryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() >= m_rowCount || index.column() >= m_fields.size())
        return {};
    return m_values.value(qsizetype(index.row()) * m_fields.size() + index.column());
}

QVariant MemoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qv
