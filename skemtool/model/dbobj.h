#pragma once
// The base of every metadata object and the dependency links between objects.
//
// Each object kind has a data code (`Kind`, 100 domain ... 150 constraint), which
// maps to the object kind of a statement (1 table ... 18 grant) used in captions
// and descriptions. Dependency links come in pairs: the user's `Uses` names the
// used object, the used object's `UsedIn` names the user. A link is `Active` until
// it has been honoured in the current run, so no object is scripted twice and no
// cycle recurses forever. `Done` marks master objects that exist in the target or
// have been scripted for creation; `Dropped` marks target objects scripted for (or
// excused from) dropping.

#include "skemcommon.h"

#include <QString>

#include <memory>
#include <vector>

namespace skem::model {

// Data kinds of model objects.
enum DataKind : int {
    KindDomain = 100,
    KindTable = 101,
    KindField = 102,
    KindView = 103,
    KindIndex = 104,
    KindProcedure = 105,
    KindTrigger = 106,
    KindGenerator = 107,
    KindException = 108,
    KindFunction = 109,
    KindRole = 110,
    KindGrant = 111,
    KindCollation = 112,
    KindConstraint = 150,
    KindUseInList = 210,
    KindUseOfList = 211,
    KindDatabase = 250,
};

// Firebird dependency object types held in a link's `Kind`.
enum DependType : int {
    DepTable = 0,
    DepView = 1,
    DepTrigger = 2,
    DepComputedField = 3,
    DepProcedure = 5,
    DepExpressionIndex = 6,
    DepException = 7,
    DepField = 9,
    DepGenerator = 14,
    DepFunction = 15,
    DepUnset = 112,
    DepKey = 113,        // primary or unique key referenced by a foreign key
    DepForeignKey = 114, // foreign key (as the user of its key, or of a column by its action trigger)
};

// Object kinds of statements (captions, description updates).
enum StatementObjectKind : int {
    ObjNone = 0,
    ObjTable = 1,
    ObjProcedure = 2,
    ObjTrigger = 3,
    ObjFunction = 4,
    ObjException = 5,
    ObjIndex = 6,
    ObjDomain = 7,
    ObjView = 8,
    ObjGenerator = 9,
    ObjField = 10,
    ObjParameter = 11,
    ObjPrimaryKey = 13,
    ObjForeignKey = 14,
    ObjUnique = 15,
    ObjCheck = 16,
    ObjRole = 17,
    ObjGrant = 18,
    ObjPsqlFunction = 19,
    ObjFunctionParameter = 20,
    ObjCollation = 21,
    ObjDatabase = 22,
};

// The statement object kind of a data kind (0 when none).
int objectKindOf(int dataKind);

class TDependObj;

class TDbObj
{
public:
    explicit TDbObj(int kind = 0);
    virtual ~TDbObj();
    TDbObj(const TDbObj &) = delete;
    TDbObj &operator=(const TDbObj &) = delete;

    int Kind;
    QString Name;
    QString SecondName; // caption fallback only
    QString Description;
    TDbObj *Parent = nullptr; // owning tree object
    int ImageIndex = -1;
    void *Node = nullptr; // tree node showing the object (window layer)
    std::vector<std::unique_ptr<TDependObj>> UsedIn;
    std::vector<std::unique_ptr<TDependObj>> Uses;
    bool Done = false;
    bool Dropped = false;

    virtual bool IsDone() const { return Done; }
    virtual QString GetCreateText() const;
    virtual QString GetCreateStatement() const { return GetCreateText(); }
    virtual QString GetDropText() const;
    virtual QString GetAlterText() const;
    virtual QString GetCaption() const;
    virtual QString GetInitialCreateText() const { return GetCreateText(); }

    // Stores a description given with doubled single quotes as plain text.
    void SetDescription(const QString &text);
    // An active `UsedIn` link points to an object that is not `Dropped`.
    bool HasPendingDependants() const;
    // An active `Uses` link points to an object that is not `Done`.
    bool HasPendingPrerequisites() const;

    // Records a link pair: `user` uses `used` (through `field` when given).
    // Returns the user's new `Uses` link.
    static TDependObj *link(TDbObj *user, int userType, TDbObj *used, int usedType,
                            const QString &field = QString());
};

class TDependObj : public TDbObj
{
public:
    TDependObj();
    // `Kind` is the other object's dependency type, `Name` its name.
    QString FieldName;
    TDbObj *Target = nullptr;
    bool Active = true;
    bool Indirect = false;
    class TTblData *ViaTable = nullptr;
    class TViwData *ViaView = nullptr;

    QString GetCaption() const override;
};

// Tree group nodes: they carry only a kind and a caption.
class TGroupObj : public TDbObj
{
public:
    TGroupObj(int kind, const QString &caption) : TDbObj(kind) { Name = caption; }
};
struct TUseInListObj : TGroupObj { TUseInListObj() : TGroupObj(KindUseInList, QStringLiteral("Use in...")) {} };
struct TUseOfListObj : TGroupObj { TUseOfListObj() : TGroupObj(KindUseOfList, QStringLiteral("Use of...")) {} };
struct TDmnList : TGroupObj { TDmnList() : TGroupObj(200, QStringLiteral("Domains")) {} };
struct TTblList : TGroupObj { TTblList() : TGroupObj(201, QStringLiteral("Tables")) {} };
struct TFldList : TGroupObj { TFldList() : TGroupObj(202, QStringLiteral("Fields")) {} };
struct TViwList : TGroupObj { TViwList() : TGroupObj(203, QStringLiteral("Views")) {} };
struct TIdxList : TGroupObj { TIdxList() : TGroupObj(204, QStringLiteral("Indices")) {} };
struct TPrcList : TGroupObj { TPrcList() : TGroupObj(205, QStringLiteral("Procedures")) {} };
struct TTrgList : TGroupObj { TTrgList() : TGroupObj(206, QStringLiteral("Triggers")) {} };
struct TGnrList : TGroupObj { TGnrList() : TGroupObj(207, QStringLiteral("Generators")) {} };
struct TExcList : TGroupObj { TExcList() : TGroupObj(208, QStringLiteral("Exceptions")) {} };
struct TUdfList : TGroupObj { TUdfList() : TGroupObj(209, QStringLiteral("Functions")) {} };
struct TRolList : TGroupObj { TRolList() : TGroupObj(212, QStringLiteral("Roles")) {} };
struct TGntList : TGroupObj { TGntList() : TGroupObj(213, QStringLiteral("Grants")) {} };
struct TPrkList : TGroupObj { TPrkList() : TGroupObj(215, QStringLiteral("Primary Keys")) {} };
struct TFrkList : TGroupObj { TFrkList() : TGroupObj(216, QStringLiteral("Foreign Keys")) {} };
struct TUnqList : TGroupObj { TUnqList() : TGroupObj(217, QStringLiteral("Unique constraints")) {} };
struct TChkList : TGroupObj { TChkList() : TGroupObj(218, QStringLiteral("Check constraints")) {} };

// The database node of the metadata tree. The password stays in memory only.
class TDataBaseObj : public TDbObj
{
public:
    TDataBaseObj() : TDbObj(KindDatabase) { ImageIndex = 10; }
    QString FileName;
    QString UserName;
    QString Password;
    int OdsMajor = 0;
    int OdsMinor = 0;
    QString ServerVersion;
    QString CharacterSet;
    int Dialect = 0;
    int PageSize = 0;
    int ForcedWrites = 0;

    QString GetCreateText() const override;
    QString GetCaption() const override { return FileName; }
};

} // namespace skem::model
