#include "views.h"

namespace skem::model {

const QString TTrgData::EmptyBody = QStringLiteral(" AS Declare variable I integer;\r\nBEGIN I = 0; END");

TFldData *TViwData::addColumn(const QString &name)
{
    auto column = std::make_unique<TFldData>();
    column->Name = name;
    column->TableName = Name;
    column->Parent = this;
    column->Position = ViewColumns.count();
    return ViewColumns.add(name, std::move(column));
}

QString TViwData::GetCreateText() const
{
    QString text = QStringLiteral("CREATE VIEW ") + QuoteName(Name);
    if (!ViewColumns.isEmpty()) {
        QStringList cols;
        for (TFldData *c : ViewColumns)
            cols << CRLF + QuoteName(c->Name);
        text += QLatin1Char('(') + cols.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    text += CRLF + QStringLiteral(" AS ") + CRLF + EndSource(Source) + QLatin1Char(';');
    return CompactBody(text);
}

QString TViwData::GetDropText() const
{
    return QStringLiteral("DROP VIEW ") + QuoteName(Name) + QLatin1Char(';');
}

bool TTrgData::decodeType(int triggerType, bool *before, QList<int> *events)
{
    if (triggerType <= 0 || triggerType > 127)
        return false;
    const int value = triggerType + 1;
    QList<int> found;
    bool ended = false;
    for (int slot = 1; slot <= 3; ++slot) {
        const int e = (value >> (slot * 2 - 1)) & 3;
        if (e == 0) {
            ended = true;
        } else {
            if (ended || found.contains(e))
                return false;
            found << e;
        }
    }
    if (found.isEmpty())
        return false;
    if (before)
        *before = (value & 1) == 0;
    if (events)
        *events = found;
    return true;
}

int TTrgData::encodeType(bool before, const QList<int> &events)
{
    if (events.isEmpty() || events.size() > 3)
        return 0;
    int value = before ? 0 : 1;
    for (int slot = 1; slot <= events.size(); ++slot) {
        const int e = events.at(slot - 1);
        if (e < EventInsert || e > EventDelete || events.indexOf(e) != slot - 1)
            return 0;
        value |= e << (slot * 2 - 1);
    }
    return value - 1;
}

QString TTrgData::eventText(int triggerType)
{
    bool before = true;
    QList<int> events;
    if (!decodeType(triggerType, &before, &events))
        return QString();
    QStringList words;
    for (int e : events)
        words << (e == EventInsert ? QStringLiteral("INSERT")
                  : e == EventUpdate ? QStringLiteral("UPDATE")
                                     : QStringLiteral("DELETE"));
    return (before ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) + words.join(QLatin1String(" OR "));
}

QString TTrgData::createWith(const QString &body) const
{
    return QStringLiteral("CREATE TRIGGER ") + QuoteName(Name) + QStringLiteral(" FOR ") + QuoteName(RelationName)
           + CRLF + (TriggerActive ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE ")) + eventText(TriggerType)
           + QStringLiteral(" POSITION ") + QString::number(Sequence) + QLatin1Char(' ') + CRLF + body;
}

QString TTrgData::GetCreateText() const
{
    return createWith(Body);
}

QString TTrgData::GetInitialCreateText() const
{
    return createWith(InitialBody.isEmpty() ? Body : InitialBody);
}

QString TTrgData::EmptyCreateText() const
{
    return createWith(EmptyBody);
}

QString TTrgData::GetAlterText() const
{
    // A stored body starts with "AS"; the name must not run into it.
    const bool separated = Body.isEmpty() || Body.at(0).isSpace();
    return QStringLiteral("ALTER TRIGGER ") + QuoteName(Name) + (separated ? QString() : QStringLiteral(" ")) + Body;
}

QString TTrgData::GetDropText() const
{
    return QStringLiteral("DROP TRIGGER ") + QuoteName(Name) + QLatin1Char(';');
}

} // namespace skem::model
