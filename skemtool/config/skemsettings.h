#pragma once
// The window's options in "SKEMTOOL.INI" (sections DataBase, Compare, Common).
//
// Booleans are written as 1 and 0; a missing or unreadable file gives the
// defaults below. The file is rewritten as a whole through a temporary file and
// a rename. The default administrator password (empty unless configured) is
// kept sealed with the user's key, never in the clear.

#include <QtCore/QString>

namespace skem::config {

struct SkemSettings
{
    QString MasterAlias;
    QString TargetAlias;
    QString MasterScript;
    QString UpdateScript; // empty: defaultUpdateScript()

    bool DbCharSet = true;
    bool FldCharSet = true;
    bool CmpAll = true;
    bool CmpDmn = true;
    bool CmpFnc = true;
    bool CmpCnr = true; // the generator box; the key is CmpCnr, not CmpGnr
    bool CmpExc = true;
    bool CmpTbl = true;
    bool CmpViw = true;
    bool CmpPrc = true;
    bool CmpTrg = true;
    bool CmpIdx = true;
    bool CmpRol = true;
    bool CmpGnt = true;
    bool CmpDsc = true;
    bool CmpPrk = true;
    bool CmpFrk = true;
    bool CmpUnq = true;
    bool CmpChk = true;
    bool ShowDbTree = true;
    bool ShowMetadata = true;
    bool RepeatCompareUpdate = true;

    bool LogDate = true;
    bool LogTime = true;
    bool FullLog = true;
    bool BreakOnError = false;
    int WindowSizeTag = 0;
    int UpdateTreeMode = 0;

    QString DefaultAdminPassword; // in memory only

    static QString fileName(const QString &folder);
    static QString defaultUpdateScript(const QString &folder);

    // Reads the file of the folder; defaults for whatever it lacks.
    static SkemSettings load(const QString &folder);
    // Throws std::runtime_error when the file cannot be written.
    void save(const QString &folder) const;

    // The sixteen kind boxes as the compare mask.
    quint16 compareMask() const;
};

} // namespace skem::config
