#pragma once
// Roles and grants. A grant is held under its KeyText (its GRANT text in
// dialect 1), so two grants are the same exactly when their statements are.

#include "dbobj.h"

namespace skem::model {

class TRolData : public TDbObj
{
public:
    TRolData() : TDbObj(KindRole) { ImageIndex = 9; }
    QString Owner;
    QString GetCreateText() const override;
    QString GetCreateStatement() const override { return GetCreateText(); }
    QString GetDropText() const override;
};

enum GrantPrivilege : int {
    PrivDelete = 0x01,
    PrivExecute = 0x02,
    PrivInsert = 0x04,
    PrivSelect = 0x08,
    PrivUpdate = 0x10,
    PrivReferences = 0x20,
};

enum GranteeTypeCode : int {
    GranteeView = 1,
    GranteeTrigger = 2,
    GranteeProcedure = 5,
    GranteeUser = 8,
    GranteeRole = 13,
};

class TGntData : public TDbObj
{
public:
    TGntData() : TDbObj(KindGrant) { ImageIndex = 15; }
    QString GrantText; // a whole grant written as is (ObjectType -1)
    int Privileges = 0; // GrantPrivilege bits
    QString Grantee;
    int GranteeType = GranteeUser;
    QString GrantObject; // table, view or procedure; the role for a membership
    int ObjectType = -1; // -1 text as is, 5 procedure, 13 role membership, else table or view
    int GrantOption = 0; // 1: WITH GRANT OPTION / WITH ADMIN OPTION
    // "(COLUMN)" for a privilege held on one column (UPDATE, REFERENCES), else empty.
    QString ColumnList;

    QString GetCreateText() const override;
    QString GetCreateStatement() const override { return GetCreateText(); }
    // The REVOKE text.
    QString GetDropText() const override;
    QString GetCaption() const override { return KeyText(); }
    QString KeyText() const;
};

} // namespace skem::model
