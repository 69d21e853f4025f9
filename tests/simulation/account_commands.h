// Parked records and table accounts: opened on one till, rounds added from
// either till, charged from either; the charge window of this till kept open
// while the other till takes the account over and adds to it.
#pragma once

#include "sales_commands.h"
#include "cashier/accounts/AccountCharge.h"
#include "sales/parking/ChargeAccount.h"
#include "sales/parking/ParkedRecords.h"

namespace qvsim {

namespace pk = qv::parking;

inline auto accountLines()
{
    return rc::gen::container<std::vector<SoldLine>>(
        std::size_t(*rc::gen::inRange(1, 3)),
        rc::gen::build<SoldLine>(rc::gen::set(&SoldLine::qty, rc::gen::inRange(1, 4)),
                                 rc::gen::set(&SoldLine::cents,
                                              rc::gen::map(rc::gen::inRange(1, 400), [](int n) { return 25 * n; }))));
}

// A till's screen with these lines of the plain product, as its working copy holds them.
inline pk::WorkingCopy screenOf(const std::vector<SoldLine> &lines)
{
    dmData->ClearTempParts();
    int seq = 0;
    for (const SoldLine &l : lines) {
        const Currency p = Currency::fromUnits(l.cents) / Currency::fromUnits(100), q = Currency::fromDouble(l.qty),
                       t = p * Currency::fromDouble(0.16);
        ++seq;
        qvtest::exec(dmData->dbLocal(),
                     QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, is_kit, f_virtual, "
                                    "clv_producto, clv_unidad, id_moneda, cambio, price, tax, precio_real, total, "
                                    "unitario_neto, importe_neto, tasa_cuota_iva, clv_iva, factor_iva) values (?, ?, ?, "
                                    "'C10', ?, 'SENCILLO', 0, 0, '01010101', 'H87', 1, 1, ?, ?, ?, ?, ?, ?, "
                                    "'0.160000', '002', 'Tasa')"),
                     {seq, seq, PlainProduct, l.qty, p.toSql(), t.toSql(), (p + t).toSql(), ((p + t) * q).toSql(),
                      p.toSql(), (p * q).toSql()});
    }
    return pk::readWorkingCopy(dmData->dbLocal());
}

// The other till's attachment, for what it writes on its own connection.
class OtherAttachment {
public:
    OtherAttachment() : m_db(QSqlDatabase::cloneDatabase(dmData->dbQXV2(), QStringLiteral("qv_sim_other"))) { m_db.open(); }
    ~OtherAttachment()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("qv_sim_other"));
    }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
};

// "Guardar en espera" of a new record, or a new table's first round.
struct OpenAccount : Command {
    bool table = *rc::gen::arbitrary<bool>();
    std::vector<SoldLine> lines = *accountLines();
    OpenAccount() = default;
    OpenAccount(bool t, std::vector<SoldLine> l) : table(t), lines(std::move(l)) {}
    void apply(Model &m) const override { m.accounts.push_back({lines, false}); }
    void run(const Model &m, Shop &s) const override
    {
        int id = 0;
        {
            OtherTerminal screen; // the till's own sale screen, beside any window it holds open
            const pk::WorkingCopy wc = screenOf(lines);
            pk::ParkRequest r;
            r.mode = pk::ParkMode::New;
            r.idCliente = 1;
            r.idUser = 1;
            r.tipoOper = table ? pk::ParaComedor : pk::Temporal;
            r.name = table ? QStringLiteral("MESA %1").arg(m.accounts.size() + 1) : QStringLiteral("ESPERA");
            r.date = r.dateE = r.today = QDate::currentDate();
            r.timeE = QTime(12, 0);
            const pk::ParkResult parked = pk::park(dmData->dbQXV2(), r, wc);
            RC_ASSERT(parked.idEspera > 0);
            id = parked.idEspera;
        }
        s.accounts.push_back(id);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "OpenAccount(" << (table ? "table" : "parked");
        for (const SoldLine &l : lines)
            os << ", x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

// A round added to an open account from this till or the other. While this
// till's charge window holds it, the other till is told it is being edited,
// unless its user agrees to take it over: then the round goes in and the
// window's copy is stale.
struct AddToAccount : Command {
    int account = -1;
    bool otherTill = *rc::gen::arbitrary<bool>();
    bool takeOver = *rc::gen::arbitrary<bool>();
    std::vector<SoldLine> lines;
    AddToAccount(int a, bool other, bool over, std::vector<SoldLine> l)
        : account(a), otherTill(other), takeOver(over), lines(std::move(l))
    {
    }
    explicit AddToAccount(const Model &m) : lines(*accountLines())
    {
        if (!m.accounts.empty())
            account = *rc::gen::inRange(0, int(m.accounts.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = account >= 0 && account < int(m.accounts.size()) && !m.accounts[account].charged;
        RC_PRE(valid);
    }
    bool held(const Model &m) const { return m.charging == account && !m.chargeStale; }
    bool added(const Model &m) const { return !held(m) || (otherTill && takeOver); }
    void apply(Model &m) const override
    {
        if (!added(m))
            return;
        for (const SoldLine &l : lines)
            m.accounts[account].lines.push_back(l);
        if (m.charging == account)
            m.chargeStale = true;
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.accounts[account];
        pk::Round r;
        {
            OtherTerminal screen;
            const pk::WorkingCopy wc = screenOf(lines);
            if (otherTill) {
                OtherAttachment other;
                if (held(m) && takeOver) {
                    RC_ASSERT(pk::takeOverEditLock(other.db(), id));
                    r = pk::appendRound(other.db(), id, wc, QDateTime::currentDateTime(), true);
                    RC_ASSERT(pk::releaseEditLock(other.db(), id));
                } else {
                    r = pk::appendRound(other.db(), id, wc, QDateTime::currentDateTime());
                }
            } else {
                r = pk::appendRound(dmData->dbQXV2(), id, wc, QDateTime::currentDateTime());
            }
        }
        RC_ASSERT((r.idEspera > 0) == added(m));
        RC_ASSERT(r.busy == !added(m));
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "AddToAccount(" << account << ", " << (otherTill ? "other till" : "this till")
           << (otherTill && takeOver ? " taking it over" : "");
        for (const SoldLine &l : lines)
            os << ", x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

// A window this till opens on an account not yet charged.
struct OnAnOpenAccount : Command {
    int account = -1;
    explicit OnAnOpenAccount(int a) : account(a) {}
    explicit OnAnOpenAccount(const Model &m)
    {
        if (!m.accounts.empty())
            account = *rc::gen::inRange(0, int(m.accounts.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        // A till holds one modal window at a time: the charge windows copy into the same working tables.
        const bool valid = !m.windowOpen() && account >= 0 && account < int(m.accounts.size()) &&
                           !m.accounts[account].charged;
        RC_PRE(valid);
    }
};

// This till's "Módulo de cobros" opened on an account: its lines copied, its lock taken.
struct OpenCharge : OnAnOpenAccount {
    using OnAnOpenAccount::OnAnOpenAccount;
    void apply(Model &m) const override
    {
        m.charging = account;
        m.chargeStale = false;
        m.chargeLoaded = m.accounts[account].lines;
    }
    void run(const Model &m, Shop &s) const override
    {
        RC_ASSERT(qv::accounts::openAccountCopy(s.accounts[account]) == qv::accounts::Opening::Opened);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "OpenCharge(" << account << ")"; }
};

// The charge as a window's figures say it: the lines it holds, paid in cash.
inline pk::AccountCharge chargeOf(int id, const std::vector<SoldLine> &lines)
{
    pk::AccountCharge c;
    c.idEspera = id;
    c.client = 1;
    c.cuenta = QStringLiteral("CUENTA");
    for (const SoldLine &l : lines) {
        const Currency p = Currency::fromUnits(l.cents) / Currency::fromUnits(100), q = Currency::fromDouble(l.qty);
        c.sub += p * q;
        c.tax += p * Currency::fromDouble(0.16) * q;
    }
    c.total = c.sub + c.tax;
    c.tenders[qv::checkout::Efectivo] = c.received = c.total;
    return c;
}

// "Cobrar": from this till's open window, or by a till that opens the account
// and charges it at once; an account another till already charged, offered
// still by a list read before, is refused.
struct ChargeAccount : Command {
    int account = -1;
    explicit ChargeAccount(int a) : account(a) {}
    explicit ChargeAccount(const Model &m)
    {
        if (m.charging >= 0 && *rc::gen::inRange(0, 3) > 0)
            account = m.charging;
        else if (!m.accounts.empty())
            account = *rc::gen::inRange(0, int(m.accounts.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = account >= 0 && account < int(m.accounts.size());
        RC_PRE(valid);
    }
    bool fromWindow(const Model &m) const { return m.charging == account; }
    bool charged(const Model &m) const
    {
        return !m.accounts[account].charged && (fromWindow(m) ? !m.chargeStale : true);
    }
    void apply(Model &m) const override
    {
        const bool done = charged(m);
        if (fromWindow(m))
            m.charging = -1;
        if (!done)
            return;
        Sell(false, m.accounts[account].lines).apply(m);
        m.accounts[account].charged = true;
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace acc = qv::accounts;
        const int id = s.accounts[account];
        pk::NoteResult r;
        if (fromWindow(m)) {
            r = pk::writeAccountNote(*dmData, chargeOf(id, m.chargeLoaded));
            acc::closeAccountCopy(id);
        } else {
            OtherTerminal screen;
            const acc::Opening o = acc::openAccountCopy(id);
            // The other till's own window is busy only when this till's window holds the account.
            RC_ASSERT((o == acc::Opening::Opened) == !m.accounts[account].charged);
            if (o == acc::Opening::Opened) {
                r = pk::writeAccountNote(*dmData, chargeOf(id, m.accounts[account].lines));
                acc::closeAccountCopy(id);
            }
        }
        RC_ASSERT(r.ok() == charged(m));
        if (r.ok())
            Sell::record(s, r.idDoc);
        else
            RC_ASSERT(!r.error.contains(QStringLiteral("deadlock")) && !r.error.contains(QStringLiteral("update conflicts")));
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "ChargeAccount(" << account << ")"; }
};

// The charge window closed without charging: its lock goes, the account stays.
struct CloseCharge : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.charging >= 0); }
    void apply(Model &m) const override { m.charging = -1; }
    void run(const Model &m, Shop &s) const override
    {
        qv::accounts::closeAccountCopy(s.accounts[m.charging]);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "CloseCharge"; }
};

} // namespace qvsim
