#include "products/import/Workbook.h"

#include <freexl.h>

#include <QFile>
#include <cmath>

namespace qv::products {

namespace {

// An open .xls workbook, closed on every way out.
class XlsBook {
public:
    explicit XlsBook(const QString &fileName)
    {
        if (freexl_open(QFile::encodeName(fileName).constData(), &m_handle) != FREEXL_OK)
            m_handle = nullptr;
    }
    ~XlsBook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsBook(const XlsBook &) = delete;
    XlsBook &operator=(const XlsBook &) = delete;
    const void *handle() const { return m_handle; }
    QStringList sheetNames() const
    {
        QStringList names;
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return names;
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            names << (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name ? QString::fromUtf8(name)
                                                                                          : QString());
        }
        return names;
    }

private:
    const void *m_handle = nullptr;
};

QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        if (std::isfinite(v.value.double_value) && v.value.double_value == std::trunc(v.value.double_value)
            && std::fabs(v.value.double_value) < 1e15)
            return QString::number(qint64(v.value.double_value));
        return QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default: return {};
    }
}

const QString Unreadable = QStringLiteral("El libro de Excel no se pudo leer.");

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool readXls(const QString &fileName, const QString &sheet, std::vector<qv::SheetRow> &rows, QString *error)
{
    XlsBook book(fileName);
    if (!book.handle())
        return fail(error, Unreadable);
    const QStringList names = book.sheetNames();
    const int index = sheet.isEmpty() ? 0 : int(names.indexOf(sheet));
    if (index < 0 || index >= names.size())
        return fail(error, QStringLiteral("El libro no tiene la hoja «%1».").arg(sheet));
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(error, Unreadable);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(book.handle(), &rowCount, &columnCount) != FREEXL_OK)
        return fail(error, Unreadable);
    for (unsigned int r = 0; r < rowCount; ++r) {
        qv::SheetRow row;
        row.number = int(r) + 1;
        int last = -1;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(book.handle(), r, c, &v) != FREEXL_OK)
                return fail(error, Unreadable);
            row.cells << cellText(v);
            if (v.type != FREEXL_CELL_NULL)
                last = c;
        }
        if (last < 0)
            continue;
        row.cells = row.cells.mid(0, last + 1);
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

bool workbookSheetNames(const QString &fileName, QStringList &names, QString *error)
{
    names.clear();
    if (qv::workbookKind(fileName) != qv::WorkbookKind::Xls)
        return qv::xlsxSheetNames(fileName, names, error);
    XlsBook book(fileName);
    if (!book.handle())
        return fail(error, Unreadable);
    names = book.sheetNames();
    return true;
}

bool readWorkbookSheet(const QString &fileName, const QString &sheet, std::vector<qv::SheetRow> &rows,
                       QString *error)
{
    rows.clear();
    switch (qv::workbookKind(fileName)) {
    case qv::WorkbookKind::Xls: return readXls(fileName, sheet, rows, error);
    case qv::WorkbookKind::Xlsx: {
        QString name = sheet;
        if (name.isEmpty()) {
            QStringList names;
            if (!qv::xlsxSheetNames(fileName, names, error) || names.isEmpty())
                return false;
            name = names.front();
        }
        return qv::readXlsxSheet(fileName, name, rows, error);
    }
    case qv::WorkbookKind::Unknown: break;
    }
    return fail(error, Unreadable);
}

} // namespace qv::products
