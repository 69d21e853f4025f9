// The cash-cut grouping rows as their grid stores them.

#include "core/settings/CashCutGrouping.h"
#include "OtherTill.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/Query.h"

#include <QSqlQuery>

#include <functional>
#include <gtest/gtest.h>

using namespace qv::config;

namespace {

class CutGrouping : public qvtest::CoreTest
{
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
    }
    // "id:activo:name" per row, by id.
    static QStringList stored()
    {
        QStringList rows;
        for (const CutGroupingRow &r : listCutGroupings(dmData->dbQXV2()))
            rows << QStringLiteral("%1:%2:%3").arg(r.id.toString()).arg(r.activo).arg(r.name);
        return rows;
    }
};

} // namespace

// One save deletes, renumbers by the ID a row was read with, inserts, and leaves
// unchanged rows and the field each row groups by alone.
TEST_F(CutGrouping, SaveStoresEachKindOfChange)
{
    std::vector<CutGroupingRow> rows = listCutGroupings(dmData->dbQXV2());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].loadedId.toInt(), 1);
    EXPECT_FALSE(rows[0].changed);
    const QVariant removed = rows[1].loadedId; // "Hora"
    rows.erase(rows.begin() + 1);
    rows[1].id = 9; // "Usuario", read as 3
    rows[1].activo = 1;
    rows[1].changed = true;
    rows[2].activo = 1; // not marked changed: not written
    rows.push_back({QVariant(), 7, QStringLiteral("ignorado"), 1, true});
    const qv::CheckedSave saved = saveCutGroupings(*dmData, rows, {removed});
    ASSERT_TRUE(saved.saved()) << qPrintable(saved.error);
    EXPECT_EQ(stored(), (QStringList{"1:1:Fecha", "4:0:Forma de pago", "5:0:Folio", "7:1:", "9:1:Usuario"}));
    EXPECT_EQ(qvtest::mainValue("select str_field from tbl_agrupacion_corte where id = 9").toString(), "emp.name");
    EXPECT_TRUE(qvtest::mainValue("select str_field from tbl_agrupacion_corte where id = 7").isNull());
}

// A refused row keeps none of the save: an order taken twice, a new row without
// an order; and neither does a save over rows another till changed since the
// grid read them: a stored row it changes deleted or switched, one it deletes
// gone, an order it adds taken. A change to a row the save leaves alone does not
// stop it.
TEST_F(CutGrouping, ARefusedRowKeepsNothing)
{
    enum Expect { Refused, Changed, Saved };
    struct Case
    {
        const char *what;
        std::function<void(std::vector<CutGroupingRow> &)> change;
        Expect expect;
    } cases[] = {
        {"order taken",
         [](std::vector<CutGroupingRow> &rows) {
             rows.push_back({QVariant(), 2, QString(), 0, true});
         },
         Refused},
        {"no order",
         [](std::vector<CutGroupingRow> &rows) {
             rows.push_back({QVariant(), QVariant(), QString(), 0, true});
         },
         Refused},
        {"deleted meanwhile",
         [](std::vector<CutGroupingRow> &rows) {
             rows[4].activo = 1;
             rows[4].changed = true;
             qvtest::otherTill("delete from tbl_agrupacion_corte where id = 5");
         },
         Changed},
        {"switched meanwhile",
         [](std::vector<CutGroupingRow> &) { qvtest::otherTill("update tbl_agrupacion_corte set activo = 0 where id = 1"); },
         Changed},
        {"the deleted one renamed meanwhile",
         [](std::vector<CutGroupingRow> &) { qvtest::otherTill("update tbl_agrupacion_corte set id = 40 where id = 4"); },
         Changed},
        {"the new order taken meanwhile",
         [](std::vector<CutGroupingRow> &rows) {
             rows.push_back({QVariant(), 8, QString(), 1, true});
             qvtest::otherTill("insert into tbl_agrupacion_corte (id, activo) values (8, 0)");
         },
         Changed},
        {"another row switched meanwhile",
         [](std::vector<CutGroupingRow> &) { qvtest::otherTill("update tbl_agrupacion_corte set activo = 0 where id = 2"); },
         Saved},
    };
    std::vector<QVariantList> seeded;
    for (QSqlQuery q = qv::run(dmData->dbQXV2(), "select id, name, activo, str_field from tbl_agrupacion_corte");
         q.next();)
        seeded.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
    for (const Case &c : cases) {
        std::vector<CutGroupingRow> rows = listCutGroupings(dmData->dbQXV2());
        rows[0].activo = 0;
        rows[0].changed = true;
        c.change(rows);
        const QStringList current = stored();
        const qv::CheckedSave saved = saveCutGroupings(*dmData, rows, {rows[3].loadedId});
        EXPECT_EQ(saved.saved(), c.expect == Saved) << c.what;
        EXPECT_EQ(saved.changedMeanwhile(), c.expect == Changed) << c.what;
        if (c.expect == Refused)
            EXPECT_FALSE(saved.error.isEmpty()) << c.what;
        if (c.expect != Saved)
            EXPECT_EQ(stored(), current) << c.what;
        // Back to the rows as they were for the next case.
        qvtest::exec(dmData->dbQXV2(), "delete from tbl_agrupacion_corte");
        for (const QVariantList &row : seeded)
            qvtest::exec(dmData->dbQXV2(),
                         "insert into tbl_agrupacion_corte (id, name, activo, str_field) values (?, ?, ?, ?)", row);
    }
}
