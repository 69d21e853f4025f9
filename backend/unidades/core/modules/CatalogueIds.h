#pragma once
// Ids of the small catalogues by name, as the preloaded-catalogue search and the
// imports need them: a brand, category or supplier is matched on its name
// upper-cased, trimmed and without blanks, and inserted when missing; a unit is
// matched on its trimmed SAT key and never inserted. No widget header.

#include <QSqlDatabase>
#include <QString>

namespace qv::catalogue {

enum class NamedCatalogue { Brands, Categories, Suppliers };

// The matching row's id, else the id of the row inserted with `name` (an empty
// name is "S/D"; cut to the column's length). Throws DbError when the insert fails.
int idByName(QSqlDatabase &main, NamedCatalogue which, const QString &name);
// CAT_UNITS by trimmed clave; 0 when none.
int unitIdByKey(const QSqlDatabase &main, const QString &clave);

} // namespace qv::catalogue
