/*
 * Loads the program's settings from an INI file, writes them back, and turns the comparison
 * switches into a bit mask. Loading flattens the file into a hash of section and key, then copies
 * known entries over a default-constructed object. Saving writes the file anew from the fields
 * alone, so comments and unknown keys in the old file do not survive. The default password passes
 * through SecretKey and Base64 in both directions, with the key taken from the same folder as the
 * INI file.
 */
#include "skemsettings.h"

#include "secretkey.h"
#include "skemcommon.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>

#include <stdexcept>

namespace skem::config {

namespace {

using Values = QHash<QString, QString>; // "Section/Key" -> value

// Section and key are lower-cased, so lookups ignore letter case: "CmpAll=1" under "[Compare]" is
// stored as "compare/cmpall" with the value "1". When a key occurs twice the later line wins. A
// file that cannot be opened gives an empty hash, and load then keeps its defaults.
Values readIni(const QString &path)
{
    Values values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QString section;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The whole line is trimmed, so a value loses trailing blanks but keeps those directly
        // after the equals sign.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so a value may contain more of them, as Base64 padding
        // does. Lines with no equals sign, or with nothing before it, are ignored.
        if (eq > 0)
            values.insert(section.toLower() + QLatin1Char('/') + line.left(eq).trimmed().toLower(),
                          line.mid(eq + 1));
    }
    return values;
}

// Collects the file's text in memory, in the order of the calls. A section must be opened before
// its values, since a value goes under whichever header was written last.
class IniWriter
{
public:
    void section(const char *name)
    {
        if (!m_text.isEmpty())
            m_text += QLatin1Char('\n');
        m_text += QLatin1Char('[') + QLatin1String(name) + QStringLiteral("]\n");
    }
    void value(const char *key, const QString &v) { m_text += QLatin1String(key) + QLatin1Char('=') + v + QLatin1Char('\n'); }
    // Pass text as a QString: a plain string literal would choose this bool overload, because
    // pointer to bool is a built-in conversion, and would be written as 1.
    void value(const char *key, bool v) { value(key, v ? QStringLiteral("1") : QStringLiteral("0")); }
    void value(const char *key, int v) { value(key, QString::number(v)); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace

QString SkemSettings::fileName(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("SKEMTOOL.INI"));
}

QString SkemSettings::defaultUpdateScript(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Result.SQL"));
}

SkemSettings SkemSettings::load(const QString &folder)
{
    const Values v = readIni(fileName(folder));
    // Starts from the defaults. The three helpers below change a field only when its key is
    // present, so a file with missing keys still loads.
    SkemSettings s;
    // A key that is present with an empty value does clear the field, unlike a missing key.
    auto text = [&v](const char *key, QString &field) {
        const auto it = v.constFind(QString::fromLatin1(key).toLower());
        if (it != v.constEnd())
            field = *it;
    };
    auto flag = [&v](const char *key, bool &field) {
        const auto it = v.constFind(QString::fromLatin1(key).toLower());
        // Only "0" and an empty value mean off; any other text, even "false", switches the flag
        // on.
        if (it != v.constEnd())
            field = it->trimmed() != QLatin1String("0") && !it->trimmed().isEmpty();
    };
    auto number = [&v](const char *key, int &field) {
        const auto it = v.constFind(QString::fromLatin1(key).toLower());
        bool ok = false;
        if (it != v.constEnd()) {
            const int n = it->trimmed().toInt(&ok);
            // Text that is not a whole number within int range leaves the default in place.
            if (ok)
                field = n;
        }
    };
    text("DataBase/MasterAlias", s.MasterAlias);
    text("DataBase/TargetAlias", s.TargetAlias);
    text("DataBase/MasterScript", s.MasterScript);
    flag("Compare/DbCharSet", s.DbCharSet);
    flag("Compare/FldCharSet", s.FldCharSet);
    flag("Compare/CmpAll", s.CmpAll);
    flag("Compare/CmpDmn", s.CmpDmn);
    flag("Compare/CmpFnc", s.CmpFnc);
    flag("Compare/CmpCnr", s.CmpCnr);
    flag("Compare/CmpExc", s.CmpExc);
    flag("Compare/CmpTbl", s.CmpTbl);
    flag("Compare/CmpViw", s.CmpViw);
    flag("Compare/CmpPrc", s.CmpPrc);
    flag("Compare/CmpTrg", s.CmpTrg);
    flag("Compare/CmpIdx", s.CmpIdx);
    flag("Compare/CmpRol", s.CmpRol);
    flag("Compare/CmpGnt", s.CmpGnt);
    flag("Compare/CmpDsc", s.CmpDsc);
    flag("Compare/CmpPrk", s.CmpPrk);
    flag("Compare/CmpFrk", s.CmpFrk);
    flag("Compare/CmpUnq", s.CmpUnq);
    flag("Compare/CmpChk", s.CmpChk);
    flag("Compare/ShowDbTree", s.ShowDbTree);
    flag("Compare/ShowMetadata", s.ShowMetadata);
    flag("Compare/RepeatCompareUpdate", s.RepeatCompareUpdate);
    flag("Common/LogDate", s.LogDate);
    flag("Common/LogTime", s.LogTime);
    flag("Common/FullLog", s.FullLog);
    flag("Common/BreakOnError", s.BreakOnError);
    text("DataBase/UpdateScript", s.UpdateScript);
    number("Common/WindowSizeTag", s.WindowSizeTag);
    number("Common/UpdateTreeMode", s.UpdateTreeMode);
    // Must follow the lookup of UpdateScript, so that both a missing key and an empty value get
    // the default path in this folder.
    if (s.UpdateScript.isEmpty())
        s.UpdateScript = defaultUpdateScript(folder);

    QString sealed;
    text("Common/DefaultPassword", sealed);
    // The key is requested only when a password is stored, because forFolder would otherwise
    // create a key file during a plain load.
    if (!sealed.isEmpty()) {
        try {
            const std::optional<QByteArray> plain
                = SecretKey::forFolder(folder).open(QByteArray::fromBase64(sealed.toLatin1()));
            // A value that does not open with this key leaves the password empty without an error,
            // the same outcome as the exception below.
            if (plain)
                s.DefaultAdminPassword = QString::fromUtf8(*plain);
        } catch (const std::exception &) {
            // An unreadable key leaves the preset empty; the user types the password.
        }
    }
    return s;
}

// Section and key names must match those that load looks up, letter case aside. A new setting
// needs a line in both methods, or it is lost on the next save or never read back.
void SkemSettings::save(const QString &folder) const
{
    IniWriter w;
    w.section("DataBase");
    w.value("MasterAlias", MasterAlias);
    w.value("TargetAlias", TargetAlias);
    w.value("MasterScript", MasterScript);
    w.value("UpdateScript", UpdateScript);
    w.section("Compare");
    w.value("DbCharSet", DbCharSet);
    w.value("FldCharSet", FldCharSet);
    w.value("CmpAll", CmpAll);
    w.value("CmpDmn", CmpDmn);
    w.value("CmpFnc", CmpFnc);
    w.value("CmpCnr", CmpCnr);
    w.value("CmpExc", CmpExc);
    w.value("CmpTbl", CmpTbl);
    w.value("CmpViw", CmpViw);
    w.value("CmpPrc", CmpPrc);
    w.value("CmpTrg", CmpTrg);
    w.value("CmpIdx", CmpIdx);
    w.value("CmpRol", CmpRol);
    w.value("CmpGnt", CmpGnt);
    w.value("CmpDsc", CmpDsc);
    w.value("CmpPrk", CmpPrk);
    w.value("CmpFrk", CmpFrk);
    w.value("CmpUnq", CmpUnq);
    w.value("CmpChk", CmpChk);
    w.value("ShowDbTree", ShowDbTree);
    w.value("ShowMetadata", ShowMetadata);
    w.value("RepeatCompareUpdate", RepeatCompareUpdate);
    w.section("Common");
    w.value("WindowSizeTag", WindowSizeTag);
    w.value("LogDate", LogDate);
    w.value("LogTime", LogTime);
    w.value("FullLog", FullLog);
    w.value("BreakOnError", BreakOnError);
    w.value("UpdateTreeMode", UpdateTreeMode);
    // An empty password writes no key at all, which also removes one stored before. Sealing uses a
    // fresh nonce, so the stored text changes with each save even when the password does not.
    if (!DefaultAdminPassword.isEmpty())
        w.value("DefaultPassword",
                QString::fromLatin1(SecretKey::forFolder(folder).seal(DefaultAdminPassword.toUtf8()).toBase64()));
    const QString text = w.text();

    QDir().mkpath(folder);
    QSaveFile file(fileName(folder));
    const QByteArray bytes = text.toUtf8();
    // commit comes last and puts the new file in place of the old one. If an earlier call fails it
    // is not reached, and the previous settings file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + fileName(folder).toStdString() + ": "
                                 + file.errorString().toStdString());
}

// Combines the object switches into one mask, with one bit per kind of object. CmpAll adds nothing
// itself: the individual switches decide. The character-set switches are not part of the mask
// either.
quint16 SkemSettings::compareMask() const
{
    using namespace model;
    quint16 m = 0;
    // Pairs each switch with its bit. With only CmpTbl and CmpViw on, the result is MaskTables |
    // MaskViews; with none on it is 0. A new kind of object needs a pair here to reach the mask.
    const std::pair<bool, quint16> bits[] = {
        {CmpDmn, MaskDomains},     {CmpFnc, MaskFunctions},   {CmpCnr, MaskGenerators}, {CmpExc, MaskExceptions},
        {CmpTbl, MaskTables},      {CmpViw, MaskViews},       {CmpPrc, MaskProcedures}, {CmpTrg, MaskTriggers},
        {CmpIdx, MaskIndexes},     {CmpRol, MaskRoles},       {CmpGnt, MaskGrants},     {CmpPrk, MaskPrimaryKeys},
        {CmpFrk, MaskForeignKeys}, {CmpUnq, MaskUniques},     {CmpChk, MaskChecks},     {CmpDsc, MaskDescriptions},
    };
    for (const auto &[on, bit] : bits)
        if (on)
            m |= bit;
    return m;
}

} // namespace skem::config
