// A list written to a spreadsheet and read back: its texts come back as they
// were, control characters included; a NUL, which no cell can hold, is dropped
// instead of cutting the text.

#include "xlsx/XlsxReader.h"
#include "xlsx/XlsxWriter.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds a one-column model from a table of cases, writes it to a workbook in a temporary
// directory, reads the first sheet back and compares each cell with its case. The header is the
// first row read, so model row i is looked up at row i + 1 and the row count must be the cases
// plus one. Each step uses the result of the one before, which is why a failed step ends the test
// and shows the error text.
TEST(ExportSheets, TextsComeBackAsWritten)
{
    struct Case {
        const char *what;
        QString written;
        // Kept apart from the written text because the NUL case differs: 13 characters go in and
        // 12 come back.
        QString read;
    };
    const Case cases[] = {
        {"tab and line break", QStringLiteral("uno\tdos\nTres"), QStringLiteral("uno\tdos\nTres")},
        {"control characters", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1F),
         QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1F)},
        {"a NUL inside", QStringLiteral("antes") + QChar(0) + QStringLiteral("despues"), QStringLiteral("antesdespues")},
        {"an escape-like text", QStringLiteral("clave_x0041_fin"), QStringLiteral("clave_x0041_fin")},
        {"accents", QStringLiteral("Cañón ÁÉÍÓÚ"), QStringLiteral("Cañón ÁÉÍÓÚ")},
    };
    QStandardItemModel model(0, 1);
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Texto"));
    for (const Case &c : cases)
        model.appendRow(new QStandardItem(c.written));
    // The directory is deleted with this object, so the workbook has to be read back before the
    // test returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("textos.xlsx"));
    QString error;
    ASSERT_TRUE(qv::writeModelToXlsx(model, file, &error)) << qPrintable(error);
    QStringList names;
    ASSERT_TRUE(qv::xlsxSheetNames(file, names, &error)) << qPrintable(error);
    std::vector<qv::SheetRow> rows;
    ASSERT_TRUE(qv::readXlsxSheet(file, names.value(0), rows, &error)) << qPrintable(error);
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i + 1].cells.value(0), cases[i].read) << cases[i].what;
}
