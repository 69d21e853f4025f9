#pragma once
// Catalogue look-ups and the product editor's working copies
// (TdmDatalocal's catalogue services).
//
// Names that come from files, the cloud or other databases find their
// catalogue row by name upper-cased, trimmed and without blanks, and create it
// when it is new; a blank name is "S/D". The family is one routine over a
// table, its generator and its failure message; the new id comes from
// INSERT ... RETURNING. Every name and key is bound. The working copies move a
// product's size/colour variants and time price modifiers between the main
// database and the terminal's file; a variant save is one transaction with the
// product's stock. No widget header.

#include "core/modules/CatalogueIds.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class TdmData;

namespace qv {
class PreparedStatements;
}

namespace qv::inventory {

using catalogue::FindOrCreate;
using catalogue::findOrCreateNamed;
using catalogue::NamedLookup;

enum class NamedTable { Group1, Group2, Suppliers, Categories, Brands };

// id_grupo1, id_grupo2, id_proveedor, id_categoria, id_marca.
FindOrCreate idByName(const QSqlDatabase &main, NamedTable table, const QString &name);

// id_unidad: CAT_UNITS by trimmed SAT key; 0 when none.
int id_unidad(const QSqlDatabase &main, const QString &clave);
// id_unidad_clave: by SAT key without blanks in any case, created with `name`
// and factor 1 when missing; an empty key gives 0.
int id_unidad_clave(const QSqlDatabase &main, const QString &clave, const QString &name);
// id_Tax: CAT_TAXES of that whole percentage and trimmed key; 0 when none.
int id_Tax(const QSqlDatabase &main, int percent, const QString &clave);
// validate_productos: key 0 code_ex, 1 clv_productosat, 2 code, 3 barcode,
// compared upper-cased and trimmed; 0 when none or another key.
int validate_productos(const QSqlDatabase &main, const QString &value, int key);
// The same through statements prepared once, for a file that looks up many products.
int validate_productos(PreparedStatements &main, const QString &value, int key);

bool Habilitar_preciocompartivoProd(const QSqlDatabase &main, int product);
int numero_lotes(const QSqlDatabase &main, int product);
int contar_ingredientes(const QSqlDatabase &main);

// ---- Working copies ---------------------------------------------------------
// copyTallasColoreslocal: the product's variants into tbl_tallascolores (b_new 0).
bool copyTallasColoreslocal(const QSqlDatabase &main, const QSqlDatabase &local, int product);
bool deleteTallasycolores(const QSqlDatabase &local);
int maxIDTallas(const QSqlDatabase &local);
// insert_tallascolores / update_tallascolores: the copy written back with the
// product's INV_QTY set to the counted stock when above 0, in one
// transaction; `deleted` are the variants the editor removed (memDeleteT).
// The total stock of the counted variants; nullopt when nothing was saved.
std::optional<double> insert_tallascolores(TdmData &dm, int product);
std::optional<double> update_tallascolores(TdmData &dm, int product, const QList<int> &deleted);

bool copyModificadoreslocal(const QSqlDatabase &main, const QSqlDatabase &local, int product);
bool deletemodificadorpecios(const QSqlDatabase &local);
int minIDLocalPrice(const QSqlDatabase &local);
int maxIDLocalPrice(const QSqlDatabase &local);

} // namespace qv::inventory
