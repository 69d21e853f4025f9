// Workbooks made by hand whose sizes are claimed rather than stored: a reader
// takes a sheet's limits as given by its format, never the file's word, and an
// .xls is read in a child process that a crafted file can end.

#include "XlsBook.h"

#include "products/import/ChildProcess.h"
#include "products/import/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace qv::products;

namespace {

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// An .xlsx package of one sheet "Hoja1" whose sheetData is `rows`.
QString xlsx(const QTemporaryDir &dir, const QByteArray &rows)
{
    const QString path = dir.filePath(QStringLiteral("hecho.xlsx"));
    QFile::remove(path);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr);
    const std::pair<const char *, QByteArray> entries[] = {
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
         R"(Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows +
             "</sheetData></worksheet>"},
    };
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(zip, strdup(data.constData()), zip_uint64_t(data.size()), 1);
        EXPECT_GE(zip_file_add(zip, name, source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

} // namespace

// A cell past column XFD or a row outside 1..1048576 is a damaged sheet: refused
// whole, before a row is filled up to the column it names.
TEST(WorkbookLimits, XlsxReferencesOutsideASheet)
{
    QTemporaryDir dir;
    const char *refused[] = {
        R"(<row r="2"><c r="ZZZZZZ2"><v>1</v></c></row>)",
        R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)",
        R"(<row r="2"><c r="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2"><v>1</v></c></row>)",
        R"(<row r="0"><c r="A0"><v>1</v></c></row>)",
        R"(<row r="-3"><c r="A1"><v>1</v></c></row>)",
        R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)",
        R"(<row r="uno"><c r="A1"><v>1</v></c></row>)",
        R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row><row><c><v>2</v></c></row>)",
    };
    for (const char *rows : refused) {
        std::vector<qv::SheetRow> read;
        QString error;
        EXPECT_FALSE(qv::readXlsxSheet(xlsx(dir, rows), QStringLiteral("Hoja1"), read, &error)) << rows;
        EXPECT_TRUE(error.contains(QStringLiteral("fuera de los límites"))) << qPrintable(error);
        EXPECT_TRUE(read.empty()) << rows;
    }
    // The last cell of a sheet is still one.
    std::vector<qv::SheetRow> read;
    QString error;
    ASSERT_TRUE(qv::readXlsxSheet(xlsx(dir, R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)"),
                                  QStringLiteral("Hoja1"), read, &error))
        << qPrintable(error);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].number, 1048576);
    EXPECT_EQ(read[0].cells.size(), 16384);
    EXPECT_EQ(read[0].cell(16383), QStringLiteral("7"));
}

// An .xls whose DIMENSION claims billions of rows, or more columns than the format
// has, is refused at once instead of looped through.
TEST(WorkbookLimits, XlsDimensionsBeyondASheet)
{
    QTemporaryDir dir;
    const struct { quint32 rows; quint16 columns; } refused[] = {{4000000000u, 0}, {2147483649u, 0}, {65537, 0}, {10, 257}};
    for (const auto &r : refused) {
        const QString file = write(dir, QStringLiteral("grande.xls"),
                                   qvtest::xlsWorkbook({QStringLiteral("Hoja1")}, qvtest::biffDimension(r.rows, r.columns)));
        std::vector<qv::SheetRow> rows;
        QString error;
        EXPECT_FALSE(readWorkbookSheet(file, QString(), rows, &error)) << r.rows << " " << r.columns;
        EXPECT_TRUE(error.contains(QStringLiteral("más de las que caben"))) << qPrintable(error);
    }
    // Within the limits an empty sheet reads as no rows.
    const QString file = write(dir, QStringLiteral("vacio.xls"),
                               qvtest::xlsWorkbook({QStringLiteral("Hoja1")}, qvtest::biffDimension(65536, 256)));
    std::vector<qv::SheetRow> rows;
    QString error;
    EXPECT_TRUE(readWorkbookSheet(file, QString(), rows, &error)) << qPrintable(error);
    EXPECT_TRUE(rows.empty());
}

// A sheet index is an unsigned short: a workbook of more sheets than it names is
// refused (listing them never ended), one of exactly as many is listed.
TEST(WorkbookLimits, XlsSheetCount)
{
    QTemporaryDir dir;
    const auto book = [&dir](int sheets) {
        std::vector<QString> names;
        for (int i = 1; i <= sheets; ++i)
            names.push_back(QStringLiteral("H%1").arg(i));
        return write(dir, QStringLiteral("hojas%1.xls").arg(sheets),
                     qvtest::xlsWorkbook(names, qvtest::biffDimension(1, 1)));
    };
    for (const int sheets : {65536, 65537}) {
        QStringList names;
        QString error;
        EXPECT_FALSE(workbookSheetNames(book(sheets), names, &error)) << sheets;
        EXPECT_TRUE(error.contains(QStringLiteral("más de las que se pueden importar"))) << qPrintable(error);
        std::vector<qv::SheetRow> rows;
        EXPECT_FALSE(readWorkbookSheet(book(sheets), QString(), rows, &error)) << sheets;
    }
    QStringList names;
    QString error;
    ASSERT_TRUE(workbookSheetNames(book(65535), names, &error)) << qPrintable(error);
    ASSERT_EQ(names.size(), 65535);
    EXPECT_EQ(names.back(), QStringLiteral("H65535"));
}

// The child that reads a file ends however the file makes it end; the program
// hears a failure and goes on, and a child that never ends is stopped.
TEST(WorkbookLimits, ChildProcessEnds)
{
    const struct { const char *name; std::function<void(QDataStream &)> work; int ms; } ended[] = {
        {"killed", [](QDataStream &) { std::raise(SIGKILL); }, 10000},
        {"abort", [](QDataStream &out) { out << QStringLiteral("medio"); std::abort(); }, 10000},
        {"exit with an error", [](QDataStream &) { _exit(3); }, 10000},
        {"never ends", [](QDataStream &) { std::this_thread::sleep_for(std::chrono::hours(1)); }, 300},
    };
    for (const auto &e : ended) {
        QByteArray result = "previo";
        EXPECT_FALSE(runInChild(e.work, result, e.ms)) << e.name;
        EXPECT_TRUE(result.isEmpty()) << e.name;
    }
    // What a child writes, however long, arrives whole.
    const QString text(300000, QLatin1Char('x'));
    QByteArray result;
    ASSERT_TRUE(runInChild([&text](QDataStream &out) { out << text; }, result, 10000));
    QDataStream in(result);
    QString back;
    in >> back;
    EXPECT_EQ(back, text);
}
