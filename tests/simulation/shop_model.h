// The shop simulator's model: what the shop should hold beside the real
// databases, the ids they gave, and the ledger's invariants read back from them.
#pragma once

#include "../sales/checkout_fixture.h"
#include "accounts/editing/DocumentLines.h"
#include "core/modules/PriceRecalc.h"
#include "main/reports/ReportSql.h"
#include "cashier/cashcut/CashCut.h"
#include "inventory/kardex/Kardex.h"
#include "core/session/Config.h"
#include "OtherTill.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qvsim {

using qv::Currency;
namespace ed = qv::acct::editing;

// What a line of a generated sale sells.
// Loose goods are sold by a typed weight or measure, offered ones with a discount,
// both added to the sale as the sale screen adds a product. The two sizes are
// one product's, each with a stock of its own.
enum class Goods { Plain, Lot, Kit, Loose, Offered, SmallSize, LargeSize };
constexpr int PlainProduct = 10, LotProduct = 30, KitProduct = 20, KitPart = 22, Lot = 300, PricedProduct = 70,
              LooseProduct = 91, OfferedProduct = 92, TwoSizeProduct = 93, SmallSizeRow = 930, LargeSizeRow = 931;
constexpr int GoodsKinds = 7;
constexpr Goods AllGoods[] = {Goods::Plain,   Goods::Lot,       Goods::Kit,      Goods::Loose,
                              Goods::Offered, Goods::SmallSize, Goods::LargeSize};
inline bool sized(Goods g) { return g == Goods::SmallSize || g == Goods::LargeSize; }
inline int sizeRowOf(Goods g) { return g == Goods::SmallSize ? SmallSizeRow : g == Goods::LargeSize ? LargeSizeRow : 0; }
// The sizes' sale prices, tax included: net 50.00 and 60.00 and their 16 %.
inline int sizeUnitCents(Goods g) { return g == Goods::SmallSize ? 5800 : 6960; }
constexpr double TwoSizeCost = 12.5;
const qv::prices::RecalcSettings Pricing{true, true, false};

struct SoldLine {
    Goods goods = Goods::Plain;
    int qty = 1;
    int cents = 1000; // price before tax, a multiple of 25 so its 16 % is whole cents
};

// An instalment of a credit note's plan, as the main plan stores it.
struct MInstalment {
    int dueDays = 0; // from today: below 0 overdue
    Currency monto, penalty, surcharge;
    bool paid = false;
    bool cancelled = false; // a return left it owing nothing
    bool pending() const { return !paid && !cancelled; }
};
struct MDoc {
    bool credit = false;
    // Its instalment plan: a payment outside the pay run, or a return, takes
    // what it takes off the balance from the pending instalments, oldest first.
    std::vector<MInstalment> plan;
    Currency total, saldo;
    std::vector<double> qty, paid; // per line, in the order sold; qty is what stays sold
    std::vector<Goods> goods;
    std::vector<int> unitCents;                // per line: price and tax of one unit
    std::vector<double> returned, inFavour;    // per line: units returned for money or as a balance
    Currency paidAtSale, givenBack;            // money taken with the sale, money its returns gave back
    int returns = 0;
    bool hasLine(int l) const { return l >= 0 && l < int(qty.size()) && qty[l] > 0; }
    // An instalment whose amount is paid still owes its late charges: the note stays pending.
    bool owesLateCharges() const
    {
        for (const MInstalment &r : plan)
            if (r.pending() && r.monto == Currency() && r.penalty + r.surcharge > Currency())
                return true;
        return false;
    }
    // A sale returned once as a balance in favour keeps its total while its lines
    // shrink; a later return prices the sale from its lines, so none is taken.
    bool hasBalanceReturn() const
    {
        for (double n : inFavour)
            if (n > 0)
                return true;
        return false;
    }
};
// A note paid at the sale: qty units of one kind of goods at unitCents each, tax included.
inline MDoc paidNote(Goods g, double qty, int unitCents)
{
    MDoc d;
    d.total = d.paidAtSale = Currency::fromUnits(unitCents) / Currency::fromUnits(100) * Currency::fromDouble(qty);
    d.qty = d.paid = {qty};
    d.goods = {g};
    d.unitCents = {unitCents};
    d.returned = d.inFavour = {0};
    return d;
}
// What a pay run's payment took from one instalment.
struct MPlanPart {
    int row = 0;
    Currency monto, penalty, surcharge;
    bool paid = false;
};
struct MPayment {
    int doc = 0;
    Currency amount;
    bool payRun = false;
    Currency balance; // a pay run's: what the document's balance lost, penalties and surcharges left out
    std::vector<MPlanPart> planParts;
    Currency took() const { return payRun ? balance : amount; }
    bool active = true;
    std::vector<double> added; // per line of its document: the paid quantity it added
};
// A layaway's exit: the units of one line a delivery handed over, paid then,
// or owed until a conversion gathers it into a note of its own.
struct MExit {
    int line = 0;
    double units = 0;
    bool paid = false, converted = false;
    bool pending() const { return !paid && !converted; }
};
// A layaway: per line, what was put aside, handed over, and one unit's price with tax.
struct MLayaway {
    std::vector<double> qty, delivered;
    std::vector<int> unitCents;
    std::vector<Goods> goods;
    std::vector<MExit> exits; // in the order they were written
    int conversions = 0;      // notes that gathered its exits
    bool cancelled = false;   // cancelled with its goods kept out of stock: nothing more is handed over
    // What a delivery may still hand over.
    double pending(int line) const { return cancelled ? 0 : held(line); }
    double held(int line) const { return qty[line] - delivered[line]; }
    bool whole() const
    {
        for (size_t l = 0; l < qty.size(); ++l)
            if (pending(int(l)) > 0)
                return false;
        return true;
    }
};
// A parked record or table account: the lines its rounds added.
struct MAccount {
    std::vector<SoldLine> lines;
    bool charged = false;
};
// A payment a customer made through the cloud service.
struct MOnline {
    int doc = 0;
    Currency amount;
    int appliedBy = -1; // the till that applied it: 0 this, 1 the other
    bool notified = false; // the service took its "APLICADO" notice
};
struct MBalance {
    Currency amount;
    bool applied = false;
};
// An entry bought from a supplier: its total and what each payment to it paid.
struct MSupplierEntry {
    Currency total;
    std::vector<Currency> paid;
    std::vector<bool> active;
    Currency saldo() const
    {
        Currency s = total;
        for (size_t p = 0; p < paid.size(); ++p)
            if (active[p])
                s -= paid[p];
        return s;
    }
};
struct Model {
    std::vector<MDoc> docs;
    std::vector<MBalance> balances; // in favour, made by returns
    std::vector<MPayment> payments;
    std::vector<MLayaway> layaways;
    std::vector<MAccount> accounts;
    std::vector<MOnline> online;
    std::vector<MSupplierEntry> supplierEntries;
    int charging = -1;                  // the account this till's charge window holds open, -1 none
    bool chargeStale = false;           // another till took it over and added to it since
    std::vector<SoldLine> chargeLoaded; // the lines that window copied
    // A window holding this till's working copy: another screen's work must leave it alone.
    bool windowOpen() const { return editing >= 0 || charging >= 0; }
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
    // Another till changed the open document: its balance, paid lines, payments or state.
    bool editStale() const
    {
        const MDoc &d = docs[editing];
        return d.saldo != editLoaded.saldo || d.paid != editLoaded.paid || d.returns != editLoaded.returns ||
               activePayments(editing) != editPayments || d.owesLateCharges() != editLoaded.owesLateCharges();
    }
    double layawayPending(Goods g) const
    {
        double n = 0;
        for (const MLayaway &l : layaways)
            for (size_t i = 0; i < l.qty.size(); ++i)
                if (l.goods[i] == g)
                    n += l.held(int(i));
        return n;
    }
    // Goods a conversion's note shows leaving once more: the delivery's note showed them first.
    double convertedOut(Goods g) const
    {
        double n = 0;
        for (const MLayaway &l : layaways)
            for (const MExit &e : l.exits)
                if (e.converted && l.goods[size_t(e.line)] == g)
                    n += e.units;
        return n;
    }
    double &stockOf(Goods g)
    {
        switch (g) {
        case Goods::Plain: return plainStock;
        case Goods::Lot: return lotStock;
        case Goods::Kit: return partStock;
        case Goods::Loose: return looseStock;
        case Goods::SmallSize: return smallSizeStock;
        case Goods::LargeSize: return largeSizeStock;
        case Goods::Offered: break;
        }
        return offeredStock;
    }
    double stockOf(Goods g) const { return const_cast<Model *>(this)->stockOf(g); }
    // The till's cash as the ledger has it: money in and out, sales, payments, refunds.
    Currency cash() const
    {
        Currency c = cashIn - cashOut + otherMoney;
        for (const MDoc &d : docs)
            c += d.paidAtSale - d.givenBack;
        for (const MPayment &p : payments)
            if (p.active)
                c += p.amount;
        return c;
    }
    double plainStock = 1000, lotStock = 500, partStock = 600, looseStock = 500, offeredStock = 500;
    double smallSizeStock = 200, largeSizeStock = 300;
    // Per kind of goods: the stock the kardex starts from (a sales reset drops the
    // sales' movements) and what entries and outputs moved.
    std::array<double, GoodsKinds> kardexFrom{1000, 500, 600, 500, 500, 200, 300}, entryNet{};
    Currency cashIn, cashOut;
    Currency otherMoney; // taken or given back on documents outside the model's sales
    int costCents = 10000; // the priced product's cost
};

// The real shop: the ids the databases gave, in the model's order.
struct Shop {
    std::vector<int> docs;
    std::vector<std::vector<int>> parts;
    std::vector<int> payments;
    std::vector<int> returns;
    std::vector<int> balances; // SALDOS rows, in the model's order
    std::vector<int> layaways;
    std::vector<std::vector<int>> layawayParts;
    std::vector<int> accounts; // TBL_ESPERA rows
    std::shared_ptr<struct OnlineCloud> cloud; // the cloud service's fake, once a payment was made there
    std::vector<qint64> online;                // its payments' ids
    std::shared_ptr<class TillProcess> till;   // the other till as a process of its own, once one was asked for
    std::vector<int> supplierEntries;              // DEPOT_IN rows, in the model's order
    std::vector<std::vector<int>> supplierPayments; // their DEPOT_IN_PAGOS rows
    ed::Ledger ledger;
};

using Command = rc::state::Command<Model, Shop>;

inline int productOf(Goods g)
{
    constexpr int products[GoodsKinds] = {PlainProduct,   LotProduct,   KitProduct,  LooseProduct,
                                          OfferedProduct, TwoSizeProduct, TwoSizeProduct};
    return products[int(g)];
}
inline const char *goodsName(Goods g)
{
    constexpr const char *names[GoodsKinds] = {"plain", "lot", "kit", "loose", "offered", "size CH", "size GDE"};
    return names[int(g)];
}

inline QVariant value(const QString &sql, const QVariantList &v = {}) { return qvtest::mainValue(sql, v); }
inline double number(const QString &sql, const QVariantList &v = {}) { return value(sql, v).toDouble(); }
inline Currency amount(const QString &sql, const QVariantList &v = {}) { return Currency::fromVariant(value(sql, v)); }

inline void invariant(bool holds, const std::string &name)
{
    if (!holds)
        RC_FAIL(name);
}

// The shop's other tills, the second and a third, each on an attachment of its
// own: a write of one is committed when it returns, as that till's would be.
constexpr int OtherTills = 2;
inline const char *tillName(int till)
{
    return till == 0 ? "the second till" : "the third till";
}
inline QString tillConnection(int till)
{
    return till == 0 ? QStringLiteral("qv_other_till") : QStringLiteral("qv_third_till");
}
inline void onTill(int till, const QString &sql, const QVariantList &v = {})
{
    if (till == 0)
        return qvtest::otherTill(sql, v);
    QString refused;
    {
        QSqlDatabase third = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), tillConnection(till));
        if (third.open())
            qvtest::exec(third, sql, v);
        else
            refused = third.lastError().text();
        third.close();
    }
    QSqlDatabase::removeDatabase(tillConnection(till));
    if (!refused.isEmpty())
        RC_FAIL("the third till cannot connect: " + refused.toStdString());
}

// The shop a simulated day starts from: the checkout's products with the stock
// the model starts from, lots for the kit's part, a credit client and a product
// priced from its cost.
inline void layOutShop(const std::function<void(const QString &, const QVariantList &)> &exec)
{
    qvtest::layOutCheckoutProducts(exec);
    const auto main = [&exec](const char *sql, const QVariantList &v = {}) { exec(QString::fromUtf8(sql), v); };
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
    // Goods the sale screen adds: net 25.00 and its 16 %, whatever the prices hold.
    main("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo, b_exento) values (9, 'IVA 16', '002', "
         "16, '0.160000', 'Tasa', 0, 0)");
    for (const auto &[id, desc] : {std::pair{LooseProduct, "A GRANEL"}, std::pair{OfferedProduct, "EN OFERTA"}}) {
        main("insert into products (id, code, barcode, desc_short, inv_qty, f_is_kit, f_virtual, id_tax, b_activate, "
             "id_unit, clv_productosat) values (?, ?, ?, ?, 500, 0, 0, 9, 1, 1, '01010101')",
             {id, QStringLiteral("C%1").arg(id), QStringLiteral("B%1").arg(id), QString::fromUtf8(desc)});
        main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?, 1, 'Público', ?, 1)",
             {id, Config::TaxIncluded() ? 29.0 : 25.0});
    }
    // A product in two sizes, each priced and stocked on its own; its stock is theirs.
    main("insert into products (id, code, barcode, desc_short, inv_qty, price_cost, f_is_kit, f_virtual, id_tax, "
         "b_activate, id_unit, clv_productosat, b_tallas_colores) values (?, 'C93', 'B93', 'CON TALLAS', 500, ?, 0, 0, "
         "9, 1, 1, '01010101', 1)",
         {TwoSizeProduct, TwoSizeCost});
    main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?, 1, 'Público', ?, 1)",
         {TwoSizeProduct, Config::TaxIncluded() ? 58.0 : 50.0});
    for (const Goods g : {Goods::SmallSize, Goods::LargeSize})
        main("insert into products_tallascolores (id, id_producto, clv_color, tallas, precio_venta, precio_mayoreo, "
             "existencia) values (?, ?, 'NEGRO', ?, ?, ?, ?)",
             {sizeRowOf(g), TwoSizeProduct, QString::fromLatin1(g == Goods::SmallSize ? "CH" : "GDE"),
              (Config::TaxIncluded() ? sizeUnitCents(g) : sizeUnitCents(g) * 100 / 116) / 100.0,
              (Config::TaxIncluded() ? sizeUnitCents(g) : sizeUnitCents(g) * 100 / 116) / 100.0,
              g == Goods::SmallSize ? 200 : 300});
    // Instalments overdue carry a penalty of 50, or 10 % once two are overdue.
    main("update config_credito set mont_penalizacion = 50, perc_moratorio = 10, limite_adeudos = 2 where id = 1");
    // A product priced from its cost, 30 % over it, untaxed.
    main("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (1, 'PUBLICO', 30, 1, 1)");
    main("insert into products (id, code, desc_short, price_cost, inv_qty, b_activate, f_custom_prices, "
         "b_price_venta_fijo, f_price_volatile, f_update_prices) values (?, 'C70', 'CON COSTO', 100, 0, 1, 0, 0, 0, 1)",
         {PricedProduct});
}

// Another till works in a terminal file of its own: while it runs here, the
// working tables this till's open window holds are put aside and given back.
class OtherTerminal {
public:
    OtherTerminal()
    {
        for (const char *t : Tables)
            qvtest::exec(dmData->dbLocal(), QStringLiteral("create temp table held_%1 as select * from %1").arg(t));
    }
    ~OtherTerminal()
    {
        for (const char *t : Tables) {
            qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from %1").arg(t));
            qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into %1 select * from held_%1").arg(t));
            qvtest::exec(dmData->dbLocal(), QStringLiteral("drop table held_%1").arg(t));
        }
    }

private:
    static constexpr const char *Tables[] = {"parts", "in_items", "tblxmlpagosImpuestos"};
};

// Each layaway holds what it put aside and what was handed over, and each
// portion handed over is one exit and one note of exactly those units.
inline void checkLayaways(const Model &m, const Shop &s)
{
    invariant(number("select count(*) from documents_parts p join documents d on d.id = p.id_doc where d.id_class = 5 "
                     "and (coalesce(p.qty_entregado, 0) < 0 or coalesce(p.qty_entregado, 0) > p.qty + 0.000001)") == 0,
              "a layaway line's delivered quantity lies within 0 and its quantity");
    invariant(number("select count(*) from documents e where e.id_class = 7 and (not exists (select 1 from documents "
                     "d where d.id = e.no_order and d.id_class = 5) or not exists (select 1 from documents n where "
                     "n.id = e.id_comprobante and n.id_class = 0 and n.no_order = e.no_order))") == 0,
              "no layaway exit points at a layaway or a note that is gone");
    invariant(number("select count(*) from documents where id_class = 5") == double(m.layaways.size()),
              "every layaway is there once");
    for (size_t i = 0; i < m.layaways.size(); ++i) {
        const MLayaway &l = m.layaways[i];
        const QVariantList id{s.layaways[i]};
        double delivered = 0;
        for (size_t n = 0; n < l.qty.size(); ++n) {
            QSqlQuery q = qv::run(dmData->dbQXV2(),
                                  QStringLiteral("select qty, coalesce(qty_entregado, 0) from documents_parts where id = ?"),
                                  {s.layawayParts[i][n]});
            invariant(q.next() && std::abs(q.value(0).toDouble() - l.qty[n]) < 1e-6,
                      "a layaway line holds what was put aside");
            invariant(std::abs(q.value(1).toDouble() - l.delivered[n]) < 1e-6,
                      "a layaway line's delivered quantity is what its deliveries handed over (layaway " +
                          std::to_string(i) + ", line " + std::to_string(n) + ")");
            delivered += l.delivered[n];
        }
        invariant(std::abs(number("select coalesce(sum(p.qty), 0) from documents_parts p join documents e on e.id = "
                                  "p.id_doc where e.id_class = 7 and e.no_order = ?",
                                  id) -
                           delivered) < 1e-6,
                  "a layaway's exits hold exactly what its lines say was delivered");
        invariant(number("select count(*) from documents where id_class = 7 and no_order = ?", id) ==
                      number("select count(*) from documents where id_class = 0 and no_order = ?", id) - l.conversions,
                  "each delivery is one exit and one note, and each conversion one note more");
        invariant(value("select id_status from documents where id = ?", id).toInt() ==
                      (l.cancelled ? 2 : l.whole() ? 5 : 0),
                  "a layaway is closed exactly when all of it was delivered, unless cancelled");
        QSqlQuery exits = qv::run(dmData->dbQXV2(),
                                  QStringLiteral("select id_status, (select coalesce(sum(qty), 0) from documents_parts "
                                                 "p where p.id_doc = e.id) from documents e where e.id_class = 7 and "
                                                 "e.no_order = ? order by e.id"),
                                  id);
        for (size_t e = 0; e < l.exits.size(); ++e)
            invariant(exits.next() && exits.value(0).toInt() == (l.exits[e].pending() ? 6 : 7) &&
                          std::abs(exits.value(1).toDouble() - l.exits[e].units) < 1e-6,
                      "an exit is pending payment until paid or converted, once (layaway " + std::to_string(i) +
                          ", exit " + std::to_string(e) + ")");
    }
}

// An open account holds every round added to it and nothing of a charged one
// is left; only the account this till's window holds is marked as being edited.
inline void checkAccounts(const Model &m, const Shop &s)
{
    for (const char *orphans :
         {"select count(*) from tbl_espera_items i where not exists (select 1 from tbl_espera e where e.id = "
          "i.id_espera)",
          "select count(*) from tbl_espera_items_kit i where not exists (select 1 from tbl_espera e where e.id = "
          "i.id_espera)",
          "select count(*) from tbl_espera_items_imp i where not exists (select 1 from tbl_espera e where e.id = "
          "i.id_parts)"})
        invariant(number(QString::fromLatin1(orphans)) == 0, "no parked row is left behind its record");
    int open = 0;
    for (size_t a = 0; a < m.accounts.size(); ++a) {
        const MAccount &acc = m.accounts[a];
        const QVariantList id{s.accounts[a]};
        if (acc.charged) {
            invariant(number("select count(*) from tbl_espera where id = ?", id) == 0,
                      "a charged account is gone (account " + std::to_string(a) + ")");
            continue;
        }
        ++open;
        double qty = 0;
        for (const SoldLine &l : acc.lines)
            qty += l.qty;
        invariant(number("select count(*) from tbl_espera_items where id_espera = ?", id) == double(acc.lines.size()) &&
                      std::abs(number("select coalesce(sum(qty), 0) from tbl_espera_items where id_espera = ?", id) -
                               qty) < 1e-6,
                  "an open account holds every round added to it (account " + std::to_string(a) + ")");
        const bool held = m.charging == int(a) && !m.chargeStale;
        invariant((value("select coalesce(b_edit_mode, 0) from tbl_espera where id = ?", id).toInt() == 1) == held,
                  "an account is marked as being edited only while a window holds it (account " + std::to_string(a) +
                      ")");
    }
    invariant(number("select count(*) from tbl_espera") == double(open), "every open account is there once");
}

// Each plan's instalments are as its pay runs left them, and its pending
// instalments owe exactly what its document owes.
inline void checkPlans(const Model &m, const Shop &s)
{
    invariant(number("select count(*) from documents_corrida where tipo_cobro = 1 and (monto < 0 or "
                     "coalesce(monto_penalizacion, 0) < 0 or coalesce(recargo, 0) < 0)") == 0,
              "no instalment owes less than nothing");
    invariant(number("select count(*) from documents_corrida_pagos p where not exists (select 1 from "
                     "documents_corrida c where c.id = p.id_corrida) or not exists (select 1 from "
                     "documents_cred_payment x where x.id = p.id_payment and coalesce(x.status, 1) <> 2)") == 0,
              "no instalment's record points at a row or a payment that is gone or cancelled");
    for (size_t i = 0; i < m.docs.size(); ++i) {
        const MDoc &d = m.docs[i];
        if (d.plan.empty())
            continue;
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select monto, coalesce(monto_penalizacion, 0), coalesce(recargo, 0), "
                                             "estatus from documents_corrida where id_doc = ? and tipo_cobro = 1 order "
                                             "by seq"),
                              {s.docs[i]});
        Currency pending;
        for (size_t k = 0; k < d.plan.size(); ++k) {
            const MInstalment &r = d.plan[k];
            invariant(q.next(), "a plan keeps every instalment");
            invariant(Currency::fromVariant(q.value(0)) == r.monto && Currency::fromVariant(q.value(1)) == r.penalty &&
                          Currency::fromVariant(q.value(2)) == r.surcharge &&
                          q.value(3).toInt() == (r.paid ? 1 : r.cancelled ? 2 : 0),
                      "an instalment owes what its pay runs left (document " + std::to_string(i) + ", instalment " +
                          std::to_string(k) + ": " + Currency::fromVariant(q.value(0)).toString().toStdString() + "/" +
                          Currency::fromVariant(q.value(1)).toString().toStdString() + "/" +
                          Currency::fromVariant(q.value(2)).toString().toStdString() + " state " +
                          q.value(3).toString().toStdString() + ")");
            if (r.pending())
                pending += r.monto;
        }
        invariant(pending == d.saldo, "a plan's pending instalments add up to its document's balance (document " +
                                              std::to_string(i) + ")");
    }
}

// An entry bought on credit or paid at once owes its total less its active
// payments, never below nothing, and is paid exactly when it owes nothing.
inline void checkSupplierEntries(const Model &m, const Shop &s)
{
    invariant(number("select count(*) from depot_in d where d.id_estatus <> 0 and (d.amount_saldo <> d.amount_total - "
                     "(select coalesce(sum(p.amount), 0) from depot_in_pagos p where p.id_out = d.id and "
                     "coalesce(p.n_tipo, 0) <> 1) or d.amount_pagado <> d.amount_total - d.amount_saldo or "
                     "d.amount_saldo < 0 or iif(d.id_estatus = 1, 1, 0) <> iif(d.amount_saldo = 0, 1, 0))") == 0,
              "a supplier's entry owes its total less its active payments, within 0 and its total, and is paid "
              "exactly when it owes nothing");
    for (size_t e = 0; e < m.supplierEntries.size(); ++e) {
        const MSupplierEntry &x = m.supplierEntries[e];
        invariant(amount("select amount_saldo from depot_in where id = ?", {s.supplierEntries[e]}) == x.saldo(),
                  "a supplier's entry owes what its payments leave (entry " + std::to_string(e) + ")");
        invariant(number("select count(*) from depot_in_pagos where id_out = ?", {s.supplierEntries[e]}) ==
                      double(x.paid.size()),
                  "each payment of a supplier's entry is there once");
        for (size_t p = 0; p < x.paid.size(); ++p)
            invariant(value("select amount || '/' || coalesce(n_tipo, 0) from depot_in_pagos where id = ?",
                            {s.supplierPayments[e][p]})
                              .toString() == x.paid[p].toString(4) + QLatin1String(x.active[p] ? "/0" : "/1"),
                      "a supplier payment keeps its amount and is cancelled once, when cancelled");
    }
}

// The ledger's invariants, read from the databases, and the model's figures.
inline void checkLedger(const Model &m, const Shop &s)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select d.id, coalesce(d.amount_total, 0), coalesce(d.amount_saldo, 0), "
                                         "coalesce((select sum(p.monto) from documents_cred_payment p where p.id_doc = "
                                         "d.id and coalesce(p.status, 1) <> 2), 0) - coalesce((select "
                                         "sum(coalesce(c.monto_penalizacion, 0) + coalesce(c.recargo, 0)) from "
                                         "documents_corrida_pagos c join documents_cred_payment p on p.id = "
                                         "c.id_payment where p.id_doc = d.id and coalesce(p.status, 1) <> 2), 0) - "
                                         "coalesce((select sum(b.monto) "
                                         "from saldos b join documents r on r.id = b.id_doc_generate where "
                                         "r.id_rel_return = d.id and r.id_class = 6 and b.id_tipo = 0), 0), "
                                         "d.id_status, d.doc_no, (select count(*) from documents_corrida c where "
                                         "c.id_doc = d.id and c.estatus = 0 and c.tipo_cobro = 1 and c.monto = 0 and "
                                         "coalesce(c.monto_penalizacion, 0) + coalesce(c.recargo, 0) > 0) from "
                                         "documents d where d.id_class = 0"));
    while (q.next()) {
        const Currency total = Currency::fromVariant(q.value(1)), saldo = Currency::fromVariant(q.value(2)),
                       paid = Currency::fromVariant(q.value(3));
        invariant(saldo == total - paid,
                  "a document's balance is its total less its active payments (their penalties and surcharges left "
                  "out) and the money its returns gave back (document " + q.value(0).toString().toStdString() + ")");
        invariant(saldo >= Currency() && saldo <= total,
                  "a document's balance lies within 0 and its total (document " + q.value(0).toString().toStdString() +
                      ": " + saldo.toString().toStdString() + " of " + total.toString().toStdString() + ")");
        const int status = q.value(4).toInt();
        invariant((status == 1 || status == 3) == (saldo == Currency() && q.value(6).toInt() == 0),
                  "a document is paid (or returned whole) exactly when it owes nothing, its plan's penalties included");
        // Another till's own documents carry no lines.
        if (std::find(s.docs.begin(), s.docs.end(), q.value(0).toInt()) != s.docs.end())
            invariant((status == 3) ==
                          (number("select count(*) from documents_parts where id_doc = ?", {q.value(0)}) == 0),
                      "a document is returned whole exactly when no line is left (document " +
                          q.value(0).toString().toStdString() + ", state " + std::to_string(status) + ")");
    }
    invariant(number("select count(*) from documents_parts where coalesce(qty_pagado, 0) < 0 or "
                     "coalesce(qty_pagado, 0) > qty + 0.000001") == 0,
              "a line's paid quantity lies within 0 and its quantity");
    invariant(number("select count(*) from (select id_class, doc_no from documents group by id_class, doc_no "
                     "having count(*) > 1)") == 0,
              "no folio twice");
    invariant(number("select count(*) from (select no_folio from electronic_bill where id_tipocomprobante = 2 group by "
                     "no_folio having count(*) > 1)") == 0,
              "no credit-note folio twice");
    invariant(number("select count(*) from (select id_doc from electronic_bill where id_tipocomprobante = 2 and "
                     "status_factura = 1 and id_doc > 0 group by id_doc having count(*) > 1)") == 0,
              "one credit note in force per source document");
    invariant(number("select count(*) from (select s.id_doc_generate from saldos s where s.id_doc_generate in (select "
                     "b.id_doc from electronic_bill b where b.id_tipocomprobante = 2 and b.id_doc > 0) group by "
                     "s.id_doc_generate having count(*) > 1)") == 0,
              "one balance in favour per credit-note source");
    invariant(number("select count(*) from electronic_bill b where b.status_factura in (2, 3) and exists (select 1 "
                     "from electronic_comple c where c.id_bill = b.id and coalesce(c.st_cancelado, 0) <> 1)") == 0,
              "no invoice is cancelled with a payment complement in force");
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
    for (const Goods g : {Goods::Loose, Goods::Offered})
        invariant(std::abs(number("select inv_qty from products where id = ?", {productOf(g)}) - m.stockOf(g)) < 1e-6,
                  std::string("the ") + goodsName(g) + " product's stock is what was sold from it");
    invariant(number("select count(*) from products p where exists (select 1 from products_tallascolores t where "
                     "t.id_producto = p.id) and abs(p.inv_qty - (select sum(t.existencia) from products_tallascolores "
                     "t where t.id_producto = p.id)) > 0.000001") == 0,
              "each product's general stock equals the sum of its sizes' stock");
    const double sizedStock = m.smallSizeStock + m.largeSizeStock;
    for (const Goods g : {Goods::SmallSize, Goods::LargeSize})
        invariant(std::abs(number("select existencia from products_tallascolores where id = ?", {sizeRowOf(g)}) -
                           m.stockOf(g)) < 1e-6,
                  std::string("the ") + goodsName(g) + " stock is what was sold from it");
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
        double stock = 0, cost = 0, sizedRows = 0, sizedCost = 0, sizedValue = 0;
        while (r.next()) {
            const QSqlRecord row = r.record();
            stock += row.value("inv_qty").toDouble();
            cost += row.value("precio_final").toDouble();
            if (row.value("id_product").toInt() == TwoSizeProduct) {
                sizedRows += row.value("inv_qty").toDouble();
                sizedCost += row.value("precio_final").toDouble();
                sizedValue += row.value("total_price_venta").toDouble();
            }
        }
        // The sized product: its stock and cost counted once, its value at each size's price.
        const double unitCost = number("select first 1 coalesce(tax_included, 0) from config") == 1
                                    ? TwoSizeCost
                                    : std::round(TwoSizeCost * 116) / 100;
        const double value = boutique ? (sizeUnitCents(Goods::SmallSize) * m.smallSizeStock +
                                         sizeUnitCents(Goods::LargeSize) * m.largeSizeStock) / 100.0
                                      : sizeUnitCents(Goods::SmallSize) * sizedStock / 100.0;
        invariant(std::abs(sizedRows - sizedStock) < 1e-6 && std::abs(sizedCost - unitCost * sizedStock) < 1e-4 &&
                      std::abs(sizedValue - value) < 1e-4,
                  std::string("the product list shows the sized product's stock, cost and value") +
                      (boutique ? " by size" : ""));
        invariant(std::abs(stock - number("select sum(inv_qty) from products where b_activate = 1")) < 1e-6,
                  "the product list's stock is the ledger's");
        // The list shows costs with their tax unless prices already hold it.
        invariant(std::abs(cost - number("select sum(iif(c.tax_included = 1, round(p.price_cost, 2), "
                                         "round(p.price_cost * (1 + coalesce(t.perc, 0) / 100.0), 2)) * p.inv_qty) "
                                         "from products p left join cat_taxes t on t.id = p.id_tax cross join "
                                         "(select first 1 tax_included from config) c where p.b_activate = 1")) < 1e-4,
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
        invariant(amount("select amount_total from documents where id = ?", {s.docs[i]}) == d.total,
                  "a document's total is what its sale and returns leave");
        std::array<double, GoodsKinds> back{};
        for (size_t l = 0; l < d.qty.size(); ++l) {
            back[int(d.goods[l])] += d.returned[l] + d.inFavour[l];
            QSqlQuery line = qv::run(dmData->dbQXV2(),
                                     QStringLiteral("select qty, coalesce(qty_pagado, 0), coalesce(qty_return, 0), "
                                                    "coalesce(qty_sfavor, 0) from documents_parts where id = ?"),
                                     {s.parts[i][l]});
            if (!line.next()) {
                invariant(d.qty[l] == 0, "a line is removed only when all of it was returned");
                continue;
            }
            invariant(std::abs(line.value(0).toDouble() - d.qty[l]) < 1e-6,
                      "a line holds what was sold less what was returned");
            invariant(std::abs(line.value(1).toDouble() - d.paid[l]) < 1e-6,
                      "a line's paid quantity is what its document's payments paid");
            invariant(std::abs(line.value(2).toDouble() - d.returned[l]) < 1e-6 &&
                          std::abs(line.value(3).toDouble() - d.inFavour[l]) < 1e-6,
                      "a line's returned quantities are what its returns took");
        }
        back[int(Goods::SmallSize)] += back[int(Goods::LargeSize)]; // one product's rows
        for (const Goods g : {Goods::Plain, Goods::Lot, Goods::Kit, Goods::Loose, Goods::Offered, Goods::SmallSize})
            invariant(std::abs(number("select coalesce(sum(qty), 0) from documents_devueltos where id_doc = ? and "
                                      "id_producto = ?",
                                      {s.docs[i], productOf(g)}) -
                               back[int(g)]) < 1e-6,
                      "a sale's returned rows record exactly what its returns took");
    }
    invariant(number("select count(*) from documents where id_class = 0 and doc_no > 0") == double(m.docs.size()),
              "every sale is there once and a refused one left nothing");
    for (size_t b = 0; b < m.balances.size(); ++b) {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select monto, coalesce(f_aplicate, 0) from saldos where id = ?"),
                              {s.balances[b]});
        invariant(q.next() && Currency::fromVariant(q.value(0)) == m.balances[b].amount,
                  "a balance in favour is what its return was worth");
        invariant((q.value(1).toInt() == 1) == m.balances[b].applied, "a balance in favour is applied once, when used");
    }
    invariant(number("select count(*) from saldos where id_tipo = 1") == double(m.balances.size()),
              "each return as a balance made one balance");
    invariant(number("select count(*) from saldos where id_tipo = 1 and coalesce(f_aplicate, 0) = 1 and not exists "
                     "(select 1 from documents d where d.id = saldos.id_doc_aplicate and d.id_class = 0)") == 0,
              "an applied balance points at the sale it paid");
    invariant(number("select count(*) from documents where id_class = 6 and id_rel_return > 0 and not "
                     "exists (select 1 from documents d where d.id = documents.id_rel_return)") == 0,
              "no return points at a sale that is gone");
    // Each product's stock moved exactly as its kardex says. A kit's part is
    // left out: the kardex has no source for the parts of a returned kit.
    for (const std::vector<Goods> &kinds : std::vector<std::vector<Goods>>{
             {Goods::Plain}, {Goods::Lot}, {Goods::Loose}, {Goods::Offered}, {Goods::SmallSize, Goods::LargeSize}}) {
        const int product = productOf(kinds.front());
        double stock = 0, from = 0, aside = 0;
        for (const Goods g : kinds) {
            stock += m.stockOf(g);
            from += m.kardexFrom[int(g)];
            aside += m.layawayPending(g) - m.convertedOut(g);
        }
        qv::inventory::KardexLoad k = qv::inventory::rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), product,
                                                                   QDate::currentDate(), QDate::currentDate());
        invariant(k.done && k.failedSources.isEmpty(), "the kardex reads every source");
        // The kardex shows a layaway's goods leaving when they are handed over,
        // and again in the note a conversion gathers them into; the stock lets
        // them go with the layaway.
        invariant(std::abs(qv::inventory::kardexNet(k.rows) - (stock - from + aside)) < 1e-6,
                  "a product's stock moved as its kardex says, less what layaways hold");
    }
    checkLayaways(m, s);
    checkAccounts(m, s);
    checkPlans(m, s);
    checkSupplierEntries(m, s);
    // The cash cut of the day adds up to the ledger's cash, to the cent.
    qv::cashcut::Filter day;
    day.start = QDateTime(QDate::currentDate(), QTime(0, 0));
    day.end = QDateTime(QDate::currentDate(), QTime(23, 59, 59));
    Currency cut;
    for (const qv::cashcut::ResumenRow &r : qv::cashcut::resumenRows(dmData->dbQXV2(), day, false))
        cut += r.resultado();
    invariant(cut == m.cash(), "the cash cut's result is the ledger's cash (" + cut.toString().toStdString() +
                                   " against " + m.cash().toString().toStdString() + ")");
}

// The documents a payment may take: owing, with or without a plan.
inline std::vector<int> owingDocuments(const Model &m, bool withPlans = true)
{
    std::vector<int> owing;
    for (size_t i = 0; i < m.docs.size(); ++i)
        if (m.docs[i].saldo > Currency() && (withPlans || m.docs[i].plan.empty()))
            owing.push_back(int(i));
    return owing;
}
inline std::vector<int> owingWithoutPlan(const Model &m) { return owingDocuments(m, false); }

// A pending instalment still owes something, late charges included.
inline bool planOwes(const MDoc &d)
{
    return std::any_of(d.plan.begin(), d.plan.end(), [](const MInstalment &r) {
        return r.pending() && r.monto + r.penalty + r.surcharge > Currency();
    });
}

// What a payment outside the pay run (`p` given) or a return takes off the
// balance, from the pending instalments' amounts oldest first: one left owing
// nothing is paid by the payment, keeping its amount, or cancelled by the return.
inline void lowerPlanInModel(MDoc &d, Currency amount, MPayment *p)
{
    Currency rest = amount;
    for (size_t k = 0; k < d.plan.size() && rest > Currency(); ++k) {
        MInstalment &r = d.plan[k];
        if (!r.pending() || r.monto <= Currency())
            continue;
        const Currency taken = std::min(rest, r.monto);
        rest -= taken;
        const bool finished = taken == r.monto && r.penalty + r.surcharge == Currency();
        if (p) {
            p->planParts.push_back({int(k), taken, {}, {}, finished});
            if (finished)
                r.paid = true;
            else
                r.monto -= taken;
        } else {
            r.monto -= taken;
            r.cancelled = finished;
        }
    }
}

// A document whose saldo reaches 0, and whose plan owes nothing more, has every
// line paid, by the payment that settled it.
inline void settleInModel(Model &m, MPayment &p)
{
    MDoc &d = m.docs[p.doc];
    p.added.assign(d.qty.size(), 0);
    if (d.saldo != Currency() || planOwes(d))
        return;
    for (size_t l = 0; l < d.qty.size(); ++l) {
        p.added[l] += d.qty[l] - d.paid[l];
        d.paid[l] = d.qty[l];
    }
}

// A connected program folder holding the shop a simulated day starts from.
class ShopFixture : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        layOutShop([this](const QString &sql, const QVariantList &v) { main(sql, v); });
    }
};

// A case the simulator found, played again step by step outside a property; a
// broken invariant or assertion comes back as its text, empty when all held.
inline std::string replay(const std::vector<std::shared_ptr<const Command>> &steps)
{
    Model m;
    Shop s;
    try {
        for (const auto &step : steps) {
            step->checkPreconditions(m);
            step->run(m, s);
            step->apply(m);
        }
    } catch (const rc::detail::CaseResult &r) {
        return r.description;
    }
    return {};
}

} // namespace qvsim
