// Money put into or taken out of the till without a sale.
#pragma once

#include "shop_model.h"
#include "cashier/cash/CashMoves.h"

namespace qvsim {

// Direction and amount are drawn once at construction, so apply and run work on the same move.
struct MoveCash : Command {
    bool out = *rc::gen::arbitrary<bool>();
    // The upper bound is exclusive, so amounts run from 0.01 to 4999.99 and are never zero.
    int cents = *rc::gen::inRange(1, 500000);
    Currency amount() const { return Currency::fromUnits(cents) / Currency::fromUnits(100); }
    // Both totals grow by a positive amount; the direction lies in which one is chosen, not in a
    // sign.
    void apply(Model &m) const override { (out ? m.cashOut : m.cashIn) += amount(); }
    void run(const Model &m, Shop &s) const override
    {
        qv::cash::Move move;
        move.idUser = 1;
        move.idUserChange = 1;
        move.amount = amount();
        move.comment = out ? QStringLiteral("pago a proveedor") : QStringLiteral("fondo");
        move.tipo = out ? qv::cash::MoveOut : qv::cash::MoveIn;
        RC_ASSERT(qv::cash::recordMove(*dmData, move) > 0);
        // The model passed in is const and still predates the move, so a copy is advanced before
        // the ledger check.
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "MoveCash(" << (out ? "out " : "in ") << cents << "c)"; }
};

} // namespace qvsim
