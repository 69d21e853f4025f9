#pragma once
// Indexes (those that back no constraint).

#include "dbobj.h"

#include <QStringList>

namespace skem::model {

class TIdxData : public TDbObj
{
public:
    TIdxData() : TDbObj(KindIndex) { ImageIndex = 8; }
    bool Unique = false;
    bool Descending = false;
    QString TableName;
    QStringList Segments;
    bool IndexActive = true;
    QString ExpressionSource; // COMPUTED BY expression with its parentheses

    QString GetCreateText() const override;
};

} // namespace skem::model
