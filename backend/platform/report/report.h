#pragma once

// The report engine: every ticket, document and report of the program is a
// template (an XML document, see report_template.h and docs in data/reports)
// filled from named pipelines and painted with QPainter.
//
// A print runs in two steps. layout() reads the template and the pipelines
// and produces a Document: pages of draw items positioned in millimetres,
// with every text already formatted. The Document is then painted on any
// paged device — a PDF file here, a printer or a preview in the reportui
// library — so what the preview shows is what the printer gets.
//
// Invariants:
// - The engine knows no tables: pipelines come from the caller, templates
//   arrive as bytes and leave as bytes.
// - Amounts are formatted from exact decimals (report_format.h), never from
//   the binary value of a double.
// - A roll page (ticket printer) is one page as long as its content; a sheet
//   page breaks before a band that does not fit above the page footer.
// - Texts are painted in DejaVu Sans unless the template names another font.
// - Unknown pipelines and fields print empty and are listed in
//   Document::warnings, so a typo in a template never stops a sale.
// - A layout emits at most MaxBandsPerDocument bands; past that it stops and
//   says so in Document::warnings, so nested sub-details over large pipelines
//   cannot freeze a preview or a print.

#include "report_format.h"
#include "report_pipeline.h"
#include "report_template.h"

#include <QHash>
#include <QImage>
#include <QSizeF>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace QvReport {

constexpr int MaxBandsPerDocument = 200000;

struct BarcodeShape
{
    double width = 0;  // symbol units
    double height = 0;
    std::vector<QRectF> bars;
    bool square = false; // a 2D symbol keeps its proportions inside its box
    QString text;        // human-readable line, empty when not shown
};

struct DrawItem
{
    enum class Kind { Text, Line, Box, Image, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;       // millimetres on the page; a line goes from topLeft to bottomRight
    QString text;
    FontSpec font;
    int flags = 0;     // Qt alignment and wrap flags
    double penWidth = 0.2;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;
    QImage image;
    std::shared_ptr<const BarcodeShape> barcode;
};

struct RenderedPage
{
    std::vector<DrawItem> items;
};

struct Document
{
    QSizeF pageSize; // millimetres
    bool roll = false;
    std::vector<RenderedPage> pages;
    QStringList warnings;

    int pageCount() const { return int(pages.size()); }
    // The plain texts of one page in painting order (for checks and search).
    QStringList texts(int page) const;
};

// Paints one page with the page's top-left corner at the painter's origin,
// dotsPerMm device pixels to the millimetre.
void paintPage(QPainter &painter, const Document &document, int page, double dotsPerMm);

// Paints every page on a paged device (PDF writer, printer), one device page
// per document page, setting the device's page size to the document's.
bool paintDocument(const Document &document, QPagedPaintDevice &device, double dotsPerMm, QString *error = nullptr);

class Report
{
public:
    Report();

    bool setTemplateXml(const QByteArray &xml, QString *error = nullptr);
    void setTemplate(std::shared_ptr<const Template> reportTemplate, const QByteArray &xml = {});
    std::shared_ptr<const Template> reportTemplate() const { return m_template; }
    QByteArray templateXml() const { return m_xml; }

    void addPipeline(const Pipeline &pipeline);
    void clearPipelines();
    const PipelineSet &pipelines() const { return m_pipelines; }

    // Hides every band of that name ("detail" names the detail band when the
    // template gives it no name); visible again leaves the band to its own
    // condition, so a kit-part band still prints only on rows with parts.
    void setBandVisible(const QString &bandName, bool visible);
    void clearBandVisibility();

    // Folder that relative image file names are read from.
    void setImageFolder(const QString &folder) { m_imageFolder = folder; }
    QString imageFolder() const { return m_imageFolder; }

    // An empty document (no pages) when no template is set.
    Document layout() const;

    // Writes the report as a PDF file; false with the reason when no
    // template is set or the file cannot be written.
    bool printToPdf(const QString &path, QString *error = nullptr) const;

private:
    friend class Layouter;
    std::shared_ptr<const Template> m_template;
    QByteArray m_xml;
    PipelineSet m_pipelines;
    QHash<QString, bool> m_bandVisible;
    QString m_imageFolder;
};

} // namespace QvReport
