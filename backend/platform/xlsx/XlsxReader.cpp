/*
 * Reads sheet names and cell texts out of an .xlsx package with libzip and libxml2. openBook opens
 * the archive and pairs each sheet's name with the path of its XML part, by way of the workbook's
 * relationships. readXlsxSheet then loads the shared strings, walks the rows and cells of the
 * chosen part and places each text by its cell reference. Archives and XML trees are held by
 * owning pointers, so an early return releases them. The public functions that fill a list clear
 * it first.
 */
#include "XlsxReader.h"

#include <algorithm>
#include <cctype>

#include <QFile>
#include <QHash>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <zip.h>

namespace qv {

namespace {

using Zip = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The pointer is null when the file cannot be opened as an archive. Discarding suits a read-only
// archive, as there are no changes to write back.
Zip openZip(const QString &fileName)
{
    int code = 0;
    return Zip(zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code), zip_discard);
}

// Reads a whole archive entry into data. A short read counts as failure and may already have
// resized data, so use data only after true.
bool entry(zip_t *zip, const QString &name, QByteArray &data)
{
    zip_stat_t st;
    const QByteArray n = name.toUtf8();
    if (zip_stat(zip, n.constData(), 0, &st) != 0)
        return false;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(zip, n.constData(), 0), zip_fclose);
    if (!f)
        return false;
    data.resize(qsizetype(st.size));
    return zip_fread(f.get(), data.data(), st.size) == zip_int64_t(st.size);
}

// Gives a null Doc when libxml2 builds no tree from the data. XML_PARSE_NONET keeps the parser
// from fetching anything over the network.
Doc parse(const QByteArray &data)
{
    return Doc(xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS),
               xmlFreeDoc);
}

// Compares the local name, so an element matches whatever namespace prefix its producer wrote.
bool is(const xmlNode *n, const char *name)
{
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// Looks the attribute up by local name. A missing attribute and an empty one both give an empty
// text, and callers treat them alike.
QString attribute(const xmlNode *n, const char *name)
{
    for (const xmlAttr *a = n->properties; a; a = a->next)
        if (xmlStrcmp(a->name, reinterpret_cast<const xmlChar *>(name)) == 0) {
            std::unique_ptr<xmlChar, decltype(xmlFree)> v(xmlNodeGetContent(a->children ? a->children : nullptr),
                                                          xmlFree);
            return v ? QString::fromUtf8(reinterpret_cast<const char *>(v.get())) : QString();
        }
    return {};
}

QString content(const xmlNode *n)
{
    // xmlNodeGetContent returns a copy that the caller owns and must release with xmlFree.
    std::unique_ptr<xmlChar, decltype(xmlFree)> v(xmlNodeGetContent(const_cast<xmlNode *>(n)), xmlFree);
    return v ? QString::fromUtf8(reinterpret_cast<const char *>(v.get())) : QString();
}

QString joinedText(const xmlNode *n);

// A text as it was before writing: characters XML cannot hold are stored as
// "_xHHHH_" (and a literal "_x" as "_x005F_x"), read left to right.
QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, from i to i + 6. "_x005F_x000D_" gives "_" for the
        // first seven and goes on at "x000D_", which does not start with "_", so the literal
        // "_x000D_" comes out and is not decoded a second time.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            const QString hex = text.mid(i + 2, 4);
            const bool ok = std::all_of(hex.cbegin(), hex.cend(), [](QChar c) { return isxdigit(c.toLatin1()) != 0; });
            const ushort code = ok ? hex.toUShort(nullptr, 16) : 0;
            if (ok) {
                out += QChar(code);
                // The loop's own ++i makes up the seventh character.
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The texts of an <si> or <is>: its <t>, or the <t> of each run, joined; phonetic
// runs left out.
QString stringItem(const xmlNode *n)
{
    return unescaped(joinedText(n));
}

// Looks at direct children and one level into runs, so a <t> inside any other element, such as a
// phonetic run, is not reached.
QString joinedText(const xmlNode *n)
{
    QString text;
    for (const xmlNode *c = n->children; c; c = c->next) {
        if (is(c, "t"))
            text += content(c);
        else if (is(c, "r"))
            for (const xmlNode *t = c->children; t; t = t->next)
                if (is(t, "t"))
                    text += content(t);
    }
    return text;
}

// The largest sheet the format holds: columns A..XFD, rows 1..1048576.
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// The column of a reference like "AB12", from 0; -1 when none, -2 past XFD.
int columnOf(const QString &ref)
{
    // Reads the letters as a number in base 26 with A = 1: "AB12" gives 1 * 26 + 2 = 28, returned
    // as 27. "XFD" gives 16384, returned as 16383, and "XFE" is past the limit. Lower-case letters
    // do not count, so "ab12" gives -1.
    int column = 0;
    int letters = 0;
    for (QChar ch : ref) {
        if (ch < u'A' || ch > u'Z')
            break;
        // Stopping at the fourth letter also keeps the sum far from overflowing an int.
        if (++letters > 3)
            return -2;
        column = column * 26 + (ch.unicode() - u'A' + 1);
    }
    if (letters == 0)
        return -1;
    return column > MaxColumns ? -2 : column - 1;
}

// Calls visit for the direct children of that name; a null node has none. The walk cannot be
// stopped from inside visit, so a caller that wants to give up has to set a flag and test it on
// entry.
template <typename Visit>
void children(const xmlNode *n, const char *name, Visit visit)
{
    for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
        if (is(c, name))
            visit(c);
}

// The first direct child of that name, or null. A null node is accepted, so calls can be nested
// without checking each level.
const xmlNode *child(const xmlNode *n, const char *name)
{
    for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
        if (is(c, name))
            return c;
    return nullptr;
}

// Returns false so that a caller can set the reason and leave in one statement.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A sheet as the workbook lists it: its name and the path of its XML inside the archive, empty
// when its relationship was not found.
struct SheetEntry {
    QString name;
    QString part;
};

bool sheets(zip_t *zip, std::vector<SheetEntry> &out, QString *error)
{
    QByteArray data;
    if (!entry(zip, QStringLiteral("xl/workbook.xml"), data))
        return fail(error, QStringLiteral("El archivo no es un libro de Excel (.xlsx)."));
    const Doc book = parse(data);
    if (!book)
        return fail(error, QStringLiteral("El libro de Excel no se pudo leer."));
    QHash<QString, QString> targets;
    // A missing or unreadable relationships part is not an error here: the names are still listed,
    // with empty paths, and readXlsxSheet then reports the sheet as not found.
    if (entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), data))
        if (const Doc rels = parse(data))
            children(xmlDocGetRootElement(rels.get()), "Relationship", [&targets](const xmlNode *r) {
                QString target = attribute(r, "Target");
                // Archive entries have no leading slash and a relative target starts at xl/, so
                // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both become
                // "xl/worksheets/sheet1.xml".
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(attribute(r, "Id"), target);
            });
    children(child(xmlDocGetRootElement(book.get()), "sheets"), "sheet", [&](const xmlNode *s) {
        QString id;
        // The link to the relationship is r:id. Comparing the local name accepts any prefix and
        // passes over sheetId.
        for (const xmlAttr *a = s->properties; a; a = a->next)
            if (xmlStrcmp(a->name, reinterpret_cast<const xmlChar *>("id")) == 0)
                id = content(a->children);
        out.push_back({attribute(s, "name"), targets.value(id)});
    });
    return true;
}

// The package with its sheets; a null package after a failure, with the reason.
Zip openBook(const QString &fileName, std::vector<SheetEntry> &list, QString *error)
{
    Zip zip = openZip(fileName);
    if (!zip) {
        fail(error, QStringLiteral("El archivo no es un libro de Excel (.xlsx)."));
        return zip;
    }
    if (!sheets(zip.get(), list, error))
        return Zip(nullptr, zip_discard);
    return zip;
}

} // namespace

// Tells the kind from the content, not from the file's extension. A leading "PK" shows only that
// it may be a ZIP archive, so the workbook part must be present too; other archives give Unknown,
// as does a file that cannot be opened.
WorkbookKind workbookKind(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return WorkbookKind::Unknown;
    const QByteArray head = f.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return WorkbookKind::Xls;
    if (!head.startsWith("PK"))
        return WorkbookKind::Unknown;
    f.close();
    const Zip zip = openZip(fileName);
    return zip && zip_name_locate(zip.get(), "xl/workbook.xml", 0) >= 0 ? WorkbookKind::Xlsx : WorkbookKind::Unknown;
}

bool xlsxSheetNames(const QString &fileName, QStringList &names, QString *error)
{
    names.clear();
    std::vector<SheetEntry> list;
    // Names come out in the workbook's order, including those of sheets whose part was not found.
    if (!openBook(fileName, list, error))
        return false;
    for (const SheetEntry &s : list)
        names << s.name;
    return true;
}

bool readXlsxSheet(const QString &fileName, const QString &sheet, std::vector<SheetRow> &rows, QString *error)
{
    rows.clear();
    std::vector<SheetEntry> list;
    const Zip zip = openBook(fileName, list, error);
    if (!zip)
        return false;
    QString part;
    // The comparison is exact, including case.
    for (const SheetEntry &s : list)
        if (s.name == sheet)
            part = s.part;
    QByteArray data;
    if (part.isEmpty() || !entry(zip.get(), part, data))
        return fail(error, QStringLiteral("No se encontró la hoja %1.").arg(sheet));
    // Cells refer to shared strings by position, so an empty <si> is added as well to keep the
    // later indexes right. A workbook without this part leaves the list empty.
    QStringList shared;
    QByteArray sharedData;
    if (entry(zip.get(), QStringLiteral("xl/sharedStrings.xml"), sharedData))
        if (const Doc strings = parse(sharedData))
            children(xmlDocGetRootElement(strings.get()), "si", [&shared](const xmlNode *si) { shared << stringItem(si); });
    const Doc doc = parse(data);
    if (!doc)
        return fail(error, QStringLiteral("La hoja %1 no se pudo leer.").arg(sheet));
    // A row or cell outside the sheet's limits is a damaged file: nothing of it is taken.
    QString outside;
    // The number of the last accepted row: a row without "r" takes the next one, so one that
    // follows row 7 becomes 8. A number that does not parse becomes 0 and fails the range check
    // below.
    int previous = 0;
    children(child(xmlDocGetRootElement(doc.get()), "sheetData"), "row", [&](const xmlNode *r) {
        if (!outside.isEmpty())
            return;
        SheetRow row;
        bool ok = false;
        const QString number = attribute(r, "r");
        row.number = number.toInt(&ok);
        if (number.isEmpty())
            row.number = previous + 1;
        else if (!ok)
            row.number = 0;
        if (row.number < 1 || row.number > MaxRows) {
            outside = number.isEmpty() ? QString::number(row.number) : number.left(20);
            return;
        }
        previous = row.number;
        // The column for a cell without a reference: after B3 it is 2, which is C.
        int next = 0;
        children(r, "c", [&](const xmlNode *c) {
            if (!outside.isEmpty())
                return;
            const QString ref = attribute(c, "r");
            const int column = ref.isEmpty() ? next : columnOf(ref);
            // columnOf never returns more than 16383, so the second test catches cells without a
            // reference: one that follows XFD has column 16384 and is reported as "columna 16385".
            if (column == -2 || column >= MaxColumns) {
                outside = ref.isEmpty() ? QStringLiteral("columna %1").arg(column + 1) : ref.left(20);
                return;
            }
            // A reference without column letters gives -1; the cell is skipped and next stays as
            // it was.
            if (column < 0)
                return;
            next = column + 1;
            const QString type = attribute(c, "t");
            QString text;
            if (type == QLatin1String("inlineStr")) {
                if (const xmlNode *is = child(c, "is"))
                    text = stringItem(is);
            } else if (const xmlNode *v = child(c, "v")) {
                // Types other than a shared string keep the raw text of <v>, so a date stored as a
                // number stays that number. For a shared string this text is an index, and one
                // past the end of the list gives an empty text.
                text = content(v);
                if (type == QLatin1String("s"))
                    text = shared.value(text.toInt());
            }
            // Fills the gap with empty texts: when C follows A, B is added empty. Cells may also
            // come out of order, as the row grows only when the column lies beyond its end.
            while (row.cells.size() <= column)
                row.cells << QString();
            row.cells[column] = text;
        });
        // Rows missing from the XML are not filled in, so a row's place in the sheet is its
        // number, not its index in this list.
        rows.push_back(row);
    });
    // Rows read before the damaged one are dropped too, so the caller gets the whole sheet or
    // nothing.
    if (!outside.isEmpty()) {
        rows.clear();
        return fail(error, QStringLiteral("La hoja %1 tiene una celda fuera de los límites de una hoja de Excel (%2); "
                                          "el archivo está dañado.")
                               .arg(sheet, outside));
    }
    return true;
}

} // namespace qv
