#pragma once
// Views and triggers.
//
// A trigger type code follows the server's rule: code + 1 holds the phase in bit 0
// (0 before, 1 after) and up to three events in two-bit slots from bit 1 (1 insert,
// 2 update, 3 delete), so 1 is BEFORE INSERT and 17 BEFORE INSERT OR UPDATE.
// A database trigger has no relation: 8192 + n is ON CONNECT, DISCONNECT,
// TRANSACTION START, COMMIT, ROLLBACK; a DDL trigger sets 16384, holds the phase
// in bit 0 and one bit per statement kind (a 64-bit code).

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
    qint64 TriggerType = 0;

    static constexpr qint64 DatabaseTriggerBase = 8192;
    static constexpr qint64 DdlTriggerFlag = 16384;
    static bool isDatabaseTrigger(qint64 triggerType) { return triggerType >= DatabaseTriggerBase; }
    // "BEFORE INSERT OR UPDATE", "ON CONNECT", "AFTER CREATE TABLE OR DROP VIEW",
    // "BEFORE ANY DDL STATEMENT"; empty for a code that is none of these.
    static QString eventText(qint64 triggerType);
    // The code of a database or DDL trigger's event text (after ON, or the phase
    // and statement kinds); 0 when the text names no such event.
    static qint64 databaseEventType(const QString &text);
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
