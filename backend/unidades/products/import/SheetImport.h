#pragma once
// Clients, suppliers and products from one sheet of a workbook (TfrmImportprod),
// read by column position; the header row only names the columns.
//
// Every row is checked before anything is written: a number cell that does not
// read as a number (ID_RAZONSOCIAL aside, whose word gives -1), a column the layout
// reads that neither the header nor the row has, a zero cost in the hardware-store
// template. The refusals name the sheet's row and column; the caller may then
// import the other rows or nothing. The accepted rows go in one transaction with
// their values bound and new keys from INSERT ... RETURNING (catalogue names found
// or created on the way): a row the database refuses rolls every row back and is
// named. No widget header.

#include <xlsx/XlsxReader.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TdmData;

namespace qv::products {

enum class ImportKind { Clients = 0, Suppliers = 1, Products = 2 };
// The product layouts: the standard sheet, sizes and colours (exactly 10 columns)
// and the hardware-store template.
enum class ProductLayout { Standard, Sizes, Hardware };

struct ImportOptions {
    ImportKind kind = ImportKind::Products;
    int codeKind = 0;       // cbCode: 0 code, 1 supplier code, 2 barcode
    bool quantity = false;  // chCantidad "Importar cantidad"
    bool overwrite = false; // chSobreescribir "Sobre escribir existencias"
    bool hardware = false;  // the hardware-store template
    bool taxIncluded = false; // sale prices include tax (which price columns the template reads)
};

struct ImportSheet {
    QStringList header;
    std::vector<qv::SheetRow> rows; // data rows, header excluded
    int columnCount() const { return int(header.size()); }
};

ProductLayout productLayout(const ImportOptions &options, const ImportSheet &sheet);

// Loads the sheet: the first stored row is the header. A product sheet that is not
// the hardware template needs a CODIGO_PRODUCTO column; its rows without one are
// left out. False with the message to show.
bool loadImportSheet(const QString &fileName, const QString &sheetName, const ImportOptions &options,
                     ImportSheet &sheet, QString *error);

struct RowRefusal {
    int row = 0;    // the sheet's row number
    int column = 0; // from 0
    QString reason;
};
std::vector<RowRefusal> checkRows(const ImportSheet &sheet, const ImportOptions &options);
// One line per refusal: "Fila 4, columna H (MINIMO): ...".
QString refusalText(const ImportSheet &sheet, const std::vector<RowRefusal> &refusals);
// A refusal before any row: the hardware template searched by barcode.
QString optionsRefusal(const ImportOptions &options);

struct ImportResult {
    bool ok = false;
    int written = 0;       // rows that wrote something
    int failedRow = 0;     // the sheet row the database refused
    QString error;
    bool recalculatePrices = false; // a standard product import: prices are recalculated after it
};
// Writes every row not in `skipRows` (sheet row numbers) in one transaction.
ImportResult importRows(TdmData &dm, const ImportSheet &sheet, const ImportOptions &options,
                        const QSet<int> &skipRows = {});

// The hardware template's description: pieces naming "piezas"/"pzas" left out.
QString hardwareDescription(const QString &text);

} // namespace qv::products
