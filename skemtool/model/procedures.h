#pragma once
// Stored procedures. Bodies are written exactly as stored; a procedure that other
// changes would break is first given a placeholder body and gets its real body
// back at the end of a run (RestoreBody). A procedure with output parameters gets
// SelectableEmptyBody, so that callers selecting from it still compile; it returns
// no rows.
//
// A PSQL function (CREATE FUNCTION) is held as a procedure with IsFunction set
// and its result type in Result: it is emptied, created, altered and dropped by
// the same rules, in the same list. Functions and procedures have name spaces of
// their own, so a function is listed under its name with a mark (ListKey).

#include "fields.h"

namespace skem::model {

class TPrcData : public TDbObj
{
public:
    TPrcData()
        : TDbObj(KindProcedure), InputParams(TObjList<TFldData>::Unsorted), OutputParams(TObjList<TFldData>::Unsorted)
    {
        ImageIndex = 4;
    }
    static const QString EmptyBody;
    static const QString SelectableEmptyBody;
    static const QString FunctionEmptyBody;

    bool IsFunction = false;
    // The key of a routine in its set's list; find the routine by this key.
    static QString listKey(const QString &name, bool function)
    {
        return function ? name + QChar(u'\x1') : name;
    }
    QString ListKey() const { return listKey(Name, IsFunction); }
    std::unique_ptr<TFldData> Result; // of a function: the type after RETURNS
    bool Deterministic = false;

    QString Body;        // after AS, as stored
    QString InitialBody; // as first read
    TObjList<TFldData> InputParams;
    TObjList<TFldData> OutputParams;
    bool RestoreBody = false;
    bool BodyWritten = false; // the master's body is in the script already

    TFldData *addInput(std::unique_ptr<TFldData> param);
    TFldData *addOutput(std::unique_ptr<TFldData> param);

    QString ParamList() const;
    QString GetCreateText() const override;
    QString GetInitialCreateText() const override;
    QString GetAlterText() const override;
    // "ALTER PROCEDURE" with the parameters and the body as first read.
    QString InitialAlterText() const;
    QString EmptyCreateText() const;
    QString EmptyAlterText() const;
    void ClearParams();
    // The placeholder body of this procedure.
    const QString &emptyBody() const
    {
        return IsFunction ? FunctionEmptyBody : OutputParams.isEmpty() ? EmptyBody : SelectableEmptyBody;
    }
    QString GetDropText() const override;
    // Statement object kinds of the routine and of its parameters (descriptions, captions).
    int objectKind() const { return IsFunction ? ObjPsqlFunction : ObjProcedure; }
    int parameterKind() const { return IsFunction ? ObjFunctionParameter : ObjParameter; }
    bool hasEmptyBody() const { return Body.trimmed() == emptyBody().trimmed(); }

private:
    // "CREATE PROCEDURE name(...) RETURNS(...) AS" + CRLF + body, and the like.
    QString textWith(const char *verb, const QString &body) const;
};

} // namespace skem::model
