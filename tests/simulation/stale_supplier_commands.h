// An entry's editor, a supplier payment and a payment's cancellation opened on
// one till while another till changes the same product or entry, then
// committed: the stock enters once, an entry is never paid above what it owes
// and a payment is never cancelled twice.
#pragma once

#include "OtherTill.h"
#include "entry_window.h"
#include "online_commands.h"
#include "sales_commands.h"
#include "stale_commands.h"
#include "stock_commands.h"
#include "supplier_window.h"
#include "inventory/entries/EntryLines.h"
#include "inventory/transfer/CloudTransfers.h"
#include "inventory/supplierpay/SupplierPayments.h"

namespace qvsim {

namespace inv = qv::inventory;
constexpr int CreditSupplier = 63;

inline Currency centsOf(int cents) { return Currency::fromUnits(cents) / Currency::fromUnits(100); }
inline int centsIn(Currency c) { return int(std::llround(c.toDouble() * 100)); }

// The header of an entry bought from the supplier, paid at once or owed.
inline void creditSupplierOnFile()
{
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update or insert into cat_provs (id, name) values (?, 'PROVEEDOR "
                                                  "A CRÉDITO') matching (id)"),
                 {CreditSupplier});
}
inline inv::EntryHeader purchaseHeader(int status)
{
    creditSupplierOnFile();
    inv::EntryHeader h;
    h.date = QDate::currentDate();
    h.userId = 1;
    h.motiveId = 1;
    h.updateCost = false;
    if (status == 0)
        return h;
    h.provId = CreditSupplier;
    h.billNo = QStringLiteral("F-PROV");
    h.status = status;
    h.dueDate = h.date.addDays(30);
    h.tender = 0;
    h.compra = 1;
    return h;
}

// A supplier's entry the model follows: its row and the payments it has now.
inline void recordSupplierEntry(Shop &s, int id)
{
    s.supplierEntries.push_back(id);
    s.supplierPayments.emplace_back();
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id from depot_in_pagos where id_out = ? order by id"),
                          {id});
    while (q.next())
        s.supplierPayments.back().push_back(q.value(0).toInt());
}
inline void recordSupplierPayment(Shop &s, int entry)
{
    s.supplierPayments[entry].push_back(
        value("select max(id) from depot_in_pagos where id_out = ?", {s.supplierEntries[entry]}).toInt());
}

// An entry of plain goods bought from the supplier, for a payment window to open on.
struct BoughtEntry {
    int qty = 0, cents = 0;
    bool paidNow = false;
    Currency total() const { return centsOf(cents) * Currency::fromDouble(qty); }
    MSupplierEntry owed() const
    {
        MSupplierEntry e;
        e.total = total();
        if (paidNow) {
            e.paid = {total()};
            e.active = {true};
        }
        return e;
    }
    void apply(Model &m) const
    {
        m.plainStock += qty;
        m.entryNet[int(Goods::Plain)] += qty;
        m.supplierEntries.push_back(owed());
    }
    void run(Shop &s) const
    {
        inv::InItem l;
        l.id = 1;
        l.id_prod = PlainProduct;
        l.qty = qty;
        l.price = l.price_orig = l.precio_costo = centsOf(cents);
        l.total = total();
        l.desc_short = QStringLiteral("COMPRA");
        l.B_RECIBIDO = 1;
        const inv::SaveResult r = inv::saveInventoryEntry(*dmData, purchaseHeader(paidNow ? 1 : 2), {l});
        RC_ASSERT(r.id > 0);
        recordSupplierEntry(s, r.id);
    }
};
inline BoughtEntry boughtEntry(bool paidNow)
{
    return {*rc::gen::resize(100, rc::gen::inRange(1, 20)), 25 * *rc::gen::resize(100, rc::gen::inRange(1, 400)),
            paidNow};
}

// The cloud service holding one branch transfer of plain goods for this
// branch (operations 15 and 16), in place of the shop's cloud while an entry
// receives it: a transfer is finished once, and only once.
class TransferCloud {
public:
    static constexpr int Transfer = 12, Branch = 3;
    TransferCloud(Shop &s, int qty, int cents) : m_fake(CloudShared)
    {
        cloudOf(s); // the branch's key and the service's settings
        QSqlQuery held = qv::run(dmData->dbLocal(), QStringLiteral("select url_name from tbl_urlservices where id = 9"));
        RC_ASSERT(held.next());
        m_held = held.value(0).toString();
        const std::string line = "[{\"a\":1,\"b\":\"C10\",\"c\":\"B10\",\"d\":\"SENCILLO\",\"e\":" +
                                 std::to_string(qty) + ",\"f\":" + centsOf(cents).toString(2).toStdString() +
                                 ",\"g\":0,\"h\":\"MARCA\",\"i\":\"CAT\",\"j\":\"G1\",\"k\":\"G2\",\"l\":\"H87\","
                                 "\"m\":\"01010101\",\"n\":0,\"o\":0,\"p\":\"002\",\"q\":0,\"r\":\"\",\"s\":\"\","
                                 "\"t\":0,\"u\":0,\"v\":0,\"w\":0}]";
        m_fake.on("s9", [this, line](const Request &r) {
            std::lock_guard<std::mutex> g(m_lock);
            if (r["tipoLista"] == "15" && r["id_out"] == std::to_string(Transfer))
                return Reply{200, line};
            if (r["tipoLista"] == "16" && r["id_out"] == std::to_string(Transfer)) {
                ++m_marks;
                return Reply{200, m_finished++ == 0 ? "SAVE" : "NO"};
            }
            return Reply{200, "null"};
        });
        qvtest::exec(dmData->dbLocal(), QStringLiteral("update tbl_urlservices set url_name = ? where id = 9"),
                     {m_fake.url("s9")});
    }
    ~TransferCloud()
    {
        qvtest::exec(dmData->dbLocal(), QStringLiteral("update tbl_urlservices set url_name = ? where id = 9"), {m_held});
    }
    int marks()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_marks;
    }

private:
    FakeCloud m_fake;
    std::mutex m_lock;
    int m_finished = 0, m_marks = 0;
    QString m_held;
};

// "Guardar" on an entry of the plain or the lot product whose line was added
// (its cost and stock as shown), or of a branch transfer it received, before
// another till entered, took out, sold or re-costed the same product, received
// the same transfer, or did nothing. The entry is saved unless the transfer is
// already finished, or it updates costs with a cost the line took from the
// product as read (its cost or an average weighed against it) and another till
// re-costed the product: then nothing of it is written. A saved entry's stock
// enters once on top of the stock as it is then, the previous stock and
// previous cost it records are those it met, and its cost, when it updates
// costs, is the one the line carries.
inline const char *const EntryMeanwhile[] = {"nothing",       "another entry", "an output",
                                             "a sale",        "a cost change", "the same transfer received"};
inline const char *const EntryStatus[] = {"no purchase", "paid", "owed"};
struct StaleStockEntry : Command {
    bool lot = *rc::gen::arbitrary<bool>();
    bool transfer = !lot && *rc::gen::arbitrary<bool>(); // its line came from a branch transfer
    int qty = *rc::gen::resize(100, rc::gen::inRange(1, 30));
    int cents = choice(3) == 0 ? 0 : 25 * *rc::gen::resize(100, rc::gen::inRange(1, 2000)); // 0: the product's cost
    bool updateCost = *rc::gen::arbitrary<bool>();
    bool average = *rc::gen::arbitrary<bool>(); // "Actualizar producto con el costo promedio"
    int status = choice(3);
    int meanwhile = choice(transfer ? 6 : 5);
    StockEntry theirEntry;
    StockOutput theirOutput;
    int saleQty = *rc::gen::resize(100, rc::gen::inRange(1, 4));
    int otherCents = 25 * *rc::gen::resize(100, rc::gen::inRange(1, 2000));
    // "Entrada de producto" typed into, or its save alone; a transfer's download has no window here.
    bool inWindow = !transfer && choice(2) == 0;
    StaleStockEntry(bool lotGoods, int n, int typedCents, bool costs, bool averaged, int entryStatus, int what,
                    int otherTyped, bool window)
        : lot(lotGoods), transfer(false), qty(n), cents(typedCents), updateCost(costs), average(averaged),
          status(entryStatus), meanwhile(what), theirEntry(lotGoods, 1), theirOutput(1), saleQty(1),
          otherCents(otherTyped), inWindow(window)
    {
    }
    StaleStockEntry()
    {
        theirEntry.lot = lot;
        if ((status != 0 || transfer) && cents == 0)
            cents = 2500; // a purchase's total is known when it is typed, a transfer carries its cost
    }
    Goods goods() const { return lot ? Goods::Lot : Goods::Plain; }
    // The line's cost is the product's as this till read it, and would go back over the other till's cost.
    bool costFromProduct() const { return updateCost && !transfer && (cents == 0 || average); }
    bool costRefused() const { return meanwhile == 4 && costFromProduct(); }
    Sell theirSale() const { return Sell(false, {SoldLine{Goods::Plain, saleQty, otherCents}}); }
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(meanwhile != 2 || m.plainStock >= theirOutput.qty);
        RC_PRE(meanwhile != 3 || m.plainStock >= saleQty);
    }
    void apply(Model &m) const override
    {
        if (meanwhile == 5) { // the other till's entry of the transfer, and none here
            m.plainStock += qty;
            m.entryNet[int(Goods::Plain)] += qty;
            return;
        }
        if (costRefused())
            return;
        if (meanwhile == 1)
            theirEntry.apply(m);
        else if (meanwhile == 2)
            theirOutput.apply(m);
        else if (meanwhile == 3)
            theirSale().apply(m);
        m.stockOf(goods()) += qty;
        m.entryNet[int(goods())] += qty;
        if (status != 0)
            m.supplierEntries.push_back(BoughtEntry{qty, cents, status == 1}.owed());
    }
    // The other till's turn while this till's entry is open.
    void otherTurn(const Model &m, Shop &s, int product, const std::vector<inv::InItem> &lines,
                   const std::function<bool()> &mark) const
    {
        switch (meanwhile) {
        case 1: theirEntry.run(m, s); break;
        case 2: theirOutput.run(m, s); break;
        case 3: theirSale().run(m, s); break;
        case 4: {
            // Always a real change of the cost this till read.
            const Currency now = amount("select coalesce(price_cost, 0) from products where id = ?", {product});
            const Currency other = centsOf(otherCents) == now ? now + centsOf(25) : centsOf(otherCents);
            qvtest::otherTill(QStringLiteral("update products set price_cost = ?, f_update_prices = 1 where id = ?"),
                              {other.toSql(), product});
            break;
        }
        case 5: // the other till's editor saves the same transfer first
            RC_ASSERT(inv::saveInventoryEntry(*dmData, purchaseHeader(0), lines, mark).id > 0);
            break;
        default: break;
        }
    }
    // What the save met: the product's stock, cost and previous cost, and the entries there were.
    struct Met {
        double stock = 0, entries = 0;
        Currency cost, previous;
    };
    static Met meet(int product)
    {
        return {number("select inv_qty from products where id = ?", {product}), number("select count(*) from depot_in"),
                amount("select coalesce(price_cost, 0) from products where id = ?", {product}),
                amount("select coalesce(price_costo_previo, 0) from products where id = ?", {product})};
    }
    void run(const Model &m, Shop &s) const override
    {
        const QSqlDatabase main = dmData->dbQXV2(), local = dmData->dbLocal();
        const int product = productOf(goods());
        // The editor's line, as it adds the product or downloads the transfer: its cost and stock read now.
        inv::clearLines(local);
        // A product never costed gives a line of cost 0, which no save writes: the shop costs it first.
        if (costFromProduct())
            qvtest::exec(main, QStringLiteral("update products set price_cost = 40, f_update_prices = 1 where id = ? and "
                                              "coalesce(price_cost, 0) = 0"),
                         {product});
        Met met;
        Currency cost;
        int saved = 0;
        if (inWindow) {
            EntryWindowStep step;
            step.product = product;
            step.lot = lot;
            step.qty = qty;
            step.cost = centsOf(cents);
            step.average = average;
            step.updateCost = updateCost;
            step.status = status;
            if (costRefused())
                step.refusal = inv::costChangedMessage(value("select desc_short from products where id = ?", {product})
                                                           .toString()
                                                           .trimmed());
            step.meanwhile = [&] {
                otherTurn(m, s, product, {}, {});
                met = meet(product);
            };
            if (status != 0)
                creditSupplierOnFile();
            const EntryWindowOutcome out = entryInWindow(step);
            inv::clearLines(local);
            if (status != 0 && out.id > 0)
                RC_ASSERT(out.line.total == (BoughtEntry{qty, cents, false}.total()));
            cost = out.line.b_updatecostprom == 1 ? Currency::fromDouble(out.line.price_nuevo) : out.line.price;
            saved = out.id;
            // Besides its line the save sent the supplier, invoice, state and cashier the window held.
            if (saved > 0)
                RC_ASSERT(value("select coalesce(d.id_prov, 0) || '/' || trim(coalesce(d.bill_no, '')) || '/' || "
                                "d.id_estatus || '/' || d.b_compra || '/' || e.username from depot_in d join "
                                "cat_employees e on e.id = d.id_user where d.id = ?",
                                {saved})
                              .toString() == (status == 0 ? QStringLiteral("0//0/0/cajaventanas")
                                                          : QStringLiteral("%1/F-PROV/%2/1/cajaventanas")
                                                                .arg(CreditSupplier)
                                                                .arg(status)));
        } else {
            const std::optional<inv::EntryProduct> shown = inv::productById(main, product);
            RC_ASSERT(shown.has_value());
            std::optional<TransferCloud> cloud;
            std::function<bool()> mark;
            if (transfer) {
                cloud.emplace(s, qty, cents);
                const inv::CloudList<inv::TransferLine> sent =
                    inv::transferLines(*dmData, TransferCloud::Transfer, TransferCloud::Branch);
                RC_ASSERT(sent.failure.isEmpty() && sent.rows.size() == 1u);
                RC_ASSERT(inv::downloadTransferLines(*dmData, sent.rows, {}, {}).added == 1);
                mark = inv::transferFinishMark(*dmData, TransferCloud::Transfer, TransferCloud::Branch);
            } else {
                inv::AddRequest add;
                add.enteredCost = centsOf(cents);
                add.qty = qty;
                if (lot)
                    add.lot = inv::LotData{QStringLiteral("E-%1").arg(qty), false, {}, {}, false, 0, {}, {}};
                RC_ASSERT(inv::addProductLine(main, local, *shown, add, [] { return true; }) == inv::AddOutcome::Added);
            }
            std::vector<inv::InItem> lines = inv::readLines(local);
            RC_ASSERT(lines.size() == 1u);
            inv::InItem &line = lines.front();
            if (average) {
                // The cost editor weighs the line's cost against the stock and cost it showed.
                const Currency typed = line.price;
                const inv::AverageCost a = inv::averageAtQuantities(
                    typed, line.qty, Currency::fromDouble(line.costo_anteriorNeto), line.qty_previo, shown->rate);
                inv::applyCostEdit(line, {typed, false, line.desc_short, updateCost, true, a.withoutTax, a.tax, a.withTax},
                                   shown->rate);
                inv::updateLine(local, line);
            }
            if (status != 0)
                RC_ASSERT(line.total == (BoughtEntry{qty, cents, false}.total()));
            cost = line.b_updatecostprom == 1 ? Currency::fromDouble(line.price_nuevo) : line.price;
            otherTurn(m, s, product, lines, mark);
            met = meet(product);
            inv::EntryHeader h = purchaseHeader(status);
            h.updateCost = updateCost;
            const inv::SaveResult r = inv::saveInventoryEntry(*dmData, h, lines, mark);
            inv::clearLines(local);
            if (transfer)
                RC_ASSERT(cloud->marks() == (meanwhile == 5 ? 2 : 1));
            if (meanwhile == 5)
                RC_ASSERT(r.id == 0 && r.message == QString::fromUtf8(inv::TransferNotFinished));
            else if (costRefused())
                RC_ASSERT(r.id == 0 && r.message == inv::costChangedMessage(line.desc_short));
            saved = r.id;
        }
        if (meanwhile == 5) {
            RC_ASSERT(number("select count(*) from depot_in") == met.entries &&
                      number("select inv_qty from products where id = ?", {product}) == met.stock);
            Model after = m;
            apply(after);
            checkLedger(after, s);
            return;
        }
        if (costRefused()) {
            RC_ASSERT(cost > Currency());
            RC_ASSERT(saved == 0);
            RC_ASSERT(number("select count(*) from depot_in") == met.entries &&
                      number("select inv_qty from products where id = ?", {product}) == met.stock);
            RC_ASSERT(amount("select coalesce(price_cost, 0) from products where id = ?", {product}) == met.cost &&
                      amount("select coalesce(price_costo_previo, 0) from products where id = ?", {product}) ==
                          met.previous);
            Model after = m;
            apply(after);
            checkLedger(after, s);
            checkStaleRows();
            return;
        }
        RC_ASSERT(saved > 0);
        QSqlQuery item = qv::run(main, QStringLiteral("select qty_previo, qty_last from depot_in_items where id_in = ?"),
                                 {saved});
        RC_ASSERT(item.next());
        RC_ASSERT(item.value(0).toDouble() == met.stock && item.value(1).toDouble() == met.stock + qty);
        const Currency costNow = amount("select coalesce(price_cost, 0) from products where id = ?", {product}),
                       previousNow = amount("select coalesce(price_costo_previo, 0) from products where id = ?", {product});
        if (updateCost && cost > Currency()) {
            RC_ASSERT(costNow == cost);
            RC_ASSERT(previousNow == (met.cost != cost ? met.cost : met.previous));
        } else {
            RC_ASSERT(costNow == met.cost && previousNow == met.previous);
        }
        if (status != 0)
            recordSupplierEntry(s, saved);
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleStockEntry(" << (inWindow ? "in its window, " : "") << (lot ? "lot" : "plain") << " x" << qty
           << (transfer ? " by transfer" : "") << " at ";
        if (cents > 0)
            os << cents << "c";
        else
            os << "its cost";
        os << (average ? " averaged" : "") << (updateCost ? ", costs updated" : "") << ", " << EntryStatus[status]
           << ", while " << EntryMeanwhile[meanwhile];
        if (meanwhile == 1)
            os << " of " << theirEntry.qty;
        else if (meanwhile == 2)
            os << " of " << theirOutput.qty;
        else if (meanwhile == 3)
            os << " of " << saleQty;
        else if (meanwhile == 4)
            os << " to " << otherCents << "c";
        os << ")";
    }
};

// The entries a payment may go to, and those with a payment to cancel.
inline std::vector<int> owedEntries(const Model &m)
{
    std::vector<int> owed;
    for (size_t e = 0; e < m.supplierEntries.size(); ++e)
        if (m.supplierEntries[e].saldo() > Currency())
            owed.push_back(int(e));
    return owed;
}
inline std::vector<int> activePaymentsOf(const MSupplierEntry &e)
{
    std::vector<int> active;
    for (size_t p = 0; p < e.paid.size(); ++p)
        if (e.active[p])
            active.push_back(int(p));
    return active;
}

// "&Ok" of "Agregar pago " opened on an entry owed to the supplier (a new one
// bought on credit when none is), the other till paying the same entry or
// cancelling one of its payments first: the payment goes through only while
// it still fits what the entry owes now, and a refused one writes nothing.
inline const char *const SupplierPayMeanwhile[] = {"nothing", "pays it", "cancels one of its payments"};
struct StaleSupplierPay : Command {
    int entry = -1; // -1: a new entry bought on credit first
    BoughtEntry bought;
    int cents = 0, otherCents = 0;
    int meanwhile = *rc::gen::weightedElement<int>({{1, 0}, {2, 1}, {1, 2}}); // most often the other till pays
    int pick = *rc::gen::resize(100, rc::gen::inRange(0, 100)); // the payment the other till cancels
    bool inWindow = choice(2) == 0; // the entry history's "Agregar pago" typed into, or the payment's save alone
    StaleSupplierPay(int owedEntry, BoughtEntry first, int typed, int theirs, int what, bool window)
        : entry(owedEntry), bought(first), cents(typed), otherCents(theirs), meanwhile(what), pick(0), inWindow(window)
    {
    }
    explicit StaleSupplierPay(const Model &m)
    {
        const std::vector<int> owed = owedEntries(m);
        Currency saldo;
        if (!owed.empty() && choice(3) > 0) {
            entry = *rc::gen::elementOf(owed);
            saldo = m.supplierEntries[entry].saldo();
        } else {
            bought = boughtEntry(false);
            saldo = bought.total();
        }
        const int most = centsIn(saldo);
        // The whole balance ("Saldar") often, so that two payments may not both fit,
        // or just what the other till's payment leaves.
        const auto upTo = [](int n) { return rc::gen::resize(100, rc::gen::inRange(1, n + 1)); };
        otherCents = *rc::gen::weightedOneOf<int>({{1, rc::gen::just(most)}, {2, upTo(most)}});
        cents = *rc::gen::weightedOneOf<int>(
            {{1, rc::gen::just(most)}, {2, rc::gen::just(std::max(1, most - otherCents))}, {1, upTo(most)}});
    }
    int target(const Model &m) const { return entry >= 0 ? entry : int(m.supplierEntries.size()); }
    // The other till's cancellation: one of the entry's active payments, -1 none.
    int cancelled(const Model &m) const
    {
        if (meanwhile != 2 || target(m) >= int(m.supplierEntries.size()))
            return -1;
        const std::vector<int> active = activePaymentsOf(m.supplierEntries[target(m)]);
        return active.empty() ? -1 : active[pick % active.size()];
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = entry < 0 || (entry < int(m.supplierEntries.size()) &&
                                         m.supplierEntries[entry].saldo() >= centsOf(cents) &&
                                         m.supplierEntries[entry].saldo() >= centsOf(otherCents));
        RC_PRE(valid && cents > 0 && otherCents > 0);
    }
    void apply(Model &m) const override
    {
        const int c = cancelled(m), at = target(m);
        if (entry < 0)
            bought.apply(m);
        MSupplierEntry &e = m.supplierEntries[at];
        if (meanwhile == 1) {
            e.paid.push_back(centsOf(otherCents));
            e.active.push_back(true);
        } else if (c >= 0) {
            e.active[c] = false;
        }
        if (centsOf(cents) <= e.saldo()) {
            e.paid.push_back(centsOf(cents));
            e.active.push_back(true);
        }
    }
    void run(const Model &m, Shop &s) const override
    {
        if (entry < 0)
            bought.run(s);
        const int e = target(m);
        const int id = s.supplierEntries[e];
        // The window as its caller opens it: the balance as stored now.
        inv::SupplierPayment mine;
        mine.entry = id;
        mine.supplier = CreditSupplier;
        mine.user = 1;
        mine.date = QDate::currentDate();
        mine.amount = centsOf(cents);
        mine.balance = amount("select amount_saldo from depot_in where id = ?", {id});
        RC_ASSERT(mine.amount <= mine.balance);
        Currency owedNow;
        double payments = 0;
        const auto theirTurn = [&] {
            if (meanwhile == 1) {
                inv::SupplierPayment theirs = mine;
                theirs.amount = centsOf(otherCents);
                qvtest::OtherTillConnection other;
                RC_ASSERT(inv::recordSupplierPayment(other.db(), theirs).saved);
                recordSupplierPayment(s, e);
            } else if (const int c = cancelled(m); c >= 0) {
                RC_ASSERT(inv::cancelSupplierPayment(*dmData, s.supplierPayments[e][c]) ==
                          inv::CancelOutcome::Cancelled);
            }
            owedNow = amount("select amount_saldo from depot_in where id = ?", {id});
            payments = number("select count(*) from depot_in_pagos");
        };
        bool saved = false;
        if (inWindow) {
            SupplierPayWindowStep step;
            step.entry = id;
            step.amount = mine.amount;
            step.settle = mine.amount == mine.balance;
            step.saved = fits(m);
            step.meanwhile = theirTurn;
            saved = supplierPayInWindow(step);
        } else {
            theirTurn();
            const inv::PaymentResult r = inv::recordSupplierPayment(*dmData, mine);
            RC_ASSERT(r.saved == (mine.amount <= owedNow));
            // The amount fitted the balance read: a refusal is another till's payment meanwhile.
            RC_ASSERT(r.saved || r.message == qv::ChangedMeanwhileMessage);
            saved = r.saved;
        }
        if (saved)
            recordSupplierPayment(s, e);
        else
            RC_ASSERT(number("select count(*) from depot_in_pagos") == payments);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    // The payment still fits the entry's balance after the other till's turn.
    bool fits(const Model &m) const
    {
        Model t = m;
        if (entry < 0)
            bought.apply(t);
        const size_t before = t.supplierEntries[target(m)].paid.size() + (meanwhile == 1 ? 1 : 0);
        apply(t = m);
        return t.supplierEntries[target(m)].paid.size() > before;
    }
    void show(std::ostream &os) const override
    {
        os << "StaleSupplierPay(" << (inWindow ? "in its window, " : "");
        if (entry >= 0)
            os << "entry " << entry;
        else
            os << "a new entry of " << bought.qty << " at " << bought.cents << "c";
        os << ", " << cents << "c while another till " << SupplierPayMeanwhile[meanwhile];
        if (meanwhile == 1)
            os << " " << otherCents << "c";
        os << ")";
    }
};

// "Cancelar" in "Historial pagos" on a payment listed active (of an entry
// paid at once when no payment is active), the other till cancelling the same
// payment, another of the entry's or paying the entry first: a payment
// cancelled meanwhile is said to be so and gives nothing back a second time.
inline const char *const PayCancelMeanwhile[] = {"nothing", "cancels it", "cancels another of its payments",
                                                 "pays the entry"};
struct StaleSupplierPayCancel : Command {
    int entry = -1; // -1: a new entry paid at once first
    BoughtEntry bought;
    int pick = *rc::gen::resize(100, rc::gen::inRange(0, 100));
    int meanwhile = choice(4);
    int otherCents = 0;
    bool inWindow = choice(2) == 0; // "Historial pagos" and its "Cancelar", or the cancellation alone
    StaleSupplierPayCancel(BoughtEntry first, int what, bool window)
        : bought(first), pick(0), meanwhile(what), inWindow(window)
    {
    }
    explicit StaleSupplierPayCancel(const Model &m)
    {
        std::vector<int> withPayments;
        for (size_t e = 0; e < m.supplierEntries.size(); ++e)
            if (!activePaymentsOf(m.supplierEntries[e]).empty())
                withPayments.push_back(int(e));
        Currency saldo;
        if (!withPayments.empty() && choice(3) > 0) {
            entry = *rc::gen::elementOf(withPayments);
            saldo = m.supplierEntries[entry].saldo();
        } else {
            bought = boughtEntry(true);
        }
        if (saldo > Currency())
            otherCents = *rc::gen::resize(100, rc::gen::inRange(1, centsIn(saldo) + 1));
    }
    int target(const Model &m) const { return entry >= 0 ? entry : int(m.supplierEntries.size()); }
    // This till's payment, and the other one the other till cancels (-1 none), on the entry as it stands.
    std::pair<int, int> payments(const Model &m) const
    {
        Model shown = m;
        if (entry < 0)
            bought.apply(shown);
        const std::vector<int> active = activePaymentsOf(shown.supplierEntries[target(m)]);
        if (active.empty())
            return {-1, -1};
        const int mine = active[pick % active.size()];
        const int other = meanwhile == 2 && active.size() > 1 ? active[(pick + 1) % active.size()] : -1;
        return {mine, other};
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = entry < 0 || (entry < int(m.supplierEntries.size()) &&
                                         !activePaymentsOf(m.supplierEntries[entry]).empty() &&
                                         m.supplierEntries[entry].saldo() >= centsOf(otherCents));
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        const auto [mine, other] = payments(m);
        const int at = target(m);
        if (entry < 0)
            bought.apply(m);
        MSupplierEntry &e = m.supplierEntries[at];
        if (other >= 0)
            e.active[other] = false;
        if (meanwhile == 3 && otherCents > 0) {
            e.paid.push_back(centsOf(otherCents));
            e.active.push_back(true);
        }
        e.active[mine] = false;
    }
    void run(const Model &m, Shop &s) const override
    {
        if (entry < 0)
            bought.run(s);
        const int e = target(m);
        const auto [mine, other] = payments(m);
        const int payment = s.supplierPayments[e][mine];
        // The history as it lists the payment: active, so its own check lets the cancellation go on.
        bool listed = false;
        for (const inv::SupplierPaymentRow &row : inv::entryPayments(dmData->dbQXV2(), s.supplierEntries[e]))
            listed = listed || (row.id == payment && row.nTipo != 1);
        RC_ASSERT(listed);
        const auto theirTurn = [&, other = other] {
            if (meanwhile == 1)
                RC_ASSERT(inv::cancelSupplierPayment(*dmData, payment) == inv::CancelOutcome::Cancelled);
            else if (other >= 0)
                RC_ASSERT(inv::cancelSupplierPayment(*dmData, s.supplierPayments[e][other]) ==
                          inv::CancelOutcome::Cancelled);
            else if (meanwhile == 3 && otherCents > 0) {
                inv::SupplierPayment theirs;
                theirs.entry = s.supplierEntries[e];
                theirs.supplier = CreditSupplier;
                theirs.user = 1;
                theirs.date = QDate::currentDate();
                theirs.amount = centsOf(otherCents);
                theirs.balance = amount("select amount_saldo from depot_in where id = ?", {theirs.entry});
                qvtest::OtherTillConnection till;
                RC_ASSERT(inv::recordSupplierPayment(till.db(), theirs).saved);
                recordSupplierPayment(s, e);
            }
        };
        if (inWindow) {
            SupplierCancelWindowStep step;
            step.entry = s.supplierEntries[e];
            step.payment = payment;
            step.cancelled = meanwhile != 1;
            step.meanwhile = theirTurn;
            supplierCancelInWindow(step);
        } else {
            theirTurn();
            const QString before = value("select amount_saldo || '/' || amount_pagado || '/' || id_estatus from "
                                         "depot_in where id = ?",
                                         {s.supplierEntries[e]})
                                       .toString();
            const inv::CancelOutcome r = inv::cancelSupplierPayment(*dmData, payment);
            RC_ASSERT(r == (meanwhile == 1 ? inv::CancelOutcome::AlreadyCancelled : inv::CancelOutcome::Cancelled));
            if (r != inv::CancelOutcome::Cancelled)
                RC_ASSERT(value("select amount_saldo || '/' || amount_pagado || '/' || id_estatus from depot_in where "
                                "id = ?",
                                {s.supplierEntries[e]})
                              .toString() == before);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleSupplierPayCancel(" << (inWindow ? "in its window, " : "");
        if (entry >= 0)
            os << "entry " << entry << ", payment " << pick;
        else
            os << "a new entry of " << bought.qty << " at " << bought.cents << "c paid at once";
        os << ", while another till " << PayCancelMeanwhile[meanwhile];
        if (meanwhile == 3)
            os << " " << otherCents << "c";
        os << ")";
    }
};

} // namespace qvsim
