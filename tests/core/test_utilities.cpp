// Shared routines: text replacement, Base64 of a file, the text log, the list
// export to a real .xlsx file, and the serial settings mapping.

#include "core/db/MemoryTable.h"
#include "core/settings/SerialSettings.h"
#include "TestEnv.h"
#include "core/modules/Utilities.h"
#include "core/modules/dm_data.h"
#include "core/seams/UiPort.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <xlsx/XlsxWriter.h>
#include <zip.h>

TEST(Texts, ReplaceEveryOccurrenceWithoutRescanning)
{
    // The replacement contains the searched text, so scanning the result again would find new
    // matches without end.
    EXPECT_EQ(reemplazar_cadena("a-b-c", "-", "--"), "a--b--c");
    // The first two letters become one and the third is left over, giving "aa". A second pass
    // would shrink that to "a".
    EXPECT_EQ(reemplazar_cadena("aaa", "aa", "a"), "aa");
    // An empty search text matches nothing and leaves the input unchanged.
    EXPECT_EQ(reemplazar_cadena("abc", "", "x"), "abc");
    // Spaces inside the text go too, not only those at the ends.
    EXPECT_EQ(TdmData::clear_espacios(" a b  c "), "abc");
}

TEST(Texts, FileToBase64OnOneLineAndMissingFileRaises)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("x.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A hundred bytes encode to 136 characters, longer than the usual 64 or 76 per line, so an
    // encoder that wraps its output would be caught by the newline check.
    f.write(QByteArray(100, 'z'));
    // Closing flushes the bytes to disk before FileToBase64 opens the file by name.
    f.close();
    const QString b64 = FileToBase64(f.fileName());
    EXPECT_FALSE(b64.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(b64.toLatin1()), QByteArray(100, 'z'));
    // The exception is caught by hand because its text is checked as well as its type. FAIL()
    // marks the case where nothing is raised.
    try {
        FileToBase64(dir.filePath("missing.cer"));
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("No existe el archivo: "));
    }
}

using Log = qvtest::CoreTest;

namespace {
// One entry of a zip archive (an .xlsx part); empty when missing.
QByteArray zipEntry(const QString &archive, const char *name)
{
    int err = 0;
    QByteArray out;
    zip_t *z = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    if (zip_file_t *zf = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        // zip_fread returns 0 at the end and a negative number on error. Both end the loop, so a
        // read error yields the bytes gathered so far.
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0)
            out.append(buf, int(n));
        // The entry is closed before the archive it belongs to.
        zip_fclose(zf);
    }
    zip_close(z);
    return out;
}
} // namespace

TEST_F(Log, BitacoraAppendsDateTimeAndText)
{
    dmData->Bitacora("primera");
    dmData->Bitacora("segunda");
    QFile f(folder->path() + "LogEntradas.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log ends with a newline, which would give an empty last piece; skipping empty parts
    // leaves exactly the two entries.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" : primera"));
    EXPECT_TRUE(lines[0].contains(" - "));
    EXPECT_TRUE(lines[1].endsWith(" : segunda"));
    // The mask leaves out the owner's bits, so the test does not fix what the owner may do.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(f.permissions() & others, QFileDevice::Permissions()) << "the log is its owner's alone";
    // Read access is opened up on the existing file, so the next entry has to tighten it again;
    // setting permissions only at creation would not pass.
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ReadOther));
    dmData->Bitacora("tercera");
    EXPECT_EQ(QFile::permissions(f.fileName()) & others, QFileDevice::Permissions()) << "an older log too";
}

// A log that cannot be written never raises: the line goes to standard error and a failing
// script still answers false.
TEST_F(Log, UnwritableLogGoesToStandardErrorWithoutRaising)
{
    connectMain();
    // The folder cannot be created while a file of that name exists, so any log already written is
    // removed first.
    QFile::remove(folder->path() + "LogEntradas.txt");
    ASSERT_TRUE(QDir(folder->path()).mkdir("LogEntradas.txt")); // a folder in the file's place
    // Capture covers only the direct call. GetCapturedStderr() ends it, so the output of the
    // script further down is not part of the text searched.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(dmData->Bitacora("sin archivo"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" : sin archivo"), std::string::npos);
    // Starting from true means that the false checked below can only have come from
    // executeScript().
    bool ok = true;
    EXPECT_NO_THROW(ok = dmData->executeScript({{"insert into NO_SUCH_TABLE values (1)", {}}}));
    EXPECT_FALSE(ok);
}

TEST_F(Log, ExportOfAnEmptyListWritesNothing)
{
    QStandardItemModel empty;
    dmData->Export_gird(&empty);
    EXPECT_TRUE(messages->saw("No se encontro información para exportar en la lista."));
}

TEST(Export, WritesARealSpreadsheet)
{
    QTemporaryDir dir;
    qv::MemoryTable table;
    table.setFields({"CODIGO", "DESCRIPCION", "PRECIO"});
    table.appendRow({"A1", QString::fromUtf8("Martillo niño"), 12.5});
    const QString file = dir.filePath("lista.xlsx");
    ASSERT_TRUE(qv::writeModelToXlsx(table, file));

    // An .xlsx file is a zip archive. The texts are looked for in the shared strings part, while
    // the number stands directly in the sheet as a cell value.
    const QByteArray strings = zipEntry(file, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(strings.contains("DESCRIPCION"));
    EXPECT_TRUE(strings.contains(QString::fromUtf8("Martillo niño").toUtf8()));
    EXPECT_TRUE(sheet.contains("<v>12.5</v>"));
}

// Texts over a cell's limit are cut with a note and numbers that are not finite leave empty cells;
// the export says what it changed instead of only that it finished.
TEST_F(Log, ExportCutsLongTextsEmptiesBadNumbersAndSaysSo)
{
    qv::MemoryTable table;
    table.setFields({"DESCRIPCION", "PRECIO"});
    // This row gives the one cut text and the first bad number; the infinity in the next row is
    // the second. The last row is valid and must come through untouched.
    table.appendRow({QString(40000, QLatin1Char('a')), std::nan("")});
    table.appendRow({"corto", std::numeric_limits<double>::infinity()});
    table.appendRow({"bien", 2.5});
    const QString file = folder->path() + "lista.xlsx";
    auto &port = qv::uiPort();
    const auto previous = port.fileName;
    // The answer replaces the file question, so the export runs without a person. The lambda holds
    // the local path by reference and must not outlive this test.
    port.fileName = [&](const qv::FileRequest &) { return file; };
    dmData->Export_gird(&table);
    // The port is shared, so the earlier handler goes back before any ASSERT can leave the test
    // and strand a lambda that refers to a dead local.
    port.fileName = previous;
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_TRUE(messages->last().startsWith("Exportacion finalizada.\n\n")) << messages->last().toStdString();
    EXPECT_TRUE(messages->last().contains("1 texto(s) de más de 32,767 caracteres se cortaron"));
    EXPECT_TRUE(messages->last().contains("2 número(s) no válido(s) quedaron como celdas vacías"));

    const QByteArray strings = zipEntry(file, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    const QByteArray note = QString::fromUtf8(" [texto cortado: tenía 40000 caracteres]").toUtf8();
    // The note has 40 characters but 41 bytes in UTF-8 because of the accented letter, so its byte
    // size would be wrong here. With the limit of 32,767, 32,727 letters are kept and the cell is
    // exactly full.
    const qsizetype kept = qv::CellTextLimit - 40; // the note's characters
    EXPECT_TRUE(strings.contains(QByteArray(kept, 'a') + note));
    // One more letter in a row must not occur, which pins the cut to the exact place.
    EXPECT_FALSE(strings.contains(QByteArray(kept + 1, 'a')));
    // Lower case lets one search catch NaN and INF in whatever case they might be written.
    const QByteArray values = sheet.toLower();
    EXPECT_FALSE(values.contains("<v>nan") || values.contains("<v>-nan") || values.contains("<v>inf"));
    EXPECT_TRUE(sheet.contains("<v>2.5</v>"));
}

TEST(SerialSettings, OrdinalsMapBothWays)
{
    using namespace qv::serial;
    EXPECT_EQ(baudFromOrdinal(7), 9600);
    EXPECT_EQ(baudFromOrdinal(15), 256000);
    // Zero stands for no match in both directions: ordinals outside 1 to 15, such as 0 and 99,
    // give speed 0, and an unlisted speed gives ordinal 0.
    EXPECT_EQ(baudFromOrdinal(0), 0);
    EXPECT_EQ(baudFromOrdinal(99), 0);
    // The round trip also shows that no two ordinals share a speed, since the way back could
    // return only one of them.
    for (int o = 1; o <= 15; ++o)
        EXPECT_EQ(ordinalFromBaud(baudFromOrdinal(o)), o);
    EXPECT_EQ(ordinalFromBaud(12345), 0);
    EXPECT_EQ(dataBitsFromOrdinal(3), QSerialPort::Data8);
    EXPECT_EQ(parityFromOrdinal(2), QSerialPort::EvenParity);
    EXPECT_EQ(stopBitsFromOrdinal(2), QSerialPort::TwoStop);
    // Here 0 is a real parity ordinal, so the loop starts at 0 and not at 1 as for the speeds.
    for (int o = 0; o <= 4; ++o)
        EXPECT_EQ(ordinalFromParity(parityFromOrdinal(o)), o);
    EXPECT_EQ(flowFromName("hardware"), Flow::Hardware);
    // Names match whatever their case. One that is not recognised, such as "RTS", becomes Custom
    // and not None.
    EXPECT_EQ(flowFromName("SOFTWARE"), Flow::Software);
    EXPECT_EQ(flowFromName("none"), Flow::None);
    EXPECT_EQ(flowFromName("RTS"), Flow::Custom);
}
