/*
 * Fills one worksheet from a TitledSheet and leaves the closing of the book to closeWorkbook.
 * Titles go first, then the blank formatted cells, then the values. One status, rc, runs through
 * these loops: the first refused cell stops the writing, and closeWorkbook receives that status
 * with the caller's error text.
 */
#include "XlsxSheets.h"

#include "XlsxClose.h"

#include <QFile>
#include <xlsxwriter.h>

namespace qv {

bool writeTitledSheet(const QString &fileName, const TitledSheet &sheet, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo %1").arg(fileName);
        return false;
    }
    const QByteArray name = sheet.name.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    // A refused sheet name leaves ws null; starting with an error status keeps the loops from
    // using it, and the book still reaches closeWorkbook.
    lxw_error rc = ws ? LXW_NO_ERROR : LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED;
    for (int c = 0; c < sheet.titles.size() && rc == LXW_NO_ERROR; ++c)
        rc = worksheet_write_string(ws, 0, lxw_col_t(c), sheet.titles.at(c).toUtf8().constData(), bold);
    // These blanks must come before the values: a later write to the same cell replaces the
    // earlier one, so the reverse order would wipe values in rows 2 to 20.
    for (int c : sheet.textFormatColumns)
        for (lxw_row_t r = 1; r < 20 && rc == LXW_NO_ERROR; ++r)
            rc = worksheet_write_blank(ws, r, lxw_col_t(c), text);
    for (size_t r = 0; r < sheet.rows.size() && rc == LXW_NO_ERROR; ++r) {
        const QVariantList &row = sheet.rows[r];
        for (int c = 0; c < row.size() && rc == LXW_NO_ERROR; ++c) {
            const QVariant &v = row.at(c);
            const auto rr = lxw_row_t(r + 1);
            const auto cc = lxw_col_t(c);
            const bool asText = sheet.textColumns.contains(c);
            const bool number = !asText && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                                            || v.typeId() == QMetaType::Double);
            // Nothing is written for a null, so a blank formatted above keeps its "@" format.
            if (v.isNull())
                continue;
            if (number)
                rc = worksheet_write_number(ws, rr, cc, v.toDouble(), nullptr);
            else
                rc = worksheet_write_string(ws, rr, cc, v.toString().toUtf8().constData(),
                                            asText || sheet.textFormatColumns.contains(c) ? text : nullptr);
        }
    }
    return closeWorkbook(book, rc, error);
}

} // namespace qv
