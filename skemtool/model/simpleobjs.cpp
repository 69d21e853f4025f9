/*
 * Writes the DDL of the small object kinds: domains, generators, exceptions, external functions
 * and collations. Each text is put together from the object's fields when it is asked for, with
 * names going through QuoteName and texts through QuoteLiteral. The types and attributes of
 * domains, arguments and results come from the TFldData objects they hold, so Body and Result must
 * be set before a create text is requested.
 */
#include "simpleobjs.h"

#include <QStringList>

namespace skem::model {

QString TDmnData::GetCreateText() const
{
    return createTextAs(Name);
}

// The name is a parameter so that the same Body can be written under a temporary name without
// touching Name.
QString TDmnData::createTextAs(const QString &name) const
{
    return QStringLiteral("CREATE DOMAIN ") + QuoteName(name) + QStringLiteral(" AS ") + Body->GetCreateText()
           + QLatin1Char(';');
}

QString TGnrData::GetCreateText() const
{
    return QStringLiteral("CREATE GENERATOR ") + QuoteName(Name) + QLatin1Char(';');
}

// SEQUENCE and GENERATOR are two words for the same object in Firebird, so this drops what CREATE
// GENERATOR made.
QString TGnrData::GetDropText() const
{
    return QStringLiteral("/* Drop generator: ") + Name + QStringLiteral(" */") + CRLF + QStringLiteral("DROP SEQUENCE ")
           + QuoteName(Name) + QLatin1Char(';');
}

QString TExcData::GetCreateText() const
{
    return QStringLiteral("CREATE EXCEPTION ") + QuoteName(Name) + QLatin1Char(' ') + QuoteLiteral(Message)
           + QLatin1Char(';');
}

QString TExcData::GetAlterText() const
{
    return QStringLiteral("ALTER EXCEPTION ") + QuoteName(Name) + QLatin1Char(' ') + QuoteLiteral(Message)
           + QLatin1Char(';');
}

TFldData *TUdfData::addArgument(std::unique_ptr<TFldData> argument)
{
    // Arguments have no names, so the key is the position counted from 1: the third argument is
    // held under "3". The order of the calls is therefore the order of the arguments in the
    // declaration.
    argument->Parent = this;
    return Arguments.add(QString::number(Arguments.count() + 1), std::move(argument));
}

QString TUdfData::GetCreateText() const
{
    QStringList args;
    for (TFldData *a : Arguments)
        args << a->GetCreateText();
    QString text = QStringLiteral("DECLARE EXTERNAL FUNCTION ") + QuoteName(Name) + CRLF;
    if (!args.isEmpty())
        text += args.join(QLatin1Char(',')) + CRLF;
    text += QStringLiteral("RETURNS ") + Result->GetCreateText();
    if (FreeIt)
        text += QStringLiteral(" FREE_IT");
    text += CRLF + QStringLiteral("ENTRY_POINT ") + QuoteLiteral(EntryPoint) + QStringLiteral(" MODULE_NAME ")
            + QuoteLiteral(ModuleName) + QLatin1Char(';');
    return text;
}

// Drops the version item and trims the others, so that two collations do not differ by the library
// version alone: "A=1; COLL-VERSION=5;B=2" becomes "A=1;B=2".
QString TColData::withoutVersion(const QString &specificAttributes)
{
    QStringList kept;
    for (const QString &item : specificAttributes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().startsWith(QLatin1String("COLL-VERSION="), Qt::CaseInsensitive))
            kept << item.trimmed();
    return kept.join(QLatin1Char(';'));
}

QString TColData::GetCreateText() const
{
    QString text = QStringLiteral("CREATE COLLATION ") + QuoteName(Name) + QStringLiteral(" FOR ") + CharSet
                   + QStringLiteral(" FROM EXTERNAL (") + QuoteLiteral(BaseCollation) + QLatin1Char(')');
    // Each bit chooses between two wordings. Attributes 3 gives PAD SPACE CASE INSENSITIVE ACCENT
    // SENSITIVE.
    text += (Attributes & PadSpace) ? QStringLiteral(" PAD SPACE") : QStringLiteral(" NO PAD");
    // Every attribute stated: one left out would be the base collation's.
    text += (Attributes & CaseInsensitive) ? QStringLiteral(" CASE INSENSITIVE") : QStringLiteral(" CASE SENSITIVE");
    text += (Attributes & AccentInsensitive) ? QStringLiteral(" ACCENT INSENSITIVE")
                                              : QStringLiteral(" ACCENT SENSITIVE");
    if (!SpecificAttributes.isEmpty())
        text += QLatin1Char(' ') + QuoteLiteral(SpecificAttributes);
    return text + QLatin1Char(';');
}

QString TColData::GetDropText() const
{
    return QStringLiteral("DROP COLLATION ") + QuoteName(Name) + QLatin1Char(';');
}

} // namespace skem::model
