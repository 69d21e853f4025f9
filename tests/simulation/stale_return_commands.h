// A payment's "Cancelar" in its history and the return window, each opened on
// one till while another till cancels, pays or returns on the same note: the
// commit goes through only while what the window read still holds, and a
// refused one says so in the program's words and writes nothing.
#pragma once

#include "payment_commands.h"
#include "returns_commands.h"
#include "stale_commands.h"
#include "return_window.h"
#include "window_commands.h"
#include "accounts/payments/frm_consultabonos.h"
#include "main/documents/DocumentCancel.h"

#include <optional>

namespace qvsim {

// A line of a note a return may take, as Return's own draw picks it.
inline std::vector<std::pair<int, int>> returnableLines(const Model &m)
{
    std::vector<std::pair<int, int>> lines;
    for (size_t i = 0; i < m.docs.size(); ++i)
        for (size_t l = 0; l < m.docs[i].qty.size(); ++l)
            if (m.docs[i].qty[l] >= 1 && !m.docs[i].hasBalanceReturn())
                lines.emplace_back(int(i), int(l));
    return lines;
}
inline Return drawReturn(const Model &m, int doc, int line)
{
    const int most = int(m.docs[doc].qty[line]);
    const int units = *rc::gen::weightedOneOf<int>({{1, rc::gen::just(most)}, {2, rc::gen::inRange(1, most + 1)}});
    return Return(doc, line, units, *rc::gen::arbitrary<bool>());
}
inline Pay drawPay(const Model &m, int doc)
{
    const int most = int(std::llround(m.docs[doc].saldo.toDouble() * 100));
    return Pay(doc, *rc::gen::resize(100, rc::gen::inRange(1, most + 1)), -1);
}

// The other till's step: a payment, a return, or the cancellation of a payment.
struct OtherStep {
    std::optional<Pay> pay;
    std::optional<Return> ret;
    std::optional<CancelPayment> cancel;
    const Command *step() const
    {
        return pay ? static_cast<const Command *>(&*pay) : ret ? static_cast<const Command *>(&*ret)
                                                     : cancel ? static_cast<const Command *>(&*cancel) : nullptr;
    }
    void checkPreconditions(const Model &m) const
    {
        if (const Command *c = step())
            c->checkPreconditions(m);
    }
    void apply(Model &m) const
    {
        if (const Command *c = step())
            c->apply(m);
    }
    // Its own window and save, the working tables this till holds put aside
    // (a return does that itself while an editor is open).
    void run(const Model &m, Shop &s) const
    {
        const Command *c = step();
        if (!c)
            return;
        std::optional<OtherTerminal> held;
        if (!m.windowOpen())
            held.emplace();
        c->run(m, s);
    }
    void show(std::ostream &os) const
    {
        if (const Command *c = step())
            c->show(os);
        else
            os << "nothing";
    }
};

// The history's row of payment `id` clicked, as a user chooses it; the row.
inline const pay::PaymentRow &choosePayment(Tfrmconsultabonos &w, int id)
{
    int row = -1;
    for (size_t r = 0; r < w.payments().size(); ++r)
        if (w.payments()[r].ID_PAGO == id)
            row = int(r);
    RC_ASSERT(row >= 0);
    const QModelIndex cell = w.tvPagos->model()->index(row, 0);
    w.tvPagos->scrollTo(cell);
    QTest::mouseClick(w.tvPagos->viewport(), Qt::LeftButton, {}, w.tvPagos->visualRect(cell).center());
    RC_ASSERT(w.current() && w.current()->ID_PAGO == id);
    return *w.current();
}

inline const char *const CancelPaymentMeanwhile[] = {"nothing", "the same payment cancelled", "the note paid again",
                                                     "a line of the note returned", "another note paid"};

// "Consultar abonos" open on a note with one of its payments chosen while
// another till cancels that payment, pays the note again, returns a line of it
// or pays another note; then "Cancelar" and its question answered yes. The
// cancellation goes through as it would alone on what the note holds now,
// unless the payment is cancelled already.
struct StaleCancelPayment : Command {
    enum Meanwhile { Nothing, SameCancelled, NotePaid, LineReturned, OtherPaid };
    int payment = -1;
    int meanwhile = Nothing;
    OtherStep other;
    StaleCancelPayment(int cancelled, int what, OtherStep step) : payment(cancelled), meanwhile(what), other(step) {}
    explicit StaleCancelPayment(const Model &m)
    {
        std::vector<int> active;
        for (size_t i = 0; i < m.payments.size(); ++i)
            if (m.payments[i].active)
                active.push_back(int(i));
        if (active.empty())
            return;
        payment = *rc::gen::elementOf(active);
        const int doc = m.payments[payment].doc;
        std::vector<int> lines, owing;
        for (const auto &[d, l] : returnableLines(m))
            if (d == doc)
                lines.push_back(l);
        for (const int d : owingDocuments(m))
            if (d != doc)
                owing.push_back(d);
        // Only what the other till can do on this day, each as likely.
        std::vector<int> can{Nothing};
        if (mine().refusal(m) == 0)
            can.push_back(SameCancelled);
        if (m.docs[doc].saldo > Currency())
            can.push_back(NotePaid);
        if (!lines.empty())
            can.push_back(LineReturned);
        if (!owing.empty())
            can.push_back(OtherPaid);
        meanwhile = can[size_t(choice(int(can.size())))];
        if (meanwhile == SameCancelled)
            other.cancel = CancelPayment(payment);
        else if (meanwhile == NotePaid)
            other.pay = drawPay(m, doc);
        else if (meanwhile == LineReturned)
            other.ret = drawReturn(m, doc, *rc::gen::elementOf(lines));
        else if (meanwhile == OtherPaid)
            other.pay = drawPay(m, *rc::gen::elementOf(owing));
    }
    CancelPayment mine() const { return CancelPayment(payment); }
    void checkPreconditions(const Model &m) const override
    {
        mine().checkPreconditions(m);
        other.checkPreconditions(m);
        const int doc = m.payments[payment].doc;
        // The other till's step changes something: a cancellation it would refuse changes nothing.
        const bool valid = (meanwhile == Nothing) == (other.step() == nullptr) &&
                           (meanwhile != SameCancelled || (other.cancel && other.cancel->payment == payment &&
                                                           mine().refusal(m) == 0)) &&
                           (meanwhile != NotePaid || (other.pay && other.pay->doc == doc)) &&
                           (meanwhile != LineReturned || (other.ret && other.ret->doc == doc)) &&
                           (meanwhile != OtherPaid || (other.pay && other.pay->doc != doc));
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        other.apply(m);
        if (meanwhile != SameCancelled)
            mine().apply(m);
    }
    // What the window says last: the question when the cancellation went through.
    QString expectedWords(const Model &meantime) const
    {
        if (meanwhile == SameCancelled)
            return qv::ChangedMeanwhileMessage;
        switch (mine().refusal(meantime)) {
        case pay::ReversalGivenBack: return QString::fromUtf8(pay::GivenBackRefusal);
        case pay::ReversalPaidLater: return QString::fromUtf8(pay::PaidLaterRefusal);
        case pay::ReversalReturnedWhole: return QString::fromUtf8(pay::ReturnedWholeRefusal);
        default: break;
        }
        return QStringLiteral("¿Está seguro de cancelar el registro seleccionado?");
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.payments[payment];
        Model meantime = m;
        other.apply(meantime);
        std::string said;
        {
            ProgramWindows program;
            Tfrmconsultabonos w;
            w.FID = s.docs[m.payments[payment].doc];
            qvtest::showActive(&w);
            choosePayment(w, id);
            other.run(m, s);
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck());
            said = program.said();
            w.close();
        }
        if (QString::fromStdString(said) != expectedWords(meantime))
            RC_FAIL("the history said \"" + said + "\", not \"" + expectedWords(meantime).toStdString() + "\"");
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleCancelPayment(" << payment << " while " << CancelPaymentMeanwhile[meanwhile];
        if (meanwhile != Nothing) {
            os << ": ";
            other.show(os);
        }
        os << ")";
    }
};

inline const char *const ReturnMeanwhile[] = {"nothing", "the same line returned", "another line of the note returned",
                                              "the note paid", "another note returned", "the note cancelled"};

// The return window open on a note, units of one line moved to the returned
// list, while another till returns from the same line or another of the note,
// pays it, returns from another note, or cancels it; then "&Ok". A return
// goes through only on a note still as the window read it: none takes back
// what another till took back, or refunds what it refunded.
struct StaleReturn : Command {
    enum Meanwhile { Nothing, SameLine, OtherLine, NotePaid, OtherNote, Cancelled };
    int doc = -1, line = 0, units = 1;
    bool asBalance = false;
    int meanwhile = Nothing;
    OtherStep other;
    bool inWindow = false; // the document list's "Devolución" and the editor, or the editor's save alone
    StaleReturn(Return r, int what, OtherStep step, bool window = false)
        : doc(r.doc), line(r.line), units(r.units), asBalance(r.asBalance), meanwhile(what), other(step),
          inWindow(window)
    {
    }
    explicit StaleReturn(const Model &m)
    {
        meanwhile = Cancelled;
        inWindow = choice(2) == 0;
        const std::vector<std::pair<int, int>> lines = returnableLines(m);
        if (lines.empty())
            return;
        std::tie(doc, line) = *rc::gen::elementOf(lines);
        const Return r = drawReturn(m, doc, line);
        units = r.units;
        asBalance = r.asBalance;
        std::vector<std::pair<int, int>> sameNote, otherNote;
        for (const auto &[d, l] : lines)
            if (d == doc && l != line)
                sameNote.emplace_back(d, l);
            else if (d != doc)
                otherNote.emplace_back(d, l);
        // Only what the other till can do on this day, each as likely.
        std::vector<int> can{Nothing, SameLine, Cancelled};
        if (!sameNote.empty())
            can.push_back(OtherLine);
        if (m.docs[doc].saldo > Currency())
            can.push_back(NotePaid);
        if (!otherNote.empty())
            can.push_back(OtherNote);
        meanwhile = can[size_t(choice(int(can.size())))];
        if (meanwhile == SameLine)
            other.ret = drawReturn(m, doc, line);
        else if (meanwhile == OtherLine)
            other.ret = drawReturn(m, doc, (*rc::gen::elementOf(sameNote)).second);
        else if (meanwhile == NotePaid)
            other.pay = drawPay(m, doc);
        else if (meanwhile == OtherNote) {
            const auto [d, l] = *rc::gen::elementOf(otherNote);
            other.ret = drawReturn(m, d, l);
        }
    }
    Return mine() const { return Return(doc, line, units, asBalance); }
    bool saved() const { return meanwhile == Nothing || meanwhile == OtherNote; }
    void checkPreconditions(const Model &m) const override
    {
        // The working tables are this window's: no other window holds them.
        RC_PRE(!m.windowOpen());
        if (meanwhile == Cancelled)
            return;
        mine().checkPreconditions(m);
        other.checkPreconditions(m);
        const bool valid = (meanwhile == Nothing) == (other.step() == nullptr) &&
                           (meanwhile != SameLine || (other.ret && other.ret->doc == doc && other.ret->line == line)) &&
                           (meanwhile != OtherLine || (other.ret && other.ret->doc == doc && other.ret->line != line)) &&
                           (meanwhile != NotePaid || (other.pay && other.pay->doc == doc)) &&
                           (meanwhile != OtherNote || (other.ret && other.ret->doc != doc));
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        if (meanwhile == Cancelled)
            return;
        other.apply(m);
        if (saved())
            mine().apply(m);
    }
    // A note of the other till's own kind, 2 units owed on credit, that it cancels
    // (its goods back) while this till returns one of them.
    void runOnCancelledNote(const Model &m, Shop &s) const
    {
        namespace acct = qv::acct;
        constexpr int Product = 83;
        if (value("select count(*) from products where id = ?", {Product}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, b_activate, "
                                        "id_unit) values (?, 'D83', 'B83', 'DEVOLUBLE', 1000, 1, 1)"),
                         {Product});
        const int note = otherDocument(0, 0, "100");
        // Today's, of this company and user, as the document list shows it.
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update documents set doc_date = current_date, doc_time = current_time, "
                                    "id_company = ?, id_user = ? where id = ?"),
                     {dmData->FIDCompany, dmData->FIdUser, note});
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, price, total, precio_real, "
                                    "desc_short) values (?, 1, ?, 2, 50, 100, 50, 'DEVOLUBLE')"),
                     {note, Product});
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set inv_qty = inv_qty - 2 where id = ?"),
                     {Product});
        const double sold = number("select inv_qty from products where id = ?", {Product});
        const QString row = QStringLiteral("select d.id_status || '/' || d.amount_total || '/' || d.amount_saldo || '/' "
                                           "|| (select sum(qty) from documents_parts p where p.id_doc = d.id) from "
                                           "documents d where d.id = ?");
        QString left;
        const double returns = number("select count(*) from documents where id_class = 6");
        const auto cancel = [&] {
            RC_ASSERT(qv::mainwin::docs::cancelSalesDocumentChecked(*dmData, note, 0, QString::number(-note), true) ==
                      qv::mainwin::docs::CancelOutcome::Cancelled);
            left = value(row, {note}).toString();
        };
        if (inWindow) {
            ReturnWindowStep step;
            step.note = note;
            step.seq = 1;
            step.saved = false;
            step.meanwhile = [&] {
                OtherTerminal held;
                cancel();
            };
            RC_ASSERT(returnInWindow(step) == 0);
        } else {
            const auto sale = acct::returnSale(dmData->dbQXV2(), note);
            RC_ASSERT(sale.has_value());
            dmData->Load_parts(note);
            acct::clearReturned(dmData->dbLocal());
            const std::vector<acct::SaleLine> lines = acct::saleLines(dmData->dbLocal());
            RC_ASSERT(lines.size() == 1u);
            acct::moveToReturn(dmData->dbLocal(), lines.front(), 1, true);
            acct::ReturnInput in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
            in.note = QStringLiteral("devolución");
            cancel();
            const acct::ReturnResult r = acct::saveReturn(*dmData, in);
            if (r.ok())
                s.returns.push_back(r.id);
            RC_ASSERT(!r.ok() && r.taken);
        }
        // Cancelled there, its goods came back once.
        invariant(number("select inv_qty from products where id = ?", {Product}) == sold + 2,
                  "a cancelled note's goods come back once");
        RC_ASSERT(value(row, {note}).toString() == left);
        RC_ASSERT(number("select count(*) from documents where id_class = 6") == returns);
        checkLedger(m, s);
        checkStaleRows();
    }
    void runInWindow(const Model &m, Shop &s) const
    {
        ReturnWindowStep step;
        step.note = s.docs[doc];
        // The line as it stands: an editor's write-back numbers the lines again.
        step.seq = qvtest::mainValue("select seq from documents_parts where id = ?", {s.parts[doc][line]}).toInt();
        step.units = units;
        step.favour = asBalance;
        step.saved = saved();
        step.meanwhile = [&] { other.run(m, s); };
        if (const int id = returnInWindow(step))
            Return::keep(s, id, mine().inFavour(m));
    }
    void run(const Model &m, Shop &s) const override
    {
        if (meanwhile == Cancelled)
            return runOnCancelledNote(m, s);
        namespace acct = qv::acct;
        if (inWindow) {
            runInWindow(m, s);
        } else {
            const acct::ReturnInput in = mine().input(m, s);
            other.run(m, s);
            const double returns = number("select count(*) from documents where id_class = 6");
            const acct::ReturnResult r = acct::saveReturn(*dmData, in);
            if (r.ok())
                Return::keep(s, in, r);
            RC_ASSERT(r.ok() == saved());
            if (!r.ok())
                RC_ASSERT(r.taken && number("select count(*) from documents where id_class = 6") == returns);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleReturn(" << (inWindow ? "in its window, " : "");
        if (meanwhile != Cancelled)
            mine().show(os);
        else
            os << "on a note of the other till's own";
        os << " while " << ReturnMeanwhile[meanwhile];
        if (meanwhile != Nothing && meanwhile != Cancelled) {
            os << ": ";
            other.show(os);
        }
        os << ")";
    }
};

} // namespace qvsim
