#pragma once
// The export view of the "Reportes" tab ("Vista de exportación"): a plain,
// never editable copy of the rows a report was prepared with, from which the
// main window writes a spreadsheet (TdmData::Export_gird, always .xlsx); money
// and whole numbers go into it as numbers in their column's format.
//
// Each report dataset declares which of its fields are exported and how they
// look (ReportData.h), in place of the historical field tags: text (centred,
// 110 wide), money ("$,0.00", right, 115) or whole number ("#0", right, 115).
// A dataset of the terminal's file exports every field, each 75 wide unless its
// declaration gives the width of its kind (text 395, money 175, whole 545).

#include "report_pipeline.h"

#include <QList>
#include <QString>

class QStandardItemModel;

namespace qv::reports {

enum class ExportKind { Text = 1, Money = 2, Whole = 3 };

struct ExportColumn
{
    QString field;
    ExportKind kind = ExportKind::Text;
};

// The caption a field shows under in the export view and its spreadsheet: the
// field's display name; a field without one shows its name in words.
QString exportCaption(const QString &field);
// The declared columns of `dataset` a user barred from costs may see: costs, and
// the profits that give them away, left out (core/print/CostFields.h).
QList<ExportColumn> withoutCosts(const QString &dataset, const QList<ExportColumn> &columns);

// Delete_columnas: no rows, no columns.
void clearExportView(QStandardItemModel &view);
// create_columnas: one column per declared field, in the declaration's order,
// captioned with the field's display name; the rows copied. An empty pipeline keeps the
// columns and leaves no row. A declared field the pipeline lacks is left out.
void fillExportView(QStandardItemModel &view, const QvReport::Pipeline &data, const QList<ExportColumn> &columns);
// create_columnasABSTable: every field of the pipeline, widths by the declared kind.
void fillExportViewLocal(QStandardItemModel &view, const QvReport::Pipeline &data, const QList<ExportColumn> &kinds);
// The column's width (header size hint) as the view applies it.
int exportColumnWidth(const QStandardItemModel &view, int column);
// A value as its column shows it: money "$1,234.50", whole numbers "12".
QString exportText(const QVariant &value, ExportKind kind);
// The number a money or whole-number cell stores in the spreadsheet.
QVariant exportNumber(const QVariant &value);

} // namespace qv::reports
