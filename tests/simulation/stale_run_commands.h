// Windows that take from what another till may take first: the pay run of a
// plan's instalments, the reception of an entry's pending goods and the folio
// of a credit note. Each opens on this till, lets the other till do one of the
// things it may do meanwhile (or nothing) and commits here; a commit over a
// change it cannot stand writes nothing and says so in the program's words.
#pragma once

#include "payment_commands.h"
#include "payrun_commands.h"
#include "payrun_window.h"
#include "returns_commands.h"
#include "stale_commands.h"
#include "inventory/pending/PendingEntries.h"

#include <memory>

namespace qvsim {

inline const char *const PayRunMeanwhile[] = {"nothing", "a pay run", "a plain payment", "a payment cancelled",
                                              "a line returned"};

// "Pagar" on a plan's pending instalments, open while the other till pays the
// same plan through its own pay run or a plain payment, cancels one of the
// note's payments or takes a line back. The payment goes through exactly when
// every instalment it chose is still as the window loaded it, and collects
// what the window offered then.
struct StalePayRun : Command {
    PayPlan mine{-1, {}};
    int meanwhile = 0;
    std::shared_ptr<const Command> other; // the other till's step, none for nothing
    std::shared_ptr<const SellOnPlan> sale; // the note sold first, when the day had no plan to pay
    bool inWindow = false; // "Pagar" and the payment window typed into, or the payment's save alone
    StalePayRun(PayPlan window, int kind, std::shared_ptr<const Command> step, bool typed = false)
        : mine(std::move(window)), meanwhile(kind), other(std::move(step)), inWindow(typed)
    {
    }
    explicit StalePayRun(const Model &day)
    {
        // A window holding this till's working copy leaves the pay run to its service.
        inWindow = !day.windowOpen() && choice(2) == 0;
        std::vector<int> planned;
        for (size_t i = 0; i < day.docs.size(); ++i)
            if (!PayPlan::offered(day.docs[i]).empty())
                planned.push_back(int(i));
        // With no plan to pay, the window opens on one sold just before.
        if (planned.empty()) {
            sale = std::make_shared<SellOnPlan>();
            planned.push_back(int(day.docs.size()));
        }
        const Model m = opened(day);
        const int doc = *rc::gen::elementOf(planned);
        const MDoc &d = m.docs[doc];
        mine = PayPlan(doc, PayPlan::draw(d));
        meanwhile = choice(5);
        std::vector<int> payments;
        for (size_t p = 0; p < m.payments.size(); ++p)
            if (m.payments[p].doc == doc && m.payments[p].active)
                payments.push_back(int(p));
        std::vector<int> lines;
        for (size_t l = 0; l < d.qty.size(); ++l)
            if (d.qty[l] >= 1 && !d.hasBalanceReturn())
                lines.push_back(int(l));
        // A change the note cannot take now leaves it alone.
        if ((meanwhile == 2 && d.saldo <= Currency()) || (meanwhile == 3 && payments.empty()) ||
            (meanwhile == 4 && lines.empty()))
            meanwhile = 0;
        if (meanwhile == 1)
            other = std::make_shared<PayPlan>(doc, PayPlan::draw(d));
        else if (meanwhile == 2)
            other = std::make_shared<Pay>(
                doc, *rc::gen::resize(100, rc::gen::inRange(1, int(std::llround(d.saldo.toDouble() * 100)) + 1)), -1);
        else if (meanwhile == 3)
            other = std::make_shared<CancelPayment>(*rc::gen::elementOf(payments));
        else if (meanwhile == 4) {
            const int line = *rc::gen::elementOf(lines);
            other = std::make_shared<Return>(doc, line, *rc::gen::inRange(1, int(d.qty[line]) + 1),
                                             *rc::gen::arbitrary<bool>());
        }
    }
    // Every instalment the window chose still pending and owing what it owed. The
    // stored late charges count only once its amount is paid: until then the late
    // rules price them afresh, whatever is stored.
    bool untouched(const MDoc &before, const MDoc &now) const
    {
        const std::vector<PayPlan::Offer> offers = PayPlan::offered(before);
        for (size_t k = 0; k < mine.picks.size(); ++k) {
            const PayPlan::Offer o = PayPlan::afterRemoval(offers[k], mine.picks[k].remove);
            if (mine.picks[k].choice == PayPlan::Skip || o.owed() <= Currency())
                continue;
            const MInstalment &was = before.plan[o.row], &is = now.plan[o.row];
            if (!is.pending() || is.monto != was.monto)
                return false;
            if (was.monto <= Currency() && (is.penalty != was.penalty || is.surcharge != was.surcharge))
                return false;
        }
        return true;
    }
    // The day as the window finds it.
    Model opened(const Model &day) const
    {
        Model m = day;
        if (sale)
            sale->apply(m);
        return m;
    }
    void checkPreconditions(const Model &day) const override
    {
        const Model m = opened(day);
        RC_PRE(!inWindow || !m.windowOpen());
        mine.checkPreconditions(m);
        if (other)
            other->checkPreconditions(m);
    }
    void apply(Model &m) const override
    {
        if (sale)
            sale->apply(m);
        const MDoc before = m.docs[mine.doc];
        if (other)
            other->apply(m);
        if (untouched(before, m.docs[mine.doc]))
            mine.applyOffers(m, PayPlan::offered(before));
    }
    void run(const Model &day, Shop &s) const override
    {
        if (sale)
            sale->run(day, s);
        const Model m = opened(day);
        Model theirs = m;
        if (other)
            other->apply(theirs);
        const bool saved = untouched(m.docs[mine.doc], theirs.docs[mine.doc]);
        const QVariantList id{s.docs[mine.doc]};
        const QString plan = QStringLiteral("select list(monto || '/' || coalesce(monto_penalizacion, 0) || '/' || "
                                            "coalesce(recargo, 0) || '/' || estatus, ' ') from (select * from "
                                            "documents_corrida where id_doc = ? and tipo_cobro = 1 order by seq)");
        QString left;
        Currency saldo, taken;
        double payments = 0;
        const auto meet = [&] {
            if (other)
                other->run(m, s);
            left = value(plan, id).toString();
            saldo = amount("select amount_saldo from documents where id = ?", id);
            payments = number("select count(*) from documents_cred_payment");
        };
        int payment = 0;
        if (inWindow) {
            const PayRunWindowStep step = windowStep(m, s, saved, meet);
            payment = payRunInWindow(step);
            if (payment > 0)
                taken = amount("select monto from documents_cred_payment where id = ? and id_doc = ?",
                               {payment, step.note});
        } else {
            const pay::CreditPaymentInput in = mine.window(m, s);
            meet();
            const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
            RC_ASSERT(r.saved() == saved);
            if (r.saved()) {
                payment = r.paymentIds.front();
                taken = in.amount;
            } else {
                RC_ASSERT(r.error == QString::fromUtf8(pay::RecordTaken) ||
                          r.error == QString::fromUtf8(pay::BalanceTaken) ||
                          r.error == QString::fromUtf8(pay::BalanceMoved));
            }
        }
        if (payment > 0) {
            s.payments.push_back(payment);
        } else {
            RC_ASSERT(value(plan, id).toString() == left);
            RC_ASSERT(amount("select amount_saldo from documents where id = ?", id) == saldo);
            RC_ASSERT(number("select count(*) from documents_cred_payment") == payments);
        }
        Model after = day;
        apply(after);
        if (payment > 0)
            RC_ASSERT(taken == after.payments.back().amount);
        checkLedger(after, s);
        checkStaleRows();
    }
    // What the cashier does in the windows: the rows as the model offers them, the removals and amounts drawn.
    PayRunWindowStep windowStep(const Model &m, const Shop &s, bool saved, std::function<void()> meanwhile) const
    {
        PayRunWindowStep step;
        step.note = s.docs[mine.doc];
        step.saved = saved;
        step.meanwhile = std::move(meanwhile);
        const std::vector<PayPlan::Offer> offers = PayPlan::offered(m.docs[mine.doc]);
        for (size_t k = 0; k < mine.picks.size(); ++k) {
            const PayPlan::Offer &o = offers[k];
            const PayPlan::Pick &p = mine.picks[k];
            const PayPlan::Offer left = PayPlan::afterRemoval(o, p.remove);
            PayRunRow row{o.monto, o.penalty, o.surcharge, p.remove && o.monto > Currency(),
                          p.choice != PayPlan::Skip && left.owed() > Currency(), {}};
            if (row.choose) {
                if (p.choice == PayPlan::Part)
                    row.typed = mine.collected(left, p);
                step.amount += mine.collected(left, p);
            }
            step.rows.push_back(row);
        }
        return step;
    }
    void show(std::ostream &os) const override
    {
        os << "StalePayRun(" << (inWindow ? "in its window, " : "");
        if (sale) {
            sale->show(os);
            os << " then ";
        }
        mine.show(os);
        os << " while another till does " << PayRunMeanwhile[meanwhile];
        if (other) {
            os << ": ";
            other->show(os);
        }
        os << ")";
    }
};

constexpr int PendingProduct = 83, PendingSupplier = 64;

inline const char *const PendingMeanwhile[] = {"nothing", "received there", "sold from it",
                                               "a line's pending quantity corrected"};

// "Editor de entradas pendientes" on an entry whose two lines of one product
// are still to arrive, while another till receives some of them, sells goods
// from that supplier's pending receipts, or corrects a line's pending quantity.
// Each line can only receive what it still has pending, so the product's stock
// takes each unit once; a refused reception writes nothing.
struct StalePendingEntry : Command {
    struct Take {
        bool selected = false;
        int qty = 1; // "Entrada" as typed
    };
    std::vector<int> pending; // per line, when the entry was captured
    std::vector<Take> mine, theirs;
    int meanwhile = 0;
    int sold = 1;                  // units sold from the pending receipts
    int corrected = 0, becomes = 0; // the line corrected and its new pending quantity
    StalePendingEntry(std::vector<int> lines, std::vector<Take> here, int kind, std::vector<Take> there, int units,
                      int line, int to)
        : pending(std::move(lines)), mine(std::move(here)), theirs(std::move(there)), meanwhile(kind), sold(units),
          corrected(line), becomes(to)
    {
    }
    static std::vector<Take> draw(const std::vector<int> &pending)
    {
        std::vector<Take> t;
        for (int p : pending)
            t.push_back({*rc::gen::arbitrary<bool>(), *rc::gen::inRange(1, p + 1)});
        t[size_t(choice(int(t.size())))].selected = true; // "&Ok" with nothing marked receives nothing
        return t;
    }
    StalePendingEntry()
    {
        pending = {*rc::gen::inRange(1, 7), *rc::gen::inRange(1, 7)};
        mine = draw(pending);
        meanwhile = choice(4);
        theirs = draw(pending);
        sold = *rc::gen::inRange(1, pending[0] + pending[1] + 1);
        corrected = choice(2);
        becomes = pending[size_t(corrected)] > 1 ? pending[size_t(corrected)] - 1 : 2;
    }
    static double received(const std::vector<Take> &t, const std::vector<int> &at, size_t l)
    {
        if (!t[l].selected)
            return 0;
        qv::inventory::PendingLine line;
        line.pending = at[l];
        return qv::inventory::receivableQty(line, t[l].qty);
    }
    // What each line still has pending once the other till is done.
    std::vector<int> afterOther() const
    {
        std::vector<int> left = pending;
        if (meanwhile == 1)
            for (size_t l = 0; l < left.size(); ++l)
                left[l] -= int(received(theirs, pending, l));
        else if (meanwhile == 2)
            // The sale takes the supplier's pending receipts oldest first.
            for (int rest = sold, l = 0; rest > 0; ++l) {
                const int taken = std::min(rest, left[size_t(l)]);
                left[size_t(l)] -= taken;
                rest -= taken;
            }
        else if (meanwhile == 3)
            left[size_t(corrected)] = becomes;
        return left;
    }
    bool saved() const
    {
        const std::vector<int> left = afterOther();
        for (size_t l = 0; l < pending.size(); ++l)
            if (received(mine, pending, l) > left[l])
                return false;
        return true;
    }
    Currency saleTotal() const { return Currency::fromUnits(116) * Currency::fromUnits(sold); }
    void apply(Model &m) const override
    {
        if (meanwhile == 2)
            m.otherMoney += saleTotal();
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace inv = qv::inventory;
        if (value("select count(*) from products where id = ?", {PendingProduct}).toInt() == 0) {
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, b_activate, "
                                        "id_unit) values (?, 'C83', 'B83', 'POR LLEGAR', 0, 1, 1)"),
                         {PendingProduct});
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_provs (id, name) values (?, 'PROVEEDOR CON PENDIENTES')"),
                         {PendingSupplier});
        }
        // Earlier entries' receipts are closed: the sale takes this entry's.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update depot_in_items set qty_pendiente_in = 0, b_recibido = 1 "
                                                      "where id_product = ?"),
                     {PendingProduct});
        const int entry = qv::insertReturning(dmData->dbQXV2(),
                                              QStringLiteral("insert into depot_in (id_prov, bill_no, date_movement, "
                                                             "amount_total, amount_pagado, amount_saldo, id_estatus) "
                                                             "values (?, 'F-PEND', current_date, 0, 0, 0, 1)"),
                                              {PendingSupplier}, QStringLiteral("id"))
                              .toInt();
        for (int p : pending)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into depot_in_items (id_in, id_product, qty, qty_pendiente_in, "
                                        "b_recibido, desc_) values (?, ?, ?, ?, 0, 'POR LLEGAR')"),
                         {entry, PendingProduct, p, p});
        const QString stock = QStringLiteral("select inv_qty from products where id = ?");
        const double before = number(stock, {PendingProduct});
        const auto open = [&](const std::vector<Take> &takes) {
            std::vector<inv::PendingLine> lines = inv::pendingLines(dmData->dbQXV2(), entry);
            RC_ASSERT(lines.size() == pending.size());
            for (size_t l = 0; l < lines.size(); ++l) {
                RC_ASSERT(lines[l].pending == double(pending[l]));
                lines[l].selected = takes[l].selected;
                lines[l].qty = inv::receivableQty(lines[l], takes[l].qty);
            }
            return lines;
        };
        const std::vector<inv::PendingLine> window = open(mine);
        double entered = 0;
        if (meanwhile == 1) {
            RC_ASSERT(inv::receivePendingGoods(*dmData, open(theirs)).received);
            for (size_t l = 0; l < pending.size(); ++l)
                entered += received(theirs, pending, l);
        } else if (meanwhile == 2) {
            qv::checkout::DocumentInput in = qvtest::mixedNote();
            in.lines = {qvtest::saleLine(1, PendingProduct, QStringLiteral("POR LLEGAR"), sold, "100", "16")};
            in.lines[0].idTypeInv = PendingSupplier;
            in.taxTotals.clear();
            in.tenders = {};
            in.sub = Currency::fromUnits(100) * Currency::fromUnits(sold);
            in.tax = Currency::fromUnits(16) * Currency::fromUnits(sold);
            in.total = saleTotal();
            in.tenders[qv::checkout::Efectivo] = saleTotal();
            in.received = in.change = Currency();
            const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
            RC_ASSERT(r.ok());
            // A sale of the other till's own, outside the model's notes.
            qvtest::exec(dmData->dbQXV2(), QStringLiteral("update documents set doc_no = -id where id = ?"), {r.id});
        } else if (meanwhile == 3) {
            qvtest::otherTill(QStringLiteral("update depot_in_items set qty_pendiente_in = ? where id = ?"),
                              {becomes, window[size_t(corrected)].item});
        }
        const QString lines = QStringLiteral("select list(qty_pendiente_in, '/') from (select qty_pendiente_in from "
                                             "depot_in_items where id_in = ? order by id)");
        const QString left = value(lines, {entry}).toString();
        const inv::ReceiveResult r = inv::receivePendingGoods(*dmData, window);
        RC_ASSERT(r.received == saved());
        if (r.received)
            for (size_t l = 0; l < pending.size(); ++l)
                entered += received(mine, pending, l);
        else
            RC_ASSERT(value(lines, {entry}).toString() == left && r.message == QString::fromUtf8(inv::ReceiveFailed));
        // Each line holds what is still to arrive, and the stock took each unit that arrived once.
        std::vector<int> now = afterOther();
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select qty_pendiente_in from depot_in_items where id_in = ? order by id"),
                              {entry});
        for (size_t l = 0; l < pending.size(); ++l) {
            const double mineTook = r.received ? received(mine, pending, l) : 0;
            invariant(q.next() && std::abs(q.value(0).toDouble() - (now[l] - mineTook)) < 1e-6,
                      "a pending line holds what is still to arrive (line " + std::to_string(l) + ")");
        }
        invariant(std::abs(number(stock, {PendingProduct}) - (before + entered)) < 1e-6,
                  "pending goods enter the stock once, as they arrive");
        invariant(number("select count(*) from depot_in_items where qty_pendiente_in < 0") == 0,
                  "no entry line has less than nothing pending");
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        const auto takes = [&os](const std::vector<Take> &t) {
            for (const Take &k : t)
                os << " " << (k.selected ? std::to_string(k.qty) : std::string("-"));
        };
        os << "StalePendingEntry(pending";
        for (int p : pending)
            os << " " << p;
        os << ", receiving";
        takes(mine);
        os << " while " << PendingMeanwhile[meanwhile];
        if (meanwhile == 1)
            takes(theirs);
        else if (meanwhile == 2)
            os << " " << sold;
        else if (meanwhile == 3)
            os << " line " << corrected << " to " << becomes;
        os << ")";
    }
};

} // namespace qvsim
