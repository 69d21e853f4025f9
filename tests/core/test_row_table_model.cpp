// The grids' one table model: rows of a struct, columns from an enum.

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Exercises a table model whose rows are plain structs and whose columns are a list of title, cell
// reader and optional alignment, editor and check reader, addressed by an enum. Each test builds a
// model from one of the two column lists, fills it, and then looks at it through the calls a Qt
// view would make and through row(). Line is read-only and serves the refill and paging tests;
// Setting adds an editor and a check column for the editing and append/remove tests. Signal spies
// count only what is emitted after they are built, so where each one stands decides what it sees.
struct Line {
    int id;
    QString name;
    qv::Currency amount;
};
enum class LineColumn { Id, Name, Amount, Count };

qv::ui::RowTableModel<Line, LineColumn>::Columns lineColumns()
{
    // Entries must stand in the order of the enumerators: the model is asked by
    // int(LineColumn::...) and no entry names its enumerator, so swapping two would show the wrong
    // cells without a compile error.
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
    // One row after two, so a refill that appended or left old rows behind would show in the row
    // count.
    model.load({{7, QStringLiteral("Siete"), qv::Currency::fromRaw(12345)}});
    EXPECT_EQ(reset.count(), 2);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Id))).toInt(), 7);
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Name))).toString(), "Siete");
    // The raw amount counts ten-thousandths, so 12345 reads as 1.2345.
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Amount))).toString(), "1.2345");
    EXPECT_EQ(model.headerData(int(LineColumn::Amount), Qt::Horizontal).toString(), "Importe");
    EXPECT_EQ(model.data(model.index(0, int(LineColumn::Amount)), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    // Row 1 existed after the first load but not after the second, so its cell must now be empty.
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
    // Records the id each page request started from, which shows both how often the reader was
    // called and with which last row.
    std::vector<int> askedAfter;
    model.loadPaged(
        [&askedAfter](const Line *last) {
            // A null pointer means that no row is held yet; ids start at 1, so 0 makes the first
            // page begin there.
            const int after = last ? last->id : 0;
            askedAfter.push_back(after);
            std::vector<Line> page;
            // With 25 ids and a page of 10, the pages are 1-10, 11-20 and 21-25; the third has
            // only 5 rows, and that alone marks the end.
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
    // Once the rows have ended, a further fetch must not reach the reader; if it did, askedAfter
    // would gain a 25.
    model.fetchMore(QModelIndex());
    EXPECT_EQ(askedAfter, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(model.row(24).id, 25);

    model.load({{1, QStringLiteral("Uno"), qv::Currency::fromUnits(1)}});
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

} // namespace

namespace {

// The default values let a row be written from its name alone, as the append and remove test does.
struct Setting {
    QString name;
    int order = 0;
    bool on = false;
};
enum class SettingColumn { Name, Order, On, Count };

qv::ui::RowTableModel<Setting, SettingColumn>::Columns settingColumns()
{
    // The optional parts decide what a column accepts: the first has no editor, the second has
    // one, and the third has an editor plus a check reader, which makes it checkable instead of
    // text-editable.
    return {{{QStringLiteral("Nombre"), [](const Setting &s) { return QVariant(s.name); }},
             {QStringLiteral("Orden"), [](const Setting &s) { return QVariant(s.order); }, Qt::AlignRight,
              [](Setting &s, const QVariant &v) {
                  // Converting into a local first keeps the old order when the text is not a
                  // number; the returned false is what makes setData() refuse.
                  bool ok = false;
                  const int order = v.toInt(&ok);
                  if (ok)
                      s.order = order;
                  return ok;
              }},
             {QStringLiteral("Activo"), [](const Setting &) { return QVariant(); }, Qt::AlignCenter,
              [](Setting &s, const QVariant &v) {
                  s.on = v.toBool();
                  return true;
              },
              [](const Setting &s) { return s.on; }}}};
}

// Only columns with an edit take values, each through its own role: typed text
// into an editable column, a check state into a check column; a refused value
// leaves the row and sends no change.
TEST(RowTableModel, EditableAndCheckColumnsChangeTheirRowOnly)
{
    qv::ui::RowTableModel<Setting, SettingColumn> model(settingColumns());
    model.load({{QStringLiteral("Uno"), 1, false}, {QStringLiteral("Dos"), 2, true}});
    // Built after load(), so that only edits are counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex name = model.index(0, int(SettingColumn::Name));
    const QModelIndex order = model.index(0, int(SettingColumn::Order));
    const QModelIndex on = model.index(0, int(SettingColumn::On));

    EXPECT_FALSE(model.flags(name) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    EXPECT_TRUE(model.flags(order) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(order) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.flags(on) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(on) & Qt::ItemIsEditable);
    // A view draws a check box wherever this role returns a valid value, so a plain column has to
    // return none.
    EXPECT_FALSE(model.data(order, Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(model.index(1, int(SettingColumn::On)), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Four different refusals: a column without an editor, text that is no number, a check state
    // sent to a text column, and the edit role sent to a check column.
    EXPECT_FALSE(model.setData(name, QStringLiteral("Otro")));
    EXPECT_FALSE(model.setData(order, QStringLiteral("x")));
    EXPECT_FALSE(model.setData(order, 5, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(on, true, Qt::EditRole));
    EXPECT_EQ(changed.count(), 0);

    EXPECT_EQ(model.data(order, Qt::EditRole).toInt(), 1);
    EXPECT_TRUE(model.setData(order, QStringLiteral("7")));
    EXPECT_TRUE(model.setData(on, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.row(0).order, 7);
    EXPECT_TRUE(model.row(0).on);
    EXPECT_EQ(model.data(on, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.setData(on, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.row(0).on);
    EXPECT_TRUE(model.row(1).on);
    EXPECT_EQ(model.row(1).order, 2);
}

// Rows added and dropped one at a time keep the others in place; a row that is
// not there is not dropped.
TEST(RowTableModel, AppendAndRemoveOneRow)
{
    qv::ui::RowTableModel<Setting, SettingColumn> model(settingColumns());
    model.load({{QStringLiteral("Uno")}, {QStringLiteral("Dos")}});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.append({QStringLiteral("Tres")});
    // Three rows are held at this point, so 3 is the first position past the end and -1 lies below
    // the start; neither may emit rowsRemoved.
    EXPECT_FALSE(model.removeAt(3));
    EXPECT_FALSE(model.removeAt(-1));
    EXPECT_TRUE(model.removeAt(0));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.row(0).name, "Dos");
    EXPECT_EQ(model.row(1).name, "Tres");
}

} // namespace
