// The grids' one table model: rows of a struct, columns from an enum.

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Line {
    int id;
    QString name;
    qv::Currency amount;
};
enum class LineColumn { Id, Name, Amount, Count };

qv::ui::RowTableModel<Line, LineColumn>::Columns lineColumns()
{
    return {{{QStringLiteral("Id"), [](const Line &l) { return QVariant(l.id); }},
             {QStringLiteral("Nombre"), [](const Line &l) { return QVariant(l.name); }},
             {QStringLiteral("Importe"), [](const Line &l) { return QVariant(l.amount.toString()); },
              Qt::AlignRight | Qt::AlignVCenter}}};
}

// A refill replaces every row in one reset, and each cell shows its column of its row.
TEST(RowTableModel, LoadReplacesRowsAndCellsFollowTheColumns)
{
    qv::ui::RowTableModel<Line, LineColumn> model(lineColumns());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.load({{1, QStringLiteral("Uno"), qv::Currency::fromRaw(150000)},
                {2, QStringLiteral("Dos"), qv::Currency::fromRaw(5)}});
    model.load({{7, QStringLiteral("Siete"), qv::Currency::fromRaw(12345)}});
    EXPECT_EQ(reset.count(), 2);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Id))).toInt(), 7);
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Name))).toString(), "Siete");
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Amount))).toString(), "1.2345");
    EXPECT_EQ(model.headerData(int(LineColumn::Amount), Qt::Horizontal).toString(), "Importe");
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Amount)), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid());
    EXPECT_EQ(model.row(0).name, "Siete");
}

} // namespace

namespace {

// A paged grid holds one page after opening and reads the next only when asked,
// starting after the last row it holds; a short page ends the rows.
TEST(RowTableModel, PagedRowsComeOnePageAtATime)
{
    qv::ui::RowTableModel<Line, LineColumn> model(lineColumns());
    std::vector<int> askedAfter;
    model.loadPaged(
        [&askedAfter](const Line *last) {
            const int after = last ? last->id : 0;
            askedAfter.push_back(after);
            std::vector<Line> page;
            for (int id = after + 1; id <= 25 && int(page.size()) < 10; ++id)
                page.push_back({id, QString::number(id), qv::Currency::fromUnits(id)});
            return page;
        },
        10);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(askedAfter, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(model.row(24).id, 25);

    model.load({{1, QStringLiteral("Uno"), qv::Currency::fromUnits(1)}});
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

} // namespace
