/*
 * Builds a printout of a table model in two halves: a template written as XML text, and a "Grid"
 * pipeline with one row per model row. The halves meet by name alone: the detail band names the
 * pipeline, and its fields C0, C1 and so on must match the pipeline's fields. previewGrid passes
 * the finished report to the preview function of the UI port.
 */
#include "core/print/GridPrintout.h"

#include "core/seams/UiPort.h"

#include <QAbstractItemModel>
#include <QXmlStreamWriter>

namespace qv {

namespace {

// 279.4 less 8 on each side leaves 263.4; the 16 must follow the margins written in the page
// element.
constexpr double ContentWidth = 279.4 - 16; // landscape letter, 8 mm margins
constexpr double LineHeight = 4;

// QString::number writes a decimal point whatever the locale, so the template's numbers don't
// change with the user's settings.
QString mm(double v)
{
    return QString::number(v, 'f', 2);
}

// Writes a box that is either bound to `field` or holds the literal `body`; a given field wins.
// The attributes come first because the stream writer cannot add them once characters are written.
void text(QXmlStreamWriter &w, const char *tag, double x, double y, double width, const QString &body, bool bold,
          const QString &field = {})
{
    w.writeStartElement(QLatin1String(tag));
    w.writeAttribute(QStringLiteral("x"), mm(x));
    w.writeAttribute(QStringLiteral("y"), mm(y));
    w.writeAttribute(QStringLiteral("w"), mm(width));
    w.writeAttribute(QStringLiteral("h"), mm(LineHeight - 0.5));
    if (bold)
        w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
    if (!field.isEmpty())
        w.writeAttribute(QStringLiteral("field"), field);
    else
        w.writeCharacters(body);
    w.writeEndElement();
}

} // namespace

QvReport::Report gridPrintout(const QString &title, const QAbstractItemModel &model)
{
    const int columns = model.columnCount();
    // Columns share the width equally, so ten get 26.34 mm each; a model without columns must not
    // divide by zero.
    const double width = columns > 0 ? ContentWidth / columns : ContentWidth;
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("name"), title);
    // Attributes written after an empty element belong to it until the next element starts.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("size"), QStringLiteral("Letter"));
    w.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    w.writeAttribute(QStringLiteral("margins"), QStringLiteral("8 8 8 8"));
    w.writeEmptyElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("family"), QStringLiteral("DejaVu Sans"));
    w.writeAttribute(QStringLiteral("size"), QStringLiteral("5.5"));
    w.writeStartElement(QStringLiteral("pageHeader"));
    // 12 mm in all: the title takes the first 6 and the captions start at 8.
    w.writeAttribute(QStringLiteral("height"), mm(8 + LineHeight));
    w.writeStartElement(QStringLiteral("text"));
    w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("w"), mm(ContentWidth));
    w.writeAttribute(QStringLiteral("h"), QStringLiteral("6"));
    w.writeAttribute(QStringLiteral("size"), QStringLiteral("11"));
    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
    w.writeCharacters(title);
    w.writeEndElement();
    for (int c = 0; c < columns; ++c)
        text(w, "text", c * width, 8, width, model.headerData(c, Qt::Horizontal).toString(), true);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("detail"));
    w.writeAttribute(QStringLiteral("pipeline"), QStringLiteral("Grid"));
    w.writeAttribute(QStringLiteral("height"), mm(LineHeight));
    for (int c = 0; c < columns; ++c)
        text(w, "field", c * width, 0, width, {}, false, QStringLiteral("C%1").arg(c));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();

    // Fields are named by position, so two columns with the same caption stay apart.
    QvReport::Pipeline rows(QStringLiteral("Grid"));
    for (int c = 0; c < columns; ++c)
        rows.addField(QStringLiteral("C%1").arg(c));
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantMap row;
        // Takes the display text, so figures print as the model formats them.
        for (int c = 0; c < columns; ++c)
            row.insert(QStringLiteral("C%1").arg(c), model.index(r, c).data().toString());
        rows.appendRow(row);
    }
    QvReport::Report report;
    report.setTemplateXml(xml);
    report.addPipeline(rows);
    return report;
}

bool previewGrid(const QString &title, const QAbstractItemModel &model, QString *error)
{
    // The port has no preview function in some sessions; the caller then gets false, and the
    // reason if it passed `error`.
    const auto &preview = qv::uiPort().previewReport;
    if (!preview) {
        if (error)
            *error = QStringLiteral("No hay vista previa de impresión.");
        return false;
    }
    return preview(gridPrintout(title, model), QString(), 1, error);
}

} // namespace qv
