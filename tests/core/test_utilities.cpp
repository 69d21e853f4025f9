// Shared routines: text replacement, Base64 of a file, the text log, the list
// export to a real .xlsx file, and the serial settings mapping.

#include "core/db/MemoryTable.h"
#include "core/settings/SerialSettings.h"
#include "TestEnv.h"
#include "core/modules/Utilities.h"
#include "core/modules/dm_data.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsx/XlsxWriter.h>
#include <zip.h>

TEST(Texts, ReplaceEveryOccurrenceWithoutRescanning)
{
    EXPECT_EQ(reemplazar_cadena("a-b-c", "-", "--"), "a--b--c");
    EXPECT_EQ(reemplazar_cadena("aaa", "aa", "a"), "aa");
    EXPECT_EQ(reemplazar_cadena("abc", "", "x"), "abc");
    EXPECT_EQ(TdmData::clear_espacios(" a b  c "), "abc");
}

TEST(Texts, FileToBase64OnOneLineAndMissingFileRaises)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("x.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'z'));
    f.close();
    const QString b64 = FileToBase64(f.fileName());
    EXPECT_FALSE(b64.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(b64.toLatin1()), QByteArray(100, 'z'));
    try {
        FileToBase64(dir.filePath("missing.cer"));
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("No existe el archivo: "));
    }
}

using Log = qvtest::CoreTest;

TEST_F(Log, BitacoraAppendsDateTimeAndText)
{
    dmData->Bitacora("primera");
    dmData->Bitacora("segunda");
    QFile f(folder->path() + "LogEntradas.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" : primera"));
    EXPECT_TRUE(lines[0].contains(" - "));
    EXPECT_TRUE(lines[1].endsWith(" : segunda"));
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

    int err = 0;
    zip_t *z = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    auto readEntry = [&](const char *name) {
        zip_file_t *zf = zip_fopen(z, name, 0);
        QByteArray out;
        if (!zf)
            return out;
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0)
            out.append(buf, int(n));
        zip_fclose(zf);
        return out;
    };
    const QByteArray strings = readEntry("xl/sharedStrings.xml");
    const QByteArray sheet = readEntry("xl/worksheets/sheet1.xml");
    zip_close(z);
    EXPECT_TRUE(strings.contains("DESCRIPCION"));
    EXPECT_TRUE(strings.contains(QString::fromUtf8("Martillo niño").toUtf8()));
    EXPECT_TRUE(sheet.contains("<v>12.5</v>"));
}

TEST(SerialSettings, OrdinalsMapBothWays)
{
    using namespace qv::serial;
    EXPECT_EQ(baudFromOrdinal(7), 9600);
    EXPECT_EQ(baudFromOrdinal(15), 256000);
    EXPECT_EQ(baudFromOrdinal(0), 0);
    EXPECT_EQ(baudFromOrdinal(99), 0);
    for (int o = 1; o <= 15; ++o)
        EXPECT_EQ(ordinalFromBaud(baudFromOrdinal(o)), o);
    EXPECT_EQ(ordinalFromBaud(12345), 0);
    EXPECT_EQ(dataBitsFromOrdinal(3), QSerialPort::Data8);
    EXPECT_EQ(parityFromOrdinal(2), QSerialPort::EvenParity);
    EXPECT_EQ(stopBitsFromOrdinal(2), QSerialPort::TwoStop);
    for (int o = 0; o <= 4; ++o)
        EXPECT_EQ(ordinalFromParity(parityFromOrdinal(o)), o);
    EXPECT_EQ(flowFromName("hardware"), Flow::Hardware);
    EXPECT_EQ(flowFromName("SOFTWARE"), Flow::Software);
    EXPECT_EQ(flowFromName("none"), Flow::None);
    EXPECT_EQ(flowFromName("RTS"), Flow::Custom);
}
