// Company counters and the folio lock that keeps folios unique across terminals.

#include "core/db/DbSetup.h"
#include "core/session/FolioLock.h"
#include "core/secrets/PasswordHash.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <set>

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

// A note saved with folio 41 leaves 42 as the next one; kinds without a counter here stay untouched.
TEST_F(Folios, CounterAdvancesPastTheFolioUsed)
{
    EXPECT_EQ(dmData->FIDCompany, 1);
    EXPECT_TRUE(dmData->updateFolio_documento(1, 0, 41));
    EXPECT_EQ(dmData->folio_Documento(0), 42);
    EXPECT_TRUE(dmData->updateFolio_documento(1, 5, 9));
    EXPECT_EQ(dmData->folio_Documento(5), 10);
    const int returns = dmData->Get_idReturn(1);
    EXPECT_FALSE(dmData->updateFolio_documento(1, 6, 70)) << "returns are advanced by the return editor";
    EXPECT_EQ(dmData->Get_idReturn(1), returns);
    for (const int kind : {1, 4, 6, 8})
        EXPECT_EQ(dmData->folio_Documento(kind), 0) << kind;
    EXPECT_EQ(dmData->Get_idReturn(99), 0);
}

// A failed counter write is reported, not taken for success.
TEST_F(Folios, FailedCounterWriteIsReported)
{
    ASSERT_TRUE(dmData->executeScript({{"create exception E_NO_FOLIO 'sin folios'", {}}}));
    ASSERT_TRUE(dmData->executeScript(
        {{"create trigger T_NO_FOLIO for cat_company before update as begin exception E_NO_FOLIO; end", {}}}));
    const int before = dmData->folio_Documento(0);
    EXPECT_FALSE(dmData->updateFolio_documento(1, 0, before + 5));
    EXPECT_EQ(dmData->folio_Documento(0), before);
}

// Two connections taking the lock at the same moment: exactly one wins.
TEST_F(Folios, OnlyOneOfTwoSimultaneousTakesWins)
{
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> won{0}, ready{0};
        auto taker = [&](int user) {
            return [&, user](QSqlDatabase &db) {
                ++ready;
                while (ready.load() < 2)
                    QThread::yieldCurrentThread();
                if (qv::folio::tryTake(db, 1, user) == qv::folio::Attempt::Won)
                    ++won;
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
        qv::folio::release(db, 1, 2);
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
        TdmDatalocal::FolioLock lock(*dmDatalocal);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(mainInt("select id_userbloqueo from cat_company where id = 1"), 1);
    }
    holder->wait();
    EXPECT_EQ(mainInt("select coalesce(b_bloquear, 0) from cat_company where id = 1"), 0);
}

// Another user's stale lock is cleared only with an administrator's credentials.
TEST_F(Folios, StaleLockOfAnotherUserNeedsAnAdministrator)
{
    ASSERT_TRUE(dmData->executeScript({{"update cat_company set b_bloquear = 1, id_userbloqueo = 7 where id = 1", {}}}));
    EXPECT_FALSE(dmDatalocal->desbloquearRegFolios());
    EXPECT_FALSE(dmDatalocal->desbloquearRegFoliosAjeno("caja2", "dos"));
    EXPECT_TRUE(messages->saw("Los datos de acceso no corresponden a un administrador."));
    EXPECT_FALSE(dmDatalocal->desbloquearRegFoliosAjeno("admin", "mala"));
    EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 1"), 1);
    EXPECT_TRUE(dmDatalocal->desbloquearRegFoliosAjeno("admin", "root"));
    EXPECT_EQ(mainInt("select b_bloquear from cat_company where id = 1"), 0);
    EXPECT_TRUE(dmDatalocal->stopContinueForBloqueo());
}

// A lock left by this same user (a terminal that stopped while saving) is freed by the user's release.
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
    const QString password = qvtest::serverPassword();
    ASSERT_FALSE(password.isEmpty()) << "the server's SYSDBA password file is not readable";
    const QString dir = qvtest::serverFolder();
    QString error;
    ASSERT_TRUE(qv::createMainDatabase(dir + "/FOLIOS.FDB", &error, {"localhost", "SYSDBA", password})) << qPrintable(error);
    QSqlQuery l = dmData->localQuery();
    l.prepare("update config set db_host = 'localhost', db_path = ?, db_name = 'FOLIOS.FDB', db_user = 'SYSDBA', db_pw = ? where id = 1");
    l.addBindValue(dir);
    l.addBindValue(password);
    ASSERT_TRUE(l.exec());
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
                qv::folio::release(db, 1, user);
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
