// The document transaction through the Firebird server against tills that are
// killed while they save, and two tills saving at the same time: every sale is
// whole or absent, and the folios run without a gap or a repeat.

#include "ForkedTills.h"
#include "ServerDb.h"
#include "TestDb.h"
#include "core/session/FolioLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <random>

namespace {

class CheckoutServer : public qvtest::CoreTest {
protected:
    void serverDatabase(const QString &file)
    {
        ASSERT_EQ(qvtest::useServerDatabase(file), QString());
        connectMain();
        for (int id = 10; id <= 13; ++id)
            ASSERT_TRUE(dmData->executeScript({{QStringLiteral("insert into products (id, code, desc_short, inv_qty) "
                                                               "values (?, ?, 'P', 100000)"),
                                                {id, QStringLiteral("C%1").arg(id)}}}));
        firstFolio = qvtest::mainValue(QStringLiteral("select id_note from cat_company where id = 1")).toInt();
    }
    // Every document has its three lines, its kit row and its two payments, each
    // line carrying the document's own note in its description; stock went down
    // by exactly what the documents hold; the folios are the counter's run.
    void expectWholeSales(int *documents)
    {
        const auto value = [](const char *sql) { return qvtest::mainValue(QString::fromLatin1(sql)); };
        const int docs = value("select count(*) from documents").toInt();
        EXPECT_EQ(value("select count(*) from documents d where (select count(*) from documents_parts p where "
                        "p.id_doc = d.id) <> 3 or (select count(*) from documents_kit k where k.id_doc = d.id) <> 1 "
                        "or (select count(*) from documents_cred_payment c where c.id_doc = d.id) <> 2")
                      .toInt(),
                  0);
        EXPECT_EQ(value("select count(*) from documents_parts p join documents d on d.id = p.id_doc "
                        "where p.desc_short not starting with d.notas_ || '-'")
                      .toInt(),
                  0)
            << "a line is on another till's document";
        EXPECT_EQ(value("select count(*) from documents_parts where id_doc not in (select id from documents)").toInt()
                      + value("select count(*) from documents_cred_payment where id_doc not in (select id from "
                              "documents)")
                            .toInt(),
                  0);
        EXPECT_EQ(value("select count(distinct doc_no) from documents").toInt(), docs);
        if (docs > 0) {
            EXPECT_EQ(value("select min(doc_no) from documents").toInt(), firstFolio);
            EXPECT_EQ(value("select max(doc_no) from documents").toInt(), firstFolio + docs - 1);
        }
        EXPECT_EQ(value("select id_note from cat_company where id = 1").toInt(), firstFolio + docs);
        EXPECT_DOUBLE_EQ(value("select inv_qty from products where id = 11").toDouble(), 100000.0 - docs);
        EXPECT_DOUBLE_EQ(value("select inv_qty from products where id = 13").toDouble(), 100000.0 - 2 * docs);
        *documents = docs;
    }
    int firstFolio = 0;
};

// SIGKILL at a random point of a till's saves, 200 times: each sale is in the
// database whole or not at all, and no folio is used twice or skipped; the
// lock a killed till held is taken over by the next one.
TEST_F(CheckoutServer, KilledTillsLeaveWholeSales)
{
    serverDatabase(QStringLiteral("CHECKOUT_KILL.FDB"));
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> savedFirst(0, 2);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    qvtest::ForkedTills tills(QStringLiteral(QV_CHECKOUT_TILL), {QStringLiteral("fork")});
    // The saves waited for are in the database whatever the machine's load.
    int awaited = 0;
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(tills.start()) << "round " << round << ": " << qPrintable(tills.errors());
        const int saves = savedFirst(random);
        awaited += saves;
        ASSERT_TRUE(tills.awaitDone(saves)) << "round " << round << ": " << qPrintable(tills.errors());
        QThread::usleep(delayUs(random));
        ASSERT_TRUE(tills.kill()) << "round " << round;
    }
    // The last till's commit can still be on its way through the server when
    // the till is gone: the checks wait until the server has let go of it.
    const qint64 self = QCoreApplication::applicationPid();
    for (int i = 0; i < 300; ++i) {
        if (qvtest::mainValue(QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0 "
                                             "and mon$remote_pid is distinct from ?"),
                              {self})
                .toInt()
            == 0)
            break;
        QThread::msleep(100);
    }
    int documents = 0;
    expectWholeSales(&documents);
    EXPECT_GE(documents, awaited) << "a save a till reported done is missing";
    RecordProperty("documents", documents);
}

// Two tills (two processes) saving 500 notes each at once: 1,000 folios in one
// run without a gap, every line on the document of its own till and note.
TEST_F(CheckoutServer, TwoTillsShareTheFolios)
{
    serverDatabase(QStringLiteral("CHECKOUT_TWO.FDB"));
    QProcess a, b;
    a.start(QStringLiteral(QV_CHECKOUT_TILL), {QStringLiteral("saves"), QStringLiteral("500"), QStringLiteral("A")});
    b.start(QStringLiteral(QV_CHECKOUT_TILL), {QStringLiteral("saves"), QStringLiteral("500"), QStringLiteral("B")});
    ASSERT_TRUE(a.waitForFinished(600000));
    ASSERT_TRUE(b.waitForFinished(600000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();
    int documents = 0;
    expectWholeSales(&documents);
    EXPECT_EQ(documents, 1000);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(distinct notas_) from documents")).toInt(), 1000);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

} // namespace
