#include "main/export/ui/ShownColumns.h"

#include "core/money/Currency.h"
#include "xlsx/XlsxWriter.h"

#include <QTableView>

namespace qv::mainwin {

namespace {

// The source model under the grid's own proxies: the grid hides columns of its model.
QAbstractItemModel *gridModel(const QTableView *view)
{
    return view ? view->model() : nullptr;
}

} // namespace

ShownColumns::ShownColumns(const QTableView *view) : m_view(view)
{
    setSourceModel(gridModel(view));
}

bool ShownColumns::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return m_view && !m_view->isColumnHidden(sourceColumn);
}

QVariant ShownColumns::data(const QModelIndex &index, int role) const
{
    if (role == qv::XlsxValueRole) {
        const QVariant v = QSortFilterProxyModel::data(index, Qt::DisplayRole);
        if (v.metaType() == QMetaType::fromType<qv::Currency>())
            return v.value<qv::Currency>().toDouble();
        return QSortFilterProxyModel::data(index, role);
    }
    return QSortFilterProxyModel::data(index, role);
}

} // namespace qv::mainwin
