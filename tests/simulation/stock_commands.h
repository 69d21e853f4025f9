// Goods in and out of the warehouse without a sale: inventory entries and outputs.
#pragma once

#include "shop_model.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/outputs/OutputSave.h"

namespace qvsim {

struct StockEntry : Command {
    bool lot = *rc::gen::arbitrary<bool>(); // the lot product, with a lot of its own, else the plain one
    int qty = *rc::gen::inRange(1, 30);
    void apply(Model &m) const override
    {
        const Goods g = lot ? Goods::Lot : Goods::Plain;
        m.stockOf(g) += qty;
        m.entryNet[int(g)] += qty;
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace inv = qv::inventory;
        inv::InItem l;
        l.id = 1;
        l.id_prod = lot ? LotProduct : PlainProduct;
        l.qty = qty;
        l.price = Currency::fromUnits(10);
        l.tax = Currency::fromDouble(1.6);
        l.price_orig = l.price + l.tax;
        l.total = l.price_orig * Currency::fromDouble(qty);
        l.precio_costo = l.price_orig;
        l.desc_short = QStringLiteral("ENTRADA");
        l.B_RECIBIDO = 1;
        if (lot) {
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
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "StockEntry(" << (lot ? "lot" : "plain") << " x" << qty << ")"; }
};

struct StockOutput : Command {
    int qty = *rc::gen::inRange(1, 30);
    void checkPreconditions(const Model &m) const override { RC_PRE(m.plainStock >= qty); }
    void apply(Model &m) const override
    {
        m.plainStock -= qty;
        m.entryNet[int(Goods::Plain)] -= qty;
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace inv = qv::inventory;
        inv::OutputLine l;
        l.idProd = PlainProduct;
        l.qty = qty;
        l.descShort = QStringLiteral("SALIDA");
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
    void show(std::ostream &os) const override { os << "StockOutput(plain x" << qty << ")"; }
};

} // namespace qvsim
