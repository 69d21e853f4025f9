#pragma once
// The data the templates of the "Reportes" tab print, as named pipelines of
// the report engine, and the services the runner calls to fill them.
//
// A run replaces only the pipelines of its report; the rest keep what an
// earlier run left, so a Cancel that still shows a template, or a mail sent
// later, prints whatever the datasets hold at that moment (empty before any
// run). Each dataset declares its export columns here (ExportView.h). Main
// thread only; a database error of a report query throws qv::DbError.

#include "main/reports/ExportView.h"
#include "main/reports/ReportSql.h"
#include "report_pipeline.h"

#include <QHash>
#include <QSqlDatabase>
#include <vector>

class TdmData;

namespace qv::reports {

// Report numbers the runner knows, with the derived ones.
namespace number {
constexpr int Cut = 10, Labels = 50, Products = 100, Sales = 200, Commissions = 400, Warehouse = 900,
              Expenses = 1005, Statistics = 1007, Returns = 1009, CutDetail = 1011, CutDays = 1012,
              CutMonths = 1013, CutYears = 1014, Debts = 1015, Sizes = 1019, PriceList = 1021, PriceList4 = 1022,
              Summary = 1023, CostChanges = 1024, Entries = 1026, Outputs = 1030, SalesByProv = 1044,
              SalesByFolio = 1045, ProfitsVsExpenses = 1046, Audit = 1047;
}

// The reports a user without privilege 15 may run.
bool isOpenReport(int number);

class ReportData
{
public:
    // The pipeline of that report data name (an empty one when never filled).
    const QvReport::Pipeline &pipeline(const QString &name) const;
    void set(const QvReport::Pipeline &pipeline);
    // Runs the statement on the main database into the named pipeline.
    const QvReport::Pipeline &open(const QSqlDatabase &db, const QString &name, const SqlStatement &statement);
    // Every pipeline filled so far.
    std::vector<QvReport::Pipeline> all() const;

    // Report 1007: the grand total, then one row per product into the terminal's
    // tbl_reporteIndiceventas (seq from 1, acomulado the running index) with one
    // prepared insert in one local transaction, read back as "VentasEstadistico".
    // The number of rows; 0 when the period has no sales (the table untouched).
    int ventasEstadistico(const QSqlDatabase &main, QSqlDatabase local, const StatisticsChoice &choice);
    // The local table emptied and "VentasEstadistico" read again (1007's Cancel).
    void clearVentasEstadistico(QSqlDatabase local);

private:
    QHash<QString, QvReport::Pipeline> m_pipelines;
};

// The export columns a dataset declares (by report data name).
QList<ExportColumn> exportColumns(const QString &name);
// True for the datasets read from the terminal's file (every field exported).
bool isLocalDataset(const QString &name);

// ---- The runner's small rules ----------------------------------------------------------------

// The zoom buttons: +10 without bound; -10 while above 0 (10 gives 0, 0 stays).
int zoomIn(int percent);
int zoomOut(int percent);

// The mail's file name: only its file part; empty when the answer is blank or
// only separators and dots (the caller then says "No se pudo generar el archivo. ").
QString mailFileName(const QString &typed);

struct ReportRow
{
    bool found = false;
    int id = 0;
    int number = 0;
    QString name;
};
// The REPORTS row of a list row, by REPORTS.ID.
ReportRow reportById(const QSqlDatabase &db, int id);
// The first REPORTS row of a report number, by ID.
ReportRow reportByNumber(const QSqlDatabase &db, int number);
// "Información del reporte : " + line feed, carriage return + NOTAS_.
QString reportNotes(const QSqlDatabase &db, int number);

} // namespace qv::reports
