// A parked record reopened on this till and saved back whole, its lines
// replaced by the working copy, while another till takes it over and adds a
// round, or marks one of its lines delivered from the kitchen, or does nothing.
#pragma once

#include "account_commands.h"
#include "stale_commands.h"

namespace qvsim {

inline const char *const ParkedMeanwhile[] = {"nothing", "took it over and added a round", "marked a line delivered"};

struct RewriteAccount : Command {
    int account = -1;
    int meanwhile = choice(3);
    int line = choice(3); // the line whose quantity changes, modulo the account's lines
    int qty = *rc::gen::inRange(1, 5);
    std::vector<SoldLine> round = *accountLines();
    RewriteAccount(int a, int during, int l, int q, std::vector<SoldLine> r)
        : account(a), meanwhile(during), line(l), qty(q), round(std::move(r))
    {
    }
    explicit RewriteAccount(const Model &m)
    {
        if (!m.accounts.empty())
            account = *rc::gen::inRange(0, int(m.accounts.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        // The editor copies into the working tables a window of this till may hold.
        const bool valid = !m.windowOpen() && account >= 0 && account < int(m.accounts.size()) &&
                           !m.accounts[account].charged && !m.accounts[account].lines.empty();
        RC_PRE(valid);
    }
    bool saved() const { return meanwhile == 0; }
    std::vector<SoldLine> edited(const Model &m) const
    {
        std::vector<SoldLine> lines = m.accounts[account].lines;
        lines[size_t(line) % lines.size()].qty = qty;
        return lines;
    }
    void apply(Model &m) const override
    {
        std::vector<SoldLine> &lines = m.accounts[account].lines;
        if (saved())
            lines = edited(m);
        else if (meanwhile == 1)
            lines.insert(lines.end(), round.begin(), round.end());
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.accounts[account];
        QSqlDatabase db = dmData->dbQXV2();
        pk::ParkResult r;
        {
            OtherTerminal screen;
            // "Editar": the lock, what was read, the lines copied and one quantity changed.
            RC_ASSERT(pk::takeEditLock(db, id) == pk::Lock::Won);
            pk::ParkRequest p;
            p.mode = pk::ParkMode::Rewrite;
            p.idEspera = id;
            p.read = pk::recordAsRead(db, id);
            const pk::WorkingCopy wc = screenOf(edited(m));
            {
                OtherAttachment other;
                if (meanwhile == 1) {
                    RC_ASSERT(pk::takeOverEditLock(other.db(), id));
                    const pk::WorkingCopy theirs = screenOf(round);
                    RC_ASSERT(pk::appendRound(other.db(), id, theirs, QDateTime::currentDateTime(), true).idEspera == id);
                    RC_ASSERT(pk::releaseEditLock(other.db(), id));
                } else if (meanwhile == 2) {
                    // Marked delivered, or back to ready when an earlier day already marked it:
                    // writing again the state a line holds changes nothing another till could see.
                    qvtest::exec(other.db(),
                                 QStringLiteral("update tbl_espera_items set b_estatus_cocina = "
                                                "iif(coalesce(b_estatus_cocina, 0) = 3, 2, 3) where id_espera = ? "
                                                "and seq = (select min(seq) from tbl_espera_items where id_espera = ?)"),
                                 {id, id});
                }
            }
            r = pk::park(db, p, wc);
            pk::releaseEditLock(db, id);
        }
        RC_ASSERT((r.idEspera == id) == saved());
        RC_ASSERT(r.changedMeanwhile == !saved());
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "RewriteAccount(" << account << ", line " << line << " to x" << qty << " while "
           << ParkedMeanwhile[meanwhile];
        if (meanwhile == 1)
            for (const SoldLine &l : round)
                os << ", x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

} // namespace qvsim
