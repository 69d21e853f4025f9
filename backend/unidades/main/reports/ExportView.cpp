/*
 * Copies the rows of a report pipeline into a QStandardItemModel that holds both what the grid
 * shows and what a spreadsheet needs. The headers carry caption, width and number format; the
 * cells carry the formatted text and, for numeric kinds, the plain number under a separate role.
 * fillExportView() shows the requested columns in the order given, while fillExportViewLocal()
 * shows every field of the data as plain text. Both empty the view first, so the same model can be
 * filled again, and cost columns are removed from the column list beforehand with withoutCosts().
 */
#include "main/reports/ExportView.h"

#include "report_format.h"
#include "xlsx/XlsxWriter.h"

#include "core/money/Currency.h"
#include "core/print/CostFields.h"

#include <QHash>
#include <QStandardItemModel>
#include <QStringList>

namespace qv::reports {

namespace {

int widthOf(ExportKind kind) { return kind == ExportKind::Text ? 110 : 115; }

// A null kind stands for a field that is not in the caller's list and gets the narrow default of
// 75.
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
    // The column has to exist before its header is set, because the model refuses header data for
    // a section beyond its column count.
    const int c = view.columnCount();
    view.insertColumn(c);
    view.setHeaderData(c, Qt::Horizontal, caption);
    view.setHeaderData(c, Qt::Horizontal, sheetFormat(kind), qv::XlsxNumberFormatRole);
    view.setHeaderData(c, Qt::Horizontal, QSize(width, 20), Qt::SizeHintRole);
    view.setHeaderData(c, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    // TextAlignmentRole is already taken by the centred caption, so the alignment of the column's
    // cells is kept under a role of its own.
    view.setHeaderData(c, Qt::Horizontal, int(align), Qt::UserRole + 1);
}

// The item has no owner yet; the model takes it over when the row is appended.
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

const QHash<QString, QString> &captions()
{
    // Built once, on the first call. The keys must be written in upper case, because
    // exportCaption() upper-cases the field before looking it up.
    static const QHash<QString, QString> c = [] {
        const std::pair<const char *, const char *> pairs[] = {
            {"ACOMULADO", "Acumulado"}, {"AMOUNT", "Importe"}, {"ANIO", "Año"}, {"BARCODE", "Código de barras"},
            {"BILL_NO", "Factura"}, {"BRAND", "Marca"}, {"CANTIDAD", "Cantidad"}, {"CATE_PRECIO", "Lista de precio"},
            {"CATEGORIA", "Categoría"}, {"CLASS", "Clase"}, {"CLIENTE", "Cliente"}, {"CLV_COLOR", "Color"},
            {"CODE", "Código"}, {"CODE_EX", "Código proveedor"}, {"CONCEPTO", "Concepto"}, {"COSTO", "Costo"},
            {"COSTO_PREVIO", "Costo anterior"}, {"DATE_MOVEMENT", "Fecha"}, {"DATE_UPDATE_COSTO", "Fecha del costo"},
            {"DESC_SHORT", "Descripción"}, {"DESCRIPCION", "Descripción"}, {"DOC_DATE", "Fecha"}, {"DOC_NO", "Folio"},
            {"DOC_TIME", "Hora"}, {"EMPLEADOS", "Empleado"}, {"ESTATUS", "Estatus"}, {"EXISTENCIA", "Existencia"},
            {"FECHA", "Fecha"}, {"FOLIO", "Folio"}, {"FORMA_PAGO", "Forma de pago"}, {"HORA", "Hora"}, {"ID", "Folio"},
            {"IMPUESTO", "Impuesto"}, {"INDICE_VENTAS", "Índice de ventas"}, {"INGRESO", "Ingreso"},
            {"INGRESO_LINEAS", "Ingreso"}, {"INV_MAX", "Máximo"}, {"INV_MIN", "Mínimo"}, {"INV_QTY", "Existencia"},
            {"MAYORITA", "Precio mayoreo"}, {"MES", "Mes"}, {"MINORISTA", "Precio menudeo"}, {"MONTO", "Monto"},
            {"MONTO_DEVOLUCION", "Monto devuelto"}, {"NAME", "Nombre"}, {"NAME_PRECIOVENTA", "Lista de precio"},
            {"NOTAS_", "Notas"}, {"OPERACION", "Operación"}, {"PERIODO", "Periodo"}, {"PRECIO2", "Precio 2"},
            {"PRECIO3", "Precio 3"}, {"PRECIO4", "Precio 4"}, {"PRECIO_COSTO", "Costo"}, {"PRECIO_FINAL", "Precio final"},
            {"PRECIO_INDIVIDUAL", "Precio individual"}, {"PRECIO_PUBLICO", "Precio público"},
            {"PRECIO_REAL", "Precio"}, {"PRECIO_UNITARIO", "Precio unitario"}, {"PRECIO_VENTA", "Precio de venta"},
            {"PRICE", "Precio"}, {"PRICE_COST", "Costo"}, {"PROVEEDOR", "Proveedor"}, {"QTY", "Cantidad"},
            {"RECIBIO", "Recibió"}, {"TALLAS", "Tallas"}, {"TIPO", "Tipo"}, {"TOTAL", "Total"},
            {"TOTAL_COSTO", "Costo total"}, {"TOTAL_IVA", "IVA"}, {"TOTAL_PRICE_VENTA", "Total precio de venta"},
            {"TOTAL_SUBTOTAL", "Subtotal"}, {"TOTAL_VENTAS", "Total ventas"}, {"TOTALM", "Total"},
            {"TOTALQ", "Cantidad"}, {"USUARIO", "Usuario"}, {"UTILIDAD", "Utilidad"},
            {"UTILIDAD_IVAICLUIDO", "Utilidad con IVA"}, {"UTILIDAD_SINIVA", "Utilidad sin IVA"}};
        QHash<QString, QString> h;
        for (const auto &[field, caption] : pairs)
            h.insert(QLatin1String(field), QString::fromUtf8(caption));
        return h;
    }();
    return c;
}

} // namespace

QString exportCaption(const QString &field)
{
    const QString key = field.trimmed().toUpper();
    if (const auto it = captions().constFind(key); it != captions().cend())
        return *it;
    // A field without an entry gets a readable caption from its name: "FECHA_ALTA" becomes "Fecha
    // alta". simplified() drops the spaces left by leading, trailing or doubled underscores, and a
    // name made only of underscores ends up empty, hence the check before words[0].
    QString words = key.toLower().replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

QList<ExportColumn> withoutCosts(const QString &dataset, const QList<ExportColumn> &columns)
{
    QList<ExportColumn> kept;
    for (const ExportColumn &c : columns)
        if (!qv::print::isCostField(dataset, c.field))
            kept << c;
    return kept;
}

QString exportText(const QVariant &value, ExportKind kind)
{
    // A null stays blank, so a missing amount is not shown as a zero.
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
    // Pairs each visible column with its field index and kind. Header and cells both follow this
    // list, so a requested column that the data lack is skipped in both and the rest stay aligned.
    std::vector<std::pair<int, ExportKind>> shown;
    for (const ExportColumn &c : columns) {
        const int field = data.fieldIndex(c.field);
        if (field < 0)
            continue;
        shown.emplace_back(field, c.kind);
        addColumn(view, exportCaption(c.field), widthOf(c.kind),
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

// The kinds list only chooses the column widths here, matching names without regard to case.
// Values are neither formatted nor stored as numbers, and the columns keep the default text kind,
// so they carry no number format either.
void fillExportViewLocal(QStandardItemModel &view, const QvReport::Pipeline &data, const QList<ExportColumn> &kinds)
{
    removeRows(view);
    view.setColumnCount(0);
    for (const QString &field : data.fields()) {
        const ExportKind *kind = nullptr;
        for (const ExportColumn &c : kinds)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                kind = &c.kind;
        addColumn(view, exportCaption(field), localWidthOf(kind), Qt::AlignLeft | Qt::AlignTop);
    }
    for (int r = 0; r < data.rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (int f = 0; f < data.fields().size(); ++f)
            row << cell(data.value(r, f).toString(), Qt::AlignLeft | Qt::AlignTop);
        view.appendRow(row);
    }
}

// Reads back the width that addColumn() stored in the header. A column the view does not have
// yields an invalid size, whose width is -1.
int exportColumnWidth(const QStandardItemModel &view, int column)
{
    return view.headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize().width();
}

} // namespace qv::reports
