/*
 * Paints one page of a document into an image and shows it in a label inside a scroll area.
 * Setting the document, page, zoom or fit, or resizing under a fit, leads to refresh, which
 * redraws the image and emits pageChanged. The scale comes from effectiveDotsPerMm alone, so the
 * pixel size and the painting agree.
 */
#include "report_view.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace QvReportUi {

PageView::PageView(QWidget *parent)
    : QScrollArea(parent)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("pageView"));
    m_label->setAlignment(Qt::AlignCenter);
    setWidget(m_label);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void PageView::setDocument(const QvReport::Document &document)
{
    m_document = document;
    // A shorter document pulls the page back to its last one; an empty one gives 0.
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void PageView::setPage(int page)
{
    const int p = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // The null check lets a first paint through even when the page number is unchanged.
    if (p == m_page && !m_label->pixmap().isNull())
        return;
    m_page = p;
    refresh();
}

void PageView::setZoom(double percent)
{
    m_fit = Fit::None;
    m_zoom = std::clamp(percent, 10.0, 800.0);
    refresh();
}

void PageView::setFit(Fit fit)
{
    m_fit = fit;
    refresh();
}

double PageView::effectiveDotsPerMm() const
{
    const double base = 96.0 / 25.4;
    const QSizeF mm = m_document.pageSize;
    if (m_fit == Fit::None || mm.isEmpty())
        return base * m_zoom / 100.0;
    const QSize area = pageArea();
    // With 884 pixels for a page 210 mm wide this gives 4.21 dots per mm. WholePage takes the
    // smaller of the two ratios so that neither side overflows, unless the floor of 0.5 applies.
    const double byWidth = area.width() / mm.width();
    if (m_fit == Fit::Width)
        return std::max(byWidth, 0.5);
    return std::max(std::min(byWidth, area.height() / mm.height()), 0.5);
}

QSize PageView::pageArea() const
{
    // Leaves 8 pixels on each side of the centred page.
    return viewport()->size() - QSize(16, 16);
}

QSize PageView::pagePixels() const
{
    const double k = effectiveDotsPerMm();
    return {std::max(1, qRound(m_document.pageSize.width() * k)), std::max(1, qRound(m_document.pageSize.height() * k))};
}

QImage PageView::pageImage() const
{
    if (pageCount() == 0)
        return {};
    const double k = effectiveDotsPerMm();
    const QSize px = pagePixels();
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    // The image wants dots per metre, hence the factor 1000: 3.78 dots per mm at 100% become 3780.
    const int dpm = qRound(k * 1000);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QvReport::paintPage(painter, m_document, m_page, k);
    painter.end();
    return image;
}

void PageView::refresh()
{
    m_label->setPixmap(QPixmap::fromImage(pageImage()));
    emit pageChanged(m_page, pageCount());
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fit != Fit::None)
        refresh();
}

} // namespace QvReportUi
