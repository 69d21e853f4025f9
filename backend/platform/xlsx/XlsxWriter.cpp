/*
 * Copies a table model into a one-sheet workbook: the header row first, then the model's top-level
 * rows, each one line lower than in the model. Header and cell texts pass through cellText, while
 * finite numbers go in as doubles with their column's format. Both paths count what they had to
 * alter in one XlsxChanges, which description() turns into a sentence. The first refused cell ends
 * the copying, and closeWorkbook gets that status.
 */
#include "XlsxWriter.h"

#include "XlsxClose.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

namespace qv {

namespace {

// The text as a cell can hold it: cut, with a note, when longer than the limit.
QByteArray cellText(QString text, XlsxChanges &changes)
{
    text.remove(QChar(u'\0'));
    // The library writes control characters as "_xHHHH_"; a text that already reads
    // like that keeps its underscore escaped ("_x005F_"), so a reader gives it back.
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    text.replace(escapeLike, QStringLiteral("_x005F_"));
    // The length is taken after escaping, and each escape adds six characters: a text of 32765
    // with one escape counts 32771 and is cut.
    if (text.size() <= CellTextLimit)
        return text.toUtf8();
    ++changes.textsCut;
    const QString note = QStringLiteral(" [texto cortado: tenía %1 caracteres]").arg(text.size());
    // The note's own length is taken off first so that the result fits the limit exactly. For
    // 40000 characters the note has 40, so the first 32727 are kept.
    qsizetype keep = CellTextLimit - note.size();
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    return (text.left(keep) + note).toUtf8();
}

} // namespace

QString XlsxChanges::description() const
{
    QStringList parts;
    const QLocale mx(QLocale::Spanish, QLocale::Mexico);
    if (textsCut > 0)
        parts << QStringLiteral("%1 texto(s) de más de %2 caracteres se cortaron (la celda lo indica)")
                     .arg(textsCut)
                     .arg(mx.toString(CellTextLimit));
    if (numbersEmptied > 0)
        parts << QStringLiteral("%1 número(s) no válido(s) quedaron como celdas vacías").arg(numbersEmptied);
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

bool writeModelToXlsx(const QAbstractItemModel &model, const QString &fileName, QString *error, XlsxChanges *changes)
{
    XlsxChanges local;
    XlsxChanges &changed = changes ? *changes : local;
    // Counts start from zero on each export, so a caller may reuse one XlsxChanges without adding
    // up earlier files.
    changed = {};
    const QByteArray path = fileName.toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo %1").arg(fileName);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_error rc = LXW_NO_ERROR;
    const int cols = model.columnCount();
    // One slot per column; a null slot means the header gave no number format and the numbers use
    // the default one.
    std::vector<lxw_format *> numberFormats(size_t(std::max(cols, 0)), nullptr);
    for (int c = 0; c < cols && rc == LXW_NO_ERROR; ++c) {
        const QByteArray h = cellText(model.headerData(c, Qt::Horizontal).toString(), changed);
        rc = worksheet_write_string(sheet, 0, lxw_col_t(c), h.constData(), bold);
        const QString format = model.headerData(c, Qt::Horizontal, XlsxNumberFormatRole).toString();
        if (!format.isEmpty()) {
            numberFormats[size_t(c)] = workbook_add_format(book);
            format_set_num_format(numberFormats[size_t(c)], format.toUtf8().constData());
        }
    }
    for (int r = 0; r < model.rowCount() && rc == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < cols && rc == LXW_NO_ERROR; ++c) {
            const QModelIndex index = model.index(r, c);
            // The display text is asked for only when the model has no answer for XlsxValueRole. A
            // valid but null answer is kept and leaves the cell empty.
            QVariant v = model.data(index, XlsxValueRole);
            if (!v.isValid())
                v = model.data(index);
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Short: {
                const double d = v.toDouble();
                // A NaN or infinity is counted and skipped without touching rc, so the export goes
                // on.
                if (std::isfinite(d))
                    rc = worksheet_write_number(sheet, row, col, d, numberFormats[size_t(c)]);
                else
                    ++changed.numbersEmptied;
                break;
            }
            default:
                if (!v.isNull()) {
                    const QByteArray t = cellText(v.toString(), changed);
                    rc = worksheet_write_string(sheet, row, col, t.constData(), nullptr);
                }
            }
        }
    }
    return closeWorkbook(book, rc, error);
}

} // namespace qv
