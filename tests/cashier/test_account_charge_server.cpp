// Two terminals opening the charge window of one account through the server.

#include "ServerDb.h"
#include "TestDb.h"
#include "test_working_copy_fixture.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/checkout/Checkout.h"
#include "sales/parking/ChargeAccount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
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

// The till of another process, on the same server: one command per line, one answer per command.
class OtherTill {
public:
    explicit OtherTill(const QString &localDatabase)
    {
        const QString bd = m_home.path() + QStringLiteral("/binPTV/BD/");
        QDir().mkpath(bd);
        QDir().mkpath(m_home.path() + QStringLiteral("/binPTV/tmp"));
        QFile::copy(localDatabase, bd + QStringLiteral("local.ABS"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVDESK_HOME"), m_home.path());
        m_till.setProcessEnvironment(env);
        m_till.start(QStringLiteral(QV_ACCOUNT_TILL));
    }
    ~OtherTill()
    {
        m_till.closeWriteChannel();
        if (!m_till.waitForFinished(10000))
            m_till.kill();
    }
    QString read()
    {
        while (!m_till.canReadLine())
            if (!m_till.waitForReadyRead(30000))
                return QStringLiteral("no answer: ") + QString::fromUtf8(m_till.readAllStandardError());
        return QString::fromUtf8(m_till.readLine()).trimmed();
    }
    QString ask(const QString &command, int id)
    {
        m_till.write((command + QLatin1Char(' ') + QString::number(id) + QLatin1Char('\n')).toUtf8());
        return read();
    }

private:
    QTemporaryDir m_home;
    QProcess m_till;
};

// This terminal has the charge window of an account open; the till of another
// process loads it (answering yes to "Otra términal esta trabajando con el
// registro") and then charges it. Saving the charge window's changes is
// refused both times and writes nothing, and so is charging the taken account
// here; closing the window leaves the other
// till's lock alone, so the account stays closed to a third opening.
TEST_F(AccountChargeServer, TakenOverAccountIsNotWrittenBack)
{
    ASSERT_EQ(qvtest::useServerDatabase("COBRO_TOMADA.FDB"), "");
    connectMain();
    const auto account = [](const char *name) {
        const int id = qv::insertReturning(dmData->dbQXV2(), "insert into tbl_espera (name, tipo_oper) values (?, 1)",
                                           {QString::fromLatin1(name)}, "id")
                           .toInt();
        for (int seq : {1, 2})
            qvtest::exec(dmData->dbQXV2(), "insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short) "
                                           "values (?, ?, 0, 1, 'Tacos')",
                         {id, seq});
        return id;
    };
    const int held = account("MESA 5"), charged = account("MESA 6");
    const auto lines = [](int id) {
        return qvtest::mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt();
    };
    const auto audits = [](int id) {
        return qvtest::mainValue("select count(*) from bitacora where id_espera = ? and use_tipo = 5", {id}).toInt();
    };
    QSqlQuery checkpoint(dmData->dbLocal());
    ASSERT_TRUE(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    OtherTill till(folder->localDatabase());
    ASSERT_EQ(till.read(), "ready");

    for (const int id : {held, charged}) {
        SCOPED_TRACE(id == held ? "taken over" : "taken over and charged");
        ASSERT_EQ(acc::openAccountCopy(id), acc::Opening::Opened);
        ASSERT_EQ(till.ask("take", id), "taken");
        if (id == charged)
            ASSERT_EQ(till.ask("charge", id), "charged");

        const acc::SaveChanges s = acc::saveAccountChanges(id, "MESA", {}, acc::Charge);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.error, QString::fromUtf8(id == held ? acc::EnEdicion : acc::NoExisteCuenta));
        EXPECT_EQ(lines(id), id == held ? 2 : 0);
        EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera_items where id_espera = ? and desc_short "
                                    "starting with 'CANCELAR'",
                                    {id})
                      .toInt(),
                  0);
        EXPECT_EQ(audits(id), 0);
        if (id == held) {
            // Charging it here, from the charge window or from this till, is refused as well.
            pk::AccountCharge c;
            c.idEspera = id;
            c.cuenta = QStringLiteral("MESA 5");
            c.total = c.sub = c.tenders[0] = c.received = qv::Currency::fromUnits(20);
            const pk::NoteResult note = pk::writeAccountNote(*dmData, c);
            qv::cashier::CheckoutSale sale;
            sale.espera = id;
            sale.total = sale.sub = qv::Currency::fromUnits(20);
            qv::cashier::CheckoutPayment paid;
            paid.cash = paid.received = sale.total;
            const qv::cashier::CheckoutResult till = qv::cashier::writeCashierSale(*dmData, sale, paid);
            for (const QString &refusal : {note.error, till.error})
                EXPECT_TRUE(refusal.contains(QStringLiteral("otra terminal"))) << qPrintable(refusal);
            EXPECT_FALSE(note.ok());
            EXPECT_EQ(till.id, 0);
            EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 0);
            EXPECT_EQ(lines(id), 2);
        }
        acc::closeAccountCopy(id);
    }
    EXPECT_EQ(qvtest::mainValue("select b_edit_mode from tbl_espera where id = ?", {held}).toInt(), 1);
    EXPECT_EQ(acc::openAccountCopy(held), acc::Opening::Busy);
    ASSERT_EQ(till.ask("release", held), "released");
    EXPECT_EQ(acc::openAccountCopy(held), acc::Opening::Opened);
    acc::closeAccountCopy(held);
    EXPECT_EQ(qvtest::mainValue("select b_edit_mode from tbl_espera where id = ?", {held}).toInt(), 0);
}

} // namespace
