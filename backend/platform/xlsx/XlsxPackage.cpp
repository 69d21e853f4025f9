/*
 * Builds a one-sheet workbook as text and packs it into a ZIP archive. The constructor opens the
 * sheet's XML, AddRow appends rows to it, and SaveToFile closes it and writes it beside four fixed
 * parts that tie the workbook to its sheet. FSheetXML and FRow carry the state between calls, so
 * rows come out in the order they were added.
 */
#include "XlsxPackage.h"

#include <QFile>
#include <zip.h>

namespace qv {

namespace {

const char *Declaration = "<?xml version=\"1.0\"?>";

QString escaped(QString text)
{
    // The ampersand goes first; later it would escape the "&" of the "&lt;" and "&gt;" just put
    // in.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QByteArray part(const char *body)
{
    return QByteArray(Declaration) + "\n" + body;
}

} // namespace

QString columnLetters(int column)
{
    QString letters;
    // These letters have no zero, so 1 is taken off before each division: 28 gives B from 27 % 26
    // = 1, then 27 / 26 = 1 gives A, making "AB". Zero or less gives an empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

TXLSXWriter::TXLSXWriter()
{
    FSheetXML << QString::fromLatin1(Declaration)
              << QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">")
              << QStringLiteral("<sheetData>");
}

void TXLSXWriter::AddRow(const QStringList &values)
{
    FSheetXML << QStringLiteral("<row r=\"%1\">").arg(FRow);
    // The cell's text is filled in last, so a "%1" inside it is left alone: no later arg() sees
    // it. The column is 1-based, which puts the first value of row 1 in A1.
    for (int c = 0; c < values.size(); ++c)
        FSheetXML << QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                         .arg(columnLetters(c + 1))
                         .arg(FRow)
                         .arg(escaped(values.at(c)));
    FSheetXML << QStringLiteral("</row>");
    ++FRow;
}

bool TXLSXWriter::SaveToFile(const QString &fileName, QString *error)
{
    // The closing tags stay in FSheetXML, so a row added afterwards would land behind them.
    FSheetXML << QStringLiteral("</sheetData>") << QStringLiteral("</worksheet>");
    const std::pair<const char *, QByteArray> entries[] = {
        {"[Content_Types].xml",
         part("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "</Types>")},
        {"xl/workbook.xml",
         part("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
        {"xl/worksheets/sheet1.xml", FSheetXML.join(QLatin1Char('\n')).toUtf8()},
        {"xl/_rels/workbook.xml.rels",
         part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/></Relationships>")},
        {"_rels/.rels",
         part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>")},
    };
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    int code = 0;
    const QByteArray path = QFile::encodeName(fileName);
    // libzip writes the file at zip_close; until then zip_discard leaves a file already at this
    // path as it was.
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return fail(QStringLiteral("No se pudo crear el archivo %1").arg(fileName));
    for (const auto &[name, data] : entries) {
        // The final 0 leaves the buffer with the caller: libzip does not free it.
        zip_source_t *src = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(zip, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // zip_file_add takes the source over when it succeeds; after a failure it still
            // belongs to the caller and is freed here.
            if (src)
                zip_source_free(src);
            zip_discard(zip);
            return fail(QStringLiteral("No se pudo escribir el archivo %1").arg(fileName));
        }
        // Level 0 asks for deflate's default level, not for storing without compression.
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // The buffers live in `entries` until the archive is written here.
    if (zip_close(zip) != 0) {
        // The error text belongs to the archive, so it is copied before zip_discard frees it. A
        // failed zip_close leaves the archive open, which is why the discard is still due.
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return fail(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(fileName, why));
    }
    return true;
}

} // namespace qv
