#include "main/reports/ExportView.h"

#include "report_format.h"
#include "xlsx/XlsxWriter.h"

#include "core/money/Currency.h"

#include <QStandardItemModel>

namespace qv::reports {

namespace {

int widthOf(ExportKind kind) { return kind == ExportKind::Text ? 110 : 115; }

int localWidthOf(const ExportKind *kind)
{
    if (!kind)
        return 75;
    switch (*kind) {
    case ExportKind::Text: return 395;
    case ExportKind::Money: return 175;
    case ExportKind::Whole: return 545;
    }
    return 75;
}

// The spreadsheet's number format of a column kind; texts have none.
QString sheetFormat(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Money: return QStringLiteral("$#,##0.00");
    case ExportKind::Whole: return QStringLiteral("0");
    case ExportKind::Text: break;
    }
    return {};
}

void addColumn(QStandardItemModel &view, const QString &caption, int width, Qt::Alignment align,
               ExportKind kind = ExportKind::Text)
{
    const int c = view.columnCount();
    view.insertColumn(c);
    view.setHeaderData(c, Qt::Horizontal, caption);
    view.setHeaderData(c, Qt::Horizontal, sheetFormat(kind), qv::XlsxNumberFormatRole);
    view.setHeaderData(c, Qt::Horizontal, QSize(width, 20), Qt::SizeHintRole);
    view.setHeaderData(c, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    view.setHeaderData(c, Qt::Horizontal, int(align), Qt::UserRole + 1);
}

QStandardItem *cell(const QString &text, Qt::Alignment align)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(align);
    return item;
}

void removeRows(QStandardItemModel &view)
{
    if (view.rowCount() > 0)
        view.removeRows(0, view.rowCount());
}

} // namespace

QString exportText(const QVariant &value, ExportKind kind)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case ExportKind::Money: return QvReport::formatValue(value, QStringLiteral("$#,##0.00"));
    case ExportKind::Whole: return QvReport::formatValue(value, QStringLiteral("0"));
    case ExportKind::Text: break;
    }
    return value.toString();
}

QVariant exportNumber(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<qv::Currency>())
        return value.value<qv::Currency>().toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(value.toDouble());
}

void clearExportView(QStandardItemModel &view)
{
    removeRows(view);
    view.setColumnCount(0);
}

void fillExportView(QStandardItemModel &view, const QvReport::Pipeline &data, const QList<ExportColumn> &columns)
{
    removeRows(view);
    view.setColumnCount(0);
    std::vector<std::pair<int, ExportKind>> shown;
    for (const ExportColumn &c : columns) {
        const int field = data.fieldIndex(c.field);
        if (field < 0)
            continue;
        shown.emplace_back(field, c.kind);
        addColumn(view, c.field, widthOf(c.kind),
                  c.kind == ExportKind::Text ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter, c.kind);
    }
    for (int r = 0; r < data.rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (const auto &[field, kind] : shown) {
            const QVariant value = data.value(r, field);
            QStandardItem *item = cell(exportText(value, kind),
                                       kind == ExportKind::Text ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            // The sheet stores the number; the view shows it formatted.
            if (kind != ExportKind::Text && !value.isNull())
                item->setData(exportNumber(value), qv::XlsxValueRole);
            row << item;
        }
        view.appendRow(row);
    }
}

void fillExportViewLocal(QStandardItemModel &view, const QvReport::Pipeline &data, const QList<ExportColumn> &kinds)
{
    removeRows(view);
    view.setColumnCount(0);
    for (const QString &field : data.fields()) {
        const ExportKind *kind = nullptr;
        for (const ExportColumn &c : kinds)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                kind = &c.kind;
        addColumn(view, field, localWidthOf(kind), Qt::AlignLeft | Qt::AlignTop);
    }
    for (int r = 0; r < data.rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (int f = 0; f < data.fields().size(); ++f)
            row << cell(data.value(r, f).toString(), Qt::AlignLeft | Qt::AlignTop);
        view.appendRow(row);
    }
}

int exportColumnWidth(const QStandardItemModel &view, int column)
{
    return view.headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize().width();
}

} // namespace qv::reports
