#pragma once
// Spreadsheet export: a table model written as one .xlsx sheet through
// libxlsxwriter, header row from the model's horizontal headers. Numbers stay
// numbers, in the column's number format when the model gives one; everything
// else is written as text.
//
// A cell holds at most CellTextLimit characters: a longer text is cut and ends
// with a note saying so. A number that is not finite (NaN, infinity) has no
// spreadsheet value and is written as an empty cell. Both are counted, so the
// caller can say what the file does not hold as the list showed it.

#include <QString>
#include <QtCore/qnamespace.h>

class QAbstractItemModel;

namespace qv {

struct XlsxChanges {
    int textsCut = 0;
    int numbersEmptied = 0;

    bool any() const { return textsCut > 0 || numbersEmptied > 0; }
    // A sentence for the user; empty when nothing was changed.
    QString description() const;
};

inline constexpr int CellTextLimit = 32767;

// Roles a model may answer for the writer: the value a cell stores when the
// shown text is a formatted one, and, on a horizontal header, the number format
// of the column's numbers (as "$#,##0.00"). A NUL character cannot be stored in
// a cell and is dropped from texts.
inline constexpr int XlsxValueRole = Qt::UserRole + 0x5801;
inline constexpr int XlsxNumberFormatRole = Qt::UserRole + 0x5802;

// False with the reason in error when the file cannot be written or a cell is refused.
bool writeModelToXlsx(const QAbstractItemModel &model, const QString &fileName, QString *error = nullptr,
                      XlsxChanges *changes = nullptr);

} // namespace qv
