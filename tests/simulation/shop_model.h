// The shop simulator's model: what the shop should hold beside the real
// databases, the ids they gave, and the ledger's invariants read back from them.
#pragma once

#include "../sales/checkout_fixture.h"
#include "accounts/editing/DocumentLines.h"
#include "core/modules/PriceRecalc.h"
#include "main/reports/ReportSql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qvsim {

using qv::Currency;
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
inline double number(const QString &sql, const QVariantList &v = {}) { return value(sql, v).toDouble(); }
inline Currency amount(const QString &sql, const QVariantList &v = {}) { return Currency::fromVariant(value(sql, v)); }

inline void invariant(bool holds, const std::string &name)
{
    if (!holds)
        RC_FAIL(name);
}

// The ledger's invariants, read from the databases, and the model's figures.
inline void checkLedger(const Model &m, const Shop &s)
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
inline void settleInModel(Model &m, MPayment &p)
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

} // namespace qvsim
