#pragma once
// One-value reads for the data modules' small questions: the first column of
// the first row, with every value bound. A database error throws qv::DbError,
// so look-ups let it reach the calling screen instead of reading as zero.

#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qv {

// Prepares, binds and runs; throws DbError when either fails.
QSqlQuery runQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

} // namespace qv
