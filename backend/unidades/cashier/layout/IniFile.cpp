/*
 * Holds an ini file in memory as an ordered list of sections, each an ordered list of key and
 * value pairs. Loading parses the text into that list, reads and writes work on the list alone,
 * and nothing reaches the disk until save is called. Lookups by name go through sameName, so any
 * case matches while the stored spelling stays.
 */
#include "cashier/layout/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace qv::layout {

// Section and key names compare without regard to case, as ini readers do.
static bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IniFile::load(const QString &path)
{
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    Section *current = nullptr;
    // Blank lines, comments, lines without an equals sign and lines before the first section are
    // skipped, and a later save does not write them.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2);
            // A section that appears twice is merged into its first occurrence. The pointer is
            // taken again after push_back, which may move the elements.
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        // Only the key is trimmed and only the first equals sign splits: " Caption = a=b" gives
        // the key "Caption" and the value " a=b".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // A repeated key keeps its first position and takes the last value.
        bool replaced = false;
        for (auto &kv : current->values)
            if (sameName(kv.first, key)) {
                kv.second = value;
                replaced = true;
            }
        if (!replaced)
            current->values.emplace_back(key, value);
    }
    return true;
}

bool IniFile::save(const QString &path) const
{
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto &[k, v] : s.values)
            text += k + QLatin1Char('=') + v + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
    // whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

IniFile::Values IniFile::values(const QString &section) const
{
    const Section *s = find(section);
    return s ? s->values : Values{};
}

QString IniFile::read(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *s = find(section))
        for (const auto &[k, v] : s->values)
            if (sameName(k, key))
                return v;
    return fallback;
}

int IniFile::readInt(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key reads as empty text, which fails the conversion as "12.5" does; " 12 " gives
    // 12.
    const int v = read(section, key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void IniFile::write(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (auto &kv : s->values)
        if (sameName(kv.first, key)) {
            kv.second = value;
            return;
        }
    s->values.emplace_back(key, value);
}

void IniFile::eraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) { return sameName(s.name, section); });
}

// The pointer holds only until m_sections gains or loses an element.
IniFile::Section *IniFile::find(const QString &section)
{
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

} // namespace qv::layout
