#pragma once
// A plain ini file read and written as it stands: section and key names keep
// their case and characters ("mesa_12", "Items@#$0"), sections and keys keep
// their file order, and nothing is escaped. QSettings would escape such names
// and sort them, so the floor plan's layout file goes through this instead.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qv::layout {

class IniFile {
public:
    using Values = std::vector<std::pair<QString, QString>>;

    IniFile() = default;
    explicit IniFile(const QString &path) { load(path); }

    // Replaces the contents with the file's; false (and empty) when it cannot be read.
    bool load(const QString &path);
    // Writes the whole file (UTF-8, CRLF line ends); false when it cannot be written.
    bool save(const QString &path) const;

    QStringList sections() const;
    bool hasSection(const QString &section) const;
    // Keys and values of a section in file order; empty when the section is missing.
    Values values(const QString &section) const;
    // The value, or `fallback` when the section or the key is missing.
    QString read(const QString &section, const QString &key, const QString &fallback = {}) const;
    // An integer value; `fallback` when missing or not a number.
    int readInt(const QString &section, const QString &key, int fallback) const;
    void write(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value) { write(section, key, QString::number(value)); }
    void eraseSection(const QString &section);

private:
    struct Section {
        QString name;
        Values values;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;
    std::vector<Section> m_sections;
};

} // namespace qv::layout
