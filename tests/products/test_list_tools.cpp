// The product list's tools on the real main database: the out-of-stock list and its
// export read back, the bulk editor's refusals.

#include "products_fixture.h"

#include "core/db/MemoryTable.h"
#include "products/list/ListModel.h"
#include "products/list/ListTools.h"

#include <QTemporaryDir>
#include <xlsx/XlsxReader.h>
#include <xlsx/XlsxWriter.h>

using namespace qv::products;

namespace {
using ListTools = qvtest::ProductsTest;
}

// Minimum 0 with stock -3 is not listed, minimum 5 with stock 4 is; virtual and
// inactive products never are. The export carries the captions and the rows.
TEST_F(ListTools, OutOfStockListAndItsExport)
{
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into products (id, desc_short, inv_qty, inv_min, b_activate, f_virtual) values (9701, 'Sin minimo', -3, 0, 1, 0)", {}},
         {"insert into products (id, desc_short, inv_qty, inv_min, b_activate, f_virtual) values (9702, 'Bajo', 4, 5, 1, 0)", {}},
         {"insert into products (id, desc_short, inv_qty, inv_min, b_activate, f_virtual) values (9703, 'Virtual', 0, 5, 1, 1)", {}},
         {"insert into products (id, desc_short, inv_qty, inv_min, b_activate, f_virtual) values (9704, 'Inactivo', 0, 5, 0, 0)", {}}}));
    qv::MemoryTable rows;
    ASSERT_TRUE(loadOutOfStock(dmData->dbQXV2(), rows));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ID")).toInt(), 9702);

    CaptionedList list(&rows);
    list.setCaptions({{"ID", "Id"}, {"DESC_SHORT", "Descripción"}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sin_existencia.xlsx"));
    ASSERT_TRUE(qv::writeModelToXlsx(list, file));
    std::vector<qv::SheetRow> sheet;
    QStringList names;
    ASSERT_TRUE(qv::xlsxSheetNames(file, names));
    ASSERT_TRUE(qv::readXlsxSheet(file, names.value(0), sheet));
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0].cell(0), QStringLiteral("Id"));
    const int desc = int(sheet[0].cells.indexOf(QStringLiteral("Descripción")));
    ASSERT_GE(desc, 0);
    EXPECT_EQ(sheet[1].cell(0), QStringLiteral("9702"));
    EXPECT_EQ(sheet[1].cell(desc), QStringLiteral("Bajo"));
}

// The bulk editor needs an option, and a SAT key it can find.
TEST_F(ListTools, BulkEditorRefusals)
{
    ASSERT_TRUE(dmData->executeScript({{"insert into sat_cat_clvprod (id, str_clave) values (99001, '01010101')", {}}}));
    EXPECT_EQ(editFullRefusal(dmData->dbQXV2(), false, false, {}),
              QStringLiteral("No ha seleccionado una opción de modificación."));
    EXPECT_EQ(editFullRefusal(dmData->dbQXV2(), true, true, QStringLiteral("99999999")),
              QStringLiteral("No se encontró la clave SAT 99999999."));
    EXPECT_TRUE(editFullRefusal(dmData->dbQXV2(), true, true, QStringLiteral(" 01010101 ")).isEmpty());
}
