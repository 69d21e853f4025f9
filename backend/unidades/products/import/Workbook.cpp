/*
 * Lists a workbook's sheets and reads one sheet into numbered rows of texts, choosing the reader
 * by the kind workbookKind reports. An .xlsx goes straight to the platform reader. An .xls goes
 * through xlsSheetNames or xlsSheet, which hand their FreeXL work to isolated; that runs it in a
 * child process and rebuilds the result from a byte stream. Writer and reader of that stream must
 * agree on its order: the payload first, then a success flag and a message. The output rows count
 * only when the call returns true, since a failed .xls read can leave the rows read before the
 * failure.
 */
#include "products/import/Workbook.h"

#include "products/import/ChildProcess.h"

#include <freexl.h>

#include <QDataStream>
#include <QFile>
#include <cmath>
#include <functional>


namespace qv::products {

namespace {

// A sheet is chosen by an unsigned short index.
constexpr unsigned int MaxSheets = 65535;
// The largest sheet the binary format holds.
constexpr unsigned int MaxRows = 65536;
constexpr unsigned int MaxColumns = 256;

// An open .xls workbook, closed on every way out.
class XlsBook {
public:
    // A failed open leaves a null handle, so callers test handle() before asking for sheets, and
    // the destructor then closes nothing.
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
    // A copy would close the same handle a second time.
    XlsBook(const XlsBook &) = delete;
    XlsBook &operator=(const XlsBook &) = delete;
    const void *handle() const { return m_handle; }
    unsigned int sheetCount() const
    {
        unsigned int count = 0;
        return freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK ? count : 0;
    }
    // Empty when the count cannot be read or is more than a sheet index can name.
    QStringList sheetNames() const
    {
        QStringList names;
        const unsigned int count = sheetCount();
        if (count > MaxSheets)
            return names;
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            // A sheet whose name cannot be read keeps its place as an empty string, because the
            // position in this list is the index used to select the sheet.
            names << (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
                          ? QString::fromUtf8(name)
                          : QString());
        }
        return names;
    }

private:
    const void *m_handle = nullptr;
};

// Whole doubles are written as integers, so 1200.0 gives "1200" while 10.5 stays "10.5". The
// finite test and the 1e15 bound come before the cast because qint64 cannot hold every double;
// 2e15 takes the general format and gives "2e+15". An empty cell, or a type not listed, gives an
// empty text.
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
const QString TooManySheets = QStringLiteral("El libro de Excel dice tener %1 hojas, más de las que se pueden "
                                             "importar; el archivo está dañado.");
const QString Damaged = QStringLiteral("El libro de Excel no se pudo leer: el archivo está dañado. "
                                       "Ábralo en Excel y guárdelo de nuevo (de preferencia como .xlsx).");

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
    // sheetNames also returns an empty list for an excessive count, so this test must come before
    // the isEmpty one to give the more exact message.
    if (book.sheetCount() > MaxSheets)
        return fail(error, TooManySheets.arg(book.sheetCount()));
    if (names.isEmpty())
        return fail(error, Unreadable);
    // The name must match exactly, case included; indexOf gives -1 when it is absent, which the
    // next test refuses.
    const int index = sheet.isEmpty() ? 0 : int(names.indexOf(sheet));
    if (index < 0 || index >= names.size())
        return fail(error, QStringLiteral("El libro no tiene la hoja «%1».").arg(sheet));
    // The dimensions and cells read below are those of the active sheet, so the selection has to
    // come first.
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(error, Unreadable);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(book.handle(), &rowCount, &columnCount) != FREEXL_OK)
        return fail(error, Unreadable);
    // The dimensions are what the file declares, so they are bounded before they drive the loops.
    if (rowCount > MaxRows || columnCount > MaxColumns)
        return fail(error, QStringLiteral("La hoja «%1» dice tener %2 filas y %3 columnas, más de las que caben en un "
                                          "libro .xls; el archivo está dañado.")
                               .arg(names.at(index))
                               .arg(rowCount)
                               .arg(columnCount));
    for (unsigned int r = 0; r < rowCount; ++r) {
        qv::SheetRow row;
        // Numbered from 1 by position in the sheet. Skipped blank rows leave gaps, so messages
        // name the row the user sees in Excel.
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
        // Trailing empty cells are cut but inner ones stay, which keeps positions equal to
        // columns. With six columns and data in 0 and 3, last is 3 and four texts remain, two of
        // them empty.
        row.cells = row.cells.mid(0, last + 1);
        rows.push_back(std::move(row));
    }
    return true;
}

// The reading of an .xls runs in a child process: a crafted file that makes the
// library read or write out of bounds ends that process, never the program. One
// that dies, says nothing or takes longer than any real workbook needs is a
// damaged file.
constexpr int ChildMilliseconds = 60000;

// `work` runs in the child and `read` in the caller. `read` must consume exactly what `work`
// wrote, or the verdict after it is misread.
template <typename Read>
bool isolated(const std::function<bool(QDataStream &out, QString *error)> &work, Read read, QString *error)
{
    QByteArray bytes;
    // The stream is the only way back: whatever the child assigns to captured variables stays in
    // its own process, the error text included.
    const auto child = [&work](QDataStream &out) {
        QString why;
        const bool ok = work(out, &why);
        out << ok << why;
    };
    if (!runInChild(child, bytes, ChildMilliseconds))
        return fail(error, Damaged);
    // What the work wrote, then its verdict and reason at the end.
    QDataStream in(bytes);
    if (!read(in))
        return fail(error, Damaged);
    bool ok = false;
    QString why;
    in >> ok >> why;
    // A stream cut short before the verdict counts as damage, not as a plain refusal.
    if (in.status() != QDataStream::Ok)
        return fail(error, Damaged);
    return ok || fail(error, why);
}

bool xlsSheetNames(const QString &fileName, QStringList &names, QString *error)
{
    const auto work = [&fileName](QDataStream &out, QString *why) {
        XlsBook book(fileName);
        QStringList found;
        if (book.handle())
            found = book.sheetNames();
        // Written even when empty, so the verdict follows the same layout on failure as on
        // success.
        out << found;
        if (book.handle() && book.sheetCount() > MaxSheets)
            return fail(why, TooManySheets.arg(book.sheetCount()));
        return !found.isEmpty() || fail(why, Unreadable);
    };
    return isolated(work, [&names](QDataStream &in) {
        in >> names;
        return in.status() == QDataStream::Ok;
    }, error);
}

bool xlsSheet(const QString &fileName, const QString &sheet, std::vector<qv::SheetRow> &rows, QString *error)
{
    const auto work = [&](QDataStream &out, QString *why) {
        std::vector<qv::SheetRow> read;
        const bool ok = readXls(fileName, sheet, read, why);
        // The count goes first so that the reader knows where the rows end and the verdict begins.
        out << quint32(read.size());
        for (const qv::SheetRow &r : read)
            out << qint32(r.number) << r.cells;
        return ok;
    };
    return isolated(work, [&rows](QDataStream &in) {
        quint32 count = 0;
        in >> count;
        // The status test ends the loop as soon as the data runs out, even if the count promised
        // more rows.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            qv::SheetRow r;
            qint32 number = 0;
            in >> number >> r.cells;
            r.number = number;
            rows.push_back(std::move(r));
        }
        return in.status() == QDataStream::Ok;
    }, error);
}

} // namespace

bool workbookSheetNames(const QString &fileName, QStringList &names, QString *error)
{
    names.clear();
    // A file of unknown kind also goes to the .xlsx reader here, whereas readWorkbookSheet refuses
    // it with its own message.
    if (qv::workbookKind(fileName) != qv::WorkbookKind::Xls)
        return qv::xlsxSheetNames(fileName, names, error);
    return xlsSheetNames(fileName, names, error);
}

bool readWorkbookSheet(const QString &fileName, const QString &sheet, std::vector<qv::SheetRow> &rows,
                       QString *error)
{
    rows.clear();
    switch (qv::workbookKind(fileName)) {
    case qv::WorkbookKind::Xls: return xlsSheet(fileName, sheet, rows, error);
    case qv::WorkbookKind::Xlsx: {
        QString name = sheet;
        // The .xlsx reader is given a sheet name, so an empty one is first resolved to the first
        // sheet of the workbook.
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
