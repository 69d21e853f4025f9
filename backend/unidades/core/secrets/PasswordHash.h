#pragma once
// Employee passwords as stored in CAT_EMPLOYEES.PASSWRD.
//
// A password is never stored as typed: the column holds
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>", a salted
// PBKDF2-HMAC-SHA256 digest with its own salt and iteration count, so the count
// can grow later without invalidating stored texts. Every writer of the column
// (employee editor, set-up wizard creating the first administrator) stores
// hashPassword(typed) and every check compares with checkStoredPassword.
//
// Databases written before hashing hold the password as typed. Such a text
// admits its user once: the check that accepts it stores the hash in its place
// (core/session/Credentials.h), so no clear password stays behind a login.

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

enum class StoredPassword {
    NoMatch,
    Hash,      // a hash text made from `password`
    ClearText, // the old form: the column holds exactly `password`, as typed; to be rehashed
};
// How `stored` admits `password`. A blank password or column never admits.
StoredPassword checkStoredPassword(const QString &password, const QString &stored);

} // namespace qv
