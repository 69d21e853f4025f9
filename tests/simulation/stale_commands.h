// Windows opened on one till, their rows changed on another, committed on the
// first: each command reads as its window does, lets another till (a
// connection of its own) do one of the things it may do meanwhile, or nothing,
// and then commits. A commit on rows changed meanwhile writes nothing and says
// so; one on rows as read goes through.
#pragma once

#include "OtherTill.h"
#include "shop_model.h"
#include "accounts/clients/Clients.h"
#include "core/settings/CompanyRecord.h"
#include "core/settings/ConfigGeneral.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "main/documents/DocumentActions.h"
#include "products/catalogues/CatalogueEditors.h"
#include "products/editor/ProductRecord.h"
#include "products/employees/EmployeeEditor.h"
#include "products/suppliers/Suppliers.h"
#include "sales/balances/Balances.h"
#include "sales/checkout/InstalmentPlan.h"

#include <functional>
#include <sstream>

namespace qvsim {

namespace docs = qv::mainwin::docs;
// Ids of rows these commands keep for themselves. The edited client, products, supplier and unit
// are inserted by the first step that finds them missing and stay for later steps, so a step must
// expect values an earlier one left behind.
constexpr int BalanceClient = 60, EditedClient = 61, EditedProduct = 80, SizedProduct = 81, EditedSupplier = 62,
              EditedUnit = 901;

// Indexed by StaleBalance::meanwhile, in the same order as the change[] statements in its run;
// entry 0 is the case where the other till does nothing. A new case needs an entry in both arrays
// and a higher bound in choice.
inline const char *const BalanceMeanwhile[] = {"nothing", "split 150 off", "applied to a sale", "cancelled"};
// Same order as change[] in StaleReceiptMark::run. StaleReceiptMark::apply also relies on the
// numbers: cases 0 and 2 are the ones in which the receipt ends paid.
inline const char *const ReceiptMeanwhile[] = {"nothing", "payment cancelled", "payment paid", "note raised to 100"};

// One of n choices, each as likely at any size: a range scaled by the size
// would leave the later ones out of every short run.
inline int choice(int n) { return *rc::gen::resize(100, rc::gen::inRange(0, n)); }

// A command as its step is shown.
inline std::string shownAs(const Command &c)
{
    std::ostringstream os;
    c.show(os);
    return os.str();
}

// One of the other tills runs `change` on the row of `key`. When the step counts
// it as a change this till's commit must meet, what the window read (`read`)
// must differ after it: a write of what the row already held changes nothing,
// and the refusal expected of the program would be the simulator's own fault.
inline void otherTillChanges(const std::string &command, int till, const QString &read, const QVariantList &key,
                             const std::function<void()> &writes, bool counted = true)
{
    // Read before the writes, with the query that stands for what the window holds. The same key
    // is bound again below, so the two texts can differ only through what happened to that row.
    const QString before = value(read, key).toString();
    writes();
    // With `counted` false the comparison is skipped, because the step expects its save to go
    // through in spite of the change. A sale met by a cost-only product edit is such a case: the
    // stock moves, but the save does not write it.
    if (counted && value(read, key).toString() == before)
        RC_FAIL(command + ": " + tillName(till) + "'s change left what this till's window read as it was (" +
                before.toStdString() + "), so the simulator expects a refusal for no change");
}
// The form for a change that is a single statement. Here the third argument is the change and the
// query comes last, while the form above takes the query third; both are strings, so swapping them
// compiles. The key is bound to both statements, so their placeholders must match it.
inline void otherTillChanges(const std::string &command, int till, const QString &change, const QVariantList &key,
                             const QString &read, bool counted = true)
{
    otherTillChanges(
        command, till, read, key, [&] { onTill(till, change, key); }, counted);
}

// Another till runs `change` on the row of `key` (nothing when it is empty) and
// then `save` commits what this till read before: it goes through exactly when
// nothing was changed, and a refused one leaves the other till's row as it was.
inline qv::CheckedSave commitAfter(const std::string &command, int till, const char *change, const QVariantList &key,
                                   const QString &row, const std::function<qv::CheckedSave()> &save)
{
    // An empty string, not a null pointer, means that the other till does nothing: the first
    // character is read here and again in the checks below.
    if (*change)
        otherTillChanges(command, till, QString::fromLatin1(change), key, row);
    // Taken after the other till's change and before the save, so it holds that till's version of
    // the row. Taken any earlier, the comparison after a refusal would fail on the other till's
    // own change.
    const QString left = value(row, key).toString();
    const qv::CheckedSave saved = save();
    if (*change)
        RC_ASSERT(value(row, key).toString() == left);
    // The outcome is checked from both sides: saved exactly when there was no change, and refused
    // for a change meanwhile exactly when there was one. A save that failed for some other reason
    // would pass the first check in a changed case but not the second.
    RC_ASSERT(saved.saved() == !*change);
    RC_ASSERT(saved.changedMeanwhile() == (*change != 0));
    return saved;
}
// For a step that draws no till of its own: till 0 makes the change, and the command's shown form
// names the step in a failure.
inline qv::CheckedSave commitAfter(const Command &by, const char *change, const QVariantList &key, const QString &row,
                                   const std::function<qv::CheckedSave()> &save)
{
    return commitAfter(shownAs(by), 0, change, key, row, save);
}
// As a step that does not name itself: the change it makes stands for it.
inline qv::CheckedSave commitAfter(const char *change, const QVariantList &key, const QString &row,
                                   const std::function<qv::CheckedSave()> &save)
{
    return commitAfter(std::string("the step whose other till runs \"") + change + "\"", 0, change, key, row, save);
}

// How a step names the till that changed its rows, when one did.
inline std::string byTill(bool changed, int till)
{
    // The text starts with its own space and is empty when no till changed anything, so a show
    // method can append it without a condition of its own.
    return changed ? std::string(" by ") + tillName(till) : std::string();
}

// Checked after every stale command, beside the ledger.
inline void checkStaleRows()
{
    // A split takes money off the stored balance, so two splits that both started from the same
    // amount could take out more than there was: 200 and 150 off a balance of 300 would leave -50.
    invariant(number("select count(*) from saldos where monto < 0") == 0, "no balance in favour below zero");
    // Each plan has one instalment numbered 1, so two such rows for the same document mean that
    // two tills each stored a plan. Later instalments carry other numbers and do not count here.
    invariant(number("select count(*) from (select id_doc from documents_corrida where tipo_cobro = 1 and seq = 1 "
                     "group by id_doc having count(*) > 1)") == 0,
              "a document has one instalment plan");
    // The coalesce matters for a note without a paid receipt: its sum would be null, the
    // comparison would not be true, and a note wrongly marked paid would escape the count. With
    // it, a paid note of 100 with receipts of 40 is found, as 100 > 40.
    invariant(number("select count(*) from documents d where d.id_class = 1 and d.id_status = 1 and "
                     "d.amount_total > (select coalesce(sum(p.monto), 0) from documents_cred_payment p where "
                     "p.id_doc = d.id and p.status = 1)") == 0,
              "a receipt's note is marked paid only when its paid receipts reach its total");
}

// A row of the other till's own kind: a document outside the model's notes, with a folio no sale takes.
inline int otherDocument(int docClass, int status, const char *total)
{
    // The total is written as the amount owed too, with nothing paid, so the document starts fully
    // open whatever status it is given. A caller that needs another balance updates the row
    // afterwards.
    const int id = qv::insertReturning(dmData->dbQXV2(),
                                       QStringLiteral("insert into documents (id_class, id_status, id_client, "
                                                      "amount_total, amount_saldo, amount_payment) values (?, ?, 1, ?, "
                                                      "?, 0)"),
                                       {docClass, status, QString::fromLatin1(total), QString::fromLatin1(total)},
                                       QStringLiteral("id"))
                       .toInt();
    // The folio comes from the id, which is known only once the row is in. Negating it keeps the
    // documents apart from one another and from positive folios: id 57 gets folio -57.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update documents set doc_no = -id where id = ?"), {id});
    return id;
}

// "Saldos a favor": a listed balance of 300 is split, cancelled or paid into a
// sale of 348 while another till splits, applies or cancels it.
struct StaleBalance : Command {
    // The member initialisers do the drawing, so constructing the command is what generates the
    // step. The till is drawn even when nothing will be changed; show then leaves it out.
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    int action = choice(3); // 0 split 200 off, 1 cancel, 2 sell with it
    // The rule is the same for the three actions: a split, an application or a cancellation by the
    // other till each alters the amount or the flag that this till read, so each of them must stop
    // the commit.
    bool saved() const { return meanwhile == 0; }
    void apply(Model &m) const override
    {
        // Only a completed sale reaches the model. Splitting or cancelling the balance changes
        // rows of BalanceClient that the model does not follow, and a refused action must leave no
        // trace at all.
        if (action != 2 || !saved())
            return;
        // Three pieces at 116.00, which is 100 plus 16 % tax, make the 348 that run sells. The
        // figures here and the document built in run must be changed together, or the ledger check
        // fails.
        MDoc d = paidNote(Goods::Plain, 3, 11600);
        d.paidAtSale = Currency::fromUnits(48); // the rest came from the balance
        m.docs.push_back(d);
        // The same three pieces as the sale line in run; the model's stock is compared with the
        // shop's afterwards.
        m.plainStock -= 3;
    }
    void run(const Model &m, Shop &s) const override
    {
        // A new balance for each step, open (f_aplicate 0) and worth 300, so that nothing an
        // earlier step split, applied or cancelled can affect this one.
        const int id = qv::insertReturning(dmData->dbQXV2(),
                                           QStringLiteral("insert into saldos (id_cliente, fecha, monto, id_tipo, "
                                                          "f_aplicate, id_doc_generate) values (?, current_date, 300, "
                                                          "2, 0, 0)"),
                                           {BalanceClient}, QStringLiteral("id"))
                           .toInt();
        // The row is taken from the list, as the window has it, and before the other till's turn.
        // This copy, with its amount of 300, is what the commit later brings back; reading it
        // after the change would leave nothing stale to detect.
        qv::sales::SaldoRow listed;
        for (const qv::sales::SaldoRow &r : qv::sales::loadSaldos(dmData->dbQXV2(), BalanceClient, true))
            if (r.id == id)
                listed = r;
        // Fails when the loop found no match, so the step cannot go on with an empty row in place
        // of the listed balance.
        RC_ASSERT(listed.id == id);
        // Entry 0 is a placeholder that is not run, since the change is made only for `meanwhile`
        // above 0. The split leaves 150 in the row, the other two leave the amount and set the
        // flag to 1 or 2.
        const char *change[] = {"", "update saldos set monto = monto - 150 where id = ?",
                                "update saldos set f_aplicate = 1 where id = ?",
                                "update saldos set f_aplicate = 2 where id = ?"};
        // Amount and flag together, because a split shows only in the first and an application or
        // cancellation only in the second.
        const QString row = QStringLiteral("select monto || '/' || f_aplicate from saldos where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(change[meanwhile]), {id}, row);
        // Read after the other till's turn: when the action is refused, the row must still hold
        // exactly this.
        const QString left = value(row, {id}).toString();
        bool changed = false;
        if (action == 2) {
            // The ready-made note serves as a base; its lines, tax totals, tenders and amounts are
            // replaced below. Whatever is not replaced stays as the helper set it, so a change to
            // the helper can reach this sale.
            qv::checkout::DocumentInput in = qvtest::mixedNote();
            in.lines = {qvtest::saleLine(1, PlainProduct, QStringLiteral("SENCILLO"), 3, "100", "16")};
            in.taxTotals.clear();
            in.tenders = {};
            in.sub = Currency::fromUnits(300);
            in.tax = Currency::fromUnits(48);
            in.total = Currency::fromUnits(348);
            // The tenders must add up to the total: 48 in cash and the listed 300 from the balance
            // give 348, with nothing received beyond that and no change due.
            in.tenders[qv::checkout::Efectivo] = Currency::fromUnits(48);
            in.received = in.change = Currency();
            in.balanceAmount = listed.monto;
            // The amount goes in as it was listed, not as it is stored now. After the other till's
            // split the row holds 150 while this still says 300, and the sale must be refused.
            in.balances = {{listed.id, listed.id_doc, listed.monto}};
            const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
            RC_ASSERT(r.ok() == saved());
            changed = r.changedMeanwhile;
            if (r.ok()) {
                // apply adds one note to the model, so the shop gets its id at the same position,
                // with the id of its single line in `parts`. Leaving out either one would shift
                // later steps to the wrong document.
                s.docs.push_back(r.id);
                s.parts.push_back({value("select id from documents_parts where id_doc = ?", {r.id}).toInt()});
                // The balance has to be flagged as applied and tied to this very sale; a balance
                // applied to some other document gives another id, and one still open gives no
                // row.
                RC_ASSERT(value("select id_doc_aplicate from saldos where id = ? and f_aplicate = 1", {id}).toInt() ==
                          r.id);
            }
        } else {
            const qv::CheckedSave r = action == 0 ? qv::sales::splitBalance(*dmData, listed, Currency::fromUnits(200),
                                                                            QDate::currentDate())
                                                  : qv::sales::cancelBalance(*dmData, listed, QDate::currentDate(), 1);
            RC_ASSERT(r.saved() == saved());
            changed = r.changedMeanwhile();
            // The listed row itself is checked: splitting 200 off 300 leaves 100 in it, still
            // open, while a cancellation keeps the 300 and sets the flag to 2.
            if (r.saved())
                RC_ASSERT(value("select monto || '/' || f_aplicate from saldos where id = ?", {id}).toString() ==
                          QString::fromLatin1(action == 0 ? "100.0000/0" : "300.0000/2"));
        }
        // Both branches bring their answer here: a refusal must be reported as a change meanwhile,
        // not as some other failure.
        RC_ASSERT(changed == !saved());
        if (changed)
            RC_ASSERT(value("select monto || '/' || f_aplicate from saldos where id = ?", {id}).toString() == left);
        // The model passed to run is the state before the step and is const, so the expected state
        // is worked out on a copy before the ledger is compared.
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleBalance("
           << (action == 0   ? "split"
               : action == 1 ? "cancel"
                             : "sell")
           << " while " << BalanceMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

// "&Aplicar" on a return: the question about its cash is open while another
// till hands the same cash back, or does nothing.
struct StaleReturnRefund : Command {
    int till = choice(OtherTills);
    bool otherRefunds = *rc::gen::arbitrary<bool>();
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        // A return worth 50 and the open balance row that stands for its cash. Both are new for
        // this step, so one that is already refunded cannot turn up again.
        const int ret = otherDocument(6, 3, "50");
        const int balance = qv::insertReturning(dmData->dbQXV2(),
                                                QStringLiteral("insert into saldos (id_cliente, monto, id_tipo, "
                                                               "f_aplicate, id_doc_generate) values (1, 50, 0, 0, ?)"),
                                                {ret}, QStringLiteral("id"))
                                .toInt();
        // What the question on screen is based on. It is kept and handed to the refund below,
        // which must notice that the row is no longer as it was offered.
        const docs::ReturnRefund offered = docs::returnRefund(*dmData, ret);
        RC_ASSERT(offered.balance == balance && offered.pending);
        // The other till's refund carries a fixed date so that its row can be recognised later.
        // Both tills set the flag to 1, so the flag alone would not tell whose refund stands.
        if (otherRefunds)
            otherTillChanges(shownAs(*this), till,
                             QStringLiteral("update saldos set f_aplicate = 1, datecambio = '2026-01-02' where id = ?"),
                             {balance},
                             QStringLiteral("select f_aplicate || '/' || coalesce(cast(datecambio as varchar(24)), '') "
                                            "from saldos where id = ?"));
        const docs::Refund r = docs::refundReturnCash(*dmData, ret, offered);
        RC_ASSERT(r == (otherRefunds ? docs::Refund::ChangedMeanwhile : docs::Refund::Refunded));
        // Holds in both cases, since one of the two tills has handed the cash back. The date check
        // that follows shows that the late refund did not write over the earlier one.
        RC_ASSERT(value("select f_aplicate from saldos where id = ?", {balance}).toInt() == 1);
        if (otherRefunds)
            RC_ASSERT(value("select datecambio from saldos where id = ?", {balance}).toDate() == QDate(2026, 1, 2));
        // Asked again after the refund, the return must offer nothing more, whichever till paid;
        // otherwise the same 50 could be handed out twice.
        RC_ASSERT(!docs::returnRefund(*dmData, ret).pending);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleReturnRefund(" << (otherRefunds ? std::string(tillName(till)) + " refunds first" : "alone") << ")";
    }
};

// "Estatus pagado" on a receipt of 40 for a note of 40, listed pending, while
// another till cancels or pays the receipt or raises the note to 100.
struct StaleReceiptMark : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    // The receipt ends paid when marked or paid meanwhile: its money is the till's.
    void apply(Model &m) const override
    {
        // Marked here (0) or paid by the other till (2), the receipt brings in its 40 once.
        // Cancelled (1) it brings nothing, and with the note raised (3) the mark is refused, so
        // the receipt stays pending.
        if (meanwhile == 0 || meanwhile == 2)
            m.otherMoney += Currency::fromUnits(40);
    }
    void run(const Model &m, Shop &s) const override
    {
        // The note and its one receipt are both for 40, so marking the receipt is just enough to
        // settle the note.
        const int doc = otherDocument(1, 0, "40");
        const int payment = qv::insertReturning(dmData->dbQXV2(),
                                                QStringLiteral("insert into documents_cred_payment (id_doc, monto, "
                                                               "fecha, id_user, status, st_pago) values (?, 40, "
                                                               "current_date, 1, 0, 0)"),
                                                {doc}, QStringLiteral("id"))
                                .toInt();
        // The three statements take the document's id, including the two that change the receipt:
        // the note has a single receipt, so id_doc is enough to find it.
        const char *change[] = {"", "update documents_cred_payment set status = 2 where id_doc = ?",
                                "update documents_cred_payment set status = 1 where id_doc = ?",
                                "update documents set amount_total = 100, amount_saldo = 100 where id = ?"};
        // Receipt status, note status and amount owed in one text. The join gives one row because
        // the note has one receipt, and each of the other till's changes alters at least one of
        // the three parts.
        const QString state = QStringLiteral("select p.status || '/' || d.id_status || '/' || d.amount_saldo from "
                                             "documents d join documents_cred_payment p on p.id_doc = d.id where d.id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(change[meanwhile]), {doc}, state);
        const QString left = value(state, {doc}).toString();
        const docs::MarkPaidResult r = docs::markReceiptPaid(*dmData, payment, doc, 0, Currency::fromUnits(40));
        // Unchanged, the receipt's 40 covers the note's 40, so the state must read 1/1/0.0000:
        // receipt paid, note paid, nothing owed. Otherwise the state must stay as the other till
        // left it; a receipt of 40 no longer settles a note raised to 100.
        if (meanwhile == 0) {
            RC_ASSERT(r.outcome == docs::MarkPaid::Marked);
            RC_ASSERT(value(state, {doc}).toString() == QStringLiteral("1/1/0.0000"));
        } else {
            RC_ASSERT(r.outcome == docs::MarkPaid::ChangedMeanwhile);
            RC_ASSERT(value(state, {doc}).toString() == left);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleReceiptMark(while " << ReceiptMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

// The instalment plan of a credit note drawn up on one till while another till
// stores its own plan for the same note: before this till asks for the down
// payment, while that window is open, or not at all.
struct StalePlan : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(3); // 0 nothing, 1 before, 2 during the down payment
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        const int doc = otherDocument(0, 0, "500");
        // The plan being drawn up lives in this local table, so it is emptied first: rows left
        // from another step would otherwise be part of this plan.
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from DOCUMENTS_CORRIDA"));
        // The local rows add up to the note's 500: this one for 100 with tipo_cobro 0, and the
        // instalment below for 400 with tipo_cobro 1. The checks at the end count only the second
        // kind.
        qvtest::exec(dmData->dbLocal(),
                     QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, total_cobrar, tipo_cobro) values (-1, 100, 0)"));
        qvtest::exec(dmData->dbLocal(),
                     QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, date_corrida, monto, recargo, total_cobrar, "
                                    "tipo_cobro, perc_moratorio, estatus) values (1, '2027-01-15', 400, 0, 400, 1, 0, 0)"));
        // One instalment of the whole 500, so that its sum tells it from this till's plan of 400
        // when the stored rows are read back.
        const QString otherPlan = QStringLiteral("insert into documents_corrida (id_doc, tipo_cobro, seq, monto, "
                                                 "total_cobrar, estatus) values (?, 1, 1, 500, 500, 0)");
        // Before any plan is stored the sum is null and would make the whole text null; the
        // coalesce gives "0/0", which then differs from the other till's "1/500.0000".
        const QString plan = QStringLiteral("select count(*) || '/' || coalesce(sum(monto), 0) from documents_corrida "
                                            "where id_doc = ? and tipo_cobro = 1");
        if (meanwhile == 1)
            otherTillChanges(shownAs(*this), till, otherPlan, {doc}, plan);
        // Stands in for the down payment window. In case 2 the other till stores its plan while
        // this call is running, so a check made only before the window opens would miss it. It
        // returns true and leaves its output arguments untouched.
        const auto downPayment = [&](int, Currency, bool, const QString &, int &, QDate &) {
            if (meanwhile == 2)
                otherTillChanges(shownAs(*this), till, otherPlan, {doc}, plan);
            return true;
        };
        const qv::checkout::PlanResult r = qv::checkout::storeInstalmentPlan(doc, false, {}, downPayment);
        RC_ASSERT(r == (meanwhile == 0 ? qv::checkout::PlanResult::Stored : qv::checkout::PlanResult::ChangedMeanwhile));
        // One plan must be stored whichever till wins: this till's 400 when it was alone, the
        // other till's 500 in both other cases. A count of 2 would mean that both went in.
        RC_ASSERT(value("select count(*) || '/' || sum(monto) from documents_corrida where id_doc = ? and tipo_cobro = 1",
                        {doc}).toString() == QString::fromLatin1(meanwhile == 0 ? "1/400.0000" : "1/500.0000"));
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StalePlan("
           << (meanwhile == 0   ? "alone"
               : meanwhile == 1 ? "another plan stored first"
                                : "another plan stored during the down payment")
           << byTill(meanwhile > 0, till) << ")";
    }
};

// Same order as other[] in StaleProductEdit::run; saved() depends on case 1 being the sale.
inline const char *const ProductMeanwhile[] = {"nothing", "sold 2", "cost changed", "renamed"};

// "Datos de producto" open on a product while another till sells it, changes
// its cost or renames it; the save changes its cost, and with the stock box
// edited its stock too. Only what the save writes must be as loaded.
struct StaleProductEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    bool directStock = *rc::gen::arbitrary<bool>();
    // A sale changes only the stock, so it stops the save only when this window writes the stock
    // too. A changed cost or name always stops it, because the save would put the old value back.
    bool saved() const { return meanwhile == 0 || (meanwhile == 1 && !directStock); }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        if (value("select count(*) from products where id = ?", {EditedProduct}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, price_cost, inv_qty, "
                                        "b_activate, id_unit, id_prov) values (?, 'E80', 'E80', 'EDITADO', 10, 5, 1, "
                                        "1, 1)"),
                         {EditedProduct});
        const auto stored = qv::products::loadProduct(dmData->dbQXV2(), EditedProduct);
        RC_ASSERT(stored.has_value());
        qv::products::SaveRequest change;
        change.tag = 1;
        // Two readings of the same product: the record, which is edited below, and the columns as
        // loaded, which stay untouched and are what the save is checked against.
        change.record = *stored;
        change.loaded = qv::products::productAsLoaded(dmData->dbQXV2(), EditedProduct);
        change.codeOld = stored->code;
        change.barcodeOld = stored->barcode;
        change.record.cost = stored->cost + Currency::fromUnits(1);
        // Set in both variants, but meant to count only with directStock. A cost-only save that
        // wrote this 9 would be caught by the stock check at the end.
        change.record.invQty = 9;
        change.sw.directStock = directStock;
        // The rename switches between two names because the product outlives the step; a fixed
        // name would change nothing the second time and otherTillChanges would fail the run.
        const char *other[] = {
            "", "update products set inv_qty = inv_qty - 2 where id = ?",
            "update products set price_cost = price_cost + 5 where id = ?",
            "update products set desc_short = iif(desc_short = 'RENOMBRADO', 'RENOMBRADO 2', 'RENOMBRADO') "
            "where id = ?"};
        const QString row = QStringLiteral("select price_cost || '/' || inv_qty || '/' || desc_short from products "
                                           "where id = ?");
        // The change is counted only when a refusal is expected. A sale beside a cost-only save is
        // let through, so it need not be proved to alter what the save checks.
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {EditedProduct}, row,
                             !saved());
        const QString left = value(row, {EditedProduct}).toString();
        // The stock after the other till's turn, not as loaded. With 5 loaded and 2 sold, a
        // cost-only save must leave 3; going back to 5 would undo the sale.
        const double stockLeft = number("select inv_qty from products where id = ?", {EditedProduct});
        const qv::products::SaveResult r = qv::products::saveProduct(*dmData, change);
        RC_ASSERT(r.ok == saved());
        RC_ASSERT(r.changedMeanwhile == !saved());
        if (saved()) {
            RC_ASSERT(amount("select price_cost from products where id = ?", {EditedProduct}) == change.record.cost);
            RC_ASSERT(number("select inv_qty from products where id = ?", {EditedProduct}) ==
                      (directStock ? 9 : stockLeft));
        } else {
            RC_ASSERT(value(row, {EditedProduct}).toString() == left);
        }
        // Cleared so that no working rows of this local table carry over to the next step.
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from prices_shadow"));
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleProductEdit(" << (directStock ? "stock typed" : "cost only") << " while "
           << ProductMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

// Same order as other[] in StaleClientEdit::run; saved() takes the first two, nothing and a
// purchase, as harmless.
inline const char *const ClientMeanwhile[] = {"nothing", "bought", "credit limit changed", "renamed"};

// The client editor open while another till sells to the client, changes its
// credit limit or renames it; the save changes its phone.
struct StaleClientEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    int phoneNumber = *rc::gen::inRange(1000000, 9999999);
    // A purchase only sets the date of the last one, which this save must tolerate. The credit
    // limit and the name are among what the editor writes back, so a change to either has to stop
    // it.
    bool saved() const { return meanwhile <= 1; }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        if (value("select count(*) from cat_clients where id = ?", {EditedClient}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_clients (id, name, b_main, limit_credito) values (?, "
                                        "'CLIENTE EDITADO', 0, 100)"),
                         {EditedClient});
        qv::acct::ClientRecord r = qv::acct::loadClient(dmData->dbQXV2(), EditedClient);
        const qv::ReadCheck::Columns loaded = qv::acct::clientAsLoaded(dmData->dbQXV2(), EditedClient);
        const QString phone = QString::number(phoneNumber);
        r.phone1 = phone;
        const char *other[] = {
            "", "update cat_clients set date_lastcompra = current_date where id = ?",
            "update cat_clients set limit_credito = limit_credito + 50 where id = ?",
            "update cat_clients set name = iif(name = 'CLIENTE OTRO', 'CLIENTE EDITADO', 'CLIENTE OTRO') "
            "where id = ?"};
        // The purchase date is not part of this text, so a purchase leaves it the same. That is
        // why such a change is passed below as not counted.
        const QString row = QStringLiteral("select name || '/' || limit_credito || '/' || coalesce(phone_1, '') from "
                                           "cat_clients where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {EditedClient}, row,
                             !this->saved());
        const QString left = value(row, {EditedClient}).toString();
        // This local hides the method of the same name, hence the this-> in the checks that
        // compare the outcome with the expected one.
        const qv::acct::ClientSave saved = qv::acct::saveClient(*dmData, r, true, QDate::currentDate(), loaded);
        RC_ASSERT(saved.ok == this->saved());
        RC_ASSERT(saved.changedMeanwhile == !this->saved());
        if (saved.ok)
            RC_ASSERT(value("select phone_1 from cat_clients where id = ?", {EditedClient}).toString() == phone);
        else
            RC_ASSERT(value(row, {EditedClient}).toString() == left);
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleClientEdit(while " << ClientMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

// A window that writes back what it read: its row is set up once, read as the
// window reads it, changed or not by another till, and saved. A save is refused
// exactly when the other till changed something it writes, and then leaves the
// other till's row as it was.
inline void expectStaleSave(bool saved, bool shouldSave, const QString &row, const QVariantList &key,
                            const QString &left)
{
    // The refused case needs the row as read after the other till's change and before the save;
    // the caller takes `left` at that point. What a successful save wrote is for the caller to
    // check.
    RC_ASSERT(saved == shouldSave);
    if (!saved)
        RC_ASSERT(value(row, key).toString() == left);
}

inline const char *const SupplierMeanwhile[] = {"nothing", "renamed", "e-mail changed"};

// "Proveedores": the editor open on a supplier while another till renames it or
// changes its e-mail; the save changes its phone.
struct StaleSupplierEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(3);
    int phoneNumber = *rc::gen::inRange(1000000, 9999999);
    // Has to be declared because the constructor below would suppress it. This one draws the step
    // through the member initialisers.
    StaleSupplierEdit() = default;
    // Builds a fixed step: the given values replace the member initialisers, so nothing is drawn
    // and the case can be run by itself.
    StaleSupplierEdit(int change, int phone, int by = 0) : till(by), meanwhile(change), phoneNumber(phone) {}
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        if (value("select count(*) from cat_provs where id = ?", {EditedSupplier}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_provs (id, name, rfc) values (?, 'PROVEEDOR EDITADO', "
                                        "'XAXX010101000')"),
                         {EditedSupplier});
        qv::products::SupplierRow r;
        RC_ASSERT(qv::products::loadSupplier(*dmData, EditedSupplier, r));
        // Taken before the phone is edited and before the other till's turn, so the save can
        // compare the stored supplier with what this editor opened on.
        const qv::ReadCheck::Columns loaded = qv::products::supplierAsLoaded(dmData->dbQXV2(), EditedSupplier);
        r.phone1 = QString::number(phoneNumber);
        const char *other[] = {"",
                               "update cat_provs set name = iif(name = 'OTRO PROVEEDOR', 'PROVEEDOR EDITADO', "
                               "'OTRO PROVEEDOR') where id = ?",
                               "update cat_provs set email = iif(email = 'otra@tienda.mx', 'compras@tienda.mx', "
                               "'otra@tienda.mx') where id = ?"};
        // The supplier is inserted without e-mail or phone. Without the coalesce a single null
        // would blank the whole text, and a rename would seem to change nothing.
        const QString row = QStringLiteral("select name || '/' || coalesce(email, '') || '/' || coalesce(phone_1, '') "
                                           "from cat_provs where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {EditedSupplier}, row);
        const QString left = value(row, {EditedSupplier}).toString();
        const qv::products::SupplierOutcome saved = qv::products::saveSupplier(*dmData, r, loaded);
        expectStaleSave(saved.ok, meanwhile == 0, row, {EditedSupplier}, left);
        if (saved.ok)
            RC_ASSERT(value("select phone_1 from cat_provs where id = ?", {EditedSupplier}).toString() == r.phone1);
        else
            RC_ASSERT(saved.message == qv::ChangedMeanwhileMessage);
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleSupplierEdit(while " << SupplierMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

inline const char *const RightsMeanwhile[] = {"nothing", "a right granted", "every right revoked"};

// "Empleados": the editor open on a cashier while another administrator grants
// or revokes rights; the save changes the phone and keeps the rights it shows.
struct StaleEmployeeRights : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(3);
    int phoneNumber = *rc::gen::inRange(1000000, 9999999);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        const QString user = QStringLiteral("cajero_sim");
        if (value("select count(*) from cat_employees where username = ?", {user}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_employees (name, username, uprivs) values ('CAJERO', ?, ?)"),
                         {user, 1 << 17});
        const int id = value("select id from cat_employees where username = ?", {user}).toInt();
        // The rights go back to the starting value at each step, since an earlier one may have
        // left them granted or at 0. Revoking rights that are already 0 would change nothing, and
        // otherTillChanges would report it.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set uprivs = ? where id = ?"), {1 << 17, id});
        qv::products::EmployeeRow r;
        RC_ASSERT(qv::products::loadEmployee(*dmData, id, r));
        qv::products::EmployeeSaveContext context;
        // The rights as the editor opened on them go along with the save, next to the loaded
        // columns, so rights changed by another administrator are not silently replaced by the
        // ones on screen.
        context.originalRights = r.uprivs;
        context.loaded = qv::products::employeeAsLoaded(dmData->dbQXV2(), id);
        r.phone = QString::number(phoneNumber);
        // Adding 16 sets a single bit, because the reset above leaves that bit clear: 131072
        // becomes 131088. On rights that already had it, the addition would carry into other bits.
        const char *other[] = {"", "update cat_employees set uprivs = uprivs + 16 where id = ?",
                               "update cat_employees set uprivs = 0 where id = ?"};
        const QString row = QStringLiteral("select uprivs || '/' || coalesce(phone, '') from cat_employees where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {id}, row);
        const QString left = value(row, {id}).toString();
        const qv::products::EmployeeOutcome saved = qv::products::saveEmployee(*dmData, r, QString(), context);
        expectStaleSave(saved.ok, meanwhile == 0, row, {id}, left);
        RC_ASSERT(saved.changedMeanwhile == (meanwhile != 0));
        // After a save the rights must still be 1 << 17, that is 131072, beside the new phone:
        // editing the phone must not grant or remove anything.
        if (saved.ok)
            RC_ASSERT(value(row, {id}).toString() == QStringLiteral("%1/%2").arg(1 << 17).arg(r.phone));
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleEmployeeRights(while " << RightsMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

inline const char *const CompanyMeanwhile[] = {"nothing", "renamed", "phone changed", "a quote numbered"};

// "Empresa": the company editor open while another till renames the company,
// changes its phone or numbers a quote; the save changes the trade name. A
// counter it does not change is not its to check.
struct StaleCompanyEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    int alias = *rc::gen::inRange(0, 1000);
    // The quote counter moves while the editor is open and is not edited here, so case 3 goes
    // through. A new name or phone from the other till is what the save would overwrite, so those
    // two are refused.
    bool saved() const { return meanwhile == 0 || meanwhile == 3; }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        qv::company::CompanyRow r;
        RC_ASSERT(qv::company::loadCompany(dmData->dbQXV2(), 1, &r));
        // Copied before the edit, so the pair given to the save differs only in the trade name.
        // Copied after it, the save could not tell what the user changed.
        const qv::company::CompanyRow loaded = r;
        r.aliasComercial = QStringLiteral("SUCURSAL %1").arg(alias);
        const char *other[] = {"",
                               "update cat_company set nombre = iif(nombre = 'OTRA EMPRESA', 'EMPRESA', "
                               "'OTRA EMPRESA') where id = ?",
                               "update cat_company set telefono = iif(telefono = '6180000001', '6180000002', "
                               "'6180000001') where id = ?",
                               "update cat_company set id_quote = coalesce(id_quote, 0) + 1 where id = ?"};
        const QString row = QStringLiteral("select nombre || '/' || coalesce(telefono, '') || '/' || "
                                           "coalesce(alias_comercial, '') || '/' || coalesce(id_quote, 0) from "
                                           "cat_company where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {1}, row, !saved());
        const QString left = value(row, {1}).toString();
        const qv::company::SaveOutcome out = qv::company::saveCompany(dmData->dbQXV2(), r, loaded, {});
        // Ruled out first, because the next check treats whatever is not Saved as a refusal: a
        // failed write would otherwise pass for one in the cases where a refusal is expected.
        RC_ASSERT(out != qv::company::SaveOutcome::Failed);
        expectStaleSave(out == qv::company::SaveOutcome::Saved, saved(), row, {1}, left);
        if (saved())
            RC_ASSERT(value("select alias_comercial from cat_company where id = 1").toString() == r.aliasComercial);
        else
            RC_ASSERT(out == qv::company::SaveOutcome::ChangedMeanwhile);
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleCompanyEdit(while " << CompanyMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

inline const char *const UnitMeanwhile[] = {"nothing", "factor changed", "renamed", "deleted"};

// A catalogue's editor ("Unidad de medida") open on a unit while another till
// changes its factor, renames or deletes it; the save changes its key.
struct StaleCatalogueEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    int key = *rc::gen::inRange(100, 1000);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        // Needed at each step and not only the first, since case 3 deletes the unit: the next step
        // puts it back with its first values.
        if (value("select count(*) from cat_units where id = ?", {EditedUnit}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_units (id, name, factor, clave) values (?, 'CAJA SIM', 12, "
                                        "'XBX')"),
                         {EditedUnit});
        using namespace qv::products;
        const EditorDef &def = editorSpec(EditorKind::Unidad);
        const auto loadedRow = loadEditorRow(dmData->dbQXV2(), def, EditedUnit);
        RC_ASSERT(loadedRow.has_value());
        const qv::ReadCheck::Columns loaded = editorRowAsLoaded(dmData->dbQXV2(), def, EditedUnit);
        std::vector<QVariant> values = *loadedRow;
        // The values go by position, in the order of the editor's definition; index 2 is the
        // unit's key, as the check on clave below confirms. Reordering that definition would make
        // this edit another column.
        values[2] = QStringLiteral("K%1").arg(key);
        const char *other[] = {
            "", "update cat_units set factor = factor + 1 where id = ?",
            "update cat_units set name = iif(name = 'CAJON SIM', 'CAJA SIM', 'CAJON SIM') where id = ?",
            "delete from cat_units where id = ?"};
        // The max makes the query return one row even when the unit is gone, and the coalesce
        // turns its null into 'none'. A deletion thus shows as a change, and a refused save that
        // put the unit back would be noticed.
        const QString row = QStringLiteral("select coalesce(max(name || '/' || factor || '/' || clave), 'none') from "
                                           "cat_units where id = ?");
        if (meanwhile > 0)
            otherTillChanges(shownAs(*this), till, QString::fromLatin1(other[meanwhile]), {EditedUnit}, row);
        const QString left = value(row, {EditedUnit}).toString();
        const EditorOutcome saved = saveEditor(*dmData, def, 1, EditedUnit, values, {}, loaded);
        expectStaleSave(saved.ok, meanwhile == 0, row, {EditedUnit}, left);
        if (saved.ok)
            RC_ASSERT(value("select clave from cat_units where id = ?", {EditedUnit}).toString() == values[2].toString());
        else
            RC_ASSERT(saved.message == qv::ChangedMeanwhileMessage);
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleCatalogueEdit(while " << UnitMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

// "Configuración general" open while another administrator saves the size of
// the codes on the buttons; this window's save changes the size of their images.
struct StaleSettings : Command {
    int till = choice(OtherTills);
    bool otherSaves = *rc::gen::arbitrary<bool>();
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        using namespace qv::config;
        GeneralValues values = loadGeneralValues(dmData->dbQXV2());
        const qv::ReadCheck read = generalAsLoaded(dmData->dbQXV2());
        // The next size, wrapping from 9 to 0, so the value saved differs from the one read and
        // the final check proves that the save wrote it.
        setValue(values, QStringLiteral("N_SIZE_IMG"), (valueOf(values, QStringLiteral("N_SIZE_IMG")) + 1) % 10);
        const QString row = QStringLiteral("select coalesce(n_size_code, 0) || '/' || coalesce(n_size_img, 0) from "
                                           "config where id = ?");
        // The other administrator changes a different column of the same row, and a refusal is
        // still expected: this window holds the old code size, and saving it back would undo that
        // change.
        if (otherSaves)
            otherTillChanges(shownAs(*this), till,
                             QStringLiteral("update config set n_size_code = mod(coalesce(n_size_code, 0) + 1, 10) "
                                            "where id = ?"),
                             {1}, row);
        const QString left = value(row, {1}).toString();
        // The script is built from the values on screen and run under the check of what was read
        // before the other till's turn; building it from a fresh reading would hide the conflict.
        const qv::CheckedSave saved = qv::executeChecked(*dmData, read, saveGeneralScript(values));
        RC_ASSERT(saved.changedMeanwhile() == otherSaves);
        expectStaleSave(saved.saved(), !otherSaves, row, {1}, left);
        if (saved.saved())
            RC_ASSERT(value("select n_size_img from config where id = 1").toInt() ==
                      valueOf(values, QStringLiteral("N_SIZE_IMG")));
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleSettings("
           << (otherSaves ? std::string("an administrator on ") + tillName(till) + " saves first" : "alone") << ")";
    }
};

inline const char *const VariantMeanwhile[] = {"nothing", "a size sold", "renamed"};

// "Datos de producto" with its sizes and colours shown, open on a product while
// another till sells one of its sizes or renames it; the save changes its cost
// and writes the sizes' stock back with the product's as their sum.
struct StaleVariantEdit : Command {
    int till = choice(OtherTills);
    int meanwhile = choice(3);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        if (value("select count(*) from products where id = ?", {SizedProduct}).toInt() == 0) {
            // The stock of 8 is the sum of the two sizes inserted below at 4 each. The last check
            // of the step relies on this equality, so the figures must be changed together.
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, price_cost, inv_qty, "
                                        "b_activate, id_unit, id_prov, b_tallas_colores) values (?, 'T81', 'T81', 'PLAYERA', "
                                        "10, 8, 1, 1, 1, 1)"),
                         {SizedProduct});
            for (const char *size : {"CH", "M"})
                qvtest::exec(dmData->dbQXV2(),
                             QStringLiteral("insert into products_tallascolores (id_producto, clv_color, code_color, "
                                            "desc_, tallas, existencia, b_existe) values (?, 'R', '255', 'ROJO', ?, 4, "
                                            "1)"),
                             {SizedProduct, QString::fromLatin1(size)});
        }
        // The window edits the sizes in a local working copy. It is emptied before the product's
        // sizes are copied in, and again at the end, so that sizes from another step do not mix
        // with these.
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_tallascolores"));
        RC_ASSERT(qv::inventory::copyTallasColoreslocal(dmData->dbQXV2(), dmData->dbLocal(), SizedProduct));
        const auto stored = qv::products::loadProduct(dmData->dbQXV2(), SizedProduct);
        RC_ASSERT(stored.has_value());
        qv::products::SaveRequest change;
        change.tag = 1;
        change.record = *stored;
        change.loaded = qv::products::productAsLoaded(dmData->dbQXV2(), SizedProduct);
        // The sizes are rows of their own, so they get their own reading as loaded. Without it the
        // save could write back a size's stock from before the other till's sale.
        change.variantsLoaded = qv::products::variantsAsLoaded(dmData->dbQXV2(), SizedProduct);
        change.codeOld = stored->code;
        change.barcodeOld = stored->barcode;
        change.record.cost = stored->cost + Currency::fromUnits(1);
        change.sw.variantsShown = true;
        // A size that still has stock, since each sale step uses up one piece. When none is left
        // the query finds no row and this is 0; the sale is then skipped and the step counts as
        // unchanged.
        const int size = value("select first 1 id from products_tallascolores where id_producto = ? and existencia > 0 "
                               "order by id",
                               {SizedProduct})
                             .toInt();
        const QString row = QStringLiteral("select p.price_cost || '/' || p.inv_qty || '/' || p.desc_short || '/' || "
                                           "(select sum(existencia) from products_tallascolores where id_producto = "
                                           "p.id) from products p where p.id = ?");
        if (meanwhile == 1 && size > 0) {
            // A sale touches two rows, the size and its product, so it uses the form that takes a
            // function. Both go down by one, which keeps the product's stock equal to the sum of
            // its sizes.
            otherTillChanges(shownAs(*this), till, row, {SizedProduct}, [&] {
                onTill(till,
                       QStringLiteral("update products_tallascolores set existencia = existencia - 1 where id = ?"),
                       {size});
                onTill(till, QStringLiteral("update products set inv_qty = inv_qty - 1 where id = ?"), {SizedProduct});
            });
        } else if (meanwhile == 2) {
            otherTillChanges(shownAs(*this), till,
                             QStringLiteral("update products set desc_short = iif(desc_short = 'CAMISETA', 'PLAYERA', "
                                            "'CAMISETA') where id = ?"),
                             {SizedProduct}, row);
        }
        // Worked out from what really happened, not from `meanwhile` alone: a drawn sale with no
        // stock left changed nothing, and the save is then expected to go through.
        const bool changed = meanwhile == 2 || (meanwhile == 1 && size > 0);
        const QString left = value(row, {SizedProduct}).toString();
        const qv::products::SaveResult r = qv::products::saveProduct(*dmData, change);
        expectStaleSave(r.ok, !changed, row, {SizedProduct}, left);
        RC_ASSERT(r.changedMeanwhile == changed);
        // Saved or refused, the product's stock is its sizes' sum.
        RC_ASSERT(number("select inv_qty from products where id = ?", {SizedProduct}) ==
                  number("select sum(existencia) from products_tallascolores where id_producto = ?", {SizedProduct}));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from prices_shadow"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_tallascolores"));
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleVariantEdit(while " << VariantMeanwhile[meanwhile] << byTill(meanwhile > 0, till) << ")";
    }
};

} // namespace qvsim
