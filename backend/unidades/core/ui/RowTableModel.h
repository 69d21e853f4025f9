#pragma once
// The one table model of the grids: a vector of rows of one struct, the columns
// named by an enum class of the grid.
//
// A grid declares its row struct, `enum class Column { ..., Count }` and one
// `GridColumn` per column (its caption and how a row shows in it); the model
// owns the rows and is refilled by `load()`. Reading the rows is the grid's
// data-module member or rules function, so the grid's content is tested
// without the window. In-memory copies of datasets for reports stay in
// qv::MemoryTable.
//
// A grid over a large table gives the model a page source instead: the view
// asks for the next page only when it scrolls to the last row held
// (canFetchMore/fetchMore), so opening it reads one page, not the table.
//
// A column the user edits in place has an `edit` that takes the typed value
// into the row (false refuses it); a column with `checked` shows a check box
// and its `edit` receives the new state as a bool. An accepted edit changes
// the held row and emits dataChanged; storing it is the window's business.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace qv::ui {

template <typename Row>
struct GridColumn {
    QString caption;
    std::function<QVariant(const Row &)> display;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<bool(Row &, const QVariant &)> edit = {};
    std::function<bool(const Row &)> checked = {};
};

template <typename Row, typename Column>
class RowTableModel : public QAbstractTableModel {
public:
    static constexpr int kColumns = int(Column::Count);
    using Columns = std::array<GridColumn<Row>, kColumns>;

    explicit RowTableModel(Columns columns, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_columns(std::move(columns))
    {
    }

    // Replaces every row.
    void load(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_next = nullptr;
        endResetModel();
    }

    // Answers the page after `last` (nullptr: the first page); a page shorter
    // than pageSize ends the rows.
    using PageSource = std::function<std::vector<Row>(const Row *last)>;

    // Drops every row and reads the first page of `next`.
    void loadPaged(PageSource next, int pageSize)
    {
        beginResetModel();
        m_rows.clear();
        m_next = std::move(next);
        m_pageSize = pageSize > 0 ? pageSize : 1;
        m_atEnd = false;
        endResetModel();
        fetchMore(QModelIndex());
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_next && !m_atEnd;
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        std::vector<Row> page = m_next(m_rows.empty() ? nullptr : &m_rows.back());
        m_atEnd = int(page.size()) < m_pageSize;
        if (page.empty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + int(page.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        endInsertRows();
    }

    // Adds one row after the last.
    void append(Row row)
    {
        const int at = int(m_rows.size());
        beginInsertRows(QModelIndex(), at, at);
        m_rows.push_back(std::move(row));
        endInsertRows();
    }

    // Drops the row `index`; false when there is none.
    bool removeAt(int index)
    {
        if (index < 0 || index >= int(m_rows.size()))
            return false;
        beginRemoveRows(QModelIndex(), index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
        return true;
    }

    const std::vector<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(std::size_t(index)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
            return {};
        const GridColumn<Row> &column = m_columns[std::size_t(index.column())];
        const Row &row = m_rows[std::size_t(index.row())];
        if (role == Qt::CheckStateRole && column.checked)
            return column.checked(row) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || (role == Qt::EditRole && column.edit && !column.checked))
            return column.display(row);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!index.isValid() || index.column() >= kColumns)
            return f;
        const GridColumn<Row> &column = m_columns[std::size_t(index.column())];
        if (column.edit && column.checked)
            f |= Qt::ItemIsUserCheckable;
        else if (column.edit)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
            return false;
        const GridColumn<Row> &column = m_columns[std::size_t(index.column())];
        if (!column.edit || role != (column.checked ? Qt::CheckStateRole : Qt::EditRole))
            return false;
        const QVariant taken = column.checked ? QVariant(value.toInt() == Qt::Checked) : value;
        if (!column.edit(m_rows[std::size_t(index.row())], taken))
            return false;
        emit dataChanged(index, index, {role});
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
            return m_columns[std::size_t(section)].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    Columns m_columns;
    std::vector<Row> m_rows;
    PageSource m_next;
    int m_pageSize = 0;
    bool m_atEnd = true;
};

} // namespace qv::ui
