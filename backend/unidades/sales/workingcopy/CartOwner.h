#pragma once
// Whose sale the terminal's working copy holds. The cart outlives the screen
// and the program, and the next user of the terminal may be another one: a
// capture screen that opens on lines someone else left says whose they are.

#include <QString>

namespace qv::sales {

// The message a user meets on lines another user left in the cart.
QString cartLeftByMessage(const QString &otherUser);

// A capture screen opening on the cart for `user`: with lines left there by
// another user, says so by name; from then on the cart is `user`'s.
void takeUpCart(int user);

} // namespace qv::sales
