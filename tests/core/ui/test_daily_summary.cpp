// The daily cash summary: one row per user and server day, recomputed from the day's money.

#include "core/session/Config.h"
#include "TestEnv.h"
#include "test_print_fixture.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QFile>
#include <QDate>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that act as user 3 on the server's current day. Each test writes its own rows
// through run(), calls the summary methods of dmDatalocal, and reads the results back from the
// main database.
class DailySummary : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        dmData->SetLoginData(3, 0);
        // The day comes from the database server, not the local clock, because the tests compare
        // rows with the server's current_date; two clocks on either side of midnight would
        // disagree.
        QSqlQuery q = dmData->mainQuery();
        ASSERT_TRUE(q.exec("select current_date from rdb$database") && q.next());
        today = q.value(0).toDate();
    }
    void run(const QString &sql, const QVariantList &values = {})
    {
        // The values fill the question marks in order. A failed assertion here leaves only run(),
        // so the test records the failure and goes on.
        ASSERT_TRUE(dmData->executeScript({{sql, values}})) << qPrintable(dmData->lastScriptError());
    }
    // One day of user 3's money: every kind once, plus amounts that must not count.
    void fillDay(const QDate &day)
    {
        // Document 100 is the sale that the payments of user 3 below belong to.
        run("insert into documents (id, id_class, id_status, id_user, doc_date, id_metodopago) values (100, 0, 1, 3, ?, 1)", {day});
        // Document 101 holds the user and day for the saldos rows below, which are inserted with
        // neither.
        run("insert into documents (id, id_class, id_status, id_user, doc_date) values (101, 6, 1, 3, ?)", {day});
        run("insert into documents (id, id_class, id_status, id_user, doc_date) values (102, 2, 0, 3, ?)", {day});
        const QString pay = "insert into documents_cred_payment (id_doc, monto, fecha, id_user, id_formapago, st_pago) "
                            "values (?, ?, ?, ?, ?, ?)";
        // With the same sale and user, st_pago decides the total: the 1000 with 0 is expected
        // under total_ventas, the 200 with 1 under total_abonos.
        run(pay, {100, 1000, day, 3, 0, 0});
        run(pay, {100, 200, day, 3, 1, 1});
        run(pay, {100, 500, day, 3, 1000, 0}); // a balance in favour applied: no money taken
        run(pay, {102, 70, day, 3, 0, 0});     // an order: not a sale
        run(pay, {100, 80, day, 4, 0, 0});     // another user
        // b_tipo gives the direction of a cash movement: 0 is money in (50), 1 is money out (20).
        run("insert into tbl_fondocaja (id_user, date_, amount, b_tipo) values (3, ?, 50, 0)", {day});
        run("insert into tbl_fondocaja (id_user, date_, amount, b_tipo) values (3, ?, 20, 1)", {day});
        // An expense has its amount in the detail row, its user, day and payment form in the
        // header. Only the 100 of document 200 counts; the 40 of document 201 has form 1000 and
        // stays out.
        run("insert into documents_out (id, id_status, id_user, doc_date, id_pmtmtd) values (200, 1, 3, ?, 0)", {day});
        run("insert into documents_out_detail (id_doc, amount) values (200, 100)");
        run("insert into documents_out (id, id_status, id_user, doc_date, id_pmtmtd) values (201, 1, 3, ?, 1000)", {day});
        run("insert into documents_out_detail (id_doc, amount) values (201, 40)");
        // Only id_tipo 0 counts as a return, so the expected total is 30 and not 39.
        run("insert into saldos (monto, id_tipo, f_aplicate, id_doc_generate, id_formapago) values (30, 0, 1, 101, 0)");
        run("insert into saldos (monto, id_tipo, f_aplicate, id_doc_generate, id_formapago) values (9, 1, 1, 101, 0)");
    }
    int count(const QString &sql)
    {
        QSqlQuery q = dmData->mainQuery();
        // EXPECT instead of ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A failed query is recorded and the result is then 0.
        EXPECT_TRUE(q.exec(sql) && q.next()) << qPrintable(sql);
        return q.value(0).toInt();
    }
    QDate today;
};

} // namespace

// Sales 1000, credit payments 200, cash in 50, expenses 100, returns 30, cash out 20: net 1100.
TEST_F(DailySummary, RecomputedTotalsOfTheExample)
{
    fillDay(today);
    dmDatalocal->inciar_operaciones();
    dmDatalocal->cerrar_operaciones();
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select total_ventas, total_abonos, total_incaja, total_egresos, total_devolucion, "
                       "total_outcaja, total_costos, total_neto, date_, b_cerrado from resumen_diario where id_user = 3") &&
                q.next());
    const std::vector<double> expected = {1000, 200, 50, 100, 30, 20, 0, 1100};
    // The first eight columns are the amounts, in the order of the expected list; the date and the
    // closed flag follow at 8 and 9.
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(q.value(i).toDouble(), expected[size_t(i)]) << "column " << i;
    EXPECT_EQ(q.value(8).toDate(), today);
    // Today's row stays open after cerrar_operaciones, so money taken later the same day can still
    // be added by another recomputation.
    EXPECT_EQ(q.value(9).toInt(), 0);
}

// Payment forms 1000 and above are in no day total.
TEST_F(DailySummary, BalanceInFavourIsNeverMoneyTaken)
{
    fillDay(today);
    // These updates move every payment, expense and return to a form of 1000 or more, with 1001
    // checking that the limit is not just the one value.
    run("update documents_cred_payment set id_formapago = 1000");
    run("update documents_out set id_pmtmtd = 1001");
    run("update saldos set id_formapago = 1000");
    EXPECT_EQ(dmDatalocal->suma_ingresos_ventas(3, today), qv::Currency());
    EXPECT_EQ(dmDatalocal->suma_ingresos_abonos(3, today), qv::Currency());
    EXPECT_EQ(dmDatalocal->suma_egresos(3, today), qv::Currency());
    EXPECT_EQ(dmDatalocal->suma_devoluciones(3, today), qv::Currency());
    // Cash movements are inserted without a payment form, so the 50 put in the drawer still
    // counts.
    EXPECT_EQ(dmDatalocal->suma_entradacaja(3, today), qv::Currency::fromString(u"50"));
}

// Two starts on one day make one row; yesterday's open row is recomputed on today's first start.
TEST_F(DailySummary, OneRowPerUserAndDay)
{
    const QDate yesterday = today.addDays(-1);
    // Yesterday's row is planted open and without totals, as a day that was never recomputed would
    // leave it.
    run("insert into resumen_diario (id_user, date_inicio, b_cerrado, b_online) values (3, ?, 0, 0)", {yesterday});
    fillDay(yesterday);
    // The second pass must find today's row and reuse it: two rows in all, yesterday's and
    // today's.
    for (int start = 0; start < 2; ++start) {
        dmDatalocal->cerrar_operaciones();
        dmDatalocal->inciar_operaciones();
    }
    EXPECT_EQ(count("select count(*) from resumen_diario where id_user = 3"), 2);
    EXPECT_EQ(count("select count(*) from resumen_diario where id_user = 3 and date_inicio = current_date"), 1);
    EXPECT_EQ(count("select cast(total_neto as integer) from resumen_diario where id_user = 3 and date_inicio < current_date"),
              1100);
    // 7 differs from the 1100 that the day's money adds up to, so any recomputation of the closed
    // row would show.
    run("update resumen_diario set b_cerrado = 1, total_neto = 7 where date_inicio < current_date");
    dmDatalocal->cerrar_operaciones();
    EXPECT_EQ(count("select cast(total_neto as integer) from resumen_diario where date_inicio < current_date"), 7)
        << "closed rows never change";
}

// A summary that cannot read the database never stops its caller (the login's
// window set-up, the close's backup and layout save): it logs and returns.
TEST_F(DailySummary, AReadErrorIsLoggedAndTheCallerCarriesOn)
{
    dmData->dbQXV2().close(); // the server went away
    EXPECT_NO_THROW(dmDatalocal->cerrar_operaciones());
    EXPECT_NO_THROW(dmDatalocal->inciar_operaciones());
    QFile log(TdmData::programFolder() + "LogEntradas.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Each method logs its own text, so both messages together prove that both calls met the
    // error.
    EXPECT_TRUE(text.contains("No se actualizó el resumen diario")) << qPrintable(text);
    EXPECT_TRUE(text.contains("No se abrió el resumen diario")) << qPrintable(text);
}

// Period totals filter by client list, method and user.
TEST_F(DailySummary, PeriodSalesTotalFiltersClients)
{
    const QString doc = "insert into documents (id, id_class, id_status, id_client, id_user, doc_date, id_metodopago) "
                        "values (?, 0, 1, ?, 3, ?, 1)";
    int id = 300;
    // Documents 300, 301 and 302 total 50, 60 and 70 for clients 5, 6 and 7.
    for (const int client : {5, 6, 7}) {
        run(doc, {id, client, today});
        run("insert into documents_parts (id_doc, qty, total) values (?, 1, ?)", {id, client * 10});
        ++id;
    }
    const QDateTime from(today, QTime(0, 0)), to(today, QTime(23, 59, 59));
    // The argument after the client list chooses its use: 2 leaves the listed clients out (60), 1
    // takes only them (50 + 70 = 120), 0 ignores the list (180).
    EXPECT_EQ(dmDatalocal->totales_ventas(from, to, 1, "5,7", 2, false, 0), qv::Currency::fromString(u"60"));
    EXPECT_EQ(dmDatalocal->totales_ventas(from, to, 1, "5,7", 1, false, 0), qv::Currency::fromString(u"120"));
    EXPECT_EQ(dmDatalocal->totales_ventas(from, to, 1, "5,7", 0, false, 3), qv::Currency::fromString(u"180"));
    // The sales were made with method 1 by user 3, so method 2 or user 4 finds nothing. A last
    // argument of 0 means any user.
    EXPECT_EQ(dmDatalocal->totales_ventas(from, to, 2, "", 0, false, 0), qv::Currency());
    EXPECT_EQ(dmDatalocal->totales_ventas(from, to, 1, "", 0, false, 4), qv::Currency());
    // A list holding more than client numbers must raise an error, not change the condition and
    // return a total.
    EXPECT_THROW(dmDatalocal->totales_ventas(from, to, 1, "5) or (1=1", 1, false, 0), qv::DbError);
}

// The movement's ticket prints; the drawer opens on the ticket printer unless it is a reprint.
TEST_F(DailySummary, CashMovementTicketOpensTheDrawerUnlessReprinted)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    ASSERT_TRUE(dmData->executeScript({{"insert into cat_employees (id, name, username) values (3, 'ROSA', 'rosa')", {}}}));
    const int id = dmData->insertReturning("insert into tbl_fondocaja (id_user, date_, time_, amount, b_tipo, comment_) "
                                           "values (3, current_date, current_time, 75.5, 1, 'Pago de garrafones')",
                                           {}, "ID").toInt();
    QSqlQuery q = dmData->localQuery();
    // Earlier drawer rows are removed so that the codes inserted next are the only ones in use.
    ASSERT_TRUE(q.exec("delete from config_hardware where n_tipo = 1"));
    ASSERT_TRUE(q.exec("insert into config_hardware (n_tipo, b_use, str_send) values (1, 1, '27,112,0,25,250')"));
    AppConfig.FPrnTickets = queue.name();
    AppConfig.FBPrnTickets = 1;
    {
        // Each print has a catcher in its own block, so the first is gone before the second starts
        // and neither sees the other's preview.
        printtest::PreviewCatcher preview;
        dmDatalocal->printCajaoper(id, true);
        EXPECT_TRUE(preview.opened());
        EXPECT_TRUE(preview.text().contains("Salida en caja")) << qPrintable(preview.text());
        EXPECT_TRUE(preview.text().contains("ROSA"));
        EXPECT_TRUE(preview.text().contains("75.50"));
    }
    // This check has to come before the second print, whose drawer job would otherwise be waiting
    // in the queue.
    EXPECT_TRUE(queue.receiveJob(1500).isEmpty()) << "a reprint leaves the drawer closed";
    {
        printtest::PreviewCatcher preview;
        dmDatalocal->printCajaoper(id, false);
        EXPECT_TRUE(preview.opened());
    }
    // The decimal codes arrive as single bytes: 27 is 1b, 112 is 70, 0 is 00, 25 is 19 and 250 is
    // fa.
    EXPECT_EQ(queue.receiveJob(), QByteArray::fromHex("1b700019fa"));
    // AppConfig is shared by the whole test program, so the name of this test's queue must not
    // stay in it.
    AppConfig = TConfig{};
}
