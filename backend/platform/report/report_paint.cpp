#include "report.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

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

// Paints one-line texts from glyphs shaped once per font and text: a report
// prints the same amounts, names and captions on every row and page, and
// shaping is most of what drawing a text costs. The glyphs sit where
// QPainter::drawText(rect, flags, text) puts them for one line; any other text
// is drawn by it. Texts that need no clipping are gathered and painted as one
// glyph run per font, as the PDF engine writes a text object per call.
class TextPainter
{
public:
    // On paged devices the glyphs of gathered texts sit on whole device
    // units: the PDF engine writes every glyph's offset from the one before
    // as a decimal, and whole numbers make the page streams about a third
    // shorter to write and compress. At the PDF writer's 1200 dpi a glyph moves by
    // at most a hundredth of a millimetre; a screen keeps its fractions.
    explicit TextPainter(bool wholeDeviceUnits = false)
        : m_whole(wholeDeviceUnits)
    {
    }

    void setFont(QPainter &p, const FontSpec &font)
    {
        p.setFont(toQFont(font));
        auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto &f) { return f->font == font; });
        if (it == m_fonts.end()) {
            it = m_fonts.insert(m_fonts.end(), std::make_unique<FontTexts>());
            (*it)->font = font;
        }
        m_current = it->get();
        m_shaped = &m_current->shaped;
    }

    void draw(QPainter &p, const QRectF &r, int flags, const QString &text)
    {
        const Shaped *s = m_shaped && oneLine(p, flags, text) ? shaped(p, text) : nullptr;
        if (!s) {
            flush(p);
            p.drawText(r, flags, text);
            return;
        }
        qreal yoff = 0;
        if (flags & Qt::AlignBottom)
            yoff = r.height() - s->height;
        else if (flags & Qt::AlignVCenter)
            yoff = (r.height() - s->height) / 2;
        qreal boundsOff = 0;
        qreal drawOff = 0;
        if (flags & Qt::AlignRight) {
            boundsOff = r.width() - s->width;
            drawOff = r.width() - s->advance;
        } else if (flags & Qt::AlignHCenter) {
            boundsOff = (r.width() - s->width) / 2;
            drawOff = (r.width() - s->advance) / 2;
        }
        const QPointF origin(r.x() + drawOff, r.y() + yoff);
        if (!(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + boundsOff, r.y() + yoff, s->width, s->height))) {
            flush(p);
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            for (const QGlyphRun &run : s->runs)
                p.drawGlyphRun(origin, run);
            p.restore();
            return;
        }
        for (const QGlyphRun &run : s->runs) {
            if (!m_glyphs.isEmpty() && !(run.rawFont() == m_font))
                flush(p);
            if (m_glyphs.isEmpty())
                m_font = run.rawFont();
            m_glyphs.append(run.glyphIndexes());
            for (const QPointF &at : run.positions()) {
                const QPointF to = at + origin;
                m_positions.append(m_whole ? QPointF(std::round(to.x()), std::round(to.y())) : to);
            }
        }
    }

    // Paints the gathered glyphs; before anything else is painted and at the
    // end of a page.
    void flush(QPainter &p)
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_font);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        p.drawGlyphRun(QPointF(0, 0), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    struct Shaped
    {
        QList<QGlyphRun> runs; // positions from the top-left corner of the line
        qreal width = 0;       // natural width, what must fit the box
        qreal advance = 0;     // what the alignment moves by
        qreal height = 0;
    };

    // Bounds the shaped texts kept: a long list prints a new code and
    // description on every row, which come back rarely if ever.
    static constexpr int MaxShaped = 8192;

    static bool oneLine(const QPainter &p, int flags, const QString &text)
    {
        constexpr int plain = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextDontClip;
        if ((flags & ~plain) || (flags & Qt::AlignJustify) || text.isEmpty() || p.layoutDirection() == Qt::RightToLeft)
            return false;
        // Printable characters of the scripts before Hebrew, which run left to
        // right, so an automatic direction is left to right too.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u >= 0x0590)
                return false;
        }
        return true;
    }

    // As drawText lays out one line: no wrapping width, left aligned, the
    // painter's direction. False when the text takes more than one line.
    static bool layOut(const QPainter &p, const QString &text, Shaped &s)
    {
        QTextLayout layout(text, p.font(), p.device());
        QTextOption option = layout.textOption();
        option.setTextDirection(p.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        if (layout.lineCount() != 1)
            return false;
        s.width = line.naturalTextWidth();
        s.advance = line.horizontalAdvance();
        s.height = line.ascent() + line.descent();
        // The line's own runs: the layout's would merge them by font first,
        // which the gathering does anyway.
        s.runs = line.glyphRuns();
        return true;
    }

    const Shaped *shaped(const QPainter &p, const QString &text)
    {
        auto it = m_shaped->find(text);
        if (it != m_shaped->end())
            return &it->second;
        if (++m_count > MaxShaped) {
            for (auto &f : m_fonts)
                f->shaped.clear();
            m_count = 1;
        }
        Shaped s;
        if (!fromPairs(p, *m_current, text, s) && !layOut(p, text, s))
            return nullptr;
        return &m_shaped->emplace(text, std::move(s)).first->second;
    }

    // Latin-1 texts in a font that has shaped many are put together from
    // their characters and neighbour pairs, each laid out once: a character
    // that the font maps to one glyph of its own, and a pair that keeps both
    // glyphs, place every glyph by the advance of the one before as kerned
    // against it. Anything else (ligatures, marks, fallback fonts) is laid
    // out whole.
    static constexpr int LaidOutBeforePairs = 256;

    struct Letter
    {
        enum State : char { Unknown, Plain, Other };
        State state = Unknown;
        quint32 glyph = 0;
        qreal advance = 0;
        qreal widthOver = 0; // natural width beyond the advance when last
    };

    struct FontTexts
    {
        FontSpec font;
        std::unordered_map<QString, Shaped> shaped;
        int laidOut = 0;
        bool plainKnown = false; // raw, y and height are set
        QRawFont raw;
        qreal y = 0;
        qreal height = 0;
        std::array<Letter, 256> letters{};
        std::unordered_map<quint32, qreal> pairs; // advance of a before b; NaN: not plain
    };

    // Printable Latin-1, without the soft hyphen.
    static bool plainLatin1(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff && u != 0xad);
    }

    const Letter &letter(const QPainter &p, FontTexts &f, QChar c)
    {
        Letter &l = f.letters[c.unicode()];
        if (l.state != Letter::Unknown)
            return l;
        l.state = Letter::Other;
        Shaped s;
        if (!layOut(p, QString(c), s) || s.runs.size() != 1 || s.runs[0].glyphIndexes().size() != 1)
            return l;
        const QGlyphRun &run = s.runs[0];
        const QPointF at = run.positions().at(0);
        if (at.x() != 0)
            return l;
        if (!f.plainKnown) {
            f.raw = run.rawFont();
            f.y = at.y();
            f.height = s.height;
            f.plainKnown = true;
        } else if (!(run.rawFont() == f.raw) || at.y() != f.y || s.height != f.height) {
            return l;
        }
        l.glyph = run.glyphIndexes().at(0);
        l.advance = s.advance;
        l.widthOver = s.width - s.advance;
        l.state = Letter::Plain;
        return l;
    }

    qreal pairAdvance(const QPainter &p, FontTexts &f, QChar a, QChar b)
    {
        const quint32 key = (quint32(a.unicode()) << 8) | b.unicode();
        auto it = f.pairs.find(key);
        if (it != f.pairs.end())
            return it->second;
        qreal advance = qQNaN();
        Shaped s;
        if (layOut(p, QString(a) + b, s) && s.runs.size() == 1) {
            const QGlyphRun &run = s.runs[0];
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            if (run.rawFont() == f.raw && glyphs.size() == 2 && glyphs[0] == f.letters[a.unicode()].glyph
                && glyphs[1] == f.letters[b.unicode()].glyph && at[0] == QPointF(0, f.y) && at[1].y() == f.y
                && s.height == f.height)
                advance = at[1].x();
        }
        return f.pairs.emplace(key, advance).first->second;
    }

    bool fromPairs(const QPainter &p, FontTexts &f, const QString &text, Shaped &s)
    {
        // Trailing blanks count in the advance and not in the width.
        if (++f.laidOut <= LaidOutBeforePairs || text.isEmpty() || text.back() == QLatin1Char(' '))
            return false;
        for (const QChar c : text) {
            if (!plainLatin1(c) || letter(p, f, c).state != Letter::Plain)
                return false;
        }
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        qreal x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Letter &l = f.letters[text[i].unicode()];
            glyphs.append(l.glyph);
            positions.append(QPointF(x, f.y));
            if (i + 1 < text.size()) {
                const qreal advance = pairAdvance(p, f, text[i], text[i + 1]);
                if (qIsNaN(advance))
                    return false;
                x += advance;
            } else {
                x += l.advance;
                s.width = x + l.widthOver;
            }
        }
        s.advance = x;
        s.height = f.height;
        QGlyphRun run;
        run.setRawFont(f.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        s.runs = {run};
        return true;
    }

    std::vector<std::unique_ptr<FontTexts>> m_fonts;
    FontTexts *m_current = nullptr;
    std::unordered_map<QString, Shaped> *m_shaped = nullptr;
    int m_count = 0;
    bool m_whole = false;
    QRawFont m_font;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

void paintPage(QPainter &p, const Document &document, int page, double k, TextPainter &texts)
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
            texts.flush(p);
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
                texts.setFont(p, item.font);
                font = &item.font;
            }
            texts.draw(p, toDevice(item.rect, k), item.flags, item.text);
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
    texts.flush(p);
    p.restore();
}

} // namespace

void paintPage(QPainter &p, const Document &document, int page, double k)
{
    TextPainter texts;
    paintPage(p, document, page, k, texts);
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
    TextPainter texts(true);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, document, i, dotsPerMm, texts);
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
