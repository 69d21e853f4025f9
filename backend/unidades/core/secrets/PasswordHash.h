#pragma once
// Employee passwords as stored in CAT_EMPLOYEES.PASSWRD.
//
// A password is never stored as typed: the column holds
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>", a salted
// PBKDF2-HMAC-SHA256 digest with its own salt and iteration count, so the count
// can grow later without invalidating stored texts. Every writer of the column
// (employee editor, set-up wizard creating the first administrator) stores
// hashPassword(typed) and every check compares with verifyPassword.

#include <QString>

namespace qv {

constexpr int DefaultPasswordIterations = 100000;

// A new stored text for `password` with a fresh random salt; empty only when
// the system's random source fails.
QString hashPassword(const QString &password, int iterations = DefaultPasswordIterations);

// True when `stored` is a hash text made from exactly `password` (as typed,
// blanks included). A text that is not a hash (a blank or clear-text column)
// never verifies.
bool verifyPassword(const QString &password, const QString &stored);

bool isPasswordHash(const QString &stored);

} // namespace qv
