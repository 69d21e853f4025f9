// The system reset against a real main database: chosen options only, seed rows
// back with free keys, counters at their start, one transaction.

#include "core/db/DbValues.h"
#include "core/admin/SystemReset.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/admin/frm_resetsistem.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
int count(const QString &sql)
{
    QSqlQuery q = dmData->mainQuery();
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

class SystemReset : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        ASSERT_TRUE(dmData->executeScript({
            {"insert into CAT_CLIENTS (NAME, RFC) values (?, ?)", {"CLIENTE DOS", "AAA010101AAA"}},
            {"insert into CAT_CLIENTS (NAME, RFC) values (?, ?)", {"CLIENTE TRES", "BBB010101BBB"}},
            {"insert into CAT_PROVS (NAME, RFC) values (?, ?)", {"PROVEEDOR DOS", "CCC010101CCC"}},
            {"update CAT_COMPANY set ID_NOTE = 57, ID_ELECTRONICBILL = 12 where ID = 1", {}},
        }));
    }
};
} // namespace

// Every option's statements run on the real schema; together they commit.
TEST_F(SystemReset, EveryOptionRunsOnTheSchema)
{
    qv::reset::Plan plan;
    for (const auto &o : qv::reset::options())
        qv::reset::addOption(plan, o.option);
    QString error;
    ASSERT_TRUE(runResetPlan(plan, &error)) << qPrintable(error);
    EXPECT_EQ(count("select count(*) from CAT_CLIENTS"), 1);
    EXPECT_EQ(count("select count(*) from CAT_PROVS"), 1);
    EXPECT_EQ(count("select ID_NOTE from CAT_COMPANY where ID = 1"), 1);
    EXPECT_EQ(count("select ID_ELECTRONICBILL from CAT_COMPANY where ID = 1"), 0);
}

// Removing the sales leaves no row of a sale, a payment or an invoice behind:
// every table of those records, found in the schema itself, is empty.
TEST_F(SystemReset, SalesResetLeavesNoRowOfASaleBehind)
{
    QStringList tables;
    {
        QSqlQuery q = dmData->mainQuery();
        ASSERT_TRUE(q.exec("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and "
                           "rdb$view_blr is null and (rdb$relation_name starting with 'DOCUMENTS' or "
                           "rdb$relation_name starting with 'ELECTRONIC' or rdb$relation_name starting with 'TBL_ESPERA')"));
        while (q.next())
            tables << q.value(0).toString();
    }
    ASSERT_GT(tables.size(), 20);
    // One row in each, its required columns filled.
    for (const QString &table : tables) {
        QSqlQuery c = dmData->mainQuery();
        c.prepare("select trim(f.rdb$field_name), t.rdb$field_type from rdb$relation_fields f join rdb$fields t on "
                  "t.rdb$field_name = f.rdb$field_source where f.rdb$relation_name = ? and "
                  "coalesce(f.rdb$null_flag, t.rdb$null_flag, 0) = 1 and t.rdb$computed_blr is null");
        c.addBindValue(table);
        ASSERT_TRUE(c.exec());
        QStringList names, values;
        while (c.next()) {
            names << c.value(0).toString();
            const int type = c.value(1).toInt();
            values << (type == 12 ? "current_date" : type == 13 ? "current_time" : type == 35 ? "current_timestamp"
                                                 : (type == 14 || type == 37) ? "'1'" : "1");
        }
        const QString sql = names.isEmpty() ? QString("insert into %1 default values").arg(table)
                                            : QString("insert into %1 (%2) values (%3)")
                                                  .arg(table, names.join(','), values.join(','));
        QSqlQuery i = dmData->mainQuery();
        ASSERT_TRUE(i.exec(sql)) << qPrintable(sql);
    }
    qv::reset::Plan plan;
    qv::reset::addOption(plan, qv::reset::Option::Sales);
    QString error;
    ASSERT_TRUE(runResetPlan(plan, &error)) << qPrintable(error);
    for (const QString &table : tables)
        EXPECT_EQ(count("select count(*) from " + table), 0) << qPrintable(table);
}

// After a client reset there is exactly client 1 and the next client gets a free key.
TEST_F(SystemReset, SeedRowsComeBackAndNewRowsGetFreeKeys)
{
    qv::reset::Plan plan;
    qv::reset::addOption(plan, qv::reset::Option::Clients);
    qv::reset::addOption(plan, qv::reset::Option::Suppliers);
    QString error;
    ASSERT_TRUE(runResetPlan(plan, &error)) << qPrintable(error);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select ID, NAME from CAT_CLIENTS") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(qv::dbText(q.value(1)), "PUBLICO EN GENERAL");
    EXPECT_FALSE(q.next());
    const QVariant client = dmData->insertReturning("insert into CAT_CLIENTS (NAME) values (?)", {"NUEVO"}, "ID");
    EXPECT_EQ(client.toInt(), 2);
    const QVariant prov = dmData->insertReturning("insert into CAT_PROVS (NAME) values (?)", {"NUEVO"}, "ID");
    EXPECT_EQ(prov.toInt(), 2);
}

// A failing statement keeps nothing of the reset, generators included.
TEST_F(SystemReset, AFailedResetChangesNothing)
{
    const qint64 before = dmData->GetLastGenValue("GEN_CAT_CLIENTS_ID");
    qv::reset::Plan plan;
    qv::reset::addOption(plan, qv::reset::Option::Clients);
    plan.rows.append(qv::SqlStatement{"update NO_SUCH_TABLE set X = 1", {}});
    QString error;
    EXPECT_FALSE(runResetPlan(plan, &error));
    EXPECT_EQ(count("select count(*) from CAT_CLIENTS"), 3);
    EXPECT_EQ(dmData->GetLastGenValue("GEN_CAT_CLIENTS_ID"), before);
}

// Through the window: a declined option is skipped alone; the audit row tells the outcome.
TEST_F(SystemReset, WindowSkipsADeclinedOptionAndAuditsTheRun)
{
    Tfrmresetsistem w;
    w.check(qv::reset::Option::Clients)->setChecked(true);
    w.check(qv::reset::Option::Suppliers)->setChecked(true);
    // two general confirmations, then "No" to clients and "Yes" to suppliers
    messages->answers = {mrYes, mrYes, mrNo, mrYes};
    w.Aplicar();
    EXPECT_TRUE(messages->saw("La operación se realizó con exito."));
    EXPECT_EQ(count("select count(*) from CAT_CLIENTS"), 3);
    EXPECT_EQ(count("select count(*) from CAT_PROVS"), 1);
    EXPECT_EQ(count("select count(*) from BITACORA where USE_TIPO = 16"), 1);
}

TEST_F(SystemReset, NothingChosenSaysSo)
{
    Tfrmresetsistem w;
    w.Aplicar();
    EXPECT_TRUE(messages->saw("No se ha seleccionado la acción."));
}

// The path change replaces the folder text in both tables, as bound values.
TEST_F(SystemReset, InvoicePathsAreRewritten)
{
    ASSERT_TRUE(dmData->executeScript({{"insert into ELECTRONIC_BILL (STR_RUTAPDF, STR_RUTA) values (?, ?)",
                                        {"/viejo/f1.pdf", "/viejo/f1.xml"}}}));
    Tfrmresetsistem w;
    w.edFact->setText("/viejo/");
    w.edNew->setText("/nuevo/it's/");
    w.Actualizar();
    EXPECT_TRUE(messages->saw("Operación finalizada."));
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select STR_RUTAPDF, STR_RUTA from ELECTRONIC_BILL") && q.next());
    EXPECT_EQ(qv::dbText(q.value(0)), "/nuevo/it's/f1.pdf");
    EXPECT_EQ(qv::dbText(q.value(1)), "/nuevo/it's/f1.xml");
}
