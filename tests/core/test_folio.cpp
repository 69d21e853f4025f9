// Company counters and the folio lock that keeps folios unique across terminals.

#include "core/session/FolioLock.h"
#include "core/secrets/PasswordHash.h"
#include "ServerDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

void addEmployee(int id, const QString &user, const QString &password, int uprivs)
{
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into cat_employees (id, name, username, passwrd, uprivs) values (?, ?, ?, ?, ?)",
          {id, QStringLiteral("EMPLEADO %1").arg(id), user, qv::hashPassword(password, 1000), uprivs}}}));
}

int mainInt(const QString &sql)
{
    QSqlQuery q = dmData->mainQuery();
    EXPECT_TRUE(q.exec(sql) && q.next()) << qPrintable(sql);
    return q.value(0).toInt();
}

// Runs `body` on a thread of its own with its own connection to the main database.
template <typename F>
std::unique_ptr<QThread> onOwnConnection(const QString &name, F body)
{
    std::unique_ptr<QThread> t(QThread::create([name, body] {
        {
            QSqlDatabase db = dmData->openThreadConnection(name);
            body(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    t->start();
    return t;
}

// Another till (a thread with its own connection) holding the lock for `user` until `done`.
std::unique_ptr<QThread> otherTillHolds(int user, std::atomic<bool> &done)
{
    auto taken = std::make_shared<std::atomic<bool>>(false);
    auto holder = onOwnConnection("otherTill", [taken, user, &done](QSqlDatabase &db) {
        *taken = qv::folio::tryTake(db, 1, user) == qv::folio::Attempt::Won;
        while (!done.load())
            QThread::msleep(5);
    });
    while (!taken->load() && !holder->isFinished())
        QThread::msleep(5);
    EXPECT_TRUE(taken->load());
    return holder;
}

class Folios : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        addEmployee(1, "admin", "root", 1);
        addEmployee(2, "caja2", "dos", 6);
        ASSERT_TRUE(dmData->Validate_clave("root", "admin"));
        dmData->FIDCompany = dmData->Default_Company();
        dmDatalocal->FolioLockPollMs = 20;
        dmDatalocal->FolioLockMaxWaitMs = 200;
    }
};

} // namespace

// A note saved with folio 41 leaves 42 as the next one; kinds without a counter here have no advance.
TEST_F(Folios, CounterAdvancesPastTheFolioUsed)
{
    EXPECT_EQ(dmData->FIDCompany, 1);
    for (const auto &[kind, column, used] : {std::tuple{0, "id_note", 41}, std::tuple{5, "id_apartado", 9}}) {
        ScriptTransaction tx(*dmData);
        ASSERT_TRUE(tx.exec(*qv::folio::counterAdvance(1, kind, used)));
        ASSERT_TRUE(tx.commit());
        EXPECT_EQ(mainInt(QStringLiteral("select %1 from cat_company where id = 1").arg(column)), used + 1) << kind;
    }
    for (const int kind : {1, 4, 6, 8})
        EXPECT_FALSE(qv::folio::counterAdvance(1, kind, 70).has_value()) << kind;
    EXPECT_EQ(dmData->Get_idReturn(99), 0);
}

// Two connections taking the lock at the same moment: exactly one wins.
TEST_F(Folios, OnlyOneOfTwoSimultaneousTakesWins)
{
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> won{0}, ready{0}, tried{0};
        auto taker = [&](int user) {
            return [&, user](QSqlDatabase &db) {
                ++ready;
                while (ready.load() < 2)
                    QThread::yieldCurrentThread();
                if (qv::folio::tryTake(db, 1, user) == qv::folio::Attempt::Won)
                    ++won;
                // A holder whose connection is gone counts as gone: the winner stays
                // connected until the other has tried.
                ++tried;
                while (tried.load() < 2)
                    QThread::yieldCurrentThread();
            };
        };
        auto a = onOwnConnection("folioA", taker(11));
        auto b = onOwnConnection("folioB", taker(12));
        a->wait();
        b->wait();
        EXPECT_EQ(won.load(), 1) << "round " << round;
        ASSERT_TRUE(qv::folio::forceRelease(dmData->dbQXV2(), 1));
    }
}

// A held lock makes the other terminal wait; it gets the lock once the holder releases it.
TEST_F(Folios, WaiterGetsTheLockAfterRelease)
{
    std::atomic<bool> taken{false}, release{false};
    auto holder = onOwnConnection("holder", [&](QSqlDatabase &db) {
        taken = qv::folio::tryTake(db, 1, 2) == qv::folio::Attempt::Won;
        while (!release.load())
            QThread::msleep(5);
        qv::folio::release(db, 1);
    });
    while (!taken.load() && !holder->isFinished())
        QThread::msleep(5);
    ASSERT_TRUE(taken.load());

    EXPECT_FALSE(dmDatalocal->bloquearRegFolios()) << "bounded wait while another user holds it";
    EXPECT_TRUE(messages->saw("Los folios están ocupados por el usuario EMPLEADO 2. Intente de nuevo."));
    EXPECT_FALSE(dmDatalocal->desbloquearRegFolios()) << "only the holder releases";
    EXPECT_EQ(mainInt("select id_userbloqueo from cat_company where id = 1"), 2);

    dmDatalocal->FolioLockMaxWaitMs = 10000;
    release = true;
    {
        TdmDatalocal::FolioGuard lock(*dmDatalocal);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(mainInt("select id_userbloqueo from cat_company where id = 1"), 1);
    }
    holder->wait();
    EXPECT_EQ(mainInt("select coalesce(b_bloquear, 0) from cat_company where id = 1"), 0);
}

// A lock that a live till holds, of whatever user, is cleared only with an administrator's password.
TEST_F(Folios, LiveLockOfAnotherTillNeedsAnAdministrator)
{
    for (const int holderUser : {7, 1}) { // another user, then the same cashier on a second till
        std::atomic<bool> done{false};
        auto holder = otherTillHolds(holderUser, done);
        EXPECT_FALSE(dmDatalocal->desbloquearRegFolios()) << holderUser;
        EXPECT_FALSE(dmDatalocal->bloquearRegFolios()) << "a live lock is not taken over: " << holderUser;
        EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).stale);
        EXPECT_FALSE(dmDatalocal->desbloquearRegFoliosAjeno("dos"));
        EXPECT_TRUE(messages->saw("Los datos de acceso no corresponden a un administrador."));
        EXPECT_FALSE(dmDatalocal->desbloquearRegFoliosAjeno("mala"));
        EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 1"), 1);
        EXPECT_TRUE(dmDatalocal->desbloquearRegFoliosAjeno("root"));
        EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 1"), 0);
        EXPECT_TRUE(dmDatalocal->stopContinueForBloqueo());
        done = true;
        holder->wait();
    }
}

// A lock whose attachment is gone (a till that stopped) is taken at once, without asking anyone.
TEST_F(Folios, StaleLockIsTakenWithoutAsking)
{
    ASSERT_TRUE(dmData->executeScript(
        {{"update cat_company set b_bloquear = 1, id_userbloqueo = 7, id_conexbloqueo = 987654321 where id = 1", {}}}));
    EXPECT_TRUE(qv::folio::state(dmData->dbQXV2(), 1).stale);
    dmDatalocal->FolioLockMaxWaitMs = 0;
    EXPECT_TRUE(dmDatalocal->stopContinueForBloqueo());
    ASSERT_TRUE(dmDatalocal->bloquearRegFolios());
    EXPECT_TRUE(messages->asked.empty());
    EXPECT_EQ(mainInt("select id_userbloqueo from cat_company where id = 1"), 1);
    EXPECT_EQ(mainInt("select count(*) from cat_company where id = 1 and id_conexbloqueo = current_connection"), 1);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).stale);
    EXPECT_TRUE(dmDatalocal->desbloquearRegFolios());
}

// While a till waits for the lock, other writers of its connection still get the script lock.
TEST_F(Folios, WaitLeavesTheScriptLockToOtherWriters)
{
    std::atomic<bool> done{false};
    auto holder = otherTillHolds(2, done);
    std::atomic<bool> waiting{false}, writerGotIt{false};
    std::unique_ptr<QThread> writer(QThread::create([&] {
        while (!waiting.load())
            QThread::msleep(1);
        QThread::msleep(100);
        if (dmData->scriptLock().tryLock(400)) {
            writerGotIt = true;
            dmData->scriptLock().unlock();
        }
    }));
    writer->start();
    dmDatalocal->FolioLockMaxWaitMs = 1500;
    waiting = true;
    EXPECT_FALSE(dmDatalocal->bloquearRegFolios());
    writer->wait();
    EXPECT_TRUE(writerGotIt.load());
    done = true;
    holder->wait();
}

// A wait that gives up offers the administrator's release; a confirmed release lets this till take the lock.
TEST_F(Folios, GivingUpOffersTheAdministratorsRelease)
{
    std::atomic<bool> done{false};
    auto holder = otherTillHolds(2, done);
    int asked = 0;
    dmDatalocal->askFolioAdministrator = [&] {
        ++asked;
        return QStringLiteral("root");
    };
    messages->answers = {mrNo};
    EXPECT_FALSE(dmDatalocal->bloquearRegFolios());
    EXPECT_EQ(asked, 0) << "declined: no password asked";
    EXPECT_EQ(messages->last(),
              "Los folios están ocupados por el usuario EMPLEADO 2. ¿Desea liberarlos con la contraseña del administrador?");
    EXPECT_EQ(messages->asked.back().type, mtConfirmation);
    messages->answers = {mrYes};
    EXPECT_TRUE(dmDatalocal->bloquearRegFolios());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mainInt("select id_userbloqueo from cat_company where id = 1"), 1);
    dmDatalocal->askFolioAdministrator = nullptr;
    EXPECT_TRUE(dmDatalocal->desbloquearRegFolios());
    done = true;
    holder->wait();
}

// The counter's advance joins the document's transaction: both are saved, or neither.
TEST_F(Folios, CounterAdvanceCommitsWithTheDocument)
{
    ASSERT_TRUE(dmData->executeScript({{"create table T_DOCS (FOLIO integer)", {}}}));
    EXPECT_FALSE(qv::folio::counterAdvance(1, 6, 70).has_value()) << "returns are advanced by the return editor";
    const int folio = mainInt("select id_note from cat_company where id = 1");
    for (const bool commit : {false, true}) {
        ScriptTransaction tx(*dmData);
        ASSERT_TRUE(tx.exec(qv::SqlStatement{"insert into T_DOCS (FOLIO) values (?)", {folio}}));
        ASSERT_TRUE(tx.exec(*qv::folio::counterAdvance(1, 0, folio)));
        if (commit)
            ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(mainInt("select count(*) from T_DOCS"), 1);
    EXPECT_EQ(mainInt("select id_note from cat_company where id = 1"), folio + 1);
}

// The login takes the company from Default_Company, so a row other than 1 numbers with its own counters.
TEST_F(Folios, LoginUsesTheDefaultCompany)
{
    ASSERT_TRUE(dmData->executeScript({{"update cat_company set id = 5, id_note = 300 where id = 1", {}}}));
    dmData->FIDCompany = 1;
    ASSERT_TRUE(dmData->Validate_clave("root", "admin"));
    EXPECT_EQ(dmData->FIDCompany, 5);
    EXPECT_EQ(mainInt("select id_note from cat_company where id = " + QString::number(dmData->FIDCompany)), 300);
    {
        TdmDatalocal::FolioGuard lock(*dmDatalocal);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 5"), 1);
    }
    EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 5"), 0);
}

// The printed company data leave the key password out.
TEST_F(Folios, CompanyDataLeaveTheKeyPasswordOut)
{
    QSqlQuery q = dmData->sqlDataEmpresa(1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().indexOf("clave_key"), -1);
    EXPECT_GE(q.record().indexOf("rfc"), 0);
}

// A lock left by this same user on a till that stopped (its attachment is gone) is freed by the release.
TEST_F(Folios, OwnStaleLockIsReleased)
{
    ASSERT_TRUE(dmData->executeScript({{"update cat_company set b_bloquear = 1, id_userbloqueo = 1 where id = 1", {}}}));
    EXPECT_TRUE(dmDatalocal->desbloquearRegFolios());
    EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 1"), 0);
}

namespace {
class FolioServer : public qvtest::CoreTest {};
} // namespace

// Two terminals numbering notes at once through the server never get the same folio.
TEST_F(FolioServer, ConcurrentNotesGetDistinctFolios)
{
    ASSERT_EQ(qvtest::useServerDatabase("FOLIOS.FDB"), "");
    connectMain();
    ASSERT_TRUE(dmData->executeScript({{"create table T_FOLIOS (FOLIO integer, WHO integer)", {}}}));

    constexpr int perTerminal = 15;
    std::atomic<int> failures{0};
    auto terminal = [&](int user) {
        return [&, user](QSqlDatabase &db) {
            for (int i = 0; i < perTerminal; ++i) {
                if (!qv::folio::take(db, 1, user, 20, 20000)) {
                    ++failures;
                    continue;
                }
                db.transaction();
                QSqlQuery q(db);
                bool ok = q.exec("select id_note from cat_company where id = 1") && q.next();
                const int folio = ok ? q.value(0).toInt() : 0;
                q.finish();
                QSqlQuery w(db);
                w.prepare("insert into T_FOLIOS (FOLIO, WHO) values (?, ?)");
                w.addBindValue(folio);
                w.addBindValue(user);
                ok = ok && w.exec();
                QSqlQuery u(db);
                u.prepare("update cat_company set id_note = ? where id = 1");
                u.addBindValue(folio + 1);
                ok = ok && u.exec() && db.commit();
                if (!ok) {
                    db.rollback();
                    ++failures;
                }
                qv::folio::release(db, 1);
            }
        };
    };
    auto a = onOwnConnection("terminalA", terminal(21));
    auto b = onOwnConnection("terminalB", terminal(22));
    a->wait();
    b->wait();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mainInt("select count(*) from T_FOLIOS"), 2 * perTerminal);
    EXPECT_EQ(mainInt("select count(distinct FOLIO) from T_FOLIOS"), 2 * perTerminal);
    EXPECT_EQ(mainInt("select count(distinct WHO) from T_FOLIOS"), 2);
}

// Through the server: a second till of the same cashier neither releases nor takes the first till's lock;
// once the first till's attachment is gone, its lock is stale and the second takes it.
TEST_F(FolioServer, LockBelongsToTheTillNotTheUser)
{
    ASSERT_EQ(qvtest::useServerDatabase("FOLIOTILL.FDB"), "");
    connectMain();

    std::atomic<int> step{0};
    auto first = onOwnConnection("firstTill", [&](QSqlDatabase &db) {
        if (qv::folio::tryTake(db, 1, 3) == qv::folio::Attempt::Won)
            step = 1;
        else
            step = -1;
        while (step.load() == 1)
            QThread::msleep(5);
    }); // the attachment closes when the thread ends
    while (step.load() == 0)
        QThread::msleep(5);
    ASSERT_EQ(step.load(), 1);
    {
        QSqlDatabase second = dmData->openThreadConnection("secondTill");
        EXPECT_FALSE(qv::folio::release(second, 1));
        EXPECT_EQ(qv::folio::tryTake(second, 1, 3), qv::folio::Attempt::Held);
        EXPECT_FALSE(qv::folio::state(second, 1).stale);
        step = 2;
        first->wait();
        EXPECT_TRUE(qv::folio::state(second, 1).stale);
        EXPECT_EQ(qv::folio::tryTake(second, 1, 3), qv::folio::Attempt::Won);
        EXPECT_TRUE(qv::folio::release(second, 1));
        second.close();
    }
    QSqlDatabase::removeDatabase("secondTill");
}
