// The in-memory copy of a dataset: every row keeps its own values, whatever the
// width of the row handed in or of the query it was copied from.

#include "core/db/MemoryTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every cell of the table read through the model, a row a line, a null as "-".
QStringList cells(const qv::MemoryTable &t)
{
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c) {
            const QVariant v = t.data(t.index(r, c));
            row << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        rows << row.join(' ');
    }
    return rows;
}

} // namespace

// A row shorter than the fields reads null in the rest; a longer one keeps only
// as many values as there are fields, and the rows after it stay in place.
TEST(MemoryTable, RowsOfAnyWidthKeepTheirOwnValues)
{
    qv::MemoryTable t;
    t.setFields({"A", "B", "C"});
    t.appendRow({1, 2});
    t.appendRow({3, 4, 5, 6});
    t.appendRow({7, 8, 9});
    t.appendRow({});
    EXPECT_EQ(cells(t), (QStringList{"1 2 -", "3 4 5", "7 8 9", "- - -"}));
    EXPECT_EQ(t.value(2, "c"), QVariant(9));
    EXPECT_FALSE(t.value(4, "A").isValid());
    EXPECT_FALSE(t.value(-1, "A").isValid());
    EXPECT_FALSE(t.value(0, "D").isValid());

    // New fields start an empty table of the new width.
    t.setFields({"X"});
    EXPECT_EQ(t.rowCount(), 0);
    t.appendRow({10, 11});
    EXPECT_EQ(cells(t), QStringList{"10"});
}

// A copy reads the query from its first row on, wherever it stood, replaces the
// fields and rows a copy of another width left, and takes rows appended after it.
TEST(MemoryTable, CopyReplacesFieldsAndRowsFromTheFirstRow)
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "memorytable");
        db.setDatabaseName(dir.filePath("t.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("create table t (id integer, name text, qty real)"));
        ASSERT_TRUE(q.exec("insert into t values (1, 'uno', 1.5), (2, null, 2.5), (3, 'tres', null)"));

        qv::MemoryTable t;
        t.setFields({"ONE"});
        t.appendRow({"left over"});
        QSqlQuery wide(db);
        ASSERT_TRUE(wide.exec("select id, name, qty from t order by id"));
        ASSERT_TRUE(wide.next() && wide.next());
        t.copyFrom(wide);
        EXPECT_EQ(t.fields(), (QStringList{"id", "name", "qty"}));
        ASSERT_EQ(t.rowCount(), 3);
        EXPECT_EQ(cells(t), (QStringList{"1 uno 1.5", "2 - 2.5", "3 tres -"}));
        EXPECT_EQ(t.value(1, "QTY").toDouble(), 2.5);

        QSqlQuery narrow(db);
        narrow.setForwardOnly(true);
        ASSERT_TRUE(narrow.exec("select name, id from t where id > 1 order by id desc"));
        t.copyFrom(narrow);
        t.appendRow({"cuatro", 4});
        EXPECT_EQ(cells(t), (QStringList{"tres 3", "- 2", "cuatro 4"}));

        QSqlQuery none(db);
        ASSERT_TRUE(none.exec("select id from t where id > 9"));
        t.copyFrom(none);
        EXPECT_EQ(t.fields(), QStringList{"id"});
        EXPECT_EQ(t.rowCount(), 0);
    }
    QSqlDatabase::removeDatabase("memorytable");
}
