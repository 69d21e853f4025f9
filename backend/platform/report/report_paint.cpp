#include "report.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace QvReport {

namespace {

// Qt's PDF engine (files and printers) allocates and frees buffers of megabytes
// for every page it closes. With glibc's default thresholds each page maps that
// memory anew or hands it back to the system and faults it in again, which
// costs more than drawing the page; the heap keeps it instead.
void keepFreedMemory()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        return mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 512 << 20) == 1;
    }();
    Q_UNUSED(once);
#endif
}

QRectF toDevice(const QRectF &mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

void paintBarcode(QPainter &p, const DrawItem &item, double k)
{
    const BarcodeShape &shape = *item.barcode;
    QRectF area = toDevice(item.rect, k);
    QRectF textArea;
    if (!shape.text.isEmpty()) {
        const QFont font = toQFont(item.font);
        p.setFont(font);
        const double th = QFontMetricsF(font, p.device()).height();
        textArea = QRectF(area.left(), area.bottom() - th, area.width(), th);
        area.setBottom(area.bottom() - th);
    }
    if (shape.width <= 0 || shape.height <= 0)
        return;
    double sx = area.width() / shape.width;
    double sy = area.height() / shape.height;
    QPointF origin = area.topLeft();
    if (shape.square) {
        const double s = std::min(sx, sy);
        origin += QPointF((area.width() - shape.width * s) / 2, (area.height() - shape.height * s) / 2);
        sx = sy = s;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF &bar : shape.bars)
        p.drawRect(QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
    p.setBrush(Qt::NoBrush);
    if (!textArea.isNull()) {
        p.setPen(Qt::black);
        p.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, shape.text);
    }
}

} // namespace

void paintPage(QPainter &p, const Document &document, int page, double k)
{
    if (page < 0 || page >= document.pageCount())
        return;
    p.save();
    // A page holds hundreds of texts in one or two fonts: the pen and the font
    // are set only when they change.
    bool blackPen = false;
    const FontSpec *font = nullptr;
    for (const DrawItem &item : document.pages[page].items) {
        if (item.kind != DrawItem::Kind::Text) {
            blackPen = false;
            font = nullptr;
        }
        switch (item.kind) {
        case DrawItem::Kind::Text:
            if (!blackPen) {
                p.setPen(Qt::black);
                blackPen = true;
            }
            if (!font || !(*font == item.font)) {
                p.setFont(toQFont(item.font));
                font = &item.font;
            }
            p.drawText(toDevice(item.rect, k), item.flags, item.text);
            break;
        case DrawItem::Kind::Line: {
            QPen pen(Qt::black, std::max(item.penWidth * k, 1.0), item.penStyle);
            p.setPen(pen);
            p.drawLine(QLineF(item.rect.topLeft() * k, item.rect.bottomRight() * k));
            break;
        }
        case DrawItem::Kind::Box: {
            if (item.penWidth > 0)
                p.setPen(QPen(Qt::black, std::max(item.penWidth * k, 1.0), item.penStyle));
            else
                p.setPen(Qt::NoPen);
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(toDevice(item.rect, k));
            p.setBrush(Qt::NoBrush);
            break;
        }
        case DrawItem::Kind::Image: {
            const QRectF area = toDevice(item.rect, k);
            QSizeF size = QSizeF(item.image.size()).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target(area.left() + (area.width() - size.width()) / 2,
                                area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
            p.drawImage(target, item.image);
            break;
        }
        case DrawItem::Kind::Barcode:
            paintBarcode(p, item, k);
            break;
        }
    }
    p.restore();
}

bool paintDocument(const Document &document, QPagedPaintDevice &device, double dotsPerMm, QString *error)
{
    if (document.pageCount() == 0) {
        if (error)
            *error = QStringLiteral("el reporte no tiene páginas");
        return false;
    }
    const QPageSize size(document.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    keepFreedMemory();
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("no se pudo abrir el dispositivo de impresión");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, document, i, dotsPerMm);
    }
    return painter.end();
}

bool Report::printToPdf(const QString &path, QString *error) const
{
    if (!m_template) {
        if (error)
            *error = QStringLiteral("no hay plantilla cargada");
        return false;
    }
    keepFreedMemory();
    const Document document = layout();
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Quorvex"));
    writer.setTitle(m_template->name);
    if (!paintDocument(document, writer, 1200 / 25.4, error))
        return false;
    return true;
}

} // namespace QvReport
