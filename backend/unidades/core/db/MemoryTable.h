#pragma once
// An in-memory copy of a dataset: field names and rows of values, shown by views
// like any table model. CreateCache fills it from an open query.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

namespace qv {

class MemoryTable : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void clear();
    // Replaces fields and rows with those of the query, read from its first row on.
    void copyFrom(QSqlQuery &query);
    void setFields(const QStringList &fields);
    void appendRow(const QVariantList &row);

    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    QVariant value(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

} // namespace qv
