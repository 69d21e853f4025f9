#pragma once
// Views and triggers.
//
// A trigger type code follows the server's rule: code + 1 holds the phase in bit 0
// (0 before, 1 after) and up to three events in two-bit slots from bit 1 (1 insert,
// 2 update, 3 delete), so 1 is BEFORE INSERT and 17 BEFORE INSERT OR UPDATE.

#include "fields.h"

#include <QList>

namespace skem::model {

class TViwData : public TDbObj
{
public:
    TViwData() : TDbObj(KindView), ViewColumns(TObjList<TFldData>::Unsorted) { ImageIndex = 2; }
    QString Source; // the select after AS
    TObjList<TFldData> ViewColumns; // names only, in order

    TFldData *addColumn(const QString &name);
    QString GetCreateText() const override;
    QString GetDropText() const override;
};

enum TriggerEvent : int { EventInsert = 1, EventUpdate = 2, EventDelete = 3 };

class TTrgData : public TDbObj
{
public:
    TTrgData() : TDbObj(KindTrigger) { ImageIndex = 5; }
    static const QString EmptyBody;

    QString RelationName;
    QString Body;        // from AS on, as stored
    QString InitialBody; // as first read
    QString SavedBody;   // when scripted for creation
    bool TriggerActive = true;
    int Sequence = 0;
    bool CreatedEmpty = false;
    int TriggerType = 0;

    // "BEFORE INSERT OR UPDATE" etc.; empty for a code that is not a table trigger.
    static QString eventText(int triggerType);
    // The type code of a phase and one to three distinct events (0 when invalid).
    static int encodeType(bool before, const QList<int> &events);
    // Phase and events of a code; false when it is not a table trigger code.
    static bool decodeType(int triggerType, bool *before, QList<int> *events);

    QString GetCreateText() const override;
    QString GetInitialCreateText() const override;
    QString EmptyCreateText() const;
    QString GetAlterText() const override;
    QString GetDropText() const override;

private:
    QString createWith(const QString &body) const;
};

} // namespace skem::model
