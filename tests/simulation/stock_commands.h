// Goods in and out of the warehouse without a sale: inventory entries and outputs.
#pragma once

#include "shop_model.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/outputs/OutputSave.h"

namespace qvsim {

// Each command moves one quantity of one kind of goods, in the model and in the shop alike. apply
// changes the model alone, while run saves a one-line document through the inventory service and
// hands checkLedger a copy of the model with the same change. goods() picks the kind for both
// sides, so they cannot disagree on the product.
struct StockEntry : Command {
    bool lot = *rc::gen::arbitrary<bool>(); // the lot product, with a lot of its own, else the plain one
    // The upper bound is exclusive, so this draws 1 to 29.
    int qty = *rc::gen::inRange(1, 30);
    int size = -1; // a size of the product with sizes, -1 none
    StockEntry() = default;
    StockEntry(bool lotGoods, int n) : lot(lotGoods), qty(n) {}
    // A size outranks lot: with size 0 this is SmallSize even when lot was drawn true, and run
    // branches in the same order.
    Goods goods() const { return size >= 0 ? (size == 0 ? Goods::SmallSize : Goods::LargeSize) : lot ? Goods::Lot : Goods::Plain; }
    void apply(Model &m) const override
    {
        const Goods g = goods();
        m.stockOf(g) += qty;
        m.entryNet[int(g)] += qty;
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace inv = qv::inventory;
        inv::InItem l;
        l.id = 1;
        l.id_prod = productOf(goods());
        l.qty = qty;
        l.price = Currency::fromUnits(10);
        l.tax = Currency::fromDouble(1.6);
        // 10 plus 1.60 tax makes 11.60 a unit, so 3 units total 34.80.
        l.price_orig = l.price + l.tax;
        l.total = l.price_orig * Currency::fromDouble(qty);
        l.precio_costo = l.price_orig;
        l.desc_short = QStringLiteral("ENTRADA");
        l.B_RECIBIDO = 1;
        if (size >= 0) {
            l.b_talla = 1;
            l.id_talla = sizeRowOf(goods());
        } else if (lot) {
            l.b_caducidad = 1;
            l.NO_LOTE = QStringLiteral("E-%1").arg(qty);
        }
        inv::EntryHeader h;
        h.billNo = QStringLiteral("F-%1").arg(qty);
        h.date = QDate::currentDate();
        h.userId = 1;
        h.updateCost = false;
        const inv::SaveResult r = inv::saveInventoryEntry(*dmData, h, {l});
        RC_ASSERT(r.id > 0);
        // m is still the state before this command and is const, so the change goes to a copy.
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "StockEntry(" << goodsName(goods()) << " x" << qty << ")"; }
};

struct StockOutput : Command {
    int qty = *rc::gen::inRange(1, 30);
    int size = -1; // a size of the product with sizes, else the plain product
    StockOutput() = default;
    explicit StockOutput(int n) : qty(n) {}
    Goods goods() const { return size < 0 ? Goods::Plain : size == 0 ? Goods::SmallSize : Goods::LargeSize; }
    // Discards an output larger than the stock: with 5 on hand, 5 may leave but 6 may not, so the
    // model never falls below zero.
    void checkPreconditions(const Model &m) const override { RC_PRE(m.stockOf(goods()) >= qty); }
    void apply(Model &m) const override
    {
        m.stockOf(goods()) -= qty;
        // Shares the counter StockEntry adds to: 10 in and 4 out leave a net of 6.
        m.entryNet[int(goods())] -= qty;
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace inv = qv::inventory;
        inv::OutputLine l;
        l.idProd = productOf(goods());
        if (size >= 0) {
            l.bTalla = 1;
            l.idTalla = sizeRowOf(goods());
        }
        l.qty = qty;
        l.descShort = QStringLiteral("SALIDA");
        // No tax here, unlike an entry: 3 units total 30.
        l.price = l.priceOrig = l.precioCosto = Currency::fromUnits(10);
        l.total = Currency::fromUnits(10) * Currency::fromDouble(qty);
        inv::OutputHeader h;
        h.type = 1;
        h.date = QDate::currentDate();
        h.idUser = 1;
        h.notes = QStringLiteral("a sucursal");
        const inv::OutputResult r = inv::saveOutput(*dmData, h, {l}, false);
        RC_ASSERT(r.id > 0);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "StockOutput(" << goodsName(goods()) << " x" << qty << ")"; }
};

// The same entry and output of one size of the product with sizes.
struct SizeEntry : StockEntry {
    SizeEntry() { size = *rc::gen::element(0, 1); }
};
struct SizeOutput : StockOutput {
    // The base has already drawn qty; a size of 0 or 1 makes the inherited precondition check that
    // size's own stock.
    SizeOutput() { size = *rc::gen::element(0, 1); }
};

} // namespace qvsim
