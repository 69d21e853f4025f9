#pragma once
// What a list export writes: what the user sees in the grid. The columns the
// grid shows, in the order the user arranged them, under their captions; the
// rows the grid shows (the find panel's matches). Hidden keys, upload marks,
// columns of switched-off modules and columns barred from the user (costs) stay
// out. Money is handed to the writer as a number. A snapshot: taken when made.

#include <QAbstractTableModel>
#include <QList>

class QTableView;

namespace qv::mainwin {

class ShownColumns : public QAbstractTableModel {
public:
    explicit ShownColumns(const QTableView *view);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QAbstractItemModel *m_source = nullptr;
    QList<int> m_rows;    // source rows, in order
    QList<int> m_columns; // source columns, in the order shown
};

} // namespace qv::mainwin
