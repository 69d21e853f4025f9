// Importing 10,000 product rows from an .xlsx (read, checked and written in one
// transaction), beside the same rows inserted raw with bound statements in one
// transaction, the two in turns. The medians and their ratio are printed after
// the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "products/import/SheetImport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <xlsxwriter.h>

namespace {

const int Rows = qvbench::sized(10000, 50);
using qvbench::mustRun;

struct Fixture {
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the temporary folder is removed.
    std::unique_ptr<qvbench::DataModules> modules;
    QString file;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        file = dir.filePath(QStringLiteral("productos.xlsx"));
        lxw_workbook *book = workbook_new(file.toLocal8Bit().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Hoja1");
        // Titles go in row 0. The loop's bound of 11 must match this list. The columns
        // COD_PROVEEDOR, IVA, RFC and UNIDAD get a title but no values.
        const char *titles[] = {"CODIGO_PRODUCTO", "COD_PROVEEDOR", "CODIGO BARRAS", "DESCRIPCION", "COSTO", "IVA",
                                "RFC", "MINIMO", "MAXIMO", "UNIDAD", "SAT"};
        for (int c = 0; c < 11; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
        // Product r sits on sheet row r, below the titles: row 7 holds B7, 757 and PRODUCTO 7.
        // insertRaw() builds the same values by hand, so a change here has to be made there too.
        for (int r = 1; r <= Rows; ++r) {
            worksheet_write_string(sheet, lxw_row_t(r), 0, QStringLiteral("B%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 2, QStringLiteral("75%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 3, QStringLiteral("PRODUCTO %1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 4, 10.5, nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 7, 1, nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 8, 10, nullptr);
            // Written as text, since a number would lose the leading zero.
            worksheet_write_string(sheet, lxw_row_t(r), 10, "01010101", nullptr);
        }
        // The library writes the .xlsx only on closing, so the file can't be read before this.
        workbook_close(book);
    }
    // Each run of both starts from no product, so every row is a new one; the
    // emptying is timed on both sides alike.
    void clear()
    {
        QSqlQuery q(dmData->dbQXV2());
        dmData->dbQXV2().transaction();
        mustRun(q, "delete from products");
        dmData->dbQXV2().commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void importSheet()
{
    Fixture &f = fixture();
    f.clear();
    const qv::products::ImportOptions o;
    qv::products::ImportSheet sheet;
    QString error;
    // The order matters: loading fills the sheet, checking must return no complaint, and only then
    // are the rows written. Comparing the count with Rows makes a partial import stop the
    // benchmark instead of giving a time that looks too good.
    if (!qv::products::loadImportSheet(f.file, QStringLiteral("Hoja1"), o, sheet, &error)
        || !qv::products::checkRows(sheet, o).empty() || qv::products::importRows(*dmData, sheet, o).written != Rows)
        qFatal("import failed: %s", qPrintable(error));
}

void insertRaw()
{
    fixture().clear();
    QSqlDatabase db = dmData->dbQXV2();
    db.transaction();
    QSqlQuery q(db);
    // Prepared once and run for each row, so the statement is not parsed again 10,000 times.
    q.prepare("insert into products (CODE, BARCODE, DESC_SHORT, PRICE_COST, INV_MIN, INV_MAX, CLV_PRODUCTOSAT, "
              "F_CUSTOM_PRICES, B_ACTIVATE) values (?, ?, ?, ?, ?, ?, ?, 0, 1) returning ID");
    // Values are bound by position, seven to a row in the order of the column list; exec() sets
    // the position back to the first for the next row.
    for (int r = 1; r <= Rows; ++r) {
        q.addBindValue(QStringLiteral("B%1").arg(r));
        q.addBindValue(QStringLiteral("75%1").arg(r));
        q.addBindValue(QStringLiteral("PRODUCTO %1").arg(r));
        q.addBindValue(10.5);
        q.addBindValue(1.0);
        q.addBindValue(10.0);
        q.addBindValue(QStringLiteral("01010101"));
        if (!q.exec())
            qFatal("raw insert failed");
    }
    db.commit();
}

// The import and the raw inserts in turns, medians kept.
void BM_ImportBesideRawInserts(benchmark::State &state)
{
    // Builds the database and the workbook before the turns begin, so the first import doesn't
    // carry that cost.
    fixture();
    qvbench::inTurns(state, "import", importSheet, "raw", insertRaw);
}
BENCHMARK(BM_ImportBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(5));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    // The names import and raw are the ones handed to inTurns above.
    qvbench::printRatio(std::to_string(Rows) + " product rows", "import", "raw", "import", "raw inserts");
    return qvbench::exitCode();
}
