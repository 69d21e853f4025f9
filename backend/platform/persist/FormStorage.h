#pragma once
// Window-layout storage in "persist.xml": root node "Configuration", one element
// per path segment, values as element text. Booleans are written "TRUE"/"FALSE"
// and read from "TRUE, YES, Y" / "FALSE, NO, N". Blanks become "_"; element names
// keep only ASCII letters, digits, "_", "-" and ".", every other character is
// written "_xHHHH_", so no key can make the file unreadable. Windows keep their
// sizes, positions, grid layouts and the like under their own storage path
// ("frmMain\"). Reading ignores elements nested deeper than MaxDepth.

#include <QMap>
#include <QString>
#include <QVariant>

namespace qv {

class FormStorage {
public:
    explicit FormStorage(QString fileName = QStringLiteral("persist.xml"));

    // Paths use "\" or "/" between segments: "frmMain\Width".
    QString readString(const QString &path, const QString &def = {}) const;
    int readInteger(const QString &path, int def = 0) const;
    bool readBoolean(const QString &path, bool def = false) const;
    void writeString(const QString &path, const QString &value);
    void writeInteger(const QString &path, int value);
    void writeBoolean(const QString &path, bool value);
    bool hasValue(const QString &path) const;
    void deletePath(const QString &path);

    bool load();
    bool save() const;
    QString fileName() const { return m_fileName; }

    // The element name a segment becomes.
    static QString xmlName(const QString &segment);

    // The root and the segments of the deepest path read back.
    static constexpr int MaxDepth = 16;

private:
    static QString key(const QString &path);
    QString m_fileName;
    QMap<QString, QString> m_values; // normalised path -> text
};

} // namespace qv
