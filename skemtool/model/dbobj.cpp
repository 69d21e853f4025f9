/*
 * Supplies the default statements and captions of metadata objects and records which object uses
 * which. link() stores a dependency as two entries, one on each object, and the HasPending methods
 * walk those lists to tell whether something still stands in the way of dropping or creating an
 * object. A link is itself a TDbObj, so the statement and caption methods work on links as well.
 */
#include "dbobj.h"

#include "fields.h"

namespace skem::model {

// A constraint gives ObjNone here, because its object kind depends on ConstraintType;
// TCtrData::objectKind answers for it.
int objectKindOf(int dataKind)
{
    switch (dataKind) {
    case KindDomain: return ObjDomain;
    case KindTable: return ObjTable;
    case KindField: return ObjField;
    case KindView: return ObjView;
    case KindIndex: return ObjIndex;
    case KindProcedure: return ObjProcedure;
    case KindTrigger: return ObjTrigger;
    case KindGenerator: return ObjGenerator;
    case KindException: return ObjException;
    case KindFunction: return ObjFunction;
    case KindRole: return ObjRole;
    case KindGrant: return ObjGrant;
    case KindCollation: return ObjCollation;
    default: return ObjNone;
    }
}

TDbObj::TDbObj(int kind) : Kind(kind) {}

// Defined here, where TDependObj is a complete type, as the unique_ptr lists need in order to
// delete their links.
TDbObj::~TDbObj() = default;

QString TDbObj::GetCreateText() const
{
    return QStringLiteral("/* Create <...> */");
}

QString TDbObj::GetDropText() const
{
    // On a link, Kind holds a dependency type instead of a data kind, so both codes are accepted:
    // 0 (DepTable) and 101 (KindTable) give the same DROP TABLE. Kinds not listed, such as
    // KindView, give an empty string unless a subclass overrides this.
    switch (Kind) {
    case DepTable:
    case KindTable: return QStringLiteral("DROP TABLE ") + QuoteName(Name) + QLatin1Char(';');
    case DepProcedure:
    case KindProcedure: return QStringLiteral("DROP PROCEDURE ") + QuoteName(Name) + QLatin1Char(';');
    case DepException:
    case KindException: return QStringLiteral("DROP EXCEPTION ") + QuoteName(Name) + QLatin1Char(';');
    case 10:
    case KindIndex: return QStringLiteral("DROP INDEX ") + QuoteName(Name) + QLatin1Char(';');
    case KindDomain: return QStringLiteral("DROP DOMAIN ") + QuoteName(Name) + QLatin1Char(';');
    case KindFunction: return QStringLiteral("DROP EXTERNAL FUNCTION ") + QuoteName(Name) + QLatin1Char(';');
    default: return QString();
    }
}

QString TDbObj::GetAlterText() const
{
    return QStringLiteral("/* Alter <...> */");
}

QString TDbObj::GetCaption() const
{
    if (!Name.isEmpty())
        return Name;
    if (!SecondName.isEmpty())
        return SecondName;
    return GetCreateText();
}

void TDbObj::SetDescription(const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1String("''"), QLatin1String("'"));
    Description = plain;
}

bool TDbObj::HasPendingDependants() const
{
    // A link to the object itself is skipped, since it could never be cleared beforehand and would
    // block the object for good.
    for (const auto &l : UsedIn)
        if (l->Active && l->Target && l->Target != this && !l->Target->Dropped)
            return true;
    return false;
}

bool TDbObj::HasPendingPrerequisites() const
{
    // Asks the virtual IsDone() instead of reading Done, so a subclass can decide for itself when
    // it counts as present.
    for (const auto &l : Uses)
        if (l->Active && l->Target && l->Target != this && !l->Target->IsDone())
            return true;
    return false;
}

// Names are copied, so renaming an object later does not reach its links. Target is a plain
// pointer that owns nothing, so neither object may be used through a link after it is destroyed.
// Duplicates are not looked for: linking the same two objects twice adds a second pair.
TDependObj *TDbObj::link(TDbObj *user, int userType, TDbObj *used, int usedType, const QString &field)
{
    auto uses = std::make_unique<TDependObj>();
    uses->Kind = usedType;
    uses->Name = used->Name;
    uses->FieldName = field;
    uses->Target = used;
    auto usedIn = std::make_unique<TDependObj>();
    usedIn->Kind = userType;
    usedIn->Name = user->Name;
    usedIn->FieldName = field;
    usedIn->Target = user;
    // Taken before the move empties `uses`; the link itself stays in place on the heap, so the
    // pointer survives growth of the vector.
    TDependObj *result = uses.get();
    user->Uses.push_back(std::move(uses));
    used->UsedIn.push_back(std::move(usedIn));
    return result;
}

TDependObj::TDependObj() : TDbObj(DepUnset) {}

QString TDependObj::GetCaption() const
{
    QString caption = Name;
    if (!FieldName.isEmpty())
        caption += QStringLiteral(" (field: ") + FieldName + QLatin1Char(')');
    if (Indirect)
        caption = QStringLiteral("(+/-) ") + caption;
    return caption;
}

QString TDataBaseObj::GetCreateText() const
{
    QString text;
    if (!CharacterSet.isEmpty())
        text += QStringLiteral("SET NAMES ") + CharacterSet + QLatin1Char(';') + CRLF;
    // Dialect 0 (not set) or 1 writes no SET line.
    if (Dialect == 2 || Dialect == 3)
        text += QStringLiteral("SET SQL DIALECT ") + QString::number(Dialect) + QLatin1Char(';') + CRLF;
    if (!FileName.isEmpty()) {
        text += QStringLiteral("CREATE DATABASE ") + QuoteLiteral(FileName) + CRLF + QStringLiteral("USER ")
                + QuoteLiteral(UserName);
        if (PageSize != 0)
            text += CRLF + QStringLiteral("PAGE_SIZE ") + QString::number(PageSize);
        if (!CharacterSet.isEmpty())
            text += QStringLiteral("  DEFAULT CHARACTER SET ") + CharacterSet;
        text += QLatin1Char(';') + CRLF;
    }
    text += QStringLiteral("/* Server: ") + ServerVersion + QStringLiteral(".  ODS: ") + QString::number(OdsMajor)
            + QLatin1Char('.') + QString::number(OdsMinor) + QLatin1Char('.');
    if (ForcedWrites == 0)
        text += QStringLiteral(" Forced Writes: Disabled.");
    else if (ForcedWrites == 1)
        text += QStringLiteral(" Forced Writes: Enabled. ");
    text += QStringLiteral(" */");
    return text;
}

} // namespace skem::model
