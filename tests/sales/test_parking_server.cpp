// Two terminals appending rounds to one account at once, through the server.

#include "ServerDb.h"
#include "test_working_copy_fixture.h"

#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <set>

namespace pk = qv::parking;

namespace {

// Runs two terminal threads, each on its own database connection, that append rounds to one row of
// tbl_espera, and checks the stored lines from the main thread once both have ended. The threads
// share one working copy, read beforehand, and atomic counters. A second stage has another thread
// hold the edit lock while the main connection tries a round; two atomic flags order the steps:
// lock taken, attempt made, lock released. The last row count covers both stages, so the refused
// round must add nothing.
class ParkingServer : public qvtest::CoreTest {};

// Each terminal appends rounds, retrying while it is told the record is being
// edited: every round gets its own NO_COMANDA and every line its own SEQ.
TEST_F(ParkingServer, ConcurrentRoundsDrawDistinctNumbers)
{
    ASSERT_EQ(qvtest::useServerDatabase("ESPERA.FDB"), "");
    connectMain();
    const int id = qv::insertReturning(dmData->dbQXV2(), "insert into tbl_espera (name, tipo_oper) values ('MESA 9', 1)",
                                       {}, "id")
                       .toInt();
    qvtest::exec(dmData->dbLocal(), "insert into parts (seq, id, id_prod, qty, desc_short) values (1, 1, 10, 1, 'Tacos')");
    qvtest::exec(dmData->dbLocal(), "insert into parts (seq, id, id_prod, qty, desc_short) values (2, 2, 11, 1, 'Agua')");
    const pk::WorkingCopy wc = pk::readWorkingCopy(dmData->dbLocal());

    constexpr int roundsEach = 8;
    std::atomic<int> busy{0}, failed{0};
    auto terminal = [&](const QString &name) {
        // The name is captured by value because the parameter is gone before the thread runs; the
        // other captures are references to locals of the test, which stay alive until both wait()
        // calls return.
        return std::unique_ptr<QThread>(QThread::create([&, name] {
            {
                QSqlDatabase db = dmData->openThreadConnection(name);
                // Only a stored round advances done, while a refusal still uses up a try, so a
                // record that stays busy ends the loop at 2000 tries instead of hanging it.
                for (int done = 0, tries = 0; done < roundsEach && tries < 2000; ++tries) {
                    const pk::Round r = pk::appendRound(db, id, wc, QDateTime::currentDateTime());
                    if (r.idEspera == id)
                        ++done;
                    else if (r.busy)
                        ++busy;
                    else
                        ++failed;
                }
                db.close();
            }
            // Qt requires that no QSqlDatabase copy of a connection is left when it is removed, so
            // db lives in the inner block.
            QSqlDatabase::removeDatabase(name);
        }));
    };
    auto a = terminal("tillA");
    auto b = terminal("tillB");
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_EQ(failed.load(), 0);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec(QStringLiteral("select no_comanda, count(*), min(seq), max(seq) from tbl_espera_items "
                                      "where id_espera = %1 group by no_comanda order by no_comanda").arg(id)));
    std::set<int> seqs;
    int rounds = 0;
    while (q.next()) {
        ++rounds;
        // Rows come ordered by number, so matching the running count demands 1 to 16 with no gap
        // or repeat.
        EXPECT_EQ(q.value(0).toInt(), rounds);
        EXPECT_EQ(q.value(1).toInt(), 2);
        EXPECT_EQ(q.value(3).toInt() - q.value(2).toInt(), 1);
        seqs.insert(q.value(2).toInt());
    }
    EXPECT_EQ(rounds, 2 * roundsEach);
    EXPECT_EQ(int(seqs.size()), 2 * roundsEach);
    EXPECT_EQ(qvtest::mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);

    // A terminal that holds the record: the other is told so and stores nothing.
    std::atomic<bool> held{false}, release{false};
    std::atomic<int> outcome{-1};
    std::unique_ptr<QThread> holder(QThread::create([&] {
        {
            QSqlDatabase db = dmData->openThreadConnection("holder");
            held = pk::takeEditLock(db, id) == pk::Lock::Won;
            while (!release.load())
                QThread::msleep(5);
            pk::releaseEditLock(db, id);
            db.close();
        }
        QSqlDatabase::removeDatabase("holder");
    }));
    holder->start();
    while (!held.load() && !holder->isFinished())
        QThread::msleep(5);
    ASSERT_TRUE(held.load());
    const pk::Round refused = pk::appendRound(dmData->dbQXV2(), id, wc, QDateTime::currentDateTime());
    outcome = refused.busy ? 1 : 0;
    release = true;
    holder->wait();
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(refused.idEspera, 0);
    // Two terminals with 8 rounds of 2 lines give 32 rows.
    EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt(),
              4 * roundsEach);
}

} // namespace
