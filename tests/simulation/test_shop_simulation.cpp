// Random shop days against a real Firebird file: sales for cash and on credit
// (plain, lot and kit lines), payments of a whole or by product, their
// cancellations, a document's line editor opened on one till and saved after
// another till paid or cancelled on the same document, and cost changes with
// partial price runs that another till's cost change meets half way. A model of the shop
// runs beside the databases and the ledger's invariants are checked after every
// step; a failure prints the shortest sequence of steps that still breaks one.

#include "../sales/checkout_fixture.h"
#include "accounts/editing/DocumentLines.h"
#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/PaymentHistory.h"
#include "core/admin/SystemReset.h"
#include "core/modules/PriceRecalc.h"
#include "main/reports/ReportSql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <map>
#include <ostream>
#include <vector>

namespace {

using qv::Currency;
namespace pay = qv::acct::pay;
namespace ed = qv::acct::editing;

// What a line of a generated sale sells.
enum class Goods { Plain, Lot, Kit };
constexpr int PlainProduct = 10, LotProduct = 30, KitProduct = 20, KitPart = 22, Lot = 300, PricedProduct = 70;
const qv::prices::RecalcSettings Pricing{true, true, false};

struct SoldLine {
    Goods goods = Goods::Plain;
    int qty = 1;
    int cents = 1000; // price before tax, a multiple of 25 so its 16 % is whole cents
};

struct MDoc {
    bool credit = false;
    Currency total, saldo;
    std::vector<double> qty, paid; // per line, in the order sold
};
struct MPayment {
    int doc = 0;
    Currency amount;
    bool active = true;
    std::vector<double> added; // per line of its document: the paid quantity it added
};
struct Model {
    std::vector<MDoc> docs;
    std::vector<MPayment> payments;
    int editing = -1; // the document an editor holds open, -1 none
    MDoc editLoaded;  // that document as the editor loaded it
    int editPayments = 0;
    int activePayments(int doc) const
    {
        int n = 0;
        for (const MPayment &p : payments)
            n += p.doc == doc && p.active;
        return n;
    }
    // Another till changed the open document: its balance, paid lines or payments.
    bool editStale() const
    {
        const MDoc &d = docs[editing];
        return d.saldo != editLoaded.saldo || d.paid != editLoaded.paid || activePayments(editing) != editPayments;
    }
    double plainStock = 1000, lotStock = 500, partStock = 600;
    int costCents = 10000; // the priced product's cost
};

// The real shop: the ids the databases gave, in the model's order.
struct Shop {
    std::vector<int> docs;
    std::vector<std::vector<int>> parts;
    std::vector<int> payments;
    ed::Ledger ledger;
};

using Command = rc::state::Command<Model, Shop>;

QVariant value(const QString &sql, const QVariantList &v = {}) { return qvtest::mainValue(sql, v); }
double number(const QString &sql, const QVariantList &v = {}) { return value(sql, v).toDouble(); }
Currency amount(const QString &sql, const QVariantList &v = {}) { return Currency::fromVariant(value(sql, v)); }

void invariant(bool holds, const std::string &name)
{
    if (!holds)
        RC_FAIL(name);
}

// The ledger's invariants, read from the databases, and the model's figures.
void checkLedger(const Model &m, const Shop &s)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select d.id, coalesce(d.amount_total, 0), coalesce(d.amount_saldo, 0), "
                                         "coalesce((select sum(p.monto) from documents_cred_payment p where p.id_doc = "
                                         "d.id and coalesce(p.status, 1) <> 2), 0), d.id_status from documents d "
                                         "where d.id_class = 0"));
    while (q.next()) {
        const Currency total = Currency::fromVariant(q.value(1)), saldo = Currency::fromVariant(q.value(2)),
                       paid = Currency::fromVariant(q.value(3));
        invariant(saldo == total - paid, "a document's balance is its total less its active payments");
        invariant(saldo >= Currency() && saldo <= total, "a document's balance lies within 0 and its total");
        invariant((q.value(4).toInt() == 1) == (saldo == Currency()), "a document is paid exactly when it owes nothing");
    }
    invariant(number("select count(*) from documents_parts where coalesce(qty_pagado, 0) < 0 or "
                     "coalesce(qty_pagado, 0) > qty + 0.000001") == 0,
              "a line's paid quantity lies within 0 and its quantity");
    invariant(number("select count(*) from (select id_class, doc_no from documents group by id_class, doc_no "
                     "having count(*) > 1)") == 0,
              "no folio twice");
    for (const char *orphans :
         {"select count(*) from documents_parts p where not exists (select 1 from documents d where d.id = p.id_doc)",
          "select count(*) from documents_cred_payment p where not exists (select 1 from documents d where d.id = "
          "p.id_doc)",
          "select count(*) from documents_kit k where not exists (select 1 from documents d where d.id = k.id_doc)",
          "select count(*) from documents_parts_imp i where not exists (select 1 from documents d where d.id = "
          "i.id_doc)"})
        invariant(number(QString::fromLatin1(orphans)) == 0, "no row of a sale points at a document that is gone");
    invariant(number("select count(*) from documents_cred_payment_parts r where not exists (select 1 from "
                     "documents_parts p where p.id = r.id_part) or not exists (select 1 from documents_cred_payment "
                     "c where c.id = r.id_payment)") == 0,
              "no payment record points at a row that is gone");
    invariant(number("select inv_qty from products where id = ?", {PlainProduct}) == m.plainStock,
              "the plain product's stock is what was sold from it");
    for (const auto &[product, stock] : {std::pair{LotProduct, m.lotStock}, std::pair{KitPart, m.partStock}}) {
        invariant(number("select inv_qty from products where id = ?", {product}) == stock,
                  "a lot product's stock is what was sold from it");
        invariant(number("select coalesce(sum(qty), 0) from products_lote where id_producto = ?", {product}) == stock,
                  "a lot product's lots add up to its stock");
    }
    // The product list's stock and values are the ledger's, with sizes or without.
    for (const bool boutique : {false, true}) {
        qv::reports::ProductListChoice c;
        c.boutique = boutique;
        const qv::SqlStatement st = qv::reports::productListSql(c);
        QSqlQuery r = qv::run(dmData->dbQXV2(), st.sql, st.values);
        double stock = 0, cost = 0;
        while (r.next()) {
            stock += r.record().value("inv_qty").toDouble();
            cost += r.record().value("precio_final").toDouble();
        }
        invariant(std::abs(stock - number("select sum(inv_qty) from products where b_activate = 1")) < 1e-6,
                  "the product list's stock is the ledger's");
        invariant(std::abs(cost - number("select sum(round(price_cost, 2) * inv_qty) from products where "
                                         "b_activate = 1")) < 1e-6,
                  "the product list's stock cost is the ledger's");
    }
    // A product no longer marked as changed is priced from the cost it has.
    QSqlQuery priced = qv::run(dmData->dbQXV2(),
                               QStringLiteral("select p.price_cost, pp.price from products p join products_prices pp on "
                                              "pp.id_product = p.id where p.id = ? and p.f_update_prices = 0"),
                               {PricedProduct});
    while (priced.next())
        invariant(Currency::fromVariant(priced.value(1)) ==
                      qv::prices::recalcPrice(qv::prices::recalcBase(Currency::fromVariant(priced.value(0)), 0, Pricing),
                                              0, 30, Pricing),
                  "a product whose cost-changed mark is clear is priced from its cost");
    for (size_t i = 0; i < m.docs.size(); ++i) {
        const MDoc &d = m.docs[i];
        invariant(amount("select amount_saldo from documents where id = ?", {s.docs[i]}) == d.saldo,
                  "a document owes what its sale and payments leave");
        for (size_t l = 0; l < d.qty.size(); ++l)
            invariant(std::abs(number("select coalesce(qty_pagado, 0) from documents_parts where id = ?",
                                      {s.parts[i][l]}) -
                               d.paid[l]) < 1e-6,
                      "a line's paid quantity is what its document's payments paid");
    }
}

// A document whose saldo reaches 0 has every line paid, by the payment that settled it.
void settleInModel(Model &m, MPayment &p)
{
    MDoc &d = m.docs[p.doc];
    p.added.assign(d.qty.size(), 0);
    if (d.saldo != Currency())
        return;
    for (size_t l = 0; l < d.qty.size(); ++l) {
        p.added[l] += d.qty[l] - d.paid[l];
        d.paid[l] = d.qty[l];
    }
}

struct Sell : Command {
    bool credit = *rc::gen::arbitrary<bool>();
    std::vector<SoldLine> lines = *rc::gen::container<std::vector<SoldLine>>(
        std::size_t(*rc::gen::inRange(1, 4)), rc::gen::build<SoldLine>(
                                    rc::gen::set(&SoldLine::goods, rc::gen::element(Goods::Plain, Goods::Lot, Goods::Kit)),
                                    rc::gen::set(&SoldLine::qty, rc::gen::inRange(1, 4)),
                                    rc::gen::set(&SoldLine::cents, rc::gen::map(rc::gen::inRange(1, 2000),
                                                                                [](int n) { return 25 * n; }))));

    Currency lineTotal(const SoldLine &l) const
    {
        const Currency price = Currency::fromUnits(l.cents) / Currency::fromUnits(100);
        return (price + price * Currency::fromDouble(0.16)) * Currency::fromDouble(l.qty);
    }
    void apply(Model &m) const override
    {
        MDoc d;
        d.credit = credit;
        for (const SoldLine &l : lines) {
            d.total += lineTotal(l);
            d.qty.push_back(l.qty);
            d.paid.push_back(credit ? 0 : l.qty);
            (l.goods == Goods::Plain ? m.plainStock : l.goods == Goods::Lot ? m.lotStock : m.partStock) -= l.qty;
        }
        d.saldo = credit ? d.total : Currency();
        m.docs.push_back(d);
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::checkout::DocumentInput in = qvtest::mixedNote();
        in.lines.clear();
        in.taxTotals.clear();
        in.tenders = {};
        Currency sub, tax;
        int seq = 0;
        for (const SoldLine &l : lines) {
            const Currency price = Currency::fromUnits(l.cents) / Currency::fromUnits(100);
            const Currency unitTax = price * Currency::fromDouble(0.16);
            const int product = l.goods == Goods::Plain ? PlainProduct : l.goods == Goods::Lot ? LotProduct : KitProduct;
            qv::checkout::DocumentLine line =
                qvtest::saleLine(++seq, product, QStringLiteral("P%1").arg(product), l.qty, "0", "0");
            line.price = price;
            line.tax = unitTax;
            line.unitarioNeto = price;
            line.importeNeto = price * Currency::fromDouble(l.qty);
            line.precioReal = price + unitTax;
            line.total = lineTotal(l);
            if (l.goods == Goods::Lot) {
                line.lote = true;
                line.idLote = Lot;
            }
            if (l.goods == Goods::Kit)
                line.kit = {{KitPart, 1, QStringLiteral("PARTE"), 0}};
            sub += line.importeNeto;
            tax += unitTax * Currency::fromDouble(l.qty);
            in.lines.push_back(line);
        }
        in.sub = sub;
        in.tax = tax;
        in.total = sub + tax;
        in.status = credit ? 0 : 1;
        in.paymentMethod = credit ? 2 : 1;
        if (!credit) {
            in.tenders[qv::checkout::Efectivo] = in.total;
            in.received = in.total;
            in.change = Currency();
        }
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        RC_ASSERT(r.ok());
        s.docs.push_back(r.id);
        std::vector<int> parts;
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id from documents_parts where id_doc = ? order by seq"),
                              {r.id});
        while (q.next())
            parts.push_back(q.value(0).toInt());
        s.parts.push_back(parts);
        Model after = m;
        apply(after);
        RC_ASSERT(amount("select amount_total from documents where id = ?", {r.id}) == after.docs.back().total);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "Sell(" << (credit ? "credit" : "cash");
        for (const SoldLine &l : lines)
            os << ", " << (l.goods == Goods::Plain ? "plain" : l.goods == Goods::Lot ? "lot" : "kit") << " x" << l.qty
               << " at " << l.cents << "c";
        os << ")";
    }
};

struct Pay : Command {
    int doc = 0;
    int cents = 0;
    int byLine = -1; // a line paid by product, -1 none
    explicit Pay(const Model &m)
    {
        std::vector<int> owing;
        for (size_t i = 0; i < m.docs.size(); ++i)
            if (m.docs[i].saldo > Currency())
                owing.push_back(int(i));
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
                           byLine < int(m.docs[doc].qty.size());
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        MPayment p;
        p.doc = doc;
        p.amount = paid();
        MDoc &d = m.docs[doc];
        d.saldo -= paid();
        std::vector<double> before = d.paid;
        if (byLine >= 0)
            d.paid[byLine] = d.qty[byLine];
        settleInModel(m, p);
        for (size_t l = 0; l < d.qty.size(); ++l)
            p.added[l] = d.paid[l] - before[l];
        m.payments.push_back(p);
    }
    void run(const Model &m, Shop &s) const override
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
    void apply(Model &m) const override
    {
        MPayment &p = m.payments[payment];
        p.active = false;
        MDoc &d = m.docs[p.doc];
        d.saldo += p.amount;
        for (size_t l = 0; l < d.paid.size(); ++l)
            d.paid[l] -= p.added[l];
    }
    void run(const Model &m, Shop &s) const override
    {
        RC_ASSERT(pay::reversePayments(*dmData, s.payments[payment], 0) == 1);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "CancelPayment(" << payment << ")"; }
};

// "Editar registro" opened on one till: the editor holds the lines it loaded.
struct OpenEditor : Command {
    int doc = -1;
    explicit OpenEditor(const Model &m)
    {
        if (!m.docs.empty())
            doc = *rc::gen::inRange(0, int(m.docs.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = m.editing < 0 && doc >= 0 && doc < int(m.docs.size());
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        m.editing = doc;
        m.editLoaded = m.docs[doc];
        m.editPayments = m.activePayments(doc);
    }
    void run(const Model &, Shop &s) const override { ed::loadLines(*dmData, s.docs[doc], s.ledger); }
    void show(std::ostream &os) const override { os << "OpenEditor(" << doc << ")"; }
};

// Its "&Finalizar" later, after whatever other tills did meanwhile: refused when
// one of them changed the document, else the document as it was.
struct SaveEditor : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.editing >= 0); }
    void apply(Model &m) const override { m.editing = -1; }
    void run(const Model &m, Shop &s) const override
    {
        const MDoc &d = m.docs[m.editing];
        const ed::SaveResult r = ed::saveDocument(
            *dmData, {s.docs[m.editing], ed::Note, 1, QString()}, s.ledger);
        if (m.editStale()) {
            RC_ASSERT(!r.saved);
            RC_ASSERT(r.error == QString::fromUtf8(ed::ChangedMeanwhile));
        } else {
            RC_ASSERT(r.saved);
        }
        // Saved or refused, the document holds its sale and payments.
        RC_ASSERT(amount("select amount_total from documents where id = ?", {s.docs[m.editing]}) == d.total);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "SaveEditor"; }
};

// "Reconfigurar sistema" with "Eliminar todo registro de ventas": the sales and
// their payments go, the counters start again, stock stays as it is.
struct ResetSales : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.editing < 0); }
    void apply(Model &m) const override
    {
        m.docs.clear();
        m.payments.clear();
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::reset::Plan plan;
        qv::reset::addOption(plan, qv::reset::Option::Sales);
        QString error;
        RC_ASSERT(runResetPlan(plan, &error));
        s.docs.clear();
        s.parts.clear();
        s.payments.clear();
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "ResetSales"; }
};

// A cost typed on a till: the product is marked for the next price run.
struct ChangeCost : Command {
    int cents = 25 * *rc::gen::inRange(1, 2000);
    void apply(Model &m) const override { m.costCents = cents; }
    void run(const Model &m, Shop &s) const override
    {
        qvtest::exec(dmData->dbQXV2(), "update products set price_cost = ?, f_update_prices = 1 where id = ?",
                     {(Currency::fromUnits(cents) / Currency::fromUnits(100)).toSql(), PricedProduct});
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "ChangeCost(" << cents << "c)"; }
};

// A partial price run; another till may change the cost after the run read it.
struct RecalcPrices : Command {
    int concurrentCents = *rc::gen::weightedOneOf<int>(
        {{1, rc::gen::just(0)}, {1, rc::gen::map(rc::gen::inRange(1, 2000), [](int n) { return 25 * n; })}});
    void apply(Model &m) const override
    {
        if (concurrentCents > 0)
            m.costCents = concurrentCents;
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::prices::RecalcProgress progress;
        const int cents = concurrentCents;
        progress.start = [cents](int) {
            if (cents <= 0)
                return;
            QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), "qv_simulated_till");
            if (other.open())
                qvtest::exec(other, "update products set price_cost = ?, f_update_prices = 1 where id = ?",
                             {(Currency::fromUnits(cents) / Currency::fromUnits(100)).toSql(), PricedProduct});
            other.close();
        };
        QSqlDatabase db = dmData->dbQXV2();
        const qv::prices::RecalcResult r = qv::prices::recalculatePrices(db, true, Pricing, progress);
        QSqlDatabase::removeDatabase("qv_simulated_till");
        RC_ASSERT(!r.failed);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "RecalcPrices(" << (concurrentCents > 0 ? "another till sets the cost to " : "alone");
        if (concurrentCents > 0)
            os << concurrentCents << "c";
        os << ")";
    }
};

class ShopSimulation : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        qvtest::layOutCheckoutProducts([this](const QString &sql, const QVariantList &v) { main(sql, v); });
        main("update products set inv_qty = 1000 where id = ?", {PlainProduct});
        main("update products set inv_qty = 500, b_lote = 1 where id = ?", {LotProduct});
        main("update products_lote set qty = 500 where id = ?", {Lot});
        main("update products set inv_qty = 600, b_lote = 1 where id = ?", {KitPart});
        main("update products set inv_qty = 10 where id = 40"); // its one size's stock
        main("insert into products_lote (id, id_producto, qty, dt_caducidad) values (320, ?, 200, '2027-02-01')",
             {KitPart});
        main("insert into products_lote (id, id_producto, qty, dt_caducidad) values (321, ?, 400, '2027-05-01')",
             {KitPart});
        main("insert into cat_clients (id, name) values (50, 'CLIENTE DE CRÉDITO')");
        // A product priced from its cost, 30 % over it, untaxed.
        main("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (1, 'PUBLICO', 30, 1, 1)");
        main("insert into products (id, code, desc_short, price_cost, inv_qty, b_activate, f_custom_prices, "
             "b_price_venta_fijo, f_price_volatile, f_update_prices) values (?, 'C70', 'CON COSTO', 100, 0, 1, 0, 0, 0, 1)",
             {PricedProduct});
    }
};

} // namespace

RC_GTEST_FIXTURE_PROP(ShopSimulation, TheLedgerHoldsAfterEveryStep, ())
{
    Model m;
    Shop s;
    rc::state::check(m, s,
                     rc::state::gen::execOneOfWithArgs<Sell, Sell, Pay, Pay, CancelPayment, OpenEditor, SaveEditor,
                                                                ChangeCost, RecalcPrices, ResetSales>());
}
