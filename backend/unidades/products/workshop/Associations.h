#pragma once
// Vehicle-part associations (ASOCIACIONES, read through asociacion_view): which
// products fit a brand, a model and a range of model years, with the part's OEM
// and original numbers.
//
// - Both filters bind their values: the list's (TfrmAdminasociaciones) joins its
//   conditions with "and"; the picker's (TfrmSelectAsoc) looks for one text in the
//   description, OEM, original part, code and barcode, in any letter case.
// - A year range filter keeps associations inside it: start year at or after
//   the first, end year at or before the last.
// - An association is the same when product, brand, model and both years are the
//   same; OEM and original part do not make it another. The editor's statements
//   run as one transaction.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class TdmData;

namespace qv::products {

struct AssocRow {
    int id = 0, idProducto = 0, idBrand = 0, idModel = 0;
    QString marca, modelo;
    int year1 = 0, year2 = 0;
    QString oem, originalPart, code, codeEx, barcode, descShort, grupo1, grupo2, proveedor;
    double invQty = 0, invMax = 0, invMin = 0;
    int minimo = 0; // 0 below the minimum, 1 at it, 2 above it
    int fVirtual = 0;
    QString moneda;
    double iva = 0;
    QString claveSat, descLong;
};
// "Por debajo del mínimo", "Al mínimo" or "Sobre el mínimo".
QString minimoText(int minimo);

// The association list's filter; 0 and blank texts do not filter.
struct AssocFilter {
    int brand = 0, model = 0; // the model counts only with a brand
    int year1 = 0, year2 = 0;
    QString oem, original;
};
SqlStatement assocListSql(const AssocFilter &filter);
// The picker's filter: `text` anywhere in five columns (blank matches all), and
// the brand and model when above 0.
SqlStatement assocPickSql(const QString &text, int brand, int model);
// Rows of a statement over asociacion_view. Throws qv::DbError.
std::vector<AssocRow> readAssociations(const QSqlDatabase &main, const SqlStatement &st);

// One product of the editor's working list (memProd).
struct AssocProduct {
    int id = 0; // the association's id, 0 for a new one
    int idProduct = 0;
    QString code, codeEx, barcode, descShort;
};
struct AssocData {
    int brand = 0, model = 0, year1 = 0, year2 = 0;
    QString oem, original;
};
// The association `id` with its product; false when there is none. Throws qv::DbError.
bool loadAssociation(const QSqlDatabase &main, int id, AssocData &data, AssocProduct &product);
// Codes and description of a product for the working list; false when it does not exist.
bool assocProduct(const QSqlDatabase &main, int productId, AssocProduct &product);

// True when an association other than `excludeId` (0: none) has the product,
// brand, model and years. Throws qv::DbError.
bool validate_existencia(const QSqlDatabase &main, int productId, const AssocData &data, int excludeId);

struct AssocSave {
    SqlScript script;
    QStringList duplicates; // descriptions of the rows skipped
};
// The statements of the editor's save (tag 0 inserts one association per row,
// tag 1 updates each row's association), skipping rows that already exist.
// The columns a change writes, as association `id` holds them now. Throws qv::DbError.
ReadCheck associationAsLoaded(const QSqlDatabase &main, int id);
AssocSave associationScript(const QSqlDatabase &main, int tag, int fid, const AssocData &data,
                            const std::vector<AssocProduct> &rows);

SqlStatement deleteAssociationSql(int id);

} // namespace qv::products
