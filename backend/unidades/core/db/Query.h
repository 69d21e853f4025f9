#pragma once
// Reading and writing either database, one way for the whole program.
//
// - run() prepares a statement, binds every value and executes it; scalar() and
//   scalarInt() read the first column of its first row. A database error throws
//   qv::DbError with the driver's text, so a look-up that fails never reads as
//   zero by accident: a member that must answer 0 on a failed read catches, and
//   says why.
// - runScript() runs a statement list (SqlScript.h) on one connection. The
//   main database's ScriptTransaction, executeScriptLocal on the terminal's file
//   and the first-run wizard all run their lists through it; the options say who
//   holds the transaction, what "COMMIT WORK" does and whether an UPDATE must
//   change a row.
// - Before binding, a text bound straight to a column of a main-database table
//   (INSERT ... VALUES, UPDATE ... SET) is measured in characters against the
//   column, and a longer one is refused with an error that names table and
//   column. The Firebird driver would otherwise cut a text of 4-byte characters
//   to the column's size in bytes without a word. Column sizes are read from the
//   system tables once per connection and table.

#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qv {

// Prepares, binds and runs; throws DbError when either fails or a text is too
// long for its column. The query is forward-only, positioned before its first row.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The same as a whole number: 0 when there is no row or the value is NULL.
int scalarInt(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Runs `insertSql` + " RETURNING keyColumn" and returns the new row's key.
// Throws DbError on failure (the driver's text as message).
QVariant insertReturning(const QSqlDatabase &db, const QString &insertSql, const QVariantList &values,
                         const QString &keyColumn);

struct ScriptOptions {
    // Begin before the first statement, commit after the last, roll back on a
    // failure. Off: the statements join the transaction the caller holds, and
    // the caller commits or rolls back.
    bool ownTransaction = true;
    // "COMMIT WORK" commits what came before it and goes on in a new
    // transaction; off, it is passed over (a list run inside an outer
    // transaction, which decides).
    bool commitWorkCommits = true;
    // An UPDATE that changes no row fails the list ("No se encontró el registro
    // a actualizar."), for lists whose updates each name a row that must exist.
    bool updateMustChangeRow = false;
};

// Runs the statements in order and stops at the first that fails: false with
// its error text in `error`. With its own transaction nothing of the list is
// kept then but what a "COMMIT WORK" made permanent; without, the caller's
// transaction holds whatever ran and is only good for rollback.
bool runScript(QSqlDatabase &db, const SqlScript &script, const ScriptOptions &options, QString *error = nullptr);

// The size in characters of a text column of a main-database table, as the
// check above measures it; 0 when unknown (not a text column, not Firebird).
int columnCharacters(const QSqlDatabase &db, const QString &table, const QString &column);
// A text's length in characters (a pair of surrogates is one).
qsizetype textCharacters(const QString &s);

// Forgets the column sizes read on `db`'s connection (a reconnect, a change of
// the tables).
void forgetColumnSizes(const QSqlDatabase &db);

} // namespace qv
