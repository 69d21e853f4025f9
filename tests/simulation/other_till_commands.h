// The shop's other tills beside this one: the second and a third, each on an
// attachment of its own, taking the same parked account one after the other;
// and the other till as a process of its own (sim_till) over its own program
// folder, paying the note this till's payment window holds, selling or
// entering stock before this till commits.
#pragma once

#include "account_commands.h"
#include "ServerDb.h"
#include "payment_commands.h"
#include "stale_commands.h"
#include "stock_commands.h"

#include <QProcess>
#include <QTemporaryDir>

namespace qvsim {

// A till's attachment kept open across its steps: a lock it takes is its own.
class TillAttachment
{
public:
    explicit TillAttachment(int till)
        : m_name(tillConnection(till) + QStringLiteral("_kept"))
        , m_db(QSqlDatabase::cloneDatabase(dmData->dbQXV2(), m_name))
    {
        m_db.open();
    }
    ~TillAttachment()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    TillAttachment(const TillAttachment &) = delete;
    TillAttachment &operator=(const TillAttachment &) = delete;
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Both other tills find an open account shown as being edited and their users
// agree to take it over, one after the other. The one that took it first adds
// its round before the other takes it (both rounds go in) or after (it is told
// the account is being edited and adds nothing); the lock is free at the end,
// and a charge window this till held on the account is stale.
struct TwoTillsTakeOver : Command
{
    int account = -1;
    int first = 0;      // the till that takes the account first
    bool early = false; // it adds its round before the other takes the account
    std::vector<SoldLine> firstRound, secondRound;
    TwoTillsTakeOver(int a, int till, bool before, std::vector<SoldLine> one, std::vector<SoldLine> two)
        : account(a)
        , first(till)
        , early(before)
        , firstRound(std::move(one))
        , secondRound(std::move(two))
    {
    }
    explicit TwoTillsTakeOver(const Model &m)
        : first(choice(OtherTills))
        , early(*rc::gen::arbitrary<bool>())
        , firstRound(*accountLines())
        , secondRound(*accountLines())
    {
        if (!m.accounts.empty())
            account = choice(int(m.accounts.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = account >= 0 && account < int(m.accounts.size()) && !m.accounts[account].charged;
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        std::vector<SoldLine> &lines = m.accounts[account].lines;
        if (early)
            lines.insert(lines.end(), firstRound.begin(), firstRound.end());
        lines.insert(lines.end(), secondRound.begin(), secondRound.end());
        if (m.charging == account)
            m.chargeStale = true;
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.accounts[account];
        {
            OtherTerminal screen;
            TillAttachment one(first), two(1 - first);
            RC_ASSERT(pk::takeOverEditLock(one.db(), id));
            const auto round = [&](const TillAttachment &till, const std::vector<SoldLine> &lines) {
                return pk::appendRound(till.db(), id, screenOf(lines), QDateTime::currentDateTime(), true);
            };
            pk::Round firsts;
            if (early)
                firsts = round(one, firstRound);
            RC_ASSERT(pk::takeOverEditLock(two.db(), id));
            if (!early)
                firsts = round(one, firstRound);
            const pk::Round seconds = round(two, secondRound);
            RC_ASSERT((firsts.idEspera == id) == early);
            RC_ASSERT(firsts.busy == !early);
            RC_ASSERT(seconds.idEspera == id);
            // The till that lost the account frees nothing of the other's.
            RC_ASSERT(pk::releaseEditLock(one.db(), id));
            RC_ASSERT(value("select coalesce(b_edit_mode, 0) from tbl_espera where id = ?", {id}).toInt() == 1);
            RC_ASSERT(pk::releaseEditLock(two.db(), id));
        }
        RC_ASSERT(number("select count(*) - count(distinct seq) from tbl_espera_items where id_espera = ?", {id}) == 0);
        RC_ASSERT(number("select count(distinct no_comanda) from tbl_espera_items where id_espera = ? and "
                         "no_comanda = (select max(no_comanda) from tbl_espera_items where id_espera = ?)",
                         {id, id}) == 1);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "TwoTillsTakeOver(" << account << ", " << tillName(first) << " first, adding "
           << (early ? "before" : "after") << " " << tillName(1 - first) << " takes it";
        for (const SoldLine &l : firstRound)
            os << ", x" << l.qty << " at " << l.cents << "c";
        os << " /";
        for (const SoldLine &l : secondRound)
            os << " x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

// The other till as a process of its own, over a copy of this till's program
// folder (as a till on another machine has its own terminal file) and the same
// server database, started once a day. It is told one operation a line, opens
// it ("ready"), saves on "go" and says "saved ID" or "refused ...".
class TillProcess
{
public:
    TillProcess()
    {
        qvtest::copyTree(qEnvironmentVariable("QVDESK_HOME"), m_folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVDESK_HOME"), m_folder.path());
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_folder.path());
        m_process.start(QStringLiteral(QV_SIM_TILL), {QStringLiteral("-")});
        m_connected = line() == "connected";
    }
    ~TillProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    TillProcess(const TillProcess &) = delete;
    TillProcess &operator=(const TillProcess &) = delete;
    // The operation opened and saved: what the till said, the error output after a failure.
    QByteArray run(const QStringList &operation)
    {
        if (!m_connected)
            return "not connected: " + m_process.readAllStandardError();
        m_process.write(operation.join(QLatin1Char(' ')).toUtf8() + "\n");
        QByteArray said = line();
        if (said == "ready") {
            m_process.write("go\n");
            said = line();
        }
        return said;
    }

private:
    QByteArray line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return "gone: " + m_process.readAllStandardError();
        return m_process.readLine().trimmed();
    }
    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_connected = false;
};

// The id a till process said it saved, 0 when it said something else.
inline int savedId(const QByteArray &said)
{
    const QList<QByteArray> words = said.split(' ');
    return words.size() >= 2 && words[0] == "saved" ? words[1].toInt() : 0;
}

inline const char *const ProcessMeanwhile[] = {"pays the same note", "pays the same note while the second till does",
                                               "sells", "enters stock", "cancels a payment of the same note"};

// This till's payment window open on a note while the till process does one
// operation: pays the same note (with the second till's payment window open on
// it as well, saved after the process's), sells a cash note, enters stock, or
// cancels a payment of the note. Each payment goes through only while it still
// fits what the note owes when it is saved; the process's sale and entry leave
// this till's payment alone, and its cancellation only lets the note owe more.
struct OtherProcessTill : Command
{
    int doc = 0;
    int cents = 0, processCents = 0, secondCents = 0;
    int what = 0;
    int qty = 1;        // the units the process enters
    int cancelled = -1; // the payment the process cancels
    OtherProcessTill(int document, int mine, int process, int second, int op, int units = 1, int payment = -1)
        : doc(document)
        , cents(mine)
        , processCents(process)
        , secondCents(second)
        , what(op)
        , qty(units)
        , cancelled(payment)
    {
    }
    explicit OtherProcessTill(const Model &m)
        : what(choice(5))
        , qty(*rc::gen::inRange(1, 30))
    {
        std::vector<int> owing = owingDocuments(m);
        if (what == 4) {
            std::vector<int> cancellable;
            for (size_t i = 0; i < m.payments.size(); ++i)
                if (cancels(m, int(i)))
                    cancellable.push_back(int(i));
            if (cancellable.empty())
                return;
            cancelled = *rc::gen::elementOf(cancellable);
            owing = {m.payments[cancelled].doc};
        }
        if (owing.empty())
            return;
        doc = *rc::gen::elementOf(owing);
        const int most = int(std::llround(m.docs[doc].saldo.toDouble() * 100));
        const auto upTo = [most] { return *rc::gen::resize(100, rc::gen::inRange(1, most + 1)); };
        cents = upTo();
        if (what <= 1)
            processCents = upTo();
        if (what == 1)
            secondCents = upTo();
    }
    static Currency of(int c) { return Currency::fromUnits(c) / Currency::fromUnits(100); }
    // A payment its cancellation takes back, on a note that still owes something to pay.
    static bool cancels(const Model &m, int p)
    {
        return m.payments[p].active && CancelPayment(p).refusal(m) == 0 && m.docs[m.payments[p].doc].saldo > Currency();
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = doc < int(m.docs.size()) && cents > 0 && m.docs[doc].saldo >= of(cents) &&
                           m.docs[doc].saldo >= of(processCents) && m.docs[doc].saldo >= of(secondCents) &&
                           (what > 1 || processCents > 0) && (what != 1 || secondCents > 0) &&
                           (what != 4 || (cancelled >= 0 && cancelled < int(m.payments.size()) &&
                                          m.payments[cancelled].doc == doc && cancels(m, cancelled)));
        RC_PRE(valid);
    }
    // The payments saved, in the order they are saved: the process's, the second till's, this till's.
    std::vector<int> saved(const Model &m) const
    {
        std::vector<int> in;
        Currency taken;
        for (const int c : {processCents, secondCents, cents})
            if (c > 0 && taken + of(c) <= m.docs[doc].saldo) {
                taken += of(c);
                in.push_back(c);
            } else {
                in.push_back(0);
            }
        return in;
    }
    void apply(Model &m) const override
    {
        if (what == 4)
            CancelPayment(cancelled).apply(m);
        const std::vector<int> in = saved(m);
        if (what == 2) {
            m.docs.push_back(paidNote(Goods::Plain, 2, 11600));
            m.plainStock -= 2;
        } else if (what == 3) {
            m.plainStock += qty;
            m.entryNet[int(Goods::Plain)] += qty;
        }
        for (const int c : in)
            if (c > 0)
                Pay(doc, c, -1).apply(m);
    }
    void run(const Model &m, Shop &s) const override
    {
        const pay::CreditPaymentInput mine = Pay(doc, cents, -1).input(s);
        std::optional<pay::CreditPaymentInput> second;
        if (secondCents > 0)
            second = Pay(doc, secondCents, -1).input(s);
        if (!s.till)
            s.till = std::make_shared<TillProcess>();
        QStringList operation;
        if (what <= 1)
            operation = {QStringLiteral("pay"), QString::number(s.docs[doc]), QString::number(processCents)};
        else if (what == 2)
            operation = {QStringLiteral("sell")};
        else if (what == 3)
            operation = {QStringLiteral("entry"), QStringLiteral("plain"), QString::number(qty)};
        else
            operation = {QStringLiteral("cancel"), QString::number(s.payments[cancelled])};
        const QByteArray said = s.till->run(operation);
        const int id = savedId(said);
        if (id == 0)
            RC_FAIL("the till process did not save " + operation.join(QLatin1Char(' ')).toStdString() + ": " +
                    said.toStdString());
        if (what <= 1)
            s.payments.push_back(id);
        else if (what == 2)
            Sell::record(s, id);
        Model meanwhile = m;
        if (what == 4)
            CancelPayment(cancelled).apply(meanwhile);
        const std::vector<int> in = saved(meanwhile);
        const auto save = [&](const pay::CreditPaymentInput &window, bool fits) {
            const double payments = number("select count(*) from documents_cred_payment");
            const pay::SaveResult r = pay::saveCreditPayment(*dmData, window);
            RC_ASSERT(r.saved() == fits);
            if (r.saved())
                s.payments.push_back(r.paymentIds.front());
            else
                RC_ASSERT(number("select count(*) from documents_cred_payment") == payments &&
                          !r.error.contains(QStringLiteral("SQL")) && !r.error.contains(QStringLiteral("deadlock")));
        };
        if (second)
            save(*second, in[1] > 0);
        save(mine, in[2] > 0);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "OtherProcessTill(document " << doc << ", " << cents << "c while the till process "
           << ProcessMeanwhile[what];
        if (what <= 1)
            os << " " << processCents << "c";
        if (what == 1)
            os << ", the second till " << secondCents << "c";
        if (what == 3)
            os << " x" << qty;
        if (what == 4)
            os << " " << cancelled;
        os << ")";
    }
};

} // namespace qvsim
