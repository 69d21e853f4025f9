// A second till killed (SIGKILL) between its window's open and its commit, and
// between the statements of its save, while this till goes on: after each kill
// the ledger's invariants hold, what the dead till had not committed left
// nothing behind, and the folio and the records it held serve the next till.

#include "ServerDb.h"
#include "account_commands.h"
#include "layaway_commands.h"
#include "online_commands.h"
#include "payment_commands.h"
#include "payrun_commands.h"
#include "returns_commands.h"
#include "shop_model.h"
#include "stock_commands.h"
#include "cashier/till/Till.h"
#include "core/modules/dm_datapermisos.h"
#include "sales/editor/DocEditor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <random>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qvsim;

class KilledTillServer : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("SIMULATION_%1.FDB").arg(QCoreApplication::applicationPid())),
                  QString());
        connectMain();
        layOutShop([this](const QString &sql, const QVariantList &v) { main(sql, v); });
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockMaxWaitMs = 5000;
        // Beside this till's folder, not inside it: a copy into itself copies itself again.
        tillDir = std::make_unique<QTemporaryDir>();
        tillFolder = tillDir->path();
        qvtest::copyTree(folder->path(), tillFolder);
    }
    std::unique_ptr<QTemporaryDir> tillDir;
    QString tillFolder;
};

// The cash notes of 2 plain units the other till committed, taken into the model.
void takeTillSales(Model &m, Shop &s)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id from documents where id_class = 0 order by id"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (std::find(s.docs.begin(), s.docs.end(), id) != s.docs.end())
            continue;
        m.docs.push_back(paidNote(Goods::Plain, 2, 11600));
        m.plainStock -= 2;
        s.docs.push_back(id);
        s.parts.push_back({qvtest::mainValue("select id from documents_parts where id_doc = ?", {id}).toInt()});
    }
}

void ledgerHolds(const Model &m, const Shop &s)
{
    try {
        checkLedger(m, s);
    } catch (const rc::detail::CaseResult &broken) {
        ADD_FAILURE() << broken.description << " (stock "
                      << number("select inv_qty from products where id = ?", {PlainProduct}) << ", the model's "
                      << m.plainStock << "; " << number("select count(*) from documents") << " documents)";
    }
}

// A till's commit may still reach the server after the till died: wait until the
// server has dropped its attachment before reading what it left.
void waitUntilGone(qint64 pid)
{
    for (int i = 0; i < 500; ++i) {
        if (number("select count(*) from mon$attachments where mon$remote_pid = ?", {pid}) == 0)
            return;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "the server kept the killed till's attachment";
}

// The other till runs over its own program folder, as a till on another machine:
// this process's folder is named in the environment it would inherit, and a
// terminal file two processes share is no longer one till's.
void startTill(QProcess &till, const QString &folder, const QStringList &args, int pause = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QVDESK_HOME"), folder);
    if (pause > 0)
        env.insert(QStringLiteral("QV_TILL_PAUSE"), QString::number(pause));
    till.setProcessEnvironment(env);
    till.setWorkingDirectory(folder);
    till.start(QStringLiteral(QV_SIM_TILL), args);
}

enum class Kill { InSave, BeforeCommit };
struct TillKill {
    bool edit;       // the line editor of the last sale, else a new note
    Kill when;
    int delayMicros; // after GO, for a kill inside the save
};

} // namespace

// Each kill lands at another point of the other till's work: before its save
// begins (the window open, nothing committed) or after GO, from at once to well
// past the commit.
TEST_F(KilledTillServer, AKilledTillLeavesTheLedgerWhole)
{
    const TillKill kills[] = {
        {false, Kill::BeforeCommit, 0}, {false, Kill::InSave, 0},     {false, Kill::InSave, 1000},
        {false, Kill::InSave, 3000},    {false, Kill::InSave, 8000},  {false, Kill::InSave, 20000},
        {false, Kill::InSave, 60000},   {true, Kill::BeforeCommit, 0}, {true, Kill::InSave, 0},
        {true, Kill::InSave, 2000},     {true, Kill::InSave, 6000},   {true, Kill::InSave, 15000},
        {true, Kill::InSave, 40000},
    };
    Model m;
    Shop s;
    const QString go = tillFolder + QStringLiteral("/GO");
    for (const TillKill &k : kills) {
        SCOPED_TRACE(testing::Message() << (k.edit ? "edit" : "sell")
                                        << (k.when == Kill::InSave ? " killed in its save after " : " killed open")
                                        << k.delayMicros << " us");
        QStringList args{go, QStringLiteral("sell")};
        if (k.edit && !s.docs.empty())
            args = QStringList{go, QStringLiteral("edit"), QString::number(s.docs.back())};
        QProcess till;
        startTill(till, tillFolder, args);
        ASSERT_TRUE(till.waitForReadyRead(60000));
        ASSERT_TRUE(till.readLine().trimmed() == QByteArray("ready"));
        if (k.when == Kill::InSave) {
            QFile(go).open(QIODevice::WriteOnly);
            QThread::usleep(k.delayMicros);
        }
        const qint64 pid = till.processId();
        till.kill();
        till.waitForFinished(10000);
        waitUntilGone(pid);
        QFile::remove(go);
        takeTillSales(m, s);
        ledgerHolds(m, s);
        // The next sale goes through: nothing the dead till held keeps the folio.
        QProcess next;
        startTill(next, tillFolder, {go, QStringLiteral("sell")});
        ASSERT_TRUE(next.waitForReadyRead(60000));
        ASSERT_TRUE(next.readLine().trimmed() == QByteArray("ready"));
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(next.waitForFinished(60000));
        QFile::remove(go);
        const QByteArray out = next.readAllStandardOutput().trimmed();
        EXPECT_TRUE(out.startsWith("saved ")) << "a killed till leaves the folio free for the next sale: "
                                              << out.constData() << next.readAllStandardError().constData();
        takeTillSales(m, s);
        ledgerHolds(m, s);
    }
}

namespace {

// ---- The newer operations killed at any step of their save ----------------------------

enum class Op { Pay, Cancel, Return, Deliver, Charge, PayRun, Apply, Entry };
const char *const OpNames[] = {"pay", "cancel", "return", "deliver", "charge", "payrun", "apply", "entry"};

// One kill: the operation, where it dies, and the draws that pick its record and sizes.
struct KillStep {
    Op op = Op::Pay;
    int at = 0;   // mapped onto the operation's steps: killed open, at a step, or after its end
    int pick = 0; // which record
    int size = 1; // units or cents
    bool flag = false;
};
std::ostream &operator<<(std::ostream &os, const KillStep &k)
{
    return os << "{Op::" << OpNames[int(k.op)] << ", " << k.at << ", " << k.pick << ", " << k.size << ", "
              << (k.flag ? "true" : "false") << "}";
}

// About how many statements and commits each operation sends after GO: the
// kill lands at one of them, before GO (-1) or once the save is over (0).
constexpr int StepsOf[] = {31, 19, 53, 35, 83, 43, 32, 18};
int pauseOf(const KillStep &k)
{
    const int n = StepsOf[int(k.op)];
    const int p = k.at % (n + 2) - 1;
    return p < 0 ? -1 : p == n ? 0 : p + 1;
}

template <typename C>
C made()
{
    return rc::gen::exec([] { return C(); })(rc::Random(7101)).value();
}

long long centsOf(Currency c) { return std::llround(c.toDouble() * 100); }

// What the killed till said last: "paused N", "saved ...", "refused ..." or
// nothing when it died before GO.
QByteArray killTill(const QString &folder, const QStringList &args, int pause)
{
    const QString go = folder + QStringLiteral("/GO");
    QFile::remove(go);
    QProcess till;
    startTill(till, folder, QStringList{go} + args, pause);
    const auto line = [&till] {
        for (int i = 0; i < 600 && !till.canReadLine(); ++i)
            if (!till.waitForReadyRead(100) && till.state() == QProcess::NotRunning)
                break;
        return till.readLine().trimmed();
    };
    QByteArray said = line();
    if (said != "ready") {
        ADD_FAILURE() << "the other till did not open " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << said.constData() << till.readAllStandardError().constData();
        till.kill();
        till.waitForFinished(10000);
        return said;
    }
    said.clear();
    if (pause >= 0) {
        QFile(go).open(QIODevice::WriteOnly);
        said = line();
    }
    const qint64 pid = till.processId();
    till.kill();
    till.waitForFinished(10000);
    waitUntilGone(pid);
    QFile::remove(go);
    if (said.startsWith("refused"))
        ADD_FAILURE() << "the other till refused " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << said.constData();
    return said;
}

// A command of the simulator on this till; false after a broken invariant.
bool play(const Command &c, Model &m, Shop &s)
{
    try {
        c.checkPreconditions(m);
        c.run(m, s);
        c.apply(m);
        return true;
    } catch (const rc::detail::CaseResult &broken) {
        std::ostringstream shown;
        c.show(shown);
        ADD_FAILURE() << shown.str() << " on this till: " << broken.description;
        return false;
    }
}

int newest(const char *sql, const QVariantList &v = {}) { return value(QString::fromLatin1(sql), v).toInt(); }

class KilledDay {
public:
    KilledDay(QString folder) : tillFolder(std::move(folder)) {}
    Model m;
    Shop s;

    void open()
    {
        play(Sell(true, {{Goods::Plain, 2, 1000}, {Goods::Lot, 1, 2000}}), m, s);
        play(Sell(true, {{Goods::Plain, 3, 500}}), m, s);
        play(Sell(false, {{Goods::Plain, 2, 1000}, {Goods::Kit, 1, 800}}), m, s);
        play(Pay(0, 500, -1), m, s);
        play(PutAside({{Goods::Plain, 4, 1000}, {Goods::Plain, 2, 500}}), m, s);
        openAccount(false, {{Goods::Plain, 2, 1000}});
        openAccount(true, {{Goods::Plain, 1, 400}, {Goods::Plain, 3, 250}});
        play(SellOnPlan({{Goods::Plain, 2, 1000}}, {-40, 7, 30}), m, s);
        play(PayOnline(1, 300), m, s);
    }

    void kill(const KillStep &k)
    {
        switch (k.op) {
        case Op::Pay: return payment(k);
        case Op::Cancel: return cancellation(k);
        case Op::Return: return giveBack(k);
        case Op::Deliver: return delivery(k);
        case Op::Charge: return charge(k);
        case Op::PayRun: return payRun(k);
        case Op::Apply: return applyOnline(k);
        case Op::Entry: return entry(k);
        }
    }

private:
    QString tillFolder;

    QByteArray killTill(const KillStep &k, const QStringList &args)
    {
        return ::killTill(tillFolder, QStringList{QString::fromLatin1(OpNames[int(k.op)])} + args, pauseOf(k));
    }
    bool holds(const Model &model)
    {
        try {
            checkLedger(model, s);
            return true;
        } catch (const rc::detail::CaseResult &broken) {
            ADD_FAILURE() << broken.description;
            return false;
        }
    }
    void openAccount(bool table, std::vector<SoldLine> lines)
    {
        OpenAccount a = made<OpenAccount>();
        a.table = table;
        a.lines = std::move(lines);
        play(a, m, s);
    }
    int owing(int pick)
    {
        std::vector<int> docs = owingWithoutPlan(m);
        if (docs.empty()) {
            play(Sell(true, {{Goods::Plain, 2, 1500}}), m, s);
            docs = owingWithoutPlan(m);
        }
        return docs[size_t(pick) % docs.size()];
    }
    int activePayments(const int doc) const
    {
        return newest("select count(*) from documents_cred_payment where id_doc = ? and coalesce(status, 1) <> 2",
                      {s.docs[doc]});
    }

    // A credit payment: it went in whole with its balance change, or not at all.
    void payment(const KillStep &k)
    {
        const int doc = owing(k.pick);
        const int most = int(centsOf(m.docs[doc].saldo));
        const int cents = 1 + k.size % most;
        const int line = k.flag ? (k.pick / 7) % int(m.docs[doc].qty.size()) : -1;
        QStringList args{QString::number(s.docs[doc]), QString::number(cents)};
        if (line >= 0 && m.docs[doc].hasLine(line))
            args << QString::number(s.parts[doc][line]) << QString::number(m.docs[doc].qty[line] - m.docs[doc].paid[line]);
        const Pay p(doc, cents, args.size() > 2 ? line : -1);
        const int before = activePayments(doc);
        killTill(k, args);
        const int after = activePayments(doc);
        EXPECT_LE(after - before, 1) << "a payment is one row";
        if (after > before) {
            p.apply(m);
            s.payments.push_back(newest("select max(id) from documents_cred_payment where id_doc = ?", {s.docs[doc]}));
        }
        if (holds(m) && m.docs[doc].saldo > Currency())
            play(Pay(doc, int(centsOf(m.docs[doc].saldo)), -1), m, s);
    }

    // A payment's cancellation: the payment stands with its balance change or is
    // cancelled with the balance owed again.
    void cancellation(const KillStep &k)
    {
        std::vector<int> open;
        for (size_t i = 0; i < m.payments.size(); ++i)
            if (m.payments[i].active && CancelPayment(int(i)).refusal(m) == 0)
                open.push_back(int(i));
        if (open.empty()) {
            const int doc = owing(k.pick);
            play(Pay(doc, int(centsOf(m.docs[doc].saldo)), -1), m, s);
            open.push_back(int(m.payments.size()) - 1);
        }
        const int p = open[size_t(k.pick) % open.size()];
        killTill(k, {QString::number(s.payments[p])});
        if (newest("select coalesce(status, 1) from documents_cred_payment where id = ?", {s.payments[p]}) == 2)
            CancelPayment(p).apply(m);
        if (holds(m) && m.payments[p].active)
            play(CancelPayment(p), m, s);
    }

    // A return: the return, its stock and the sale's lines and balance, or none of them.
    void giveBack(const KillStep &k)
    {
        std::vector<std::pair<int, int>> lines;
        const auto gather = [&] {
            lines.clear();
            for (size_t i = 0; i < m.docs.size(); ++i)
                for (size_t l = 0; l < m.docs[i].qty.size(); ++l)
                    if (m.docs[i].hasLine(int(l)) && !m.docs[i].hasBalanceReturn() && m.docs[i].plan.empty())
                        lines.emplace_back(int(i), int(l));
        };
        gather();
        if (lines.empty()) {
            play(Sell(false, {{Goods::Plain, 3, 700}, {Goods::Lot, 2, 900}}), m, s);
            gather();
        }
        const auto [doc, line] = lines[size_t(k.pick) % lines.size()];
        const int units = 1 + k.size % int(m.docs[doc].qty[line]);
        const Return r(doc, line, units, k.flag);
        const bool favour = r.inFavour(m);
        const QVariantList sale{s.docs[doc]};
        const int before = newest("select count(*) from documents where id_class = 6 and id_rel_return = ?", sale);
        killTill(k, {QString::number(s.docs[doc]), QString::number(s.parts[doc][line]), QString::number(units),
                     QLatin1String(favour ? "favour" : "money")});
        const int after = newest("select count(*) from documents where id_class = 6 and id_rel_return = ?", sale);
        EXPECT_LE(after - before, 1) << "a return is one document";
        if (after > before) {
            r.apply(m);
            s.returns.push_back(newest("select max(id) from documents where id_class = 6 and id_rel_return = ?", sale));
            if (favour)
                s.balances.push_back(newest("select id from saldos where id_doc_generate = ?", {s.returns.back()}));
        }
        if (holds(m) && m.docs[doc].hasLine(line) && !m.docs[doc].hasBalanceReturn())
            play(Return(doc, line, 1, false), m, s);
    }

    // A layaway's delivery: its note, its exit and the delivered count, or none of them.
    void delivery(const KillStep &k)
    {
        std::vector<std::pair<int, int>> owed;
        const auto gather = [&] {
            owed.clear();
            for (size_t i = 0; i < m.layaways.size(); ++i)
                for (size_t l = 0; l < m.layaways[i].qty.size(); ++l)
                    if (m.layaways[i].pending(int(l)) > 0)
                        owed.emplace_back(int(i), int(l));
        };
        gather();
        if (owed.empty()) {
            play(PutAside({{Goods::Plain, 3, 600}}), m, s);
            gather();
        }
        const auto [layaway, line] = owed[size_t(k.pick) % owed.size()];
        const int units = 1 + k.size % int(m.layaways[layaway].pending(line));
        const QVariantList id{s.layaways[layaway]};
        const int before = newest("select count(*) from documents where id_class = 7 and no_order = ?", id);
        killTill(k, {QString::number(s.layaways[layaway]), QString::number(s.layawayParts[layaway][line]),
                     QString::number(units), QLatin1String(k.flag ? "paid" : "owed")});
        const int after = newest("select count(*) from documents where id_class = 7 and no_order = ?", id);
        EXPECT_LE(after - before, 1) << "a delivery is one exit";
        if (after > before) {
            Deliver::deliveredInModel(m, layaway, line, units, k.flag);
            Sell::record(s, newest("select max(id) from documents where id_class = 0 and no_order = ?", id));
        }
        if (holds(m) && m.layaways[layaway].pending(line) > 0)
            play(Deliver(layaway, line, 1, 0, true), m, s);
    }

    // An account's charge: the note with the account gone, or the account as it
    // was, marked by the dead till until a till takes it over.
    void charge(const KillStep &k)
    {
        std::vector<int> open;
        for (size_t a = 0; a < m.accounts.size(); ++a)
            if (!m.accounts[a].charged)
                open.push_back(int(a));
        if (open.empty()) {
            openAccount(k.flag, {{Goods::Plain, 1 + k.size % 3, 500}});
            open.push_back(int(m.accounts.size()) - 1);
        }
        const int a = open[size_t(k.pick) % open.size()];
        const int id = s.accounts[a];
        const pk::AccountCharge c = chargeOf(id, m.accounts[a].lines);
        killTill(k, {QString::number(id), QString::number(centsOf(c.sub)), QString::number(centsOf(c.tax))});
        if (number("select count(*) from tbl_espera where id = ?", {id}) == 0) {
            Sell(false, m.accounts[a].lines).apply(m);
            m.accounts[a].charged = true;
            Sell::record(s, newest("select max(id) from documents where id_class = 0"));
            holds(m);
            return;
        }
        // Not charged: the dead till's window still marks it, as if it held it.
        Model marked = m;
        marked.charging = a;
        marked.chargeLoaded = m.accounts[a].lines;
        if (!holds(marked))
            return;
        EXPECT_EQ(qv::accounts::openAccountCopy(id), qv::accounts::Opening::Busy)
            << "the floor refuses an account a dead till marked";
        // The cashier's question "¿desea editarlo?" answered yes takes it over.
        ASSERT_EQ(qv::till::takeOrderLock(id, [] { return true; }), qv::till::OrderLock::Taken);
        dmData->ClearTempParts();
        dmdataPermisos->load_partes_kit_local(id);
        qv::editor::cargarDataespera(id);
        m = marked;
        play(ChargeAccount(a), m, s);
    }

    // A pay run's payment: its instalments, its payment and the balance change together.
    void payRun(const KillStep &k)
    {
        std::vector<int> planned;
        const auto gather = [&] {
            planned.clear();
            for (size_t i = 0; i < m.docs.size(); ++i)
                if (!PayPlan::offered(m.docs[i]).empty())
                    planned.push_back(int(i));
        };
        gather();
        if (planned.empty()) {
            play(SellOnPlan({{Goods::Plain, 3, 800}}, {-20, -3, 30}), m, s);
            gather();
        }
        const int doc = planned[size_t(k.pick) % planned.size()];
        const std::vector<PayPlan::Offer> offers = PayPlan::offered(m.docs[doc]);
        std::vector<PayPlan::Pick> picks;
        std::minstd_rand draw{unsigned(k.size) + 1};
        bool chosen = false;
        for (const PayPlan::Offer &o : offers) {
            PayPlan::Pick p;
            p.choice = PayPlan::Choice(draw() % 3);
            p.remove = draw() % 4 == 0;
            const int owedCents = int(centsOf(PayPlan::afterRemoval(o, p.remove).owed()));
            p.partCents = owedCents > 1 ? 1 + int(draw() % unsigned(owedCents - 1)) : 1;
            if (owedCents <= 0)
                p.choice = PayPlan::Skip;
            chosen = chosen || p.choice != PayPlan::Skip;
            picks.push_back(p);
        }
        for (size_t i = 0; i < picks.size() && !chosen; ++i)
            if (PayPlan::afterRemoval(offers[i], picks[i].remove).owed() > Currency()) {
                picks[i].choice = PayPlan::Whole;
                chosen = true;
            }
        const PayPlan plan(doc, picks);
        QStringList args{QString::number(s.docs[doc])};
        for (size_t i = 0; i < picks.size(); ++i) {
            const PayPlan::Offer o = PayPlan::afterRemoval(offers[i], picks[i].remove);
            args << QLatin1String(picks[i].remove ? "r" : "") +
                        (picks[i].choice == PayPlan::Skip ? QStringLiteral("-")
                                                          : QString::number(centsOf(plan.collected(o, picks[i]))));
        }
        const int before = activePayments(doc);
        killTill(k, args);
        const int after = activePayments(doc);
        EXPECT_LE(after - before, 1) << "a pay run's payment is one row";
        if (after > before) {
            plan.apply(m);
            s.payments.push_back(newest("select max(id) from documents_cred_payment where id_doc = ?", {s.docs[doc]}));
        }
        if (!holds(m) || PayPlan::offered(m.docs[doc]).empty())
            return;
        std::vector<PayPlan::Pick> whole(PayPlan::offered(m.docs[doc]).size());
        whole.front().choice = PayPlan::Whole;
        play(PayPlan(doc, whole), m, s);
    }

    // "Aplicar" on a cloud payment: the payment with its record of the cloud's
    // payment, or neither, and no till applies it twice.
    void applyOnline(const KillStep &k)
    {
        std::vector<int> listed;
        const auto gather = [&] {
            listed.clear();
            for (size_t i = 0; i < m.online.size(); ++i)
                if (!m.online[i].notified && m.online[i].appliedBy < 0 &&
                    m.docs[m.online[i].doc].saldo >= m.online[i].amount)
                    listed.push_back(int(i));
        };
        gather();
        if (listed.empty()) {
            const int doc = owing(k.pick);
            play(PayOnline(doc, 1 + k.size % int(centsOf(m.docs[doc].saldo))), m, s);
            gather();
        }
        const int o = listed[size_t(k.pick) % listed.size()];
        const MOnline &pay = m.online[o];
        const QVariantList cloudId{s.online[o]};
        killTill(k, {QString::number(s.online[o]), QString::number(s.docs[pay.doc]), QString::number(centsOf(pay.amount))});
        const int applied = newest("select count(*) from documents_online_payments where id_abono = ?", cloudId);
        EXPECT_LE(applied, 1) << "a cloud payment is applied once";
        if (applied == 1) {
            MOnline &x = m.online[o];
            x.appliedBy = 1;
            MPayment p;
            p.doc = x.doc;
            p.amount = x.amount;
            m.docs[x.doc].saldo -= x.amount;
            settleInModel(m, p);
            m.payments.push_back(p);
            s.payments.push_back(
                newest("select id_payment from documents_online_payments where id_abono = ?", cloudId));
        }
        if (holds(m))
            play(ApplyOnline(o, false, false, false), m, s);
    }

    // An inventory entry: its rows and the stock they add, or nothing.
    void entry(const KillStep &k)
    {
        StockEntry e = made<StockEntry>();
        e.lot = k.flag;
        e.qty = 1 + k.size % 29;
        const int before = newest("select count(*) from depot_in");
        killTill(k, {QLatin1String(e.lot ? "lot" : "plain"), QString::number(e.qty)});
        const int after = newest("select count(*) from depot_in");
        EXPECT_LE(after - before, 1) << "an entry is one document";
        if (after > before)
            e.apply(m);
        if (holds(m)) {
            e.qty = 1 + (k.size / 29) % 29;
            play(e, m, s);
        }
    }
};

// A day of kills, from the shop `open` lays out or from an empty one.
void playKilledDay(const QString &folder, const std::vector<KillStep> &steps, bool open = true)
{
    KilledDay day(folder);
    if (open)
        day.open();
    for (const KillStep &k : steps) {
        const int at = pauseOf(k);
        SCOPED_TRACE(testing::Message() << k << ", killed "
                                        << (at < 0 ? "open" : at == 0 ? "after its save" : "at step " + std::to_string(at)));
        day.kill(k);
        if (::testing::Test::HasFailure())
            return; // the model no longer follows the ledger
    }
}

} // namespace

// Each newer operation of the other till killed before its save, at a step of
// it, or after it: the ledger holds, nothing half done is left, and this till
// goes on with the same records. A fixed seed in CI; QV_KILLED_TILL_SEED and
// QV_KILLED_TILL_STEPS run other days.
TEST_F(KilledTillServer, TheNewerOperationsKilledMidSaveLeaveNothingHalfDone)
{
    const qint64 seed = qEnvironmentVariableIsSet("QV_KILLED_TILL_SEED")
                            ? qEnvironmentVariable("QV_KILLED_TILL_SEED").toLongLong()
                            : 7101;
    const int count = qEnvironmentVariableIsSet("QV_KILLED_TILL_STEPS")
                          ? qEnvironmentVariableIntValue("QV_KILLED_TILL_STEPS")
                          : 16;
    std::vector<KillStep> steps = rc::gen::container<std::vector<KillStep>>(
        std::size_t(count), rc::gen::build<KillStep>(rc::gen::set(&KillStep::at, rc::gen::inRange(0, 10000)),
                                                     rc::gen::set(&KillStep::pick, rc::gen::inRange(0, 1000)),
                                                     rc::gen::set(&KillStep::size, rc::gen::inRange(0, 100000)),
                                                     rc::gen::set(&KillStep::flag, rc::gen::arbitrary<bool>())))(
        rc::Random(uint64_t(seed))).value();
    // Every operation once in each round, in a drawn order.
    std::minstd_rand order{unsigned(seed)};
    std::vector<Op> round;
    for (KillStep &k : steps) {
        if (round.empty()) {
            round = {Op::Pay, Op::Cancel, Op::Return, Op::Deliver, Op::Charge, Op::PayRun, Op::Apply, Op::Entry};
            std::shuffle(round.begin(), round.end(), order);
        }
        k.op = round.back();
        round.pop_back();
    }
    std::ostringstream shown;
    for (const KillStep &k : steps)
        shown << k << ",\n";
    SCOPED_TRACE("seed " + std::to_string(seed) + ", the day's kills:\n" + shown.str());
    playKilledDay(tillFolder, steps);
}

// Days of kills that broke the ledger, played again.
TEST_F(KilledTillServer, FoundDaysLeaveTheLedgerWhole)
{
    const struct {
        const char *name;
        std::vector<KillStep> steps;
    } cases[] = {
        // An overdue instalment paid whole by the other till with the amount its
        // window proposes, 10.21 for the 9.28 and 0.928 of surcharge it owes: the
        // 0.002 over went into the payment but into no balance or late charge.
        {"an instalment takes no more than it owes", {{Op::PayRun, 44, 0, 0, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        playKilledDay(tillFolder, c.steps, false);
    }
}
