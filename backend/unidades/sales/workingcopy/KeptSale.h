#pragma once
// A sale the till left on its screen: the cart stays in the working copy with
// the screen's state beside it. The till takes it up at its next opening; the
// sales editor, which works on the same cart, takes its order with it, so the
// parked order is charged once whichever screen charges the cart.

#include <QString>
#include <optional>

namespace qv::sales {

// The screen closed with lines in the cart: the cart stays in the working copy
// and the screen's state with it, the loaded order still held, so the next
// opening takes the sale up again, in this run or after a restart (the order's
// lock is taken again when the program that held it is gone).
struct KeptSale {
    int client = 0, order = 0, mesa = 0, userMesa = 0;
    bool credit = false;
    QString cart; // cartFingerprint() when the screen closed
};
// The cart's lines as one text, to tell the cart the screen left from another screen's.
QString cartFingerprint();
void keepSale(const KeptSale &sale);
// The sale kept at the last close when the cart still holds what it held then
// and its order is still this terminal's; otherwise nothing, and the order it
// held is released. Either way it is taken.
std::optional<KeptSale> takeKeptSale();

} // namespace qv::sales
