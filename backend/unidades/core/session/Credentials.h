#pragma once
// The one credential check: the login, the supervisor confirmations and the
// cancel confirmation all find employees by password through it.
//
// Passwords are stored as hashes (PasswordHash.h), so the database cannot
// compare them: the candidate rows are read and each stored text is checked
// in the program. A row that still holds the password in the old clear form
// admits its user and is given back marked, so that the caller stores its hash
// (upgradeScript) in the same check. Nothing here includes a widget header.

#include "core/db/SqlScript.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv::session {

struct Credential {
    int id = 0;
    int uprivs = 0;
    int bCancelar = 0;         // B_CANCELAR, NULL as 0
    int bDevConfirmacion = 0;  // B_DEV_CONFIRMACION, NULL as 0
    bool clearText = false;    // PASSWRD held the password as typed
};

// Employees, in id order, whose stored password admits `password` (as typed);
// only those with that user name when one is given. Throws qv::DbError when
// the employees cannot be read.
QList<Credential> matchCredentials(const QSqlDatabase &db, const QString &password,
                                   const std::optional<QString> &userName);

// Stores the hash of `password` for the matches that held it in clear; empty
// when none did (or the random source failed: the old text then stays).
SqlScript upgradeScript(const QList<Credential> &matches, const QString &password);

} // namespace qv::session
