#pragma once
// A one-sheet workbook with a name, a bold title row and rows of values under it,
// written through libxlsxwriter: the shape of the importers' blank templates and of
// the size-and-colour stock template.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

struct TitledSheet {
    QString name;
    QStringList titles;              // row 1, bold
    std::vector<QVariantList> rows;  // from row 2; numbers stay numbers
    QList<int> textColumns;          // 0-based: values written as text in the "@" format
    QList<int> textFormatColumns;    // 0-based: rows 2..20 carry the "@" format even when empty
};

// False with the reason when the file cannot be written.
bool writeTitledSheet(const QString &fileName, const TitledSheet &sheet, QString *error = nullptr);

} // namespace qv
