// Two terminals opening the charge window of one account through the server.

#include "ServerDb.h"
#include "test_working_copy_fixture.h"

#include "cashier/accounts/AccountCharge.h"

#include <QThread>
#include <atomic>
#include <memory>

namespace acc = qv::accounts;
namespace pk = qv::parking;

namespace {

class AccountChargeServer : public qvtest::CoreTest {};

// This terminal opens the account while another terminal holds it: refused,
// and its working copy is left alone. Once this terminal holds it the other
// is refused; once it closed, the other gets it. Started at the same moment,
// exactly one of the two gets it.
TEST_F(AccountChargeServer, OneOfTwoTerminalsIsRefused)
{
    ASSERT_EQ(qvtest::useServerDatabase("COBRO.FDB"), "");
    connectMain();
    const int id = qv::insertReturning(dmData->dbQXV2(),
                                       "insert into tbl_espera (name, tipo_oper) values ('MESA 5', 1)", {}, "id")
                       .toInt();
    qvtest::exec(dmData->dbQXV2(), "insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short) "
                                   "values (?, 1, 0, 1, 'Tacos')",
                 {id});
    qvtest::exec(dmData->dbLocal(), "insert into parts (seq, id, id_prod, qty, desc_short) values (1, 1, 0, 1, 'venta')");

    // The other terminal: its own attachment, on a thread of its own.
    struct Terminal {
        std::unique_ptr<QThread> thread;
        std::atomic<int> ask{0}; // 1 take, 2 release, 3 quit
        std::atomic<int> answer{0};
    } other;
    const auto request = [&](int what) {
        other.answer = 0;
        other.ask = what;
        while (other.answer.load() == 0)
            QThread::msleep(2);
        return other.answer.load();
    };
    other.thread.reset(QThread::create([&] {
        {
            QSqlDatabase db = dmData->openThreadConnection("otherTill");
            for (int a; (a = other.ask.exchange(0)) != 3;) {
                if (a == 1)
                    other.answer = pk::takeEditLock(db, id) == pk::Lock::Won ? 1 : 2;
                else if (a == 2)
                    other.answer = pk::releaseEditLock(db, id) ? 1 : 2;
                else
                    QThread::msleep(2);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("otherTill");
    }));
    other.thread->start();

    ASSERT_EQ(request(1), 1);
    EXPECT_EQ(acc::openAccountCopy(id), acc::Opening::Busy);
    EXPECT_EQ(qvtest::localValue("select desc_short from parts where seq = 1").toString(), "venta");
    ASSERT_EQ(request(2), 1);

    ASSERT_EQ(acc::openAccountCopy(id), acc::Opening::Opened);
    EXPECT_EQ(qvtest::localValue("select desc_short from parts where seq = 1").toString(), "Tacos");
    EXPECT_EQ(request(1), 2);
    acc::closeAccountCopy(id);
    EXPECT_EQ(request(1), 1);
    ASSERT_EQ(request(2), 1);

    // Both at once, several times: one wins each time.
    for (int round = 0; round < 4; ++round) {
        other.answer = 0;
        other.ask = 1;
        const acc::Opening mine = acc::openAccountCopy(id);
        while (other.answer.load() == 0)
            QThread::msleep(2);
        const bool theirs = other.answer.load() == 1;
        EXPECT_NE(mine == acc::Opening::Opened, theirs) << round;
        if (mine == acc::Opening::Opened)
            acc::closeAccountCopy(id);
        else
            ASSERT_EQ(request(2), 1);
    }
    other.ask = 3;
    other.thread->wait();
    EXPECT_EQ(qvtest::mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
}

} // namespace
