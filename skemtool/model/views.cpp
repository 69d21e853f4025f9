/*
 * Builds the statements for views and triggers and translates trigger type codes to and from their
 * event words. A trigger's create texts all go through createWith, which differs only in the body
 * it is given and gets the event words from eventText. Table trigger codes pass through decodeType
 * and encodeType, while databaseEventType turns the words of database and DDL triggers back into a
 * code. The two directions share the same tables, so an event added there is known to both.
 */
#include "views.h"

#include <iterator>

namespace skem::model {

const QString TTrgData::EmptyBody = QStringLiteral(" AS Declare variable I integer;\r\nBEGIN I = 0; END");

TFldData *TViwData::addColumn(const QString &name)
{
    auto column = std::make_unique<TFldData>();
    column->Name = name;
    // The view's name is copied now, so it must be set before columns are added.
    column->TableName = Name;
    column->Parent = this;
    // The position counts from 0 and must be taken before add makes the list longer.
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
    // A source ending in a "--" comment would swallow the semicolon without EndSource. CompactBody
    // keeps the single break that EndSource adds.
    text += CRLF + QStringLiteral(" AS ") + CRLF + EndSource(Source) + QLatin1Char(';');
    return CompactBody(text);
}

QString TViwData::GetDropText() const
{
    return QStringLiteral("DROP VIEW ") + QuoteName(Name) + QLatin1Char(';');
}

// Undoes encodeType. Code 114 gives 115, binary 1110011: bit 0 is set for AFTER, and the slots
// read 1, 2 and 3, so it is INSERT OR UPDATE OR DELETE. Both output pointers may be null, and
// neither target is written when the code is refused.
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
            // Slots are filled from the lowest up without gaps. An event after an empty slot, or
            // one that comes twice, is no valid code.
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

// Puts each event into its slot in the order given, so the order of the list changes the code.
// BEFORE with update and delete gives 2 << 1 = 4 plus 3 << 3 = 24, and 28 - 1 = 27. The smallest
// valid result is 1, which leaves 0 free to mean invalid.
int TTrgData::encodeType(bool before, const QList<int> &events)
{
    if (events.isEmpty() || events.size() > 3)
        return 0;
    int value = before ? 0 : 1;
    for (int slot = 1; slot <= events.size(); ++slot) {
        const int e = events.at(slot - 1);
        // indexOf finds the first occurrence, so a repeated event is caught at its second place.
        if (e < EventInsert || e > EventDelete || events.indexOf(e) != slot - 1)
            return 0;
        value |= e << (slot * 2 - 1);
    }
    return value - 1;
}

namespace {

// The index is the offset from DatabaseTriggerBase, so the order here is part of the type code.
const char *const kDatabaseEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                       "TRANSACTION ROLLBACK"};

// Statement kinds of DDL triggers by their bit in the type code.
struct DdlEvent
{
    int bit;
    const char *text;
};
// Bit 0 is the phase, bit 13 is the value of DatabaseTriggerBase and bit 14 is DdlTriggerFlag, so
// no entry may use them.
const DdlEvent kDdlEvents[] = {
    {1, "CREATE TABLE"},      {2, "ALTER TABLE"},      {3, "DROP TABLE"},         {4, "CREATE PROCEDURE"},
    {5, "ALTER PROCEDURE"},   {6, "DROP PROCEDURE"},   {7, "CREATE FUNCTION"},    {8, "ALTER FUNCTION"},
    {9, "DROP FUNCTION"},     {10, "CREATE TRIGGER"},  {11, "ALTER TRIGGER"},     {12, "DROP TRIGGER"},
    {16, "CREATE EXCEPTION"}, {17, "ALTER EXCEPTION"}, {18, "DROP EXCEPTION"},    {19, "CREATE VIEW"},
    {20, "ALTER VIEW"},       {21, "DROP VIEW"},       {22, "CREATE DOMAIN"},     {23, "ALTER DOMAIN"},
    {24, "DROP DOMAIN"},      {25, "CREATE ROLE"},     {26, "ALTER ROLE"},        {27, "DROP ROLE"},
    {28, "CREATE INDEX"},     {29, "ALTER INDEX"},     {30, "DROP INDEX"},        {31, "CREATE SEQUENCE"},
    {32, "ALTER SEQUENCE"},   {33, "DROP SEQUENCE"},   {34, "CREATE USER"},       {35, "ALTER USER"},
    {36, "DROP USER"},        {37, "CREATE COLLATION"}, {38, "DROP COLLATION"},   {39, "ALTER CHARACTER SET"},
    {40, "CREATE PACKAGE"},   {41, "ALTER PACKAGE"},   {42, "DROP PACKAGE"},      {43, "CREATE PACKAGE BODY"},
    {44, "DROP PACKAGE BODY"}, {45, "CREATE MAPPING"}, {46, "ALTER MAPPING"},     {47, "DROP MAPPING"},
};
// Every statement kind: the code of ANY DDL STATEMENT without its phase bit.
constexpr qint64 kAnyDdl = 0x7FFFFFFFFFFFDFFELL;

} // namespace

qint64 TTrgData::databaseEventType(const QString &text)
{
    // Blanks and letter case are evened out first, so the comparisons below can be exact.
    const QString words = text.simplified().toUpper();
    if (words.startsWith(QLatin1String("ON "))) {
        const QString event = words.mid(3);
        for (int i = 0; i < int(std::size(kDatabaseEvents)); ++i)
            if (event == QLatin1String(kDatabaseEvents[i]))
                return DatabaseTriggerBase + i;
        return 0;
    }
    qint64 phase = 0;
    QString rest;
    if (words.startsWith(QLatin1String("BEFORE ")))
        rest = words.mid(7);
    else if (words.startsWith(QLatin1String("AFTER ")))
        rest = words.mid(6), phase = 1;
    else
        return 0;
    if (rest == QLatin1String("ANY DDL STATEMENT"))
        return kAnyDdl | phase;
    // "AFTER CREATE TABLE OR DROP VIEW" gives 16384 + 2 (bit 1) + 2097152 (bit 21) + 1 for the
    // phase, which is 2113539. An unknown or repeated statement kind makes the whole text invalid,
    // and so does a table event such as INSERT.
    qint64 code = DdlTriggerFlag;
    for (const QString &event : rest.split(QStringLiteral(" OR "))) {
        qint64 bit = 0;
        for (const DdlEvent &e : kDdlEvents)
            if (event == QLatin1String(e.text))
                bit = qint64(1) << e.bit;
        if (bit == 0 || (code & bit))
            return 0;
        code |= bit;
    }
    return code | phase;
}

QString TTrgData::eventText(qint64 triggerType)
{
    if (triggerType >= DatabaseTriggerBase && triggerType < DatabaseTriggerBase + qint64(std::size(kDatabaseEvents)))
        return QStringLiteral("ON ") + QLatin1String(kDatabaseEvents[triggerType - DatabaseTriggerBase]);
    if (triggerType & DdlTriggerFlag) {
        const QString phase = (triggerType & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
        if ((triggerType & ~qint64(1)) == kAnyDdl)
            return phase + QStringLiteral("ANY DDL STATEMENT");
        QStringList events;
        // Collects the bits that were put into words. If the code has any other bit, the result is
        // empty rather than a text that leaves an event out.
        qint64 known = DdlTriggerFlag | 1;
        for (const DdlEvent &e : kDdlEvents)
            if (triggerType & (qint64(1) << e.bit)) {
                events << QLatin1String(e.text);
                known |= qint64(1) << e.bit;
            }
        if (events.isEmpty() || (triggerType & ~known) != 0)
            return QString();
        return phase + events.join(QLatin1String(" OR "));
    }
    // decodeType takes an int, so larger 64-bit codes must be turned away before the call narrows
    // them.
    if (triggerType > 127)
        return QString();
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

// A trigger without a relation gets no FOR part. TriggerType must be a code that eventText knows,
// since its words are written here unchecked. The text ends with the body and gets no terminator
// of its own.
QString TTrgData::createWith(const QString &body) const
{
    const QString relation = RelationName.isEmpty() ? QString() : QStringLiteral(" FOR ") + QuoteName(RelationName);
    return QStringLiteral("CREATE TRIGGER ") + QuoteName(Name) + relation + CRLF + (TriggerActive ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE ")) + eventText(TriggerType)
           + QStringLiteral(" POSITION ") + QString::number(Sequence) + QLatin1Char(' ') + CRLF + body;
}

QString TTrgData::GetCreateText() const
{
    return createWith(Body);
}

QString TTrgData::GetInitialCreateText() const
{
    // Falls back to the current body when no first-read body was kept.
    return createWith(InitialBody.isEmpty() ? Body : InitialBody);
}

QString TTrgData::EmptyCreateText() const
{
    return createWith(EmptyBody);
}

// Only the body is altered; the phase, events, position and active state are not written.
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
