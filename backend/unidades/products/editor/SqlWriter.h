#pragma once
// write_table_sql_script: the rows of a table as statements for another table.
//
// The product editor keeps a product's prices, time modifiers and kit parts in
// tables of the terminal's file and, when the product is saved, turns them into
// statements for the main database. The routine keeps its historical
// parameters, but what it yields is a statement list with bound values: a text
// with a quote, a trailing blank or a comma goes whole, and a number is bound
// as decimal text with a point, whatever the locale. Only names reach the SQL
// text, and each must pass qv::isSafeIdentifier.
//
// It writes no COMMIT: the caller's transaction holds every row, so a save
// fails or succeeds as a whole. The transaction and periodic-commit options are
// accepted and write nothing.

#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>

namespace qv::products {

enum WriterOption : quint16 {
    woDropTable = 1,
    woDropWritten = 2,
    woExcludeKeys = 4,
    woTransaction = 8,
    woPeriodicCommit = 16,
    woDeleteFirst = 32,
    woRows = 64,
    woClose = 128,
    woCurrentRowOnly = 256,
    woAppend = 512,
};

// The table whose rows are written. With woCurrentRowOnly only the first row
// that `rowFilter` (a condition with bound `rowValues`) selects is written.
struct SqlSource {
    QSqlDatabase db;
    QString table;
    QString rowFilter;
    QVariantList rowValues;
};

// Mode 0 writes INSERT statements, 1 UPDATE statements. The where text and the
// overrides are lists of "field=value" items separated by "," or ";"; a value
// is bound, except CURRENT_DATE and CURRENT_TIME, which stay keywords. The
// excluded names are separated by "," or ";". The date and time formats are
// kept for the callers: dates and times are bound as such.
// Throws qv::DbError when a name is not a safe identifier or the source cannot be read.
void write_table_sql_script(const SqlSource &source, int mode, quint16 options, const QString &whereText,
                            SqlScript &output, int commitInterval, const QString &excluded, const QString &overrides,
                            const QString &target, const QString &dateFormat, const QString &timeFormat);

} // namespace qv::products
