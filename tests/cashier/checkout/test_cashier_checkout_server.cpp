// Two cashier terminals (two processes, each with its own working copy)
// charging 300 sales each through the Firebird server at the same time.

#include "ServerDb.h"
#include "TestDb.h"
#include "core/session/FolioLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class CashierCheckoutServer : public qvtest::CoreTest {};

// 600 folios in one run without a gap or a repeat, each note whole with its
// own terminal's lines, the stock down by exactly what was sold.
TEST_F(CashierCheckoutServer, TwoTerminalsShareTheFolios)
{
    ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("CASHIER_TWO.FDB")), QString());
    connectMain();
    for (int id : {10, 11})
        ASSERT_TRUE(dmData->executeScript({{QStringLiteral("insert into products (id, code, desc_short, inv_qty) "
                                                           "values (?, ?, 'P', 100000)"),
                                            {id, QStringLiteral("C%1").arg(id)}}}));
    const int first = qvtest::mainValue(QStringLiteral("select id_note from cat_company where id = 1")).toInt();

    // Each terminal: a program folder of its own, the data source of this one.
    QSqlQuery checkpoint(dmData->dbLocal());
    ASSERT_TRUE(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    QTemporaryDir homes[2];
    QProcess tills[2];
    for (int i = 0; i < 2; ++i) {
        const QString bd = homes[i].path() + QStringLiteral("/binPTV/BD/");
        ASSERT_TRUE(QDir().mkpath(bd));
        ASSERT_TRUE(QDir().mkpath(homes[i].path() + QStringLiteral("/binPTV/tmp")));
        ASSERT_TRUE(QFile::copy(folder->localDatabase(), bd + QStringLiteral("local.ABS")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVDESK_HOME"), homes[i].path());
        tills[i].setProcessEnvironment(env);
    }
    tills[0].start(QStringLiteral(QV_CASHIER_TILL), {QStringLiteral("300"), QStringLiteral("A")});
    tills[1].start(QStringLiteral(QV_CASHIER_TILL), {QStringLiteral("300"), QStringLiteral("B")});
    for (QProcess &t : tills) {
        ASSERT_TRUE(t.waitForFinished(600000));
        EXPECT_EQ(t.exitCode(), 0) << t.readAllStandardError().constData();
    }

    const auto value = [](const char *sql) { return qvtest::mainValue(QString::fromLatin1(sql)); };
    EXPECT_EQ(value("select count(*) from documents").toInt(), 600);
    EXPECT_EQ(value("select count(distinct doc_no) from documents").toInt(), 600);
    EXPECT_EQ(value("select min(doc_no) from documents").toInt(), first);
    EXPECT_EQ(value("select max(doc_no) from documents").toInt(), first + 599);
    EXPECT_EQ(value("select id_note from cat_company where id = 1").toInt(), first + 600);
    EXPECT_EQ(value("select count(distinct desc_short) from documents_parts where seq = 1").toInt(), 600);
    EXPECT_EQ(value("select count(*) from documents d where (select count(*) from documents_parts p where p.id_doc = "
                    "d.id) <> 2 or (select count(*) from documents_cred_payment c where c.id_doc = d.id) <> 1")
                  .toInt(),
              0);
    EXPECT_DOUBLE_EQ(value("select inv_qty from products where id = 10").toDouble(), 100000.0 - 600);
    EXPECT_DOUBLE_EQ(value("select inv_qty from products where id = 11").toDouble(), 100000.0 - 1200);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

} // namespace
