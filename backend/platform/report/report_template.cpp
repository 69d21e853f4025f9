/*
 * Turns a template's XML into the model of bands, elements and conditions, or into an error
 * message. Template::parse first measures the nesting with a stream reader, then builds the DOM
 * and walks it: readBand and readBandChildren recurse through sub-details, and readElement fills
 * one element, cutting its text into segments. Fonts pass down that walk, so a band or element
 * states just what differs from its parent. The readers report bad input by throwing, and
 * Template::parse catches this and returns nullptr, so they must run inside its try block.
 * bandsNamed searches the finished model.
 */
#include "report_template.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFont>
#include <QPageSize>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace QvReport {

namespace {

// Carries a message ready to show. QDomNode::lineNumber gives -1 when the position is unknown, and
// the line prefix is then left out. The message is inserted by the last arg call, so a %1 quoted
// from the template stays as it is.
class ParseError
{
public:
    ParseError(const QDomNode &node, const QString &message)
        : text(node.lineNumber() > 0 ? QStringLiteral("línea %1: %2").arg(node.lineNumber()).arg(message) : message)
    {
    }
    QString text;
};

// A missing or empty attribute gives the fallback. Other text must convert as a whole: "12mm"
// throws instead of being read as 12.
double number(const QDomElement &e, const char *attr, double fallback)
{
    const QString v = e.attribute(QLatin1String(attr));
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ParseError(e, QStringLiteral("el atributo %1 no es un número: \"%2\"").arg(QLatin1String(attr), v));
    return d;
}

// A missing or blank attribute gives the fallback; text other than 1, true or yes counts as false.
// An element can therefore switch off an inherited bold with bold="0".
bool flag(const QDomElement &e, const char *attr, bool fallback)
{
    const QString v = e.attribute(QLatin1String(attr)).trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

// Cuts at the first dot: "V.TOTAL" gives V and TOTAL, while "TOTAL" gives an empty pipeline and
// TOTAL. Empty input gives two empty strings, which callers detect by the empty field.
std::pair<QString, QString> splitRef(const QString &ref)
{
    const int dot = ref.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QString(), ref.trimmed()};
    return {ref.left(dot).trimmed(), ref.mid(dot + 1).trimmed()};
}

// Reads the text between the brackets: "V.TOTAL|N2" becomes a Field segment with pipeline V, field
// TOTAL and format N2. Text that is neither a # name nor an aggregate becomes a Field segment too;
// nothing is rejected here.
Segment parseReference(const QString &body)
{
    Segment s;
    QString ref = body;
    const int bar = body.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        ref = body.left(bar);
        // The format is all that follows the first bar, untrimmed, so it may hold spaces and
        // further bars. It cannot hold a ], because parseContent ends the reference there.
        s.format = body.mid(bar + 1);
    }
    ref = ref.trimmed();
    const QString lower = ref.toLower();
    // For "SUM( V.TOTAL )" the captures are SUM and "V.TOTAL " with its trailing blank, which the
    // trim below removes.
    static const QRegularExpression agg(QStringLiteral("^(sum|count)\\s*\\(\\s*([^)]*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (lower == QLatin1String("#page")) {
        s.kind = Segment::Kind::Page;
    } else if (lower == QLatin1String("#pages")) {
        s.kind = Segment::Kind::Pages;
    } else if (lower == QLatin1String("#date")) {
        s.kind = Segment::Kind::Date;
    } else if (lower == QLatin1String("#time")) {
        s.kind = Segment::Kind::Time;
    } else if (const auto m = agg.match(ref); m.hasMatch()) {
        const bool sum = m.captured(1).toLower() == QLatin1String("sum");
        s.kind = sum ? Segment::Kind::Sum : Segment::Kind::Count;
        const QString arg = m.captured(2).trimmed();
        // A sum needs a field, so its argument is split like a reference; a count takes the whole
        // argument as the pipeline name.
        if (sum) {
            std::tie(s.pipeline, s.field) = splitRef(arg);
        } else {
            s.pipeline = arg;
        }
    } else {
        s.kind = Segment::Kind::Field;
        std::tie(s.pipeline, s.field) = splitRef(ref);
    }
    return s;
}

// Tries quoted text first, then a number, then a reference, so '12' and 12 both end as the literal
// 12. Text that fits none is reported through error and returned as an empty literal. error is
// written on failure and never cleared, so the caller must pass in an empty string to test it
// afterwards.
Condition::Operand parseOperand(const QString &raw, QString *error)
{
    Condition::Operand o;
    const QString t = raw.trimmed();
    static const QRegularExpression numberRe(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    static const QRegularExpression refRe(QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_$]*)(?:\\.([A-Za-z_][A-Za-z0-9_$]*))?\\]?$"));
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        // Inside the quotes a doubled quote stands for one: 'it''s' becomes it's.
        o.literal = t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (numberRe.match(t).hasMatch()) {
        o.literal = t;
    } else if (const auto m = refRe.match(t); m.hasMatch()) {
        o.isLiteral = false;
        // The second group matches just when there is a dot. Without one the single name is the
        // field, and the pipeline stays empty.
        if (m.capturedLength(2) > 0) {
            o.pipeline = m.captured(1);
            o.field = m.captured(2);
        } else {
            o.field = m.captured(1);
        }
    } else if (error) {
        *error = QStringLiteral("operando no válido: \"%1\"").arg(t);
    }
    return o;
}

// Cuts text into literals and references in reading order: "Total: [V.TOTAL] MXN" gives the
// literal "Total: ", a Field segment and the literal " MXN". Empty text gives no segments.
std::vector<Segment> parseContent(const QString &text)
{
    std::vector<Segment> out;
    QString literal;
    // Stores the literal gathered so far. It must run before a reference is stored, to keep the
    // order, and once after the loop for the tail; an empty literal adds nothing.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Segment s;
            s.text = literal;
            out.push_back(s);
            literal.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            // A doubled opening bracket prints one: "[[A]" becomes the literal "[A]". The closing
            // bracket needs no doubling, since outside a reference it is plain text.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                literal += c;
                ++i;
                continue;
            }
            const int end = text.indexOf(QLatin1Char(']'), i + 1);
            // An opening bracket that is never closed is no error: it and the rest of the text are
            // kept as a literal.
            if (end < 0) {
                literal += text.mid(i);
                break;
            }
            flush();
            out.push_back(parseReference(text.mid(i + 1, end - i - 1)));
            i = end;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

// Starts from the inherited font and overrides the attributes that are present. When both font and
// family are given, family wins because it is read last.
FontSpec readFont(const QDomElement &e, const FontSpec &base)
{
    FontSpec f = base;
    if (e.hasAttribute(QStringLiteral("font")))
        f.family = e.attribute(QStringLiteral("font"));
    if (e.hasAttribute(QStringLiteral("family")))
        f.family = e.attribute(QStringLiteral("family"));
    f.size = number(e, "size", f.size);
    f.bold = flag(e, "bold", f.bold);
    f.italic = flag(e, "italic", f.italic);
    return f;
}

Condition readCondition(const QDomElement &e)
{
    const QString text = e.attribute(QStringLiteral("visibleIf"));
    if (text.trimmed().isEmpty())
        return {};
    // A string of its own, empty at the start, so that any text in it afterwards comes from this
    // condition.
    QString error;
    Condition c = Condition::parse(text, &error);
    if (!error.isEmpty())
        throw ParseError(e, error);
    return c;
}

// Reads the attributes shared by the element kinds first, then those the tag calls for. The shared
// ones are read even where the kind has no use for them, so a malformed number in one fails the
// template for any tag.
Element readElement(const QDomElement &e, const FontSpec &baseFont)
{
    Element el;
    const QString tag = e.tagName();
    el.font = readFont(e, baseFont);
    el.visibleIf = readCondition(e);
    // On an element, width is the pen width in millimetres; the width of its rectangle is the
    // attribute w.
    el.penWidth = number(e, "width", el.penWidth);
    const QString style = e.attribute(QStringLiteral("style"));
    if (style == QLatin1String("dash"))
        el.penStyle = Qt::DashLine;
    else if (style == QLatin1String("dot"))
        el.penStyle = Qt::DotLine;
    if (e.hasAttribute(QStringLiteral("fill")))
        el.fill = QColor(e.attribute(QStringLiteral("fill")));
    const QString align = e.attribute(QStringLiteral("align")).toLower();
    el.align = align == QLatin1String("right") ? Element::Align::Right
             : align == QLatin1String("center") ? Element::Align::Center
                                                 : Element::Align::Left;
    el.wrap = flag(e, "wrap", false);
    el.grow = flag(e, "grow", false);
    // The band can only grow with text that is broken into lines, so grow turns wrap on even
    // against wrap="0".
    if (el.grow)
        el.wrap = true;

    if (tag == QLatin1String("line")) {
        el.kind = Element::Kind::Line;
        // Built from the two end points without normalizing, so a line drawn leftwards or upwards
        // has a negative width or height and keeps its direction.
        el.rect = QRectF(QPointF(number(e, "x1", 0), number(e, "y1", 0)),
                         QPointF(number(e, "x2", 0), number(e, "y2", 0)));
        return el;
    }
    el.rect = QRectF(number(e, "x", 0), number(e, "y", 0), number(e, "w", 0), number(e, "h", 0));
    if (tag == QLatin1String("text")) {
        el.kind = Element::Kind::Text;
        el.sourceText = e.text();
        el.content = parseContent(el.sourceText);
    } else if (tag == QLatin1String("field")) {
        el.kind = Element::Kind::Field;
        Segment s;
        s.kind = Segment::Kind::Field;
        std::tie(s.pipeline, s.field) = splitRef(e.attribute(QStringLiteral("field")));
        // An explicit pipeline attribute beats the prefix: field="A.X" with pipeline="B" reads X
        // from B.
        if (e.hasAttribute(QStringLiteral("pipeline")))
            s.pipeline = e.attribute(QStringLiteral("pipeline"));
        s.format = e.attribute(QStringLiteral("format"));
        if (s.field.isEmpty())
            throw ParseError(e, QStringLiteral("el campo no dice qué dato imprime (atributo field)"));
        el.content.push_back(s);
    } else if (tag == QLatin1String("box")) {
        el.kind = Element::Kind::Box;
    } else if (tag == QLatin1String("image")) {
        el.kind = Element::Kind::Image;
        el.imageFile = e.attribute(QStringLiteral("file"));
        // Without a field attribute both names stay empty, and the image is described by its file
        // alone.
        std::tie(el.imagePipeline, el.imageField) = splitRef(e.attribute(QStringLiteral("field")));
    } else if (tag == QLatin1String("barcode") || tag == QLatin1String("qr")) {
        el.kind = tag == QLatin1String("qr") ? Element::Kind::Qr : Element::Kind::Barcode;
        // An explicit type overrides the default that follows from the tag. The kind must be set
        // before this line, as this default and the next both depend on it.
        el.symbology = e.attribute(QStringLiteral("type"), el.kind == Element::Kind::Qr ? QStringLiteral("qr") : QStringLiteral("code128")).toLower();
        el.humanReadable = flag(e, "hrt", el.kind == Element::Kind::Barcode);
        // Trimmed, unlike a text element, because line breaks and indentation around the data in
        // the XML would otherwise become part of the encoded content.
        el.sourceText = e.text().trimmed();
        el.content = parseContent(el.sourceText);
    } else {
        throw ParseError(e, QStringLiteral("elemento desconocido <%1>").arg(tag));
    }
    // A field element already took this format when its segment was built.
    if (!e.hasAttribute(QStringLiteral("format")) || el.kind == Element::Kind::Field)
        return el;
    // A format on the element applies to the references that carry none.
    for (Segment &s : el.content) {
        if (s.kind != Segment::Kind::Literal && s.format.isEmpty())
            s.format = e.attribute(QStringLiteral("format"));
    }
    return el;
}

// A sub-detail nested deeper than Template::MaxSubDetailDepth; the message names the template.
struct NestingTooDeep
{
    int line = 0;
};

// Declared ahead because readBand and readBandChildren call each other; the default depth 0 stands
// for a band directly in the report or a group.
Band readBand(const QDomElement &e, Band::Kind kind, const FontSpec &reportFont, int depth = 0);

// Adds the child elements to the band in document order, keeping sub-details in a list of their
// own. Groups are passed over here, since Template::parse reads those of the detail band itself.
void readBandChildren(const QDomElement &e, Band &band, const FontSpec &font, int depth)
{
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("subDetail")) {
            // Tested before descending, which bounds the recursion. Bands outside any sub-detail
            // have depth 0, so with a limit of 4 the fourth nested sub-detail is read and the
            // fifth throws.
            if (depth + 1 > Template::MaxSubDetailDepth)
                throw NestingTooDeep{c.lineNumber()};
            band.subDetails.push_back(readBand(c, Band::Kind::SubDetail, font, depth + 1));
            if (band.subDetails.back().pipeline.isEmpty())
                throw ParseError(c, QStringLiteral("la sub-banda no dice su pipeline"));
        } else if (c.tagName() != QLatin1String("group")) {
            band.elements.push_back(readElement(c, font));
        }
    }
}

// Reads the band's own attributes, then its children. The pipeline may be empty here: the callers
// demand one for detail and sub-detail bands, the other kinds do without.
Band readBand(const QDomElement &e, Band::Kind kind, const FontSpec &reportFont, int depth)
{
    Band b;
    b.kind = kind;
    b.name = e.attribute(QStringLiteral("name"));
    b.height = number(e, "height", 0);
    b.visibleIf = readCondition(e);
    b.pipeline = e.attribute(QStringLiteral("pipeline"));
    b.masterField = e.attribute(QStringLiteral("masterField"));
    b.linkField = e.attribute(QStringLiteral("linkField"));
    // The link compares one field with the other, so a single one of them is refused; both empty
    // means no link.
    if (b.masterField.isEmpty() != b.linkField.isEmpty())
        throw ParseError(e, QStringLiteral("masterField y linkField van juntos"));
    // The band's font attributes are merged first and the result is the base for its children,
    // sub-details included.
    readBandChildren(e, b, readFont(e, reportFont), depth);
    return b;
}

// Overwrites the defaults in page. The order matters: the size or roll branch sets the dimensions,
// explicit margins then replace the current ones, and the final check sees the combined result.
void readPage(const QDomElement &e, PageSetup &page)
{
    if (e.hasAttribute(QStringLiteral("roll"))) {
        page.roll = true;
        page.width = number(e, "roll", 80);
        // Height 0 marks a length not known yet, as a roll grows with its content. The narrow
        // margins leave 76 mm of an 80 mm roll: 80 - 2 - 2.
        page.height = 0;
        page.marginLeft = page.marginRight = 2;
        page.marginTop = page.marginBottom = 3;
    } else {
        const QString size = e.attribute(QStringLiteral("size"), QStringLiteral("Letter")).toLower();
        QSizeF mm;
        if (size == QLatin1String("letter"))
            mm = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter);
        else if (size == QLatin1String("a4"))
            mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        else if (size == QLatin1String("legal"))
            mm = QPageSize(QPageSize::Legal).size(QPageSize::Millimeter);
        else if (size == QLatin1String("halfletter"))
            mm = QSizeF(215.9, 139.7);
        else
            throw ParseError(e, QStringLiteral("tamaño de página desconocido \"%1\"").arg(size));
        // Explicit measures replace those of the named size one by one, so giving just the height
        // keeps the named width.
        mm = QSizeF(number(e, "width", mm.width()), number(e, "height", mm.height()));
        // The sides are swapped after the overrides: width 100 and height 150 with landscape give
        // a page 150 wide and 100 high.
        if (e.attribute(QStringLiteral("orientation")).toLower() == QLatin1String("landscape"))
            mm.transpose();
        page.width = mm.width();
        page.height = mm.height();
    }
    // Replaces the four margins together, for rolls as well. "10" sets each side to 10, and "5 10
    // 5 15" sets left 5, top 10, right 5, bottom 15; two or three numbers are refused.
    if (e.hasAttribute(QStringLiteral("margins"))) {
        const QStringList parts = e.attribute(QStringLiteral("margins")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<double> v;
        for (const QString &p : parts) {
            bool ok = false;
            v.push_back(p.toDouble(&ok));
            if (!ok)
                throw ParseError(e, QStringLiteral("márgenes no válidos"));
        }
        if (v.size() == 1)
            v = {v[0], v[0], v[0], v[0]};
        if (v.size() != 4)
            throw ParseError(e, QStringLiteral("márgenes: uno o cuatro números (izquierdo, superior, derecho, inferior)"));
        page.marginLeft = v[0];
        page.marginTop = v[1];
        page.marginRight = v[2];
        page.marginBottom = v[3];
    }
    // Zero or negative printable space would leave layout nothing to work with. A roll skips the
    // height test because its height is still 0.
    if (page.width <= 0 || page.contentWidth() <= 0 || (!page.roll && page.height <= page.marginTop + page.marginBottom))
        throw ParseError(e, QStringLiteral("la página no deja espacio para imprimir"));
}

} // namespace

QFont toQFont(const FontSpec &fontSpec)
{
    QFont f(fontSpec.family);
    f.setPointSizeF(fontSpec.size);
    f.setBold(fontSpec.bold);
    f.setItalic(fontSpec.italic);
    return f;
}

// Splits on "or" first and on "and" within each part, which makes "and" bind tighter: "A > 5 and B
// = 'S' or C" gives two lists, {A > 5, B = 'S'} and {C}. Both words need white space on each side.
// Parsing goes on after a bad operand, so error ends up naming the last one.
Condition Condition::parse(const QString &text, QString *error)
{
    Condition c;
    c.source = text;
    static const QRegularExpression orRe(QStringLiteral("\\s+or\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andRe(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
    // The lazy first group stops at the earliest operator, and the longer operators come before
    // their prefixes. "A<=5" therefore gives A, <= and 5, not < with "=5" left over.
    static const QRegularExpression cmpRe(QStringLiteral("^(.*?)\\s*(==|!=|<>|<=|>=|=|<|>)\\s*(.*)$"));
    for (const QString &alt : text.split(orRe, Qt::SkipEmptyParts)) {
        std::vector<Comparison> all;
        for (const QString &part : alt.split(andRe, Qt::SkipEmptyParts)) {
            Comparison cmp;
            const QString t = part.trimmed();
            const auto m = t.startsWith(QLatin1Char('\'')) ? QRegularExpressionMatch() : cmpRe.match(t);
            if (m.hasMatch()) {
                cmp.left = parseOperand(m.captured(1), error);
                cmp.op = m.captured(2);
                cmp.right = parseOperand(m.captured(3), error);
            } else {
                // No operator: op stays empty, which marks the comparison as a test of the left
                // operand alone.
                cmp.left = parseOperand(t, error);
            }
            all.push_back(cmp);
        }
        c.anyOf.push_back(all);
    }
    return c;
}

namespace {

// The deepest element nesting of the document and the root's name attribute, read without
// building a tree, so a damaged template never reaches the recursive readers.
int elementDepth(const QByteArray &xml, QString *rootName)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    int deepest = 0;
    // Stops as soon as the limit is passed, so the result is then MaxElementDepth + 1, not the
    // true depth. Malformed XML also ends the loop, since atEnd turns true on an error; setContent
    // reports it later with its position.
    while (!reader.atEnd() && deepest <= Template::MaxElementDepth) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Depth is 0 only outside the root, so this reads the root's name before the count
            // goes up.
            if (depth == 0)
                *rootName = reader.attributes().value(QLatin1String("name")).toString();
            deepest = std::max(deepest, ++depth);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return deepest;
}

// Shared by both depth checks in Template::parse, so either refusal names the template.
QString nestingMessage(const QString &templateName)
{
    return QStringLiteral("la plantilla \"%1\" anida sus bandas a más de %2 niveles de sub-detalle")
        .arg(templateName)
        .arg(Template::MaxSubDetailDepth);
}

} // namespace

// On success error is left untouched, so the returned pointer is what tells success from failure.
// error may be null.
std::shared_ptr<Template> Template::parse(const QByteArray &xml, QString *error)
{
    QString templateName;
    // Has to come before setContent and the readers, which descend into the nesting. The root
    // counts as level 1, so 32 levels pass and 33 are refused.
    if (elementDepth(xml, &templateName) > MaxElementDepth) {
        if (error)
            *error = nestingMessage(templateName);
        return nullptr;
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(xml, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("línea %1, columna %2: %3").arg(line).arg(column).arg(message);
        return nullptr;
    }
    const QDomElement root = doc.documentElement();
    try {
        if (root.tagName() != QLatin1String("report"))
            throw ParseError(root, QStringLiteral("el documento no es una plantilla (<report>)"));
        auto t = std::make_shared<Template>();
        t->name = root.attribute(QStringLiteral("name"));
        t->printerName = root.attribute(QStringLiteral("printer"));
        // The font is read before the bands, wherever it stands among the root's children, because
        // each band takes it as its base. The loop below skips font and page for that reason.
        const QDomElement font = root.firstChildElement(QStringLiteral("font"));
        if (!font.isNull())
            t->font = readFont(font, t->font);
        const QDomElement page = root.firstChildElement(QStringLiteral("page"));
        if (!page.isNull())
            readPage(page, t->page);
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            if (tag == QLatin1String("page") || tag == QLatin1String("font"))
                continue;
            if (tag == QLatin1String("title")) {
                t->titles.push_back(readBand(e, Band::Kind::Title, t->font));
            } else if (tag == QLatin1String("summary")) {
                t->summaries.push_back(readBand(e, Band::Kind::Summary, t->font));
            } else if (tag == QLatin1String("pageHeader") || tag == QLatin1String("pageFooter")) {
                // A reference to the owning pointer, so one test and one assignment serve both
                // kinds; a filled slot means a second band of that kind.
                auto &slot = tag == QLatin1String("pageHeader") ? t->pageHeader : t->pageFooter;
                if (slot)
                    throw ParseError(e, QStringLiteral("<%1> solo puede haber uno").arg(tag));
                slot = std::make_unique<Band>(readBand(e, tag == QLatin1String("pageHeader") ? Band::Kind::PageHeader : Band::Kind::PageFooter, t->font));
            } else if (tag == QLatin1String("detail")) {
                if (t->detail)
                    throw ParseError(e, QStringLiteral("<detail> solo puede haber uno"));
                t->detail = std::make_unique<Band>(readBand(e, Band::Kind::Detail, t->font));
                if (t->detail->pipeline.isEmpty())
                    throw ParseError(e, QStringLiteral("la banda de detalle no dice su pipeline"));
                // readBand merged this font for the detail's elements but does not hand it back,
                // so it is worked out again as the base for the groups.
                const FontSpec detailFont = readFont(e, t->font);
                // Groups are stored in document order, which is the outermost-first order the
                // model promises.
                for (QDomElement g = e.firstChildElement(QStringLiteral("group")); !g.isNull(); g = g.nextSiblingElement(QStringLiteral("group"))) {
                    Group group;
                    group.name = g.attribute(QStringLiteral("name"));
                    // field="CLIENT" leaves the pipeline empty, which stands for the detail's own;
                    // "V.CLIENT" names it.
                    std::tie(group.pipeline, group.field) = splitRef(g.attribute(QStringLiteral("field")));
                    if (group.field.isEmpty())
                        throw ParseError(g, QStringLiteral("el grupo no dice su campo (atributo field)"));
                    const FontSpec groupFont = readFont(g, detailFont);
                    // Header and footer are both optional, and a group without them is still
                    // stored.
                    const QDomElement h = g.firstChildElement(QStringLiteral("header"));
                    if (!h.isNull())
                        group.header = std::make_unique<Band>(readBand(h, Band::Kind::GroupHeader, groupFont));
                    const QDomElement f = g.firstChildElement(QStringLiteral("footer"));
                    if (!f.isNull())
                        group.footer = std::make_unique<Band>(readBand(f, Band::Kind::GroupFooter, groupFont));
                    t->groups.push_back(std::move(group));
                }
            } else {
                throw ParseError(e, QStringLiteral("banda desconocida <%1>").arg(tag));
            }
        }
        return t;
    } catch (const ParseError &e) {
        if (error)
            *error = e.text;
        return nullptr;
    } catch (const NestingTooDeep &e) {
        // This exception carries just a line, because the template's name is known here and not in
        // the readers that throw it.
        if (error)
            *error = QStringLiteral("línea %1: %2").arg(e.line).arg(nestingMessage(templateName));
        return nullptr;
    }
}

// Collects matches in a fixed order: titles, page header, each group's header and footer, detail,
// summaries, page footer, with sub-details right after the band that holds them. The pointers lead
// into the template, so they hold only while it lives and its bands are not moved.
std::vector<const Band *> Template::bandsNamed(const QString &bandName) const
{
    std::vector<const Band *> out;
    // A std::function because the lambda must call itself to reach nested sub-details.
    std::function<void(const Band &)> visit = [&](const Band &b) {
        // The name "detail" finds the detail band only while that band is unnamed; once it is
        // called LINES, it answers to LINES alone.
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0
            || (b.kind == Band::Kind::Detail && b.name.isEmpty() && bandName.compare(QLatin1String("detail"), Qt::CaseInsensitive) == 0))
            out.push_back(&b);
        for (const Band &s : b.subDetails)
            visit(s);
    };
    for (const Band &b : titles)
        visit(b);
    if (pageHeader)
        visit(*pageHeader);
    for (const Group &g : groups) {
        if (g.header)
            visit(*g.header);
        if (g.footer)
            visit(*g.footer);
    }
    if (detail)
        visit(*detail);
    for (const Band &b : summaries)
        visit(b);
    if (pageFooter)
        visit(*pageFooter);
    return out;
}

} // namespace QvReport
