#pragma once
// The workbooks the importers read, whatever their format: an .xlsx package
// (platform/xlsx) or the older binary .xls workbook (FreeXL), both by column
// position with the same cell texts.
//
// - .xls cells: texts as they stand, whole numbers without decimals, other
//   numbers with up to 15 significant digits ("10.5"), dates and times as the
//   workbook stores their text. A row with no stored cell is left out, and a
//   row's cells end at its last stored cell, as for .xlsx.
// - An empty sheet name reads the first sheet.

#include <xlsx/XlsxReader.h>

namespace qv::products {

bool workbookSheetNames(const QString &fileName, QStringList &names, QString *error = nullptr);
bool readWorkbookSheet(const QString &fileName, const QString &sheet, std::vector<qv::SheetRow> &rows,
                       QString *error = nullptr);

} // namespace qv::products
