// The program's own minimal workbook (TXLSXWriter), read back through libzip.

#include "XlsxPackage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// One archive member after inflation; method keeps the compression method that libzip reports for
// it.
struct Entry {
    std::string name;
    QByteArray data;
    zip_uint16_t method = 0;
};

// Returns the members in archive order. An archive that cannot be opened gives an empty vector,
// which fails the caller's comparison of names.
std::vector<Entry> readZip(const QString &file)
{
    std::vector<Entry> out;
    int code = 0;
    zip_t *zip = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &code);
    if (!zip)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        // st.size is the uncompressed length, so the buffer fits the inflated data. The name is
        // copied into the Entry because st.name belongs to the archive, which is closed before
        // returning.
        Entry e{st.name, QByteArray(int(st.size), '\0'), st.comp_method};
        zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
        out.push_back(e);
    }
    zip_close(zip);
    return out;
}

} // namespace

// Column letters are bijective base 26.
TEST(XlsxPackage, ColumnLetters)
{
    // The cases sit on both sides of each change of length: 702 = 26 * 26 + 26 is ZZ, the last
    // pair, and 703 is the first with three letters.
    const std::pair<int, const char *> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},  {52, "AZ"},
                                                  {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(qv::columnLetters(column), QLatin1String(letters)) << column;
}

// The five deflated entries in their order, the content types, and a row of twelve
// inline strings; markup characters in a text are escaped and read back as written.
TEST(XlsxPackage, ProductTemplateReadsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("productos.xlsx"));
    qv::TXLSXWriter writer;
    QStringList titles;
    for (int i = 1; i <= 12; ++i)
        titles << QStringLiteral("T%1").arg(i);
    // Index 3 is the fourth title and so lands in column D; it mixes markup characters with a
    // non-ASCII letter.
    titles[3] = QStringLiteral("DESCRIPCIÓN <A & B>");
    writer.AddRow(titles);
    ASSERT_TRUE(writer.SaveToFile(file));

    const std::vector<Entry> entries = readZip(file);
    std::vector<std::string> names;
    for (const Entry &e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
        EXPECT_TRUE(e.data.startsWith("<?xml version=\"1.0\"?>")) << e.name;
    }
    // The order matters below too, where the content types, the workbook and the sheet are taken
    // by position 0, 1 and 2.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                                               "xl/_rels/workbook.xml.rels", "_rels/.rels"}));
    const QString types = QString::fromUtf8(entries.at(0).data);
    EXPECT_TRUE(types.contains(QStringLiteral("<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                                              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")));
    EXPECT_TRUE(types.contains(QStringLiteral("<Default Extension=\"rels\"")));
    EXPECT_TRUE(QString::fromUtf8(entries.at(1).data).contains(QStringLiteral("<sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/>")));

    const QString sheet = QString::fromUtf8(entries.at(2).data);
    // The text group stops at the first raw "<", so an unescaped title would not match and D would
    // be missing from refs.
    const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+)1\" t=\"inlineStr\"><is><t>([^<]*)</t></is></c>"));
    QStringList refs, texts;
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        refs << m.captured(1);
        texts << m.captured(2);
    }
    EXPECT_EQ(refs, QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}));
    // The captured text is raw XML, hence the comparison with the escaped form.
    EXPECT_EQ(texts.at(3), QStringLiteral("DESCRIPCIÓN &lt;A &amp; B&gt;"));
    EXPECT_TRUE(sheet.endsWith(QStringLiteral("</row>\n</sheetData>\n</worksheet>")));

    // The temporary directory exists but the folders under it do not, and saving there has to
    // return false.
    EXPECT_FALSE(qv::TXLSXWriter().SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))));
}
