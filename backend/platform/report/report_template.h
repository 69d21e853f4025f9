#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFont;

namespace QvReport {

// The template model: what an XML template says, before any data is read.
// Every position and size is in millimetres from the top-left corner of the
// band the element belongs to; font sizes are in points.

struct FontSpec
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 8.0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontSpec &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic;
    }
};

// The one font layout measures with and the painter draws with, so text fits
// where it was measured.
QFont toQFont(const FontSpec &fontSpec);

// One piece of a text: a literal, or a reference written [REF] or [REF|FORMAT].
struct Segment
{
    enum class Kind { Literal, Field, Sum, Count, Page, Pages, Date, Time };
    Kind kind = Kind::Literal;
    QString text;     // the literal
    QString pipeline; // empty: the band's pipeline, then any pipeline with the field
    QString field;
    QString format;
};

// A condition "OPERAND [OP OPERAND]" joined by "and" / "or" ("and" binds
// tighter). An operand is PIPELINE.FIELD, FIELD, a number or 'text'; a lone
// operand is true when it is neither empty nor zero.
struct Condition
{
    struct Operand
    {
        bool isLiteral = true;
        QString pipeline;
        QString field;
        QString literal;
    };
    struct Comparison
    {
        Operand left;
        QString op; // empty for a lone operand
        Operand right;
    };
    std::vector<std::vector<Comparison>> anyOf; // or-list of and-lists
    QString source;

    bool isEmpty() const { return anyOf.empty(); }
    static Condition parse(const QString &text, QString *error);
};

struct Element
{
    enum class Kind { Text, Field, Line, Box, Image, Barcode, Qr };
    enum class Align { Left, Center, Right };
    Kind kind = Kind::Text;
    QRectF rect;                  // for a line: from topLeft to bottomRight
    std::vector<Segment> content; // text, field, barcode and QR data
    QString sourceText;
    FontSpec font;
    Align align = Align::Left;
    bool wrap = false;            // break long text into lines
    bool grow = false;            // the band grows to hold the wrapped text
    double penWidth = 0.2;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;                  // invalid: not filled
    QString imageFile;            // relative to the report's image folder
    QString imagePipeline;        // blob field of a pipeline
    QString imageField;
    QString symbology = QStringLiteral("code128");
    bool humanReadable = true;
    Condition visibleIf;
};

struct Band
{
    enum class Kind { Title, PageHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter };
    Kind kind = Kind::Detail;
    QString name;
    double height = 0;
    std::vector<Element> elements;
    Condition visibleIf;
    // Detail and sub-detail: the pipeline they run over. A sub-detail prints
    // the rows whose linkField equals the masterField of the enclosing row
    // (all rows when no link is given).
    QString pipeline;
    QString masterField;
    QString linkField;
    std::vector<Band> subDetails;
};

struct Group
{
    QString name;
    QString pipeline; // empty: the detail's pipeline
    QString field;
    std::unique_ptr<Band> header;
    std::unique_ptr<Band> footer;
};

struct PageSetup
{
    // A roll (ticket printer) has a width and a length that grows with the
    // content: one page as long as what is printed on it.
    bool roll = false;
    double width = 215.9;
    double height = 279.4;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    double contentWidth() const { return width - marginLeft - marginRight; }
};

class Template
{
public:
    // Reads a template; on failure returns nullptr and sets error to the
    // reason with its line, so the designer can point at it.
    static std::shared_ptr<Template> parse(const QByteArray &xml, QString *error);

    // A sub-detail inside a sub-detail multiplies the rows laid out; no template of ours needs
    // more than a couple of levels, so a deeper one is refused as damaged, with a message that
    // names it. Elements nested deeper than MaxElementDepth are refused before any tree is built.
    static constexpr int MaxSubDetailDepth = 4;
    static constexpr int MaxElementDepth = 32;

    QString name;
    QString printerName; // the printer the template was saved for, if any
    PageSetup page;
    FontSpec font;
    std::vector<Band> titles;
    std::unique_ptr<Band> pageHeader;
    std::unique_ptr<Band> detail;
    std::vector<Group> groups; // outermost first
    std::vector<Band> summaries;
    std::unique_ptr<Band> pageFooter;

    int groupCount() const { return int(groups.size()); }
    // Every band with that name (bands named in the template, plus "detail"
    // for the detail band when it has no name of its own).
    std::vector<const Band *> bandsNamed(const QString &name) const;
};

} // namespace QvReport
