// The cash-cut grouping rows as their grid stores them.

#include "core/settings/CashCutGrouping.h"
#include "TestDb.h"
#include "TestEnv.h"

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
    QString error;
    ASSERT_TRUE(saveCutGroupings(dmData->dbQXV2(), rows, {removed}, &error)) << qPrintable(error);
    EXPECT_EQ(stored(), (QStringList{"1:1:Fecha", "4:0:Forma de pago", "5:0:Folio", "7:1:", "9:1:Usuario"}));
    EXPECT_EQ(qvtest::mainValue("select str_field from tbl_agrupacion_corte where id = 9").toString(), "emp.name");
    EXPECT_TRUE(qvtest::mainValue("select str_field from tbl_agrupacion_corte where id = 7").isNull());
}

// A refused row keeps none of the save: an order taken twice, a new row without
// an order, a stored row another till deleted meanwhile.
TEST_F(CutGrouping, ARefusedRowKeepsNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(std::vector<CutGroupingRow> &)> change;
    } cases[] = {
        {"order taken",
         [](std::vector<CutGroupingRow> &rows) {
             rows.push_back({QVariant(), 2, QString(), 0, true});
         }},
        {"no order",
         [](std::vector<CutGroupingRow> &rows) {
             rows.push_back({QVariant(), QVariant(), QString(), 0, true});
         }},
        {"deleted meanwhile",
         [](std::vector<CutGroupingRow> &rows) {
             rows[4].activo = 1;
             rows[4].changed = true;
             qvtest::exec(dmData->dbQXV2(), "delete from tbl_agrupacion_corte where id = 5");
         }},
    };
    for (const Case &c : cases) {
        std::vector<CutGroupingRow> rows = listCutGroupings(dmData->dbQXV2());
        rows[0].activo = 0;
        rows[0].changed = true;
        c.change(rows);
        const QStringList current = stored();
        QString error;
        EXPECT_FALSE(saveCutGroupings(dmData->dbQXV2(), rows, {rows[3].loadedId}, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(stored(), current) << c.what;
    }
}
