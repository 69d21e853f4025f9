#pragma once
// TXLSXWriter: the smallest workbook this program writes by itself, one sheet
// "Hoja1" whose cells are all inline strings, packed as five deflated ZIP entries
// ([Content_Types].xml, xl/workbook.xml, xl/worksheets/sheet1.xml,
// xl/_rels/workbook.xml.rels, _rels/.rels). Texts are escaped ("&", "<", ">") so
// any text reads back as written.

#include <QString>
#include <QStringList>

namespace qv {

// Column letters of a 1-based column: 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA.
QString columnLetters(int column);

class TXLSXWriter {
public:
    TXLSXWriter();

    // Appends row FRow with one cell per text from column A, then advances FRow.
    void AddRow(const QStringList &values);
    // Closes the sheet and writes the package, replacing the file; call it once.
    // False with the reason when the file cannot be written.
    bool SaveToFile(const QString &fileName, QString *error = nullptr);

    const QStringList &sheetXml() const { return FSheetXML; }

private:
    QStringList FSheetXML;
    int FRow = 1;
};

} // namespace qv
