#pragma once
// Primary keys, unique, foreign key and check constraints. A constraint is held
// under its KeyText (its definition in dialect 1), so renaming it or changing any
// column makes it a different constraint. ON UPDATE / ON DELETE are written only
// for a target of ODS above 8 (TargetOdsMajor), on both sides alike.

#include "dbobj.h"

#include <QStringList>

namespace skem::model {

// The ODS major version of the current target (set by whoever fills the target
// set before constraints are keyed); 0 counts as a current server.
extern int TargetOdsMajor;

enum ConstraintTypeCode : int {
    CtrPrimaryKey = 0,
    CtrUnique = 1,
    CtrForeignKey = 2,
    CtrCheck = 3,
};

// RESTRICT, the server's rule when none is written, is RuleNone; an explicit
// NO ACTION is kept apart, as the server keeps it.
enum RefRule : int { RuleNone = 0, RuleCascade = 1, RuleSetDefault = 2, RuleSetNull = 3, RuleNoAction = 4 };

class TCtrData : public TDbObj
{
public:
    TCtrData() : TDbObj(KindConstraint) {}
    QString ConstraintName; // empty when the server made the name ("INTEG_...")
    QString IndexName;      // the index, or the server-made name of the constraint
    QString UsingIndex;     // a key's index named with USING INDEX; empty when the server named it
    QString CheckSource;    // with its parentheses
    int ConstraintType = CtrForeignKey;
    QString TableName;
    QStringList Columns;
    QString RefTable;
    QStringList RefColumns;
    int OnUpdate = RuleNone;
    int OnDelete = RuleNone;

    // Statement object kind (13 primary, 15 unique, 14 foreign, 16 check) and mask bit.
    int objectKind() const;
    int maskBit() const;

    QString GetCreateText() const override;
    QString GetCaption() const override;
    QString KeyText() const;
};

} // namespace skem::model
