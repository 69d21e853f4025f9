/*
 * Lays out a report: Layouter walks the template's bands and the pipeline rows and fills a
 * Document with items placed in millimetres. run() opens a page, emits titles, detail rows with
 * their groups, and summaries, then closes the last page and fills in the page total. Bands are
 * built relative to their own corner, then placed at the running height m_y, after a page break if
 * they do not fit. Fields and totals depend on shared state, the current row of each pipeline and
 * the group's row range, so callers set these before emitting a band. Report holds the inputs and
 * starts a fresh Layouter for each layout.
 */
#include "report.h"
#include "report_barcode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QSet>

#include <functional>
#include <unordered_map>

namespace QvReport {

namespace {

// Layout measures text on a 1200 dpi reference, the resolution the PDF
// writer paints at, and converts to millimetres.
constexpr double ReferenceDpi = 1200.0;
// About 47.24 dots to the millimetre.
constexpr double ReferenceDotsPerMm = ReferenceDpi / 25.4;
// A private-use character that stands for the page total in a text until run() knows the number.
const QChar PagesMark(0xE000);

// Measures text with the fonts a report uses. The one-pixel image is never drawn on; it exists to
// give the font metrics their resolution.
class Measurer
{
public:
    Measurer()
        : m_device(1, 1, QImage::Format_Mono)
    {
        // Images take dots per metre: 1200 / 0.0254 gives 47244.
        const int dpm = qRound(ReferenceDpi / 0.0254);
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
    }

    double textHeight(const FontSpec &fontSpec, const QString &text, double widthMm, int flags)
    {
        const QFontMetricsF &fm = metrics(fontSpec);
        // An empty text still counts as one line high.
        if (text.isEmpty())
            return fm.height() / ReferenceDotsPerMm;
        // The box is practically endless in height, so only the width makes the text wrap.
        const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * ReferenceDotsPerMm, 1e7), flags, text);
        return r.height() / ReferenceDotsPerMm;
    }

    double lineHeight(const FontSpec &fontSpec) { return metrics(fontSpec).height() / ReferenceDotsPerMm; }

private:
    const QFontMetricsF &metrics(const FontSpec &fontSpec)
    {
        // The key must hold each font property that changes the metrics, or two fonts would share
        // one entry.
        const QString key = fontSpec.family + QLatin1Char('/') + QString::number(fontSpec.size)
            + QLatin1String(fontSpec.bold ? "b" : "") + QLatin1String(fontSpec.italic ? "i" : "");
        auto it = m_metrics.find(key);
        if (it == m_metrics.end())
            it = m_metrics.emplace(key, std::make_unique<QFontMetricsF>(toQFont(fontSpec), &m_device)).first;
        return *it->second;
    }

    QImage m_device;
    std::map<QString, std::unique_ptr<QFontMetricsF>> m_metrics;
};

int alignFlags(Element::Align a)
{
    switch (a) {
    case Element::Align::Right:
        return Qt::AlignRight;
    case Element::Align::Center:
        return Qt::AlignHCenter;
    case Element::Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Equality for group breaks and sub-detail links. Two readable numbers compare by value, so "10"
// equals "10.00"; otherwise the printed texts are compared, which makes two null values equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    bool okA = false;
    bool okB = false;
    const Decimal da = Decimal::fromVariant(a, &okA);
    const Decimal db = Decimal::fromVariant(b, &okB);
    if (okA && okB)
        return da == db;
    return formatValue(a, {}) == formatValue(b, {});
}

} // namespace

// Serves one layout: run() moves the document out at the end. It keeps references into the report
// and its template, so both must outlive it, and the template must not be null.
class Layouter
{
public:
    explicit Layouter(const Report &report)
        : m_report(report)
        , m_t(*report.m_template)
        , m_page(m_t.page)
    {
        // Done in the body because pipeline() may add to m_warnings, a member declared after this
        // one and not yet constructed in the initialiser list.
        m_detailPipe = m_t.detail ? pipeline(m_t.detail->pipeline) : nullptr;
    }

    Document run()
    {
        m_doc.roll = m_page.roll;
        // Read once, so dates and times agree on all pages.
        m_now = QDateTime::currentDateTime();
        startPage();
        for (const Band &b : m_t.titles)
            emitBand(b, nullptr);
        if (m_t.detail)
            runDetail();
        // The last group footer leaves its row range set; without this reset the summaries would
        // total that group instead of all rows.
        m_scopeFirst = -1;
        for (const Band &b : m_t.summaries)
            emitBand(b, nullptr);
        // Must come before the total is counted: it places the last footer, which may print the
        // total itself, and sets the length of a roll.
        finishPage(true);

        const QString total = QString::number(m_doc.pageCount());
        for (const auto &[page, item] : m_pageTotals)
            m_doc.pages[page].items[item].text.replace(PagesMark, total);
        m_doc.pageSize = QSizeF(m_page.width, m_page.roll ? m_rollLength : m_page.height);
        m_doc.warnings = QStringList(m_warnings.begin(), m_warnings.end());
        // The set has no stable order, so the list is sorted to give the same warnings in the same
        // sequence.
        m_doc.warnings.sort();
        return std::move(m_doc);
    }

private:
    const Pipeline *pipeline(const QString &name)
    {
        // An empty name means "none given" and brings no warning.
        if (name.isEmpty())
            return nullptr;
        const Pipeline *p = m_report.m_pipelines.find(name);
        if (!p)
            m_warnings.insert(QStringLiteral("pipeline desconocido: %1").arg(name));
        return p;
    }

    // A pipeline that no band is stepping through reads its first row.
    int currentRow(const Pipeline *p) const { return m_current.value(p, 0); }

    // Finds the pipeline of a reference: the one named, else the band's, else
    // the detail's, else the first one that has the field.
    const Pipeline *resolve(const QString &pipeName, const QString &field, const Pipeline *bandPipe, int *index)
    {
        *index = -1;
        // A named pipeline is final: if it lacks the field, the search does not go on to the
        // others.
        if (!pipeName.isEmpty()) {
            const Pipeline *p = pipeline(pipeName);
            if (p) {
                *index = p->fieldIndex(field);
                if (*index < 0 && !field.isEmpty())
                    m_warnings.insert(QStringLiteral("campo desconocido: %1.%2").arg(pipeName, field));
            }
            return p;
        }
        // The band's own pipeline comes first, so a sub-detail's field hides one of the same name
        // in the detail.
        for (const Pipeline *p : {bandPipe, m_detailPipe}) {
            if (p && (*index = p->fieldIndex(field)) >= 0)
                return p;
        }
        for (const QString &name : m_report.m_pipelines.names()) {
            const Pipeline *p = m_report.m_pipelines.find(name);
            if ((*index = p->fieldIndex(field)) >= 0)
                return p;
        }
        m_warnings.insert(QStringLiteral("campo desconocido: %1").arg(field));
        return nullptr;
    }

    QVariant fieldValue(const QString &pipeName, const QString &field, const Pipeline *bandPipe)
    {
        int index = -1;
        const Pipeline *p = resolve(pipeName, field, bandPipe, &index);
        return p ? p->value(currentRow(p), index) : QVariant();
    }

    // A field's text on the current row. Where a field is found and the last
    // text it formatted are kept per segment: a detail band looks up the same
    // fields on every row, and a column of amounts repeats its values.
    QString fieldText(const Segment &s, const Pipeline *bandPipe)
    {
        // Keyed by the segment's address, which holds because the template does not change during
        // a layout.
        FieldState &state = m_fields[&s];
        if (!state.resolved || state.bandPipe != bandPipe) {
            state.pipe = resolve(s.pipeline, s.field, bandPipe, &state.index);
            state.bandPipe = bandPipe;
            state.resolved = true;
            state.lastIn = QString();
            state.lastOut = QString();
        }
        const QVariant v = state.pipe ? state.pipe->value(currentRow(state.pipe), state.index) : QVariant();
        // Only texts formatted through a mask are kept: what they print
        // depends on the text and the mask alone.
        if (s.format.isEmpty() || v.typeId() != QMetaType::QString)
            return formatValue(v, s.format);
        const QString text = v.toString();
        // The null check tells "nothing kept yet" from an empty text, since the two compare equal.
        if (!state.lastIn.isNull() && text == state.lastIn)
            return state.lastOut;
        state.lastOut = formatValue(v, s.format);
        state.lastIn = text;
        return state.lastOut;
    }

    // Rows an aggregate runs over: the current group's rows of the detail
    // pipeline inside a group, all rows otherwise.
    std::pair<int, int> aggregateRange(const Pipeline *p) const
    {
        // The group range holds row numbers of the detail pipeline and means nothing for another
        // one. Without a pipeline, or with no rows, the range is 0 to -1, which is empty.
        if (p == m_detailPipe && m_scopeFirst >= 0)
            return {m_scopeFirst, m_scopeLast};
        return {0, p ? p->rowCount() - 1 : -1};
    }

    QString evaluate(const std::vector<Segment> &content, const Pipeline *bandPipe)
    {
        QString out;
        for (const Segment &s : content) {
            switch (s.kind) {
            case Segment::Kind::Literal:
                out += s.text;
                break;
            case Segment::Kind::Field:
                out += fieldText(s, bandPipe);
                break;
            case Segment::Kind::Pages:
                out += PagesMark;
                break;
            case Segment::Kind::Sum: {
                int index = -1;
                // Adds exact decimals. Values that are not numbers add zero, and an unknown field
                // gives a sum of 0 with a warning.
                const Pipeline *p = resolve(s.pipeline, s.field, bandPipe, &index);
                Decimal sum;
                const auto [first, last] = aggregateRange(p);
                for (int r = first; p && r <= last; ++r)
                    sum += Decimal::fromVariant(p->value(r, index));
                out += s.format.isEmpty() ? sum.toString() : formatNumber(sum, s.format);
                break;
            }
            case Segment::Kind::Count: {
                const Pipeline *p = s.pipeline.isEmpty() ? (bandPipe ? bandPipe : m_detailPipe) : pipeline(s.pipeline);
                const auto [first, last] = aggregateRange(p);
                // Rows 4 to 6 count as 3, and the empty range 0 to -1 as 0.
                out += QString::number(std::max(0, last - first + 1));
                break;
            }
            case Segment::Kind::Page:
                // The page being filled is already in the list, so its size is the current page
                // number, counted from 1.
                out += QString::number(m_doc.pageCount());
                break;
            case Segment::Kind::Date:
                out += m_now.date().toString(s.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : s.format);
                break;
            case Segment::Kind::Time:
                out += m_now.time().toString(s.format.isEmpty() ? QStringLiteral("hh:mm:ss") : s.format);
                break;
            }
        }
        return out;
    }

    QVariant operandValue(const Condition::Operand &o, const Pipeline *bandPipe)
    {
        return o.isLiteral ? QVariant(o.literal) : fieldValue(o.pipeline, o.field, bandPipe);
    }

    // The condition is a list of alternatives, each a list of comparisons that must all be true.
    // Evaluation stops as soon as the result is known, so references in comparisons not reached
    // are not looked up and raise no warning.
    bool holds(const Condition &c, const Pipeline *bandPipe)
    {
        if (c.isEmpty())
            return true;
        for (const auto &all : c.anyOf) {
            bool ok = true;
            for (const auto &cmp : all) {
                const QVariant left = operandValue(cmp.left, bandPipe);
                if (cmp.op.isEmpty()) {
                    // Without an operator the value itself is tested: empty text and any zero,
                    // such as "0.00", are false, and other text is true.
                    const QString text = formatValue(left, {}).trimmed();
                    bool isNumber = false;
                    const Decimal d = Decimal::fromString(text, &isNumber);
                    ok = !text.isEmpty() && !(isNumber && d == Decimal());
                } else {
                    const QVariant right = operandValue(cmp.right, bandPipe);
                    bool okA = false;
                    bool okB = false;
                    const Decimal da = Decimal::fromVariant(left, &okA);
                    const Decimal db = Decimal::fromVariant(right, &okB);
                    // Compared as numbers when both sides are numbers, since as text "9" would
                    // come after "10".
                    int order = okA && okB ? da.compare(db)
                                           : QString::compare(formatValue(left, {}), formatValue(right, {}));
                    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
                    const QString &op = cmp.op;
                    if (op == QLatin1String("=") || op == QLatin1String("=="))
                        ok = order == 0;
                    else if (op == QLatin1String("!=") || op == QLatin1String("<>"))
                        ok = order != 0;
                    else if (op == QLatin1String("<"))
                        ok = order < 0;
                    else if (op == QLatin1String("<="))
                        ok = order <= 0;
                    else if (op == QLatin1String(">"))
                        ok = order > 0;
                    else
                        ok = order >= 0;
                }
                if (!ok)
                    break;
            }
            if (ok)
                return true;
        }
        return false;
    }

    bool bandShown(const Band &b, const Pipeline *bandPipe)
    {
        if (m_report.m_bandVisible.isEmpty())
            return holds(b.visibleIf, bandPipe);
        // Names are lower-cased here and in setBandVisible(), so the lookup ignores case.
        const QString key = (b.name.isEmpty() && b.kind == Band::Kind::Detail ? QStringLiteral("detail") : b.name).toLower();
        if (!key.isEmpty()) {
            // Only a stored false hides a band; a stored true falls through to the band's own
            // condition.
            if (auto it = m_report.m_bandVisible.constFind(key); it != m_report.m_bandVisible.constEnd() && !*it)
                return false;
        }
        return holds(b.visibleIf, bandPipe);
    }

    QImage loadImage(const Element &el, const Pipeline *bandPipe)
    {
        QImage image;
        if (!el.imageField.isEmpty()) {
            const QVariant v = fieldValue(el.imagePipeline, el.imageField, bandPipe);
            if (!v.isNull())
                image.loadFromData(v.toByteArray());
        }
        // The file is the fallback for a field that is empty or holds no readable image.
        if (image.isNull() && !el.imageFile.isEmpty()) {
            const QString path = QDir(m_report.m_imageFolder).filePath(QDir::fromNativeSeparators(el.imageFile));
            auto it = m_images.find(path);
            if (it == m_images.end())
                it = m_images.insert(path, QImage(path));
            image = *it;
        }
        return image;
    }

    // Builds the band's items relative to its top-left corner and returns its height.
    double buildBand(const Band &b, const Pipeline *bandPipe, std::vector<DrawItem> &items)
    {
        // The template's height is the minimum; only growing texts raise it. Other elements keep
        // their positions, so those below a growing text do not move down.
        double height = b.height;
        for (const Element &el : b.elements) {
            if (!holds(el.visibleIf, bandPipe))
                continue;
            DrawItem item;
            item.rect = el.rect;
            item.penWidth = el.penWidth;
            item.penStyle = el.penStyle;
            item.fill = el.fill;
            switch (el.kind) {
            case Element::Kind::Text:
            case Element::Kind::Field: {
                item.kind = DrawItem::Kind::Text;
                item.text = evaluate(el.content, bandPipe);
                item.font = el.font;
                item.flags = alignFlags(el.align) | Qt::AlignVCenter;
                if (el.wrap) {
                    // Text of one line sits like any one-line text; text of
                    // several lines starts at the top of its box.
                    item.flags |= Qt::TextWordWrap;
                    const double h = m_measure.textHeight(el.font, item.text, el.rect.width(), item.flags);
                    // One line measures about 1.0 line heights and two about 2.0, so 1.5 separates
                    // the cases with room for rounding.
                    if (h > 1.5 * m_measure.lineHeight(el.font))
                        item.flags = (item.flags & ~Qt::AlignVCenter) | Qt::AlignTop;
                    if (el.grow) {
                        item.rect.setHeight(std::max(el.rect.height(), h));
                        // A box 4 mm high at 1 mm from the band's top, holding 9 mm of text, ends
                        // at 10 mm, so the band becomes at least 10 mm high.
                        height = std::max(height, item.rect.bottom());
                    }
                }
                // Tested after the growth step, so a growing field keeps room for one line even
                // when it is empty.
                if (item.text.isEmpty())
                    continue;
                break;
            }
            case Element::Kind::Line:
                item.kind = DrawItem::Kind::Line;
                break;
            case Element::Kind::Box:
                item.kind = DrawItem::Kind::Box;
                break;
            case Element::Kind::Image:
                item.kind = DrawItem::Kind::Image;
                item.image = loadImage(el, bandPipe);
                if (item.image.isNull())
                    continue;
                break;
            case Element::Kind::Barcode:
            case Element::Kind::Qr: {
                const QString data = evaluate(el.content, bandPipe);
                if (data.isEmpty())
                    continue;
                QString error;
                auto shape = encodeBarcode(el.kind == Element::Kind::Qr ? QStringLiteral("qr") : el.symbology, data, &error);
                // Data that cannot be encoded costs this one symbol and a warning; the rest of the
                // band still prints.
                if (!shape) {
                    m_warnings.insert(QStringLiteral("código de barras \"%1\": %2").arg(data, error));
                    continue;
                }
                if (el.humanReadable && el.kind == Element::Kind::Barcode)
                    shape->text = data;
                item.kind = DrawItem::Kind::Barcode;
                item.font = el.font;
                item.barcode = std::move(shape);
                break;
            }
            }
            items.push_back(std::move(item));
        }
        return height;
    }

    // Whether a band prints the page count, which is known only at the end.
    bool printsPages(const Band &b)
    {
        // The answer depends on the template alone, so it is worked out once per band and not for
        // each row.
        auto it = m_printsPages.find(&b);
        if (it == m_printsPages.end()) {
            bool pages = false;
            for (const Element &el : b.elements) {
                for (const Segment &s : el.content)
                    pages = pages || s.kind == Segment::Kind::Pages;
            }
            it = m_printsPages.emplace(&b, pages).first;
        }
        return it->second;
    }

    void place(const Band &b, std::vector<DrawItem> &items, double y)
    {
        auto &page = m_doc.pages.back().items;
        const bool pages = printsPages(b);
        for (DrawItem &item : items) {
            // Notes where the mark ends up. Indices are used because the item vectors still grow
            // and move; page.size() is the place this item takes two lines below.
            if (pages && item.kind == DrawItem::Kind::Text && item.text.contains(PagesMark))
                m_pageTotals.emplace_back(m_doc.pages.size() - 1, page.size());
            // Turns band coordinates into page coordinates.
            item.rect.translate(m_page.marginLeft, y);
            page.push_back(std::move(item));
        }
    }

    // False once the document holds as many bands as it may.
    bool roomForBand()
    {
        if (m_bandsEmitted < MaxBandsPerDocument)
            return true;
        if (m_bandsEmitted == MaxBandsPerDocument) {
            m_warnings.insert(QStringLiteral("el informe se cortó en %1 bandas").arg(MaxBandsPerDocument));
            // Moves the counter past the limit, so later calls return false without reaching the
            // warning again.
            ++m_bandsEmitted; // warned once
        }
        return false;
    }

    void emitBand(const Band &b, const Pipeline *bandPipe)
    {
        if (!roomForBand() || !bandShown(b, bandPipe))
            return;
        ++m_bandsEmitted;
        // One vector serves every band; sub-details are emitted after it is placed.
        std::vector<DrawItem> &items = m_bandItems;
        items.clear();
        // Built before the page is chosen, because growing texts decide the height.
        const double h = buildBand(b, bandPipe, items);
        // With m_bottom at 270 and m_y at 265, a band 8 mm high would end at 273 and moves to a
        // new page. A band taller than a whole page stays where it is if nothing precedes it,
        // otherwise each new page would be left empty. The small tolerance absorbs rounding in
        // summed heights, so an exact fit does not break.
        if (!m_page.roll && m_bodyOnPage && m_y + h > m_bottom + 1e-6) {
            finishPage(false);
            startPage();
        }
        place(b, items, m_y);
        items.clear();
        m_y += h;
        m_bodyOnPage = true;
        // Sub-details follow their master row. By now the shared item vector is free, so the
        // recursive calls may reuse it.
        for (const Band &sub : b.subDetails)
            emitSubDetail(sub, bandPipe);
    }

    void emitSubDetail(const Band &sub, const Pipeline *masterPipe)
    {
        const Pipeline *p = pipeline(sub.pipeline);
        if (!p)
            return;
        QVariant key;
        int linkIndex = -1;
        if (!sub.masterField.isEmpty()) {
            // Read before the loop, while the master pipeline still stands on its own row.
            key = fieldValue(QString(), sub.masterField, masterPipe);
            linkIndex = p->fieldIndex(sub.linkField);
            if (linkIndex < 0) {
                m_warnings.insert(QStringLiteral("campo desconocido: %1.%2").arg(p->name(), sub.linkField));
                return;
            }
        }
        // The row and range are put back afterwards because the caller is still in the middle of
        // its own band and may go on to further sub-details. m_scopeLast needs no saving, as
        // nothing called from here changes it.
        const int saved = currentRow(p);
        const int savedFirst = m_scopeFirst;
        // Totals inside a sub-detail run over all rows, not over the group being printed.
        m_scopeFirst = -1;
        for (int r = 0; r < p->rowCount() && roomForBand(); ++r) {
            // Without a master field linkIndex stays -1 and each row prints. With one, the whole
            // pipeline is scanned again for each master row, so the rows need not be sorted by the
            // link field.
            if (linkIndex >= 0 && !sameValue(p->value(r, linkIndex), key))
                continue;
            m_current[p] = r;
            emitBand(sub, p);
        }
        m_current[p] = saved;
        m_scopeFirst = savedFirst;
    }

    void startPage()
    {
        // Pages of one report hold about as many items as the one before.
        const size_t previous = m_doc.pages.empty() ? 0 : m_doc.pages.back().items.size();
        m_doc.pages.emplace_back();
        m_doc.pages.back().items.reserve(previous);
        m_y = m_page.marginTop;
        // The page header does not count as body, so the first band after it never causes another
        // break.
        m_bodyOnPage = false;
        const double footer = m_t.pageFooter ? m_t.pageFooter->height : 0;
        // The footer's template height is reserved even when its condition hides it: a page 297
        // high with a bottom margin of 10 and a footer of 8 takes bands down to 279. A roll does
        // not use this limit.
        m_bottom = m_page.height - m_page.marginBottom - footer;
        if (m_t.pageHeader && bandShown(*m_t.pageHeader, nullptr)) {
            // A local vector, because emitBand() may be in the middle of a page break with its
            // finished band still in m_bandItems.
            std::vector<DrawItem> items;
            const double h = buildBand(*m_t.pageHeader, nullptr, items);
            place(*m_t.pageHeader, items, m_y);
            m_y += h;
        }
    }

    void finishPage(bool last)
    {
        if (m_t.pageFooter && bandShown(*m_t.pageFooter, nullptr)) {
            std::vector<DrawItem> items;
            const double h = buildBand(*m_t.pageFooter, nullptr, items);
            // On a sheet the footer sits on the bottom margin and grows upwards; on a roll it
            // follows the last band directly.
            const double y = m_page.roll ? m_y : m_page.height - m_page.marginBottom - h;
            place(*m_t.pageFooter, items, y);
            if (m_page.roll)
                m_y += h;
        }
        // A roll has no page breaks, so its length is settled here, once, from the content.
        if (last && m_page.roll)
            m_rollLength = m_y + m_page.marginBottom;
    }

    QVariant groupValue(const Group &g, int row)
    {
        const Pipeline *p = g.pipeline.isEmpty() ? m_detailPipe : pipeline(g.pipeline);
        if (!p)
            return {};
        const int index = p->fieldIndex(g.field);
        if (index < 0)
            m_warnings.insert(QStringLiteral("campo de grupo desconocido: %1").arg(g.field));
        // A group on another pipeline reads that pipeline's current row whichever row is asked
        // for, so it does not break between detail rows.
        return p == m_detailPipe ? p->value(row, index) : p->value(currentRow(p), index);
    }

    // First level whose value differs between two rows (groups.size() when none).
    int breakLevel(int a, int b)
    {
        // Goes from the outermost group inwards, so the result is the outermost level that
        // changed, and the levels inside it break along with it.
        for (int g = 0; g < int(m_t.groups.size()); ++g) {
            if (!sameValue(groupValue(m_t.groups[g], a), groupValue(m_t.groups[g], b)))
                return g;
        }
        return int(m_t.groups.size());
    }

    void runDetail()
    {
        const Pipeline *p = m_detailPipe;
        const int rows = p ? p->rowCount() : 0;
        const int levels = int(m_t.groups.size());
        std::vector<int> groupStart(levels, 0);
        // Last row of the group that starts at from: it looks ahead past rows where only deeper
        // levels change. The header needs this, because its totals print before those rows are
        // reached.
        auto groupEnd = [&](int level, int from) {
            int r = from + 1;
            while (r < rows && breakLevel(from, r) > level)
                ++r;
            return r - 1;
        };
        auto openGroups = [&](int fromLevel, int row) {
            for (int g = fromLevel; g < levels; ++g) {
                groupStart[g] = row;
                if (m_t.groups[g].header) {
                    m_scopeFirst = row;
                    m_scopeLast = groupEnd(g, row);
                    emitBand(*m_t.groups[g].header, p);
                }
            }
        };
        // Footers run from the innermost group outwards, the reverse of the headers, each over the
        // rows since its own header.
        auto closeGroups = [&](int downToLevel, int lastRow) {
            for (int g = levels - 1; g >= downToLevel; --g) {
                if (m_t.groups[g].footer) {
                    m_scopeFirst = groupStart[g];
                    m_scopeLast = lastRow;
                    emitBand(*m_t.groups[g].footer, p);
                }
            }
        };
        for (int r = 0; r < rows && roomForBand(); ++r) {
            if (r > 0) {
                // Take two groups and the rows (1,x), (1,y), (2,y). Row 1 gives level 1, so only
                // the inner group closes and reopens. Row 2 gives level 0, so both do, although
                // the inner value is still y.
                const int level = breakLevel(r - 1, r);
                if (level < levels) {
                    // Steps back so the footers print the fields of the group that ends, then
                    // forward again for the headers of the next.
                    m_current[p] = r - 1;
                    closeGroups(level, r - 1);
                    m_current[p] = r;
                    openGroups(level, r);
                }
            } else {
                m_current[p] = 0;
                openGroups(0, 0);
            }
            m_current[p] = r;
            // The headers leave their range set; detail bands total over all rows.
            m_scopeFirst = -1;
            emitBand(*m_t.detail, p);
        }
        if (rows > 0) {
            // The last groups meet no later row that would close them, so it is done here.
            m_current[p] = rows - 1;
            closeGroups(0, rows - 1);
            // Back to the first row, which the summaries and the last page footer then read.
            m_current[p] = 0;
        }
    }

    const Report &m_report;
    const Template &m_t;
    const PageSetup &m_page;
    const Pipeline *m_detailPipe = nullptr;
    QHash<const Pipeline *, int> m_current;
    // Row range of the group being printed, both ends included; -1 in m_scopeFirst means no group,
    // and m_scopeLast is then ignored.
    int m_scopeFirst = -1;
    int m_scopeLast = -1;
    Document m_doc;
    // Where the next band starts, in millimetres from the top of the page.
    double m_y = 0;
    double m_bottom = 0;
    double m_rollLength = 0;
    bool m_bodyOnPage = false;
    QDateTime m_now;
    QSet<QString> m_warnings;
    int m_bandsEmitted = 0;
    QHash<QString, QImage> m_images;
    struct FieldState
    {
        bool resolved = false;
        const Pipeline *bandPipe = nullptr;
        const Pipeline *pipe = nullptr;
        int index = -1;
        QString lastIn;
        QString lastOut;
    };
    std::unordered_map<const Segment *, FieldState> m_fields;
    // Texts that print the page count (page, item), filled in at the end.
    std::unordered_map<const Band *, bool> m_printsPages;
    std::vector<std::pair<size_t, size_t>> m_pageTotals;
    Measurer m_measure;
    std::vector<DrawItem> m_bandItems;
};

Report::Report() = default;

bool Report::setTemplateXml(const QByteArray &xml, QString *error)
{
    // Parsed into a local first, so a bad template leaves the current one and its XML in place.
    auto t = Template::parse(xml, error);
    if (!t)
        return false;
    m_template = std::move(t);
    m_xml = xml;
    return true;
}

void Report::setTemplate(std::shared_ptr<const Template> reportTemplate, const QByteArray &xml)
{
    // The XML is kept as given and not compared with the template; without it templateXml()
    // returns nothing.
    m_template = std::move(reportTemplate);
    m_xml = xml;
}

void Report::addPipeline(const Pipeline &pipeline)
{
    m_pipelines.add(pipeline);
}

void Report::clearPipelines()
{
    m_pipelines.clear();
}

void Report::setBandVisible(const QString &bandName, bool visible)
{
    m_bandVisible.insert(bandName.toLower(), visible);
}

void Report::clearBandVisibility()
{
    m_bandVisible.clear();
}

Document Report::layout() const
{
    if (!m_template)
        return {};
    // A new Layouter each time, so cached fields, images and warnings do not carry over from an
    // earlier layout.
    return Layouter(*this).run();
}

QStringList Document::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const DrawItem &item : pages[page].items) {
        // The readable line under a barcode is not listed, as it belongs to the symbol and not to
        // a text item.
        if (item.kind == DrawItem::Kind::Text)
            out << item.text;
    }
    return out;
}

} // namespace QvReport
