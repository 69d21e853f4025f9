#pragma once
// The product grid of TfrmExcelStringGrid: columns pasted from the clipboard, rows
// of the preloaded catalogue, saved as products or as a stock adjustment.
//
// - A paste fills one column from the first row down, one line per row; only lines
//   ended by a line feed count (carriage returns are dropped).
// - "Guardar" checks every row first (money and numbers once "$" is removed, the
//   defaults of the hidden columns too), then saves the rows it may in one
//   transaction with keys from INSERT ... RETURNING. An existing product's prices
//   are replaced only by a row that has a price above 0, its taxes only when the row
//   read one; a variant with the product's colour and size is updated, not added
//   again, so saving a grid twice doubles no stock; only a row with a size marks the
//   product as having sizes.
// - The stock adjustment refuses a quantity that is not a number and reports a
//   barcode that no product carries; neither writes an audit row.
// No widget header.

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class TdmData;

namespace qv::products {

enum GridColumn {
    GcCodigo, GcCodebar, GcCodeEx, GcDesc, GcCosto, GcPrecioPublico, GcPrecioMayorista, GcCantidad, GcCategoria,
    GcMarca, GcProv, GcNotas, GcTalla, GcColor, GcCodeSat, GcMin, GcMax, GcUnidad, GcIva, GcIeps, GcPresentacion,
    GcCount
};
using GridRows = std::vector<QStringList>;

// Pastes `clipboard` into `column`, appending rows as needed.
void pasteColumn(GridRows &rows, int column, const QString &clipboard);

// The window's switches as the save reads them.
struct GridSettings {
    bool codeShown = true, codeExShown = true, categoryShown = true, brandShown = true;
    bool sizesOn = false;              // chTalla visible and ticked
    bool multiTax = false;             // chIeps visible
    bool iepsOn = false;               // chIeps ticked
    bool presentationShown = false;
    bool byBarcode = true, byCode = false; // chCodebar, chcode
    // config_colums_import: the columns 4, 6, 7, 10, 11, 14, 15, 16 not offered, with the value each row takes.
    QMap<int, QString> hiddenDefaults;
};
// Reads config_colums_import into settings.hiddenDefaults.
void readColumnConfig(TdmData &dm, GridSettings &settings);

struct GridRefusal {
    int row = 0;    // from 1
    int column = 0;
    QString reason;
};
std::vector<GridRefusal> checkGrid(const GridRows &rows, const GridSettings &settings);
QString gridRefusalText(const std::vector<GridRefusal> &refusals);

struct GridResult {
    bool ok = false;
    int created = 0, updated = 0;
    int failedRow = 0;
    QString error;
};
// Saves every row whose number (from 1) is not in `skipRows`.
GridResult saveGrid(TdmData &dm, const GridRows &rows, const GridSettings &settings, const QList<int> &skipRows = {});

struct Adjustment {
    int adjusted = 0;
    QStringList unknown;         // barcodes no product carries
    std::vector<GridRefusal> refused; // quantities that are not numbers
};
// Overwrites the stock of the products carrying each row's barcode; one audit row each.
Adjustment adjustInventory(TdmData &dm, const GridRows &rows);

// The preloaded catalogue: the grid row of a barcode, or the message why not.
struct PreloadedRow {
    QStringList cells;
    QString refusal;
};
PreloadedRow catalogueRow(TdmData &dm, const QString &barcode, const GridSettings &settings);

// Rows of the preloaded catalogue whose description holds `text`, ignoring case.
struct PreloadedMatch {
    QString barcode, category, description;
    double tax = 0;
};
std::vector<PreloadedMatch> searchCatalogue(TdmData &dm, const QString &text);

// A row of config_colums_import as "Configurar" lists it.
struct ColumnConfigRow {
    int index = 0;
    QString name, defaultValue;
    bool shown = false;
};
std::vector<ColumnConfigRow> columnConfigRows(TdmData &dm);
// Flips B_SHOW of the column `index`; false when the update failed.
bool toggleColumnShown(TdmData &dm, int index, bool shown);

// The SAT unit keys of cat_units.
struct UnitKey {
    int id = 0;
    QString name, clave;
};
std::vector<UnitKey> unitKeys(TdmData &dm);

} // namespace qv::products
