// Credit notes sold with an instalment plan, and pay runs over their pending
// instalments: overdue ones carry a penalty, or a surcharge once enough are
// overdue, and the payment pays them on top of the balance.
#pragma once

#include "account_commands.h"
#include "payment_commands.h"
#include "accounts/payrun/PayRun.h"
#include "sales/checkout/InstalmentPlan.h"
#include "sales/checkout/PaymentSchedule.h"

namespace qvsim {

namespace payrun = qv::acct::payrun;

inline const Currency Penalty = Currency::fromUnits(50);
constexpr int OverdueLimit = 2, SurchargePercent = 10;

// A credit sale of plain goods and its plan of instalments, drawn up on the
// sale screen and stored as its finish stores it.
struct SellOnPlan : Command {
    std::vector<SoldLine> lines = *accountLines();
    std::vector<int> dueDays = *rc::gen::container<std::vector<int>>(
        std::size_t(*rc::gen::inRange(1, 4)), rc::gen::element(-40, -20, -3, 7, 30));
    SellOnPlan() = default;
    SellOnPlan(std::vector<SoldLine> sold, std::vector<int> due) : lines(std::move(sold)), dueDays(std::move(due)) {}
    Sell sale() const { return Sell(true, lines); }
    // The instalments in due order, the last taking what the division leaves.
    std::vector<MInstalment> plan(Currency total) const
    {
        std::vector<int> due = dueDays;
        std::sort(due.begin(), due.end());
        const long long cents = std::llround(total.toDouble() * 100), each = cents / long(due.size());
        std::vector<MInstalment> rows;
        for (size_t k = 0; k < due.size(); ++k) {
            MInstalment r;
            r.dueDays = due[k];
            r.monto = Currency::fromUnits(k + 1 < due.size() ? each : cents - each * long(due.size() - 1)) /
                      Currency::fromUnits(100);
            rows.push_back(r);
        }
        return rows;
    }
    void apply(Model &m) const override
    {
        sale().apply(m);
        m.docs.back().plan = plan(m.docs.back().total);
    }
    void run(const Model &m, Shop &s) const override
    {
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, sale().input());
        RC_ASSERT(r.ok());
        Sell::record(s, r.id);
        Model after = m;
        apply(after);
        qv::SqlScript scratch{{QStringLiteral("delete from DOCUMENTS_CORRIDA"), {}}};
        int seq = 0;
        for (const MInstalment &i : after.docs.back().plan)
            scratch.append({QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, date_create, date_corrida, monto, "
                                           "recargo, monto_penalizacion, total_cobrar, tipo_cobro, perc_moratorio, "
                                           "estatus) values (?, ?, ?, ?, 0, 0, ?, 1, 0, 0)"),
                            {++seq, QDate::currentDate(), QDate::currentDate().addDays(i.dueDays), i.monto.toSql(),
                             i.monto.toSql()}});
        RC_ASSERT(dmData->executeScriptLocal(scratch));
        RC_ASSERT(qv::checkout::storeInstalmentPlan(r.id, false, {}, {}) == qv::checkout::PlanResult::Stored);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "SellOnPlan(";
        for (const SoldLine &l : lines)
            os << "x" << l.qty << " at " << l.cents << "c, ";
        os << "due";
        for (int d : dueDays)
            os << " " << d;
        os << ")";
    }
};

// "Pagar" on a document's plan: the pending instalments loaded with the late
// rules, some chosen whole or in part, one's penalty or surcharge perhaps
// removed first, and the payment taken for what was chosen.
struct PayPlan : Command {
    enum Choice { Skip, Whole, Part };
    struct Pick {
        Choice choice = Skip;
        int partCents = 1; // of what it owes, when paid in part
        bool remove = false; // "Quitar penalización" / "Quitar Recargo" first
    };
    int doc = -1;
    std::vector<Pick> picks; // per pending instalment, in due order
    PayPlan(int d, std::vector<Pick> p) : doc(d), picks(std::move(p)) {}
    explicit PayPlan(const Model &m)
    {
        std::vector<int> planned;
        for (size_t i = 0; i < m.docs.size(); ++i)
            if (!offered(m.docs[i]).empty())
                planned.push_back(int(i));
        if (planned.empty())
            return;
        doc = *rc::gen::elementOf(planned);
        picks = draw(m.docs[doc]);
    }
    // What the window's user chooses on each pending instalment the pay run offers.
    static std::vector<Pick> draw(const MDoc &d)
    {
        std::vector<Pick> picks;
        for (const Offer &o : offered(d)) {
            Pick p;
            p.choice = *rc::gen::element(Skip, Whole, Whole, Part);
            const int owed = int(std::llround(o.owed().toDouble() * 100));
            p.partCents = owed > 1 ? *rc::gen::inRange(1, owed) : 1;
            p.remove = *rc::gen::weightedOneOf<bool>({{4, rc::gen::just(false)}, {1, rc::gen::just(true)}});
            picks.push_back(p);
        }
        return picks;
    }
    // An instalment as the pay run offers it.
    struct Offer {
        int row = 0;
        Currency monto, penalty, surcharge;
        Currency owed() const { return monto + penalty + surcharge; }
    };
    // The late rules on the pending instalments: while fewer than the limit are
    // overdue each overdue one carries the penalty, from the limit on a surcharge
    // of its amount; one whose amount is paid keeps what it still owes of them.
    static std::vector<Offer> offered(const MDoc &d)
    {
        int overdue = 0;
        for (const MInstalment &r : d.plan)
            overdue += r.pending() && r.dueDays < 0;
        std::vector<Offer> out;
        for (size_t k = 0; k < d.plan.size(); ++k) {
            const MInstalment &r = d.plan[k];
            if (!r.pending())
                continue;
            Offer o{int(k), r.monto, r.penalty, r.surcharge};
            if (r.monto > Currency()) {
                o.penalty = o.surcharge = Currency();
                if (r.dueDays < 0) {
                    if (overdue >= OverdueLimit)
                        o.surcharge = r.monto * Currency::fromUnits(SurchargePercent) / Currency::fromUnits(100);
                    else
                        o.penalty = Penalty;
                }
            }
            out.push_back(o);
        }
        return out;
    }
    // The offer after a removal: what the window's row then owes.
    static Offer afterRemoval(Offer o, bool remove)
    {
        if (remove && o.monto > Currency())
            (o.penalty > Currency() ? o.penalty : o.surcharge) = Currency();
        return o;
    }
    Currency collected(const Offer &o, const Pick &p) const
    {
        return p.choice == Whole ? o.owed() : std::min(Currency::fromUnits(p.partCents) / Currency::fromUnits(100), o.owed());
    }
    void checkPreconditions(const Model &m) const override
    {
        bool valid = doc >= 0 && doc < int(m.docs.size()) && offered(m.docs[doc]).size() == picks.size();
        bool chosen = false;
        if (valid)
            for (size_t k = 0; k < picks.size(); ++k) {
                const Offer o = afterRemoval(offered(m.docs[doc])[k], picks[k].remove);
                // A row owing nothing after a removal is marked paid in the window only.
                chosen = chosen || (picks[k].choice != Skip && o.owed() > Currency());
            }
        RC_PRE(valid && chosen);
    }
    void apply(Model &m) const override { applyOffers(m, offered(m.docs[doc])); }
    // The payment of what the window offered when it opened.
    void applyOffers(Model &m, const std::vector<Offer> &offers) const
    {
        MDoc &d = m.docs[doc];
        MPayment p;
        p.doc = doc;
        p.payRun = true;
        Currency take;
        for (size_t k = 0; k < picks.size(); ++k) {
            const Offer o = afterRemoval(offers[k], picks[k].remove);
            if (picks[k].choice == Skip || o.owed() <= Currency())
                continue;
            const Currency amount = collected(o, picks[k]);
            MPlanPart part{o.row, {}, {}, {}, amount >= o.owed()};
            MInstalment &r = d.plan[o.row];
            if (part.paid) {
                part.monto = o.monto;
                part.penalty = o.penalty;
                part.surcharge = o.surcharge;
                r.paid = true;
            } else {
                Currency rest = amount;
                for (auto [owed, taken] : {std::pair{o.monto, &part.monto}, std::pair{o.penalty, &part.penalty},
                                           std::pair{o.surcharge, &part.surcharge}}) {
                    *taken = std::clamp(rest, Currency(), owed);
                    rest -= *taken;
                }
                r.monto = o.monto - part.monto;
                r.penalty = o.penalty - part.penalty;
                r.surcharge = o.surcharge - part.surcharge;
            }
            p.amount += amount;
            take += part.monto;
            p.planParts.push_back(part);
        }
        p.balance = std::min(take, std::max(d.saldo, Currency()));
        d.saldo -= p.balance;
        // Its note is settled only once no instalment owes anything, late charges included.
        settleInModel(m, p);
        m.payments.push_back(p);
    }
    // The pay run as its window opens on the document and the user chooses:
    // the payment it takes, not yet saved.
    pay::CreditPaymentInput window(const Model &m, const Shop &s) const
    {
        const int id = s.docs[doc];
        std::optional<OtherTerminal> screen;
        if (m.windowOpen())
            screen.emplace();
        const auto loaded = payrun::pendingInstalments(dmData->dbQXV2(), id, QDate::currentDate(),
                                                       qv::checkout::creditSettings());
        RC_ASSERT(loaded.size() == picks.size());
        RC_ASSERT(payrun::writeScratch(*dmData, loaded));
        std::vector<payrun::Instalment> rows = payrun::scratchInstalments(dmData->dbLocal());
        const std::vector<Offer> offers = offered(m.docs[doc]);
        for (size_t k = 0; k < picks.size(); ++k) {
            const Offer &o = offers[k];
            RC_ASSERT(rows[k].plan.monto == o.monto);
            RC_ASSERT(rows[k].plan.penalizacion == o.penalty);
            RC_ASSERT(rows[k].plan.recargo == o.surcharge);
            if (picks[k].remove && o.monto > Currency()) {
                const bool removed = o.penalty > Currency() ? payrun::removePenalty(*dmData, rows[k])
                                                            : payrun::removeSurcharge(*dmData, rows[k]);
                RC_ASSERT(removed);
            }
        }
        rows = payrun::scratchInstalments(dmData->dbLocal());
        for (size_t k = 0; k < picks.size(); ++k) {
            const Offer o = afterRemoval(offers[k], picks[k].remove);
            if (picks[k].choice != Skip && o.owed() > Currency())
                RC_ASSERT(payrun::choose(*dmData, rows[k], collected(o, picks[k])));
        }
        rows = payrun::scratchInstalments(dmData->dbLocal());
        pay::CreditPaymentInput in;
        const auto read = pay::readCreditDocument(dmData->dbQXV2(), id);
        RC_ASSERT(read.has_value());
        in.doc = *read;
        in.saldo = payrun::totalDebt(rows);
        in.amount = payrun::totalToPay(rows);
        in.tenderKey = QStringLiteral("01");
        in.date = QDate::currentDate();
        in.time = QTime(11, 0);
        in.extra = [rows](int payment) { return payrun::planStatements(rows, payment); };
        in.balanceTake = payrun::balancePaid(rows);
        return in;
    }
    void run(const Model &m, Shop &s) const override
    {
        const pay::CreditPaymentInput in = window(m, s);
        const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
        RC_ASSERT(r.saved());
        s.payments.push_back(r.paymentIds.front());
        Model after = m;
        apply(after);
        RC_ASSERT(in.amount == after.payments.back().amount);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "PayPlan(document " << doc;
        for (const Pick &p : picks)
            os << ", " << (p.choice == Skip ? "skip" : p.choice == Whole ? "whole" : "part ")
               << (p.choice == Part ? std::to_string(p.partCents) + "c" : "") << (p.remove ? " less its late charge" : "");
        os << ")";
    }
};

} // namespace qvsim
