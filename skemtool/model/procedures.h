#pragma once
// Stored procedures. Bodies are written exactly as stored; a procedure that other
// changes would break is first given a placeholder body and gets its real body
// back at the end of a run (RestoreBody). A procedure with output parameters gets
// SelectableEmptyBody, so that callers selecting from it still compile; it returns
// no rows.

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

    QString Body;        // after AS, as stored
    QString InitialBody; // as first read
    TObjList<TFldData> InputParams;
    TObjList<TFldData> OutputParams;
    bool RestoreBody = false;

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
    const QString &emptyBody() const { return OutputParams.isEmpty() ? EmptyBody : SelectableEmptyBody; }
    bool hasEmptyBody() const { return Body.trimmed() == emptyBody().trimmed(); }
};

} // namespace skem::model
