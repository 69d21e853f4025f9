#include "XlsxWriter.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <xlsxwriter.h>

namespace qv {

bool writeModelToXlsx(const QAbstractItemModel &model, const QString &fileName, QString *error)
{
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
    const int cols = model.columnCount();
    for (int c = 0; c < cols; ++c) {
        const QByteArray h = model.headerData(c, Qt::Horizontal).toString().toUtf8();
        worksheet_write_string(sheet, 0, lxw_col_t(c), h.constData(), bold);
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            const QVariant v = model.data(model.index(r, c));
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Short:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            default:
                if (!v.isNull()) {
                    const QByteArray t = v.toString().toUtf8();
                    worksheet_write_string(sheet, row, col, t.constData(), nullptr);
                }
            }
        }
    }
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

} // namespace qv
