#pragma once
// Reading workbooks for the importers: sheet names and the cells of one sheet by
// position, from an .xlsx package (libzip for the package, libxml2 for its parts).
//
// - A file is recognised by its content, not its name: a ZIP package holding
//   xl/workbook.xml is a workbook; the older binary format (an OLE compound file)
//   is told apart so the caller can ask for the file to be saved as .xlsx.
// - Cells are texts: shared strings, inline strings and formula results as they
//   stand, numbers as the sheet stores them ("3", "10.5"), booleans as "1"/"0".
// - Rows keep the sheet's row numbers; a row's cells are indexed by column (A = 0)
//   and end at its last stored cell.

#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

enum class WorkbookKind { Xlsx, Xls, Unknown };
WorkbookKind workbookKind(const QString &fileName);

struct SheetRow {
    int number = 0; // the sheet's row number, from 1
    QStringList cells;
    QString cell(int column) const { return cells.value(column); }
    bool has(int column) const { return column < cells.size(); }
};

// The workbook's sheet names in their order; false with the reason.
bool xlsxSheetNames(const QString &fileName, QStringList &names, QString *error = nullptr);
// Every stored row of the named sheet in order; false with the reason.
bool readXlsxSheet(const QString &fileName, const QString &sheet, std::vector<SheetRow> &rows,
                   QString *error = nullptr);

} // namespace qv
