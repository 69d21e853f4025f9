/*
 * Keeps window settings in memory as a sorted map from normalised path to text, and moves that map
 * to and from an XML file. Reads and writes go through key(), so a path finds its value whichever
 * slash it uses. Integers and booleans are stored as text and parsed again on each read. load()
 * replaces the whole map and runs once on construction; changes reach the disk only when save() is
 * called.
 */
#include "FormStorage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qv {

FormStorage::FormStorage(QString fileName) : m_fileName(std::move(fileName))
{
    // The result is ignored: when the file cannot be opened the map is empty, and the reads return
    // their defaults.
    load();
}

QString FormStorage::xmlName(const QString &segment)
{
    // Only ASCII letters, digits, "_", "-" and "." stand in a name as they are: any other letter
    // may be one an XML reader refuses, and one refused name would lose every value after it.
    // Blanks become "_"; every other character is written as "_xHHHH_" (its UTF-16 code).
    QString out;
    for (int i = 0; i < segment.size(); ++i) {
        const char16_t c = segment[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A digit, "-" or "." may not begin an XML name, so at position 0 it is escaped: "1st"
        // becomes "_x0031_st", while "Col1" stays as it is.
        if (letter || c == '_' || (i > 0 && inner))
            out += QChar(c);
        else if (QChar(c).isSpace())
            out += QLatin1Char('_');
        else
            out += QStringLiteral("_x") + QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                + QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString FormStorage::key(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    // Skipping empty parts makes "frmMain\", "frmMain" and "\frmMain" the same key.
    for (const QString &seg : p.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts << xmlName(seg);
    return parts.join(QLatin1Char('/'));
}

QString FormStorage::readString(const QString &path, const QString &def) const
{
    return m_values.value(key(path), def);
}

int FormStorage::readInteger(const QString &path, int def) const
{
    bool ok = false;
    // Text that is not wholly an integer, such as "12px", gives def, as a missing value does.
    const int v = readString(path).toInt(&ok);
    return ok ? v : def;
}

bool FormStorage::readBoolean(const QString &path, bool def) const
{
    const QString v = readString(path).trimmed().toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("YES") || v == QLatin1String("Y"))
        return true;
    if (v == QLatin1String("FALSE") || v == QLatin1String("NO") || v == QLatin1String("N"))
        return false;
    return def;
}

void FormStorage::writeString(const QString &path, const QString &value)
{
    m_values.insert(key(path), value);
}

void FormStorage::writeInteger(const QString &path, int value)
{
    writeString(path, QString::number(value));
}

void FormStorage::writeBoolean(const QString &path, bool value)
{
    writeString(path, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool FormStorage::hasValue(const QString &path) const
{
    return m_values.contains(key(path));
}

void FormStorage::deletePath(const QString &path)
{
    const QString k = key(path);
    for (auto it = m_values.begin(); it != m_values.end();) {
        // The added "/" confines the match to whole segments: deleting "frmMain" removes
        // "frmMain/Width" but keeps "frmMain2/Width".
        if (it.key() == k || it.key().startsWith(k + QLatin1Char('/')))
            it = m_values.erase(it);
        else
            ++it;
    }
}

bool FormStorage::load()
{
    // Cleared before the file is opened, so unsaved changes are lost even when load() fails.
    m_values.clear();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    QStringList stack;
    QList<bool> hasChild;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!hasChild.isEmpty())
                hasChild.last() = true;
            // No window stores paths this deep; a damaged file's deeper elements are skipped, so
            // reading stays linear in the file and the paths stay short.
            if (stack.size() >= MaxDepth) {
                // Consumes the matching end tag too, so stack and hasChild stay in step. The
                // parent is already marked as having a child and yields no value.
                xml.skipCurrentElement();
                break;
            }
            stack << xml.name().toString();
            hasChild << false;
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            // One element's text can arrive in several pieces.
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // Only a leaf holds a value; the root's children are the top-level paths.
            if (stack.size() > 1 && !hasChild.last())
                m_values.insert(stack.mid(1).join(QLatin1Char('/')), text);
            text.clear();
            stack.removeLast();
            hasChild.removeLast();
            break;
        default:
            break;
        }
    }
    // After a parse error the values read before it stay in the map.
    return !xml.hasError();
}

bool FormStorage::save() const
{
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed save
    // leaves the old file whole.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Layouts name the till's windows and columns: for its owner alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QXmlStreamWriter xml(&f);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Configuration"));
    QStringList open;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        const QStringList folders = parts.mid(0, parts.size() - 1);
        // Sorted keys keep a folder's entries together, so it is enough to compare with the
        // folders still open. Going from "frmMain/Grid/Col1" to "frmMain/Width", common is 1: Grid
        // is closed, frmMain stays open and Width is written inside it.
        int common = 0;
        while (common < open.size() && common < folders.size() && open[common] == folders[common])
            ++common;
        while (open.size() > common) {
            xml.writeEndElement();
            open.removeLast();
        }
        for (int i = common; i < folders.size(); ++i) {
            xml.writeStartElement(folders[i]);
            open << folders[i];
        }
        xml.writeTextElement(parts.last(), it.value());
    }
    while (!open.isEmpty()) {
        xml.writeEndElement();
        open.removeLast();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return f.commit();
}

} // namespace qv
