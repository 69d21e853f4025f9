#pragma once
// A product as the product editor ("Datos de producto") reads and writes it:
// its PRODUCTS row, the checks on its codes, the checks of "&Ok" and the save.
//
// The save is one transaction of bound statements: the product row, the code
// history, the stock log, prices, time modifiers, kit parts, taxes, serial
// numbers, related products, vehicle models, variants and the audit row. Any
// failure rolls all of it back; the staging copies stay as they were, so the
// window can try again and a second "&Ok" saves once. A new product takes its
// key from the generator before the insert, and with "Automático" the same
// number is its barcode.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TdmData;

namespace qv::products {

struct ProductRecord {
    int id = 0;
    QString code, barcode, codeEx, descShort, descLong;
    int idClass = 0, idBrand = 0, idCat = 0, idGroup1 = 0, idGroup2 = 0, idUnit = 0, idProv = 0;
    int idTax = 1, idMoneda = 1;
    QString clvSat = QStringLiteral("01010101");
    Currency cost;
    Currency costPrevious;
    double invMin = 0, invMax = 0, invQty = 0;
    int fVirtual = 0, fIsKit = 0, fIsWeighted = 0, fCustomPrices = 0, fPriceVolatile = 0, fDescVolatile = 0;
    double comPerc = 0;
    QDate comEnds;
    QByteArray picture; // BMP bytes; empty when none
    int bTallas = 0, bOnline = 0, bSendOnline = 0, bPrecioFijo = 0, bSeries = 0, bRelation = 0, bPrestamo = 0,
        bLote = 0;
    double pesoIndividual = 0;
    int bPredial = 0;
    QString noPredial;
    double presentacion = 1;
    int indexObjImp = 1;
};

// "01", "02" or "03" for the tax-object item 0, 1, 2.
QString objImpuestoCode(int index);
// The row of `id`; nullopt when there is none. A database error throws qv::DbError.
std::optional<ProductRecord> loadProduct(const QSqlDatabase &main, int id);

struct RelatedProduct {
    int id = 0;
    QString desc;
};
struct VehicleModel {
    int row = 0; // automatic row number
    int idModelo = 0, idMarca = 0, year1 = 0, year2 = 0;
    QString oem, originalPart, strModelo;
};
QStringList unusedSerials(const QSqlDatabase &main, int product);
// load_idspromo: a related product that no longer exists keeps its id with an empty name.
std::vector<RelatedProduct> load_idspromo(const QSqlDatabase &main, int product);
std::vector<VehicleModel> load_modelosvh(const QSqlDatabase &main, int product);
// "Agregar" of the related products: the product's id and name; nullopt when there is none.
std::optional<RelatedProduct> relatedProduct(const QSqlDatabase &main, int id);

// ---- Codes -------------------------------------------------------------------------
enum class CodeKind { Code = 1, Barcode = 2, CodeEx = 3 };
int code_exists(const QSqlDatabase &main, const QString &text, CodeKind kind);
int code_in_use(const QSqlDatabase &main, const QString &text, int id, CodeKind kind);
// existe_code / existe_codebar / existe_code_ex: a new product checks every
// product, a change every product but itself; the text trimmed; empty is never a duplicate.
bool codeTaken(const QSqlDatabase &main, const QString &text, CodeKind kind, int mode, int id);

// The duplicate notice: the product whose code, supplier code or barcode (FTipo 0, 1, 2)
// equals the text, in any case and without surrounding blanks.
struct DuplicateInfo {
    int id = 0;
    QString code, codeEx, barcode, desc, clase, marca, categoria, grupo1, grupo2, proveedor;
    double existencia = 0;
    bool fVirtual = false, fKit = false, activo = false;
};
std::optional<DuplicateInfo> duplicateProduct(const QSqlDatabase &main, int tipo, const QString &code);

// ---- The checks of "&Ok" -------------------------------------------------------------
// What the window shows when "&Ok" is pressed.
struct EditorState {
    int tag = 0;  // 0 new, 1 change
    int mode = 0; // 0 new, 1 change
    int productId = 0;
    bool codeEnabled = true, codeExEnabled = true, barcodeEnabled = true;
    QString code, codeEx, barcode, desc;
    bool descVolatile = false;
    bool supplierShown = true, currencyShown = true, unitShown = true;
    bool objImpEnabled = true, objImpShown = true;
    bool isKit = false;
    bool electronicBills = false;
    QString satClass;
    bool brandEnabled = false, brandShown = true, catEnabled = false, catShown = true;
    bool group1Enabled = false, group1Shown = true, group2Enabled = false, group2Shown = true;
    bool lotsTicked = false, lotsShown = true;
    bool directStock = false; // "Existencia" shown, enabled and ticked
    bool multiTax = false;
    int taxId = 0;
    bool tallas = false;
};
enum class EditorTab { None, Generales, Adicionales, Impuestos };
struct CheckFailure {
    int number = 0;
    QString message;
    EditorTab tab = EditorTab::None;
    QString focus;         // objectName of the control
    int duplicateKind = -1; // the duplicate notice to show (FTipo)
    bool information = false;
};
// The first check that fails, in order; nullopt when all pass.
std::optional<CheckFailure> checkProduct(TdmData &dm, const EditorState &s);

// ---- The save -------------------------------------------------------------------------
struct SaveSwitches {
    bool codeInUse = true, codeExInUse = true; // the boxes are enabled
    bool automaticBarcode = false;            // the barcode box is disabled
    bool weightShown = false, predialShown = false, presentacionShown = false, prestamoShown = false;
    bool relationTabShown = false;
    bool serialsInUse = false;   // Habilitar_noSeries
    bool relationsInUse = false; // Habilitar_relationcodebar
    bool autoparts = false;      // FBRefacionaria
    bool multiTax = false;
    bool variantsShown = false;  // FTallas and the tab shown
    bool directStock = false;
};
// The stored values of every PRODUCTS column a change may write back, read when
// the editor loads the product. Throws DbError.
ReadCheck::Columns productAsLoaded(const QSqlDatabase &main, int id);
// Its sizes and colours as stored now. Throws DbError.
ReadCheck variantsAsLoaded(const QSqlDatabase &main, int id);

struct SaveRequest {
    int tag = 0; // 0 insert, 1 change
    ProductRecord record;
    // A change writes back only what it loaded: the columns it writes must still
    // hold these values (another till's sale, cost change or edit meanwhile
    // refuses the save). Empty: not checked.
    ReadCheck::Columns loaded;
    // The product's sizes and colours as loaded (variantsAsLoaded): with them
    // shown the save writes each one's stock back and the product's as their sum.
    ReadCheck variantsLoaded;
    QString codeOld, barcodeOld;
    double qtyPrev = 0;
    QStringList serials;
    std::vector<RelatedProduct> related;
    std::vector<VehicleModel> models;
    QList<int> deletedVariants;
    QString pricesBefore; // FstrPreciosAntes
    SaveSwitches sw;
};
struct SaveResult {
    bool ok = false;
    int id = 0;
    QString error;
    int duplicateKind = -1; // an automatic barcode already taken
    bool changedMeanwhile = false; // error is then ChangedMeanwhileMessage
};
SaveResult saveProduct(TdmData &dm, const SaveRequest &req);

} // namespace qv::products
