/*
 * Presents the visible part of a table view as a model of its own for export. The constructor
 * records which source rows and columns show, and the other methods translate positions through
 * those two lists. Only the positions are recorded: values are still read from the source model,
 * which is not owned and has to outlive this object with its rows in place.
 */
#include "main/export/ui/ShownColumns.h"

#include "core/money/Currency.h"
#include "xlsx/XlsxWriter.h"

#include <QHeaderView>
#include <QTableView>

namespace qv::mainwin {

// A null view, or one without a model, gives an empty model.
ShownColumns::ShownColumns(const QTableView *view) : m_source(view ? view->model() : nullptr)
{
    if (!m_source)
        return;
    for (int r = 0; r < m_source->rowCount(); ++r)
        if (!view->isRowHidden(r))
            m_rows << r;
    // The header's visual order is the user's: a dragged column exports where it shows.
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < m_source->columnCount(); ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical >= 0 && !view->isColumnHidden(logical))
            m_columns << logical;
    }
}

int ShownColumns::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ShownColumns::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ShownColumns::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    // With m_rows holding 0, 2 and 5, row 1 here reads source row 2.
    const QModelIndex source = m_source->index(m_rows.at(index.row()), m_columns.at(index.column()));
    if (role == qv::XlsxValueRole) {
        const QVariant v = source.data(Qt::DisplayRole);
        // A Currency is recognised by the type of its display value; other cells answer the role
        // themselves.
        if (v.metaType() == QMetaType::fromType<qv::Currency>())
            return v.value<qv::Currency>().toDouble();
        return source.data(role);
    }
    return source.data(role);
}

QVariant ShownColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_source->headerData(m_columns.at(section), orientation, role) : QVariant();
    return section < m_rows.size() ? m_source->headerData(m_rows.at(section), orientation, role) : QVariant();
}

} // namespace qv::mainwin
