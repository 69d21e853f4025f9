#pragma once
// What a list export writes: the columns the user sees in the grid, in the
// grid's order, under their captions; hidden keys, upload marks and columns
// barred from the user (costs) stay out. Money is handed to the writer as a
// number.

#include <QSortFilterProxyModel>

class QTableView;

namespace qv::mainwin {

class ShownColumns : public QSortFilterProxyModel {
public:
    explicit ShownColumns(const QTableView *view);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    const QTableView *m_view;
};

} // namespace qv::mainwin
