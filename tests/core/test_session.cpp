// Login check, privileges, shifts and per-user switches of the session.

#include "core/session/Config.h"
#include "core/session/Shift.h"
#include "core/secrets/PasswordHash.h"
#include "ServerDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <set>

namespace {

// Low iteration count: the tests check the format and the check, not the cost.
void addEmployee(int id, const QString &user, const QString &password, int uprivs, int ptv = 0)
{
    // Needs the main database connected. A failed ASSERT_TRUE leaves only this helper, not the
    // calling test, so the script error is printed here to explain the failures that follow.
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into cat_employees (id, name, username, passwrd, uprivs, b_ptv) values (?, ?, ?, ?, ?, ?)",
          {id, QStringLiteral("EMPLEADO %1").arg(id), user, qv::hashPassword(password, 1000), uprivs, ptv}}}))
        << qPrintable(dmData->lastScriptError());
}

class Session : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
    }
};

} // namespace

// Bit 0 passes everything, a need of 0 always passes, otherwise every needed bit must be held.
TEST(CheckAccess, PassesOnAdministratorBitOrEveryNeededBit)
{
    struct Case {
        // A mask of 6 holds bits 1 and 2, so needs of 2 and 6 pass, while 10 (8 + 2) fails for
        // want of bit 3. A mask of -2 has every bit except bit 0, so it does not count as
        // administrator and fails a need of 1.
        int mask, needed;
        bool passes;
    } cases[] = {
        {1, 0, true},   {1, 2, true},    {1, 1 << 24, true}, {6, 2, true},  {6, 6, true}, {6, 10, false},
        {6, 0, true},   {0, 0, true},    {0, 2, false},      {2, 6, false}, {8, 8, true}, {(1 << 24) | 4, 1 << 24, true},
        {-2, 1, false}, {1 << 18, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Config::CheckAccess(c.mask, c.needed), c.passes) << c.mask << " needs " << c.needed;
}

// The stored text carries salt and count, is not the password, and only the exact password verifies.
TEST(PasswordHash, VerifiesOnlyTheTypedPassword)
{
    const QString stored = qv::hashPassword(" secreto1", 1000);
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(stored.contains("secreto1"));
    EXPECT_TRUE(qv::verifyPassword(" secreto1", stored));
    // The leading blank belongs to the password, so neither hashing nor checking may trim it.
    EXPECT_FALSE(qv::verifyPassword("secreto1", stored));
    EXPECT_FALSE(qv::verifyPassword(" secreto2", stored));
    // Because two hashes of one password differ, a stored hash can be checked only with
    // verifyPassword(), not by hashing again and comparing texts.
    EXPECT_NE(qv::hashPassword(" secreto1", 1000), stored) << "a fresh salt for every hash";
    EXPECT_TRUE(qv::verifyPassword("ñandú", qv::hashPassword("ñandú", 1000)));
}

// A clear-text or malformed column never verifies, not even against its own text.
TEST(PasswordHash, TextThatIsNotAHashNeverVerifies)
{
    // In turn: an empty column, plain text, a count of zero, a salt that is not Base64 and a count
    // that is not a number. Each text is passed as both password and column, so falling back to a
    // plain comparison would make it match.
    for (const QString &stored : {QString(), QString("1234"), QString("pbkdf2-sha256$0$AAAA$AAAA"),
                                  QString("pbkdf2-sha256$1000$@@@$AAAA"), QString("pbkdf2-sha256$x$AAAA$AAAA")})
        EXPECT_FALSE(qv::verifyPassword(stored, stored)) << qPrintable(stored);
}

// Only a PBKDF2 text made from the password, or the old clear form holding exactly it, admits it.
TEST(PasswordHash, StoredFormsThatAdmitAPassword)
{
    using qv::StoredPassword;
    const QString hash = qv::hashPassword("clave", 1000);
    // Two rows hold equal texts and still must not match: a hash typed as the password, since a
    // column in hash form is not compared as clear text, and a blank password against a blank
    // column. The clear form is compared exactly, with case and blanks counting.
    struct Case {
        const char *name;
        QString password, stored;
        StoredPassword expected;
    } cases[] = {
        {"hash", "clave", hash, StoredPassword::Hash},
        {"hash, other password", "clav", hash, StoredPassword::NoMatch},
        {"hash typed as the password", hash, hash, StoredPassword::NoMatch},
        {"clear", "clave", "clave", StoredPassword::ClearText},
        {"clear, blanks are part of it", " clave", " clave", StoredPassword::ClearText},
        {"clear, other case", "Clave", "clave", StoredPassword::NoMatch},
        {"clear, trailing blank", "clave", "clave ", StoredPassword::NoMatch},
        {"blank column", "", "", StoredPassword::NoMatch},
        {"blank password", "", "x", StoredPassword::NoMatch},
        {"hex digest of the password", "clave", "A27772CBFFF64388E33402BDEF059932", StoredPassword::NoMatch},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::checkStoredPassword(c.password, c.stored), c.expected) << c.name;
}

// A password still stored in clear admits its user once and is replaced by its hash in the same login.
TEST_F(Session, ClearTextPasswordIsRehashedAtLogin)
{
    // Both employees share one clear password, so the test can tell whether a login rewrites just
    // its own row or every row that matches.
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into cat_employees (id, name, username, passwrd, uprivs) values (11, 'VIEJO', 'viejo', 'abc 1', 1)", {}},
         {"insert into cat_employees (id, name, username, passwrd, uprivs) values (12, 'OTRO', 'otro', 'abc 1', 0)", {}}}));
    // Tried while the column is still in clear: a mere beginning of the stored text must not
    // match.
    EXPECT_FALSE(dmData->Validate_clave("abc", "viejo"));
    ASSERT_TRUE(dmData->Validate_clave("abc 1", "viejo"));
    EXPECT_EQ(dmData->FIdUser, 11);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select passwrd from cat_employees where id = 11") && q.next());
    const QString stored = q.value(0).toString();
    EXPECT_TRUE(qv::isPasswordHash(stored));
    EXPECT_TRUE(qv::verifyPassword("abc 1", stored));
    ASSERT_TRUE(dmData->Validate_clave("abc 1", "viejo")) << "the hash admits the next login";
    ASSERT_TRUE(q.exec("select passwrd from cat_employees where id = 12") && q.next());
    EXPECT_EQ(q.value(0).toString(), "abc 1") << "another user's row is not touched by this login";

    // The supervisor confirmations go through the same check.
    const auto matches = dmData->employeesWithPassword("abc 1");
    // Employee 11 now matches by hash and 12 by clear text, so both stored forms are found; the
    // lookup also replaces the clear text of 12, although 12 never logged in.
    ASSERT_EQ(matches.size(), 2);
    ASSERT_TRUE(q.exec("select passwrd from cat_employees where id = 12") && q.next());
    EXPECT_TRUE(qv::isPasswordHash(q.value(0).toString()));
}

// A match fills the session from the employee row.
TEST_F(Session, MatchingPasswordLogsTheUserIn)
{
    addEmployee(7, "caja1", "clave7", 6, 1);
    ASSERT_TRUE(dmData->Validate_clave("clave7", "caja1"));
    EXPECT_EQ(dmData->GetLoggedUser(), 7);
    EXPECT_EQ(dmData->FIdUser, 7);
    EXPECT_EQ(dmData->GetCurrentPrivileges(), 6);
    EXPECT_EQ(dmData->FStrUser, "EMPLEADO 7");
    EXPECT_TRUE(dmData->FBPTV);
    // Privileges 6 are 4 + 2, so a need of 2 is met, while 10 also asks for bit 3 (8).
    EXPECT_TRUE(dmData->VerifyAccess(2));
    EXPECT_FALSE(dmData->VerifyAccess(10));
}

// A failed check keeps nothing of the user logged before it.
TEST_F(Session, FailedCheckClearsTheWholeSession)
{
    // An administrator with b_ptv set leaves a non-default value in the session fields checked
    // below, so anything not cleared would show.
    addEmployee(1, "admin", "root", 1, 1);
    ASSERT_TRUE(dmData->Validate_clave("root", "admin"));
    // Opens a shift so that there is a shift id to clear; without it the last check in the loop
    // would pass for nothing.
    dmData->validate_turno();
    ASSERT_NE(dmData->FIDTurno, 0);
    // A wrong password, a right password under an unknown user, and an empty password. Only the
    // first pass starts from a logged-in session; the later ones show that a failure also leaves a
    // cleared session cleared.
    for (const auto &[password, user] : {std::pair<QString, QString>{"mala", "admin"}, {"root", "otro"}, {"", "admin"}}) {
        EXPECT_FALSE(dmData->Validate_clave(password, user));
        EXPECT_EQ(dmData->GetLoggedUser(), 0);
        EXPECT_EQ(dmData->FIdUser, 0);
        EXPECT_EQ(dmData->GetCurrentPrivileges(), 0);
        // Asks for bit 1 because a need of 0 passes for everyone and would prove nothing.
        EXPECT_FALSE(dmData->VerifyAccess(2)) << "no administrator rights left behind";
        EXPECT_TRUE(dmData->FStrUser.isEmpty());
        EXPECT_FALSE(dmData->FBPTV);
        EXPECT_EQ(dmData->FIDTurno, 0);
    }
}

// Supervisor look-ups verify hashes without touching the session.
TEST_F(Session, CredentialLookupsLeaveTheSessionAlone)
{
    addEmployee(3, "turno1", "uno", 0);
    addEmployee(4, "turno2", "dos", 4);
    addEmployee(5, "turno3", "dos", 1);
    EXPECT_EQ(dmData->employeeForCredentials("turno1", "uno"), 3);
    // The password exists but belongs to other users; 0 is the answer for no match.
    EXPECT_EQ(dmData->employeeForCredentials("turno1", "dos"), 0);
    const auto matches = dmData->employeesWithPassword("dos");
    ASSERT_EQ(matches.size(), 2);
    // Two employees share this password, so the lookup returns a list, expected here in id order:
    // 4, then 5 with its privileges of 1.
    EXPECT_EQ(matches[0].id, 4);
    EXPECT_EQ(matches[1].uprivs, 1);
    EXPECT_EQ(dmData->GetLoggedUser(), 0);
}

// An open shift is found again; without one a new row is opened and its key kept.
TEST_F(Session, ShiftIsResumedOrOpened)
{
    addEmployee(5, "mesero", "m", 0);
    addEmployee(6, "cajero", "c", 0);
    // The open shift is dated years back on purpose: b_close = 0 is what makes it resumable,
    // whatever its age.
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into tbl_turno (id_user, date_open, b_close) values (5, timestamp '2020-01-02 08:00:00', 0)", {}}}));

    ASSERT_TRUE(dmData->Validate_clave("m", "mesero"));
    EXPECT_TRUE(dmData->validate_turno());
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select id from tbl_turno where id_user = 5") && q.next());
    EXPECT_EQ(dmData->FIDTurno, q.value(0).toInt());

    ASSERT_TRUE(dmData->Validate_clave("c", "cajero"));
    // False here means that no open shift was found and a new one was made, not that the call
    // failed. Callers tell the two apart by FIDTurno, which stays 0 when the shift could not be
    // written.
    EXPECT_FALSE(dmData->validate_turno());
    ASSERT_TRUE(q.exec("select id, b_close, date_open from tbl_turno where id_user = 6") && q.next());
    EXPECT_EQ(dmData->FIDTurno, q.value(0).toInt());
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_FALSE(q.value(2).isNull());
    EXPECT_FALSE(q.next()) << "one shift per login";
    EXPECT_TRUE(dmData->validate_turno()) << "a second login finds the shift opened by the first";
}

// When the shift cannot be written, the login is refused with a message instead of a shift id 0.
TEST_F(Session, UnwritableShiftRefusesTheLogin)
{
    addEmployee(8, "nuevo", "n", 1);
    // The trigger refers to this exception by name, so the exception is created first, in a script
    // of its own.
    ASSERT_TRUE(dmData->executeScript({{"create exception E_NO_TURNO 'sin turnos'", {}}}));
    // Makes every insert into tbl_turno fail while cat_employees stays usable, so the password
    // check still succeeds and only the opening of the shift breaks.
    ASSERT_TRUE(dmData->executeScript({{"create trigger T_NO_TURNO for tbl_turno before insert as begin "
                                        "exception E_NO_TURNO; end",
                                        {}}}));
    ASSERT_TRUE(dmData->Validate_clave("n", "nuevo"));
    EXPECT_FALSE(dmData->validate_turno());
    EXPECT_EQ(dmData->FIDTurno, 0);
    // The refusal undoes the login that Validate_clave() had just made: user and privileges are
    // cleared along with the shift.
    EXPECT_EQ(dmData->FIdUser, 0);
    EXPECT_EQ(dmData->GetCurrentPrivileges(), 0);
    EXPECT_TRUE(messages->saw("No se pudo abrir el turno del usuario."));
}

// Per-user switches read NULL as false, except the inverted cost switch.
TEST_F(Session, NullUserSwitchesReadAsOff)
{
    addEmployee(9, "nulo", "x", 0);
    // addEmployee() names none of these columns, so NULL is written outright instead of depending
    // on the table's defaults.
    ASSERT_TRUE(dmData->executeScript({{"update cat_employees set b_descuento = null, b_cancelar = null, "
                                        "b_not_view_costo = null, b_deltmp = 1 where id = 9",
                                        {}}}));
    ASSERT_TRUE(dmData->Validate_clave("x", "nulo"));
    EXPECT_FALSE(dmData->user_descuentos());
    EXPECT_FALSE(dmData->user_cancelar());
    // The column says what the user may not see, so NULL, read as false, allows the cost and 1
    // hides it.
    EXPECT_TRUE(dmData->ver_precio_costo());
    EXPECT_TRUE(dmData->Habilitar_eliminarcuenta());
    ASSERT_TRUE(dmData->executeScript({{"update cat_employees set b_not_view_costo = 1 where id = 9", {}}}));
    // No new login happens between the update and this call, so the switch has to be read from the
    // row, not from a value kept at login.
    EXPECT_FALSE(dmData->ver_precio_costo());
    EXPECT_EQ(dmData->username(9), "EMPLEADO 9");
    EXPECT_EQ(dmData->username(999), "");
}

namespace {
// Kept apart from Session because that fixture connects in SetUp(), and this test must choose the
// server database before connecting.
class SessionServer : public qvtest::CoreTest {};
} // namespace

// Eight tills logging the same user in at one moment through the server end with one open shift.
TEST_F(SessionServer, SimultaneousLoginsOfOneUserOpenOneShift)
{
    // The call returns an error text, so an empty one means success; it has to come before
    // connectMain().
    ASSERT_EQ(qvtest::useServerDatabase("TURNOS.FDB"), "");
    connectMain();
    addEmployee(31, "cajera", "c", 0);

    constexpr int tills = 8;
    // A race may not show in a single try, so the whole start is repeated.
    for (int round = 0; round < 4; ++round) {
        // Each round must begin without a shift; otherwise the later rounds would only find the
        // one opened in the first.
        ASSERT_TRUE(dmData->executeScript({{"delete from tbl_turno", {}}}));
        std::atomic<int> ready{0};
        // Sized before the threads start, so each writes its own element without a lock and the
        // vector never reallocates under them.
        std::vector<qv::session::ShiftResult> results(tills);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < tills; ++t) {
            // The index is captured by value because the loop changes t while earlier threads are
            // still running; the rest is shared by reference and outlives them through the wait()
            // below.
            threads.emplace_back(QThread::create([&, t] {
                // Qt connections are registered by name and may be used only in the thread that
                // made them, so each thread needs a name of its own.
                const QString name = QStringLiteral("till%1").arg(t);
                {
                    QSqlDatabase db = dmData->openThreadConnection(name);
                    // Counted only after the connection is open, so the slow part is over before
                    // the start and the eight calls to findOrOpenShift() fall as close together as
                    // possible.
                    ++ready;
                    while (ready.load() < tills)
                        QThread::yieldCurrentThread();
                    results[t] = qv::session::findOrOpenShift(db, 31);
                    db.close();
                }
                // Called after the inner block has destroyed db, because Qt warns about a
                // connection removed while a QSqlDatabase still refers to it.
                QSqlDatabase::removeDatabase(name);
            }));
            threads.back()->start();
        }
        // Results are read only after every thread has ended, which is also what lets them go
        // without a lock.
        for (auto &t : threads)
            t->wait();
        std::set<int> ids;
        int opened = 0;
        for (const auto &r : results) {
            EXPECT_NE(r.id, 0) << qPrintable(r.error);
            ids.insert(r.id);
            // Of eight results exactly one may say that the shift did not exist before; the other
            // seven must have found it.
            opened += r.existed ? 0 : 1;
        }
        EXPECT_EQ(ids.size(), 1u) << "round " << round;
        EXPECT_EQ(opened, 1) << "round " << round;
        QSqlQuery q = dmData->mainQuery();
        // The returned ids could agree while an extra open row stayed behind, so the table itself
        // is counted too.
        ASSERT_TRUE(q.exec("select count(*) from tbl_turno where id_user = 31 and b_close = 0") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1) << "round " << round;
    }
}
