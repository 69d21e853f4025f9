// The audit log: rows written with bound values and the audit report built from them.

#include "core/admin/AuditLog.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Checks the audit trail from both ends: rows go in through insert_historial and are read back
// either straight from bitacora or through the report that generate_reportebitacora leaves in the
// local reporte_bitacora table. The fixture connects the main database, adds employee 4 and logs
// in as that employee, so the user id stored and the name joined into the report are known. The
// rewrite of item lists is a static function and is tested without any database.
class Audit : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        ASSERT_TRUE(dmData->executeScript(
            {{"insert into cat_employees (id, name, username) values (4, 'ANA', 'ana')", {}}}));
        dmData->SetLoginData(4, 0);
    }
    QDate serverToday()
    {
        QSqlQuery q = dmData->mainQuery();
        // EXPECT rather than ASSERT, because ASSERT returns from the function without a value. If
        // the query fails, the failure is recorded and the caller gets an invalid date.
        EXPECT_TRUE(q.exec("select current_date from rdb$database") && q.next());
        return q.value(0).toDate();
    }
};

} // namespace

// Reason and detail are stored exactly as given, quotes and separators included.
TEST_F(Audit, TextsAreStoredIntact)
{
    const QString motivo = "Se cobro la cuenta : 12 O'Higgins | mesa 3";
    const QString notas = "12|2|Refresco 'cola'|$15.00|$2.40|$34.80|$17.40\n7|1|Café|$20.00|$0.00|$20.00|$20.00";
    dmDatalocal->insert_historial(motivo, 9, notas, 55);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select motivo, use_tipo, notas_, id_espera, id_user, date_ from bitacora") && q.next());
    EXPECT_EQ(q.value(0).toString(), motivo);
    EXPECT_EQ(q.value(1).toInt(), 9);
    // The detail comes back as bytes and is decoded as UTF-8 here; the é of Café would show a
    // wrong character set.
    EXPECT_EQ(QString::fromUtf8(q.value(2).toByteArray()), notas);
    EXPECT_EQ(q.value(3).toInt(), 55);
    EXPECT_EQ(q.value(4).toInt(), 4);
    EXPECT_FALSE(q.value(5).isNull());
    EXPECT_FALSE(q.next());
}

// A failed audit write goes to the text log and the caller carries on.
TEST_F(Audit, FailedWriteGoesToTheTextLog)
{
    // The trigger body names this exception, so it has to be created first.
    ASSERT_TRUE(dmData->executeScript({{"create exception E_NO_BITACORA 'bitacora cerrada'", {}}}));
    ASSERT_TRUE(dmData->executeScript(
        {{"create trigger T_NO_BITACORA for bitacora before insert as begin exception E_NO_BITACORA; end", {}}}));
    dmDatalocal->insert_historial(qv::audit::text::ConfiguracionLocal, qv::audit::ConfiguracionLocal);
    QFile log(folder->path() + "LogEntradas.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("acción 12")) << qPrintable(text);
    EXPECT_TRUE(text.contains("SE MODIFICÓ LA CONFIGURACIÓN LOCAL"));
}

// Item lists of codes 3-6 and 9 are rewritten as the report shows them; lines with too few fields drop.
TEST(AuditReport, ItemListRewriteOfTheExample)
{
    const QString line = TdmDatalocal::reporteItemList("12|2|Refresco|$15.00|$2.40|$34.80|$17.40\r\n"
                                                      "corta|1|2\n"
                                                      "3|1|Agua|$10.00|$1.60|$11.60|$11.60");
    EXPECT_EQ(line, "# : 2     Desc : Refresco    Unitario : $17.40     Total : $34.80\r\n"
                    "# : 1     Desc : Agua    Unitario : $11.60     Total : $11.60");
}

// The report takes every code with 0, one code otherwise, numbered in time order with names joined in.
TEST_F(Audit, ReportFillsTheLocalTable)
{
    // Both rows carry the same detail, so the different text in the report can only come from
    // their codes, 9 and 14.
    dmDatalocal->insert_historial("Se cobro la cuenta : ", 9, "12|2|Refresco|$15.00|$2.40|$34.80|$17.40", 3);
    dmDatalocal->insert_historial("SE AGREGO PRODUCTO : ", 14, "12|2|Refresco|$15.00|$2.40|$34.80|$17.40");
    const QDate today = serverToday();
    EXPECT_EQ(dmDatalocal->generate_reportebitacora(0, today, today), 0);
    QSqlQuery q = dmData->localQuery();
    ASSERT_TRUE(q.exec("select id, descripcion, tipo, notas_, usuario, use_tipo from reporte_bitacora order by id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), "COBRO DE CUENTA O PAGO");
    EXPECT_EQ(q.value(3).toString(), "# : 2     Desc : Refresco    Unitario : $17.40     Total : $34.80");
    EXPECT_EQ(q.value(4).toString(), "ANA");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(3).toString(), "12|2|Refresco|$15.00|$2.40|$34.80|$17.40") << "other codes keep their detail";
    EXPECT_FALSE(q.next());

    // A count of 1 proves two things: the code filter works, and the two rows of the previous
    // report were cleared first.
    dmDatalocal->generate_reportebitacora(14, today, today);
    ASSERT_TRUE(q.exec("select count(*), min(use_tipo) from reporte_bitacora") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 14);
    dmDatalocal->generate_reportebitacora(0, today.addDays(-3), today.addDays(-1));
    ASSERT_TRUE(q.exec("select count(*) from reporte_bitacora") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}
