// The credit payment window opened on a note, another till paying the same note
// before this one saves: the payment goes through only while it still fits what
// the note owes now, and a refused one writes nothing.
#pragma once

#include "payment_commands.h"

namespace qvsim {

struct StalePay : Command {
    int doc = 0;
    int cents = 0, otherCents = 0;
    StalePay(int document, int amount, int other) : doc(document), cents(amount), otherCents(other) {}
    explicit StalePay(const Model &m)
    {
        const std::vector<int> owing = owingDocuments(m);
        if (owing.empty())
            return;
        doc = *rc::gen::elementOf(owing);
        const int most = int(std::llround(m.docs[doc].saldo.toDouble() * 100));
        // Over the whole balance at any size, so that the two payments may not both fit.
        cents = *rc::gen::resize(100, rc::gen::inRange(1, most + 1));
        otherCents = *rc::gen::resize(100, rc::gen::inRange(1, most + 1));
    }
    Pay mine() const { return Pay(doc, cents, -1); }
    Pay theirs() const { return Pay(doc, otherCents, -1); }
    // What the window allowed when it opened may no longer fit once the other till paid.
    bool fits(const Model &m) const { return mine().paid() + theirs().paid() <= m.docs[doc].saldo; }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = doc < int(m.docs.size()) && cents > 0 && otherCents > 0 &&
                           m.docs[doc].saldo >= mine().paid() && m.docs[doc].saldo >= theirs().paid();
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        const bool saved = fits(m);
        theirs().apply(m);
        if (saved)
            mine().apply(m);
    }
    void run(const Model &m, Shop &s) const override
    {
        const pay::CreditPaymentInput in = mine().input(s);
        theirs().run(m, s); // the other till's payment window, saved first
        const double payments = number("select count(*) from documents_cred_payment");
        const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
        RC_ASSERT(r.saved() == fits(m));
        if (r.saved())
            s.payments.push_back(r.paymentIds.front());
        else
            RC_ASSERT(number("select count(*) from documents_cred_payment") == payments &&
                      !r.error.contains(QStringLiteral("SQL")) && !r.error.contains(QStringLiteral("deadlock")));
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StalePay(document " << doc << ", " << cents << "c while another till pays " << otherCents << "c)";
    }
};

} // namespace qvsim
