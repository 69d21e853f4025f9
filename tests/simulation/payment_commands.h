// Credit payments and their cancellations.
#pragma once

#include "shop_model.h"
#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/PaymentHistory.h"

namespace qvsim {

namespace pay = qv::acct::pay;

struct Pay : Command {
    int doc = 0;
    int cents = 0;
    int byLine = -1; // a line paid by product, -1 none
    Pay(int document, int amountCents, int line) : doc(document), cents(amountCents), byLine(line) {}
    explicit Pay(const Model &m)
    {
        const std::vector<int> owing = owingDocuments(m);
        if (owing.empty())
            return;
        doc = *rc::gen::elementOf(owing);
        const Currency saldo = m.docs[doc].saldo;
        const int most = int(std::llround(saldo.toDouble() * 100));
        cents = *rc::gen::weightedOneOf<int>({{1, rc::gen::just(most)}, {3, rc::gen::inRange(1, most + 1)}});
        byLine = *rc::gen::inRange(-1, int(m.docs[doc].qty.size()));
    }
    Currency paid() const { return Currency::fromUnits(cents) / Currency::fromUnits(100); }
    void checkPreconditions(const Model &m) const override
    {
        // One condition each: a captured expression evaluates every operand.
        const bool valid = doc < int(m.docs.size()) && cents > 0 && m.docs[doc].saldo >= paid() &&
                           byLine < int(m.docs[doc].qty.size()) && (byLine < 0 || m.docs[doc].hasLine(byLine));
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        MPayment p;
        p.doc = doc;
        p.amount = paid();
        MDoc &d = m.docs[doc];
        d.saldo -= paid();
        lowerPlanInModel(d, paid(), &p);
        std::vector<double> before = d.paid;
        if (byLine >= 0)
            d.paid[byLine] = d.qty[byLine];
        settleInModel(m, p);
        for (size_t l = 0; l < d.qty.size(); ++l)
            p.added[l] = d.paid[l] - before[l];
        m.payments.push_back(p);
    }
    // The payment window as it opens on the document: what it reads and what is typed.
    pay::CreditPaymentInput input(const Shop &s) const
    {
        pay::CreditPaymentInput in;
        const auto read = pay::readCreditDocument(dmData->dbQXV2(), s.docs[doc]);
        RC_ASSERT(read.has_value());
        in.doc = *read;
        in.saldo = in.doc.total - in.doc.payment;
        in.amount = paid();
        in.tenderKey = QStringLiteral("01");
        in.date = QDate::currentDate();
        in.time = QTime(10, 0);
        return in;
    }
    void run(const Model &m, Shop &s) const override
    {
        pay::CreditPaymentInput in = input(s);
        if (byLine >= 0)
            in.linesPaid = {{s.parts[doc][byLine], m.docs[doc].qty[byLine] - m.docs[doc].paid[byLine]}};
        const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
        RC_ASSERT(r.saved());
        s.payments.push_back(r.paymentIds.front());
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "Pay(document " << doc << ", " << cents << "c" << (byLine >= 0 ? ", by line " : "")
           << (byLine >= 0 ? std::to_string(byLine) : "") << ")";
    }
};

struct CancelPayment : Command {
    int payment = -1;
    explicit CancelPayment(int cancelled) : payment(cancelled) {}
    explicit CancelPayment(const Model &m)
    {
        std::vector<int> active;
        for (size_t i = 0; i < m.payments.size(); ++i)
            if (m.payments[i].active)
                active.push_back(int(i));
        if (!active.empty())
            payment = *rc::gen::elementOf(active);
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = payment >= 0 && payment < int(m.payments.size()) && m.payments[payment].active;
        RC_PRE(valid);
    }
    // A return gave back money the document no longer holds as paid, or made a
    // balance in favour of it: the document cannot owe this payment again.
    bool givenBack(const Model &m) const
    {
        const MPayment &p = m.payments[payment];
        return m.docs[p.doc].total - m.docs[p.doc].saldo < p.took() || m.docs[p.doc].hasBalanceReturn();
    }
    // A later payment still standing finished one of the instalments this one paid.
    bool paidLater(const Model &m) const
    {
        const MPayment &p = m.payments[payment];
        for (size_t k = size_t(payment) + 1; k < m.payments.size(); ++k) {
            const MPayment &q = m.payments[k];
            if (!q.active || q.doc != p.doc)
                continue;
            for (const MPlanPart &a : p.planParts)
                for (const MPlanPart &b : q.planParts)
                    if (a.row == b.row && b.paid)
                        return true;
        }
        return false;
    }
    // A note returned whole has no line left and owes nothing, late charges included.
    bool returnedWhole(const Model &m) const
    {
        const MDoc &d = m.docs[m.payments[payment].doc];
        for (size_t l = 0; l < d.qty.size(); ++l)
            if (d.hasLine(int(l)))
                return false;
        return true;
    }
    int refusal(const Model &m) const
    {
        // The history meets an instalment a later payment finished before it reaches the document's balance.
        return paidLater(m)       ? pay::ReversalPaidLater
               : returnedWhole(m) ? pay::ReversalReturnedWhole
               : givenBack(m)     ? pay::ReversalGivenBack
                                  : 0;
    }
    void apply(Model &m) const override
    {
        if (refusal(m) != 0)
            return;
        MPayment &p = m.payments[payment];
        p.active = false;
        MDoc &d = m.docs[p.doc];
        d.saldo += p.took();
        // A pay run's instalments owe again what it took from them.
        for (const MPlanPart &part : p.planParts) {
            MInstalment &r = d.plan[part.row];
            r.paid = r.cancelled = false;
            if (part.paid)
                continue;
            r.monto += part.monto;
            r.penalty += part.penalty;
            r.surcharge += part.surcharge;
        }
        for (size_t l = 0; l < d.paid.size(); ++l)
            d.paid[l] = std::max(0.0, d.paid[l] - p.added[l]);
    }
    void run(const Model &m, Shop &s) const override
    {
        RC_ASSERT(pay::reversePayments(*dmData, s.payments[payment], 0) == (refusal(m) != 0 ? refusal(m) : 1));
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "CancelPayment(" << payment << ")"; }
};

} // namespace qvsim
